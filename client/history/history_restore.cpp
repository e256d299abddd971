/*
 * Puts the loaded files of a history entry back on the game host. RestoreEntry checks the entry,
 * opens a restore record with the recorder, runs putBack, removes the scratch copies whatever
 * happened, and closes the record with the result. putBack walks UploadOrder: it writes each
 * file's before-bytes to a private scratch copy, changes the remote folder only when it differs
 * from the last one, puts the copy and reports each attempt to the recorder. At the first failure
 * it builds a message naming the files already back and those left. RestoreRefusal is separate and
 * only weighs server state and the settings lock.
 */
#include "history_restore.h"

#include "common/ftp_channel.h"
#include "private_files.h"
#include "save_recorder.h"

#include <QDir>
#include <QFile>

namespace tollvex {

namespace {

// The scratch names a save uses, so a restore leaves nothing a save would not.
QString scratchName(ServerFile file)
{
    // Only Player and Core get their own scratch name; every other file keeps its server name.
    switch (file) {
    case ServerFile::Player:
        return QStringLiteral("player.tmp");
    case ServerFile::Core:
        return QStringLiteral("core.tmp");
    default:
        return ServerFileName(file);
    }
}

QString names(const QList<ServerFile>& files)
{
    QStringList out;
    for (ServerFile file : files)
        out.append(ServerFileName(file));
    return out.join(QStringLiteral(", "));
}

Status putBack(FtpChannel& channel, const RestoreTarget& target, const HistoryEntry& entry,
               SaveRecorder& recorder)
{
    QList<ServerFile> done;
    QString folder;
    // folder starts empty, so the first file always issues a cd.
    for (ServerFile file : UploadOrder) {
        const QString copy = QDir(target.scratchFolder).filePath(scratchName(file));
        // Builds the message for a stop at `file`. `left` is every file in UploadOrder not yet in
        // `done`, so it includes the file that failed.
        const auto stopped = [&](const QString& cause) -> Status {
            QList<ServerFile> left;
            for (ServerFile other : UploadOrder) {
                if (!done.contains(other))
                    left.append(other);
            }
            QString text = QStringLiteral("Server QZ%1: the restore of the save of %2 stopped at %3. ")
                               .arg(target.serverNumber, EntryDateText(entry), ServerFileName(file));
            if (!done.isEmpty())
                text += QStringLiteral("Already back on the game host: %1. ").arg(names(done));
            text += QStringLiteral("Left as they were: %1. %2").arg(names(left), cause);
            // trimmed drops the trailing space when the cause is empty.
            return Error{text.trimmed()};
        };
        if (const Status written = WritePrivateFile(copy, entry.before[file]); !written)
            return stopped(written.error().message);
        const QString wanted = ServerFileFolder(file, target.serverNumber);
        if (wanted != folder) {
            folder = wanted;
            (void)RunFtpCommand(channel, QStringLiteral("cd ") + folder); // a failed cd shows in the put
        }
        const Status sent = RunFtpCommand(channel, QStringLiteral("put ") + copy + QLatin1Char(' ') +
                                                       ServerFileName(file) + QLatin1Char(' '));
        // Every attempt is reported, failed or not, before deciding whether to stop.
        recorder.fileSent(ServerFileName(file), copy, sent);
        if (!sent)
            return stopped(sent.error().message);
        done.append(file);
    }
    return {};
}

} // namespace

std::optional<QString> RestoreRefusal(const RestoreConditions& c)
{
    using State = RestoreConditions::ServerState;
    // Open is checked before Unknown and both before the lock, so a refusal gives the first reason
    // in that order.
    if (c.state == State::Open)
        return QStringLiteral("Server QZ%1 is open. A save can be restored only while the server is closed.")
            .arg(c.serverNumber);
    if (c.state == State::Unknown)
        return QStringLiteral("The state of server QZ%1 is not known, so nothing can be restored now.")
            .arg(c.serverNumber);
    if (!c.settingsUnlocked)
        return QStringLiteral("The settings of server QZ%1 are locked, so nothing can be restored now.")
            .arg(c.serverNumber);
    return std::nullopt;
}

Status RestoreEntry(FtpChannel& settingsChannel, const RestoreTarget& target, const HistoryEntry& entry,
                    SaveRecorder& recorder)
{
    // A damaged entry is refused with its damage as the message.
    if (!entry.damage.isEmpty())
        return Error{entry.damage};
    // Summaries from a listing carry no bytes, so only an entry fetched with read can be restored,
    // and only onto its own server.
    if (!entry.hasBytes || entry.serverNumber != target.serverNumber)
        return Error{
            QStringLiteral("Entry %1 is not a save of server QZ%2.").arg(entry.id, target.serverNumber)};
    // The restore is recorded with the server's current files as its before and with the restored
    // entry's id.
    recorder.begin(target.serverNumber, target.current, EntryKind::Restore, entry.id);
    const Status restored = putBack(settingsChannel, target, entry, recorder);
    // Scratch copies are removed on success and failure alike; a copy that was never written
    // simply is not there to remove.
    for (ServerFile file : UploadOrder)
        QFile::remove(QDir(target.scratchFolder).filePath(scratchName(file)));
    recorder.finish(restored);
    return restored;
}

} // namespace tollvex
