#pragma once

#include <QLabel>

namespace quarnel {

// A label one character wide whose every word stands on a line of its own, centred, whatever
// the widths of the font's letters: word wrapping alone puts two narrow words such as "t e" on
// one line once the face is narrower than the one the layout was drawn for.
class StackedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit StackedLabel(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList words() const;
};

}  // namespace quarnel
