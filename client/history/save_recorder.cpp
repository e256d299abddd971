/*
 * Builds one HistoryEntry across a save. begin stores it with the loaded files, and fileSent marks
 * each upload's outcome and keeps the bytes sent. finish works out what landed and the overall
 * outcome, and requestSent records the open request. Each later step rewrites the stored entry
 * only if begin's add succeeded, which m_stored remembers. Disk errors never reach the caller:
 * warn turns them into text that is kept until takeWarning.
 */
#include "save_recorder.h"

#include "changed_keys.h"
#include "private_files.h"

namespace tollvex {

SaveRecorder::SaveRecorder(HistoryStore& store, const SettingKeys& keys)
    : m_store(store)
    , m_keys(keys)
{
}

void SaveRecorder::begin(const QString& serverNumber, const ServerFiles& loaded, EntryKind kind,
                         const QString& restoredFrom)
{
    HistoryEntry entry;
    entry.serverNumber = serverNumber;
    entry.date = QDateTime::currentDateTimeUtc();
    entry.kind = kind;
    entry.restoredFrom = restoredFrom;
    entry.before = loaded;
    entry.hasBytes = true;
    m_entry = entry;
    const Status added = m_store.add(*m_entry);
    // m_stored is set before any warning, so that warn reports the entry as never written.
    m_stored = added.ok();
    if (!added)
        warn(added.error().message);
}

void SaveRecorder::fileSent(const QString& remoteName, const QString& localCopy, const Status& outcome)
{
    const std::optional<ServerFile> file = ServerFileNamed(remoteName);
    if (!m_entry || !file)
        return;
    // The outcome is recorded before the local copy is read, so an unreadable copy still leaves
    // whether the upload reached the host.
    m_entry->setFileOutcome(*file, outcome ? FileOutcome::Reached : FileOutcome::Failed);
    const Result<QByteArray> sent = ReadWholeFile(localCopy);
    if (!sent) {
        warn(sent.error().message);
        return;
    }
    m_entry->sent[*file] = sent.value();
}

void SaveRecorder::finish(const Status& outcome)
{
    if (!m_entry)
        return;
    // What is now on the host: the loaded bytes, with each file that reached it replaced by what
    // was sent.
    ServerFiles landed = m_entry->before;
    bool anyReached = false;
    for (ServerFile file : AllServerFiles) {
        if (m_entry->fileOutcome(file) == FileOutcome::Reached) {
            landed[file] = m_entry->sent[file];
            anyReached = true;
        }
    }
    m_entry->changedKeys = ChangedKeys(m_entry->before, landed, m_keys);
    // For example, if Player and Invite reached the host and Muzzle failed, the outcome is an
    // error and anyReached is true, so the entry is Partial.
    m_entry->outcome = outcome      ? EntryOutcome::Complete
                       : anyReached ? EntryOutcome::Partial
                                    : EntryOutcome::Failed;
    m_entry->failure = outcome ? QString() : outcome.error().message;
    // The entry is completed in memory even when it never reached the disk, so entry() still shows
    // it.
    if (!m_stored)
        return;
    if (const Status updated = m_store.update(*m_entry); !updated)
        warn(updated.error().message);
}

void SaveRecorder::requestSent(const Status& outcome)
{
    // Only a complete save is followed by an open request, so any other entry ignores this call.
    if (!m_entry || m_entry->outcome != EntryOutcome::Complete)
        return;
    m_entry->request = outcome ? OpenRequest::Sent : OpenRequest::Failed;
    if (!m_stored)
        return;
    if (const Status updated = m_store.update(*m_entry); !updated)
        warn(updated.error().message);
}

QString SaveRecorder::takeWarning()
{
    return std::exchange(m_warning, QString());
}

void SaveRecorder::warn(const QString& cause)
{
    const bool restore = m_entry && m_entry->kind == EntryKind::Restore;
    const QString server = m_entry ? m_entry->serverNumber : QString();
    const QString what = restore ? QStringLiteral("restore") : QStringLiteral("save");
    const QString text =
        m_stored
            ? QStringLiteral("The history of server QZ%1 could not be completed. The %2 went on; its entry "
                             "may lack what was sent. %3")
                  .arg(server, what, cause)
            : QStringLiteral("The history of server QZ%1 could not be written. The %2 went on; it is not in "
                             "the history. %3")
                  .arg(server, what, cause);
    // Warnings pile up, one per line, until takeWarning empties them.
    if (!m_warning.isEmpty())
        m_warning += QLatin1Char('\n');
    m_warning += text;
}

} // namespace tollvex
