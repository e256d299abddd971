// What the channel does for the files on a site when the server or the link fails it: sizes it
// announces, listings and downloads without end, renames it refuses, and uploads that a dropped
// link or a closed client interrupted.
#include "common/ftp_channel.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_ftp_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tollvex {
namespace {

using testing::ReadFile;
using testing::TestFtpServer;
using testing::WriteFile;

// Credentials of the one account that every start() registers on the server and puts into the
// channel's URL.
const QString User = QStringLiteral("alice");
const QString Password = QStringLiteral("pw");

// Lists only regular files, hidden ones included, sorted by name, so a test can compare a folder
// against a fixed list. Subfolders are left out.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test gets a fresh `home` that the server publishes as the site and a `local` folder for
// copies and upload sources. The one `channel` outlives any server restarts inside a test.
class RemoteFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If either temporary folder could not be made, the test stops here instead of writing
        // into an empty path.
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(local.isValid());
    }

    // Serves `home` for the account with `perm`, the faults set up by `arrange`.
    void start(const std::function<void(TestFtpServer&)>& arrange = {},
               const QString& perm = QStringLiteral("elradfmwMT"))
    {
        // Assigning replaces any server from an earlier start, so a test can bring the site up
        // again over the same `home` and keep the channel. The default `perm` has an f that the
        // no-rename tests leave out.
        server = std::make_unique<TestFtpServer>();
        server->addAccount(User, Password, home.path(), perm);
        // `arrange` runs after the account exists and before the server starts, so its faults are
        // in place for the very first connection.
        if (arrange)
            arrange(*server);
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
        // Seconds: a later test sets 3 and expects "did not end within 3 seconds". It is set again
        // on every start, so a value a test changed earlier is reset.
        channel.setRequestTimeout(10);
        channel.setTlsMode(TlsMode::Off);
        channel.setUrl(server->url(User, Password));
    }

    // Every call overwrites the same local upload.tmp and then runs "put <local> <remote>" on the
    // channel. It returns that command's status.
    Status put(const QString& remote, const QByteArray& text)
    {
        WriteFile(local.filePath(QStringLiteral("upload.tmp")), text);
        return RunFtpCommand(channel, QStringLiteral("put ") + local.filePath(QStringLiteral("upload.tmp")) +
                                          QLatin1Char(' ') + remote);
    }

    QString homeFile(const QString& name) const { return home.filePath(name); }

    QTemporaryDir home;
    QTemporaryDir local;
    std::unique_ptr<TestFtpServer> server;
    FtpChannel channel;
};

// --- Downloads: the size the server announced, and no end ----------------------------------

TEST_F(RemoteFiles, AGetShorterThanTheAnnouncedSizeFailsAndLeavesNoCopy)
{
    // The text is 38 bytes (10 + 13 + 15). With a shortfall of 12 on core.ini, the expected
    // message reads "announced 38 bytes but sent 26".
    const QByteArray text = "[SERVER]\r\nto_sierra=1\r\nopen_server=1\r\n";
    WriteFile(homeFile(QStringLiteral("core.ini")), text);
    WriteFile(homeFile(QStringLiteral("whole.ini")), text);
    start([](TestFtpServer& s) { s.announceSizes(12, QStringLiteral("core.ini")); });
    const QString copy = local.filePath(QStringLiteral("core.tmp"));

    const Status cut = RunFtpCommand(channel, QStringLiteral("get core.ini ") + copy);
    ASSERT_FALSE(cut) << "a cut file was taken for a whole one";
    EXPECT_TRUE(cut.error().message.contains(
        QStringLiteral("announced %1 bytes but sent %2").arg(text.size()).arg(text.size() - 12)))
        << cut.error().message.toStdString();
    // A failed get must not leave even a partial copy at the local path.
    EXPECT_FALSE(QFile::exists(copy));

    // An announced size that the file has is no error.
    server.reset();
    start([](TestFtpServer& s) { s.announceSizes(0); });
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("get whole.ini ") + copy).ok());
    EXPECT_EQ(ReadFile(copy), text);
}

