/*
 * Runs a parsed command line. RunCli parses the arguments, prints help, loads the configuration,
 * starts a CliSession and installs an end handler, then hands the request to a ServerCommands.
 * Each command returns an exit status, and report.finish passes that status through.
 * ServerCommands shares the request, report and session across its methods. The server commands
 * first go through unlock (access code, directory, UnlockServer, pointing the session at the
 * server's sites) and then readFlags. A failing helper stores the status from report.fail in its
 * failed argument and returns nullopt, so each caller simply returns failed.
 */
#include "cli_commands.h"

#include "server_commands.h"

#include "access_code_source.h"
#include "client/history/history_store.h"
#include "client/settings/setting_table.h"
#include "client/workflow/server_access.h"
#include "client/workflow/server_requests.h"
#include "client/workflow/wait_seconds.h"
#include "platform/end_requests.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace tollvex {

namespace {

// The title of the client's own messages.
QString appTitle()
{
    return QStringLiteral("Tollvex_CLient");
}

// The series list's slot.
constexpr int SeriesSlot = 1;

// Anything but Open reads as "closed"; callers pass only Open or Closed targets.
QString stateWord(ServerState state)
{
    return state == ServerState::Open ? QStringLiteral("open") : QStringLiteral("closed");
}

} // namespace

// Keeps references only, so the request, report and session must outlive the object, as RunCli's
// locals do.
ServerCommands::ServerCommands(const CliRequest& request, CliReport& report, CliSession& session)
    : m_request(request)
    , m_report(report)
    , m_session(session)
{
}

// Needs no access code: it reads the directory only, writing one text line per entry plus the
// "servers" JSON array.
int ServerCommands::servers()
{
    const Result<QList<ServerEntry>> servers = m_session.readDirectory();
    if (!servers)
        return m_report.fail(appTitle(), servers.error(), ExitFailed);
    QJsonArray list;
    for (const ServerEntry& entry : servers.value()) {
        const bool openClose = !OpenCloseDisabled(entry);
        // Open-server options count as changeable only when the flag is exactly "y".
        const bool options = entry.openServerFlag == QLatin1String("y");
        m_report.line(QStringLiteral("%1\topen/close: %2\topen-server options: %3")
                          .arg(ServerListItem(entry.number),
                               openClose ? QStringLiteral("yes") : QStringLiteral("no"),
                               options ? QStringLiteral("yes") : QStringLiteral("no")));
        list.append(QJsonObject{{QStringLiteral("server"), entry.number},
                                {QStringLiteral("openClose"), openClose},
                                {QStringLiteral("openServerOptions"), options}});
    }
    m_report.field(QStringLiteral("servers"), list);
    return ExitOk;
}

int ServerCommands::status()
{
    int failed = ExitOk;
    const std::optional<ServerAndFlags> now = unlockAndReadFlags(failed);
    if (!now)
        return failed;
    m_report.line(StateText(now->flags.state));
    // readFlags has already reported an Error state; here it only sets the exit status.
    return now->flags.state == ServerState::Error ? ExitFailed : ExitOk;
}

