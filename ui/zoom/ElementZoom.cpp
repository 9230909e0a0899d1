#include "ui/zoom/ElementZoom.h"

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/zoom/WholeNumber.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <vector>

namespace quarnel {

namespace {

using Kind = ControlSpec::Kind;

constexpr TwipsRect kImageRect{120, 120, 1935, 1935};
constexpr int kClientWidth = 4830;
constexpr int kClientHeight = 2940;

std::vector<ControlSpec> element_zoom_layout()
{
    const QString frame = QStringLiteral("kier");
    return {
        picture_row(Kind::StretchedPicture, "Image1", kImageRect, -1, ControlSpec::Bordered),
        scroll_row(Kind::VScrollBar, "VScroll1", {kImageRect.left + kImageRect.width, 120, 255, kImageRect.height}, 1,
                   68, 1),
        control_row(Kind::Frame, "kier", "Direction", {2460, 120, 2250, 1440}),
        // A compass: N on top, W left, E right, S below.
        control_row(Kind::Option, "Option1_0", "N", {870, 300, 600, 300}, frame, ControlSpec::Checked),
        control_row(Kind::Option, "Option1_3", "W", {210, 660, 600, 300}, frame),
        control_row(Kind::Option, "Option1_1", "E", {1500, 660, 600, 300}, frame),
        control_row(Kind::Option, "Option1_2", "S", {870, 1020, 600, 300}, frame),
        control_row(Kind::Label, "hint",
                    "Clicking on the element picture you can choose the element together with its current direction.",
                    {2460, 1650, 2250, 1200}, {}, ControlSpec::Centred | ControlSpec::WordWrap),
        control_row(Kind::Label, "eidlabel", "Element ID", {120, 2190, 1050, 300}),
        control_row(Kind::TextBox, "EID", "1", {1200, 2160, 855, 330}, {}, ControlSpec::Disabled),
    };
}

}  // namespace

ElementZoom::ElementZoom(EditorWindows& windows, PictureCache& pictures, QWidget* parent)
    : QWidget(parent, Qt::Window), windows_(windows), pictures_(pictures),
      placeholder_(placeholder_picture(kImageRect.pixels().size()))
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Element zoom"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipsRect{0, 0, kClientWidth, kClientHeight}.pixels().size());
    apply_window_font(*this);

    const std::vector<ControlSpec> table = element_zoom_layout();
    build_controls(*this, table);

    image_ = findChild<PictureBox*>(QStringLiteral("Image1"));
    vscroll1_ = findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    eid_ = findChild<QLineEdit*>(QStringLiteral("EID"));
    directions_.emplace(*this, std::array<const char*, 4>{"Option1_0", "Option1_1", "Option1_2", "Option1_3"});
    for (QRadioButton* option : directions_->options())
        connect(option, &QRadioButton::clicked, this, &ElementZoom::show_element_preview);
    connect(vscroll1_, &QScrollBar::valueChanged, this, &ElementZoom::show_element_preview);
    connect(image_, &PictureBox::clicked, this, &ElementZoom::hand_on_choice);
}

void ElementZoom::show_element_preview()
{
    const ElementId e = vscroll1_->value();
    const Direction d = directions_->selected();
    const std::string_view name = windows_.state().catalogue.entry(d, e).picture.text();
    image_->load(pictures_, windows_.pictures().tile_file(name), placeholder_);
    // The browsed element itself, also for the numbers that have a substitute.
    eid_->setText(QString::number(e));
}

void ElementZoom::hand_on_choice()
{
    const Direction d = directions_->selected();
    windows_.rectangle_panel().select_direction(d);
    // Creates the zoomed editor, hidden, when it does not exist yet.
    windows_.zoom_editor_for_choice().select_direction(d);

    // EID only ever holds the scroll bar's element; keep whatever else it might hold from
    // reaching the other windows.
    const std::optional<long long> number = read_whole_number(eid_->text());
    if (!number || *number < 1 || *number > ElementCatalogue::element_count)
        return;
    ElementId e = static_cast<ElementId>(*number);
    if (const std::int16_t substitute = ElementCatalogue::alias_of(static_cast<std::int16_t>(e)); substitute != 0)
        e = substitute;
    const QString text = QString::number(e);
    eid_->setText(text);
    windows_.rectangle_panel().set_element_text(text);
    windows_.zoom_editor_for_choice().set_element_text(text);
}

}  // namespace quarnel
