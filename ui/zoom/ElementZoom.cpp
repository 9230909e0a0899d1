#include "ui/zoom/ElementZoom.h"

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/ElementTooltip.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/widgets/WholeNumber.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>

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
        {.name = "Image1",
         .kind = Kind::StretchedPicture,
         .rect = kImageRect,
         .flags = ControlSpec::Bordered,
         .value = -1,
         .accessible_name = "Element picture"},
        {.name = "VScroll1",
         .kind = Kind::VScrollBar,
         .rect = {kImageRect.left + kImageRect.width, 120, 255, kImageRect.height},
         .minimum = 1,
         .maximum = 68,
         .value = 1,
         .accessible_name = "Element ID"},
        {.name = "kier", .kind = Kind::Frame, .text = "Direction", .rect = {2460, 120, 2250, 1440}},
        // A compass: N on top, W left, E right, S below.
        {.name = "Option1_0",
         .kind = Kind::Option,
         .text = "N",
         .rect = {870, 300, 600, 300},
         .parent = frame,
         .flags = ControlSpec::Checked},
        {.name = "Option1_3", .kind = Kind::Option, .text = "W", .rect = {210, 660, 600, 300}, .parent = frame},
        {.name = "Option1_1", .kind = Kind::Option, .text = "E", .rect = {1500, 660, 600, 300}, .parent = frame},
        {.name = "Option1_2", .kind = Kind::Option, .text = "S", .rect = {870, 1020, 600, 300}, .parent = frame},
        {.name = "hint",
         .kind = Kind::Label,
         .text = "Clicking on the element picture you can choose the element together with its current direction.",
         .rect = {2460, 1650, 2250, 1200},
         .flags = ControlSpec::Centred | ControlSpec::WordWrap},
        {.name = "eidlabel", .kind = Kind::Label, .text = "Element ID", .rect = {120, 2190, 1050, 300}},
        {.name = "EID",
         .kind = Kind::TextBox,
         .text = "1",
         .rect = {1200, 2160, 855, 330},
         .flags = ControlSpec::Disabled,
         .accessible_name = "Element ID"},
    };
}

}  // namespace

ElementZoom::ElementZoom(const EditorState& state, const TilePictureSet& pictures, PictureCache& cache, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), pictures_(pictures), cache_(cache),
      placeholder_(placeholder_picture(kImageRect.pixels().size()))
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Element zoom"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipsRect{0, 0, kClientWidth, kClientHeight}.pixels().size());
    apply_window_font(*this);
    apply_window_colours(*this);

    const ControlLookup controls = build_controls(*this, element_zoom_layout());
    image_ = controls.get<PictureBox>("Image1");
    element_bar_ = controls.get<QScrollBar>("VScroll1");
    element_box_ = controls.get<QLineEdit>("EID");
    directions_.emplace(controls, std::array<const char*, 4>{"Option1_0", "Option1_1", "Option1_2", "Option1_3"});
    for (QRadioButton* option : directions_->options())
        connect(option, &QRadioButton::clicked, this, &ElementZoom::show_element_preview);
    connect(element_bar_, &QScrollBar::valueChanged, this, &ElementZoom::show_element_preview);
    connect(image_, &PictureBox::clicked, this, &ElementZoom::hand_on_choice);
    // A tile rewritten, replaced or deleted on disk shows at once; EID keeps what it holds.
    connect(&cache_, &PictureCache::changed, this, &ElementZoom::load_picture);
    // The picture of element 1 facing N shows from the start, not only after the first change.
    show_element_preview();
    // The element the scroll bar browses, whose tile the picture shows once it shows one.
    image_->set_tooltip_source([this] { return element_tooltip(element_bar_->value(), pictures_, cache_); });
}

void ElementZoom::wheelEvent(QWheelEvent* event)
{
    // Image1 leaves the wheel to the window; elsewhere it goes on as it would.
    if (!image_->geometry().contains(event->position().toPoint())) {
        QWidget::wheelEvent(event);
        return;
    }
    // Through the scroll bar, whose notification shows the element: down for the next one, as a
    // wheel over the bar itself goes.
    const QPoint delta = event->angleDelta();
    if (const int notches = wheel_.take(delta.y() != 0 ? delta.y() : delta.x()); notches != 0)
        element_bar_->setValue(element_bar_->value() - notches);
    event->accept();
}

void ElementZoom::show_element_preview()
{
    load_picture();
    // The browsed element itself, also for the numbers that have a substitute.
    element_box_->setText(QString::number(element_bar_->value()));
}

void ElementZoom::load_picture()
{
    const std::string_view name = state_.catalogue.entry(directions_->selected(), element_bar_->value()).picture.text();
    image_->load(cache_, pictures_.tile_file(name), placeholder_);
}

void ElementZoom::hand_on_choice()
{
    // The main window, then the zoomed editor (created hidden when it does not exist yet).
    emit direction_chosen(directions_->selected());

    // EID only ever holds the scroll bar's element; keep whatever else it might hold from
    // reaching the other windows.
    const std::optional<long long> number = read_whole_number(element_box_->text());
    if (!number || *number < 1 || *number > ElementCatalogue::element_count)
        return;
    ElementId e = static_cast<ElementId>(*number);
    if (const std::int16_t substitute = ElementCatalogue::alias_of(static_cast<std::int16_t>(e)); substitute != 0)
        e = substitute;
    // This window's EID first, then the main window's and the zoomed editor's.
    element_box_->setText(QString::number(e));
    emit element_chosen(e);
}

}  // namespace quarnel
