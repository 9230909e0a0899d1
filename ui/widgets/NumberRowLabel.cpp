#include "ui/widgets/NumberRowLabel.h"

#include <QPainter>
#include <QStringList>
#include <QStyle>

namespace quarnel {

namespace {

QString joined(const std::vector<NumberRowLabel::Number>& numbers)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(numbers.size()));
    for (const NumberRowLabel::Number& number : numbers)
        texts << number.text;
    return texts.join(QLatin1Char(' '));
}

}  // namespace

NumberRowLabel::NumberRowLabel(std::vector<Number> numbers, QWidget* parent)
    : QLabel(joined(numbers), parent), numbers_(std::move(numbers))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

QRect NumberRowLabel::number_rect(int i) const
{
    const QRect inside = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Number& n = number(i);
    return {n.left, inside.top(), n.width, inside.height()};
}

void NumberRowLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    // Drawn as a plain label draws its text, so that each number looks as a label of its own
    // over the box would.
    for (int i = 0; i < count(); ++i)
        style()->drawItemText(&painter, number_rect(i), Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(),
                              number(i).text, foregroundRole());
}

}  // namespace quarnel
