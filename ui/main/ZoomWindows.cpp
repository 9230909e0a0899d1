#include "ui/main/ZoomWindows.h"

#include "ui/widgets/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <utility>

namespace quarnel {

namespace {

// Between windows placed side by side, room for the frames the window manager adds.
constexpr int kWindowGap = 8;

}  // namespace

ZoomWindows::ZoomWindows(EditorSession& session, QWidget& main, Routes routes)
    : session_(session), main_(main), routes_(std::move(routes))
{}

ZoomEditor& ZoomWindows::editor_for_choice()
{
    if (!editor_) {
        editor_ = new ZoomEditor(session_.document(), session_.pictures(), session_.cache(), &main_);
        QObject::connect(editor_, &ZoomEditor::element_zoom_requested, editor_,
                         [this] { show_element_zoom_for_editor(); });
        routes_.editor_made(*editor_);
        routes_.window_made(*editor_);
        editor_->run_load_step();
    }
    return *editor_;
}

void ZoomWindows::show_editor()
{
    editor_for_choice();
    // Made hidden earlier, beside an element zoom that was open then: placed when first shown.
    if (!editor_->isVisible() && !editor_->testAttribute(Qt::WA_Moved))
        place_editor();
    show_raised(*editor_);
}

bool ZoomWindows::make_element_zoom()
{
    if (element_zoom_)
        return false;
    element_zoom_ = new ElementZoom(session_.document().state(), session_.pictures(), session_.cache(), &main_);
    routes_.window_made(*element_zoom_);
    // The direction to the main panel, then to the zoomed editor; then the element to both in the
    // same order.
    QObject::connect(element_zoom_, &ElementZoom::direction_chosen, element_zoom_, [this](Direction direction) {
        routes_.panel_direction(direction);
        editor_for_choice().select_direction(direction);
    });
    QObject::connect(element_zoom_, &ElementZoom::element_chosen, element_zoom_, [this](ElementId element) {
        routes_.panel_element(element);
        editor_for_choice().set_element(element);
    });
    return true;
}

void ZoomWindows::show_element_zoom()
{
    // A new element zoom opens beside the zoomed editor on screen; an open one stays where it is.
    if (make_element_zoom() && editor_ && editor_->isVisible())
        place_element_zoom();
    show_raised(*element_zoom_);
}

void ZoomWindows::show_element_zoom_for_editor()
{
    // Both new: the pair where it fits, the element zoom right of the editor, so that neither
    // covers the other. An element zoom already open keeps its place, and the editor is placed
    // beside it when it is first shown.
    if (make_element_zoom()) {
        place_editor();
        place_element_zoom();
    }
    show_raised(*element_zoom_);
}

void ZoomWindows::place_editor()
{
    const QRect screen = main_.screen()->availableGeometry();
    const QSize editor = frame_of(*editor_, main_).size();
    QRect place;
    if (element_zoom_ && element_zoom_->isVisible())
        place = place_beside(element_zoom_->frameGeometry(), editor, screen, Side::Left, kWindowGap);
    else
        place = place_left_of_pair(editor, element_zoom_ ? frame_of(*element_zoom_, main_).size() : QSize(),
                                   main_.frameGeometry(), screen, kWindowGap);
    editor_->move(place.topLeft());
}

void ZoomWindows::place_element_zoom()
{
    const QRect place = place_beside(frame_of(*editor_, main_), frame_of(*element_zoom_, main_).size(),
                                     main_.screen()->availableGeometry(), Side::Right, kWindowGap);
    element_zoom_->move(place.topLeft());
}

void ZoomWindows::close()
{
    if (editor_)
        editor_->close();
    if (element_zoom_)
        element_zoom_->close();
}

}  // namespace quarnel