TEST_F(RemoteFiles, AGetBeyondTheDownloadLimitFailsAndLeavesNoCopy)
{
    // 300 KiB is over the 200 KiB limit (204800 bytes, as the message has it), and 100 KiB is
    // under it.
    WriteFile(homeFile(QStringLiteral("player.ini")), QByteArray(300 * 1024, 'x'));
    WriteFile(homeFile(QStringLiteral("invite.txt")), QByteArray(100 * 1024, 'y'));
    start();
    channel.setDownloadLimit(200 * 1024);
    const QString copy = local.filePath(QStringLiteral("copy.tmp"));

    const Status big = RunFtpCommand(channel, QStringLiteral("get player.ini ") + copy);
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().message.contains(QStringLiteral("larger than 204800 bytes")))
        << big.error().message.toStdString();
    EXPECT_FALSE(QFile::exists(copy));
    // The same copy path and channel are used again right after the refused get, so one failure
    // leaves both usable.
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("get invite.txt ") + copy).ok());
    EXPECT_EQ(ReadFile(copy).size(), 100 * 1024);
}

// One way a server can send a directory listing that never ends, and the words the resulting error
// must contain.
struct EndlessListing {
    const char* name;
    bool withMlsd;
    int throttle;        // bytes per second of the data connection; 0: as fast as it goes
    const char* because; // in the message
};

// Lets gtest print a row by its name in failure output.
void PrintTo(const EndlessListing& c, std::ostream* os)
{
    *os << c.name;
}

class EndlessListings : public RemoteFiles, public ::testing::WithParamInterface<EndlessListing> {};

TEST_P(EndlessListings, EndAsAFailureWithinTheLimitOrTheTimeOut)
{
    const EndlessListing& c = GetParam();
    // With MLSD disabled the channel must fall back to another listing command, so the flood
    // arrives through that path instead.
    start([&](TestFtpServer& s) {
        s.setEndlessListing();
        if (!c.withMlsd)
            s.disableCommand(QStringLiteral("MLSD"));
        if (c.throttle > 0)
            s.setThrottleBytesPerSecond(c.throttle);
    });
    // At 2000 bytes per second, 1 MiB would take about 524 seconds to reach the size limit. Only
    // this 3-second bound on the whole listing can end the trickle row.
    channel.setRequestTimeout(3);

    const Status listed = RunFtpCommand(channel, QStringLiteral("dir"));
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().message.contains(QString::fromLatin1(c.because)))
        << listed.error().message.toStdString();
    // After the failure, asking for up to 1024 bytes must return nothing, so no part of the
    // endless listing stays buffered in the channel.
    EXPECT_TRUE(channel.GetChunk(1024).isEmpty());
}

