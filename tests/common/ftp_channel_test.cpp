#include "common/ftp_channel.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_ftp_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tollvex {
namespace {

using testing::ReadFile;
using testing::TestFtpServer;
using testing::WriteFile;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray bigContent(int bytes)
{
    QByteArray data(bytes, 'x');
    for (int i = 0; i < bytes; i += 64)
        data[i] = '\n';
    return data;
}

// Processes events until `done` holds; the test's own time-out stops a hang.
void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QTest::qWait(10);
}

class FtpChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(local.isValid());
        server.addAccount(QStringLiteral("alice"), QStringLiteral("p@ss:w0rd"), home.path());
    }

    void start()
    {
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        channel.setRequestTimeout(10);
        channel.setTlsMode(TlsMode::Off);
        channel.setUrl(server.url(QStringLiteral("alice"), QStringLiteral("p@ss:w0rd")));
    }

    QString homeFile(const QString& name) const { return home.filePath(name); }
    QString localFile(const QString& name) const { return local.filePath(name); }

    // Runs the operation and tells how it ended, with the message when it failed.
    ::testing::AssertionResult run(const QString& operation)
    {
        const Status status = RunFtpCommand(channel, operation);
        if (status)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << status.error().message.toStdString();
    }

    QTemporaryDir home;
    QTemporaryDir local;
    TestFtpServer server;
    FtpChannel channel;
};

TEST_F(FtpChannelTest, GetPutAndRenameRoundTrip)
{
    WriteFile(homeFile(QStringLiteral("players/__brellick3/player.ini")), "name=Old\r\n");
    start();
    QSignalSpy states(&channel, &FtpChannel::StateChanged);

    ASSERT_TRUE(run(QStringLiteral("cd /players/__brellick3")));
    ASSERT_TRUE(run(QStringLiteral("get player.ini ") + localFile(QStringLiteral("player.tmp"))));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("player.tmp"))), "name=Old\r\n");

    WriteFile(localFile(QStringLiteral("player.tmp")), "name=New\r\n");
    // The client's own text ends in a blank.
    ASSERT_TRUE(run(QStringLiteral("put ") + localFile(QStringLiteral("player.tmp")) +
                    QStringLiteral(" player.ini ")));
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("players/__brellick3/player.ini"))), "name=New\r\n");

    ASSERT_TRUE(run(QStringLiteral("rename player.ini player.bak")));
    EXPECT_EQ(filesIn(homeFile(QStringLiteral("players/__brellick3"))),
              QStringList{QStringLiteral("player.bak")});
    EXPECT_EQ(filesIn(local.path()), QStringList{QStringLiteral("player.tmp")});

    ASSERT_EQ(states.size(), 4);
    for (const QList<QVariant>& state : states)
        EXPECT_EQ(state.at(0).toInt(), FtpChannel::Completed);
    EXPECT_EQ(channel.counters().connectionsOpened, 1u);
    EXPECT_EQ(channel.counters().transfers, 2u); // the get and the put; a rename moves no data
}

TEST_F(FtpChannelTest, WorksAgainstASlowServer)
{
    WriteFile(homeFile(QStringLiteral("core.ini")), "old");
    ASSERT_TRUE(QDir().mkpath(homeFile(QStringLiteral("series/cup"))));
    server.setReplyDelayMs(30);
    start();
    ASSERT_TRUE(run(QStringLiteral("cd /")));
    ASSERT_TRUE(run(QStringLiteral("get core.ini ") + localFile(QStringLiteral("core.tmp"))));
    WriteFile(localFile(QStringLiteral("core.tmp")), "new");
    ASSERT_TRUE(
        run(QStringLiteral("put ") + localFile(QStringLiteral("core.tmp")) + QStringLiteral(" core.ini ")));
    ASSERT_TRUE(run(QStringLiteral("cd /series/")));
    ASSERT_TRUE(run(QStringLiteral("dir")));
    EXPECT_EQ(channel.GetChunk(1024), QStringLiteral("cup/\r\n"));
    ASSERT_TRUE(run(QStringLiteral("close")));
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("core.ini"))), "new");
    EXPECT_EQ(channel.counters().commandsSent, static_cast<std::uint64_t>(server.commandLog().size()));
}

