/*
 * Keeps a status bar in step with a MapDocument: the left label reports one cell, the two on the
 * right report the map and height files. The bar holds no copy of the document; every text is
 * worked out afresh from its current state. The document's signals trigger the refresh, and the
 * last cell passed to show_cell is remembered so that an edit touching it redraws the readout
 * without the pointer moving.
 */
#include "ui/main/StatusLine.h"

#include "model/CellDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <optional>

namespace quarnel {

namespace {

// A long file name is cut short in its middle rather than widening the window.
constexpr int kFileLabelWidth = 240;

QString full_path(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath()));
}

// "Map: EAW.tm", the path as its tooltip; the text for no file when there is none; "*" while unsaved.
void show_file(QLabel& label, const char* what, const QString& path, const QString& none, bool unsaved)
{
    const QString name = path.isEmpty() ? none : QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    // The three values go in with one arg call, so a "%2" or "%3" inside a file name is not taken
    // for a placeholder.
    const QString text = QStringLiteral("%1: %2%3").arg(QLatin1String(what), name, unsaved ? " *" : "");
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, kFileLabelWidth));
    label.setToolTip(path.isEmpty() ? QString() : full_path(path));
}

QLabel* make_label(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps a file name that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

StatusLine::StatusLine(const MapDocument& document, QWidget* parent) : QStatusBar(parent), document_(document)
{
    setObjectName(QStringLiteral("statusline"));
    cell_label_ = make_label(this, "cellreadout");
    // The readout takes the room there is and never widens the window.
    cell_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    map_label_ = make_label(this, "mapfile");
    heights_label_ = make_label(this, "heightsfile");
    // The stretch of 1 hands the spare width to the readout. Permanent widgets stand at the right
    // and stay visible while a temporary message covers the readout.
    addWidget(cell_label_, 1);
    addPermanentWidget(map_label_);
    addPermanentWidget(heights_label_);
    show_files();
    connect(&document, &MapDocument::cells_changed, this, [this](const QRect& cells) {
        if (cell_ && cells.contains(*cell_))
            show_cell(cell_->x(), cell_->y());
    });
    connect(&document, &MapDocument::files_changed, this, &StatusLine::show_files);
}

void StatusLine::show_cell(int x, int y)
{
    // Remembered so that the cells_changed handler can repeat this call for the same cell.
    cell_ = QPoint(x, y);
    const CellDescription cell = describe_cell(document_.state(), x, y);
    // A cell that nothing was laid on names no element, whatever its code.
    const QString what = cell.laid && cell.element
                             ? QStringLiteral("element %1 facing %2")
                                   .arg(cell.element->element)
                                   .arg(QLatin1StringView(direction_letter(cell.element->direction)))
                             : QStringLiteral("no element");
    cell_label_->setText(QStringLiteral("Cell %1, %2: %3, code %4, heights %5 and %6")
                             .arg(x)
                             .arg(y)
                             .arg(what)
                             .arg(int{cell.code})
                             .arg(int{cell.first_height})
                             .arg(int{cell.second_height}));
}

void StatusLine::clear_cell()
{
    // Without the reset, the next edit over the old cell would fill the emptied label again.
    cell_.reset();
    cell_label_->clear();
}

void StatusLine::show_files()
{
    show_file(*map_label_, "Map", document_.map_file(),
              document_.map_is_new() ? QStringLiteral("new map") : QStringLiteral("no file"), !document_.map_saved());
    show_file(*heights_label_, "Heights", document_.heights_file(), QStringLiteral("no file"),
              !document_.elevation_saved());
}

}  // namespace quarnel
