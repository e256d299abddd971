#pragma once

#include "client/history/server_files.h"
#include "client/settings/setting_keys.h"
#include "client/settings/text_buffer.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tollvex {

class FtpChannel;
class MessageBoxes;
class SaveRecorder;
class SettingsPanel;

// What every load of a server's settings rewrites and the next save works from.
struct LoadedSettings {
    TextBuffer RichTextBox1; // player.ini
    TextBuffer RichTextBox2; // core.ini
    ListFileText invite;
    ListFileText muzzle;
    ValuePositions positions;
    QStringList SeriesCodes; // parallel to the positions of ListSerie
    bool complete = false;   // false until a load has run to its end: nothing half-loaded is saved
};

// The series folder listing as the settings channel delivers it.
struct ListingState {
    bool ListingCapture = false;
    QString ListingBuffer; // replaced by every completed listing, never cleared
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

// Fetches core.ini, the series listing, player.ini (or its backup when it arrived empty),
// invite.txt and muzzle.txt over the settings channel and shows every value in its field.
// Before the files of a folder are read, an old file that an interrupted save left aside is
// put back (the customer is told) and what such a save left over is removed.
// An error names the server, the file, and the key and value where one is at fault; the
// panel is then left locked, so nothing half-loaded can be saved.
Status LoadServerSettings(FtpChannel& settingsChannel, SettingsPanel& panel, LoadedSettings& loaded,
                          ListingState& listing, const SettingKeys& keys, const ServerContext& server,
                          MessageBoxes& boxes);

// Lists "/series/" and rebuilds the series list and SeriesCodes from the listing. A folder
// that cannot be opened or listed is an error naming the server and the folder.
Status BuildSeriesCatalogue(FtpChannel& settingsChannel, SettingsPanel& panel, LoadedSettings& loaded,
                            ListingState& listing, const ServerContext& server);

// Writes the panel's values over exactly the characters the load measured and puts
// player.ini, invite.txt, muzzle.txt and core.ini back on the game host. Stops at the first
// file that does not reach the host and says which; files not yet sent stay as they were.
// A file the host made the channel write in place that may have been left cut is named, and
// its text kept in the scratch folder as "<name>.unsent". What went through returns what the
// customer should hear nonetheless (a host that allows no renames, a file put back).
Result<QStringList> SaveServerSettings(FtpChannel& settingsChannel, SettingsPanel& panel,
                                       LoadedSettings& loaded, const SettingKeys& keys,
                                       const ServerContext& server);

// The server's files as the last load left them: what a save replaces.
ServerFiles LoadedFiles(const LoadedSettings& loaded);

// The files a save of the panel would send now, worked out on copies: nothing changes.
ServerFiles PlannedFiles(const SettingsPanel& panel, const LoadedSettings& loaded, const SettingKeys& keys,
                         const ServerContext& server);

} // namespace tollvex