TEST_F(FtpChannelTest, CdWorksLikeAnFtpSession)
{
    WriteFile(homeFile(QStringLiteral("top.txt")), "top");
    WriteFile(homeFile(QStringLiteral("a/b/deep.txt")), "deep");
    WriteFile(homeFile(QStringLiteral("a/mid.txt")), "mid");
    start();

    // Bare names with no cd address the login folder.
    EXPECT_TRUE(run(QStringLiteral("get top.txt ") + localFile(QStringLiteral("1"))));
    EXPECT_TRUE(run(QStringLiteral("cd a")));
    EXPECT_TRUE(run(QStringLiteral("cd b")));
    EXPECT_EQ(channel.currentFolder(), QStringLiteral("a/b"));
    EXPECT_TRUE(run(QStringLiteral("get deep.txt ") + localFile(QStringLiteral("2"))));
    EXPECT_TRUE(run(QStringLiteral("cd ..")));
    EXPECT_TRUE(run(QStringLiteral("get mid.txt ") + localFile(QStringLiteral("3"))));

    // A failed cd leaves the folder as it was; a file is no folder, though STAT lists it.
    for (const QString& notAFolder : {QStringLiteral("/no/such/folder"), QStringLiteral("/a/mid.txt")}) {
        const Status missing = RunFtpCommand(channel, QStringLiteral("cd ") + notAFolder);
        ASSERT_FALSE(missing) << notAFolder.toStdString();
        EXPECT_TRUE(missing.error().message.contains(notAFolder)) << missing.error().message.toStdString();
        EXPECT_TRUE(missing.error().message.contains(server.host()));
        EXPECT_EQ(channel.currentFolder(), QStringLiteral("a"));
    }
    EXPECT_TRUE(run(QStringLiteral("get mid.txt ") + localFile(QStringLiteral("4"))));

    EXPECT_TRUE(run(QStringLiteral("cd /a/b/")));
    EXPECT_EQ(channel.currentFolder(), QStringLiteral("/a/b"));
    EXPECT_TRUE(run(QStringLiteral("get deep.txt ") + localFile(QStringLiteral("5"))));
    EXPECT_TRUE(run(QStringLiteral("cd /")));
    EXPECT_TRUE(run(QStringLiteral("get top.txt ") + localFile(QStringLiteral("6"))));

    const QByteArray expected[] = {"top", "deep", "mid", "mid", "deep", "top"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ReadFile(localFile(QString::number(i + 1))), expected[i]) << i + 1;
}

TEST_F(FtpChannelTest, GetOfAMissingFileLeavesNothing)
{
    start();
    QSignalSpy states(&channel, &FtpChannel::StateChanged);
    const Status status =
        RunFtpCommand(channel, QStringLiteral("get wait3.flg ") + localFile(QStringLiteral("wait3.flg")));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message.toStdString(),
              QStringLiteral("Downloading wait3.flg from 127.0.0.1:%1 failed: the file does not exist there "
                             "(the server answered 550).")
                  .arg(server.port())
                  .toStdString());
    EXPECT_TRUE(filesIn(local.path()).isEmpty());
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).at(0).toInt(), FtpChannel::Failed);
}

