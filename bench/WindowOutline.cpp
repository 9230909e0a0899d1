/*
 * Walks a main window and writes its size, title, menus, status labels and visible controls as
 * tab-separated lines. Menus and status labels are read directly; the central widget's tree is
 * walked depth first, with each widget first reduced to a plain kind and only containers entered.
 * One id counter is shared by the whole walk, so a parent's line comes before those of its
 * children.
 */
#include "bench/WindowOutline.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>

namespace quarnel::bench {

namespace {

// Escapes tabs, newlines and "|" along with all other reserved characters, so a text cannot break
// a line or a field. The result is pure ASCII.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString font_field(const QWidget& w)
{
    // The attribute is set only when the widget was given a font of its own.
    if (!w.testAttribute(Qt::WA_SetFont))
        return QStringLiteral("-");
    const QFont& f = w.font();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(encoded(f.family()))
        .arg(f.pointSizeF())
        .arg(f.bold() ? 1 : 0)
        .arg(f.italic() ? 1 : 0);
}

QString background_field(const QWidget& w)
{
    // Both are needed: a palette of its own shows no background unless the widget also fills
    // itself.
    if (!w.autoFillBackground() || !w.testAttribute(Qt::WA_SetPalette))
        return QStringLiteral("-");
    return w.palette().color(QPalette::Window).name();
}

// The plain Qt control a widget is shown as, and whether its own children are ours to write.
struct Kind {
    QString name;
    QString text;
    // Values whose meaning depends on the kind, joined by commas. A scroll bar from 1 to 640 at 1
    // gives "1,640,1", written as "1%2C640%2C1".
    QString extra;
    bool container = false;
};

Kind kind_of(const QWidget& w)
{
    if (const auto* box = qobject_cast<const QGroupBox*>(&w))
        return {QStringLiteral("group"), box->title(), {}, true};
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        return {QStringLiteral("label"), label->text(),
                QStringLiteral("%1,%2").arg(int(label->alignment())).arg(label->wordWrap() ? 1 : 0)};
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w))
        return {QStringLiteral("lineedit"), edit->text(), QString::number(int(edit->alignment()))};
    if (const auto* bar = qobject_cast<const QScrollBar*>(&w))
        return {bar->orientation() == Qt::Horizontal ? QStringLiteral("hscroll") : QStringLiteral("vscroll"),
                {},
                QStringLiteral("%1,%2,%3").arg(bar->minimum()).arg(bar->maximum()).arg(bar->value())};
    // Radio buttons and check boxes are abstract buttons too, so they are told apart inside this
    // branch.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        const QString name = qobject_cast<const QRadioButton*>(&w) ? QStringLiteral("radio")
                             : qobject_cast<const QCheckBox*>(&w)  ? QStringLiteral("check")
                                                                   : QStringLiteral("button");
        return {name, button->text(), button->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
    }
    // Tested after the standard controls and before the fallback, which would enter the widget's
    // children.
    if (const QString file = w.property("pictureFile").toString(); !file.isEmpty())
        return {QStringLiteral("picture"), {}, file};
    return {QStringLiteral("widget"), {}, {}, true};
}

void write_children(const QWidget& parent, int parent_id, int& next_id, QStringList& lines)
{
    for (QObject* child : parent.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Visibility is judged relative to the window, so the walk also works while the window
        // itself is hidden.
        if (w == nullptr || w->isWindow() || !w->isVisibleTo(parent.window()))
            continue;
        const Kind kind = kind_of(*w);
        const int id = next_id++;
        const QRect g = w->geometry();
        // The last four fields go in through one call: inserted one by one, an escaped comma,
        // "%2C", would be taken for the marker %2.
        lines << QStringLiteral("control\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11\t%12")
                     .arg(id)
                     .arg(parent_id)
                     .arg(kind.name)
                     .arg(g.x())
                     .arg(g.y())
                     .arg(g.width())
                     .arg(g.height())
                     .arg(w->isEnabled() ? 1 : 0)
                     .arg(font_field(*w), background_field(*w), encoded(kind.text), encoded(kind.extra));
        if (kind.container)
            write_children(*w, id, next_id, lines);
    }
}

}  // namespace

QString outline_of_window(const QMainWindow& window)
{
    QStringList lines;
    lines << QStringLiteral("window\t%1\t%2\t%3")
                 .arg(window.width())
                 .arg(window.height())
                 .arg(encoded(window.windowTitle()));
    // A window without a menu bar gets an empty one from this call, so no menu lines follow.
    for (QAction* action : window.menuBar()->actions()) {
        lines << QStringLiteral("menu\t%1").arg(encoded(action->text()));
        if (const QMenu* menu = action->menu())
            for (QAction* item : menu->actions())
                lines << QStringLiteral("item\t%1").arg(encoded(item->text()));
    }
    if (const QStatusBar* status = window.statusBar(); status != nullptr)
        for (const QLabel* label : status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            lines << QStringLiteral("status\t%1\t%2").arg(encoded(label->text()), font_field(*label));
    // The window must have a central widget by now.
    const QWidget* client = window.centralWidget();
    lines << QStringLiteral("client\t%1\t%2").arg(font_field(*client), background_field(*client));
    int next_id = 0;
    write_children(*client, -1, next_id, lines);
    return lines.join(u'\n') + u'\n';
}

}  // namespace quarnel::bench
