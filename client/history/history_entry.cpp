/*
 * Turns a HistoryEntry into its description text and back. Each enum value maps to a fixed word
 * through a small table that is searched in order in both directions, and free-text values are
 * escaped so that every value stays on one line. EntryDescription writes "format=1" first and then
 * one key=value line per field. ReadEntryDescription fills an existing entry line by line, so
 * fields absent from the text keep whatever the caller set, and it refuses text that never names
 * its format.
 */
#include "history_entry.h"

#include <QList>

#include <utility>

namespace tollvex {

namespace {

// Pairs each enum value with its word; a linear search is enough for tables of at most four pairs.
template <typename E> struct Words {
    QList<std::pair<E, const char*>> pairs;

    // A value missing from the table gives an empty word, so its line is written as "key=".
    QByteArray word(E value) const
    {
        for (const auto& [v, w] : pairs) {
            if (v == value)
                return w;
        }
        return {};
    }
    // Matching is exact and case-sensitive; an unknown word yields nullopt, which the reader turns
    // into an error.
    std::optional<E> value(const QByteArray& word) const
    {
        for (const auto& [v, w] : pairs) {
            if (word == w)
                return v;
        }
        return std::nullopt;
    }
};

const Words<EntryKind> KindWords{{{EntryKind::Save, "save"}, {EntryKind::Restore, "restore"}}};
const Words<EntryOutcome> OutcomeWords{{{EntryOutcome::Interrupted, "interrupted"},
                                        {EntryOutcome::Complete, "complete"},
                                        {EntryOutcome::Partial, "partial"},
                                        {EntryOutcome::Failed, "failed"}}};
const Words<FileOutcome> FileWords{
    {{FileOutcome::NotSent, "not sent"}, {FileOutcome::Reached, "reached"}, {FileOutcome::Failed, "failed"}}};
const Words<OpenRequest> RequestWords{
    {{OpenRequest::None, "none"}, {OpenRequest::Sent, "open"}, {OpenRequest::Failed, "open failed"}}};

// A value stays on its line: backslash, CR and LF are written as \\, \r and \n.
QByteArray escaped(const QString& text)
{
    // Works on the UTF-8 bytes; the bytes of multi-byte characters never equal these ASCII codes,
    // so they pass through unchanged. Example: "a", LF, "b" becomes "a\nb" as four bytes.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

QString unescaped(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash as the very last byte is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Any other escaped character is taken literally, so two backslashes give one and "\x"
        // gives "x".
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(out);
}

Error malformed(const QByteArray& key, const QByteArray& value)
{
    // Only the first 40 bytes of the value are quoted, so a long bad line does not flood the
    // message.
    return Error{QStringLiteral("its description holds \"%1\" for %2.")
                     .arg(QString::fromUtf8(value.left(40)), QString::fromUtf8(key))};
}

} // namespace

QString EntryDateText(const HistoryEntry& entry)
{
    // Shown in local time, while the description stores UTC.
    return entry.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray EntryDescription(const HistoryEntry& entry)
{
    QByteArray text = "format=1\n";
    const auto line = [&text](const char* key, const QByteArray& value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("kind", KindWords.word(entry.kind));
    // Stored in UTC with milliseconds, so reading it back gives the same instant whatever the
    // local zone.
    line("date", entry.date.toUTC().toString(Qt::ISODateWithMs).toLatin1());
    line("server", escaped(entry.serverNumber));
    // Optional fields are written only when non-empty; the reader then leaves them as they were in
    // the entry it is given.
    if (!entry.restoredFrom.isEmpty())
        line("restored_from", escaped(entry.restoredFrom));
    line("outcome", OutcomeWords.word(entry.outcome));
    if (!entry.failure.isEmpty())
        line("failure", escaped(entry.failure));
    line("request", RequestWords.word(entry.request));
    // The reader splits on commas and drops empty parts, so an empty list comes back as an empty
    // list.
    line("changed", escaped(entry.changedKeys.join(QLatin1Char(','))));
    // One line per server file, keyed "file." plus the file's name.
    for (ServerFile file : AllServerFiles)
        line(("file." + ServerFileName(file).toLatin1()).constData(),
             FileWords.word(entry.fileOutcome(file)));
    return text;
}

// Keys it does not know are skipped, so a client still reads what a later one wrote.
Status ReadEntryDescription(const QByteArray& text, HistoryEntry& entry)
{
    bool sawFormat = false;
    // Empty lines, including the one after the final newline, are skipped.
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf('=');
        // indexOf gives -1 when there is no '=' and 0 when the line starts with one; both mean
        // there is no key.
        if (equals <= 0)
            return Error{QStringLiteral("its description has a line without a key.")};
        const QByteArray key = line.left(equals);
        // Everything after the first '=' is the value, so a value may itself contain '='.
        const QByteArray value = line.mid(equals + 1);
        if (key == "format") {
            // Only format 1 is understood; any other version is refused rather than read.
            if (value != "1")
                return malformed(key, value);
            sawFormat = true;
        } else if (key == "kind") {
            const auto kind = KindWords.value(value);
            if (!kind)
                return malformed(key, value);
            entry.kind = *kind;
        } else if (key == "date") {
            entry.date = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
            if (!entry.date.isValid())
                return malformed(key, value);
        } else if (key == "server") {
            entry.serverNumber = unescaped(value);
        } else if (key == "restored_from") {
            entry.restoredFrom = unescaped(value);
        } else if (key == "outcome") {
            const auto outcome = OutcomeWords.value(value);
            if (!outcome)
                return malformed(key, value);
            entry.outcome = *outcome;
        } else if (key == "failure") {
            entry.failure = unescaped(value);
        } else if (key == "request") {
            const auto request = RequestWords.value(value);
            if (!request)
                return malformed(key, value);
            entry.request = *request;
        } else if (key == "changed") {
            entry.changedKeys = unescaped(value).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (key.startsWith("file.")) {
            // The file name follows the five-character "file." prefix. Unlike unknown top-level
            // keys, an unknown file name is an error, as is an unknown outcome.
            const auto file = ServerFileNamed(QString::fromLatin1(key.mid(5)));
            const auto outcome = FileWords.value(value);
            if (!file || !outcome)
                return malformed(key, value);
            entry.setFileOutcome(*file, *outcome);
        }
    }
    // Checked after the loop, so the format line may stand anywhere, though EntryDescription puts
    // it first.
    if (!sawFormat)
        return Error{QStringLiteral("its description is empty or cut short.")};
    return {};
}

} // namespace tollvex
