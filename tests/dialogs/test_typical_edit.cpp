// The typical edit, start to saved files, through the real windows: pick palette box 38 and "E",
// mark two corners on the overview with the mouse, apply the element, save the map and the
// heights through the File menu's dialogs, and leave with Exit.
#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "model/TilePictureSet.h"
#include "tests/support/OverviewRule.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRgb rgb_of(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

}  // namespace

class TypicalEditTest : public QObject {
    Q_OBJECT

private:
    // Chooses a File menu item and returns the dialog it shows.
    static FileDialog* from_menu(MainWindow& window, const char* action, const char* dialog)
    {
        child<QAction>(&window, action)->trigger();
        auto* shown = child<FileDialog>(&window, dialog);
        return shown != nullptr && shown->isVisible() ? shown : nullptr;
    }

private slots:
    void typical_edit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        // The dialogs start in the folder that was current when the program started.
        QVERIFY(QDir::setCurrent(dir.path()));
        auto window = std::make_unique<MainWindow>(TilePictureSet(QUARNEL_TILESET_DIR));
        QVERIFY(QDir::setCurrent(before));
        window->start();
        QVERIFY(window->isVisible());
        MessageBoxWatch boxes(QMessageBox::No);

        // Palette box 38 chooses element 39; "E" is the second direction option.
        QWidget* palette_box = child<QWidget>(window.get(), "Picture1_38");
        QVERIFY(palette_box);
        QTest::mouseClick(palette_box, Qt::LeftButton, {}, palette_box->rect().center());
        QCOMPARE(child<QLineEdit>(window.get(), "EID")->text(), QStringLiteral("39"));
        QWidget* panel = child<QWidget>(window.get(), "Frame1");
        auto* east = child<QRadioButton>(panel, "Option2");
        QTest::mouseClick(east, Qt::LeftButton, {}, east->rect().center());
        QVERIFY(east->isChecked());
        // A height for the first height bytes of the rectangle.
        child<QScrollBar>(panel, "HScroll1")->setValue(7);
        QCOMPARE(child<QLineEdit>(panel, "wys")->text(), QStringLiteral("7"));

        // The corners by mouse: the left button over map point (1, 1), the right one further in.
        auto* canvas = child<OverviewCanvas>(window.get(), "Picture2");
        QVERIFY(canvas);
        const QPoint border(OverviewCanvas::border, OverviewCanvas::border);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, box_pixels(1, 1, 1, 1).topLeft() + border);
        QTest::mouseClick(canvas, Qt::RightButton, {}, box_pixels(100, 40, 100, 40).center() + border);
        const int x1 = child<QLineEdit>(panel, "xm1")->text().toInt();
        const int y1 = child<QLineEdit>(panel, "ym1")->text().toInt();
        const int x2 = child<QLineEdit>(panel, "xm2")->text().toInt();
        const int y2 = child<QLineEdit>(panel, "ym2")->text().toInt();
        QCOMPARE(QPoint(x1, y1), QPoint(1, 1));
        // One overview pixel spans about one map cell: the corner lands next to the point.
        QVERIFY2(std::abs(x2 - 100) <= 1 && std::abs(y2 - 40) <= 2, qPrintable(QString("%1, %2").arg(x2).arg(y2)));

        auto* apply = child<QPushButton>(panel, "apply");
        QCOMPARE(apply->text(), QStringLiteral("Apply element"));
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const CatalogueEntry& element = window->state().catalogue.entry(2, 39);
        QCOMPARE(element.code, std::uint8_t{65});
        QCOMPARE(canvas->image().pixel(box_pixels(50, 20, 50, 20).topLeft()), rgb_of(element.colour));

        // "Save map": Dialog1 opens in the start folder with "EAW.tm"; OK writes the map.
        QPointer<FileDialog> save_map = from_menu(*window, "Save_m", "Dialog1");
        QVERIFY(save_map);
        QCOMPARE(child<QLabel>(save_map, "pathlabel")->toolTip(),
                 QDir::toNativeSeparators(QDir::cleanPath(dir.path())));
        QCOMPARE(child<QLineEdit>(save_map, "Text1")->text(), QStringLiteral("EAW.tm"));
        QTest::mouseClick(child<QPushButton>(save_map, "OKButton"), Qt::LeftButton);
        QTRY_VERIFY(save_map.isNull());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(window->state().map_saved, std::int16_t{1});

        const QByteArray map = file_bytes(dir.filePath("EAW.tm"));
        QCOMPARE(map.size(), map_file_size);
        int wrong = 0;
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x) {
                const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                const auto code = static_cast<std::uint8_t>(map.at(640 * (y - 1) + (x - 1)));
                // Cells never laid keep the start-up state, which writes code 0.
                wrong += code != (inside ? 65 : 0) ? 1 : 0;
            }
        QCOMPARE(wrong, 0);

        // Exit with the heights unsaved warns; No carries on with everything as it was.
        QSignalSpy ended(window.get(), &MainWindow::ended);
        child<QAction>(window.get(), "Exit")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Warning!!!"));
        QCOMPARE(boxes.last().text, QStringLiteral("You haven't save your map or elevations. Are you sure?"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(boxes.last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxes.last().default_button, QMessageBox::Yes);
        QVERIFY(window->isVisible());
        QCOMPARE(ended.count(), 0);

        // "Save elevation": Dialog3, "EAW16.hm"; the first height bytes of the rectangle hold 7.
        QPointer<FileDialog> save_heights = from_menu(*window, "save_el", "Dialog3");
        QVERIFY(save_heights);
        QCOMPARE(child<QLineEdit>(save_heights, "Text2")->text(), QStringLiteral("EAW16.hm"));
        QTest::mouseClick(child<QPushButton>(save_heights, "OKButton"), Qt::LeftButton);
        QTRY_VERIFY(save_heights.isNull());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(window->state().elevation_saved, std::int16_t{1});
        const QByteArray heights = file_bytes(dir.filePath("EAW16.hm"));
        QCOMPARE(heights.size(), elevation_file_size);
        wrong = 0;
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x) {
                const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                const auto first = static_cast<std::uint8_t>(heights.at(1280 * (y - 1) + 2 * x - 2));
                const auto second = static_cast<std::uint8_t>(heights.at(1280 * (y - 1) + 2 * x - 1));
                wrong += first != (inside ? 7 : 0) || second != 0 ? 1 : 0;
            }
        QCOMPARE(wrong, 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"EAW.tm", "EAW16.hm"}));

        // Both files saved since the last change: Exit ends at once, without a message.
        child<QAction>(window.get(), "Exit")->trigger();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!window->isVisible());
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_MAIN(TypicalEditTest)
#include "test_typical_edit.moc"
