#pragma once

#include <QPixmap>
#include <QWidget>

namespace quarnel {

// One box of the palette: shows its picture at the picture's own size from the top-left corner
// and reports a click (left button pressed and let go over it).
class PaletteBox final : public QWidget {
    Q_OBJECT
public:
    PaletteBox(int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    void set_picture(QPixmap picture);
    const QPixmap& picture() const { return picture_; }

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int index_;
    QPixmap picture_;
    bool pressed_ = false;
};

}  // namespace quarnel
