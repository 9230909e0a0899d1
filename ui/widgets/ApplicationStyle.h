#pragma once

class QStyle;

namespace quarnel {

// A new instance of the application's style (Fusion where it has none by name), for a proxy style
// of the kit to own as its base.
QStyle* new_application_style();

}  // namespace quarnel
