#pragma once

#include "history_entry.h"

#include <QList>
#include <QString>

namespace tollvex {

// $XDG_DATA_HOME/Brellick Software/Tollvex/history (~/.local/share/... when it is unset).
QString DefaultHistoryFolder();

// The saves of every server, kept on the customer's disk: one folder per server ("QZ12"), one
// folder per entry inside it. Folders are 0700 and files 0600, since the files hold the
// servers' passwords. An entry appears whole or not at all; the newest KeptEntries are kept.
class HistoryStore {
public:
    static constexpr int KeptEntries = 100;

    // `root` empty means DefaultHistoryFolder().
    explicit HistoryStore(QString root = {});
    const QString& root() const { return m_root; }

    // root/QZ<number>; an error for a number that is not a server number.
    Result<QString> serverFolder(const QString& serverNumber) const;

    // The server's entries, newest first, without their file bytes. One that cannot be read is
    // listed with its damage.
    Result<QList<HistoryEntry>> list(const QString& serverNumber) const;
    // One entry with the bytes of its files.
    Result<HistoryEntry> read(const QString& serverNumber, const QString& id) const;

    // Writes a new entry (description and loaded files) and gives it its id; then removes the
    // oldest entries beyond KeptEntries.
    Status add(HistoryEntry& entry);
    // Writes the entry's sent files and then its description anew.
    Status update(const HistoryEntry& entry);

private:
    Result<QString> entryFolder(const QString& serverNumber, const QString& id) const;
    void prune(const QString& folder) const;

    QString m_root;
};

} // namespace tollvex
