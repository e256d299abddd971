// An FTP server that answers out of turn, with codes that mean nothing, without a code, with
// control bytes, or never finishes a reply. Each operation of the channel ends (within its
// time-out) as a failure that names no password, leaves no local copy of a failed get and
// every file on the site as it was, and the channel works again with a sound server.
#include "tests/support/fault_support.h"

#include "common/ftp_channel.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace tollvex::testing {
namespace {

const QString Password = QStringLiteral("r3ply-s3cret");
const QByteArray Original = "original text\r\n";

struct ReplyFault {
    const char* name;
    const char* operation; // get, put, dir, tidy, rename or cd
    std::function<void(TestFtpServer&)> arrange;
    bool fails = true;         // false: the operation may go through (the reply did not matter)
    bool keepsWaiting = false; // the server never completes a reply the client can read
};

void PrintTo(const ReplyFault& row, std::ostream* os)
{
    *os << row.operation << ", " << row.name;
}

std::function<void(TestFtpServer&)> Reply(const char* word, const QString& text)
{
    return [word, text](TestFtpServer& s) { s.setReply(QString::fromLatin1(word), text); };
}

std::function<void(TestFtpServer&)> Greeting(const QString& text)
{
    return [text](TestFtpServer& s) { s.setGreeting(text); };
}

class OddReplies : public ::testing::TestWithParam<ReplyFault> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(site.path()).mkpath(QStringLiteral("folder/sub")));
        ClientHarness::writeFile(site.filePath(QStringLiteral("folder/file.txt")), Original);
        ClientHarness::writeFile(local.filePath(QStringLiteral("upload.txt")), "new text\r\n");
    }

    QString operationText(const QString& op) const
    {
        if (op == QLatin1String("get"))
            return QStringLiteral("get folder/file.txt ") + local.filePath(QStringLiteral("copy.txt"));
        if (op == QLatin1String("put"))
            return QStringLiteral("put ") + local.filePath(QStringLiteral("upload.txt")) +
                   QStringLiteral(" folder/file.txt");
        if (op == QLatin1String("rename"))
            return QStringLiteral("rename folder/file.txt folder/renamed.txt");
        if (op == QLatin1String("dir") || op == QLatin1String("tidy"))
            return op;
        return QStringLiteral("cd folder");
    }

    QTemporaryDir site;
    QTemporaryDir local;
};

TEST_P(OddReplies, EndAsAFailureThatChangesNothing)
{
    const ReplyFault& row = GetParam();
    const QString op = QString::fromLatin1(row.operation);
    TestFtpServer odd;
    odd.addAccount(QStringLiteral("user"), Password, site.path());
    row.arrange(odd);
    // A cd that reads the folder through STAT serves the listing after it: the listing's own
    // replies come only from a server without STAT.
    if (op == QLatin1String("dir"))
        odd.disableCommand(QStringLiteral("STAT"));
    ASSERT_TRUE(odd.start()) << odd.errorText().toStdString();
    const SiteFiles before = SiteFiles::of(site.path());

    FtpChannel channel;
    channel.setTlsMode(TlsMode::Off);
    channel.setRequestTimeout(row.keepsWaiting ? 2 : 20);
    channel.setUrl(odd.url(QStringLiteral("user"), Password));
    // The cd before a tidy reads the folder through STAT for it: an odd STAT reply meets the cd.
    Status outcome;
    if (op == QLatin1String("dir") || op == QLatin1String("tidy"))
        outcome = RunFtpCommand(channel, QStringLiteral("cd /folder"));
    if (outcome)
        outcome = RunFtpCommand(channel, operationText(op));

    if (row.fails) {
        ASSERT_FALSE(outcome) << "the operation went through";
    }
    if (!outcome) {
        EXPECT_FALSE(outcome.error().message.contains(Password)) << outcome.error().message.toStdString();
        EXPECT_EQ(SiteFiles::of(site.path()).differencesFrom(before), QStringList{});
        EXPECT_EQ(FilesIn(local.path()), QStringList{QStringLiteral("upload.txt")});
    }
    EXPECT_FALSE(channel.StillExecuting());

    // The channel is not stuck: with a sound server the same operation goes through.
    TestFtpServer sound;
    sound.addAccount(QStringLiteral("user"), Password, site.path());
    ASSERT_TRUE(sound.start()) << sound.errorText().toStdString();
    odd.kill();
    channel.setRequestTimeout(20);
    channel.setUrl(sound.url(QStringLiteral("user"), Password));
    if (op == QLatin1String("dir") || op == QLatin1String("tidy")) {
        ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("cd /folder")).ok());
    }
    const Status again = RunFtpCommand(channel, operationText(op));
    EXPECT_TRUE(again) << again.error().message.toStdString();
}

std::function<void(TestFtpServer&)> Passive(const QString& extended, const QString& plain)
{
    return [extended, plain](TestFtpServer& s) {
        s.setReply(QStringLiteral("EPSV"), extended);
        s.setReply(QStringLiteral("PASV"), plain);
    };
}

