#include "server_directory.h"

#include <QStringList>

namespace tollvex {

namespace {

constexpr int FieldsPerRecord = 9;
constexpr int MaxServers = ServerDirectorySlots - 1;

const char* const FieldNames[FieldsPerRecord] = {
    "server number",        "access code",          "open/close flag",
    "open-server flag",     "private player limit", "public player limit",
    "control site address", "game host address",    "folder"};

struct Field {
    QString text;
    int line = 0;
};

// Splits the text after line 1 into fields: commas and line ends (CR LF, LF or CR)
// separate them, spaces before a field are skipped, double quotes enclose a field that may
// hold commas. A blank line gives no field; whatever follows the last field is ignored
// when it is only spaces and line ends.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& text)
        : m_text(text)
    {
        skipFirstLine();
    }

    int line() const { return m_line; }

    // True when only spaces and line ends are left. A comma always has a field behind it,
    // an empty one at the end of the text included.
    bool atEnd()
    {
        if (m_afterComma)
            return false;
        qsizetype p = m_pos;
        while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t' || isLineEnd(m_text[p])))
            ++p;
        return p >= m_text.size();
    }

    Result<Field> next()
    {
        skipBlankLines();
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        Field field{{}, m_line};
        if (m_pos < m_text.size() && m_text[m_pos] == '"') {
            const qsizetype close = m_text.indexOf('"', m_pos + 1);
            if (close < 0)
                return Error{QStringLiteral("line %1: a quoted field has no closing quote").arg(m_line)};
            field.text = decode(m_text.mid(m_pos + 1, close - m_pos - 1));
            m_line += static_cast<int>(m_text.mid(m_pos, close - m_pos).count('\n'));
            m_pos = close + 1;
            while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
                ++m_pos;
            if (m_pos < m_text.size() && m_text[m_pos] != ',' && !isLineEnd(m_text[m_pos])) {
                return Error{QStringLiteral("line %1: unexpected text after the closing quote of a field")
                                 .arg(m_line)};
            }
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != ',' && !isLineEnd(m_text[m_pos]))
                ++m_pos;
            field.text = decode(m_text.mid(start, m_pos - start)).trimmed();
        }
        consumeDelimiter();
        return field;
    }

private:
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
    static QString decode(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

    void skipFirstLine()
    {
        while (m_pos < m_text.size() && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        skipLineEnd();
    }

    // One line end: CR LF, LF or CR.
    bool skipLineEnd()
    {
        if (m_pos >= m_text.size() || !isLineEnd(m_text[m_pos]))
            return false;
        if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
        return true;
    }

    void skipBlankLines()
    {
        while (m_atLineStart && skipLineEnd()) {
        }
    }

    void consumeDelimiter()
    {
        m_afterComma = m_pos < m_text.size() && m_text[m_pos] == ',';
        if (m_afterComma) {
            ++m_pos;
            m_atLineStart = false;
        } else {
            m_atLineStart = skipLineEnd();
        }
    }

    const QByteArray& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    bool m_atLineStart = true;
    bool m_afterComma = false;
};

// The conversion to a number stops at a NUL as at the end of the text, so "1", NUL, "2"
// would read as 1: a field that holds one is no number.
bool HoldsNul(const QString& text)
{
    return text.contains(QChar(u'\0'));
}

Error fieldError(int record, int field, int line, const QString& what)
{
    return Error{QStringLiteral("The server directory qzdata.txt, line %1, server %2, field %3 (%4): %5.")
                     .arg(line)
                     .arg(record)
                     .arg(field)
                     .arg(QString::fromLatin1(FieldNames[field - 1]), what)};
}

Result<DirectoryFile> readDirectory(const QByteArray& text);

} // namespace

bool DirectoryVersionMatches(const QString& version, bool* isNumber)
{
    bool ok = false;
    const qlonglong value = version.trimmed().toLongLong(&ok);
    ok = ok && !HoldsNul(version);
    if (isNumber)
        *isNumber = ok;
    return ok && value == RequiredDirectoryVersion;
}

QString ServerListItem(std::int16_t number)
{
    // A number that is not negative takes a space where a minus sign would stand.
    return QStringLiteral("Server QZ") + (number >= 0 ? QStringLiteral(" ") : QString()) +
           QString::number(number);
}

Result<DirectoryFile> ReadServerDirectory(const QByteArray& text)
{
    Result<DirectoryFile> read = readDirectory(text);
    if (!read)
        return Error{read.error().message, ErrorKind::BadValue};
    return read;
}

namespace {

Result<DirectoryFile> readDirectory(const QByteArray& text)
{
    FieldReader reader(text);
    if (reader.atEnd())
        return Error{QStringLiteral("The server directory qzdata.txt ends before its format version.")};
    Result<Field> version = reader.next();
    if (!version)
        return Error{QStringLiteral("The server directory qzdata.txt, %1.").arg(version.error().message)};

    DirectoryFile file;
    file.version = version.value().text;
    bool isNumber = false;
    DirectoryVersionMatches(file.version, &isNumber);
    if (!isNumber) {
        return Error{
            QStringLiteral("The server directory qzdata.txt, line %1: the format version \"%2\" is not a "
                           "number.")
                .arg(version.value().line)
                .arg(file.version.left(40))};
    }
    if (!DirectoryVersionMatches(file.version))
        return file; // a directory of another format: the caller hands over to the updater

    while (!reader.atEnd()) {
        const int record = static_cast<int>(file.servers.size()) + 1;
        if (record > MaxServers) {
            return Error{
                QStringLiteral("The server directory qzdata.txt, line %1: it lists more than %2 servers.")
                    .arg(reader.line())
                    .arg(MaxServers)};
        }
        QStringList fields;
        int numberLine = reader.line();
        int lastLine = reader.line();
        for (int f = 1; f <= FieldsPerRecord; ++f) {
            if (reader.atEnd()) {
                return fieldError(
                    record, f, lastLine,
                    QStringLiteral("the file ends inside this server's record, which needs %1 fields")
                        .arg(FieldsPerRecord));
            }
            Result<Field> field = reader.next();
            if (!field)
                return Error{
                    QStringLiteral("The server directory qzdata.txt, %1.").arg(field.error().message)};
            if (f == 1)
                numberLine = field.value().line;
            lastLine = field.value().line;
            fields << field.value().text;
        }
        bool ok = false;
        const int number = fields[0].toInt(&ok);
        if (!ok || HoldsNul(fields[0]) || number < -32768 || number > 32767) {
            return fieldError(
                record, 1, numberLine,
                QStringLiteral("\"%1\" is not a whole number from -32768 to 32767").arg(fields[0].left(40)));
        }
        ServerEntry entry;
        entry.number = static_cast<std::int16_t>(number);
        entry.accessCode = fields[1];
        entry.closeStartFlag = fields[2];
        entry.openServerFlag = fields[3];
        entry.maxPlayersPrivate = fields[4];
        entry.maxPlayersPublic = fields[5];
        entry.controlUrl = fields[6];
        entry.settingsUrl = fields[7];
        entry.folderPath = fields[8];
        file.servers.append(entry);
    }
    return file;
}

} // namespace

} // namespace tollvex
