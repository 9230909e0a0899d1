#pragma once

// Shared pieces of the file tests: a progress sink that records what it is told, a message recorder,
// file helpers, and running a piece of a test in a child process.

#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarnel::test {

// Records every maximum and value. Values are kept as runs (first, step, count) and merged as they
// come, value by value in effect, so that two sinks are equal exactly when they were told the same
// sequence, however it was split into calls.
class RecordingProgressSink final : public ProgressSink {
public:
    struct Run {
        std::int64_t first = 0;
        std::int64_t step = 0;  // 0 while the run holds one value
        std::int64_t count = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Operation {
        float maximum = NAN;  // NAN: values before any maximum
        std::vector<Run> runs;
    };

    void set_maximum(float maximum) override { operations_.push_back({maximum, {}}); }
    void set_value(float value) override
    {
        const auto whole = static_cast<std::int64_t>(value);
        if (static_cast<float>(whole) != value)
            fractional_ = true;
        append(whole, 0, 1);
    }
    void set_values(std::int32_t first, std::int32_t step, std::int32_t count) override { append(first, step, count); }

    const std::vector<Operation>& operations() const { return operations_; }
    std::int64_t value_count() const
    {
        std::int64_t n = 0;
        for (const Operation& op : operations_)
            for (const Run& r : op.runs)
                n += r.count;
        return n;
    }
    void clear() { operations_.clear(); }

    // "max 205000: 1..204800 step 1" (operations joined by " / "), for readable comparisons.
    QString text() const
    {
        QStringList ops;
        for (const Operation& op : operations_) {
            QStringList runs;
            for (const Run& r : op.runs) {
                if (r.count == 1)
                    runs << QString::number(r.first);
                else
                    runs << QStringLiteral("%1..%2 step %3")
                                .arg(r.first)
                                .arg(r.first + r.step * (r.count - 1))
                                .arg(r.step);
            }
            const QString head = std::isnan(op.maximum) ? QStringLiteral("no max")
                                                        : QStringLiteral("max %1").arg(double(op.maximum), 0, 'f', 0);
            ops << (runs.isEmpty() ? head : head + QStringLiteral(": ") + runs.join(QStringLiteral(", ")));
        }
        if (fractional_)
            ops << QStringLiteral("(a value was not a whole number)");
        return ops.join(QStringLiteral(" / "));
    }

private:
    void append(std::int64_t first, std::int64_t step, std::int64_t count)
    {
        if (operations_.empty())
            operations_.push_back({});
        std::vector<Run>& runs = operations_.back().runs;
        while (count > 0) {
            if (!runs.empty()) {
                Run& last = runs.back();
                if (last.count == 1) {
                    last.step = first - last.first;
                    last.count = 2;
                    first += step;
                    --count;
                    continue;
                }
                if (first == last.first + last.step * last.count) {
                    if (count == 1 || step == last.step) {
                        last.count += count;
                        return;
                    }
                    ++last.count;
                    first += step;
                    --count;
                    continue;
                }
            }
            runs.push_back({first, 0, 1});
            first += step;
            --count;
        }
    }

    std::vector<Operation> operations_;
    bool fractional_ = false;
};

// The expected record of an operation: its maximum, then the values first, first + step, ...
inline RecordingProgressSink expected_progress(float maximum, std::int32_t first, std::int32_t step, std::int32_t count)
{
    RecordingProgressSink sink;
    sink.set_maximum(maximum);
    for (std::int32_t i = 0; i < count; ++i)
        sink.set_value(static_cast<float>(first + i * step));
    return sink;
}

class RecordingReporter final : public MessageReporter {
public:
    void show_error(const QString& text) override { messages << text; }
    QStringList messages;
};

inline QByteArray random_bytes(quint32 seed, qint64 size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The start-up state: map marked empty, heights zero.
inline void start_up(EditorState& state)
{
    NullProgressSink none;
    state.mark_map_empty(none);
    state.clear_elevation(none);
}

// Everything a read may change, as bytes, to show that a refused read changed nothing.
inline QByteArray snapshot(const EditorState& state)
{
    QByteArray out;
    for (const TerrainCell& c : state.terrain.cells()) {
        const Colour colour = c.colour();
        out.append(reinterpret_cast<const char*>(&colour), sizeof colour);
        out.append(static_cast<char>(c.code));
        const std::uint16_t picture = c.picture.index();
        out.append(reinterpret_cast<const char*>(&picture), sizeof picture);
    }
    const auto heights = state.elevation.bytes();
    out.append(reinterpret_cast<const char*>(heights.data()), static_cast<qsizetype>(heights.size()));
    for (std::int16_t v : {state.map_saved, state.elevation_saved, state.found_element, state.found_direction})
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

// Runs `body` in a forked child and gives back the text it returned, or a text that says how the
// child failed. `body` must not use QTest macros: the parent checks what it returns.
inline QString run_in_child(const std::function<QString()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("<pipe failed>");
    const pid_t pid = fork();
    if (pid < 0)
        return QStringLiteral("<fork failed>");
    if (pid == 0) {
        close(fds[0]);
        const QByteArray out = body().toUtf8();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.constData() + done, static_cast<size_t>(out.size() - done));
            if (n <= 0)
                _exit(3);
            done += n;
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child ended with status %1>").arg(status);
    return QString::fromUtf8(received);
}

// In a child: take the identity of user and group nobody, so that file permissions apply even when
// the tests run as root. Gives false when that is not possible.
inline bool become_nobody()
{
    if (geteuid() != 0)
        return true;  // already an ordinary user
    constexpr gid_t nobody_group = 65534;
    constexpr uid_t nobody_user = 65534;
    return setgroups(0, nullptr) == 0 && setgid(nobody_group) == 0 && setuid(nobody_user) == 0 && geteuid() != 0;
}

// A device that hands out or takes `limit` bytes and then fails, like a disk that goes bad.
class FailingDevice final : public QIODevice {
public:
    FailingDevice(QByteArray contents, qint64 limit) : contents_(std::move(contents)), limit_(limit) {}
    QByteArray written;

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 left = std::min<qint64>(limit_, contents_.size()) - position_;
        if (left <= 0) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min(left, max);
        std::memcpy(data, contents_.constData() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 left = limit_ - written.size();
        if (left <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min(left, len);
        written.append(data, n);
        return n;
    }

private:
    QByteArray contents_;
    qint64 limit_;
    qint64 position_ = 0;
};

}  // namespace quarnel::test
