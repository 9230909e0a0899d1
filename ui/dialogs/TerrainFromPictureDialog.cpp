/*
 * Turns a picture already reduced to one colour a cell into terrain through a legend, and shows
 * the outcome before it is accepted. The constructor builds the widgets and ends in use_legend,
 * which the file button and the default button reach too. From there show_result works out the
 * terrain, the preview, the row counts and the sentence below them, so these agree with the legend
 * in place. The editor state and the cell set are borrowed, not copied, and must outlive the
 * dialog.
 */
#include "ui/dialogs/TerrainFromPictureDialog.h"

#include "files/WritableFile.h"
#include "model/CellDescription.h"
#include "render/MapRenderer.h"
#include "render/TerrainFromPicture.h"
#include "ui/widgets/ErrorBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace quarnel {

namespace {

// The label is as many pixels wide and high as the map has cells, so a pixmap of that size falls
// on it one pixel a cell, without scaling.
QLabel* picture_label(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(TerrainMap::width, TerrainMap::height);
    return label;
}

// The mask drops the alpha byte that a QRgb carries on top, and the padding keeps six digits:
// 0xFF00A0C8 gives "#00A0C8".
QString colour_text(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// QColor::fromRgb ignores the alpha byte, so the box is opaque whatever the legend's colour holds
// there.
QPixmap swatch(QRgb colour)
{
    QPixmap box(16, 16);
    box.fill(QColor::fromRgb(colour));
    return box;
}

}  // namespace

TerrainFromPictureDialog::TerrainFromPictureDialog(const Input& input, QWidget* parent)
    : QDialog(parent), cells_(input.cell_colours), state_(input.state), within_(input.within),
      legend_folder_(input.legend_folder)
{
    setObjectName(QStringLiteral("TerrainFromPictureDialog"));
    setWindowTitle(QStringLiteral("Terrain from picture"));

    auto* picture_name
        = new QLabel(QStringLiteral("Picture: %1").arg(QDir::toNativeSeparators(input.picture_name)), this);
    picture_name->setObjectName(QStringLiteral("pictureName"));
    // Without this QLabel guesses the format, and a path that looks like markup would be drawn as
    // rich text.
    picture_name->setTextFormat(Qt::PlainText);
    legend_label_ = new QLabel(this);
    legend_label_->setObjectName(QStringLiteral("legendName"));
    legend_label_->setTextFormat(Qt::PlainText);
    legend_label_->setWordWrap(true);

    rows_ = new QTableWidget(0, 4, this);
    rows_->setObjectName(QStringLiteral("legendRows"));
    rows_->setHorizontalHeaderLabels(
        {QStringLiteral("Colour"), QStringLiteral("Element"), QStringLiteral("Direction"), QStringLiteral("Cells")});
    rows_->verticalHeader()->setVisible(false);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept on whatever the number of rows, because show_result counts the bar's width into the
    // table's minimum width.
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rows_->setFocusPolicy(Qt::NoFocus);

    auto* choose = new QPushButton(QStringLiteral("Legend file\u2026"), this);
    choose->setObjectName(QStringLiteral("chooseLegend"));
    default_ = new QPushButton(QStringLiteral("Default legend"), this);
    default_->setObjectName(QStringLiteral("defaultLegend"));
    connect(choose, &QPushButton::clicked, this, &TerrainFromPictureDialog::choose_legend_file);
    // The empty name is what tells the default legend from one read from a file, here and for the
    // caller that reads legend_name().
    connect(default_, &QPushButton::clicked, this, [this] { use_legend(default_legend(state_.catalogue), {}); });

    // Both at a pixel a cell, so that what shows is what the cells take.
    auto* views = new QTabWidget(this);
    views->setObjectName(QStringLiteral("views"));
    // The picture does not depend on the legend, so it is set once here; the preview gets its
    // pixmap from show_result.
    QLabel* shown = picture_label("pictureShown", views);
    shown->setPixmap(QPixmap::fromImage(cells_));
    preview_ = picture_label("terrainPreview", views);
    views->addTab(preview_, QStringLiteral("Preview"));
    views->addTab(shown, QStringLiteral("Picture"));

    changes_ = new QLabel(this);
    changes_->setObjectName(QStringLiteral("changedCells"));
    changes_->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* legend_buttons = new QHBoxLayout;
    legend_buttons->addWidget(choose);
    legend_buttons->addWidget(default_);
    auto* legend_side = new QVBoxLayout;
    legend_side->addWidget(legend_label_);
    legend_side->addWidget(rows_, 1);
    legend_side->addLayout(legend_buttons);
    auto* middle = new QHBoxLayout;
    middle->addLayout(legend_side, 1);
    middle->addWidget(views);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_name);
    layout->addLayout(middle, 1);
    layout->addWidget(changes_);
    layout->addWidget(buttons);

    // Has to come last: it writes to the legend label, the default button, the table, the preview
    // and the changes label, all made above.
    use_legend(input.legend, input.legend_name);
}

