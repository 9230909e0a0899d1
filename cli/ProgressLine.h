#pragma once

#include "cli/Console.h"
#include "model/ProgressSink.h"

#include <QCommandLineParser>
#include <QString>

namespace quarnel::cli {

// A long command's progress on standard error: one line, "quarnel: writing "map.png": 37%",
// written again in place each time the share grows by a whole per cent, and ended when the
// command ends or has something to say. Shown only while standard error is a terminal and the
// command was not given --quiet, so that logs and pipes get no progress at all.
class ProgressLine final : public ProgressSink {
public:
    // `what`: "writing "map.png"", "reading "picture.png"".
    ProgressLine(Console& console, QString what, const QCommandLineParser& options);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void set_maximum(float maximum) override;
    void set_value(float value) override;
    void set_values(std::int32_t first, std::int32_t step, std::int32_t count) override;

private:
    Console& console_;
    QString what_;
    bool shown_;
    float maximum_ = 0;
    int percent_ = -1;
};

}  // namespace quarnel::cli
