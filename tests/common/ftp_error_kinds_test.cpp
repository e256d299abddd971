// Which failure an operation met, as callers act on it (exit codes, retries) without reading
// the words: one case per kind the channel tells apart.
#include "common/ftp_channel.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_ftp_server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tollvex {
namespace {

using testing::TestFtpServer;
using testing::WriteFile;

struct KindCase {
    const char* name;
    std::function<void(TestFtpServer&, const QString& home)> arrange;
    // Points the channel somewhere and returns the operation to run.
    std::function<QString(FtpChannel&, TestFtpServer&, const QString& local)> operation;
    ErrorKind kind;
};

QString asAlice(FtpChannel& channel, const TestFtpServer& server, const QString& operation)
{
    channel.setUrl(server.url(QStringLiteral("alice"), QStringLiteral("secret")));
    return operation;
}

const KindCase Cases[] = {
    {"missing file", nullptr,
     [](FtpChannel& c, TestFtpServer& s, const QString& local) {
         return asAlice(c, s, QStringLiteral("get wait3.flg ") + local + QStringLiteral("/wait3.flg"));
     },
     ErrorKind::FileMissing},
    {"wrong password", nullptr,
     [](FtpChannel& c, TestFtpServer& s, const QString&) {
         c.setUrl(s.url(QStringLiteral("alice"), QStringLiteral("not-it")));
         return QStringLiteral("cd /");
     },
     ErrorKind::LoginRefused},
    {"missing folder", nullptr,
     [](FtpChannel& c, TestFtpServer& s, const QString&) {
         return asAlice(c, s, QStringLiteral("cd /no/such/folder/"));
     },
     ErrorKind::CommandRefused},
    {"rename of a missing flag", nullptr,
     [](FtpChannel& c, TestFtpServer& s, const QString&) {
         return asAlice(c, s, QStringLiteral("rename open3.flg close3.flg"));
     },
     ErrorKind::CommandRefused},
    {"short download",
     [](TestFtpServer& s, const QString& home) {
         WriteFile(home + QStringLiteral("/core.ini"), QByteArray(4000, 'x'));
         s.announceSizes(100);
     },
     [](FtpChannel& c, TestFtpServer& s, const QString& local) {
         return asAlice(c, s, QStringLiteral("get core.ini ") + local + QStringLiteral("/core.ini"));
     },
     ErrorKind::TransferFailed},
    {"silent server", [](TestFtpServer& s, const QString&) { s.setSilent(true); },
     [](FtpChannel& c, TestFtpServer& s, const QString&) {
         c.setRequestTimeout(1);
         return asAlice(c, s, QStringLiteral("cd /"));
     },
     ErrorKind::SiteUnreachable},
    {"nobody listening", nullptr,
     [](FtpChannel& c, TestFtpServer& s, const QString&) {
         // The server's port, once the server is gone: nothing accepts there.
         const QString url = s.url(QStringLiteral("alice"), QStringLiteral("secret"));
         s.kill();
         c.setUrl(url);
         return QStringLiteral("cd /");
     },
     ErrorKind::SiteUnreachable},
    {"unreadable address", nullptr,
     [](FtpChannel& c, TestFtpServer&, const QString&) {
         c.setUrl(QStringLiteral("ftp://alice:secret@127.0.0.1:99999/"));
         return QStringLiteral("cd /");
     },
     ErrorKind::BadValue},
    {"local folder missing",
     [](TestFtpServer&, const QString& home) { WriteFile(home + QStringLiteral("/a.txt"), "a"); },
     [](FtpChannel& c, TestFtpServer& s, const QString& local) {
         return asAlice(c, s, QStringLiteral("get a.txt ") + local + QStringLiteral("/no/such/a.txt"));
     },
     ErrorKind::LocalFile},
};

class FtpErrorKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(FtpErrorKindTest, TheFailureSaysWhichKindItIs)
{
    const KindCase& c = GetParam();
    QTemporaryDir home;
    QTemporaryDir local;
    TestFtpServer server;
    server.addAccount(QStringLiteral("alice"), QStringLiteral("secret"), home.path());
    if (c.arrange)
        c.arrange(server, home.path());
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    FtpChannel channel;
    channel.setRequestTimeout(10);
    channel.setTlsMode(TlsMode::Off);
    const QString operation = c.operation(channel, server, local.path());
    const Status status = RunFtpCommand(channel, operation);
    ASSERT_FALSE(status);
    EXPECT_EQ(static_cast<int>(status.error().kind), static_cast<int>(c.kind))
        << status.error().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FtpErrorKindTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace tollvex
