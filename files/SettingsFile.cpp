/*
 * Reads and writes single settings through a short-lived QSettings on an INI path, and checks that
 * path before each use. Both value() and set_value() go through usable() first, so a refused file
 * gives an invalid QVariant or a dropped write. Refusals and failed writes share one flag per
 * object, so whichever comes first is the only one told. The program-wide object is built on first
 * use and can be swapped.
 */
#include "files/SettingsFile.h"

#include "files/FileSystem.h"
#include "files/WritableFile.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace quarnel {

namespace {

class StandardErrorReporter final : public MessageReporter {
public:
    void show_error(const QString& text) override
    {
        const QByteArray line = (QStringLiteral("quarnel: ") + text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
    }
};

QString standard_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quarnel/quarnel.conf");
}

StandardErrorReporter& standard_error()
{
    // First reached while the program's settings are being built, so it is destroyed after them
    // and their reference to it stays good at exit.
    static StandardErrorReporter reporter;
    return reporter;
}

std::unique_ptr<SettingsFile>& program_settings()
{
    static std::unique_ptr<SettingsFile> settings = std::make_unique<SettingsFile>(standard_path(), standard_error());
    return settings;
}

}  // namespace

SettingsFile::SettingsFile(QString path, MessageReporter& complaints) : path_(std::move(path)), complaints_(complaints)
{}

SettingsFile& SettingsFile::program() { return *program_settings(); }

void SettingsFile::use_for_program(const QString& path, MessageReporter* complaints)
{
    // The old object is destroyed here, so a reference taken earlier from program() must not be
    // used afterwards; the new one may complain once again.
    program_settings() = std::make_unique<SettingsFile>(path, complaints != nullptr ? *complaints : standard_error());
}

void SettingsFile::complain(const QString& text) const
{
    if (told_)
        return;
    // Set before the call, so a reporter that leads back here cannot cause a second message.
    told_ = true;
    complaints_.show_error(text);
}

bool SettingsFile::usable() const
{
    QString why = refuse_unless_regular_or_absent(path_);
    // The size counts only when the kind of file was accepted: 1,048,576 bytes pass, 1,048,577 do
    // not.
    if (const std::optional<FileStamp> stamp = file_stamp(path_); why.isEmpty() && stamp && stamp->size > largest)
        why = QStringLiteral("it is %1 bytes, more than the %2 that settings may be")
                  .arg(grouped_count(stamp->size), grouped_count(largest));
    if (why.isEmpty())
        return true;
    complain(QStringLiteral("the settings file \"%1\" is not used: %2; windows open at their usual sizes and places")
                 .arg(QDir::toNativeSeparators(path_), why));
    return false;
}

QVariant SettingsFile::value(const QString& key) const
{
    if (!usable())
        return {};
    return QSettings(path_, QSettings::IniFormat).value(key);
}

void SettingsFile::set_value(const QString& key, const QVariant& value)
{
    if (!usable())
        return;
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(key, value);
    // Forces the write now, since status() could not yet show a failure that came when the
    // destructor saves.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        complain(QStringLiteral("the settings file \"%1\" cannot be written; windows' sizes and places are not kept")
                     .arg(QDir::toNativeSeparators(path_)));
}

}  // namespace quarnel