TEST_F(FtpChannelTest, ReusedConnectionGetCostsTwoCommands)
{
    WriteFile(homeFile(QStringLiteral("privateftp/qzdata/qzdata.txt")), "directory");
    WriteFile(homeFile(QStringLiteral("privateftp/qzdata/updater.exe")), "program");
    start();
    ASSERT_TRUE(run(QStringLiteral("cd /privateftp/qzdata/")));
    ASSERT_TRUE(run(QStringLiteral("get qzdata.txt ") + localFile(QStringLiteral("qzdata.txt"))));
    const QStringList first = server.commandLog();
    EXPECT_EQ(first,
              (QStringList{QStringLiteral("USER alice"), QStringLiteral("PASS ******"), QStringLiteral("PWD"),
                           QStringLiteral("STAT /privateftp/qzdata"), QStringLiteral("EPSV"),
                           QStringLiteral("TYPE I"), QStringLiteral("RETR /privateftp/qzdata/qzdata.txt")}));
    server.clearCommandLog();
    ASSERT_TRUE(run(QStringLiteral("get updater.exe ") + localFile(QStringLiteral("updater.exe"))));
    EXPECT_EQ(server.commandLog(),
              (QStringList{QStringLiteral("EPSV"), QStringLiteral("RETR /privateftp/qzdata/updater.exe")}));
    EXPECT_EQ(channel.counters().commandsSent, 9u);
    EXPECT_EQ(channel.counters().connectionsOpened, 1u);

    server.clearCommandLog();
    ASSERT_TRUE(run(QStringLiteral("close")));
    EXPECT_EQ(server.commandLog(), QStringList{QStringLiteral("QUIT")});
    EXPECT_EQ(channel.counters().commandsSent, 10u);
}

// The listing's shape, whether the server offers STAT of a folder, MLSD or only LIST.
enum class ListingKind { Stat, Mlsd, ListOnly };

class FtpListingTest : public FtpChannelTest, public ::testing::WithParamInterface<ListingKind> {};

TEST_P(FtpListingTest, DirDeliversFoldersWithSlashAndFilesBare)
{
    const ListingKind kind = GetParam();
    for (const char* folder :
         {"series/cup", "series/GNS", "series/rdgtp", "series/aero.88", "series/my series"})
        ASSERT_TRUE(QDir().mkpath(homeFile(QString::fromLatin1(folder))));
    WriteFile(homeFile(QStringLiteral("series/readme.txt")), "x");
    WriteFile(homeFile(QStringLiteral("series/cup/inner.txt")), "x");
    if (kind != ListingKind::Stat)
        server.disableCommand(QStringLiteral("STAT"));
    if (kind == ListingKind::ListOnly)
        server.disableCommand(QStringLiteral("MLSD"));
    start();

    ASSERT_TRUE(run(QStringLiteral("cd /series/")));
    server.clearCommandLog();
    QString delivered;
    QObject::connect(&channel, &FtpChannel::StateChanged, &channel, [&](int state) {
        if (state == FtpChannel::Completed)
            delivered = channel.GetChunk(1024);
    });
    ASSERT_TRUE(run(QStringLiteral("dir")));
    // Right after a cd that read the folder through STAT, the listing is what the STAT showed.
    EXPECT_EQ(server.commandLog().isEmpty(), kind == ListingKind::Stat)
        << server.commandLog().join(u' ').toStdString();

    ASSERT_TRUE(delivered.endsWith(QStringLiteral("\r\n")));
    QStringList lines = delivered.split(QStringLiteral("\r\n"));
    lines.removeLast();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("GNS/"), QStringLiteral("aero.88/"), QStringLiteral("cup/"),
                                  QStringLiteral("my series/"), QStringLiteral("rdgtp/"),
                                  QStringLiteral("readme.txt")}));
    EXPECT_EQ(delivered.count(QLatin1Char('\n')), delivered.count(QStringLiteral("\r\n")));
    // The chunk was the whole listing; further reads deliver nothing.
    EXPECT_TRUE(channel.GetChunk(1024).isEmpty());

    // A second listing asks the server, with no failed attempt first once MLSD was refused.
    server.clearCommandLog();
    ASSERT_TRUE(run(QStringLiteral("dir")));
    const QStringList log = server.commandLog();
    EXPECT_EQ(log.last(), kind == ListingKind::ListOnly ? QStringLiteral("LIST") : QStringLiteral("MLSD"));
    EXPECT_EQ(log.filter(QStringLiteral("MLSD")).size(), kind == ListingKind::ListOnly ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(ServerKinds, FtpListingTest,
                         ::testing::Values(ListingKind::Stat, ListingKind::Mlsd, ListingKind::ListOnly),
                         [](const ::testing::TestParamInfo<ListingKind>& info) {
                             switch (info.param) {
                             case ListingKind::Stat:
                                 return std::string("Stat");
                             case ListingKind::Mlsd:
                                 return std::string("Mlsd");
                             case ListingKind::ListOnly:
                                 return std::string("ListOnly");
                             }
                             return std::string();
                         });

TEST_F(FtpChannelTest, GetChunkReadsOnInPieces)
{
    ASSERT_TRUE(QDir().mkpath(homeFile(QStringLiteral("only"))));
    start();
    ASSERT_TRUE(run(QStringLiteral("dir")));
    EXPECT_EQ(channel.GetChunk(2), QStringLiteral("on"));
    EXPECT_EQ(channel.GetChunk(100), QStringLiteral("ly/\r\n"));
    EXPECT_EQ(channel.GetChunk(100), QString());
    // Any later operation replaces the data: a get delivers none.
    WriteFile(homeFile(QStringLiteral("f")), "x");
    ASSERT_TRUE(run(QStringLiteral("get f ") + localFile(QStringLiteral("f"))));
    EXPECT_EQ(channel.GetChunk(100), QString());
}

TEST_F(FtpChannelTest, UnknownOperationsAndBadUrlsFailWithoutContactingTheServer)
{
    start();
    QSignalSpy states(&channel, &FtpChannel::StateChanged);
    for (const char* text : {"ls", "GET a b", "delete x", "get onlyone", "dir /series/", ""}) {
        states.clear();
        EXPECT_FALSE(channel.Execute(QString::fromLatin1(text))) << text;
        EXPECT_FALSE(channel.StillExecuting());
        ASSERT_EQ(states.size(), 1) << text;
        EXPECT_EQ(states.at(0).at(0).toInt(), FtpChannel::Failed);
        EXPECT_FALSE(channel.lastResult());
    }
    channel.setUrl(QStringLiteral("ftp://alice:secret@127.0.0.1:notaport/"));
    const Status status = RunFtpCommand(channel, QStringLiteral("cd /"));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("the port")));
    EXPECT_FALSE(status.error().message.contains(QStringLiteral("secret")));
    EXPECT_TRUE(server.commandLog().isEmpty());
}

