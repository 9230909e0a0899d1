/*
 * Splits the text at spaces and uses the same word list for the height, the width and the
 * painting, so the size asked for fits what is drawn. QLabel's own wrapping does not paint here,
 * since paintEvent() replaces it.
 */
#include "ui/widgets/StackedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quarnel {

StackedLabel::StackedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

QStringList StackedLabel::words() const { return text().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

int StackedLabel::heightForWidth(int) const
{
    // What the frame takes is measured on the current size. The given width plays no part: four
    // words at a line spacing of 15 need 60 pixels plus the margins.
    const int margins = height() - contentsRect().height() + 2 * margin();
    return static_cast<int>(words().size()) * fontMetrics().lineSpacing() + margins;
}

QSize StackedLabel::sizeHint() const
{
    int widest = 0;
    for (const QString& word : words())
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return {widest + width() - contentsRect().width() + 2 * margin(), heightForWidth(width())};
}

void StackedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inside = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int line = fontMetrics().lineSpacing();
    int top = inside.top();
    for (const QString& word : words()) {
        style()->drawItemText(&painter, QRect(inside.left(), top, inside.width(), line),
                              Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(), word, foregroundRole());
        top += line;
    }
}

}  // namespace quarnel
