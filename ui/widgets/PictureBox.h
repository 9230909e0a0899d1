#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>

#include <filesystem>
#include <functional>

namespace quarnel {

class PictureCache;

// A box that shows one picture and reports left clicks: the palette's thumbnails, the zoomed
// editor's tiles and the element zoom's image. At Fit::OwnSize the picture stands at its own size
// from the top-left corner of the box's inside; at Fit::Stretch it is scaled to the whole box. A
// box may draw a one-pixel line around itself. It remembers which file it last loaded, and its
// index in a control array is handed on with every click. It keeps no more of a picture than it
// can show: one larger than the box is kept cut to the box, or scaled to it. A screen reader sees
// it as a button that can be pressed; one that has the keyboard focus shows a focus frame.
class PictureBox final : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString pictureFile READ picture_file)
    Q_PROPERTY(bool showsPlaceholder READ shows_placeholder)
    Q_PROPERTY(int index READ index)
public:
    enum class Fit { OwnSize, Stretch };
    enum class Border { None, Line };

    PictureBox(Fit fit, Border border, int index = -1, QWidget* parent = nullptr);

    int index() const { return index_; }

    // Shows the picture of file as the cache has it; when it cannot be shown (or file is empty: a
    // cell no element was applied to) the placeholder shows instead. The box is repainted only
    // when what it shows changes.
    void load(PictureCache& cache, const std::filesystem::path& file, const QPixmap& placeholder);

    // The local file of the last load, empty for none; and whether the placeholder shows.
    QString picture_file() const { return file_; }
    // What the box's tooltip says, asked each time it is about to show, so that it tells what the
    // box stands for at that moment; an empty text shows none. Without a source there is none.
    void set_tooltip_source(std::function<QString()> source) { tooltip_source_ = std::move(source); }
    bool shows_placeholder() const { return placeholder_; }
    const QPixmap& picture() const { return picture_; }

    // What a click does, for the keyboard and for assistive tools.
    void click() { emit clicked(index_); }

signals:
    void clicked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Fit fit_;
    int index_;
    QPixmap picture_;
    qint64 source_key_ = 0;  // the picture as the cache gave it, before any cut or scaling
    QString file_;
    bool placeholder_ = false;
    bool pressed_ = false;
    std::function<QString()> tooltip_source_;
};

}  // namespace quarnel