TEST_F(FtpChannelTest, AccountComesFromTheUrlOrFromLaterSettings)
{
    QTemporaryDir publicHome;
    WriteFile(publicHome.filePath(QStringLiteral("who.txt")), "anonymous");
    WriteFile(homeFile(QStringLiteral("who.txt")), "alice");
    server.addAnonymous(publicHome.path());
    start();

    // No account in the URL: anonymous.
    channel.setUrl(server.url());
    ASSERT_TRUE(run(QStringLiteral("get who.txt ") + localFile(QStringLiteral("1"))));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("1"))), "anonymous");

    // The start-up order: bare host, then port, user and password.
    channel.setUrl(server.host());
    channel.setProtocol(FtpChannel::Protocol::Ftp);
    channel.setAccessType(0);
    channel.setRemotePort(server.port());
    channel.setUserName(QStringLiteral("alice"));
    channel.setPassword(QStringLiteral("p@ss:w0rd"));
    ASSERT_TRUE(run(QStringLiteral("get who.txt ") + localFile(QStringLiteral("2"))));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("2"))), "alice");
    EXPECT_EQ(channel.url(), QStringLiteral("ftp://alice@127.0.0.1:%1/").arg(server.port()));

    // A later URL without an account drops the account set before it.
    channel.setUrl(server.url());
    ASSERT_TRUE(run(QStringLiteral("get who.txt ") + localFile(QStringLiteral("3"))));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("3"))), "anonymous");

    channel.setUrl(server.url(QStringLiteral("alice"), QStringLiteral("wrong")));
    const Status refused =
        RunFtpCommand(channel, QStringLiteral("get who.txt ") + localFile(QStringLiteral("4")));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("refused the user name or password")))
        << refused.error().message.toStdString();
    EXPECT_FALSE(QFile::exists(localFile(QStringLiteral("4"))));
}

