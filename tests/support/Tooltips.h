#pragma once

// Reading the tooltips the windows show: the pointer rested on a control as the window system
// reports it, and what came up, as text, as the table of tiles it holds and as drawn on screen.

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolTip>
#include <QWidget>

namespace quarnel::test {

struct SeenTooltip {
    bool seen = false;
    QString html;
    QString text;  // as plain text
    // The pictures of the text in their order, decoded from the text itself.
    QList<QImage> pictures;
    // The first table, row by row, each cell's plain text; and the pictures of its second row.
    QList<QStringList> rows;
    QList<QImage> row_pictures;
    // The tooltip as it was drawn.
    QImage drawn;
};

// An inline picture as the text holds it, null for anything else.
inline QImage picture_of_data_url(const QString& url)
{
    const QString prefix = QStringLiteral("data:image/png;base64,");
    if (!url.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// The pictures between two positions of a document, in their order.
inline QList<QImage> pictures_between(QTextDocument& document, int from, int to)
{
    QList<QImage> found;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= from && fragment.position() < to && fragment.charFormat().isImageFormat())
                for (int i = 0; i < fragment.length(); ++i)
                    found << picture_of_data_url(fragment.charFormat().toImageFormat().name());
        }
    return found;
}

// The tooltip window on screen, while one shows.
inline QWidget* tooltip_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::ToolTip)
            return w;
    return nullptr;
}

// Rests the pointer on the middle of the widget and reads the tooltip that comes up, then lets it go.
inline SeenTooltip tooltip_of(QWidget& widget)
{
    QToolTip::hideText();
    const QPoint at = widget.rect().center();
    QHelpEvent event(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
    SeenTooltip seen;
    QWidget* window = tooltip_window();
    if (!QToolTip::isVisible() || window == nullptr)
        return seen;
    seen.seen = true;
    seen.html = QToolTip::text();
    seen.drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QToolTip::hideText();

    QTextDocument document;
    document.setHtml(seen.html);
    seen.text = document.toPlainText();
    seen.pictures = pictures_between(document, 0, document.characterCount());
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor(&document);
                cursor.setPosition(cell.firstPosition());
                cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                cells << cursor.selectedText().trimmed();
                if (r == 1) {
                    const QList<QImage> in_cell
                        = pictures_between(document, cell.firstPosition(), cell.lastPosition() + 1);
                    seen.row_pictures << (in_cell.size() == 1 ? in_cell.first() : QImage());
                }
            }
            seen.rows << cells;
        }
        break;
    }
    return seen;
}

// Where picture stands pixel for pixel within image; (-1, -1) when nowhere.
inline QPoint place_of(const QImage& picture, const QImage& image)
{
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const QImage in = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + p.height() <= in.height(); ++y)
        for (int x = 0; x + p.width() <= in.width(); ++x) {
            bool same = true;
            for (int py = 0; same && py < p.height(); ++py)
                for (int px = 0; same && px < p.width(); ++px)
                    same = in.pixel(x + px, y + py) == p.pixel(px, py);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

}  // namespace quarnel::test
