// The client program itself, run as the desktop runs it: from some folder, ended by a signal
// or killed. What it leaves on the customer's disk is checked from outside.
#include "tests/support/test_ftp_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace tollvex::testing {
namespace {

// Missing or unreadable files read as empty, so the /proc row compares empty with empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first. A file that cannot be opened is left unwritten, with no
    // report.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QStringList entriesIn(const QString& folder, const QStringList& names = {})
{
    // Hidden and system entries are counted and names are sorted, so two listings are equal only
    // when the folder holds the same names. `names` are wildcard filters, and none means all.
    return QDir(folder).entryList(
        names, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

bool waitFor(const std::function<bool()>& done)
{
    // Polls every 10 ms for up to 20 s. The final call lets a condition met right at the deadline
    // still count.
    const QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(10);
    return done();
}

// True once the process catches `signal`: the client sets that up when its start-up is through.
bool catches(qint64 pid, int signal)
{
    for (const QByteArray& line : readFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        // SigCgt is a hexadecimal mask with bit n-1 set for each caught signal n. SIGTERM is 15,
        // so bit 14: "0000000000004000" gives 0x4000 >> 14 = 1.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    // A status that cannot be read, as when the process is gone, counts as not catching.
    return false;
}

// A directory site with one server, the settings that point the client at it, and the
// folders a user's session gives a program.
class ClientProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The site holds the directory layout the client reads: a header line, then 1452, then one
        // server record.
        writeFile(root.filePath(QStringLiteral("dir/privateftp/qzdata/qzdata.txt")),
                  "Tollvex server directory\r\n1452\r\n"
                  "12,\"c\",\"y\",\"y\",16,8,\"ftp://a@127.0.0.1:1/\",\"ftp://b@127.0.0.1:1/\",\"f\"\r\n");
        server.addAccount(QStringLiteral("qzdata"), QStringLiteral("dir-secret"),
                          root.filePath(QStringLiteral("dir")));
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        QDir().mkpath(scratch());
        // The configuration is written after the server has started, because only then is its port
        // known. The first .arg fills %1 with the port, and the three-string .arg fills %2 to %4.
        writeFile(root.filePath(QStringLiteral("Tollvex.conf")),
                  QStringLiteral("[directory]\nhost=127.0.0.1\nport=%1\nuser=qzdata\npassword=dir-secret\n"
                                 "[transfer]\ntls=off\ntimeout=10\n"
                                 "[paths]\nscratch=%2\nuser_settings=%3\ninstall=%4\n")
                      .arg(server.port())
                      .arg(scratch(), root.filePath(QStringLiteral("user-settings.ini")),
                           root.filePath(QStringLiteral("programs")))
                      .toUtf8());
    }

    void TearDown() override
    {
        // Kills whatever is still running, so a failed test leaves no client behind. Waiting reaps
        // each one before the temporary folder goes.
        for (auto& process : processes) {
            process->kill();
            process->waitForFinished();
        }
    }

    QString scratch() const { return root.filePath(QStringLiteral("scratch")); }
    QString report() const
    {
        // This lies under the XDG_STATE_HOME that start() sets, so the version report is looked
        // for inside root.
        return root.filePath(QStringLiteral("state/Brellick Software/Tollvex_Client/version.txt"));
    }

    // Starts the client from `folder` and waits until its start-up is through.
    QProcess* start(const QString& folder)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Every path the client uses moves into root: configuration, home and state. offscreen
        // lets it run without a display.
        environment.insert(QStringLiteral("TOLLVEX_CONFIG"), root.filePath(QStringLiteral("Tollvex.conf")));
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder);
        // The client's output goes to the test's own output.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(TOLLVEX_CLIENT_PROGRAM), {});
        processes.push_back(std::move(process));
        QProcess* started = processes.back().get();
        EXPECT_TRUE(started->waitForStarted());
        // Earlier downloads are counted first, so a second or third start must fetch the directory
        // again to count as started.
        const qsizetype downloads =
            server.commandLog().count(QStringLiteral("RETR /privateftp/qzdata/qzdata.txt"));
        EXPECT_TRUE(waitFor([&] {
            return server.commandLog().count(QStringLiteral("RETR /privateftp/qzdata/qzdata.txt")) >
                   downloads;
        })) << "the client stopped before it read the server directory";
        // Until SIGTERM is caught, its default action would end the process untidily, so the test
        // waits for the handler first.
        EXPECT_TRUE(waitFor([&] { return catches(started->processId(), SIGTERM); }))
            << "the client never got through its start-up";
        return started;
    }