TEST_F(FtpChannelTest, NewUrlMovesLaterOperationsToTheNewSite)
{
    QTemporaryDir otherHome;
    TestFtpServer other;
    other.addAccount(QStringLiteral("bob"), QStringLiteral("pw"), otherHome.path());
    ASSERT_TRUE(other.start()) << other.errorText().toStdString();
    WriteFile(homeFile(QStringLiteral("f.txt")), "first site");
    WriteFile(otherHome.filePath(QStringLiteral("sub/f.txt")), "second site");
    start();

    ASSERT_TRUE(run(QStringLiteral("get f.txt ") + localFile(QStringLiteral("1"))));
    channel.setUrl(other.url(QStringLiteral("bob"), QStringLiteral("pw")));
    EXPECT_EQ(channel.currentFolder(), QString());
    ASSERT_TRUE(run(QStringLiteral("cd sub")));
    ASSERT_TRUE(run(QStringLiteral("get f.txt ") + localFile(QStringLiteral("2"))));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("1"))), "first site");
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("2"))), "second site");
    // One control connection per channel: the first site's is closed once the second is used.
    EXPECT_EQ(server.commandLog().last(), QStringLiteral("QUIT"));
    EXPECT_EQ(channel.counters().connectionsOpened, 2u);
}

TEST_F(FtpChannelTest, WithoutReuseEveryOperationLogsInAnew)
{
    WriteFile(homeFile(QStringLiteral("a/f.txt")), "x");
    start();
    channel.setReuseConnections(false);
    ASSERT_TRUE(run(QStringLiteral("cd a")));
    ASSERT_TRUE(run(QStringLiteral("get f.txt ") + localFile(QStringLiteral("f.txt"))));
    EXPECT_FALSE(run(QStringLiteral("get missing.txt ") + localFile(QStringLiteral("missing.txt"))));
    const QStringList log = server.commandLog();
    EXPECT_EQ(log.filter(QStringLiteral("USER alice")).size(), 3);
    EXPECT_EQ(log.filter(QStringLiteral("QUIT")).size(), 3);
    EXPECT_EQ(log.last(), QStringLiteral("QUIT"));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("f.txt"))), "x");
    EXPECT_EQ(channel.counters().connectionsOpened, 3u);
    EXPECT_EQ(channel.counters().transfers, 1u);
    EXPECT_EQ(channel.counters().commandsSent, static_cast<std::uint64_t>(log.size()));
}

TEST_F(FtpChannelTest, CloseEndsTheConnectionAndTheNextOperationLogsInAgain)
{
    WriteFile(homeFile(QStringLiteral("a/f.txt")), "x");
    start();
    ASSERT_TRUE(run(QStringLiteral("cd a")));
    ASSERT_TRUE(run(QStringLiteral("close")));
    EXPECT_EQ(server.commandLog().last(), QStringLiteral("QUIT"));
    EXPECT_EQ(channel.currentFolder(), QString());
    ASSERT_TRUE(run(QStringLiteral("get a/f.txt ") + localFile(QStringLiteral("f.txt"))));
    EXPECT_EQ(channel.counters().connectionsOpened, 2u);
}

