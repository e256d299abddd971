// The updater against a real FTP download site.
#include "common/program_download.h"
#include "signing_key.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/test_ftp_server.h"
#include "updater/update_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace tollvex {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedMessageBoxes;
using testing::SigningKey;
using testing::TestFtpServer;

// Stand-ins for the client: each records in "ran.txt" of its working folder that it ran.
const QByteArray OldClient = QByteArrayLiteral("#!/bin/sh\necho old > ran.txt\n");
const QByteArray NewClient = QByteArrayLiteral("#!/bin/sh\n# the current client\necho new > ran.txt\n");

const RetryLimits Quick{3, 10ms};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray sha256File(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  Tollvex_Client.exe\n";
}

class UpdaterTest : public ::testing::Test {
public: // the rows of the failure table arrange it
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(siteFolder()));
        server.addAccount(QStringLiteral("qzcustomer"), QStringLiteral("mowlip"), siteHome.path(),
                          QStringLiteral("elr"));
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        config.download = {server.host(), server.port(), QStringLiteral("qzcustomer"),
                           QStringLiteral("mowlip")};
        config.tls = TlsMode::Off;
        config.transferTimeoutSeconds = 20;
    }

    QString siteFolder() const { return siteHome.filePath(QStringLiteral("privateftp/qzcustomer")); }
    QString onSite(const QString& name) const { return siteFolder() + QLatin1Char('/') + name; }
    QString client() const { return install.filePath(QStringLiteral("Tollvex_Client")); }

    void publish(const QByteArray& program)
    {
        writeFile(onSite(QStringLiteral("Tollvex_Client.exe")), program);
    }
    void placeOldClient()
    {
        writeFile(client(), OldClient);
        QFile::setPermissions(client(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The starter runs the program it is given, as the desktop would, and waits for it.
    Status update(RetryLimits limits = Quick)
    {
        UpdateRun run(
            config, boxes,
            [this](const QString& program, const QString& folder) {
                started.append(program);
                EXPECT_TRUE(QFileInfo(program).isExecutable());
                QProcess process;
                process.setWorkingDirectory(folder);
                process.start(program, {});
                EXPECT_TRUE(process.waitForFinished(-1));
                return Status{};
            },
            install.path(), limits);
        return run.run();
    }

    // What ran last from the install folder: "old", "new", or "" when nothing ran.
    QString whatRan() const
    {
        return QString::fromLatin1(readFile(install.filePath(QStringLiteral("ran.txt")))).trimmed();
    }

    // Files in the install folder other than the client and its record: leftovers of a download.
    QStringList leftovers() const
    {
        QStringList names =
            QDir(install.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Tollvex_Client"));
        names.removeAll(QStringLiteral("ran.txt"));
        return names;
    }

    void expectOldClientKept()
    {
        EXPECT_EQ(readFile(client()), OldClient);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(leftovers(), QStringList());
        QProcess old;
        old.setWorkingDirectory(install.path());
        old.start(client(), {});
        ASSERT_TRUE(old.waitForFinished(-1));
        EXPECT_EQ(whatRan(), QStringLiteral("old"));
    }

    void expectOneUpdaterMessage(const QString& fragment)
    {
        ASSERT_EQ(boxes.shown.size(), 1);
        const MessageBoxes::Message& shown = boxes.shown.first();
        EXPECT_EQ(shown.title, QStringLiteral("Updater"));
        EXPECT_EQ(shown.icon, MessageBoxes::Icon::None);
        EXPECT_EQ(shown.buttons, MessageBoxes::Buttons::Ok);
        EXPECT_TRUE(shown.text.contains(fragment)) << shown.text.toStdString();
        EXPECT_FALSE(shown.text.contains(QStringLiteral("mowlip"))) << shown.text.toStdString();
    }

    QTemporaryDir siteHome;
    QTemporaryDir install;
    TestFtpServer server;
    AppConfig config;
    ScriptedMessageBoxes boxes;
    QStringList started;
};

TEST_F(UpdaterTest, ReplacesTheClientAndStartsTheNewOne)
{
    placeOldClient();
    publish(NewClient);
    writeFile(onSite(QStringLiteral("Tollvex_Client.exe.sha256")), sha256File(NewClient));

    const Status outcome = update();

    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(started, QStringList{client()});
    EXPECT_EQ(readFile(client()), NewClient);
    EXPECT_EQ(whatRan(), QStringLiteral("new"));
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_TRUE(
        server.commandLog().contains(QStringLiteral("CWD /privateftp/qzcustomer/")) ||
        server.commandLog().join(QLatin1Char('\n')).contains(QStringLiteral("privateftp/qzcustomer")));
}

TEST_F(UpdaterTest, InstallsAndStartsTheClientWhenThereWasNone)
{
    publish(NewClient);
    ASSERT_TRUE(update().ok());
    EXPECT_EQ(readFile(client()), NewClient);
    EXPECT_EQ(whatRan(), QStringLiteral("new"));
}

TEST_F(UpdaterTest, WithAKeyStartsOnlyAProgramSignedByIt)
{
    const SigningKey key;
    const SigningKey stranger;
    config.updatePublicKey = key.rawBase64();
    const struct {
        const char* row;
        std::function<void(const QString& sigPath)> publishSignature;
        const char* error; // nullptr: updated
    } rows[] = {
        {"good signature", [&](const QString& path) { writeFile(path, key.sign(NewClient)); }, nullptr},
        {"signature of another key", [&](const QString& path) { writeFile(path, stranger.sign(NewClient)); },
         "does not carry a valid signature"},
        {"signature of another program", [&](const QString& path) { writeFile(path, key.sign(OldClient)); },
         "does not carry a valid signature"},
        {"no signature, a matching checksum",
         [&](const QString&) {
             writeFile(onSite(QStringLiteral("Tollvex_Client.exe.sha256")), sha256File(NewClient));
         },
         "Tollvex_Client.exe.sig could not be downloaded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        QFile::remove(onSite(QStringLiteral("Tollvex_Client.exe.sig")));
        QFile::remove(onSite(QStringLiteral("Tollvex_Client.exe.sha256")));
        QFile::remove(install.filePath(QStringLiteral("ran.txt")));
        boxes.shown.clear();
        started.clear();
        placeOldClient();
        publish(NewClient);
        row.publishSignature(onSite(QStringLiteral("Tollvex_Client.exe.sig")));

        const Status outcome = update();

        if (!row.error) {
            ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
            EXPECT_EQ(readFile(client()), NewClient);
            EXPECT_EQ(whatRan(), QStringLiteral("new"));
            continue;
        }
        EXPECT_FALSE(outcome.ok());
        expectOneUpdaterMessage(QString::fromLatin1(row.error));
        expectOldClientKept();
    }
}

struct FailedDownload {
    const char* name;
    std::function<void(UpdaterTest&)> arrange;
    const char* error;
};

class UpdaterFailureTest : public UpdaterTest, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(UpdaterFailureTest, KeepsTheOldClientSaysSoAndStartsNothing)
{
    placeOldClient();
    GetParam().arrange(*this);

    const Status outcome = update();

    EXPECT_FALSE(outcome.ok());
    expectOneUpdaterMessage(QString::fromLatin1(GetParam().error));
    expectOneUpdaterMessage(QStringLiteral("was not changed"));
    expectOldClientKept();
}

INSTANTIATE_TEST_SUITE_P(
    Updater, UpdaterFailureTest,
    ::testing::Values(FailedDownload{"SiteUnreachable",
                                     [](UpdaterTest& t) {
                                         t.publish(NewClient);
                                         t.server.kill();
                                     },
                                     "could not be fetched from the download site"},
                      FailedDownload{"FileMissingThere", [](UpdaterTest&) {}, "could not be downloaded"},
                      FailedDownload{"EmptyFile", [](UpdaterTest& t) { t.publish(QByteArray()); },
                                     "is empty"},
                      FailedDownload{"ChecksumMismatch",
                                     [](UpdaterTest& t) {
                                         t.publish(NewClient);
                                         writeFile(t.onSite(QStringLiteral("Tollvex_Client.exe.sha256")),
                                                   sha256File(OldClient));
                                     },
                                     "does not match its checksum"}),
    [](const ::testing::TestParamInfo<FailedDownload>& info) { return std::string(info.param.name); });

// A file the rename cannot replace: a folder that holds a file stands where the client goes.
void blockTheClientPlace(const QString& client)
{
    ASSERT_TRUE(QDir().mkpath(client));
    writeFile(client + QStringLiteral("/busy"), "held");
}

TEST_F(UpdaterTest, RetriesAReplaceThatFailsForAWhile)
{
    publish(NewClient);
    blockTheClientPlace(client());
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, &release, [this] { QDir(client()).removeRecursively(); });
    release.start(100ms);

    const Status outcome = update({100000, 5ms});

    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(readFile(client()), NewClient);
    EXPECT_EQ(whatRan(), QStringLiteral("new"));
}

TEST_F(UpdaterTest, WaitsForAFolderThatIsNotWritableForAWhile)
{
    if (geteuid() == 0)
        GTEST_SKIP()
            << "the administrator writes into read-only folders; the blocked replace above covers the retry";
    placeOldClient();
    publish(NewClient);
    const QFile::Permissions writable = QFile::permissions(install.path());
    QFile::setPermissions(install.path(), QFile::ReadOwner | QFile::ExeOwner);
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, &release,
                     [&] { QFile::setPermissions(install.path(), writable); });
    release.start(100ms);

    const Status outcome = update({100000, 5ms});

    QFile::setPermissions(install.path(), writable);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_EQ(readFile(client()), NewClient);
    EXPECT_EQ(whatRan(), QStringLiteral("new"));
}

TEST_F(UpdaterTest, GivesUpOnAReplaceThatNeverSucceeds)
{
    publish(NewClient);
    blockTheClientPlace(client());

    const Status outcome = update({4, 5ms});

    EXPECT_FALSE(outcome.ok());
    expectOneUpdaterMessage(QStringLiteral("could not take the place of"));
    expectOneUpdaterMessage(QStringLiteral("tried again for 0.015 seconds"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(readFile(client() + QStringLiteral("/busy")), QByteArray("held"));
    EXPECT_EQ(leftovers(), QStringList());
}

// The client's hand-over fetches the updater from the directory site the same way.
TEST_F(UpdaterTest, HandOverFetchesAVerifiedUpdater)
{
    const SigningKey key;
    config.updatePublicKey = key.writePem(install.filePath(QStringLiteral("release.pub.pem")));
    const QByteArray updater = QByteArrayLiteral("#!/bin/sh\necho updater\n");
    writeFile(onSite(QStringLiteral("updater.exe")), updater);
    writeFile(onSite(QStringLiteral("updater.exe.sig")), key.sign(updater));
    const QString local = ProgramPath(install.path(), QStringLiteral("updater"));
    writeFile(local, "an older updater");

    FtpChannel channel;
    channel.setTlsMode(TlsMode::Off);
    channel.setUrl(server.url(QStringLiteral("qzcustomer"), QStringLiteral("mowlip")));
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("cd /privateftp/qzcustomer/")).ok());
    const Status fetched = DownloadProgram(channel, QStringLiteral("updater.exe"), local, config);

    ASSERT_TRUE(fetched.ok()) << fetched.error().message.toStdString();
    EXPECT_EQ(readFile(local), updater);
    EXPECT_TRUE(QFileInfo(local).isExecutable());

    QFile::remove(onSite(QStringLiteral("updater.exe.sig")));
    writeFile(local, "an older updater");
    const Status unsigned_ = DownloadProgram(channel, QStringLiteral("updater.exe"), local, config);
    ASSERT_FALSE(unsigned_.ok());
    EXPECT_TRUE(unsigned_.error().message.contains(QStringLiteral("updater.exe.sig")));
    EXPECT_EQ(readFile(local), QByteArray("an older updater"));
}

} // namespace
} // namespace tollvex
