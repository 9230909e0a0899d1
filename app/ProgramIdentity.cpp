#include "app/ProgramIdentity.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace quarnel {

namespace {

// Drawn from the one SVG at the build, at the sizes title bars and task bars ask for.
constexpr std::array kIconSizes{16, 24, 32, 48, 64, 128, 256};

// The icon's pictures, one file a size, read when a size is asked for and not kept: the window
// manager keeps its own copy of every size once a window is made, and seven decoded sizes held
// here as well would be a third of a megabyte for nothing. A size between two of the files is the
// next larger one scaled down, as QIcon does with the pictures it holds.
class IconFiles final : public QIconEngine {
public:
    QIconEngine* clone() const override { return new IconFiles; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const int side : kIconSizes)
                sizes.append(QSize(side, side));
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = file_side(size);
        return side <= std::min(size.width(), size.height()) ? QSize(side, side)
                                                             : QSize(side, side).scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        // Through an image: a pixmap read from its file would be kept in the pixmap cache.
        QPixmap picture = QPixmap::fromImage(QImage(QStringLiteral(":/icons/quarnel-%1.png").arg(file_side(size))));
        if (picture.width() > size.width() || picture.height() > size.height())
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && QApplication::style() != nullptr) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }

private:
    // The smallest file of at least as many pixels as the size asked for, else the largest: the
    // one QIcon would take.
    static int file_side(const QSize& size)
    {
        const qint64 wanted = qint64{size.width()} * size.height();
        for (const int side : kIconSizes)
            if (qint64{side} * side >= wanted)
                return side;
        return kIconSizes.back();
    }
};

void set_program_icon() { QApplication::setWindowIcon(QIcon(new IconFiles)); }

// How long after its first paint the window is given the icon: time for the window system to have
// put the frame on the screen, which on two cores the decoding would otherwise slow.
constexpr int kIconAfterFirstPaintMs = 200;

// Gives the program its icon a while after the window it watches has begun its first paint, then
// goes.
class IconAfterFirstFrame final : public QObject {
public:
    IconAfterFirstFrame(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(kIconAfterFirstPaintMs, this, [this] {
                set_program_icon();
                if (then_)
                    then_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

void set_program_identity()
{
    set_program_name();
    set_program_icon();
}

void set_program_name() { QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarnel.Quarnel")); }

void set_program_icon_after_first_frame(QWidget& window, std::function<void()> then)
{
    new IconAfterFirstFrame(window, std::move(then));
}

}  // namespace quarnel