// The third argument names each case after its row, e.g. EndlessListings/mlsd_trickle.
INSTANTIATE_TEST_SUITE_P(Table, EndlessListings,
                         ::testing::Values(EndlessListing{"mlsd_flood", true, 0, "beyond 1 MiB"},
                                           EndlessListing{"list_flood", false, 0, "beyond 1 MiB"},
                                           // Never a stall, so only a bound on the whole operation ends it.
                                           EndlessListing{"mlsd_trickle", true, 2000,
                                                          "did not end within 3 seconds"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Uploads to an account that may write but not rename -----------------------------------

struct NoRenameHost {
    // One kind of host whose account may store files but not rename them, with what a put there
    // must end in.
    const char* name;
    std::function<void(TestFtpServer&)> arrange;
    bool saved;       // the new text is on the host
    int directStores; // STOR of the real name seen
};

void PrintTo(const NoRenameHost& c, std::ostream* os)
{
    *os << c.name;
}

class WithoutRenames : public RemoteFiles, public ::testing::WithParamInterface<NoRenameHost> {};

// Every row starts from the shorter old text, so a failed put is seen as the host's file differing
// from the new text. lastPutWroteInPlace is checked whether or not the put succeeded.
TEST_P(WithoutRenames, ThePutWritesInPlaceChecksTheSizeAndSaysSo)
{
    const NoRenameHost& c = GetParam();
    const QByteArray oldText = "admin_password=Old\r\n";
    const QByteArray newText = "admin_password=NewAndLonger\r\nmax_players=16\r\n";
    WriteFile(homeFile(QStringLiteral("players/player.ini")), oldText);
    // "elradmwMT" is the default permission string without f, which is what makes renames fail on
    // this account.
    start(c.arrange, QStringLiteral("elradmwMT"));
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("cd /players")).ok());

    const Status sent = put(QStringLiteral("player.ini"), newText);
    EXPECT_TRUE(channel.lastPutWroteInPlace());
    const QByteArray onHost = ReadFile(homeFile(QStringLiteral("players/player.ini")));
    if (c.saved) {
        ASSERT_TRUE(sent) << sent.error().message.toStdString();
        EXPECT_EQ(onHost, newText);
        EXPECT_TRUE(channel.lastNotice().contains(QStringLiteral("does not allow renaming files")))
            << channel.lastNotice().toStdString();
    } else {
        ASSERT_FALSE(sent);
        EXPECT_NE(onHost, newText);
        EXPECT_TRUE(sent.error().message.contains(QStringLiteral("does not allow renaming files")))
            << sent.error().message.toStdString();
        EXPECT_TRUE(sent.error().message.contains(QStringLiteral("player.ini there may now be incomplete")))
            << sent.error().message.toStdString();
    }
    // Whatever happened, no helper file is left beside player.ini in the folder.
    EXPECT_EQ(filesIn(homeFile(QStringLiteral("players"))), QStringList{QStringLiteral("player.ini")});
    // filter matches substrings, so "STOR player.ini" also counts stores of names like
    // player.ini.tollvex-upload. Subtracting the matches of "STOR player.ini." leaves only the
    // stores of the real name.
    EXPECT_EQ(server->commandLog().filter(QStringLiteral("STOR player.ini")).size() -
                  server->commandLog().filter(QStringLiteral("STOR player.ini.")).size(),
              c.directStores);
}

// A short first store followed by a whole one means two direct stores and saved text. Being short
// every time also means two stores, and the put fails after the second.
INSTANTIATE_TEST_SUITE_P(
    Table, WithoutRenames,
    ::testing::Values(
        NoRenameHost{"size_by_SIZE", {}, true, 1},
        NoRenameHost{"size_by_the_listing",
                     [](TestFtpServer& s) { s.disableCommand(QStringLiteral("SIZE")); }, true, 1},
        NoRenameHost{"short_once_then_whole",
                     [](TestFtpServer& s) { s.shortenStores(QStringLiteral("player.ini"), 10, 1); }, true, 2},
        NoRenameHost{"short_every_time",
                     [](TestFtpServer& s) { s.shortenStores(QStringLiteral("player.ini"), 10); }, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The first put meets the refused rename. After the log is cleared, the second put must go
// straight to its real name: EPSV, STOR, SIZE, REST 0, with no helper name and no rename command.
TEST_F(RemoteFiles, AfterOneRefusedRenameTheNextPutsGoStraightIn)
{
    WriteFile(homeFile(QStringLiteral("invite.txt")), "old");
    WriteFile(homeFile(QStringLiteral("muzzle.txt")), "old");
    start({}, QStringLiteral("elradmwMT"));
    ASSERT_TRUE(put(QStringLiteral("invite.txt"), "Friend\r\n").ok());
    server->clearCommandLog();
    ASSERT_TRUE(put(QStringLiteral("muzzle.txt"), "Loud\r\n").ok());
    EXPECT_EQ(server->commandLog(),
              (QStringList{QStringLiteral("EPSV"), QStringLiteral("STOR muzzle.txt"),
                           QStringLiteral("SIZE muzzle.txt"), QStringLiteral("REST 0")}));
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("muzzle.txt"))), "Loud\r\n");
}

// --- What an interrupted upload leaves, and the tidy that mends it -------------------------

TEST_F(RemoteFiles, ALinkDroppedWhileTheOldFileStoodAsideIsMendedByTheNextTidy)
{
    // The server refuses to rename onto an existing name and drops the link right after the rename
    // that moves the old file to player.ini.tollvex-old. The old text then sits aside, next to the
    // uploaded copy.
    const QByteArray oldText = "admin_password=Old\r\n";
    WriteFile(homeFile(QStringLiteral("player.ini")), oldText);
    start([](TestFtpServer& s) {
        s.setNoRenameOverwrite(true);
        s.dropAfter(QStringLiteral("RNTO"), QStringLiteral("player.ini.tollvex-old"));
    });

    const Status sent = put(QStringLiteral("player.ini"), "admin_password=New\r\n");
    ASSERT_FALSE(sent);
    const QString message = sent.error().message;
    // The message must not claim the file is as it was, since player.ini is gone at that moment.
    // It must say where the old text is and that the next load puts it back.
    EXPECT_FALSE(message.contains(QStringLiteral("as it was"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("player.ini.tollvex-old, which the next load puts back")))
        << message.toStdString();
    EXPECT_EQ(filesIn(home.path()), (QStringList{QStringLiteral("player.ini.tollvex-old"),
                                                 QStringLiteral("player.ini.tollvex-upload")}));

    // The site again, as the next load finds it: the old text comes back, once.
    start();
    // The tidy restores player.ini from the aside copy and deletes the helper upload.
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("tidy")).ok());
    EXPECT_EQ(filesIn(home.path()), QStringList{QStringLiteral("player.ini")});
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("player.ini"))), oldText);
    EXPECT_TRUE(channel.lastNotice().contains(QStringLiteral("player.ini (from player.ini.tollvex-old)")))
        << channel.lastNotice().toStdString();
    // A second tidy finds nothing to mend, so its notice is empty; the old text is put back only
    // once.
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("tidy")).ok());
    EXPECT_TRUE(channel.lastNotice().isEmpty());
}

