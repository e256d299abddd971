#pragma once

#include "platform/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tollvex {

// The exit codes of `tollvex`.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitBadInput = 2, ExitWrongCode = 3 };

// What a command leaves for the person or the script that ran it: results on standard output
// (lines, or one JSON object with --json), messages on standard error, the exit code.
class CliReport {
public:
    explicit CliReport(bool json);

    // A result line, shown without --json.
    void line(const QString& text);
    // A field of the JSON object, shown with --json.
    void field(const QString& key, const QJsonValue& value);
    // A message as the client's message box says it: its title, then its text.
    void tell(const QString& title, const QString& message);
    // Says what went wrong (with --json also in the object) and returns `exitCode`.
    int fail(const QString& title, const Error& error, int exitCode);

    // Writes the results; returns `exitCode`.
    int finish(int exitCode);

private:
    bool m_json;
    QStringList m_lines;
    QJsonObject m_object;
};

// "SiteUnreachable", "AccessCodeWrong", …: a kind as the JSON object names it.
QString ErrorKindName(ErrorKind kind);

} // namespace tollvex
