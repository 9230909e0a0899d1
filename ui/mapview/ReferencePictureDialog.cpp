/*
 * Builds a modal form in the constructor, which ask() can then run repeatedly. Each call fills the
 * controls from the given request, blocks in exec() and turns the controls back into a request, or
 * into nothing when the dialog was rejected. OK and Remove both end in accept(), so removed_ is
 * what tells them apart. The text of the file box is handed back without a check that it names a
 * readable picture.
 */
#include "ui/mapview/ReferencePictureDialog.h"

#include "model/TerrainMap.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quarnel {

namespace {

// Every picture format this Qt reads, by its usual endings, then everything: the format is told by
// the content, not the name.
QString picture_filter()
{
    // The formats bmp and png, for example, give "Pictures (*.bmp *.png);;All files (*)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

ReferencePictureDialog::ReferencePictureDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("referenceDialog"));
    setWindowTitle(QStringLiteral("Reference picture"));
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("referenceFile"));
    file_->setAccessibleName(QStringLiteral("Picture file"));
    file_->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("Browse\u2026"), this);
    browse->setObjectName(QStringLiteral("referenceBrowse"));
    // The chooser starts in the directory of the file now in the box; cancelling it leaves the
    // text as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog which(this, QStringLiteral("Reference picture"), QFileInfo(file_->text()).absolutePath(),
                          picture_filter());
        which.setObjectName(QStringLiteral("referencePictureFile"));
        which.setAcceptMode(QFileDialog::AcceptOpen);
        which.setFileMode(QFileDialog::ExistingFile);
        if (which.exec() == QDialog::Accepted && !which.selectedFiles().isEmpty())
            file_->setText(which.selectedFiles().constFirst());
    });
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(file_);
    file_row->addWidget(browse);

    // The two radio buttons exclude each other because they share the dialog as parent; no button
    // group is needed.
    whole_map_ = new QRadioButton(QStringLiteral("Stretched over the whole map"), this);
    whole_map_->setObjectName(QStringLiteral("referenceWholeMap"));
    between_ = new QRadioButton(QStringLiteral("Between the cells"), this);
    between_->setObjectName(QStringLiteral("referenceBetween"));
    const char* names[] = {"referenceLeft", "referenceTop", "referenceRight", "referenceBottom"};
    const char* captions[] = {"From x", "from y", "to x", "to y"};
    auto* corners = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        corners_[i] = new QSpinBox(this);
        corners_[i]->setObjectName(QString::fromLatin1(names[i]));
        corners_[i]->setAccessibleName(QString::fromLatin1(captions[i]));
        // Even indices are the x corners and odd ones the y corners, in the order left, top,
        // right, bottom that ask() relies on. Cells count from 1.
        corners_[i]->setRange(1, i % 2 == 0 ? TerrainMap::width : TerrainMap::height);
        corners->addWidget(new QLabel(QString::fromLatin1(captions[i]), this));
        corners->addWidget(corners_[i]);
        // Touching a corner implies "Between the cells". valueChanged also fires for setValue()
        // from code, which ask() has to allow for. It is connected after setRange(), which itself
        // moves the value from 0 to 1.
        connect(corners_[i], &QSpinBox::valueChanged, this, [this] { between_->setChecked(true); });
    }
    opacity_ = new QSpinBox(this);
    opacity_->setObjectName(QStringLiteral("referenceOpacity"));
    opacity_->setAccessibleName(QStringLiteral("Opacity"));
    opacity_->setRange(0, 100);
    opacity_->setSuffix(QStringLiteral(" %"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Picture"), file_row);
    form->addRow(QStringLiteral("Opacity"), opacity_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("referenceOk"));
    QPushButton* remove = buttons->addButton(QStringLiteral("Remove"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("referenceRemove"));
    // A button of DestructiveRole triggers neither accepted nor rejected of the box, so it needs a
    // connection of its own.
    connect(remove, &QPushButton::clicked, this, [this] {
        removed_ = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(whole_map_);
    layout->addWidget(between_);
    layout->addLayout(corners);
    layout->addWidget(buttons);
}

std::optional<ReferencePictureDialog::Request> ReferencePictureDialog::ask(const Request& start)
{
    file_->setText(start.file);
    // QRect's right() and bottom() are the last cells inside: the default QRect(1, 1, 640, 320)
    // fills in 1, 1, 640, 320.
    const int values[] = {start.cells.left(), start.cells.top(), start.cells.right(), start.cells.bottom()};
    // The corners come before the radio button: each changed value checks between_, which would
    // override a start over the whole map if the order were turned round.
    for (int i = 0; i < 4; ++i)
        corners_[i]->setValue(values[i]);
    (start.whole_map ? whole_map_ : between_)->setChecked(true);
    opacity_->setValue(start.opacity);
    // Reset for each run, or a Remove from an earlier call would empty the file of this one.
    removed_ = false;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The cells are filled in even when the whole map is chosen. Corners typed as 300, 20 to 100,
    // 200 come back as left 100, top 20, right 300, bottom 200, so the rectangle is never empty.
    Request r;
    r.file = removed_ ? QString() : file_->text().trimmed();
    r.whole_map = whole_map_->isChecked();
    // The corners in either order.
    r.cells = QRect(QPoint(std::min(corners_[0]->value(), corners_[2]->value()),
                           std::min(corners_[1]->value(), corners_[3]->value())),
                    QPoint(std::max(corners_[0]->value(), corners_[2]->value()),
                           std::max(corners_[1]->value(), corners_[3]->value())));
    r.opacity = opacity_->value();
    return r;
}

}  // namespace quarnel
