/*
 * CliReport collects what a command leaves behind and writes it in one of two forms. line() and
 * field() only buffer results, while tell() writes to standard error at once. fail() tells the
 * error and also stores it as JSON fields. finish() writes the buffered lines, or the JSON object,
 * once and flushes both streams, so it comes last. Results added after it are not written by that
 * call.
 */
#include "cli_report.h"

#include <QJsonDocument>

#include <cstdio>

namespace tollvex {

namespace {

// The text goes out in the local 8-bit encoding with no newline added, so each caller appends its
// own.
void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

} // namespace

CliReport::CliReport(bool json)
    : m_json(json)
{
}

void CliReport::line(const QString& text)
{
    m_lines << text;
}

void CliReport::field(const QString& key, const QJsonValue& value)
{
    // QJsonObject::insert replaces the value of an existing key, so the last field with a given
    // key wins.
    m_object.insert(key, value);
}

void CliReport::tell(const QString& title, const QString& message)
{
    // The message boxes' two-line texts end their lines with CR LF.
    QString text = message;
    // Normalising to LF keeps stderr free of stray CR characters. For example, "a\r\nb" is written
    // as "a", a newline, then "b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // With an empty title only the message is written. Otherwise, for example, "History: text"
    // plus a newline.
    write(stderr, (title.isEmpty() ? text : title + QStringLiteral(": ") + text) + QLatin1Char('\n'));
}

int CliReport::fail(const QString& title, const Error& error, int exitCode)
{
    tell(title, error.message);
    // These fields show only with --json. Without it, the stderr line from tell() is the only
    // trace of the error.
    m_object.insert(QStringLiteral("error"), error.message);
    m_object.insert(QStringLiteral("errorKind"), ErrorKindName(error.kind));
    return exitCode;
}

int CliReport::finish(int exitCode)
{
    if (m_json) {
        // exitCode is inserted last, so it replaces any earlier field of that name.
        m_object.insert(QStringLiteral("exitCode"), exitCode);
        // Compact JSON keeps the whole object on one line of stdout.
        write(stdout,
              QString::fromUtf8(QJsonDocument(m_object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    } else {
        // Without --json the fields are dropped and only the buffered lines are written, each
        // ending in a newline.
        for (const QString& text : m_lines)
            write(stdout, text + QLatin1Char('\n'));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return exitCode;
}

// ErrorKind::Other, and any value not listed in the switch, fall through to "Other".
QString ErrorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::SiteUnreachable:
        return QStringLiteral("SiteUnreachable");
    case ErrorKind::LoginRefused:
        return QStringLiteral("LoginRefused");
    case ErrorKind::CertificateRefused:
        return QStringLiteral("CertificateRefused");
    case ErrorKind::CommandRefused:
        return QStringLiteral("CommandRefused");
    case ErrorKind::FileMissing:
        return QStringLiteral("FileMissing");
    case ErrorKind::TransferFailed:
        return QStringLiteral("TransferFailed");
    case ErrorKind::BadValue:
        return QStringLiteral("BadValue");
    case ErrorKind::AccessCodeWrong:
        return QStringLiteral("AccessCodeWrong");
    case ErrorKind::LocalFile:
        return QStringLiteral("LocalFile");
    case ErrorKind::Other:
        break;
    }
    return QStringLiteral("Other");
}

} // namespace tollvex
