#pragma once

#include "tests/support/workflow_support.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace tollvex::testing {

// How one run of tollvex ended.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // The JSON object a --json run printed; empty when there is none.
    QJsonObject json() const;
};

// A run as a failed expectation shows it: exit status, standard output and standard error.
std::string Describe(const CliRun& run);

// The hosting service's sites on the real FTP server (a ClientHarness without its window), a
// settings file naming them, and tollvex run as a process with no terminal to ask on.
class CliSites {
public:
    CliSites();

    ClientHarness& sites() { return m_sites; }
    // Lines of the settings file's [transfer] section; "tls = off" unless they say otherwise.
    QStringList transfer{QStringLiteral("tls = off")};
    // Starts the FTP server and writes the directory and the settings file.
    ::testing::AssertionResult start();
    // Writes the settings file anew, e.g. after `transfer` changed.
    void writeConfig();

    // The settings file's wait after an open or close request, in seconds.
    double commandWait = 0.3;

    // Runs tollvex; `code`, when set, goes in TOLLVEX_ACCESS_CODE.
    CliRun run(const QStringList& arguments, const std::optional<QString>& code = std::nullopt);
    // Starts tollvex without waiting for it.
    std::unique_ptr<QProcess> launch(const QStringList& arguments, const std::optional<QString>& code);

    QString configFile() const { return m_dir.filePath(QStringLiteral("Tollvex.conf")); }
    QString userSettingsFile() const { return m_dir.filePath(QStringLiteral("user-settings.ini")); }
    QString folder() const { return m_dir.path(); }
    // The commands the FTP server has seen that log in as `user`.
    bool loggedIn(const QString& user);
    // Every file of the server's control site and game host with its bytes.
    QMap<QString, QByteArray> serverFiles(int number) const;

private:
    QTemporaryDir m_dir;
    ClientHarness m_sites;
};

} // namespace tollvex::testing
