// The second floor of start-up: the editor's window with nothing behind it. It reads the outline
// bench_startup wrote of the editor's window (WindowOutline.h) and shows the same controls as
// plain Qt widgets, with the same texts, fonts and places, and the same picture files decoded, in
// a main window of the same size with the same menus and status line. What it costs beyond the
// empty window is what showing this content costs in Qt, whoever writes the program.
//
// With --painted, the controls are not widgets at all: one widget draws every text, picture and
// box itself, which is the least a program can do to lay these texts and pictures out. With
// --picture FILE in place of the outline, a window of the picture's size shows the picture: the
// editor's first frame, ready made, is what no program showing it can go below.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

QString decoded(const QString& field) { return QUrl::fromPercentEncoding(field.toLatin1()); }

// The font a field names, or inherited where it names none ("-").
QFont font_of(const QString& field, const QFont& inherited)
{
    const QStringList parts = field.split(u'|');
    if (parts.size() != 4)
        return inherited;
    QFont font(decoded(parts[0]));
    font.setPointSizeF(parts[1].toDouble());
    font.setBold(parts[2] == u'1');
    font.setItalic(parts[3] == u'1');
    return font;
}

void apply_font(QWidget& w, const QString& field)
{
    if (field != u'-')
        w.setFont(font_of(field, w.font()));
}

void apply_background(QWidget& w, const QString& field)
{
    if (field == u'-')
        return;
    QPalette palette = w.palette();
    palette.setColor(QPalette::Window, QColor(field));
    w.setPalette(palette);
    w.setAutoFillBackground(true);
}

QWidget* make_control(const QStringList& f, QWidget* parent)
{
    const QString& kind = f[3];
    const QString text = decoded(f[11]);
    const QStringList extra = decoded(f[12]).split(u',');
    if (kind == u"group")
        return new QGroupBox(text, parent);
    if (kind == u"label") {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::Alignment(extra.value(0).toInt()));
        label->setWordWrap(extra.value(1) == u'1');
        return label;
    }
    if (kind == u"lineedit") {
        auto* edit = new QLineEdit(text, parent);
        edit->setAlignment(Qt::Alignment(extra.value(0).toInt()));
        return edit;
    }
    if (kind == u"hscroll" || kind == u"vscroll") {
        auto* bar = new QScrollBar(kind == u"hscroll" ? Qt::Horizontal : Qt::Vertical, parent);
        bar->setRange(extra.value(0).toInt(), extra.value(1).toInt());
        bar->setValue(extra.value(2).toInt());
        return bar;
    }
    if (kind == u"radio" || kind == u"check" || kind == u"button") {
        QAbstractButton* button = kind == u"radio"   ? static_cast<QAbstractButton*>(new QRadioButton(text, parent))
                                  : kind == u"check" ? static_cast<QAbstractButton*>(new QCheckBox(text, parent))
                                                     : static_cast<QAbstractButton*>(new QPushButton(text, parent));
        button->setAutoExclusive(false);
        button->setChecked(extra.value(0) == u'1');
        return button;
    }
    if (kind == u"picture") {
        auto* picture = new QLabel(parent);
        picture->setPixmap(QPixmap(decoded(f[12])));
        picture->setFrameStyle(QFrame::Box | QFrame::Plain);
        return picture;
    }
    return new QWidget(parent);
}

// Every control drawn by one widget: texts in their fonts, pictures, and a line round each box.
class PaintedControls final : public QWidget {
public:
    struct Item {
        QRect rect;
        QFont font;
        QString text;
        int alignment = 0;
        QPixmap picture;
        bool boxed = false;
    };
    using QWidget::QWidget;
    std::vector<Item> items;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const Item& item : items) {
            if (!item.picture.isNull())
                painter.drawPixmap(item.rect.topLeft(), item.picture);
            if (item.boxed)
                painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
            if (!item.text.isEmpty()) {
                painter.setFont(item.font);
                painter.drawText(item.rect, item.alignment, item.text);
            }
        }
    }
};

// A ready picture of a whole window, shown as its only content.
class ReadyPicture final : public QWidget {
public:
    explicit ReadyPicture(const QString& file) : picture_(file) { resize(picture_.size()); }
    bool loaded() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

void show_centred(QWidget& window)
{
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
    window.show();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--picture") == 0) {
        ReadyPicture window(QString::fromLocal8Bit(argv[2]));
        if (!window.loaded()) {
            std::fprintf(stderr, "quarnel_floor_same_window: cannot read the picture %s\n", argv[2]);
            return 1;
        }
        show_centred(window);
        return app.exec();
    }
    QFile file(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quarnel_floor_same_window: cannot read the outline %s: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        return 1;
    }
    const bool painted = argc > 2 && qstrcmp(argv[2], "--painted") == 0;
    QMainWindow window;
    QWidget* client = painted ? new PaintedControls(&window) : new QWidget(&window);
    window.setCentralWidget(client);
    std::vector<QWidget*> controls;
    // Painted: each control's place within the client and its font, as its parents hand them on.
    std::vector<std::pair<QPoint, QFont>> painted_frames;
    QMenu* menu = nullptr;
    QSize size;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(u'\t');
        if (f[0] == u"window") {
            size = QSize(f.value(1).toInt(), f.value(2).toInt());
            window.setWindowTitle(decoded(f.value(3)));
        } else if (f[0] == u"menu") {
            menu = window.menuBar()->addMenu(decoded(f.value(1)));
        } else if (f[0] == u"item" && menu != nullptr) {
            menu->addAction(decoded(f.value(1)));
        } else if (f[0] == u"status") {
            auto* label = new QLabel(decoded(f.value(1)));
            apply_font(*label, f.value(2));
            window.statusBar()->addWidget(label);
        } else if (f[0] == u"client") {
            apply_font(*client, f.value(1));
            apply_background(*client, f.value(2));
        } else if (f[0] == u"control" && f.size() == 13 && painted) {
            const int parent = f[2].toInt();
            const auto& [origin, inherited] = parent >= 0 && parent < int(painted_frames.size())
                                                  ? painted_frames[parent]
                                                  : std::pair<QPoint, QFont>{QPoint(), client->font()};
            PaintedControls::Item item;
            item.rect = QRect(origin + QPoint(f[4].toInt(), f[5].toInt()), QSize(f[6].toInt(), f[7].toInt()));
            item.font = font_of(f[9], inherited);
            const QString& kind = f[3];
            if (kind == u"picture")
                item.picture = QPixmap(decoded(f[12]));
            else if (kind != u"widget")
                item.text = decoded(f[11]);
            // A label as it is set (its alignment, and wrapped only where it wraps); the rest centred.
            const QStringList label = decoded(f[12]).split(u',');
            item.alignment = kind == u"label"
                                 ? label.value(0).toInt() | (label.value(1) == u'1' ? int(Qt::TextWordWrap) : 0)
                                 : int(Qt::AlignCenter);
            item.boxed = kind != u"label" && kind != u"widget";
            static_cast<PaintedControls*>(client)->items.push_back(item);
            painted_frames.emplace_back(item.rect.topLeft(), item.font);
        } else if (f[0] == u"control" && f.size() == 13) {
            const int parent = f[2].toInt();
            QWidget* parent_widget = parent >= 0 && parent < int(controls.size()) ? controls[parent] : client;
            QWidget* control = make_control(f, parent_widget);
            control->setGeometry(f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt());
            control->setEnabled(f[8] == u'1');
            apply_font(*control, f[9]);
            apply_background(*control, f[10]);
            controls.push_back(control);
        }
    }
    window.resize(size);
    show_centred(window);
    return app.exec();
}