// The files a folder holds before a tidy, and what the tidy must leave and report.
struct Leftovers {
    const char* name;
    QStringList before; // files on the site; "<name>" holds "current", any other "<name>" its name
    // Files expected afterwards, sorted by name as filesIn returns them.
    QStringList after;
    QByteArray playerIni; // player.ini's text afterwards
    bool told;            // the notice names a file put back
};

void PrintTo(const Leftovers& c, std::ostream* os)
{
    *os << c.name;
}

// How the server answers "STAT <folder>", through which a tidy reads the folder in one round trip.
enum class StatAnswer { Listing, Refused, ServerStatus };

// Suffix appended to each case name so that the three STAT answers of one row get distinct names.
std::string statName(StatAnswer answer)
{
    switch (answer) {
    case StatAnswer::Listing:
        return "_stat";
    case StatAnswer::Refused:
        return "_stat_refused";
    case StatAnswer::ServerStatus:
        return "_stat_server_status";
    }
    return {};
}

// Each Leftovers row is run against each of the three StatAnswer cases.
class Tidy : public RemoteFiles, public ::testing::WithParamInterface<std::tuple<Leftovers, StatAnswer>> {};

TEST_P(Tidy, PutsBackWhatStoodAsideAndRemovesTheRestButNeverACurrentFile)
{
    const auto& [c, stat] = GetParam();
    // Because each file other than player.ini holds its own name, a restored player.ini can be
    // traced: from the aside copy its text is "player.ini.tollvex-old".
    for (const QString& name : c.before)
        WriteFile(homeFile(QStringLiteral("players/") + name),
                  name == QLatin1String("player.ini") ? "current" : name.toLatin1());
    // A structured binding cannot be captured by a lambda before C++20, so the init-capture copies
    // `stat` instead.
    start([stat = stat](TestFtpServer& s) {
        if (stat == StatAnswer::Refused)
            s.refuse(QStringLiteral("STAT"), {}, QStringLiteral("502 Command not implemented."));
        // As a server that ignores the folder named and tells about the session.
        if (stat == StatAnswer::ServerStatus)
            s.setReply(
                QStringLiteral("STAT"),
                QStringLiteral("211-FTP server status:\r\n Logged in as: alice\r\n211 End of status."));
    });
    // The cd itself reads /players through STAT, which is why both the cd and the tidy run before
    // the log is checked.
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("cd /players")).ok());
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("tidy")).ok());
    EXPECT_EQ(filesIn(homeFile(QStringLiteral("players"))), c.after);
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("players/player.ini"))), c.playerIni);
    EXPECT_EQ(channel.lastNotice().contains(QStringLiteral("put back")), c.told)
        << channel.lastNotice().toStdString();
    // The cd reads the folder through STAT, and the tidy right after it uses what the STAT
    // showed; where the server did not answer with the files, the tidy lists the folder.
    const QStringList log = server->commandLog();
    // Across the cd and the tidy there is exactly one STAT, so the tidy reuses what the cd's STAT
    // returned.
    EXPECT_EQ(log.count(QStringLiteral("STAT /players")), 1) << log.join(u' ').toStdString();
    // MLSD appears only where STAT gave no file listing, i.e. when it was refused or when it
    // answered with server status.
    EXPECT_EQ(log.contains(QStringLiteral("MLSD")), stat != StatAnswer::Listing)
        << log.join(u' ').toStdString();
    // A server that did not answer with the files is not asked again.
    server->clearCommandLog();
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("tidy")).ok());
    EXPECT_EQ(server->commandLog().contains(QStringLiteral("STAT /players")), stat == StatAnswer::Listing);
}

