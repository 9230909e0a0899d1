// The kit's text boxes draw their frame once per size, state and palette and copy it from then on:
// what they show must be what the application's style draws for the same box, pixel for pixel,
// in every state a box is in, and a change of palette or size must show at once.

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/TextBoxStyle.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

using namespace quarnel;

namespace {

QImage pixels(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The box as the application's style itself draws it, in the state it is in; the box keeps that
// style afterwards.
QImage as_the_style_draws(QLineEdit& box)
{
    static const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    box.setStyle(plain.get());
    return pixels(box);
}

}  // namespace

class TextBoxStyleTest : public QObject {
    Q_OBJECT

private slots:
    void drawsWhatTheStyleDraws_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<QString>("text");
        QTest::newRow("a number box of the zoomed editor") << QSize(56, 20) << false << false << "100";
        QTest::newRow("an input box") << QSize(50, 22) << true << false << "320";
        QTest::newRow("read-only") << QSize(40, 20) << true << true << "7";
        QTest::newRow("wide and empty") << QSize(300, 24) << true << false << "";
        QTest::newRow("one pixel high") << QSize(30, 1) << true << false << "1";
    }
    void drawsWhatTheStyleDraws()
    {
        QFETCH(QSize, size);
        QFETCH(bool, enabled);
        QFETCH(bool, read_only);
        QFETCH(QString, text);
        QWidget window;
        const ControlSpec row{.name = "box",
                              .kind = ControlSpec::Kind::TextBox,
                              .text = text,
                              .rect = {0, 0, size.width() * 15, size.height() * 15},
                              .flags = enabled ? 0u : unsigned{ControlSpec::Disabled | ControlSpec::RightAligned}};
        const ControlLookup controls = build_controls(window, {&row, 1});
        QLineEdit& box = *controls.get<QLineEdit>("box");
        box.setReadOnly(read_only);
        QCOMPARE(box.style(), &TextBoxStyle::instance());
        // Twice: once as first drawn, once copied.
        const QImage first = pixels(box);
        const QImage copied = pixels(box);
        const QImage expected = as_the_style_draws(box);
        QCOMPARE(first, expected);
        QCOMPARE(copied, expected);
    }

    // A box of the same size in another state gets a frame of its own: the focused one.
    void drawsTheFocusedFrame()
    {
        QWidget window;
        const ControlSpec rows[] = {
            {.name = "a", .kind = ControlSpec::Kind::TextBox, .text = "5", .rect = {0, 0, 750, 300}},
            {.name = "b", .kind = ControlSpec::Kind::TextBox, .text = "5", .rect = {0, 450, 750, 300}},
        };
        const ControlLookup controls = build_controls(window, rows);
        QLineEdit& box = *controls.get<QLineEdit>("a");
        window.show();
        QApplication::setActiveWindow(&window);
        controls.get<QLineEdit>("b")->setFocus();
        QTRY_VERIFY(controls.get<QLineEdit>("b")->hasFocus());
        const QImage unfocused = pixels(box);
        box.setFocus();
        QTRY_VERIFY(box.hasFocus());
        const QImage focused = pixels(box);
        QVERIFY(focused != unfocused);
        QCOMPARE(focused, as_the_style_draws(box));
    }

    void followsAChangeOfPaletteAndSize()
    {
        QWidget window;
        const ControlSpec rows[] = {
            {.name = "box", .kind = ControlSpec::Kind::TextBox, .text = "39", .rect = {0, 0, 750, 300}},
            {.name = "resized", .kind = ControlSpec::Kind::TextBox, .text = "39", .rect = {0, 450, 750, 300}},
        };
        const ControlLookup controls = build_controls(window, rows);
        QLineEdit& box = *controls.get<QLineEdit>("box");
        QLineEdit& resized = *controls.get<QLineEdit>("resized");
        const QImage before = pixels(box);
        QPalette palette = box.palette();
        palette.setColor(QPalette::Base, QColor(255, 255, 160));
        box.setPalette(palette);
        const QImage yellow = pixels(box);
        QVERIFY(yellow != before);
        QCOMPARE(yellow, as_the_style_draws(box));
        for (const QSize growth : {QSize(9, 0), QSize(0, 3)}) {
            (void)pixels(resized);
            resized.resize(resized.size() + growth);
            const QImage larger = pixels(resized);
            QCOMPARE(larger, as_the_style_draws(resized));
            resized.setStyle(&TextBoxStyle::instance());
        }
    }

    void copiesTheFrameOnceDrawn()
    {
        QWidget window;
        const ControlSpec row{.name = "box", .kind = ControlSpec::Kind::TextBox, .text = "1", .rect = {0, 0, 705, 300}};
        const ControlLookup controls = build_controls(window, {&row, 1});
        QLineEdit& box = *controls.get<QLineEdit>("box");
        const TextBoxStyle& style = TextBoxStyle::instance();
        (void)pixels(box);
        const int drawn = style.frames_drawn();
        for (const char* number : {"2", "30", "400"}) {
            box.setText(QString::fromLatin1(number));
            (void)pixels(box);
        }
        QCOMPARE(style.frames_drawn(), drawn);
    }
};

QTEST_MAIN(TextBoxStyleTest)
#include "test_text_box_style.moc"
