#include "ui/dialogs/PathLabel.h"

#include <QDir>
#include <QEvent>
#include <QFontMetrics>

#include <optional>

namespace quarnel {

namespace {

constexpr int kLines = 2;

// The text on up to kLines lines that fit `width`, or nothing when it needs more.
std::optional<QString> broken_to_fit(const QString& text, const QFontMetrics& metrics, int width)
{
    QString lines;
    QString rest = text;
    for (int line = 0; line < kLines; ++line) {
        if (metrics.horizontalAdvance(rest) <= width)
            return lines + rest;
        if (line == kLines - 1)
            break;
        // The longest start of the rest that fits the line.
        qsizetype fits = 0;
        for (qsizetype low = 1, high = rest.size(); low <= high;) {
            const qsizetype middle = (low + high) / 2;
            if (metrics.horizontalAdvance(rest.left(middle)) <= width) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (fits == 0)
            return std::nullopt;
        // After the last separator on the line, when that keeps at least half the line.
        const qsizetype separator = rest.lastIndexOf(QDir::separator(), fits - 1);
        const qsizetype cut = separator >= fits / 2 ? separator + 1 : fits;
        lines += rest.left(cut) + u'\n';
        rest = rest.mid(cut);
    }
    return std::nullopt;
}

}  // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void PathLabel::set_path(const QString& path)
{
    path_ = path;
    setToolTip(path);
    lay_out();
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    lay_out();
}

void PathLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        lay_out();
}

void PathLabel::lay_out()
{
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    if (const std::optional<QString> whole = broken_to_fit(path_, metrics, width)) {
        setText(*whole);
        return;
    }
    // The fewest leading characters given up for the ellipsis that lets the rest fit: the fewer
    // given up, the more text, so the search halves the count each step.
    const QString ellipsis(QChar(0x2026));
    QString shown = ellipsis;
    for (qsizetype low = 1, high = path_.size() - 1; low <= high;) {
        const qsizetype middle = (low + high) / 2;
        if (const std::optional<QString> end = broken_to_fit(ellipsis + path_.mid(middle), metrics, width)) {
            shown = *end;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    setText(shown);
}

}  // namespace quarnel
