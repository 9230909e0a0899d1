#include "ui/main/StatusLine.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel {

namespace {

constexpr std::array<const char*, 5> kDirectionLetters{"", "N", "E", "S", "W"};
// A long file name is cut short in its middle rather than widening the window.
constexpr int kFileLabelWidth = 240;

// The element and direction that a cell holds. A cell takes the values of one entry, but the
// codes of several elements agree (39, 10 and 40 all write 1): the entry whose picture and
// colour agree as well names it, the elements without a substitute first, since those are what
// the editors lay. A cell that fits no entry (New map's sea) is named by its code, as the game
// reads it. A cell that nothing was laid on, or one read from a code of no element, names none.
std::optional<CodeMatch> element_of(const ElementCatalogue& catalogue, const TerrainCell& cell)
{
    const std::string_view picture = cell.picture.text();
    if (picture.empty() || picture == "0")
        return std::nullopt;
    for (const bool substituted : {false, true})
        for (ElementId e = 1; e <= ElementCatalogue::element_count; ++e) {
            if ((ElementCatalogue::alias_of(static_cast<std::int16_t>(e)) != 0) != substituted)
                continue;
            for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d) {
                const CatalogueEntry& entry = catalogue.entry(d, e);
                if (entry.code == cell.code && entry.picture == cell.picture && entry.colour_ref == cell.colour_ref)
                    return CodeMatch{e, d};
            }
        }
    return catalogue.lookup_code(cell.code);
}

QString full_path(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath()));
}

// "Map: EAW.tm", the path as its tooltip; the text for no file when there is none; "*" while unsaved.
void show_file(QLabel& label, const char* what, const QString& path, const QString& none, bool unsaved)
{
    const QString name = path.isEmpty() ? none : QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    const QString text = QStringLiteral("%1: %2%3").arg(QLatin1String(what), name, unsaved ? " *" : "");
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, kFileLabelWidth));
    label.setToolTip(path.isEmpty() ? QString() : full_path(path));
}

QLabel* make_label(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

StatusLine::StatusLine(const EditorState& state, QWidget* parent) : QStatusBar(parent), state_(state)
{
    setObjectName(QStringLiteral("statusline"));
    cell_label_ = make_label(this, "cellreadout");
    // The readout takes the room there is and never widens the window.
    cell_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    map_label_ = make_label(this, "mapfile");
    heights_label_ = make_label(this, "heightsfile");
    addWidget(cell_label_, 1);
    addPermanentWidget(map_label_);
    addPermanentWidget(heights_label_);
    show_files();
}

void StatusLine::show_cell(int x, int y)
{
    cell_ = QPoint(x, y);
    const TerrainCell& cell = state_.terrain.cell(x, y);
    const std::optional<CodeMatch> element = element_of(state_.catalogue, cell);
    const QString what = element
                             ? QStringLiteral("element %1 facing %2")
                                   .arg(element->element)
                                   .arg(QLatin1String(kDirectionLetters[static_cast<std::size_t>(element->direction)]))
                             : QStringLiteral("no element");
    cell_label_->setText(QStringLiteral("Cell %1, %2: %3, code %4, heights %5 and %6")
                             .arg(x)
                             .arg(y)
                             .arg(what)
                             .arg(int{cell.code})
                             .arg(int{state_.elevation.first(x, y)})
                             .arg(int{state_.elevation.second(x, y)}));
}

void StatusLine::clear_cell()
{
    cell_.reset();
    cell_label_->clear();
}

void StatusLine::set_map_file(const QString& path)
{
    map_path_ = path;
    new_map_ = false;
    show_files();
}

void StatusLine::set_new_map()
{
    map_path_.clear();
    new_map_ = true;
    show_files();
}

void StatusLine::set_heights_file(const QString& path)
{
    heights_path_ = path;
    show_files();
}

void StatusLine::refresh()
{
    if (cell_)
        show_cell(cell_->x(), cell_->y());
    show_files();
}

void StatusLine::show_files()
{
    show_file(*map_label_, "Map", map_path_, new_map_ ? QStringLiteral("new map") : QStringLiteral("no file"),
              state_.map_saved == 0);
    show_file(*heights_label_, "Heights", heights_path_, QStringLiteral("no file"), state_.elevation_saved == 0);
}

}  // namespace quarnel