TEST_F(FtpChannelTest, PutKeepsTheOldFileWhenTheServerRefusesTheUpload)
{
    QTemporaryDir readOnlyHome;
    WriteFile(readOnlyHome.filePath(QStringLiteral("core.ini")), "old");
    server.addAccount(QStringLiteral("reader"), QStringLiteral("pw"), readOnlyHome.path(),
                      QStringLiteral("elr"));
    start();
    channel.setUrl(server.url(QStringLiteral("reader"), QStringLiteral("pw")));
    WriteFile(localFile(QStringLiteral("core.tmp")), "new");

    const Status status =
        RunFtpCommand(channel, QStringLiteral("put ") + localFile(QStringLiteral("core.tmp")) +
                                   QStringLiteral(" core.ini "));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.startsWith(QStringLiteral("Uploading core.ini to 127.0.0.1")))
        << status.error().message.toStdString();
    EXPECT_EQ(ReadFile(readOnlyHome.filePath(QStringLiteral("core.ini"))), "old");
    EXPECT_EQ(filesIn(readOnlyHome.path()), QStringList{QStringLiteral("core.ini")});

    const Status missing =
        RunFtpCommand(channel, QStringLiteral("put ") + localFile(QStringLiteral("absent.tmp")) +
                                   QStringLiteral(" core.ini"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("absent.tmp")));
}

TEST_F(FtpChannelTest, PutStepsTheOldFileAsideWhereTheServerWillNotRenameOntoIt)
{
    WriteFile(homeFile(QStringLiteral("player.ini")), "old");
    server.setNoRenameOverwrite(true);
    start();
    WriteFile(localFile(QStringLiteral("player.tmp")), "new");
    const QString put =
        QStringLiteral("put ") + localFile(QStringLiteral("player.tmp")) + QStringLiteral(" player.ini");

    ASSERT_TRUE(run(put));
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("player.ini"))), "new");
    EXPECT_EQ(filesIn(home.path()), QStringList{QStringLiteral("player.ini")});
    EXPECT_EQ(server.commandLog().filter(QStringLiteral("RNTO player.ini.tollvex-old")).size(), 1);

    // Learnt: the next upload steps aside at once instead of trying the refused rename again.
    WriteFile(localFile(QStringLiteral("player.tmp")), "newer");
    server.clearCommandLog();
    ASSERT_TRUE(run(put));
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("player.ini"))), "newer");
    EXPECT_EQ(
        server.commandLog(),
        (QStringList{QStringLiteral("EPSV"), QStringLiteral("STOR player.ini.tollvex-upload"),
                     QStringLiteral("RNFR player.ini"), QStringLiteral("RNTO player.ini.tollvex-old"),
                     QStringLiteral("RNFR player.ini.tollvex-upload"), QStringLiteral("RNTO player.ini"),
                     QStringLiteral("DELE player.ini.tollvex-old")}));
}

TEST_F(FtpChannelTest, RenameOfAMissingFileFails)
{
    start();
    const Status status = RunFtpCommand(channel, QStringLiteral("rename open3.flg close3.flg"));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("open3.flg")));
}

TEST_F(FtpChannelTest, SilentServerEndsTheWaitAsAFailure)
{
    server.setSilent(true);
    start();
    channel.setRequestTimeout(1);
    QSignalSpy states(&channel, &FtpChannel::StateChanged);
    const Status status = RunFtpCommand(channel, QStringLiteral("get x ") + localFile(QStringLiteral("x")));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("did not answer within 1 second")))
        << status.error().message.toStdString();
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).at(0).toInt(), FtpChannel::Failed);
    EXPECT_TRUE(filesIn(local.path()).isEmpty());
}

TEST_F(FtpChannelTest, StalledDownloadEndsAsAFailure)
{
    WriteFile(homeFile(QStringLiteral("big.bin")), bigContent(100000));
    server.setStallDownloads(true);
    start();
    channel.setRequestTimeout(1);
    const Status status =
        RunFtpCommand(channel, QStringLiteral("get big.bin ") + localFile(QStringLiteral("big.bin")));
    ASSERT_FALSE(status);
    EXPECT_TRUE(filesIn(local.path()).isEmpty());
}

