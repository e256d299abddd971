#pragma once

#include "client/settings/setting_keys.h"
#include "history_store.h"

#include <optional>

namespace tollvex {

// Records one save (or restore) in the history while it runs: the files as loaded before the
// first upload, each file as sent after its upload, how far it got at the end. Nothing it does
// can stop or fail the save: what goes wrong with the disk becomes a warning to show after.
class SaveRecorder {
public:
    SaveRecorder(HistoryStore& store, const SettingKeys& keys);

    // Before the first upload. A new entry; an earlier one left unfinished stays as it is.
    void begin(const QString& serverNumber, const ServerFiles& loaded, EntryKind kind = EntryKind::Save,
               const QString& restoredFrom = {});
    // After each upload, with the local copy that was put (its bytes are what was sent).
    void fileSent(const QString& remoteName, const QString& localCopy, const Status& outcome);
    // After the last upload, or after the one that failed.
    void finish(const Status& outcome);
    // After the open request that follows a complete save.
    void requestSent(const Status& outcome);

    // What went wrong with the history since it was last taken; empty when nothing did.
    QString takeWarning();

    // The entry being or last recorded.
    const std::optional<HistoryEntry>& entry() const { return m_entry; }

private:
    void warn(const QString& cause);

    HistoryStore& m_store;
    const SettingKeys& m_keys;
    std::optional<HistoryEntry> m_entry;
    bool m_stored = false; // the entry is on the disk and can be updated
    QString m_warning;
};

} // namespace tollvex
