// The updater against a real FTP download site, with releases signed by tools/release and
// real programs started as the desktop starts them.
#include "common/program_download.h"
#include "common/release_manifest.h"
#include "common/release_signature.h"
#include "tests/support/release_support.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/test_ftp_server.h"
#include "updater/update_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace tollvex {
namespace {

using namespace std::chrono_literals;
using testing::Release;
using testing::ReleaseKey;
using testing::ScriptedMessageBoxes;
using testing::StandInProgram;
using testing::TestFtpServer;

// The client's name on the download site. PublishRelease puts the ".release" manifest and the
// ".release.sig" signature beside it under this name.
const QString RemoteClient = QStringLiteral("Tollvex_Client.exe");
// Few attempts with short pauses, so that failing runs end quickly.
const RetryLimits Quick{3, 10ms};

// A file that is missing or cannot be opened reads as empty, so comparing it with the expected
// bytes fails instead of aborting.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE here ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Processes events until `done` holds; false when it did not within a generous while.
bool eventually(const std::function<bool()>& done)
{
    // Polls for up to 20 seconds and processes events for at most 20 ms each time. done() is
    // checked once more at the end, so a condition that became true right at the deadline still
    // counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Public, so that the parameter rows' lambdas can reach its members through an UpdaterTest
// reference.
class UpdaterTest : public ::testing::Test {
public: // the rows of the tables arrange it
    void SetUp() override
    {
        ASSERT_TRUE(key.ok()) << key.error().toStdString();
        ASSERT_TRUE(QDir().mkpath(siteFolder()));
        server.addAccount(QStringLiteral("qzcustomer"), QStringLiteral("mowlip"), siteHome.path(),
                          QStringLiteral("elr"));
        // startServer() sets the port once the server has one, so update() must run after
        // startServer().
        config.download = {QStringLiteral("127.0.0.1"), 0, QStringLiteral("qzcustomer"),
                           QStringLiteral("mowlip")};
        config.tls = TlsMode::Off;
        config.transferTimeoutSeconds = 20;
        // The updater trusts releases signed by `key`. Tests that need something else clear this
        // key or publish with another key.
        config.updatePublicKey = key.publicKey();
    }

    ::testing::AssertionResult startServer()
    {
        // A server that fails to start is reported with its own error text.
        if (!server.start())
            return ::testing::AssertionFailure() << server.errorText().toStdString();
        config.download.port = server.port();
        return ::testing::AssertionSuccess();
    }

    // SetUp creates this folder. It is where the qzcustomer account's files live on the site.
    QString siteFolder() const { return siteHome.filePath(QStringLiteral("privateftp/qzcustomer")); }
    QString onSite(const QString& name) const { return siteFolder() + QLatin1Char('/') + name; }
    QString client() const { return install.filePath(QStringLiteral("Tollvex_Client")); }

    // Publishes with the fixture key unless `by` names another one. PublishRelease returns an
    // empty text on success.
    void publish(const QByteArray& program, Release release = {RemoteClient}, const ReleaseKey* by = nullptr)
    {
        const QString failed = testing::PublishRelease(siteFolder(), program, release, by ? *by : key);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    void placeOldClient()
    {
        writeFile(client(), OldClient);
        QFile::setPermissions(client(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The updater with the desktop's own start of the new client.
    Status update(RetryLimits limits = Quick)
    {
        // Every program path is recorded before it starts, so a test can count the starts; a
        // rollback, for example, shows the client twice.
        UpdateRun run(
            config, boxes,
            [this](const QString& program, const QString& folder) {
                started.append(program);
                return StartClientProgram(program, folder);
            },
            install.path(), limits);
        return run.run();
    }

    // The labels of the stand-ins that ran from the install folder, one line each.
    QByteArray whatRan() const { return readFile(install.filePath(QStringLiteral("ran.txt"))); }
    bool ran(const QByteArray& labels) const
    {
        return eventually([&] { return whatRan() == labels; });
    }

    // Files in the install folder other than the client and the record of what ran.
    QStringList leftovers() const
    {
        // Hidden entries are listed as well, so a staged or temporary file left behind would show
        // up here.
        QStringList names =
            QDir(install.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Tollvex_Client"));
        names.removeAll(QStringLiteral("ran.txt"));
        return names;
    }

    void expectOneUpdaterMessage(const QString& fragment)
    {
        // A failed ASSERT_EQ ends only this helper. The checks below assume exactly one message.
        ASSERT_EQ(boxes.shown.size(), 1);
        const MessageBoxes::Message& shown = boxes.shown.first();
        EXPECT_EQ(shown.title, QStringLiteral("Updater"));
        EXPECT_EQ(shown.icon, MessageBoxes::Icon::None);
        EXPECT_EQ(shown.buttons, MessageBoxes::Buttons::Ok);
        EXPECT_TRUE(shown.text.contains(fragment)) << shown.text.toStdString();
        // The account's password must never appear in a message.
        EXPECT_FALSE(shown.text.contains(QStringLiteral("mowlip"))) << shown.text.toStdString();
    }

    // Nothing started, the client byte for byte as it was, nothing left beside it.
    void expectNothingChanged(const Status& outcome, const QString& fragment)
    {
        EXPECT_FALSE(outcome.ok());
        // Both calls check the same single message, once for each fragment.
        expectOneUpdaterMessage(fragment);
        expectOneUpdaterMessage(QStringLiteral("was not changed"));
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(readFile(client()), OldClient);
        EXPECT_EQ(leftovers(), QStringList());
    }

    const QByteArray OldClient = StandInProgram(QStringLiteral("old"));
    const QByteArray NewClient = StandInProgram(QStringLiteral("new"));
    ReleaseKey key;
    QTemporaryDir siteHome;
    QTemporaryDir install;
    TestFtpServer server;
    AppConfig config;
    ScriptedMessageBoxes boxes;
    QStringList started;
};

TEST_F(UpdaterTest, ReplacesTheClientKeepsThePreviousAndStartsTheNewOne)
{
    placeOldClient();
    // A release of exactly ThisReleaseVersion is accepted.
    publish(NewClient, {RemoteClient, ThisReleaseVersion});
    ASSERT_TRUE(startServer());

    const Status outcome = update();

    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(started, QStringList{client()});
    EXPECT_TRUE(ran("new\n"));
    EXPECT_EQ(readFile(client()), NewClient);
    // PreviousPath names "<client>.previous", which holds the client that was replaced.
    EXPECT_EQ(readFile(PreviousPath(client())), OldClient);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("Tollvex_Client.previous")});
}

TEST_F(UpdaterTest, InstallsAndStartsTheClientWhenThereWasNone)
{
    // With no client installed, nothing is kept as .previous.
    publish(NewClient, {RemoteClient, ThisReleaseVersion + 1});
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(update().ok());
    EXPECT_EQ(readFile(client()), NewClient);
    EXPECT_TRUE(ran("new\n"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdaterTest, ANewClientThatCannotStartGivesWayToThePreviousOne)
{
    placeOldClient();
    publish(testing::UnstartableProgram());
    ASSERT_TRUE(startServer());

    const Status outcome = update();

    EXPECT_FALSE(outcome.ok());
    expectOneUpdaterMessage(QStringLiteral("The new Tollvex Client could not be started"));
    expectOneUpdaterMessage(
        QStringLiteral("Your previous Tollvex Client was put back in %1 and started").arg(install.path()));
    // Two starts: first the new client, which fails, and then the previous client put back in its
    // place.
    EXPECT_EQ(started, (QStringList{client(), client()}));
    EXPECT_TRUE(ran("old\n"));
    EXPECT_EQ(readFile(client()), OldClient);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdaterTest, WithoutAReleaseKeyFetchesNothingAndSaysHowToUpdate)
{
    // When the build carries its own key, releases stay trusted even with the setting cleared, so
    // this case cannot be shown.
    if (!BuiltInReleaseKey().isEmpty())
        GTEST_SKIP() << "this build carries a release key";
    config.updatePublicKey.clear();
    placeOldClient();
    publish(NewClient);
    ASSERT_TRUE(startServer());

    const Status outcome = update();

    expectNothingChanged(outcome, QStringLiteral("install the current Tollvex Client from its package"));
    expectOneUpdaterMessage(QStringLiteral("download page"));
    // An empty command log means the updater never sent a single FTP command.
    EXPECT_TRUE(server.commandLog().isEmpty()) << server.commandLog().join(QLatin1Char('\n')).toStdString();
}

// `name` becomes the test's name. `arrange` changes the site, the server or the config before the
// server starts. `error` is a fragment of the message the updater must show.
struct HostileRelease {
    const char* name;
    std::function<void(UpdaterTest&)> arrange;
    const char* error;
};

// Makes gtest print the row's name instead of its raw bytes.
void PrintTo(const HostileRelease& row, std::ostream* os)
{
    *os << row.name;
}

class HostileReleases : public UpdaterTest, public ::testing::WithParamInterface<HostileRelease> {};

TEST_P(HostileReleases, AreRefusedAndTheInstalledClientStaysAsItWas)
{
    placeOldClient();
    // Runs after the old client is in place and before the server starts, so changes to the server
    // and to config.transferTimeoutSeconds take effect.
    GetParam().arrange(*this);
    ASSERT_TRUE(startServer());

    const Status outcome = update();

    expectNothingChanged(outcome, QString::fromLatin1(GetParam().error));
    EXPECT_EQ(whatRan(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Updater, HostileReleases,
    ::testing::Values(
        HostileRelease{"no_manifest", [](UpdaterTest& t) { writeFile(t.onSite(RemoteClient), t.NewClient); },
                       "release manifest Tollvex_Client.exe.release could not be downloaded"},
        HostileRelease{"no_signature",
                       [](UpdaterTest& t) {
                           // The release is published in full, and then only its signature is
                           // removed.
                           t.publish(t.NewClient);
                           QFile::remove(t.onSite(QStringLiteral("Tollvex_Client.exe.release.sig")));
                       },
                       "signature Tollvex_Client.exe.release.sig could not be downloaded"},
        HostileRelease{"signed_by_another_key",
                       [](UpdaterTest& t) {
                           // A new key that the config does not trust.
                           const ReleaseKey stranger;
                           t.publish(t.NewClient, {RemoteClient}, &stranger);
                       },
                       "does not carry a valid signature"},
        HostileRelease{"the_signed_updater_offered_as_the_client",
                       [](UpdaterTest& t) {
                           // The updater's own correctly signed release is renamed onto the
                           // client's names. The signature still holds, but the manifest names
                           // updater.exe.
                           t.publish(t.NewClient, {QStringLiteral("updater.exe")});
                           for (const char* suffix : {"", ".release", ".release.sig"}) {
                               // The empty suffix renames the program file itself.
                               QFile::rename(t.onSite(QStringLiteral("updater.exe") + QLatin1String(suffix)),
                                             t.onSite(RemoteClient + QLatin1String(suffix)));
                           }
                       },
                       "is that of updater.exe"},
        HostileRelease{"a_signed_windows_build",
                       [](UpdaterTest& t) {
                           // A signed manifest for windows-x86 with version 1453, so that only the
                           // platform check can refuse it.
                           t.publish(QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(4096, 'w'),
                                     {RemoteClient, 1453, QStringLiteral("windows-x86")});
                       },
                       "is a release for windows-x86"},
        HostileRelease{"an_older_release",
                       [](UpdaterTest& t) {
                           // One below ThisReleaseVersion. The expected text names 1452 as the
                           // release asked for.
                           t.publish(t.NewClient, {RemoteClient, ThisReleaseVersion - 1});
                       },
                       "older than release 1452"},
        HostileRelease{"bytes_other_than_signed",
                       [](UpdaterTest& t) {
                           t.publish(t.NewClient);
                           QByteArray other = t.NewClient;
                           // The size stays the same, so only the digest check can catch the
                           // changed byte.
                           other[other.size() - 2] = 'X';
                           writeFile(t.onSite(RemoteClient), other);
                       },
                       "does not match the SHA-256 digest"},
        HostileRelease{"longer_than_signed",
                       [](UpdaterTest& t) {
                           t.publish(t.NewClient);
                           // Four bytes more than the size the manifest states.
                           writeFile(t.onSite(RemoteClient), t.NewClient + "more");
                       },
                       "brought more than the"},
        HostileRelease{"shorter_than_signed",
                       [](UpdaterTest& t) {
                           t.publish(t.NewClient);
                           // 100 bytes fewer than the size the manifest states.
                           writeFile(t.onSite(RemoteClient), t.NewClient.chopped(100));
                       },
                       "but its signed release manifest states"},
        HostileRelease{"not_an_elf_program_with_a_valid_manifest",
                       [](UpdaterTest& t) {
                           // A shell script with a signed manifest for this platform. Only the ELF
                           // check stands in its way.
                           t.publish("#!/bin/sh\nrm -rf ~\n", {RemoteClient, 1453, ThisPlatform()});
                       },
                       "not an ELF program"},
        HostileRelease{
            "a_program_for_another_processor_with_a_valid_manifest",
            [](UpdaterTest& t) {
                t.publish(testing::ProgramOfAnotherMachine(), {RemoteClient, 1453, ThisPlatform()});
            },
            "built for another kind of processor"},
        HostileRelease{"download_cut_off",
                       [](UpdaterTest& t) {
                           t.publish(t.NewClient);
                           // The server fails during the RETR of the client program.
                           t.server.crashOn(QStringLiteral("RETR"), QStringLiteral("Tollvex_Client.exe"),
                                            4000);
                       },
                       "could not be downloaded"},
        HostileRelease{
            "download_trickling",
            [](UpdaterTest& t) {
                t.publish(t.NewClient);
                // 256 bytes a second for 1 second falls below the floor of 1024 bytes a second
                // named in the expected message.
                t.config.transferTimeoutSeconds = 1;
                // The manifest and its signature come in one piece; the program trickles.
                t.server.setThrottleBytesPerSecond(256);
            },
            "The download of Tollvex_Client.exe stalled: less than 1024 bytes a second arrived for 1 "
            "second"},
        HostileRelease{"download_stalled",
                       [](UpdaterTest& t) {
                           t.publish(t.NewClient);
                           t.config.transferTimeoutSeconds = 1;
                           // The server sends nothing, so the one-second answer timeout is what
                           // gives up.
                           t.server.setStallDownloads(true);
                       },
                       "did not answer within 1 second"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the rename cannot replace: a folder that holds a file stands where the client goes.
void blockTheClientPlace(const QString& client)
{
    // A failed assertion in writeFile ends only this helper.
    ASSERT_TRUE(QDir().mkpath(client));
    writeFile(client + QStringLiteral("/busy"), "held");
}

TEST_F(UpdaterTest, RetriesAReplaceThatFailsForAWhile)
{
    publish(NewClient);
    ASSERT_TRUE(startServer());
    blockTheClientPlace(client());
    QTimer release;
    release.setSingleShot(true);
    // The timer is the context object, so the connection ends with it. The timer can only fire
    // during update() if the updater processes events between its attempts, so this case also
    // needs that.
    QObject::connect(&release, &QTimer::timeout, &release, [this] { QDir(client()).removeRecursively(); });
    release.start(100ms);

    // The large number of attempts lets the updater keep trying until the timer clears the place
    // after 100 ms.
    const Status outcome = update({100000, 5ms});

    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(readFile(client()), NewClient);
    EXPECT_TRUE(ran("new\n"));
}

TEST_F(UpdaterTest, WaitsForAFolderThatIsNotWritableForAWhile)
{
    // The administrator bypasses folder permissions, so the folder would never block the write.
    if (geteuid() == 0)
        GTEST_SKIP()
            << "the administrator writes into read-only folders; the blocked replace above covers the retry";
    placeOldClient();
    publish(NewClient);
    ASSERT_TRUE(startServer());
    // The permissions are kept so they can be restored after the run even if the timer never
    // fired. Otherwise the temporary folder could be left behind.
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
    EXPECT_TRUE(ran("new\n"));
}

TEST_F(UpdaterTest, GivesUpOnAReplaceThatNeverSucceeds)
{
    publish(NewClient);
    ASSERT_TRUE(startServer());
    blockTheClientPlace(client());

    // Four attempts 5 ms apart leave three pauses, which the message reports as 0.015 seconds.
    const Status outcome = update({4, 5ms});

    EXPECT_FALSE(outcome.ok());
    expectOneUpdaterMessage(QStringLiteral("could not take the place of"));
    expectOneUpdaterMessage(QStringLiteral("tried again for 0.015 seconds"));
    EXPECT_TRUE(started.isEmpty());
    // The updater leaves the folder that blocked it untouched.
    EXPECT_EQ(readFile(client() + QStringLiteral("/busy")), QByteArray("held"));
    EXPECT_EQ(leftovers(), QStringList());
}

} // namespace
} // namespace tollvex
