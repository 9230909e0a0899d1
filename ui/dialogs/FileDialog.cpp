#include "ui/dialogs/FileDialog.h"

#include "ui/dialogs/FileDialogLayout.h"
#include "ui/dialogs/PathLabel.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/ErrorBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>

#include <algorithm>
#include <vector>

namespace quarnel {

namespace {

// Where the client area's top-left corner opens on the screen: 2760, 3750 twips.
constexpr int screen_left = twips_to_pixels(2760);
constexpr int screen_top = twips_to_pixels(3750);

QString clean_folder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// The volume a folder lies on, as the drive list names it.
QString drive_of(const QString& folder)
{
    const QStorageInfo info(folder);
    return info.isValid() ? info.rootPath() : QDir(folder).rootPath();
}

bool can_list(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && QDir(folder).isReadable();
}

bool drive_ready(const QString& root)
{
    const QStorageInfo info(root);
    return info.isValid() && info.isReady() && can_list(root);
}

}  // namespace

FileDialog::FileDialog(FileDialogKind kind, FileCommands& files, ProgressSink& progress, QWidget* parent)
    : QDialog(parent), kind_(kind), layout_(file_dialog_layout(kind)), files_(files), progress_(progress)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed-size window with a close box only; as a dialog of the main window it gets no
    // taskbar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setObjectName(QString::fromLatin1(layout_.object_name));
    setWindowTitle(QString::fromLatin1(layout_.caption));
    setModal(false);
    const QSize client(twips_to_pixels(layout_.client_width), twips_to_pixels(layout_.client_height));
    setFixedSize(client);
    setGeometry(QRect(QPoint(screen_left, screen_top), client));
    apply_window_font(*this);
    apply_window_colours(*this);

    build_controls();
    if (layout_.saves) {
        if (const QString offered = files_.offered_name(layout_.file_kind); !offered.isEmpty())
            name_box_->setText(offered);
    }

    folder_ = clean_folder(files_.dialog_folder(layout_.file_kind));
    fill_drive_list();
    set_folder(folder_);
    ok_button_->setFocus(Qt::OtherFocusReason);
}

void FileDialog::build_controls()
{
    using Kind = ControlSpec::Kind;
    std::vector<ControlSpec> table{
        // Called by its prompt; "Open map" has none.
        {.name = QString::fromLatin1(layout_.name_box_name),
         .kind = Kind::TextBox,
         .text = QString::fromLatin1(layout_.initial_name),
         .rect = layout_.name_box,
         .accessible_name
         = layout_.prompt != nullptr ? QString::fromLatin1(layout_.prompt) : QStringLiteral("File name")},
        {.name = "OKButton", .kind = Kind::Button, .text = "OK", .rect = layout_.ok_button},
        {.name = "CancelButton", .kind = Kind::Button, .text = "Cancel", .rect = layout_.cancel_button},
    };
    if (layout_.prompt != nullptr)
        table.push_back({.name = "Label1",
                         .kind = Kind::Label,
                         .text = QString::fromLatin1(layout_.prompt),
                         .rect = layout_.label,
                         .flags = ControlSpec::Middle});
    const ControlLookup controls = quarnel::build_controls(*this, table);
    name_box_ = controls.get<QLineEdit>(QString::fromLatin1(layout_.name_box_name));
    // Neither button is a default: Enter presses one only while it has the focus (keyPressEvent).
    ok_button_ = controls.get<QPushButton>("OKButton");
    cancel_button_ = controls.get<QPushButton>("CancelButton");

    path_label_ = new PathLabel(this);
    path_label_->setObjectName(QStringLiteral("pathlabel"));
    path_label_->setGeometry(layout_.path_label.pixels());

    file_list_ = new QListWidget(this);
    file_list_->setObjectName(QStringLiteral("File1"));
    file_list_->setGeometry(layout_.file_list.pixels());
    file_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    file_list_->setAccessibleName(QStringLiteral("Files"));

    dir_list_ = new QListWidget(this);
    dir_list_->setObjectName(QStringLiteral("Dir1"));
    dir_list_->setGeometry(layout_.dir_list.pixels());
    dir_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    dir_list_->setAccessibleName(QStringLiteral("Folders"));

    drive_list_ = new QComboBox(this);
    drive_list_->setObjectName(QStringLiteral("Drive1"));
    drive_list_->setGeometry(layout_.drive_list.pixels());
    drive_list_->setAccessibleName(QStringLiteral("Drives"));

    QWidget* previous = cancel_button_;
    setTabOrder(ok_button_, cancel_button_);
    for (FileDialogControl control : layout_.tab_order_after_buttons) {
        QWidget* next = nullptr;
        switch (control) {
        case FileDialogControl::NameBox:
            next = name_box_;
            break;
        case FileDialogControl::FileList:
            next = file_list_;
            break;
        case FileDialogControl::DirList:
            next = dir_list_;
            break;
        case FileDialogControl::DriveList:
            next = drive_list_;
            break;
        }
        setTabOrder(previous, next);
        previous = next;
    }

    connect(ok_button_, &QPushButton::clicked, this, &FileDialog::ok_pressed);
    connect(cancel_button_, &QPushButton::clicked, this, &QWidget::close);
    connect(name_box_, &QLineEdit::returnPressed, this, &FileDialog::ok_pressed);
    connect(dir_list_, &QListWidget::itemActivated, this, &FileDialog::folder_opened);
    connect(file_list_, &QListWidget::itemSelectionChanged, this, &FileDialog::file_selected);
    // A click on the file already selected takes its name again, over what was typed since.
    connect(file_list_, &QListWidget::itemClicked, this, &FileDialog::file_selected);
    // A double click chooses the file and goes on with it, as in the platform's own dialogs.
    connect(file_list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        name_box_->setText(item->text());
        ok_pressed();
    });
    connect(drive_list_, &QComboBox::currentIndexChanged, this, &FileDialog::drive_chosen);
}

