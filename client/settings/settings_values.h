#pragma once

#include "client/history/server_files.h"
#include "client/settings/series_catalogue.h"
#include "client/settings/setting_keys.h"
#include "client/settings/setting_table.h"
#include "client/settings/text_buffer.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tollvex {

class SaveRecorder;

// What every load of a server's settings rewrites and the next save works from.
struct LoadedSettings {
    TextBuffer RichTextBox1; // player.ini
    TextBuffer RichTextBox2; // core.ini
    ListFileText invite;
    ListFileText muzzle;
    ValuePositions positions;
    QStringList SeriesCodes; // parallel to the positions of ListSerie
    QStringList SeriesNames; // what ListSerie shows for each code
    bool complete = false;   // false until a load has run to its end: nothing half-loaded is saved

    // The series catalogue as ListSerie lists it.
    QList<SeriesEntry> seriesCatalogue() const;
};

// The server whose settings are loaded or saved.
struct ServerContext {
    QString number;            // "12"
    QString tempDir;           // scratch folder with a trailing separator
    QString maxPlayersPrivate; // written to max_players= when an access password is set
    QString maxPlayersPublic;  // written when it is blank
    // When set, every save is recorded in the save history.
    SaveRecorder* history = nullptr;
};

// A server's settings as values, without any window: each setting's text as its field shows it.
// Check boxes hold "0", "1" or "2", option pairs "0" (first option) or "1", the series its folder
// code. A value is none where the files hold no such key, and then nothing shows or writes it.
struct ServerSettings {
    std::array<std::optional<QString>, SettingSlotCount> values;
    QString seriesName; // what ListSerie shows for the series of slot 1; empty when none is chosen
    QString invite;     // the list editors' texts, with "\n" line ends
    QString muzzle;

    std::optional<QString> value(int slot) const;
};

// A setting's value by its table entry (list files included); none where the files hold no key.
std::optional<QString> SettingValue(const ServerSettings& settings, const SettingEntry& entry);
// Sets a value without any check; CheckSettingChanges (setting_rules.h) decides what may be set.
void SetSettingValue(ServerSettings& settings, const SettingEntry& entry, const QString& text);

// The values of the loaded files as the panel shows them. Locates every key (the positions go to
// `loaded.positions` for the save), takes each check box's state and each option's choice, raises
// a latency limit below 100 to 100 and finds the series' name in the catalogue. A check box other
// than "0", "1" or "2" or an option other than 0 or 1 is an error naming the server, file, key
// and value.
Result<ServerSettings> ReadServerSettings(LoadedSettings& loaded, const SettingKeys& keys,
                                          const ServerContext& server);

// The writes a save of `settings` makes, for ApplyReplacements on either buffer: the series
// when one is chosen, the player limit that the access password calls for (where the passwords
// were found), the passwords, and every other saved value.
QList<SettingWrite> SettingWrites(const ServerSettings& settings, const LoadedSettings& loaded,
                                  const ServerContext& server);

// The boss (4) or admin (11) password slot when it is blank and a save would write it; none when
// neither is. No save writes either password blank.
std::optional<int> BlankRequiredPassword(const ServerSettings& settings, const ValuePositions& positions);

// The server's files as the last load left them: what a save replaces.
ServerFiles LoadedFiles(const LoadedSettings& loaded);

// The files a save of `settings` would send now, worked out on copies: nothing changes.
ServerFiles PlannedFiles(const ServerSettings& settings, const LoadedSettings& loaded,
                         const SettingKeys& keys, const ServerContext& server);

} // namespace tollvex
