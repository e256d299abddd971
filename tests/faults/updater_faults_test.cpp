// The update road under faults: the download site down, refusing, silent, killed in the middle
// of the download, answering nonsense or publishing junk beside a signed release, and a full
// program folder. The old client stays byte for byte and runnable, nothing is started, nothing is left
// behind, and the one message names no password. The hand-over from an outdated client too.
#include "tests/support/fault_support.h"

#include "common/program_download.h"
#include "tests/support/release_support.h"
#include "updater/update_run.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <functional>

namespace tollvex::testing {
namespace {

using namespace std::chrono_literals;

// The download account's password: the test checks that the single message shown to the user never
// contains it.
const QString DownloadPassword = QStringLiteral("d0wnl0ad-pw");
// The installed client before the update runs; after every fault this file must still hold exactly
// these bytes.
const QByteArray OldClient = "#!/bin/sh\n# the client in use\n";
// A signed release of a few hundred KiB: a download cut off in the middle has bytes on both
// sides of the cut.
const QByteArray NewClient = StandInProgram(QStringLiteral("new"));

// Publishes NewClient as the current client into `site`, signed by `key`.
void PublishNewClient(const QString& site, const ReleaseKey& key)
{
    // PublishRelease reports failure as a non-empty text, so an empty result means the signed
    // release is in place.
    const QString failed = PublishRelease(site, NewClient, {QStringLiteral("Tollvex_Client.exe")}, key);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
}

// Fills the file with a repeatable pattern instead of random bytes, so every run sees the same
// junk. Each byte is (i * 7919) % 251 and lies in 0..250; for example, byte 1 is 7919 - 31 * 251 =
// 138.
void WriteJunk(const QString& path, qsizetype size)
{
    QByteArray junk(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) % 251);
    ClientHarness::writeFile(path, junk);
}

// One row of the fault table: how to break the site, how the server is reached, and whether the
// updater is left waiting on a reply.
struct UpdateFault {
    const char* name;
    // Runs before the server starts, so scripted replies and crashes are already set for the first
    // connection; `site` lets a row overwrite published files.
    std::function<void(TestFtpServer&, const QString& site)> arrange; // site: the download folder
    // Serving by default; the test turns Down, Silent and WrongPassword into a killed server, a
    // server that never replies, and a wrong password in the config.
    Reach reach = Reach::Serving;
    // Set for rows where the server answers but the updater keeps waiting; it cuts the transfer
    // timeout from 20 to 2 seconds so the row ends quickly.
    bool keepsWaiting = false;
};

// Lets gtest print a row by its name rather than dumping the struct's bytes.
void PrintTo(const UpdateFault& row, std::ostream* os)
{
    *os << row.name;
}

// Each test gets fresh temporary folders and its own release key, so no row sees files or keys
// left by another.
class UpdateUnderFault : public ::testing::TestWithParam<UpdateFault> {
protected:
    // The account's home is siteHome, so the release published here appears on the server under
    // privateftp/qzcustomer.
    QString site() const { return siteHome.filePath(QStringLiteral("privateftp/qzcustomer")); }
    QString client() const { return install.filePath(QStringLiteral("Tollvex_Client")); }

