/*
 * Helpers for the tollvex command-line tests. The constructor makes a scratch folder in a
 * temporary directory, and start() then runs the FTP server and writes the directory file and a
 * settings file naming the sites and that folder; start() must come before any run. run() and
 * launch() start the program with an environment pointing only at those files, and run() collects
 * exit status and output into a CliRun. loggedIn() and serverFiles() inspect the server side
 * afterwards.
 */
#include "tests/support/cli_support.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>

#include <unistd.h>

namespace tollvex::testing {

std::string Describe(const CliRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\nout: " + run.out.toStdString() +
           "\nerr: " + run.err.toStdString();
}

QJsonObject CliRun::json() const
{
    // Output that is not a JSON object parses to a document whose object is empty.
    return QJsonDocument::fromJson(out).object();
}

CliSites::CliSites()
{
    // The scratch folder is made up front because the settings file names it as the scratch path.
    QDir(m_dir.path()).mkpath(QStringLiteral("scratch"));
}

::testing::AssertionResult CliSites::start()
{
    if (!m_sites.startServer())
        return ::testing::AssertionFailure()
               << "the FTP server did not start: " << m_sites.server().errorText().toStdString();
    ClientHarness::writeFile(m_sites.directorySite() + QStringLiteral("/privateftp/qzdata/qzdata.txt"),
                             m_sites.directoryText());
    writeConfig();
    return ::testing::AssertionSuccess();
}

void CliSites::writeConfig()
{
    const SiteAccount directory = m_sites.directoryAccount();
    // Each arg call fills the lowest remaining placeholders: host goes to %1 and port to %2. The
    // five-argument call fills %3 to %7 in order: user, password, scratch, user settings, then the
    // transfer lines. commandWait takes %8.
    const QString config =
        QStringLiteral("[directory]\nhost = %1\nport = %2\nuser = %3\npassword = %4\n"
                       "[transfer]\ntimeout = 10\n%7\n"
                       "[client]\ncommand_wait = %8\n"
                       "[paths]\nscratch = %5\nuser_settings = %6\n")
            .arg(directory.host)
            .arg(directory.port)
            .arg(directory.user, directory.password, m_dir.filePath(QStringLiteral("scratch")),
                 userSettingsFile(), transfer.join(QLatin1Char('\n')))
            .arg(commandWait);
    ClientHarness::writeFile(configFile(), config.toUtf8());
}

std::unique_ptr<QProcess> CliSites::launch(const QStringList& arguments, const std::optional<QString>& code)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited access code is removed so that only `code` decides whether one is set.
    environment.remove(QStringLiteral("TOLLVEX_ACCESS_CODE"));
    environment.insert(QStringLiteral("TOLLVEX_CONFIG"), configFile());
    // Data and state folders inside the temporary directory keep the program's writes out of the
    // real user folders.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
    if (code)
        environment.insert(QStringLiteral("TOLLVEX_ACCESS_CODE"), *code);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // A session of its own: no terminal to ask the code on, as under a timer.
    process->setChildProcessModifier([] { ::setsid(); });
    process->start(QStringLiteral(TOLLVEX_CLI_PROGRAM), arguments);
    return process;
}

CliRun CliSites::run(const QStringList& arguments, const std::optional<QString>& code)
{
    const std::unique_ptr<QProcess> process = launch(arguments, code);
    CliRun run;
    // The program gets 10 seconds to start and 60 to finish. Otherwise it is killed, reaped for up
    // to 5 seconds and reported with exit code -1.
    if (!process->waitForStarted(10000) || !process->waitForFinished(60000)) {
        process->kill();
        process->waitForFinished(5000);
        run.err = "tollvex did not finish";
        return run;
    }
    // A crash also reports -1 rather than an exit code that would be meaningless.
    run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.out = process->readAllStandardOutput();
    run.err = process->readAllStandardError();
    return run;
}

bool CliSites::loggedIn(const QString& user)
{
    // True when the server's command log holds "USER " followed by the user name.
    return m_sites.server().commandLog().contains(QStringLiteral("USER ") + user);
}

QMap<QString, QByteArray> CliSites::serverFiles(int number) const
{
    QMap<QString, QByteArray> files;
    // Both the control site and the game host are walked recursively, hidden files included, keyed
    // by full path.
    for (const QString& root : {m_sites.controlSite(number), m_sites.gameHost(number)}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, ClientHarness::readFile(path));
        }
    }
    return files;
}

} // namespace tollvex::testing
