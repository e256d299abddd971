#pragma once

#include "platform/result.h"
#include "server_files.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace tollvex {

enum class EntryKind { Save, Restore };

// How far the uploads of an entry got. Interrupted: the client ended before it could say.
enum class EntryOutcome { Interrupted, Complete, Partial, Failed };

// What became of one file: not tried, on the game host, or tried and left as it was there
// (the upload is atomic).
enum class FileOutcome { NotSent, Reached, Failed };

// The request sent to the hosting side after the save.
enum class OpenRequest { None, Sent, Failed };

// One save (or restore) of one server: every file as it was loaded and as it was sent.
struct HistoryEntry {
    QString id; // "000042": numbered in the order written, newest highest
    QString serverNumber;
    QDateTime date; // UTC
    EntryKind kind = EntryKind::Save;
    QString restoredFrom; // a restore: the entry whose loaded files it put back
    EntryOutcome outcome = EntryOutcome::Interrupted;
    QString failure; // why the uploads stopped
    OpenRequest request = OpenRequest::None;
    QStringList changedKeys; // of the files that reached the host
    std::array<FileOutcome, 4> fileOutcomes{};
    ServerFiles before;
    ServerFiles sent;      // where the file was tried
    bool hasBytes = false; // summaries in a listing carry no file bytes
    QString damage;        // why the entry cannot be read, when it cannot

    FileOutcome fileOutcome(ServerFile file) const { return fileOutcomes[static_cast<std::size_t>(file)]; }
    void setFileOutcome(ServerFile file, FileOutcome value)
    {
        fileOutcomes[static_cast<std::size_t>(file)] = value;
    }
};

// The entry's date in local time, as the history shows it: "2024-05-01 14:03:27".
QString EntryDateText(const HistoryEntry& entry);

// The entry's description file: one "key=value" line each, without the file bytes.
QByteArray EntryDescription(const HistoryEntry& entry);
// Reads a description into `entry`; an error names what is wrong.
Status ReadEntryDescription(const QByteArray& text, HistoryEntry& entry);

} // namespace tollvex
