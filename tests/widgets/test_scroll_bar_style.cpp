// The kit's scroll bars copy their arrow buttons once drawn: a pressed arrow must still show
// pressed and come back as it was on release, each bar direction with its own arrows, and a bar
// of another size its own buttons.

#include "tests/support/Windows.h"
#include "ui/widgets/ControlTable.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest>

using namespace quarnel;
using namespace quarnel::test;

namespace {

QImage pixels(QWidget& widget, QRect part) { return widget.grab(part).toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

class ScrollBarStyleTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsShowPressedAndReleased()
    {
        QWidget window;
        const ControlSpec rows[] = {
            {.name = "across", .kind = ControlSpec::Kind::HScrollBar, .rect = {0, 0, 4815, 255}, .maximum = 640},
            {.name = "down", .kind = ControlSpec::Kind::VScrollBar, .rect = {0, 450, 255, 4815}, .maximum = 640},
            {.name = "short", .kind = ControlSpec::Kind::VScrollBar, .rect = {450, 450, 255, 540}, .maximum = 68},
        };
        const ControlLookup controls = build_controls(window, rows);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* name : {"across", "down", "short"}) {
            QScrollBar& bar = *controls.get<QScrollBar>(name);
            bar.setValue(300 % (bar.maximum() + 1));
            const QRect sub = scroll_bar_part(bar, QStyle::SC_ScrollBarSubLine);
            const QRect add = scroll_bar_part(bar, QStyle::SC_ScrollBarAddLine);
            const QImage sub_released = pixels(bar, sub);
            const QImage add_released = pixels(bar, add);
            // The two ends point their own ways.
            QVERIFY2(sub_released != add_released, name);
            QTest::mousePress(&bar, Qt::LeftButton, {}, sub.center());
            const QImage sub_pressed = pixels(bar, sub);
            QVERIFY2(sub_pressed != sub_released, name);
            QCOMPARE(pixels(bar, add), add_released);
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, sub.center());
            QCOMPARE(pixels(bar, sub), sub_released);
        }
        // The short bar's buttons are smaller than the others', not theirs cut down.
        QScrollBar& shorter = *controls.get<QScrollBar>("short");
        QScrollBar& longer = *controls.get<QScrollBar>("down");
        const QRect small = scroll_bar_part(shorter, QStyle::SC_ScrollBarSubLine);
        QVERIFY(small.height() < scroll_bar_part(longer, QStyle::SC_ScrollBarSubLine).height());
        QVERIFY(pixels(shorter, small) != pixels(longer, small));
    }
};

QTEST_MAIN(ScrollBarStyleTest)
#include "test_scroll_bar_style.moc"
