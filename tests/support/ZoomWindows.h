#pragma once

// The zoom window tests' pieces: a stand-in for the main window that connects the zoom windows'
// signals to recorders, copies of the bundled tile set that a test may damage, and ways to read
// what a picture box shows.

#include "edit/MapDocument.h"
#include "files/FileSystem.h"
#include "model/TilePictureSet.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Windows.h"
#include "ui/widgets/EditorSession.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace quarnel::test {

inline QString file_text(const std::filesystem::path& p) { return quarnel::qt_path(p); }

inline QString tile_file(const TilePictureSet& set, std::string_view name) { return file_text(set.tile_file(name)); }

// What a box shows, in one pixel format so that pictures compare whole.
inline QImage shown(const PictureBox& box) { return box.picture().toImage().convertToFormat(QImage::Format_ARGB32); }

// The file as a box holding it at its own size would show it.
inline QImage picture_of(const QString& file)
{
    QImage image = QImageReader(file).read();
    return QPixmap::fromImage(image).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The file as the element zoom's image holds it, stretched to 129 x 129.
inline QImage stretched_picture_of(const QString& file)
{
    const QPixmap pixmap = QPixmap::fromImage(QImageReader(file).read());
    return pixmap.scaled(129, 129, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

inline QImage placeholder_of(QSize size)
{
    return placeholder_picture(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A copy of the bundled tile set in a temporary folder, for tests that break or swap files.
class TileFolderCopy {
public:
    TileFolderCopy()
    {
        QDir().mkpath(gif64());
        const QDir source(QString::fromLatin1(QUARNEL_TILESET_DIR) + QStringLiteral("/gif64"));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), gif64() + u'/' + name);
    }

    TilePictureSet pictures() const { return TilePictureSet(dir_.path().toStdString()); }
    QString root() const { return dir_.path(); }

    // Every file an hour old, as a tile set is that has not just been copied, so that the picture
    // cache trusts what their stamps say.
    void age_all() const
    {
        namespace fs = std::filesystem;
        const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(dir_.path().toStdString())))
            quarnel::test::set_last_write_time(e.path(), an_hour_ago);
    }
    QString gif64() const { return dir_.path() + QStringLiteral("/gif64"); }
    QString path(const QString& name) const { return gif64() + u'/' + name; }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile::remove(path(name));
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The kinds of damage a tile file may come with.
    void damage(const QString& name, const QString& kind) const
    {
        if (kind == u"missing") {
            QVERIFY(QFile::remove(path(name)));
        } else if (kind == u"garbage") {
            QByteArray bytes;
            for (int i = 0; i < 3000; ++i)
                bytes.append(static_cast<char>((i * 131 + 7) % 256));
            write(name, bytes);
        } else if (kind == u"huge") {
            write(name, huge_gif_header());
        } else if (kind == u"truncated") {
            QFile original(path(name));
            QVERIFY(original.open(QIODevice::ReadOnly));
            const QByteArray head = original.read(40);
            original.close();
            write(name, head);
        } else if (kind == u"empty") {
            write(name, {});
        } else if (kind == u"folder") {
            QVERIFY(QFile::remove(path(name)));
            QVERIFY(QDir().mkpath(path(name)));
        } else {
            QFAIL("unknown damage");
        }
    }

    // A GIF that claims a 65535 x 65535 picture and holds nearly nothing.
    static QByteArray huge_gif_header()
    {
        QByteArray b("GIF89a");
        b.append("\xFF\xFF\xFF\xFF", 4);                           // logical screen 65535 x 65535
        b.append("\x80\x00\x00", 3);                               // 2-colour global table, background 0, aspect 0
        b.append("\x00\x00\x00\xFF\xFF\xFF", 6);                   // the table
        b.append("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00", 10);  // one image of the same size
        b.append("\x02\x02\x44\x01\x00", 5);                       // a few LZW codes
        b.append("\x3B", 1);
        return b;
    }

private:
    QTemporaryDir dir_;
};

// Stands in for the main window: owns the session, makes the zoom windows and connects their
// signals as the main window does, recording what reaches the overview and the panel, and keeps
// each zoom window single. The element zoom's choices reach the zoomed editor as a record too, or
// a real, hidden Form2.
class FakeWindows final : public QObject {
public:
    enum class Form2 { Double, Real };

    struct Fill {
        float x1, y1, x2, y2;
        Colour colour;
    };

    explicit FakeWindows(TilePictureSet pictures, Form2 form2 = Form2::Double)
        : session_(std::move(pictures), QDir::currentPath()), form2_kind_(form2)
    {
        NullProgressSink progress;
        state_.fill_new_map(progress);
        // What the overview paints with fill_box: an element laid, over its cells, in its colour.
        connect(&session_.document(), &MapDocument::cells_changed, this,
                [this](const QRect& cells, ChangedParts parts) {
                    if (parts.element_laid)
                        fills.push_back({static_cast<float>(cells.left()), static_cast<float>(cells.top()),
                                         static_cast<float>(cells.right()), static_cast<float>(cells.bottom()),
                                         state_.terrain.cell(cells.left(), cells.top()).colour()});
                });
    }
    ~FakeWindows() override
    {
        delete zoom_editor;
        delete element_zoom;
    }

    const TilePictureSet& pictures() const { return session_.pictures(); }

    // A Form2 made and connected as the main window makes one, its load step run.
    ZoomEditor& make_zoom_editor()
    {
        zoom_editor = new ZoomEditor(session_.document(), pictures(), cache);
        connect(zoom_editor, &ZoomEditor::element_zoom_requested, this, &FakeWindows::show_element_zoom);
        zoom_editor->run_load_step();
        return *zoom_editor;
    }

    void show_element_zoom()
    {
        ++element_zoom_requests;
        if (!element_zoom) {
            element_zoom = new ElementZoom(state_, pictures(), cache);
            connect(element_zoom, &ElementZoom::direction_chosen, this, [this](Direction direction) {
                log << QStringLiteral("panel direction %1").arg(direction);
                if (form2_kind_ == Form2::Double)
                    log << QStringLiteral("form2 direction %1").arg(direction);
                else
                    zoom_editor_for_choice().select_direction(direction);
            });
            connect(element_zoom, &ElementZoom::element_chosen, this, [this](ElementId element) {
                log << QStringLiteral("panel EID %1").arg(element);
                if (on_panel_element)
                    on_panel_element();
                if (form2_kind_ == Form2::Double)
                    log << QStringLiteral("form2 EID %1").arg(element);
                else
                    zoom_editor_for_choice().set_element(element);
            });
        }
        element_zoom->show();
    }

    // What the main window holds beside its windows: the document, the tiles and the one cache the
    // zoom windows share.
    EditorSession session_;
    // The document's state, set up as a test needs it.
    EditorState& state_ = session_.document().unrecorded_state();
    PictureCache& cache = session_.cache();
    std::vector<Fill> fills;
    QStringList log;
    // Runs when the panel's record of an element is taken, before the zoomed editor's.
    std::function<void()> on_panel_element;
    QPointer<ZoomEditor> zoom_editor;
    QPointer<ElementZoom> element_zoom;
    int element_zoom_requests = 0;

private:
    ZoomEditor& zoom_editor_for_choice() { return zoom_editor ? *zoom_editor : make_zoom_editor(); }

    Form2 form2_kind_;
};

// A map whose neighbouring cells show different tiles, so that a view off by one cell shows.
inline void vary_cells(EditorState& state)
{
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x)
            state.apply_element_to_cell(x, y, 1 + (x + 2 * y) % 4,
                                        1 + (x * 5 + y * 11) % ElementCatalogue::element_count);
}

inline QString text_of(QWidget& window, const char* name) { return child<QLineEdit>(window, name).text(); }

}  // namespace quarnel::test
