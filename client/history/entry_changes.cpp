/*
 * Turns history entries into what the history list and the change view show. EntryChanges and
 * PlannedChanges walk AllServerFiles in order and compare versions with LineChanges. The
 * Entry*Text functions give the list's column texts, and fall back to a short or empty text for
 * entries whose damage is set.
 */
#include "entry_changes.h"

namespace tollvex {

namespace {

// Complete adds no suffix, so a fully sent save reads just "Save".
QString outcomeSuffix(EntryOutcome outcome)
{
    switch (outcome) {
    case EntryOutcome::Complete:
        return {};
    case EntryOutcome::Partial:
        return QStringLiteral(", partly sent");
    case EntryOutcome::Failed:
        return QStringLiteral(", not sent");
    case EntryOutcome::Interrupted:
        return QStringLiteral(", interrupted");
    }
    return {};
}

} // namespace

QList<FileChanges> EntryChanges(const HistoryEntry& entry)
{
    QList<FileChanges> changes;
    for (ServerFile file : AllServerFiles) {
        FileChanges one{file, {}, {}};
        switch (entry.fileOutcome(file)) {
        // A file that reached the host is listed only when before and sent differ.
        case FileOutcome::Reached:
            one.blocks = LineChanges(entry.before[file], entry.sent[file]);
            if (one.blocks.isEmpty())
                continue;
            break;
        // A failed file is listed even with no blocks, because its note must say that the host
        // copy was left as it was.
        case FileOutcome::Failed:
            one.blocks = LineChanges(entry.before[file], entry.sent[file]);
            one.note = QStringLiteral("Did not reach the game host; the file there was left as it was. These "
                                      "changes were not made:");
            break;
        // An unsent file has no lines to show. In a complete entry it is left out; otherwise the
        // note says whether an interruption leaves its state unknown.
        case FileOutcome::NotSent:
            if (entry.outcome == EntryOutcome::Complete)
                continue;
            one.note =
                entry.outcome == EntryOutcome::Interrupted
                    ? QStringLiteral("The client ended during the upload; whether this file reached the "
                                     "game host is not known.")
                    : QStringLiteral("Not sent; the file on the game host was left as it was.");
            break;
        }
        changes.append(one);
    }
    return changes;
}

QList<FileChanges> PlannedChanges(const ServerFiles& loaded, const ServerFiles& planned)
{
    QList<FileChanges> changes;
    for (ServerFile file : AllServerFiles) {
        QList<ChangeBlock> blocks = LineChanges(loaded[file], planned[file]);
        if (!blocks.isEmpty())
            changes.append({file, {}, blocks});
    }
    return changes;
}

QString EntryWhatText(const HistoryEntry& entry, const QList<HistoryEntry>& all)
{
    if (!entry.damage.isEmpty())
        return QStringLiteral("Cannot be read");
    if (entry.kind == EntryKind::Save)
        return QStringLiteral("Save") + outcomeSuffix(entry.outcome);
    QString source = QStringLiteral("entry ") + entry.restoredFrom;
    // The loop runs to the end, so the last readable entry with that id gives the date. With no
    // such entry the text stays "entry <id>".
    for (const HistoryEntry& other : all) {
        if (other.id == entry.restoredFrom && other.damage.isEmpty())
            source = EntryDateText(other);
    }
    return QStringLiteral("Restore of %1%2").arg(source, outcomeSuffix(entry.outcome));
}

QString EntryKeysText(const HistoryEntry& entry)
{
    if (!entry.damage.isEmpty())
        return {};
    return entry.changedKeys.isEmpty() ? QStringLiteral("none")
                                       : entry.changedKeys.join(QStringLiteral(", "));
}

QString EntryRequestText(const HistoryEntry& entry)
{
    switch (entry.request) {
    case OpenRequest::Sent:
        return QStringLiteral("Open");
    case OpenRequest::Failed:
        return QStringLiteral("Open (failed)");
    case OpenRequest::None:
        return QStringLiteral("None");
    }
    return {};
}

} // namespace tollvex
