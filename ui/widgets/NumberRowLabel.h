#pragma once

#include <QLabel>

#include <vector>

namespace quarnel {

// One line of numbers over a row of boxes, each number drawn centred over its own box. Spacing
// the numbers with blanks would let them drift off their boxes in any face but the one the
// layout was drawn for; here each keeps to its box's column whatever the font. text() holds the
// numbers left to right, one blank apart, for whoever reads the label.
class NumberRowLabel final : public QLabel {
    Q_OBJECT
public:
    struct Number {
        QString text;
        int box = 0;  // the index of the box it stands over
        // The box's column in the label's own pixels; it may begin left of the label or end
        // right of it where the box reaches past the label's edge.
        int left = 0;
        int width = 0;
    };

    explicit NumberRowLabel(std::vector<Number> numbers, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(numbers_.size()); }
    const Number& number(int i) const { return numbers_[static_cast<std::size_t>(i)]; }
    // Where number i is drawn, centred at the top, in the label's pixels: its box's column, as
    // high as the label's contents.
    QRect number_rect(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Number> numbers_;
};

}  // namespace quarnel
