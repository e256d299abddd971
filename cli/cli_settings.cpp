// The settings of a server as the panel shows them: read, and changed under the panel's rules.
#include "server_commands.h"

#include "client/history/history_store.h"
#include "client/history/save_recorder.h"
#include "client/settings/setting_rules.h"
#include "client/settings/setting_table.h"
#include "client/workflow/address_rule.h"
#include "client/workflow/listing_capture.h"
#include "platform/message_boxes.h"

#include <QJsonArray>

namespace tollvex {

namespace {

// What the load and the save tell the customer goes to stderr, as the window's boxes show it.
class ReportedMessages final : public MessageBoxes {
public:
    explicit ReportedMessages(CliReport& report)
        : m_report(report)
    {
    }
    Answer show(const Message& message) override
    {
        m_report.tell(message.title, message.text);
        // Only an Ok-only box is answered Ok. Any box offering other buttons gets Cancel, so
        // questions are declined without anyone being asked.
        return message.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }

private:
    CliReport& m_report;
};

// A list's lines on one line: "\n" between them, a backslash doubled.
QString escapedList(QString text)
{
    // Backslashes are doubled before newlines are replaced, so the backslash of each "\n" is not
    // doubled again. For example, the lines "a\" and "b" become "a\\\nb".
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString unescapedList(const QString& text)
{
    // Reverses escapedList: backslash-n becomes a newline, and a backslash before any other
    // character yields that character, so "\\" gives "\". A lone backslash at the end is kept. For
    // example, "a\\\nb" gives the lines "a\" and "b".
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            plain += next == QLatin1Char('n') ? QChar(u'\n') : next;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

Error unknownSetting(const QString& name)
{
    // Only the first 40 characters of the unknown name are echoed back.
    return Error{
        QStringLiteral("There is no setting \"%1\"; tollvex get QZ lists the settings.").arg(name.left(40)),
        ErrorKind::BadValue};
}

} // namespace

// The capture object ties the settings channel to `listing` while LoadServerSettings runs, and the
// load's messages go to stderr through ReportedMessages. `loaded` is filled here for a later save.
// The address rule is applied to the returned copy so it matches what the panel shows.
std::optional<ServerSettings> ServerCommands::loadSettings(const UnlockedServer& server,
                                                           LoadedSettings& loaded, int& failed)
{
    ListingState listing;
    const ListingCapture capture(m_session.settings(), listing);
    ReportedMessages boxes(m_report);
    const Result<ServerSettings> settings = LoadServerSettings(
        m_session.settings(), loaded, listing, m_session.keys(), context(server, nullptr), boxes);
    if (!settings) {
        failed = m_report.fail(server.errorTitle(), settings.error(), ExitFailed);
        return std::nullopt;
    }
    ServerSettings shown = settings.value();
    FollowSeriesAddressRule(shown);
    return shown;
}

// Loads pass a null history. Saves pass the recorder, so the save can write a history entry.
ServerContext ServerCommands::context(const UnlockedServer& server, SaveRecorder* history) const
{
    return {server.n, m_session.scratch(), server.entry.maxPlayersPrivate, server.entry.maxPlayersPublic,
            history};
}

std::optional<ServerSettings> ServerCommands::changeAndSave(const UnlockedServer& server,
                                                            const ServerSettings& settings,
                                                            const QList<SettingChange>& changes,
                                                            LoadedSettings& loaded, SaveRecorder& recorder,
                                                            int& failed)
{
    // Changes that break the field rules count as bad input, so they exit with ExitBadInput and
    // nothing is saved.
    Result<ServerSettings> changed = ApplySettingChanges(
        settings, changes, FieldConditions{server.entry.openServerFlag, loaded.seriesCatalogue()});
    if (!changed) {
        failed = m_report.fail(server.errorTitle(), changed.error(), ExitBadInput);
        return std::nullopt;
    }
    FollowSeriesAddressRule(changed.value());
    return saveSettings(server, changed.value(), loaded, recorder, failed);
}

std::optional<ServerSettings> ServerCommands::saveSettings(const UnlockedServer& server,
                                                           const ServerSettings& settings,
                                                           LoadedSettings& loaded, SaveRecorder& recorder,
                                                           int& failed)
{
    progress(QStringLiteral("Saving...."));
    const Result<QStringList> saved = SaveServerSettings(m_session.settings(), settings, loaded,
                                                         m_session.keys(), context(server, &recorder));
    // As in restore, the history warning is told before the save result is checked, so a failed
    // save still reports it.
    const QString warning = recorder.takeWarning();
    if (!warning.isEmpty())
        m_report.tell(server.historyTitle(), warning);
    if (!saved) {
        failed = m_report.fail(server.errorTitle(), saved.error(), ExitFailed);
        return std::nullopt;
    }
    // A non-empty list is told as one Caution message joined by spaces, and the save still counts
    // as a success.
    if (!saved.value().isEmpty())
        m_report.tell(QStringLiteral("Caution"),
                      QStringLiteral("Server QZ %1: %2").arg(server.n, saved.value().join(QLatin1Char(' '))));
    return settings;
}

// Setting names are checked before the server is unlocked, so an unknown name fails with
// ExitBadInput before any connection is made. With no names given, every entry of SettingTable is
// shown.
int ServerCommands::get()
{
    QList<const SettingEntry*> asked;
    for (const QString& name : m_request.keys) {
        const SettingEntry* entry = SettingNamed(name);
        if (!entry)
            return m_report.fail(QString(), unknownSetting(name), ExitBadInput);
        asked.append(entry);
    }
    if (asked.isEmpty()) {
        for (const SettingEntry& entry : SettingTable())
            asked.append(&entry);
    }

    int failed = ExitOk;
    const std::optional<UnlockedServer> server = unlock(failed);
    if (!server)
        return failed;
    LoadedSettings loaded;
    const std::optional<ServerSettings> settings = loadSettings(*server, loaded, failed);
    if (!settings)
        return failed;

    QJsonObject values;
    QJsonArray hidden;
    QStringList missing;
    for (const SettingEntry* entry : asked) {
        const std::optional<QString> value = SettingValue(*settings, *entry);
        // A setting the files lack is skipped here. It becomes an error only when names were asked
        // for, so a full listing leaves such settings out without failing.
        if (!value) {
            missing << entry->name;
            continue;
        }
        // Passwords are left out of both outputs unless --show-passwords is given. Their names go
        // under "hidden", and the stderr note appears only when names were asked for.
        if (entry->kind == SettingKind::Password && !m_request.showPasswords) {
            hidden.append(entry->name);
            continue;
        }
        values.insert(entry->name, *value);
        // Text output escapes list files onto one line, so each setting stays "name=value"; the
        // JSON keeps the raw text.
        m_report.line(entry->name + QLatin1Char('=') +
                      (entry->kind == SettingKind::ListFile ? escapedList(*value) : *value));
    }
    m_report.field(QStringLiteral("settings"), values);
    m_report.field(QStringLiteral("seriesName"), settings->seriesName);
    if (!hidden.isEmpty()) {
        m_report.field(QStringLiteral("hidden"), hidden);
        if (!m_request.keys.isEmpty())
            m_report.tell(QString(), QStringLiteral("Passwords are left out; --show-passwords shows them."));
    }
    if (!missing.isEmpty() && !m_request.keys.isEmpty()) {
        m_report.field(QStringLiteral("missing"), QJsonArray::fromStringList(missing));
        return m_report.fail(server->errorTitle(),
                             Error{QStringLiteral("Server QZ %1: the files on the game host hold no %2.")
                                       .arg(server->n, missing.join(QStringLiteral(", "))),
                                   ErrorKind::FileMissing},
                             ExitFailed);
    }
    return ExitOk;
}

// Assignments are checked before unlocking, and list values are unescaped, so a list printed by
// get can be given back to set unchanged.
int ServerCommands::set()
{
    QList<SettingChange> changes;
    for (const auto& [name, text] : m_request.assignments) {
        const SettingEntry* entry = SettingNamed(name);
        if (!entry)
            return m_report.fail(QString(), unknownSetting(name), ExitBadInput);
        changes.append({entry->name, entry->kind == SettingKind::ListFile ? unescapedList(text) : text});
    }

    int failed = ExitOk;
    const std::optional<ServerAndFlags> now = unlockAndReadFlags(failed);
    if (!now)
        return failed;
    const UnlockedServer* const server = &now->server;
    const FlagReading* const reading = &now->flags;
    // The panel takes changes only while the server is closed and may be opened and closed.
    if (reading->state == ServerState::Error)
        return ExitFailed;
    // Writing is refused when opening and closing are disabled, or when the server is not closed.
    if (Status locked = settingsLocked(*server, *reading); !locked)
        return m_report.fail(server->errorTitle(), locked.error(), ExitBadInput);

    LoadedSettings loaded;
    const std::optional<ServerSettings> settings = loadSettings(*server, loaded, failed);
    if (!settings)
        return failed;
    HistoryStore store;
    SaveRecorder recorder(store, m_session.keys());
    if (!changeAndSave(*server, *settings, changes, loaded, recorder, failed))
        return failed;
    QJsonArray names;
    // "changed" lists the names in the order given, repeats included, and only once the save has
    // succeeded.
    for (const SettingChange& change : changes)
        names.append(change.name);
    m_report.field(QStringLiteral("changed"), names);
    return ExitOk;
}

// The disabled check runs first, so its message wins when both conditions hold. Any reading other
// than Closed, Unknown included, is refused with the "is open" message.
Status ServerCommands::settingsLocked(const UnlockedServer& server, const FlagReading& reading) const
{
    if (OpenCloseDisabled(server.entry))
        return Error{QStringLiteral("Server QZ %1: %2, so its settings are locked.")
                         .arg(server.n, OpenCloseDisabledMessage()),
                     ErrorKind::BadValue};
    if (reading.state != ServerState::Closed)
        return Error{
            QStringLiteral("Server QZ %1 is open: its settings can be changed only while it is closed.")
                .arg(server.n),
            ErrorKind::BadValue};
    return {};
}

} // namespace tollvex