void FileDialog::fill_drive_list()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        roots.append(volume.rootPath());
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QSignalBlocker quiet(drive_list_);
    for (const QString& root : roots)
        drive_list_->addItem(QDir::toNativeSeparators(root), root);
    drive_list_->setCurrentIndex(drive_index(drive_of(folder_)));
}

// The drive's row in Drive1, added when the system's volume list lacks it.
int FileDialog::drive_index(const QString& root)
{
    int index = drive_list_->findData(root);
    if (index < 0) {
        const QSignalBlocker quiet(drive_list_);
        drive_list_->addItem(QDir::toNativeSeparators(root), root);
        index = drive_list_->count() - 1;
    }
    return index;
}

// Setting Drive1 to another drive is a drive change, as if the user had picked it.
void FileDialog::select_drive(const QString& root)
{
    const int index = drive_index(root);
    if (index != drive_list_->currentIndex())
        drive_list_->setCurrentIndex(index);
}

void FileDialog::set_folder(const QString& folder)
{
    folder_ = folder;
    folder_of_drive_.insert(drive_of(folder_), folder_);
    list_folders();
    list_files();
    path_label_->set_path(QDir::toNativeSeparators(folder_));
    select_drive(drive_of(folder_));
}

void FileDialog::list_folders()
{
    dir_list_->clear();
    const QDir dir(folder_);
    if (!dir.isRoot()) {
        auto* up = new QListWidgetItem(QStringLiteral(".."), dir_list_);
        up->setData(Qt::UserRole, QDir::cleanPath(folder_ + QStringLiteral("/..")));
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : folders) {
        auto* item = new QListWidgetItem(sub.fileName(), dir_list_);
        item->setData(Qt::UserRole, QDir::cleanPath(sub.absoluteFilePath()));
    }
}

void FileDialog::list_files()
{
    const QSignalBlocker quiet(file_list_);
    file_list_->clear();
    // QDir's name filters ignore letter case unless told otherwise: "EAW.TM" matches "*.tm".
    const QStringList names
        = QDir(folder_).entryList({QString::fromLatin1(layout_.pattern)}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    file_list_->addItems(names);
}

void FileDialog::drive_chosen(int index)
{
    const QString root = drive_list_->itemData(index).toString();
    // A drive that is not ready (no medium, gone, unreadable) leaves Dir1 where it was, and the
    // drive list then goes back to the drive of that folder, without a message.
    if (drive_ready(root)) {
        QString target = folder_of_drive_.value(root, root);
        if (!can_list(target))
            target = root;
        if (target != folder_)
            set_folder(target);
    }
    select_drive(drive_of(folder_));
}

void FileDialog::folder_opened(QListWidgetItem* item)
{
    const QString target = item->data(Qt::UserRole).toString();
    // A folder that cannot be listed is not entered.
    if (can_list(target))
        set_folder(target);
}

void FileDialog::file_selected()
{
    const QList<QListWidgetItem*> selected = file_list_->selectedItems();
    if (!selected.isEmpty())
        name_box_->setText(selected.first()->text());
}

void FileDialog::ok_pressed()
{
    if (name_box_->text().isEmpty()) {
        show_error_box(this, QStringLiteral("No file name"));
        if (layout_.closes_after_no_name)
            close();
        return;
    }

    // The name box holds the selected file's name, or what the user typed over it: either names
    // the file, in the listed folder, or where it says when it is a full path. In a root folder
    // the folder already ends in the separator; the doubled one still names the file there.
    const QString name = name_box_->text();
    const QString path
        = QDir::isAbsolutePath(name) ? name : QDir::toNativeSeparators(folder_) + QDir::separator() + name;

    // The file layer tells the user why it failed (which file, and why) through these boxes.
    ErrorBoxReporter messages(this);
    const QPointer<FileDialog> alive(this);
    const bool done = layout_.saves ? files_.save(layout_.file_kind, path, progress_, messages, this)
                                    : files_.open(layout_.file_kind, path, progress_, messages, this);
    if (!alive)
        return;
    if (done || layout_.closes_after_failure)
        close();
}

void FileDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc closes nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    // Enter reaches the dialog when the focused control did not take it: press the focused
    // button, and nothing else (the name box has pressed OK already).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focused = focusWidget();
        if (focused == ok_button_ || focused == cancel_button_)
            static_cast<QPushButton*>(focused)->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quarnel