    QTemporaryDir root;
    TestFtpServer server;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ClientProgram, LeavesTheFolderItStartsFromAloneWhateverItHolds)
{
    // The start folders are /proc, which the client cannot write, a folder with the customer's own
    // version.txt, and one whose version.txt is a link to a file that does not exist.
    const struct {
        const char* name;
        std::function<QString(const QString& root)> prepare; // returns the folder to start from
    } rows[] = {{"a_folder_it_cannot_write", [](const QString&) { return QStringLiteral("/proc"); }},
                {"a_version_txt_of_the_customer",
                 [](const QString& root) {
                     writeFile(root + QStringLiteral("/customer/version.txt"),
                               "the customer's own version.txt");
                     return root + QStringLiteral("/customer");
                 }},
                {"a_version_txt_linking_to_nowhere", [](const QString& root) {
                     QDir().mkpath(root + QStringLiteral("/linked"));
                     // Writing through this dangling link would create missing.txt, which is why
                     // that name is among those compared.
                     QFile::link(QStringLiteral("missing.txt"), root + QStringLiteral("/linked/version.txt"));
                     return root + QStringLiteral("/linked");
                 }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The report is removed so the line count below sees only this start's report.
        QFile::remove(report());
        const QString folder = row.prepare(root.path());
        // What a version report written there would have left; /proc changes all the time.
        const QStringList reportNames{QStringLiteral("*version*"), QStringLiteral("missing.txt")};
        const QStringList before = entriesIn(folder, reportNames);
        const QByteArray customers = readFile(folder + QStringLiteral("/version.txt"));

        QProcess* client = start(folder);
        ASSERT_TRUE(client);
        // A fresh report has two CRLF-ended lines.
        EXPECT_EQ(readFile(report()).count("\r\n"), 2);
        EXPECT_EQ(entriesIn(folder, reportNames), before);
        EXPECT_EQ(readFile(folder + QStringLiteral("/version.txt")), customers);

        // A request to end, as the session sends when it closes: the client tidies up.
        ASSERT_EQ(::kill(static_cast<pid_t>(client->processId()), SIGTERM), 0);
        ASSERT_TRUE(client->waitForFinished());
        EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
        // Tidying on SIGTERM leaves the scratch folder empty.
        EXPECT_EQ(entriesIn(scratch()), QStringList{});
    }
}

TEST_F(ClientProgram, TheNextStartRemovesWhatAKilledClientLeftButNotWhatARunningOneUses)
{
    // All three clients start from root, and each adds its own folder and lock file to the scratch
    // folder.
    QProcess* killed = start(root.path());
    const QStringList left = entriesIn(scratch());
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString(); // its folder and its lock file
    QProcess* running = start(root.path());
    const QStringList both = entriesIn(scratch());
    ASSERT_EQ(both.size(), 4) << both.join(u' ').toStdString();

    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    // SIGKILL cannot be caught, so the killed client's two entries stay until another start
    // removes them.
    ASSERT_TRUE(killed->waitForFinished());
    EXPECT_EQ(entriesIn(scratch()), both) << "a killed client tidies nothing";
    QProcess* next = start(root.path());
    QStringList after = entriesIn(scratch());
    // The third start removes both entries the killed client left and keeps both of the running
    // client's. It adds its own two, so four remain.
    for (const QString& name : left)
        EXPECT_FALSE(after.contains(name)) << name.toStdString();
    for (const QString& name : both) {
        if (!left.contains(name)) {
            EXPECT_TRUE(after.contains(name)) << name.toStdString();
        }
    }
    EXPECT_EQ(after.size(), 4) << after.join(u' ').toStdString();

    for (QProcess* client : {running, next}) {
        ::kill(static_cast<pid_t>(client->processId()), SIGTERM);
        ASSERT_TRUE(client->waitForFinished());
    }
    // Both survivors end on SIGTERM, and nothing is left.
    EXPECT_EQ(entriesIn(scratch()), QStringList{});
}

} // namespace
} // namespace tollvex::testing