const QString Huge = QStringLiteral("220 ") + QString(200000, QLatin1Char('A'));
const QString ControlBytes = QStringLiteral("220 ") + QChar(0) + QStringLiteral("\x01\x1b[2J\x7f ready");

const ReplyFault OddReplyRows[] = {
    {"greeting_without_code", "get", Greeting(QStringLiteral("HELLO")), true, true},
    {"greeting_refusal", "get", Greeting(QStringLiteral("421 Too many users, try later."))},
    {"greeting_never_ends", "get", Greeting(QStringLiteral("220-Welcome,")), true, true},
    {"greeting_of_200_kilobytes", "get", Greeting(Huge), true, true},
    {"greeting_with_control_bytes", "get", Greeting(ControlBytes), false},
    {"user_refused", "get", Reply("USER", QStringLiteral("530 Not logged in."))},
    {"pass_code_out_of_range", "get", Reply("PASS", QStringLiteral("999 Who knows"))},
    {"pass_code_not_a_number", "get", Reply("PASS", QStringLiteral("2x0 Fine?")), true, true},
    {"pwd_without_quotes", "get", Reply("PWD", QStringLiteral("257 somewhere")), false},
    {"type_refused", "get", Reply("TYPE", QStringLiteral("504 Not for that type."))},
    {"passive_port_zero", "get",
     Passive(QStringLiteral("229 Entering Extended Passive Mode (|||0|)"),
             QStringLiteral("227 Entering Passive Mode (127,0,0,1,0,0)"))},
    {"passive_address_elsewhere", "get",
     Passive(QStringLiteral("500 Unknown command."),
             QStringLiteral("227 Entering Passive Mode (10,255,255,1,0,1)"))},
    {"retr_done_before_it_began", "get", Reply("RETR", QStringLiteral("226 Transfer complete."))},
    {"retr_begun_but_no_data", "get", Reply("RETR", QStringLiteral("150 Opening data connection.")), true,
     true},
    {"retr_code_out_of_range", "get", Reply("RETR", QStringLiteral("999 What was that?"))},
    {"retr_refusal_with_control_bytes", "get",
     Reply("RETR", QStringLiteral("550 \x01\x02\x1b]0;pwned\x07 no.\r\n550 again"))},
    {"cwd_refused", "get", Reply("CWD", QStringLiteral("550 No such folder."))},
    {"cwd_reply_never_ends", "get", Reply("CWD", QStringLiteral("250-Changing")), true, true},
    {"stor_answered_out_of_turn", "put", Reply("STOR", QStringLiteral("200 Command okay.")), true, true},
    {"stor_disk_full", "put", Reply("STOR", QStringLiteral("552 Exceeded storage allocation."))},
    {"stor_done_before_it_began", "put", Reply("STOR", QStringLiteral("226 Transfer complete.")), true, true},
    {"stor_code_out_of_range", "put", Reply("STOR", QStringLiteral("999 Eh?"))},
    // Renames refused for good: the file is written in place instead, and its size checked.
    {"rnfr_refused", "put", Reply("RNFR", QStringLiteral("550 Not allowed.")), false},
    {"rnto_refused", "put", Reply("RNTO", QStringLiteral("553 Name not allowed.")), false},
    {"mlsd_unknown_then_list", "dir", Reply("MLSD", QStringLiteral("500 Unknown command.")), false},
    {"mlsd_answered_out_of_turn", "dir", Reply("MLSD", QStringLiteral("200 Fine.")), false},
    {"listing_done_before_it_began", "dir",
     [](TestFtpServer& s) {
         s.setReply(QStringLiteral("MLSD"), QStringLiteral("226 Transfer complete."));
         s.setReply(QStringLiteral("LIST"), QStringLiteral("226 Transfer complete."));
     }},
    // A cd and the tidy after it read the folder through STAT; a reply that cannot be read sends
    // them to CWD and the listing.
    {"stat_reply_never_ends", "tidy", Reply("STAT", QStringLiteral("213-Status of /folder:")), true, true},
    {"stat_answered_out_of_turn", "tidy", Reply("STAT", QStringLiteral("150 Opening data connection.")),
     false},
    {"stat_listing_with_a_line_like_a_reply_end", "tidy",
     Reply("STAT", QStringLiteral("213-Status of /folder:\r\n226 Transfer complete.\r\n"
                                  "-rw-r--r-- 1 owner group 5 Dec 13 08:00 file.txt.tollvex-upload\r\n"
                                  "213 End of status.")),
     false},
    {"rnfr_refused", "rename", Reply("RNFR", QStringLiteral("550 No such file."))},
    {"rnto_code_out_of_range", "rename", Reply("RNTO", QStringLiteral("999 Hm."))},
    {"cwd_code_out_of_range", "cd", Reply("CWD", QStringLiteral("999 Hm."))},
    {"cwd_reply_without_code", "cd", Reply("CWD", QStringLiteral("Sure, whatever.")), true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, OddReplies, ::testing::ValuesIn(OddReplyRows), [](const auto& info) {
    return std::string(info.param.operation) + "_" + info.param.name;
});

} // namespace
} // namespace tollvex::testing
