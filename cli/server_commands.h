#pragma once

#include "cli_arguments.h"
#include "cli_report.h"
#include "cli_session.h"
#include "client/history/history_store.h"
#include "client/history/save_recorder.h"
#include "client/settings/server_settings.h"
#include "client/settings/setting_rules.h"
#include "client/workflow/flag_refresh.h"
#include "client/workflow/server_directory.h"

#include <QString>

#include <optional>

namespace tollvex {

// The server, unlocked by its code: what every command on one server begins with.
struct UnlockedServer {
    ServerEntry entry;
    QString n; // its number as flag names carry it

    // The titles the window's message boxes give this server's failures and history warnings.
    QString errorTitle() const { return QStringLiteral("QZ") + n + QStringLiteral(" ERROR"); }
    QString historyTitle() const { return QStringLiteral("QZ") + n + QStringLiteral(" History"); }
};

// The server and its flags as the command found them when it began.
struct ServerAndFlags {
    UnlockedServer server;
    FlagReading flags;
};

// The commands of `tollvex`, each returning its exit code with its results in the report.
class ServerCommands {
public:
    ServerCommands(const CliRequest& request, CliReport& report, CliSession& session);

    int servers();
    int status();
    // The settings as the panel shows them, and a change of some under the panel's rules.
    int get();
    int set();
    // Open or close: the request, the wait the client makes, and the state that follows.
    int request(ServerState target);
    // The save history of the server, newest first, and one entry's changes.
    int history();
    int diff();
    // Puts the files of a history entry back on the game host, as the window's Restore does.
    int restore();

private:
    // Shown while a terminal watches; a timer's run stays quiet unless something fails.
    void progress(const QString& text);
    // The directory's server, its code read and checked. Nothing is fetched from the server's
    // sites before the code is right.
    std::optional<UnlockedServer> unlock(int& failed);
    // The flags read as the client's refresh reads them; the messages it shows go to stderr. A
    // no.flg disables the server's opening and closing, as it does in the window.
    std::optional<FlagReading> readFlags(UnlockedServer& server, int& failed);
    // unlock, then readFlags: how the commands that act on the server's state begin.
    std::optional<ServerAndFlags> unlockAndReadFlags(int& failed);
    // Why the panel would not take changes now: an open server, or one whose opening and
    // closing are disabled.
    Status settingsLocked(const UnlockedServer& server, const FlagReading& reading) const;
    // The settings loaded over the settings channel as the window's refresh loads them.
    std::optional<ServerSettings> loadSettings(const UnlockedServer& server, LoadedSettings& loaded,
                                               int& failed);
    // Applies the changes under the panel's rules and the series' address rule, then saves.
    std::optional<ServerSettings> changeAndSave(const UnlockedServer& server, const ServerSettings& settings,
                                                const QList<SettingChange>& changes, LoadedSettings& loaded,
                                                SaveRecorder& recorder, int& failed);
    // Saves as the window's "Open Server" does, recorded in the save history.
    std::optional<ServerSettings> saveSettings(const UnlockedServer& server, const ServerSettings& settings,
                                               LoadedSettings& loaded, SaveRecorder& recorder, int& failed);
    ServerContext context(const UnlockedServer& server, SaveRecorder* history) const;
    // The history entry the command names, with its files.
    std::optional<HistoryEntry> historyEntry(const UnlockedServer& server, const HistoryStore& store,
                                             int& failed);

    const CliRequest& m_request;
    CliReport& m_report;
    CliSession& m_session;
};

} // namespace tollvex
