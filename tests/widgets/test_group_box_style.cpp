// The kit's frames draw their outline a band of rows at a time, so that the raster engine keeps
// the work on this thread: what they show must be what the application's style draws for the
// same frame, pixel for pixel, and painting one as tall as the rectangle panel starts no thread.

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/GroupBoxStyle.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

using namespace quarnel;

namespace {

QImage pixels(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The frame as the application's style itself draws it; the frame keeps that style afterwards.
QImage as_the_style_draws(QGroupBox& frame)
{
    static const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    frame.setStyle(plain.get());
    return pixels(frame);
}

// The threads of this process, where the system tells them.
int threads()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

class GroupBoxStyleTest : public QObject {
    Q_OBJECT

private slots:
    // First: the thread pool keeps threads it started for a while, and any earlier test could
    // leave some.
    void aTallFrameStartsNoThread()
    {
#ifndef Q_OS_LINUX
        QSKIP("the threads are counted where /proc tells them");
#endif
        QWidget window;
        const ControlSpec row{
            .name = "frame", .kind = ControlSpec::Kind::Frame, .text = "Tall", .rect = {0, 0, 3000, 9000}};
        const ControlLookup controls = build_controls(window, {&row, 1});
        QGroupBox& frame = *controls.get<QGroupBox>("frame");
        const int before = threads();
        QVERIFY(!pixels(frame).isNull());
        QCOMPARE(threads(), before);
        // The same frame as the style draws it: the count would see the threads it starts.
        QVERIFY(!as_the_style_draws(frame).isNull());
        QVERIFY(threads() > before);
    }

    void drawsWhatTheStyleDraws_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("the rectangle panel") << QSize(193, 449) << "Element's data" << true;
        QTest::newRow("no taller than a band") << QSize(120, 95) << "Frame" << true;
        QTest::newRow("a band and one row") << QSize(120, 96) << "Frame" << true;
        QTest::newRow("bands that end mid-way, no title") << QSize(300, 200) << "" << true;
        QTest::newRow("disabled") << QSize(150, 300) << "Off" << false;
    }
    void drawsWhatTheStyleDraws()
    {
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QWidget window;
        const ControlSpec row{.name = "frame",
                              .kind = ControlSpec::Kind::Frame,
                              .text = title,
                              .rect = {0, 0, size.width() * 15, size.height() * 15}};
        const ControlLookup controls = build_controls(window, {&row, 1});
        QGroupBox& frame = *controls.get<QGroupBox>("frame");
        frame.setEnabled(enabled);
        QCOMPARE(frame.style(), &GroupBoxStyle::instance());
        const QImage banded = pixels(frame);
        QCOMPARE(banded, as_the_style_draws(frame));
    }
};

QTEST_MAIN(GroupBoxStyleTest)
#include "test_group_box_style.moc"
