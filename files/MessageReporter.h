#pragma once

#include <QString>

namespace quarnel {

// How the file layer tells the user something went wrong, without knowing of windows.
class MessageReporter {
public:
    virtual ~MessageReporter() = default;
    // One message for an "Error" box: which file, and why.
    virtual void show_error(const QString& text) = 0;
};

}  // namespace quarnel
