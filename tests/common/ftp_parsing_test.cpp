#include "common/ftp_listing.h"
#include "common/ftp_operation.h"
#include "common/ftp_url.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

struct UrlCase {
    const char* name;
    const char* url;
    bool secure;
    const char* host;
    int port;
    const char* user; // nullptr: no account
    const char* password;
    const char* folder;
};

class FtpUrlTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FtpUrlTable, ReadsHostPortAccountAndFolder)
{
    const UrlCase& c = GetParam();
    const Result<FtpSite> site = ParseFtpUrl(QString::fromUtf8(c.url));
    ASSERT_TRUE(site) << site.error().message.toStdString();
    EXPECT_EQ(site.value().secure, c.secure);
    EXPECT_EQ(site.value().host.toStdString(), c.host);
    EXPECT_EQ(site.value().port, c.port);
    EXPECT_EQ(site.value().hasAccount, c.user != nullptr);
    if (c.user) {
        EXPECT_EQ(site.value().user.toStdString(), c.user);
        EXPECT_EQ(site.value().password.toStdString(), c.password);
    }
    EXPECT_EQ(site.value().folder.toStdString(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, FtpUrlTable,
    ::testing::Values(
        UrlCase{"bare_host", "directory.tollvex.net", false, "directory.tollvex.net", 0, nullptr, "", ""},
        UrlCase{"bare_host_port", "127.0.0.1:2121", false, "127.0.0.1", 2121, nullptr, "", ""},
        UrlCase{"full", "ftp://qzcustomer:mowlip@download.tollvex.net:21", false, "download.tollvex.net", 21,
                "qzcustomer", "mowlip", ""},
        UrlCase{"trailing_slash", "ftp://u:p@h:2121/", false, "h", 2121, "u", "p", ""},
        UrlCase{"percent_decoded", "ftp://us%65r:p%40ss%3Aw%2Frd@h/", false, "h", 0, "user", "p@ss:w/rd", ""},
        UrlCase{"unencoded_at_in_password", "ftp://u:p@ss@h/", false, "h", 0, "u", "p@ss", ""},
        UrlCase{"user_without_password", "ftp://u@h/", false, "h", 0, "u", "", ""},
        UrlCase{"scheme_case", "FTP://h", false, "h", 0, nullptr, "", ""},
        UrlCase{"ftps", "ftps://u:p@secure.example.net/", true, "secure.example.net", 0, "u", "p", ""},
        UrlCase{"relative_folder", "ftp://h/pub/files/", false, "h", 0, nullptr, "", "pub/files"},
        UrlCase{"absolute_folder", "ftp://h/%2Fsrv", false, "h", 0, nullptr, "", "/srv"},
        UrlCase{"ipv6", "ftp://[::1]:2121/", false, "[::1]", 2121, nullptr, "", ""},
        UrlCase{"surrounding_blanks", "  ftp://h:21  ", false, "h", 21, nullptr, "", ""}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// The password's own text and every run of three or more letters or digits in it.
QStringList piecesOf(const QString& password)
{
    QStringList pieces{password};
    const QStringList runs = password.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")));
    for (const QString& run : runs) {
        if (run.size() >= 3)
            pieces.append(run);
    }
    return pieces;
}

TEST(FtpUrl, UnreadableAddressesNameTheFaultButNoPartOfThePassword)
{
    const struct {
        const char* url;
        const char* password; // as its owner meant it
        const char* says;
    } cases[] = {
        {"", "", "no address is set"},
        {"http://h/", "", "not http://"},
        {"ftp://:Secr3t@h/", "Secr3t", "no user name"},
        {"ftp://user:Secr3t@/", "Secr3t", "names no host"},
        {"ftp://user:Secr3t@h:abc/", "Secr3t", "the port"},
        {"ftp://user:Secr3t@h:0/", "Secr3t", "the port"},
        {"ftp://user:Secr3t@h:70000/", "Secr3t", "the port"},
        {"ftp://user:Secr3t@h:/", "Secr3t", "the port"},
        {"ftp://user:Secr3t@bad host/", "Secr3t", "the host name \"bad host\""},
        {"ftp://user:Secr3t@[::1/", "Secr3t", "no closing ]"},
        // A '/' in the password: the account cannot be told from host, port and folder.
        {"ftp://user:Secr3t/Vq9x@host:21/", "Secr3t/Vq9x", "behind a \"/\""},
        {"ftps://user:Secr3t/Vq9x@host/", "Secr3t/Vq9x", "behind a \"/\""},
        {"user:Secr3t/Vq9x@host", "Secr3t/Vq9x", "behind a \"/\""},
        {"ftp://user:2121/Vq9x@host/", "2121/Vq9x", "behind a \"/\""},
        {"ftp://us/er:Secr3t@host/", "Secr3t", "behind a \"/\""},
        {"ftp://user:Se@cr3t/Vq9x@host/", "Se@cr3t/Vq9x", "behind a \"/\""},
        // No '@' at all: what stands where a port would is the password.
        {"ftp://user:Secr3t", "Secr3t", "the port"},
        {"ftp://user:Secr3t/", "Secr3t", "the port"},
        {"ftp://user:987654/", "987654", "the port"},
        // "://" inside the password of an address without a scheme.
        {"user:Wq8://Zk9x@host", "Wq8://Zk9x", "must begin with ftp://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const Result<FtpSite> site = ParseFtpUrl(QString::fromUtf8(c.url));
        ASSERT_FALSE(site);
        const QString message = site.error().message;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        if (*c.password == 0)
            continue;
        for (const QString& piece : piecesOf(QString::fromUtf8(c.password)))
            EXPECT_FALSE(message.contains(piece, Qt::CaseInsensitive))
                << piece.toStdString() << " in " << message.toStdString();
    }
}

TEST(FtpUrl, DescriptionLeavesOutThePassword)
{
    const Result<FtpSite> site = ParseFtpUrl(QStringLiteral("ftp://qzdata:pqw7mzn2@h:2121/x"));
    ASSERT_TRUE(site);
    EXPECT_EQ(DescribeFtpSite(site.value()), QStringLiteral("ftp://qzdata@h:2121/"));
}

TEST(FtpOperation, SplitsTheSixOperationTexts)
{
    using Kind = FtpOperation::Kind;
    const struct {
        const char* text;
        Kind kind;
        const char* remote;
        const char* local;
        const char* newName;
    } cases[] = {
        {"cd /privateftp/qzdata/", Kind::ChangeFolder, "/privateftp/qzdata/", "", ""},
        {"cd /players/__brellick12", Kind::ChangeFolder, "/players/__brellick12", "", ""},
        {"cd My Folder", Kind::ChangeFolder, "My Folder", "", ""},
        {"get qzdata.txt /run/user/1000/Tollvex/qzdata.txt", Kind::Get, "qzdata.txt",
         "/run/user/1000/Tollvex/qzdata.txt", ""},
        {"get core.ini /tmp/my scratch/core.tmp", Kind::Get, "core.ini", "/tmp/my scratch/core.tmp", ""},
        {"get updater.exe updater.exe", Kind::Get, "updater.exe", "updater.exe", ""},
        {"put /tmp/x/player.tmp player.ini ", Kind::Put, "player.ini", "/tmp/x/player.tmp", ""},
        {"put /tmp/my scratch/core.tmp core.ini ", Kind::Put, "core.ini", "/tmp/my scratch/core.tmp", ""},
        {"rename wait3.flg start3d.flg", Kind::Rename, "wait3.flg", "", "start3d.flg"},
        {"dir", Kind::List, "", "", ""},
        {"dir ", Kind::List, "", "", ""},
        {"close", Kind::Close, "", "", ""},
    };
    for (const auto& c : cases) {
        const Result<FtpOperation> op = ParseFtpOperation(QString::fromUtf8(c.text));
        ASSERT_TRUE(op) << c.text << ": " << op.error().message.toStdString();
        EXPECT_EQ(op.value().kind, c.kind) << c.text;
        EXPECT_EQ(op.value().remote.toStdString(), c.remote) << c.text;
        EXPECT_EQ(op.value().local.toStdString(), c.local) << c.text;
        EXPECT_EQ(op.value().newName.toStdString(), c.newName) << c.text;
    }
}

TEST(FtpOperation, RefusesEverythingElse)
{
    for (const char* text : {"", "ls", "CD /", "get", "get onlyone", "put onlyone ", "rename a", "cd", "cd ",
                             "dir /series/", "close now", "delete x", "get a\r\nDELE b c", " cd /"}) {
        EXPECT_FALSE(ParseFtpOperation(QString::fromUtf8(text))) << '"' << text << '"';
    }
}

TEST(FtpFolders, ResolveLikeAnFtpSession)
{
    const struct {
        const char* current;
        const char* target;
        const char* result;
    } cases[] = {
        {"", "/series/", "/series"},
        {"", "a", "a"},
        {"a", "b", "a/b"},
        {"a/b", "..", "a"},
        {"a", "..", ""},
        {"/a/b", "../c", "/a/c"},
        {"/a", "/", "/"},
        {"/", "..", "/"},
        {"/a", "b/./c/", "/a/b/c"},
        {"", "../up", "../up"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveFtpFolder(QString::fromUtf8(c.current), QString::fromUtf8(c.target)).toStdString(),
                  c.result)
            << c.current << " + " << c.target;
    }
}

TEST(FtpFolders, UrlPathsNeedOneCwdAndAreEncoded)
{
    EXPECT_EQ(FtpUrlPath(QStringLiteral("/"), true), "%2F");
    EXPECT_EQ(FtpUrlPath(QString(), true), "");
    EXPECT_EQ(FtpUrlPath(QStringLiteral("/a/b"), true), "%2Fa/b/");
    EXPECT_EQ(FtpUrlPath(QStringLiteral("a b"), true), "a%20b/");
    EXPECT_EQ(FtpUrlPath(QStringLiteral("/core.ini"), false), "%2Fcore.ini");
    EXPECT_EQ(FtpUrlPath(QStringLiteral("x/f#1.ini"), false), "x/f%231.ini");
    // 8-bit names keep their bytes.
    EXPECT_EQ(FtpUrlPath(QString::fromLatin1("caf\xe9"), false), "caf%E9");
    EXPECT_EQ(JoinFtpPath(QStringLiteral("/"), QStringLiteral("core.ini")), QStringLiteral("/core.ini"));
    EXPECT_EQ(JoinFtpPath(QString(), QStringLiteral("no.flg")), QStringLiteral("no.flg"));
    EXPECT_EQ(JoinFtpPath(QStringLiteral("/a"), QStringLiteral("/b/f")), QStringLiteral("/b/f"));
}

TEST(FtpListing, MlsdEntriesBecomeTheListingText)
{
    const QByteArray reply = "type=cdir;perm=el; /series\r\n"
                             "type=pdir;perm=el; /\r\n"
                             "type=dir;size=4096;modify=20240101000000; cup\r\n"
                             "Type=DIR;size=4096; RAZ day\r\n"
                             "type=file;size=12; notes.txt\r\n"
                             "type=OS.unix=symlink;size=3; link\r\n"
                             "type=dir; .\r\n"
                             "garbage-without-blank\r\n";
    EXPECT_EQ(FormatFtpListing(ParseMlsdListing(reply)), "cup/\r\nRAZ day/\r\nnotes.txt\r\nlink\r\n");
    EXPECT_EQ(FormatFtpListing(ParseMlsdListing("")), "");
}

QList<QByteArray> replyLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty())
            lines.append(line + '\n');
    }
    return lines;
}

TEST(FtpListing, StatRepliesInUnixFormBecomeEntries)
{
    // A CWD's reply before it, as on a request that changed folder first.
    const QByteArray reply =
        "250 \"/players\" is the current directory.\r\n"
        "213-Status of \"/players\":\r\n"
        "total 3\r\n"
        "drwxr-xr-x   2 owner    group        4096 Dec 13 08:00 .\r\n"
        "drwxr-xr-x   2 owner    group        4096 Dec 13 08:00 cup\r\n"
        "-rw-r--r--   1 owner    group          38 Dec 13 08:00 player.ini\r\n"
        " -rw-r--r--+  1 owner    group           0 Jan 01  2024 RAZ day.txt\r\n"
        "-rw-r--r--   1 owner    group          12 Dec 13 08:00 player.ini.tollvex-old\r\n"
        "213 End of status.\r\n";
    const auto entries = ParseStatListing(replyLines(reply), "/players");
    ASSERT_TRUE(entries);
    EXPECT_EQ(FormatFtpListing(*entries), "cup/\r\nplayer.ini\r\nRAZ day.txt\r\nplayer.ini.tollvex-old\r\n");
    EXPECT_EQ((*entries)[1].size, 38);

    // A folder of folders, as the series folder is, in the server's order.
    const auto series = ParseStatListing(replyLines("213-Status of /series/:\r\n"
                                                    "drwxr-xr-x 2 owner group 4096 Dec 13 08:00 wcup\r\n"
                                                    "drwxr-xr-x 2 owner group 4096 Dec 13 08:00 razd\r\n"
                                                    "213 End of status.\r\n"),
                                         "/series/");
    ASSERT_TRUE(series);
    EXPECT_EQ(FormatFtpListing(*series), "wcup/\r\nrazd/\r\n");
}

TEST(FtpListing, StatRepliesInAnyOtherFormGiveNothing)
{
    const QByteArray file = "-rw-r--r--   1 owner    group          38 Dec 13 08:00 player.ini\r\n";
    const QList<QByteArray> replies{
        "213 Status follows.\r\n",
        "211-FTP server status:\r\n Logged in as: alice\r\n211 End of status.\r\n",
        "550 No such file or directory.\r\n",
        "211-Status of /players:\r\n" + file + "213 End of status.\r\n",
        // The folder itself described, not its files, by its name or its path; or nothing.
        "213-Status:\r\ndrwxr-xr-x 2 owner group 4096 Dec 13 08:00 players\r\n213 End\r\n",
        "213-Status:\r\ndrwxr-xr-x 2 owner group 4096 Dec 13 08:00 /players/\r\n213 End\r\n",
        "213-Status:\r\ndrwxr-xr-x 2 owner group 4096 Dec 13 08:00 .\r\n213 End\r\n",
        // A file where the path names one, described the same way.
        "213-Status:\r\n-rw-r--r-- 1 owner group 38 Dec 13 08:00 /players\r\n213 End\r\n",
        "213-Status:\r\n" + file + "lrwxrwxrwx 1 owner group 10 Dec 13 08:00 core.ini -> x\r\n213 End\r\n",
        "213-Status:\r\n12-13-26  08:00AM                38 player.ini\r\n213 End\r\n",
        "213-Status:\r\n-rw-r--r-- 1 owner 38 Dec 13 08:00 player.ini\r\n213 End\r\n",
        "213-Status:\r\n-rw-r--r-- 1 owner group 38 Dec 13 08:00  player.ini\r\n213 End\r\n",
        "213-Status:\r\n213-" + file + "213 End\r\n",
        "213-Status:\r\n" + file,
    };
    for (const QByteArray& reply : replies)
        EXPECT_FALSE(ParseStatListing(replyLines(reply), "/players")) << reply.toStdString();
}

} // namespace
} // namespace tollvex
