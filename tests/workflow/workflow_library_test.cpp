// The server workflow without a window, as the command line uses it.
#include "client/workflow/directory_download.h"
#include "client/workflow/flag_refresh.h"
#include "client/workflow/server_access.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_ftp_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using testing::TestFtpServer;
using testing::WriteFile;

// Serves the temporary folder `site` through a test FTP server under the account site/secret. The
// channel points at that server with TLS off and a 10-second request timeout, and `scratch` is the
// local folder that downloads land in.
class WorkflowLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addAccount(QStringLiteral("site"), QStringLiteral("secret"), site.path());
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        channel.setRequestTimeout(10);
        channel.setTlsMode(TlsMode::Off);
        channel.setUrl(server.url(QStringLiteral("site"), QStringLiteral("secret")));
    }

    // Gives the scratch path with a trailing separator, which is the form the folder argument is
    // passed in below.
    QString scratchFolder() const { return scratch.path() + QLatin1Char('/'); }

    QTemporaryDir site;
    QTemporaryDir scratch;
    TestFtpServer server;
    FtpChannel channel;
};

// Stale wait12.flg and no.flg copies are left in scratch. The reading must report Open from the
// site's open12.flg, not Wait from the copy, and scratch must be empty afterwards, so neither
// downloaded nor leftover flag files remain.
TEST_F(WorkflowLibraryTest, FlagsAreReadFromTheSiteNeverFromCopiesLeftBefore)
{
    WriteFile(site.filePath(QStringLiteral("open12.flg")), {});
    WriteFile(scratch.filePath(QStringLiteral("wait12.flg")), {});
    WriteFile(scratch.filePath(QStringLiteral("no.flg")), {});
    const Result<FlagReading> reading = ReadServerFlags(channel, QStringLiteral("12"), scratchFolder());
    ASSERT_TRUE(reading) << reading.error().message.toStdString();
    EXPECT_EQ(reading.value().state, ServerState::Open);
    EXPECT_FALSE(reading.value().noFlag);
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());

    // With no flag left on the site, the state is Error, and the failed fetch of the wait flag is
    // kept as FileMissing.
    QFile::remove(site.filePath(QStringLiteral("open12.flg")));
    const Result<FlagReading> none = ReadServerFlags(channel, QStringLiteral("12"), scratchFolder());
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value().state, ServerState::Error);
    EXPECT_EQ(none.value().waitFetch.error().kind, ErrorKind::FileMissing);
}

// Letter case counts and nothing is trimmed; a wrong code leaves the entry locked, and a
// default-constructed entry accepts an empty code.
TEST(WorkflowLibrary, TheCodeUnlocksOnlyWhenEqualCharacterForCharacter)
{
    ServerEntry entry;
    entry.accessCode = QStringLiteral("Qz-12code");
    for (const QString& wrong : {QStringLiteral("qz-12code"), QStringLiteral("Qz-12code "), QString()}) {
        const Status tried = UnlockServer(entry, wrong);
        ASSERT_FALSE(tried);
        EXPECT_EQ(tried.error().kind, ErrorKind::AccessCodeWrong);
        EXPECT_EQ(tried.error().message, QStringLiteral("Sorry, bad access code for this server"));
        EXPECT_FALSE(entry.unlocked);
    }
    EXPECT_TRUE(UnlockServer(entry, QStringLiteral("Qz-12code")));
    EXPECT_TRUE(entry.unlocked);

    ServerEntry open;
    EXPECT_TRUE(UnlockServer(open, QString()));
}

// The site serves the directory from privateftp/qzdata/qzdata.txt. A row with only two fields is a
// BadValue and the downloaded copy stays on disk; a complete nine-field row parses as server 12
// and the copy is removed.
TEST_F(WorkflowLibraryTest, ABrokenDirectoryIsABadValueAndItsCopyStaysForALook)
{
    const QString copy = scratch.filePath(QStringLiteral("qzdata.txt"));
    WriteFile(site.filePath(QStringLiteral("privateftp/qzdata/qzdata.txt")),
              "line 1\r\n1452\r\n12,\"code\"\r\n");
    const Result<DirectoryFile> broken = DownloadServerDirectory(channel, copy, QStringLiteral("directory"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, ErrorKind::BadValue);
    EXPECT_TRUE(QFile::exists(copy));

    WriteFile(site.filePath(QStringLiteral("privateftp/qzdata/qzdata.txt")),
              "line 1\r\n1452\r\n12,\"code\",\"y\",\"y\",16,8,\"ftp://c\",\"ftp://g\",\"/srv\"\r\n");
    const Result<DirectoryFile> read = DownloadServerDirectory(channel, copy, QStringLiteral("directory"));
    ASSERT_TRUE(read) << read.error().message.toStdString();
    ASSERT_EQ(read.value().servers.size(), 1);
    EXPECT_EQ(read.value().servers[0].number, 12);
    EXPECT_FALSE(QFile::exists(copy));
}

} // namespace
} // namespace tollvex
