#pragma once

#include "client/settings/series_catalogue.h"
#include "client/settings/setting_keys.h"
#include "client/settings/settings_values.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tollvex {

class FtpChannel;
class MessageBoxes;

// The series folder listing as the settings channel delivers it.
struct ListingState {
    bool ListingCapture = false;
    QString ListingBuffer; // replaced by every completed listing, never cleared
};

// Fetches core.ini, the series listing, player.ini (or its backup when it arrived empty),
// invite.txt and muzzle.txt over the settings channel and returns every value as the panel
// shows it (ReadServerSettings). Before the files of a folder are read, an old file that an
// interrupted save left aside is put back (the customer is told through `boxes`, as is a
// player.ini backup that was loaded) and what such a save left over is removed.
// An error names the server, the file, and the key and value where one is at fault; `loaded`
// is then not complete, so nothing half-loaded can be saved, and no scratch copy is left.
Result<ServerSettings> LoadServerSettings(FtpChannel& settingsChannel, LoadedSettings& loaded,
                                          ListingState& listing, const SettingKeys& keys,
                                          const ServerContext& server, MessageBoxes& boxes);

// Lists "/series/" and rebuilds SeriesCodes and SeriesNames from the listing, and returns the
// catalogue. A folder that cannot be opened or listed is an error naming the server and the
// folder, and leaves the catalogue as it was.
Result<QList<SeriesEntry>> BuildSeriesCatalogue(FtpChannel& settingsChannel, LoadedSettings& loaded,
                                                ListingState& listing, const ServerContext& server);

// Writes `settings` over exactly the characters the load measured and puts player.ini,
// invite.txt, muzzle.txt and core.ini back on the game host. Stops at the first file that does
// not reach the host and says which; files not yet sent stay as they were. A file the host made
// the channel write in place that may have been left cut is named, and its text kept in the
// scratch folder as "<name>.unsent". What went through returns what the customer should hear
// nonetheless (a host that allows no renames, a file put back). A blank boss or admin password
// is refused before anything is sent; afterwards only a new load may save again.
Result<QStringList> SaveServerSettings(FtpChannel& settingsChannel, const ServerSettings& settings,
                                       LoadedSettings& loaded, const SettingKeys& keys,
                                       const ServerContext& server);

} // namespace tollvex
