#pragma once

#include "history_entry.h"
#include "line_changes.h"

#include <QList>

namespace tollvex {

// What the change view shows of one file: its changed lines and, where the lines alone would
// mislead, a note on what became of the file.
struct FileChanges {
    ServerFile file = ServerFile::Player;
    QString note;
    QList<ChangeBlock> blocks;
};

// The changes of a history entry, file by file in the order of AllServerFiles. A file that
// reached the host unchanged is left out; one that did not reach it says so.
QList<FileChanges> EntryChanges(const HistoryEntry& entry);

// The changes a save would make: the files that differ between the two versions.
QList<FileChanges> PlannedChanges(const ServerFiles& loaded, const ServerFiles& planned);

// The texts the history lists an entry by. `all` is the server's listing, where a restore
// finds the date of the entry it put back.
QString EntryWhatText(const HistoryEntry& entry, const QList<HistoryEntry>& all);
QString EntryKeysText(const HistoryEntry& entry);
QString EntryRequestText(const HistoryEntry& entry);

} // namespace tollvex
