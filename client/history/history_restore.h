#pragma once

#include "history_entry.h"
#include "platform/result.h"

#include <optional>

namespace tollvex {

class FtpChannel;
class SaveRecorder;

// What a restore needs to know about the server right now.
struct RestoreConditions {
    enum class ServerState { Closed, Open, Unknown };
    QString serverNumber;
    ServerState state = ServerState::Unknown; // by its flags at the last refresh
    bool settingsUnlocked = false;            // its settings are loaded and may be edited
};

// Why a restore may not run now, in the customer's words; nothing when it may.
std::optional<QString> RestoreRefusal(const RestoreConditions& conditions);

struct RestoreTarget {
    QString serverNumber;
    QString scratchFolder; // the private folder for the copies that are put
    ServerFiles current;   // the server's files as last loaded: the restore's own "before"
};

// Puts the entry's files as they were loaded back on the game host over the settings channel,
// in the order and with the atomic upload of a save, and records the restore as an entry of
// its own. Stops at the first file that does not reach the host and says which; the files not
// yet sent stay as they were. The caller checks RestoreRefusal first.
Status RestoreEntry(FtpChannel& settingsChannel, const RestoreTarget& target, const HistoryEntry& entry,
                    SaveRecorder& recorder);

} // namespace tollvex
