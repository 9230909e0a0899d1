#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <filesystem>

namespace quarnel {

// A bordered box that shows one picture and reports left clicks. A tile box shows the picture
// at its own size from the top-left corner of its inside; a stretching box (the element zoom's
// image) holds the picture scaled to its whole size. It remembers which file it last loaded.
class PictureBox : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString pictureFile READ picture_file)
    Q_PROPERTY(bool showsPlaceholder READ shows_placeholder)
public:
    enum class Fit { OwnSize, Stretch };

    explicit PictureBox(Fit fit, QWidget* parent = nullptr);

    // Loads the file through the tile picture loader, every time; when it cannot be loaded
    // (or file is empty: a cell no element was applied to) the placeholder shows instead.
    void load(const std::filesystem::path& file, const QPixmap& placeholder);

    // The local file of the last load, empty for none; and whether the placeholder shows.
    QString picture_file() const { return file_; }
    bool shows_placeholder() const { return placeholder_; }
    const QPixmap& picture() const { return picture_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Fit fit_;
    QPixmap picture_;
    QString file_;
    bool placeholder_ = false;
    bool pressed_ = false;
};

} // namespace quarnel
