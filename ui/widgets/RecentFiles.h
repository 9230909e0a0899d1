#pragma once

#include "files/GameFileKind.h"
#include "files/SettingsFile.h"

#include <QList>
#include <QObject>
#include <QString>

namespace quarnel {

// The maps and height files last read or saved, newest first, at most `kept` of them together,
// kept in the settings between runs (read again each time, so that another run's are seen).
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kept = 8;

    struct Entry {
        GameFileKind kind = GameFileKind::unknown;
        QString path;  // absolute, '/' separators
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit RecentFiles(SettingsFile& settings, QObject* parent = nullptr);

    QList<Entry> entries() const;
    // The file goes first, once, whatever kind it was before.
    void add(GameFileKind kind, const QString& path);
    void remove(const QString& path);

signals:
    void changed();

private:
    void store(const QList<Entry>& entries);

    SettingsFile& settings_;
};

}  // namespace quarnel