// Short names for the table below. Aside and Upload are the two helper names that an interrupted
// put leaves beside player.ini.
const QString Ini = QStringLiteral("player.ini");
const QString Aside = QStringLiteral("player.ini.tollvex-old");
const QString Upload = QStringLiteral("player.ini.tollvex-upload");
const QString Invite = QStringLiteral("invite.txt");

// 5 rows times 3 answers make 15 cases. In old_aside_beside_the_new_upload, for example,
// player.ini comes back holding the aside file's text and the upload is removed. In
// stale_aside_beside_a_current_file, the aside copy is deleted and the current file is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Tidy,
    ::testing::Combine(
        ::testing::Values(
            Leftovers{"nothing_left", {Ini, Invite}, {Invite, Ini}, "current", false},
            Leftovers{"old_aside_and_no_file", {Aside, Invite}, {Invite, Ini}, Aside.toLatin1(), true},
            Leftovers{"old_aside_beside_the_new_upload", {Aside, Upload}, {Ini}, Aside.toLatin1(), true},
            Leftovers{"stale_aside_beside_a_current_file", {Ini, Aside}, {Ini}, "current", false},
            Leftovers{"upload_left_over",
                      {Ini, Upload, QStringLiteral("invite.txt.tollvex-upload")},
                      {Ini},
                      "current",
                      false}),
        ::testing::Values(StatAnswer::Listing, StatAnswer::Refused, StatAnswer::ServerStatus)),
    [](const auto& info) {
        // For example "upload_left_over_stat_refused".
        return std::string(std::get<0>(info.param).name) + statName(std::get<1>(info.param));
    });

// Without rename permission the tidy cannot move the aside copy back. It fails, its message names
// the missing file, the host and port and where the old text is, and it leaves the aside copy in
// place.
TEST_F(RemoteFiles, ATidyThatMayNotPutTheOldFileBackSaysWhereItIs)
{
    WriteFile(homeFile(QStringLiteral("player.ini.tollvex-old")), "old");
    start({}, QStringLiteral("elradmwMT"));
    const Status tidied = RunFtpCommand(channel, QStringLiteral("tidy"));
    ASSERT_FALSE(tidied);
    EXPECT_TRUE(tidied.error().message.startsWith(
        QStringLiteral(
            "player.ini is missing in the login folder on 127.0.0.1:%1; its last whole text is kept "
            "there as player.ini.tollvex-old")
            .arg(server->port())))
        << tidied.error().message.toStdString();
    EXPECT_EQ(filesIn(home.path()), QStringList{QStringLiteral("player.ini.tollvex-old")});
}

} // namespace
} // namespace tollvex
