// The save history of a server, kept on this computer, as the window's History shows it.
#include "server_commands.h"

#include "client/history/entry_changes.h"
#include "client/history/history_restore.h"
#include "client/history/history_store.h"

#include <QJsonArray>

namespace tollvex {

namespace {

// Every line gets its number, text and line end in the JSON, whether or not its line end changed.
// An empty list gives an empty array.
QJsonArray linesJson(const QList<ChangedLine>& lines)
{
    QJsonArray array;
    for (const ChangedLine& line : lines)
        array.append(QJsonObject{{QStringLiteral("line"), line.number},
                                 {QStringLiteral("text"), line.text},
                                 {QStringLiteral("lineEnd"), line.lineEnd}});
    return array;
}

// "[CR LF]" where a line's end changed: the text alone would not show it.
QString lineText(const ChangedLine& line)
{
    // The sign is added only when the line end changed, so lines whose end stayed the same show
    // their plain text.
    return line.lineEndChanged ? line.text + QLatin1Char(' ') + LineEndSign(line.lineEnd) : line.text;
}

} // namespace

// Lists the unlocked server's entries from the local store, one tab-separated text line per entry,
// and the same values as objects under "entries". A store failure ends with ExitFailed before
// anything is listed.
int ServerCommands::history()
{
    int failed = ExitOk;
    // The history holds passwords: it is shown only for a server unlocked by its code.
    const std::optional<UnlockedServer> server = unlock(failed);
    if (!server)
        return failed;
    const HistoryStore store;
    const Result<QList<HistoryEntry>> listed = store.list(server->n);
    if (!listed)
        return m_report.fail(server->historyTitle(), listed.error(), ExitFailed);
    QJsonArray entries;
    for (const HistoryEntry& entry : listed.value()) {
        // A damaged entry gets an empty date and request. Its what and keys columns are still
        // filled, and every text line keeps five tab-separated columns.
        const QString date = entry.damage.isEmpty() ? EntryDateText(entry) : QString();
        const QString request = entry.damage.isEmpty() ? EntryRequestText(entry) : QString();
        m_report.line(
            QStringList{entry.id, date, EntryWhatText(entry, listed.value()), EntryKeysText(entry), request}
                .join(QLatin1Char('\t')));
        entries.append(
            QJsonObject{{QStringLiteral("entry"), entry.id},
                        {QStringLiteral("date"), date},
                        {QStringLiteral("what"), EntryWhatText(entry, listed.value())},
                        {QStringLiteral("keysChanged"), QJsonArray::fromStringList(entry.changedKeys)},
                        {QStringLiteral("request"), request}});
    }
    // The field is set even when there are no entries, so JSON readers always find an array.
    m_report.field(QStringLiteral("entries"), entries);
    return ExitOk;
}

// Matches the typed entry against the listed ids, either exactly or by number. For example, "42"
// gives 42, and "000042".toInt() is also 42, so they match. The loop does not stop at a match, so
// if several ids match, the last one listed wins. On failure it sets `failed` through
// m_report.fail and returns nullopt.
std::optional<HistoryEntry> ServerCommands::historyEntry(const UnlockedServer& server,
                                                         const HistoryStore& store, int& failed)
{
    const QString title = server.historyTitle();
    // "42" names the entry the history lists as "000042".
    const Result<QList<HistoryEntry>> listed = store.list(server.n);
    if (!listed) {
        failed = m_report.fail(title, listed.error(), ExitFailed);
        return std::nullopt;
    }
    bool isNumber = false;
    // If the typed text is not a number, isNumber stays false and only an exact id match counts.
    const int wanted = m_request.entry.toInt(&isNumber);
    QString id;
    for (const HistoryEntry& entry : listed.value()) {
        if (entry.id == m_request.entry || (isNumber && entry.id.toInt() == wanted))
            id = entry.id;
    }
    if (id.isEmpty()) {
        failed = m_report.fail(
            title,
            Error{QStringLiteral("Server QZ %1 has no history entry %2 on this computer; tollvex history %1 "
                                 "lists them.")
                      .arg(server.n, m_request.entry.left(40)),
                  ErrorKind::BadValue},
            ExitBadInput);
        return std::nullopt;
    }
    // The list only names the entry; read() fetches its contents by that id.
    const Result<HistoryEntry> entry = store.read(server.n, id);
    if (!entry) {
        failed = m_report.fail(title, entry.error(), ExitFailed);
        return std::nullopt;
    }
    // The JSON records the full id that matched, not the text that was typed.
    m_report.field(QStringLiteral("entry"), id);
    return entry.value();
}

// For each changed file it prints "--- name", the file's note if any, then for each block its
// removed lines as "-N: text" followed by its added lines as "+N: text". "files" mirrors this in
// JSON.
int ServerCommands::diff()
{
    int failed = ExitOk;
    const std::optional<UnlockedServer> server = unlock(failed);
    if (!server)
        return failed;
    const HistoryStore store;
    const std::optional<HistoryEntry> entry = historyEntry(*server, store, failed);
    if (!entry)
        return failed;
    QJsonArray files;
    const QList<FileChanges> changes = EntryChanges(*entry);
    // With no changes the text output says so, while the JSON still gets an empty "files" array.
    if (changes.isEmpty())
        m_report.line(QStringLiteral("This save changed nothing."));
    for (const FileChanges& file : changes) {
        m_report.line(QStringLiteral("--- ") + ServerFileName(file.file));
        if (!file.note.isEmpty())
            m_report.line(file.note);
        QJsonArray blocks;
        for (const ChangeBlock& block : file.blocks) {
            for (const ChangedLine& line : block.removed)
                m_report.line(QStringLiteral("-%1: %2").arg(line.number).arg(lineText(line)));
            for (const ChangedLine& line : block.added)
                m_report.line(QStringLiteral("+%1: %2").arg(line.number).arg(lineText(line)));
            blocks.append(QJsonObject{{QStringLiteral("removed"), linesJson(block.removed)},
                                      {QStringLiteral("added"), linesJson(block.added)}});
        }
        files.append(QJsonObject{{QStringLiteral("file"), ServerFileName(file.file)},
                                 {QStringLiteral("note"), file.note},
                                 {QStringLiteral("blocks"), blocks}});
    }
    m_report.field(QStringLiteral("files"), files);
    return ExitOk;
}

// The steps run in this order: unlock, resolve the entry, read the flags, check RestoreRefusal,
// load the settings, then restore. Each step can end the command before the game host's files are
// touched.
int ServerCommands::restore()
{
    int failed = ExitOk;
    std::optional<UnlockedServer> server = unlock(failed);
    if (!server)
        return failed;
    HistoryStore store;
    const std::optional<HistoryEntry> entry = historyEntry(*server, store, failed);
    if (!entry)
        return failed;
    // As in the window: only while the server is closed and its settings may be changed.
    const std::optional<FlagReading> reading = readFlags(*server, failed);
    if (!reading)
        return failed;
    using State = RestoreConditions::ServerState;
    // Only Closed and Open carry over. Any other reading, Error included, becomes Unknown. The
    // third value holds whether opening and closing are allowed for this server.
    RestoreConditions conditions{server->n,
                                 reading->state == ServerState::Closed ? State::Closed
                                 : reading->state == ServerState::Open ? State::Open
                                                                       : State::Unknown,
                                 !OpenCloseDisabled(server->entry)};
    const QString title = server->historyTitle();
    // A refusal when the flags could not be read exits with ExitFailed. Any other refusal exits
    // with ExitBadInput.
    if (const std::optional<QString> refused = RestoreRefusal(conditions))
        return m_report.fail(title, Error{*refused, ErrorKind::BadValue},
                             reading->state == ServerState::Error ? ExitFailed : ExitBadInput);
    // The loaded files go into the RestoreTarget through LoadedFiles(loaded), so loading must come
    // before RestoreEntry.
    LoadedSettings loaded;
    if (!loadSettings(*server, loaded, failed))
        return failed;

    progress(QStringLiteral("Wait...."));
    SaveRecorder recorder(store, m_session.keys());
    const Status restored =
        RestoreEntry(m_session.settings(), RestoreTarget{server->n, m_session.scratch(), LoadedFiles(loaded)},
                     *entry, recorder);
    // The recorder's warning is told before the result is checked, so it reaches stderr even when
    // the restore fails.
    const QString warning = recorder.takeWarning();
    if (!warning.isEmpty())
        m_report.tell(title, warning);
    if (!restored)
        return m_report.fail(title, restored.error(), ExitFailed);
    // The recorder holds an entry only if the restore was recorded. Its id then goes into
    // "restoreEntry".
    if (recorder.entry())
        m_report.field(QStringLiteral("restoreEntry"), recorder.entry()->id);
    return ExitOk;
}

} // namespace tollvex