// The folder is remembered as soon as a file is picked, even if its legend is then refused, so the
// next try starts beside it.
void TerrainFromPictureDialog::choose_legend_file()
{
    QFileDialog which(this, QStringLiteral("Legend"), legend_folder_,
                      QStringLiteral("Legends (*.txt *.leg *.legend);;All files (*)"));
    which.setObjectName(QStringLiteral("legendFile"));
    which.setAcceptMode(QFileDialog::AcceptOpen);
    which.setFileMode(QFileDialog::ExistingFile);
    if (which.exec() != QDialog::Accepted || which.selectedFiles().isEmpty())
        return;
    const QString path = which.selectedFiles().constFirst();
    legend_folder_ = QFileInfo(path).absolutePath();
    LegendRead read = read_legend_file(path);
    // A legend with a fault changes nothing: the one shown stays.
    if (!read.legend) {
        show_error_box(this, read.error);
        return;
    }
    use_legend(std::move(*read.legend), path);
}

// Puts legend and name in place together, then recomputes everything shown. Both come by value, so
// a caller can move them in.
void TerrainFromPictureDialog::use_legend(TerrainLegend legend, QString name)
{
    legend_ = std::move(legend);
    legend_name_ = std::move(name);
    legend_label_->setText(legend_name_.isEmpty()
                               ? QStringLiteral("Legend: the default one, a row for each overview colour")
                               : QStringLiteral("Legend: %1").arg(QDir::toNativeSeparators(legend_name_)));
    // With the default legend already in place the button has nothing to do.
    default_->setEnabled(!legend_name_.isEmpty());
    show_result();
}

// Runs again in full for each legend. For every cell, rows holds the index of the legend row it
// takes, in the same order as the terrain's cells.
void TerrainFromPictureDialog::show_result()
{
    const std::vector<std::uint16_t> rows = nearest_rows(cells_, legend_);
    // Covers every cell, also those outside within_; the preview and the counts below are limited,
    // while terrain() is not, so its user has to apply the same cell set.
    terrain_ = terrain_of_rows(rows, legend_, state_.catalogue);

    // Without a cell set every cell starts inside; with one, none does and its runs switch cells
    // on. A run stops before its end: begin 3 and end 6 mark cells 3, 4 and 5. The size check
    // keeps a run that reaches past the map from writing outside the vector.
    std::vector<bool> inside(TerrainMap::cell_count, within_ == nullptr);
    if (within_ != nullptr)
        for (const CellSet::Run& run : within_->runs())
            for (std::uint32_t i = run.begin; i < run.end && i < inside.size(); ++i)
                inside[i] = true;
    // One counter for each legend row, so the indices in rows must stay below the number of rows.
    std::vector<std::size_t> taken(legend_.rows.size(), 0);
    std::size_t changed = 0;
    std::size_t considered = 0;
    QImage preview(TerrainMap::width, TerrainMap::height, QImage::Format_RGB32);
    const std::span<const TerrainCell> now = state_.terrain.cells();
    const std::span<const TerrainCell> next = terrain_.cells();
    for (int y = 0; y < TerrainMap::height; ++y) {
        // Format_RGB32 keeps each pixel as one 32-bit QRgb, so a scan line can be filled as an
        // array of them.
        auto* line = reinterpret_cast<QRgb*>(preview.scanLine(y));
        for (int x = 0; x < TerrainMap::width; ++x) {
            // Cells lie row after row: at a width of 640, x = 5 and y = 2 give index 1285.
            const std::size_t i = static_cast<std::size_t>(y) * TerrainMap::width + static_cast<std::size_t>(x);
            const TerrainCell& after = inside[i] ? next[i] : now[i];
            line[x] = MapRenderer::rgb_of(after.colour());
            if (!inside[i])
                continue;
            ++considered;
            ++taken[rows[i]];
            // Compares whole cells byte by byte, so a cell counts as changed even when its
            // overview colour, and with it the preview, stays the same.
            if (std::memcmp(&now[i], &next[i], sizeof(TerrainCell)) != 0)
                ++changed;
        }
    }
    preview_->setPixmap(QPixmap::fromImage(preview));

    // Brings the table to the new legend's length; setItem then takes ownership of each item and
    // deletes the one it replaces.
    rows_->setRowCount(static_cast<int>(legend_.rows.size()));
    for (std::size_t r = 0; r < legend_.rows.size(); ++r) {
        const LegendRow& row = legend_.rows[r];
        const std::string_view letter = direction_letter(row.direction);
        const auto at = static_cast<int>(r);
        rows_->setItem(at, 0, new QTableWidgetItem(QIcon(swatch(row.colour)), colour_text(row.colour)));
        const auto number = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        rows_->setItem(at, 1, number(QString::number(row.element)));
        rows_->setItem(at, 2,
                       new QTableWidgetItem(QString::fromLatin1(letter.data(), static_cast<qsizetype>(letter.size()))));
        rows_->setItem(at, 3, number(grouped_count(static_cast<qint64>(taken[r]))));
    }
    // Every column shows whole.
    rows_->resizeColumnsToContents();
    // The columns, the vertical bar and the frame on both sides. With the horizontal bar switched
    // off, a narrower table would cut columns off with no way to scroll to them.
    rows_->setMinimumWidth(rows_->horizontalHeader()->length() + rows_->verticalScrollBar()->sizeHint().width()
                           + 2 * rows_->frameWidth());

    const QString count = grouped_count(static_cast<qint64>(changed));
    changes_->setText(
        within_ == nullptr
            ? QStringLiteral("Cells that change: %1 of %2").arg(count, grouped_count(TerrainMap::cell_count))
            : QStringLiteral("Cells that change: %1 of the %2 selected; the cells outside the "
                             "selection stay as they are")
                  .arg(count, grouped_count(static_cast<qint64>(considered))));
}

}  // namespace quarnel