TEST_F(FtpChannelTest, ServerKilledDuringAGetLeavesNoLocalFile)
{
    WriteFile(homeFile(QStringLiteral("big.bin")), bigContent(4 * 1024 * 1024));
    server.setThrottleBytesPerSecond(256 * 1024);
    start();
    WriteFile(localFile(QStringLiteral("keep.txt")), "unrelated");

    ASSERT_TRUE(channel.Execute(QStringLiteral("get big.bin ") + localFile(QStringLiteral("big.bin"))));
    waitUntil([&] { return channel.counters().bytesReceived > 0 || !channel.StillExecuting(); });
    ASSERT_TRUE(channel.StillExecuting());
    server.kill();
    waitUntil([&] { return !channel.StillExecuting(); });

    EXPECT_FALSE(channel.lastResult());
    EXPECT_EQ(filesIn(local.path()), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(FtpChannelTest, ServerKilledDuringAPutLeavesTheOldRemoteFile)
{
    WriteFile(homeFile(QStringLiteral("core.ini")), "old text");
    server.setThrottleBytesPerSecond(256 * 1024);
    start();
    WriteFile(localFile(QStringLiteral("core.tmp")), bigContent(4 * 1024 * 1024));

    ASSERT_TRUE(channel.Execute(QStringLiteral("put ") + localFile(QStringLiteral("core.tmp")) +
                                QStringLiteral(" core.ini ")));
    // Wait until part of the new file has reached the server.
    const QString partial = homeFile(QStringLiteral("core.ini.tollvex-upload"));
    waitUntil([&] { return QFileInfo(partial).size() > 0 || !channel.StillExecuting(); });
    ASSERT_TRUE(channel.StillExecuting());
    server.kill();
    waitUntil([&] { return !channel.StillExecuting(); });

    EXPECT_FALSE(channel.lastResult());
    EXPECT_EQ(ReadFile(homeFile(QStringLiteral("core.ini"))), "old text");
}

TEST_F(FtpChannelTest, ReconnectsAfterTheServerDroppedAnIdleConnection)
{
    WriteFile(homeFile(QStringLiteral("f.txt")), "x");
    server.setIdleTimeoutSeconds(1);
    start();
    ASSERT_TRUE(run(QStringLiteral("get f.txt ") + localFile(QStringLiteral("1"))));
    // Well past the server's idle limit, so it has said "421" and closed the connection.
    QTest::qWait(3000);
    ASSERT_TRUE(run(QStringLiteral("get f.txt ") + localFile(QStringLiteral("2"))));
    EXPECT_EQ(ReadFile(localFile(QStringLiteral("2"))), "x");
    EXPECT_EQ(channel.counters().connectionsOpened, 2u);
}

TEST_F(FtpChannelTest, TimersFireWhileATransferRuns)
{
    WriteFile(homeFile(QStringLiteral("big.bin")), bigContent(512 * 1024));
    server.setThrottleBytesPerSecond(256 * 1024);
    start();
    int ticksDuringTransfer = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (channel.StillExecuting())
            ++ticksDuringTransfer;
    });
    timer.start(10);
    ASSERT_TRUE(run(QStringLiteral("get big.bin ") + localFile(QStringLiteral("big.bin"))));
    EXPECT_GT(ticksDuringTransfer, 0);
    EXPECT_EQ(QFileInfo(localFile(QStringLiteral("big.bin"))).size(), 512 * 1024);
}

TEST_F(FtpChannelTest, RequiredTlsRefusesAPlainServer)
{
    WriteFile(homeFile(QStringLiteral("f.txt")), "x");
    start();
    channel.setTlsMode(TlsMode::Require);
    const Status status =
        RunFtpCommand(channel, QStringLiteral("get f.txt ") + localFile(QStringLiteral("f.txt")));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("secure")));
    EXPECT_EQ(server.commandLog().filter(QStringLiteral("PASS")).size(), 0);
    EXPECT_TRUE(filesIn(local.path()).isEmpty());

    // "Try" goes on in plain text when the server offers no TLS.
    channel.setTlsMode(TlsMode::Try);
    ASSERT_TRUE(run(QStringLiteral("get f.txt ") + localFile(QStringLiteral("f.txt"))));
}

} // namespace
} // namespace tollvex