// Unlocks, reads the flags, sends the open or close request, waits the configured time, and reads
// the flags again. The exit status is 0 only when the server ends in the target state.
int ServerCommands::request(ServerState target)
{
    int failed = ExitOk;
    std::optional<ServerAndFlags> now = unlockAndReadFlags(failed);
    if (!now)
        return failed;
    // These point into *now, which lives until the function returns.
    UnlockedServer* const server = &now->server;
    const FlagReading* const before = &now->flags;
    if (before->state == ServerState::Error) {
        m_report.line(StateText(before->state));
        return ExitFailed;
    }
    if (OpenCloseDisabled(server->entry)) {
        m_report.line(StateText(before->state));
        return m_report.fail(QStringLiteral("Tollvex Client"),
                             Error{OpenCloseDisabledMessage(), ErrorKind::CommandRefused}, ExitFailed);
    }
    // Already in the target state: nothing is sent, requestSent is false, and the exit status is
    // 0.
    if (before->state == target) {
        m_report.tell(QString(),
                      QStringLiteral("Server QZ %1 is %2 already.").arg(server->n, stateWord(target)));
        m_report.field(QStringLiteral("requestSent"), false);
        m_report.line(StateText(before->state));
        return ExitOk;
    }

    const bool opening = target == ServerState::Open;
    progress(opening ? QStringLiteral("Opening....") : QStringLiteral("Closing...."));
    // The start request carries the series the server is to run: the one it has, or the one
    // asked for, saved first as "Open Server" saves the panel.
    QString series;
    HistoryStore store;
    // The recorder notes a save in the history; it is told whether the request went out only when
    // a save was made.
    SaveRecorder recorder(store, m_session.keys());
    bool saved = false;
    if (opening) {
        LoadedSettings loaded;
        std::optional<ServerSettings> settings = loadSettings(*server, loaded, failed);
        if (!settings)
            return failed;
        if (m_request.hasSeries) {
            // The series goes through the same change-and-save path as set, under the name of the
            // setting in SeriesSlot; the settings it returns carry the saved series.
            settings =
                changeAndSave(*server, *settings, {{SettingForSlot(SeriesSlot)->name, m_request.series}},
                              loaded, recorder, failed);
            if (!settings)
                return failed;
            saved = true;
        }
        series = settings->seriesName;
    }
    // Only the open request carries a series; close sends just the server number.
    const Status requested = opening ? RequestOpen(m_session.control(), server->n, series)
                                     : RequestClose(m_session.control(), server->n);
    if (saved)
        recorder.requestSent(requested);
    m_report.field(QStringLiteral("requestSent"), requested.ok());
    if (!requested)
        return m_report.fail(server->errorTitle(), requested.error(), ExitFailed);
    // A single wait of commandWaitSeconds, after which the flags are read once.
    WaitSeconds(m_session.config().commandWaitSeconds);

    const std::optional<FlagReading> after = readFlags(*server, failed);
    if (!after)
        return failed;
    m_report.line(StateText(after->state));
    if (after->state == ServerState::Error)
        return ExitFailed;
    // The server is in neither Error nor the target state after the wait: exit 1, with a message
    // giving the seconds waited.
    if (after->state != target) {
        m_report.tell(
            server->errorTitle(),
            QStringLiteral("Server QZ %1 did not become %2 within %3 seconds: its flags show \"%4\".")
                .arg(server->n, stateWord(target))
                .arg(m_session.config().commandWaitSeconds)
                .arg(StateText(after->state)));
        return ExitFailed;
    }
    return ExitOk;
}

void ServerCommands::progress(const QString& text)
{
    // Progress text goes to standard error only when it is a terminal, so scripts and pipes see
    // none of it.
    if (::isatty(STDERR_FILENO))
        m_report.tell(QString(), text);
}

std::optional<UnlockedServer> ServerCommands::unlock(int& failed)
{
    const QString n = QString::number(m_request.server);
    // The "server" field is set first, so even a failure reports which server was asked.
    m_report.field(QStringLiteral("server"), m_request.server);
    // The code is read before the directory, so a missing code fails with ExitBadInput before any
    // site is contacted.
    const Result<QString> code = ReadAccessCode(m_request.codeFile, n);
    if (!code) {
        failed = m_report.fail(QString(), code.error(), ExitBadInput);
        return std::nullopt;
    }
    const Result<QList<ServerEntry>> servers = m_session.readDirectory();
    if (!servers) {
        failed = m_report.fail(appTitle(), servers.error(), ExitFailed);
        return std::nullopt;
    }
    // Each entry is a copy, so the entry unlocked and returned is separate from the directory
    // list.
    for (ServerEntry entry : servers.value()) {
        if (entry.number != m_request.server)
            continue;
        if (const Status unlocked = UnlockServer(entry, code.value()); !unlocked) {
            // A wrong code gives ExitWrongCode, and the session is not pointed at the server's
            // sites.
            failed = m_report.fail(QStringLiteral("QZ Error"), unlocked.error(), ExitWrongCode);
            return std::nullopt;
        }
        PointAtServerSites(entry, m_session.control(), m_session.settings());
        return UnlockedServer{entry, n};
    }
    // No entry matched the number: bad input, not a site failure.
    failed = m_report.fail(
        QString(),
        Error{QStringLiteral("Server QZ %1 is not in the server directory.").arg(n), ErrorKind::BadValue},
        ExitBadInput);
    return std::nullopt;
}