    QTemporaryDir siteHome;
    QTemporaryDir install;
    ReleaseKey key;
};

TEST_P(UpdateUnderFault, KeepsTheOldClientAndStartsNothing)
{
    const UpdateFault& row = GetParam();
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    PublishNewClient(site(), key);
    ClientHarness::writeFile(client(), OldClient);
    TestFtpServer server;
    // The account is rooted at siteHome, the folder that holds the published site, and uses the
    // real password; WrongPassword rows change only the config side.
    server.addAccount(QStringLiteral("qzcustomer"), DownloadPassword, siteHome.path(), QStringLiteral("elr"));
    // The row's faults are arranged before start() so they are already in place when the updater
    // first connects.
    row.arrange(server, site());
    if (row.reach == Reach::Silent)
        server.setSilent(true);
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    // The server is started first so that host() and port() give a real address, then killed, so
    // each connection attempt is refused.
    if (row.reach == Reach::Down)
        server.kill();
    // A snapshot of the site, compared at the end, proves the updater wrote nothing on the server
    // even under faults.
    const SiteFiles before = SiteFiles::of(siteHome.path());

    AppConfig config;
    config.download = {server.host(), server.port(), QStringLiteral("qzcustomer"),
                       row.reach == Reach::WrongPassword ? QStringLiteral("wrong") : DownloadPassword};
    config.tls = TlsMode::Off;
    // Rows where the server stays silent would otherwise each wait 20 seconds; 2 seconds is enough
    // to reach the timeout path.
    config.transferTimeoutSeconds = row.keepsWaiting || row.reach == Reach::Silent ? 2 : 20;
    config.updatePublicKey = key.publicKey();
    ScriptedMessageBoxes boxes;
    QStringList started;
    // The start callback only records the program and reports success, so an attempt to launch
    // anything shows up in `started` and fails the test.
    UpdateRun run(
        config, boxes,
        [&](const QString& program, const QString&) {
            started << program;
            return Status{};
        },
        install.path(), RetryLimits{2, 10ms});

    const Status outcome = run.run();

    // A false Status is failure: every row must end in a failed update.
    EXPECT_FALSE(outcome);
    EXPECT_EQ(started, QStringList{});
    EXPECT_EQ(ClientHarness::readFile(client()), OldClient);
    // The install folder must hold only the old client, with no partial download, temporary file
    // or new program left beside it.
    EXPECT_EQ(FilesIn(install.path()), QStringList{QStringLiteral("Tollvex_Client")});
    // Exactly one message box is expected, not one per retry.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Updater"));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("was not changed")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(NoSecretShown(boxes.shown, {DownloadPassword}));
    EXPECT_EQ(SiteFiles::of(siteHome.path()).differencesFrom(before), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateUnderFault,
    ::testing::Values(
        UpdateFault{"refused", [](TestFtpServer&, const QString&) {}, Reach::Down},
        UpdateFault{"login_refused", [](TestFtpServer&, const QString&) {}, Reach::WrongPassword},
        UpdateFault{"never_answers", [](TestFtpServer&, const QString&) {}, Reach::Silent},
        UpdateFault{"killed_in_the_download",
                    [](TestFtpServer& s, const QString&) {
                        // The server dies in the middle of sending the client itself, after the
                        // manifest and signature have been served.
                        s.crashOn(QStringLiteral("RETR"), QStringLiteral("Tollvex_Client.exe"), 20000);
                    }},
        UpdateFault{"killed_in_the_manifest_download",
                    [](TestFtpServer& s, const QString&) {
                        // Here the crash comes earlier, while the release manifest is being
                        // fetched.
                        s.crashOn(QStringLiteral("RETR"), QStringLiteral(".release"), 10);
                    }},
        UpdateFault{"greeting_without_code",
                    [](TestFtpServer& s, const QString&) { s.setGreeting(QStringLiteral("HELLO")); },
                    Reach::Serving, true},
        UpdateFault{"retr_done_before_it_began",
                    [](TestFtpServer& s, const QString&) {
                        // RETR is answered at once with a completion reply, as if the transfer had
                        // finished before any data was sent.
                        s.setReply(QStringLiteral("RETR"), QStringLiteral("226 Transfer complete."));
                    }},
        UpdateFault{"folder_replies_out_of_range",
                    [](TestFtpServer& s, const QString&) {
                        // Both folder commands get a code outside the defined reply range.
                        s.setReply(QStringLiteral("STAT"), QStringLiteral("999 Hm."));
                        s.setReply(QStringLiteral("CWD"), QStringLiteral("999 Hm."));
                    }},
        UpdateFault{"manifest_of_ten_megabytes_of_junk",
                    [](TestFtpServer&, const QString& site) {
                        // The manifest is replaced by 10 * 1024 * 1024 = 10485760 bytes of junk
                        // beside a still-valid signature file.
                        WriteJunk(site + QStringLiteral("/Tollvex_Client.exe.release"), 10 * 1024 * 1024);
                    }},
        UpdateFault{"signature_of_ten_megabytes_of_junk",
                    [](TestFtpServer&, const QString& site) {
                        WriteJunk(site + QStringLiteral("/Tollvex_Client.exe.release.sig"), 10 * 1024 * 1024);
                    }},
        UpdateFault{"manifest_with_a_nul_inside",
                    [](TestFtpServer&, const QString& site) {
                        const QString manifest = site + QStringLiteral("/Tollvex_Client.exe.release");
                        QByteArray text = ClientHarness::readFile(manifest);
                        // The manifest keeps its length but gets a NUL at byte 30; the index is
                        // valid only while the published manifest is longer than 30 bytes.
                        text[30] = '\0';
                        ClientHarness::writeFile(manifest, text);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateIntoAFullFolder, KeepsTheOldClient)
{
    // The new client never fits: whatever room is left, some part of it fails to be written.
    for (const qint64 room : {0, 16, 32, 48, 56}) {
        SCOPED_TRACE(QStringLiteral("%1 KiB left").arg(room).toStdString());
        QTemporaryDir siteHome;
        QTemporaryDir root;
        const ReleaseKey key;
        ASSERT_TRUE(key.ok()) << key.error().toStdString();
        const QString folder = root.filePath(QStringLiteral("install"));
        // A small disk mounted on the install folder; where the platform cannot mount it, the
        // whole test is skipped with the reason.
        SmallDisk disk(folder, 64);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        PublishNewClient(siteHome.filePath(QStringLiteral("privateftp/qzcustomer")), key);
        const QString client = QDir(folder).filePath(QStringLiteral("Tollvex_Client"));
        // The old client is written before the disk is filled, so it is already in place and can
        // be compared afterwards.
        ClientHarness::writeFile(client, OldClient);
        // fill() leaves room * 1024 bytes free, for example 16 * 1024 = 16384 bytes for the 16 KiB
        // case.
        ASSERT_TRUE(disk.fill(room * 1024));
        TestFtpServer server;
        server.addAccount(QStringLiteral("qzcustomer"), DownloadPassword, siteHome.path(),
                          QStringLiteral("elr"));
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        AppConfig config;
        config.download = {server.host(), server.port(), QStringLiteral("qzcustomer"), DownloadPassword};
        config.tls = TlsMode::Off;
        config.updatePublicKey = key.publicKey();
        ScriptedMessageBoxes boxes;
        QStringList started;
        UpdateRun run(
            config, boxes,
            [&](const QString& program, const QString&) {
                started << program;
                return Status{};
            },
            folder, RetryLimits{2, 10ms});

        // As in the table test, the update must fail, start nothing, keep the old client and show
        // exactly one message without the password.
        EXPECT_FALSE(run.run());
        EXPECT_EQ(started, QStringList{});
        EXPECT_EQ(ClientHarness::readFile(client), OldClient);
        disk.freeUp();
        EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("Tollvex_Client")});
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(NoSecretShown(boxes.shown, {DownloadPassword}));
    }
}

// An outdated client tries to fetch a new updater, and the server dies while sending it.
TEST(HandOverUnderFault, AnUpdaterCutOffInTheDownloadIsNeitherKeptNorStarted)
{
    const ReleaseKey key;
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    ClientHarness h;
    h.addServer({});
    // The client must verify releases with this test's key, or the published updater would be
    // rejected before any download.
    h.adjustServices = [&key](ClientServices& services) {
        services.config.updatePublicKey = key.publicKey();
    };
    const QString qzdata = h.directorySite() + QStringLiteral("/privateftp/qzdata/");
    // The updater is published into the qzdata folder of the directory site, signed and tagged
    // with 1452.
    const QString failed = PublishRelease(qzdata, NewClient, {QStringLiteral("updater.exe"), 1452}, key);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    // The directory text names 1451, while the published updater is tagged 1452.
    h.setDirectoryText("Tollvex server directory\r\n1451\r\n");
    // As in the killed_in_the_download row, the server dies while sending updater.exe.
    h.server().crashOn(QStringLiteral("RETR"), QStringLiteral("updater.exe"), 20000);
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    // qzdata.txt is written from the harness's directory text only after the server has started.
    ClientHarness::writeFile(qzdata + QStringLiteral("qzdata.txt"), h.directoryText());
    const SiteFiles directory = SiteFiles::of(h.directorySite());

    EXPECT_FALSE(h.startClient());

    EXPECT_TRUE(h.ended());
    EXPECT_TRUE(h.started.isEmpty());
    // An empty program folder shows that no part of the cut-off updater was kept.
    EXPECT_EQ(FilesIn(h.programFolder()), QStringList{});
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("could not be fetched")))
        << Shown(h.boxes().shown);
    EXPECT_TRUE(
        h.boxes().shown[0].text.contains(QStringLiteral("The new updater.exe could not be downloaded")))
        << Shown(h.boxes().shown);
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(SiteFiles::of(h.directorySite()).differencesFrom(directory), QStringList{});
}

} // namespace
} // namespace tollvex::testing
