#pragma once

#include "files/MessageReporter.h"

#include <QString>
#include <QVariant>

namespace quarnel {

// The program's settings (a window's size and place), kept in one INI file that is read and
// written only while it is a regular file, a link to one, or absent. Whatever else stands there
// is left alone: a FIFO would hold the program in open() for good, a device or a link to one would
// be replaced by a text file on the next save, a link that leads nowhere would make a file where
// it points, and a file of megabytes is no settings of this program. The program then runs on its
// defaults and says so once. Every read and every write looks at the file again first.
class SettingsFile {
public:
    // Settings larger than this are refused unread.
    static constexpr qint64 largest = 1024 * 1024;

    SettingsFile(QString path, MessageReporter& complaints);

    // The program's own: quarnel/quarnel.conf in the user's configuration folder
    // (~/.config/quarnel/quarnel.conf, or under XDG_CONFIG_HOME), its complaints on standard error.
    static SettingsFile& program();
    // Points the program's settings at another file, so that a test or a benchmark keeps its
    // windows' places in a folder of its own; complaints go to `complaints` (standard error when
    // null), which must outlive the program's use of the settings.
    static void use_for_program(const QString& path, MessageReporter* complaints = nullptr);

    // An invalid value when the key is not set or the file cannot be used.
    QVariant value(const QString& key) const;
    void set_value(const QString& key, const QVariant& value);

    const QString& path() const { return path_; }

private:
    // Whether the file may be used now; the first time it may not, says why.
    bool usable() const;
    // Says the text, unless something was said already.
    void complain(const QString& text) const;

    QString path_;
    MessageReporter& complaints_;
    mutable bool told_ = false;
};

}  // namespace quarnel