std::optional<ServerAndFlags> ServerCommands::unlockAndReadFlags(int& failed)
{
    std::optional<UnlockedServer> server = unlock(failed);
    if (!server)
        return std::nullopt;
    const std::optional<FlagReading> reading = readFlags(*server, failed);
    if (!reading)
        return std::nullopt;
    return ServerAndFlags{*server, *reading};
}

// Reads the flags and records state and openCloseDisabled in the report. A missing flag disables
// open and close on this entry. An Error state is reported here, but the reading is still
// returned, so callers choose the exit status.
std::optional<FlagReading> ServerCommands::readFlags(UnlockedServer& server, int& failed)
{
    const Result<FlagReading> read = ReadServerFlags(m_session.control(), server.n, m_session.scratch());
    if (!read) {
        failed = m_report.fail(server.errorTitle(), read.error(), ExitFailed);
        return std::nullopt;
    }
    const FlagReading& reading = read.value();
    if (reading.noFlag) {
        m_report.tell(QStringLiteral("Tollvex Client"), OpenCloseDisabledMessage());
        DisableOpenClose(server.entry);
    }
    m_report.field(QStringLiteral("state"), StateText(reading.state));
    m_report.field(QStringLiteral("openCloseDisabled"), OpenCloseDisabled(server.entry));
    if (reading.state == ServerState::Error) {
        // Why no flag came, when the site said more than that there is none.
        const Status& wait = reading.waitFetch;
        // The fetch error text is appended only when the wait fetch failed for a reason other than
        // a missing file. A successful fetch or a missing file gives the plain problem message
        // with kind FileMissing.
        const Error problem{!wait && wait.error().kind != ErrorKind::FileMissing
                                ? ServerProblemMessage() + QStringLiteral("\r\n") + wait.error().message
                                : ServerProblemMessage(),
                            wait ? ErrorKind::FileMissing : wait.error().kind};
        m_report.fail(server.errorTitle(), problem, ExitFailed);
    }
    return reading;
}

int RunCli(const QStringList& arguments)
{
    const Result<CliRequest> parsed = ParseCliArguments(arguments);
    if (!parsed) {
        // Parsing failed, so request.json is unknown; a "--json" anywhere among the raw arguments
        // picks the JSON form instead.
        CliReport report(arguments.contains(QStringLiteral("--json")));
        return report.finish(report.fail(QStringLiteral("tollvex"), parsed.error(), ExitBadInput));
    }
    const CliRequest& request = parsed.value();
    if (request.command == CliCommand::Help) {
        // Help is printed straight to standard output with no report and exits 0.
        std::fputs(CliHelpText().toLocal8Bit().constData(), stdout);
        return ExitOk;
    }
    CliReport report(request.json);
    const Result<AppConfig> config = LoadAppConfig();
    if (!config)
        return report.finish(report.fail(appTitle(), config.error(), ExitBadInput));
    CliSession session(config.value());
    if (const Status started = session.start(); !started)
        return report.finish(report.fail(appTitle(), started.error(), ExitFailed));
    // Asked to end while a site is at work (an interrupt, the session ending): the scratch folder
    // goes with the process. What the site was doing shows in the next status.
    WhenAskedToEnd(QCoreApplication::instance(), [&session] {
        // Ends the session and flushes standard output, then leaves with exit status 1 through
        // _Exit, which runs no atexit handlers or static destructors.
        session.end();
        std::fflush(stdout);
        std::_Exit(ExitFailed);
    });

    ServerCommands commands(request, report, session);
    switch (request.command) {
    case CliCommand::Servers:
        return report.finish(commands.servers());
    case CliCommand::Status:
        return report.finish(commands.status());
    case CliCommand::Get:
        return report.finish(commands.get());
    case CliCommand::Set:
        return report.finish(commands.set());
    case CliCommand::Open:
        return report.finish(commands.request(ServerState::Open));
    case CliCommand::Close:
        return report.finish(commands.request(ServerState::Closed));
    case CliCommand::History:
        return report.finish(commands.history());
    case CliCommand::Diff:
        return report.finish(commands.diff());
    case CliCommand::Restore:
        return report.finish(commands.restore());
    // Help has already returned above; it is listed so the switch names every CliCommand.
    case CliCommand::Help:
        break;
    }
    return ExitOk;
}

} // namespace tollvex
