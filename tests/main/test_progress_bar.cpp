// ProgressBar1 as the operations' progress sink.

#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/ProgressBar.h"

using namespace quarnel;
using namespace quarnel::test;

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the events posted so far and those they post: the bar's look at what it shows, then the
// repaint that look asks for, which comes at a lower priority. A last event posted at that
// priority behind them says that they are done.
void run_posted_events()
{
    struct Last final : QObject {
        bool seen = false;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            seen = true;
            return true;
        }
    } last;
    // Posted by a normal event that comes after the bar's look, so after the repaint it asks for.
    QMetaObject::invokeMethod(
        &last, [&last] { QCoreApplication::postEvent(&last, new QEvent(QEvent::User), Qt::LowEventPriority); },
        Qt::QueuedConnection);
    while (!last.seen)
        QCoreApplication::processEvents();
}

// A bar as wide as ProgressBar1 on screen, its paints counted from the first value on.
struct ShownBar {
    ProgressBar bar;
    PaintCounter counter;
    ShownBar()
    {
        bar.resize(149, 20);
        bar.show();
        if (!QTest::qWaitForWindowExposed(&bar))
            qFatal("the bar is not shown");
        run_posted_events();
        bar.installEventFilter(&counter);
    }
};

// The filled pixels across the middle of the drawn bar.
int filled_pixels(QWidget& bar)
{
    const QImage image = bar.grab().toImage();
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, image.height() / 2) == 0xFF000080;
    return n;
}

}  // namespace

class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    void opens_empty();
    void takes_a_maximum_below_the_value();
    void fills_in_proportion();
    void set_values_takes_the_last_of_the_run();
    void repaints_only_when_the_picture_changes();
    void repaints_at_every_pixel_it_crosses();
    void operations_leave_their_last_value();
};

void TestProgressBar::opens_empty()
{
    MainWindow w(bundled_tiles());
    QCOMPARE(w.progress_bar().maximum_value(), 204800.0f);
    QCOMPARE(w.progress_bar().current_value(), 1.0f);
    QCOMPARE(ProgressBar::minimum, 1.0f);
    QCOMPARE(w.progress_bar().fraction(), 0.0);
}

void TestProgressBar::takes_a_maximum_below_the_value()
{
    ProgressBar bar;
    bar.set_maximum(410000);
    bar.set_value(409600);
    bar.set_maximum(205000);
    QCOMPARE(bar.maximum_value(), 205000.0f);
    QCOMPARE(bar.current_value(), 409600.0f);
    QCOMPARE(bar.fraction(), 1.0);
    bar.set_value(1);
    QCOMPARE(bar.fraction(), 0.0);
    bar.set_value(102500.5f);
    QCOMPARE(bar.fraction(), 0.5);
    // A maximum at the minimum is drawn empty rather than divided by.
    bar.set_maximum(1);
    QCOMPARE(bar.fraction(), 0.0);
}

void TestProgressBar::fills_in_proportion()
{
    ProgressBar bar;
    bar.resize(149, 20);
    bar.set_maximum(101);
    bar.set_value(1);
    QCOMPARE(filled_pixels(bar), 0);
    bar.set_value(51);
    QCOMPARE(filled_pixels(bar), (149 - 2) / 2);
    bar.set_value(101);
    QCOMPARE(filled_pixels(bar), 149 - 2);
}

void TestProgressBar::set_values_takes_the_last_of_the_run()
{
    ProgressBar bar;
    bar.set_maximum(410000);
    bar.set_values(1, 2, 204800);
    QCOMPARE(bar.current_value(), 409599.0f);
    bar.set_values(7, 1, 0);
    QCOMPARE(bar.current_value(), 409599.0f);
    bar.set_values(5, 0, 320);
    QCOMPARE(bar.current_value(), 5.0f);
}

void TestProgressBar::repaints_only_when_the_picture_changes()
{
    ShownBar shown;
    ProgressBar& bar = shown.bar;
    PaintCounter& counter = shown.counter;
    bar.set_maximum(410000);
    for (int v = 1; v <= 409600; ++v)
        bar.set_value(static_cast<float>(v));
    run_posted_events();
    QCOMPARE(counter.paints, 1);
    QCOMPARE(bar.current_value(), 409600.0f);
    QCOMPARE(filled_pixels(bar), static_cast<int>(409599.0 / 409999.0 * 147));
    // A value that fills no further pixel draws nothing.
    counter.paints = 0;
    bar.set_value(409000);
    run_posted_events();
    QCOMPARE(counter.paints, 0);
    QCOMPARE(bar.current_value(), 409000.0f);
    // Nor does a run that ends where the screen already stands.
    bar.set_maximum(205000);
    bar.set_values(1, 1, 204800);
    bar.set_maximum(410000);
    bar.set_values(1, 1, 409600);
    run_posted_events();
    QCOMPARE(counter.paints, 0);
    bar.set_value(200000);
    run_posted_events();
    QCOMPARE(counter.paints, 1);
    QCOMPARE(filled_pixels(bar), static_cast<int>(199999.0 / 409999.0 * 147));
}

void TestProgressBar::repaints_at_every_pixel_it_crosses()
{
    ShownBar shown;
    ProgressBar& bar = shown.bar;
    PaintCounter& counter = shown.counter;
    // One value, then the check it posts and the paint that check asks for.
    const auto step_to = [&bar](int v) {
        bar.set_value(static_cast<float>(v));
        run_posted_events();
    };
    // 999 steps over 147 pixels: every pixel boundary is crossed by some step, up and then down.
    bar.set_maximum(1000);
    for (int v = 1; v <= 1000; ++v)
        step_to(v);
    QCOMPARE(counter.paints, 147);
    for (int v = 999; v >= 1; --v)
        step_to(v);
    QCOMPARE(counter.paints, 2 * 147);
    QCOMPARE(filled_pixels(bar), 0);
}

void TestProgressBar::operations_leave_their_last_value()
{
    auto w = started_window();
    ProgressBar& bar = w->progress_bar();
    QCOMPARE(bar.current_value(), 409600.0f);
    w->new_map();
    QCOMPARE(bar.maximum_value(), 205000.0f);
    QCOMPARE(bar.current_value(), 204800.0f);
    w->state().clear_elevation(w->progress());
    QCOMPARE(bar.maximum_value(), 410000.0f);
    QCOMPARE(bar.current_value(), 409600.0f);
    w->refresh(3);
    QCOMPARE(bar.maximum_value(), 205000.0f);
    QCOMPARE(bar.current_value(), 1.0f);
}

QTEST_MAIN(TestProgressBar)
#include "test_progress_bar.moc"
