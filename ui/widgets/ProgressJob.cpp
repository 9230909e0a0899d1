#include "ui/widgets/ProgressJob.h"

#include "ui/widgets/ErrorBox.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace quarnel {

namespace {

// How often the dialog's bar follows the work.
constexpr int kPollMs = 50;
// The bar counts in whole steps of an int; the work's maximum is brought to at most this many.
constexpr float kBarSteps = 10000.0f;

// What the work reports and the window thread reads: plain atomics, so that neither waits on the
// other.
struct Shared {
    std::atomic<float> maximum{0.0f};
    std::atomic<float> value{0.0f};
    std::atomic<bool> cancel{false};
};

class SharedProgress final : public ProgressSink {
public:
    explicit SharedProgress(Shared& shared) : shared_(shared) {}
    void set_maximum(float maximum) override { shared_.maximum.store(maximum, std::memory_order_relaxed); }
    void set_value(float value) override { shared_.value.store(value, std::memory_order_relaxed); }
    void set_values(std::int32_t first, std::int32_t step, std::int32_t count) override
    {
        if (count > 0)
            set_value(static_cast<float>(first + (count - 1) * step));
    }
    bool cancelled() const override { return shared_.cancel.load(std::memory_order_relaxed); }

private:
    Shared& shared_;
};

// Written by the work alone, and read only once its thread has ended.
class KeptMessages final : public MessageReporter {
public:
    void show_error(const QString& text) override { texts << text; }
    QStringList texts;
};

}  // namespace

ProgressJob::ProgressJob(QWidget* parent, QString title, QString label)
    : parent_(parent), title_(std::move(title)), label_(std::move(label))
{}

ProgressJob::Outcome ProgressJob::run(const Work& work)
{
    Shared shared;
    SharedProgress progress(shared);
    KeptMessages messages;
    bool done = false;
    {
        QProgressDialog dialog(label_, QStringLiteral("Cancel"), 0, static_cast<int>(kBarSteps), parent_);
        dialog.setObjectName(QStringLiteral("progress"));
        dialog.setWindowTitle(title_);
        // Nothing else is begun while the work runs; the windows still paint.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        dialog.setMinimumDuration(show_after_ms);
        dialog.setValue(0);
        // The Cancel button, closing the dialog and Escape all stop the work.
        const auto stop = [&shared] { shared.cancel.store(true, std::memory_order_relaxed); };
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, stop);
        QObject::connect(&dialog, &QDialog::rejected, &dialog, stop);

        QTimer poll;
        poll.setInterval(kPollMs);
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            const float maximum = shared.maximum.load(std::memory_order_relaxed);
            const float value = shared.value.load(std::memory_order_relaxed);
            if (dialog.wasCanceled())
                stop();
            else if (maximum > 0.0f)
                dialog.setValue(static_cast<int>(std::clamp(value / maximum, 0.0f, 1.0f) * kBarSteps));
        });

        const std::unique_ptr<QThread> thread(QThread::create([&] { done = work(progress, messages); }));
        QEventLoop loop;
        bool ended = false;
        QObject::connect(
            thread.get(), &QThread::finished, &loop,
            [&] {
                ended = true;
                loop.quit();
            },
            Qt::QueuedConnection);
        QTimer showing;
        showing.setSingleShot(true);
        QObject::connect(&showing, &QTimer::timeout, &loop, &QEventLoop::quit);
        thread->start();
        poll.start();
        // Until the dialog shows, the windows paint but clicks and keys wait, so that nothing new
        // begins while the work runs; from then on the dialog keeps them from the other windows.
        showing.start(show_after_ms);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!ended) {
            dialog.show();
            loop.exec();
        }
        // The loop also ends when the program is quitting: the work is asked to stop, and waited for.
        if (!ended)
            shared.cancel.store(true, std::memory_order_relaxed);
        thread->wait();
    }
    for (const QString& text : messages.texts)
        show_error_box(parent_, text);
    if (done)
        return Outcome::Done;
    return shared.cancel.load(std::memory_order_relaxed) ? Outcome::Cancelled : Outcome::Failed;
}

}  // namespace quarnel
