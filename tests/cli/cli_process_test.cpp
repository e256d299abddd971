// tollvex as a customer's script runs it: every command against the real FTP server, with the
// hosting emulator answering requests, and every exit code.
#include "client/history/history_store.h"
#include "platform/user_settings.h"
#include "tests/support/cli_support.h"
#include "tests/support/test_certificates.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace tollvex::testing {
namespace {

// The access code of server 12, the server a default HostedServer provides. The test that uses
// "qz-12CODE" shows the code comparison is case-sensitive.
const QString Code = QStringLiteral("Qz-12code");

class CliTest : public ::testing::Test {
protected:
    // The directory lists two servers: the default one, server 12, and server 7 with code "seven".
    // Server 7's two flags are "n", which the listing shows as "no" and which makes the open/close
    // commands refuse it.
    void SetUp() override
    {
        sites.sites().addServer(HostedServer{});
        HostedServer fixed;
        fixed.number = 7;
        fixed.accessCode = QStringLiteral("seven");
        fixed.closeStartFlag = QStringLiteral("n");
        fixed.openServerFlag = QStringLiteral("n");
        sites.sites().addServer(fixed);
    }

    // A path inside server 12's control site, where the state flags that status reads live.
    QString control(const QString& name) { return sites.sites().controlSite(12) + QLatin1Char('/') + name; }
    // First removes all three flags the status cases use, so each case sees exactly the given set
    // and nothing left over from the case before.
    void setFlags(const QStringList& names)
    {
        for (const QString& name :
             {QStringLiteral("wait12.flg"), QStringLiteral("open12.flg"), QStringLiteral("no.flg")})
            QFile::remove(control(name));
        for (const QString& name : names)
            ClientHarness::writeFile(control(name), {});
    }

    CliSites sites;
};

TEST_F(CliTest, HelpIsTheReadmesText)
{
    ASSERT_TRUE(sites.start());
    const CliRun run = sites.run({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.out.startsWith("Usage: tollvex COMMAND")) << Describe(run);
    // The README shows the same text, indented as a block.
    QByteArray indented;
    // Each non-empty line gets four spaces and blank lines stay blank, which is the Markdown
    // indented-block form. Trimming lets the first line's indent and the final newline differ.
    for (const QByteArray& line : run.out.split('\n'))
        indented += line.isEmpty() ? QByteArray("\n") : "    " + line + '\n';
    EXPECT_TRUE(ClientHarness::readFile(QStringLiteral(TOLLVEX_README)).contains(indented.trimmed()))
        << "README.md does not hold the --help text";
}

TEST_F(CliTest, ServersListsTheDirectoryWithoutACode)
{
    ASSERT_TRUE(sites.start());
    const CliRun run = sites.run({QStringLiteral("servers")});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.out, "Server QZ 12\topen/close: yes\topen-server options: yes\n"
                       "Server QZ 7\topen/close: no\topen-server options: no\n");
    // No code, no URL, no password: a listing anyone may see.
    EXPECT_FALSE(run.out.contains("code")) << Describe(run);

    // With --json, the same listing comes as a "servers" array in directory order, so index 0 is
    // server 12 and index 1 is server 7.
    const CliRun json = sites.run({QStringLiteral("servers"), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << Describe(json);
    const QJsonArray servers = json.json().value(QStringLiteral("servers")).toArray();
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[0].toObject().value(QStringLiteral("server")).toInt(), 12);
    EXPECT_TRUE(servers[0].toObject().value(QStringLiteral("openClose")).toBool());
    EXPECT_FALSE(servers[1].toObject().value(QStringLiteral("openServerOptions")).toBool());
    // The listing reads only the directory and never logs in to the control site.
    EXPECT_FALSE(sites.loggedIn(QStringLiteral("ctl12")));
}

TEST_F(CliTest, StatusShowsTheStateTheFlagsGive)
{
    ASSERT_TRUE(sites.start());
    struct Case {
        QStringList flags;
        QByteArray state;
        int exitCode;
        bool disabled;
    };
    // wait alone gives Close and open alone gives Open. With both present, Close wins. With
    // neither, the result is Error! and exit 1. no.flg only adds the disabled warning and leaves
    // the state as it is.
    const Case cases[] = {
        {{QStringLiteral("wait12.flg")}, "Close", 0, false},
        {{QStringLiteral("open12.flg")}, "Open", 0, false},
        {{QStringLiteral("wait12.flg"), QStringLiteral("open12.flg")}, "Close", 0, false},
        {{}, "Error!", 1, false},
        {{QStringLiteral("open12.flg"), QStringLiteral("no.flg")}, "Open", 0, true},
    };
    for (const Case& c : cases) {
        setFlags(c.flags);
        const CliRun run = sites.run({QStringLiteral("status"), QStringLiteral("12")}, Code);
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        EXPECT_EQ(run.out, c.state + '\n') << Describe(run);
        if (c.state == "Error!") {
            EXPECT_TRUE(run.err.contains("QZ12 ERROR: Problem with server\nRetry or contact the admin"))
                << Describe(run);
        }
        EXPECT_EQ(run.err.contains("Close and Start function has been disabled"), c.disabled)
            << Describe(run);

        const CliRun json =
            sites.run({QStringLiteral("status"), QStringLiteral("QZ12"), QStringLiteral("--json")}, Code);
        EXPECT_EQ(json.exitCode, c.exitCode) << Describe(json);
        EXPECT_EQ(json.json().value(QStringLiteral("state")).toString().toLatin1(), c.state)
            << Describe(json);
        EXPECT_EQ(json.json().value(QStringLiteral("openCloseDisabled")).toBool(), c.disabled)
            << Describe(json);
    }
    // The flags are only read: the control site is as it was.
    EXPECT_EQ(sites.serverFiles(12).keys().filter(QStringLiteral("control12")).size(), 2);
}

TEST_F(CliTest, AWrongCodeFetchesNothingAndEndsWithThree)
{
    ASSERT_TRUE(sites.start());
    const auto before = sites.serverFiles(12);
    // Each of the three commands is checked against the same wrong code. The code differs from
    // Code only in letter case, and every command ends with exit 3 and errorKind AccessCodeWrong.
    for (const QString& command :
         {QStringLiteral("status"), QStringLiteral("open"), QStringLiteral("close")}) {
        const CliRun run =
            sites.run({command, QStringLiteral("12"), QStringLiteral("--json")}, QStringLiteral("qz-12CODE"));
        EXPECT_EQ(run.exitCode, 3) << Describe(run);
        EXPECT_TRUE(run.err.contains("Sorry, bad access code for this server")) << Describe(run);
        EXPECT_EQ(run.json().value(QStringLiteral("errorKind")).toString(),
                  QStringLiteral("AccessCodeWrong"));
    }
    // A wrong code is caught before any login to the control or game site, and the server's files
    // stay byte for byte as they were.
    EXPECT_FALSE(sites.loggedIn(QStringLiteral("ctl12")));
    EXPECT_FALSE(sites.loggedIn(QStringLiteral("game12")));
    EXPECT_EQ(sites.serverFiles(12), before);
}

TEST_F(CliTest, OpenAndCloseWaitForTheHostingSide)
{
    ASSERT_TRUE(sites.start());
    // The emulator watches server 12's control site and answers requests, so open and close can
    // see the state they asked for.
    HostingEmulator emulator({sites.sites().controlSite(12)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();

    const CliRun open =
        sites.run({QStringLiteral("open"), QStringLiteral("12"), QStringLiteral("--json")}, Code);
    ASSERT_EQ(open.exitCode, 0) << Describe(open);
    EXPECT_EQ(open.json().value(QStringLiteral("state")).toString(), QStringLiteral("Open"));
    // requestSent is true and the emulator saw exactly one "start 12", so open sends one request
    // and then waits for the Open state.
    EXPECT_TRUE(open.json().value(QStringLiteral("requestSent")).toBool());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});

    // Asked again: already there, nothing is sent.
    const CliRun again = sites.run({QStringLiteral("open"), QStringLiteral("12")}, Code);
    EXPECT_EQ(again.exitCode, 0) << Describe(again);
    EXPECT_EQ(again.out, "Open\n");
    EXPECT_EQ(emulator.requests().size(), 1);

    const CliRun close = sites.run({QStringLiteral("close"), QStringLiteral("12")}, Code);
    ASSERT_EQ(close.exitCode, 0) << Describe(close);
    EXPECT_EQ(close.out, "Close\n");
    EXPECT_EQ(emulator.requests(), (QStringList{QStringLiteral("start 12"), QStringLiteral("close 12")}));
    // After a close, the wait flag is present in the control site, which status reads as Close.
    EXPECT_TRUE(QFile::exists(control(QStringLiteral("wait12.flg"))));
}

TEST_F(CliTest, OpenEndsWithOneWhenTheServerDoesNotOpen)
{
    ASSERT_TRUE(sites.start());
    // No hosting side answers: the start request stays, neither flag comes.
    const CliRun run = sites.run({QStringLiteral("open"), QStringLiteral("12")}, Code);
    // No emulator runs, so the state never changes: exit 1 with "Error!", and the start flag stays
    // behind as the unanswered request.
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_EQ(run.out, "Error!\n");
    EXPECT_TRUE(run.err.contains("Problem with server")) << Describe(run);
    EXPECT_TRUE(QFile::exists(control(QStringLiteral("start12.flg"))));
}

TEST_F(CliTest, OpenAndCloseAreRefusedWhereTheDirectoryOrTheSiteDisablesThem)
{
    ASSERT_TRUE(sites.start());
    // Server 7 is disabled in the directory, so open ends with exit 1 and the disabled message.
    const CliRun fixed = sites.run({QStringLiteral("open"), QStringLiteral("7")}, QStringLiteral("seven"));
    EXPECT_EQ(fixed.exitCode, 1) << Describe(fixed);
    EXPECT_TRUE(fixed.err.contains("Close and Start function has been disabled")) << Describe(fixed);
    EXPECT_TRUE(QFile::exists(sites.sites().controlSite(7) + QStringLiteral("/wait7.flg")));

    // Here the site itself disables the command: no.flg refuses close even though the directory
    // allows it, and open12.flg is left in place.
    setFlags({QStringLiteral("open12.flg"), QStringLiteral("no.flg")});
    const CliRun run = sites.run({QStringLiteral("close"), QStringLiteral("12")}, Code);
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(QFile::exists(control(QStringLiteral("open12.flg"))));
}

TEST_F(CliTest, BadInputEndsWithTwoBeforeAnySiteIsAsked)
{
    ASSERT_TRUE(sites.start());
    // Each list is malformed: no command, an unknown command, a missing or non-numeric or
    // out-of-range server, extra arguments, an unknown option, or --code-file with no file. All of
    // them must end with exit 2 and point to tollvex --help.
    const QStringList cases[] = {
        {},
        {QStringLiteral("launch"), QStringLiteral("12")},
        {QStringLiteral("status")},
        {QStringLiteral("status"), QStringLiteral("twelve")},
        {QStringLiteral("status"), QStringLiteral("99999")},
        {QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("13")},
        {QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--verbose")},
        {QStringLiteral("servers"), QStringLiteral("12")},
        {QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--code-file")},
    };
    for (const QStringList& arguments : cases) {
        const CliRun run = sites.run(arguments, Code);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString() << "\n" << Describe(run);
        EXPECT_TRUE(run.err.contains("tollvex --help")) << Describe(run);
    }
    // No code anywhere, and no terminal to ask on.
    const CliRun noCode = sites.run({QStringLiteral("status"), QStringLiteral("12")});
    // With no code in the environment and no terminal to prompt on, the run ends with exit 2 and
    // names TOLLVEX_ACCESS_CODE. An empty command log shows that none of these runs sent the
    // server anything.
    EXPECT_EQ(noCode.exitCode, 2) << Describe(noCode);
    EXPECT_TRUE(noCode.err.contains("TOLLVEX_ACCESS_CODE")) << Describe(noCode);
    EXPECT_TRUE(sites.sites().server().commandLog().isEmpty());

    // A server the directory does not list: the directory is read, no server site.
    const CliRun unknown = sites.run({QStringLiteral("status"), QStringLiteral("13")}, Code);
    // Server 13 is absent from the directory. The directory is read, the run ends with exit 2, and
    // there is no login to server 12's control site.
    EXPECT_EQ(unknown.exitCode, 2) << Describe(unknown);
    EXPECT_TRUE(unknown.err.contains("Server QZ 13 is not in the server directory.")) << Describe(unknown);
    EXPECT_FALSE(sites.loggedIn(QStringLiteral("ctl12")));
}

TEST_F(CliTest, TheCodeFileMustBeTheOwnersAlone)
{
    ASSERT_TRUE(sites.start());
    const QString file = sites.folder() + QStringLiteral("/code.txt");
    ClientHarness::writeFile(file, Code.toUtf8() + "\n");

    // A code file the group can read is refused with exit 2 and a hint to run chmod 600, before
    // any server is contacted.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const CliRun open =
        sites.run({QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--code-file"), file});
    EXPECT_EQ(open.exitCode, 2) << Describe(open);
    EXPECT_TRUE(open.err.contains("chmod 600")) << Describe(open);
    EXPECT_TRUE(sites.sites().server().commandLog().isEmpty());

    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file wins over the environment.
    const CliRun owned =
        sites.run({QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--code-file=") + file},
                  QStringLiteral("wrong"));
    EXPECT_EQ(owned.exitCode, 0) << Describe(owned);
    EXPECT_EQ(owned.out, "Close\n");

    ClientHarness::writeFile(file, "Qz-12CODE\r\n");
    // Exit 3, not 2, shows the CRLF-ended file was read and its contents compared as a code. The
    // comparison fails because the letter case differs from Code.
    const CliRun wrong =
        sites.run({QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--code-file"), file});
    EXPECT_EQ(wrong.exitCode, 3) << Describe(wrong);
}

TEST_F(CliTest, ASiteThatCannotBeReachedEndsWithOne)
{
    ASSERT_TRUE(sites.start());
    // With the server killed, even the directory cannot be fetched: exit 1, errorKind
    // SiteUnreachable, and a message naming qzdata.txt.
    sites.sites().server().kill();
    const CliRun run =
        sites.run({QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--json")}, Code);
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_EQ(run.json().value(QStringLiteral("errorKind")).toString(), QStringLiteral("SiteUnreachable"))
        << Describe(run);
    EXPECT_TRUE(run.err.contains("The server directory qzdata.txt could not be read.")) << Describe(run);
}

} // namespace
} // namespace tollvex::testing

namespace tollvex::testing {
namespace {

// Nobody is asked about a certificate: one that does not verify passes only when it is pinned in
// the settings file or was trusted "always" in the window.
TEST(CliCertificates, OnlyTrustedCertificatesPassWithoutAQuestion)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.makeSelfSigned(QStringLiteral("site")))
        << certificates.errorText().toStdString();
    CliSites sites;
    sites.sites().addServer(HostedServer{});
    sites.sites().server().setTlsCertificate(certificates.certificate(QStringLiteral("site")),
                                             certificates.key(QStringLiteral("site")));
    sites.sites().server().setTls(true);
    // TLS is required and the certificate is self-signed, so it fails verification and must be
    // trusted by some other route.
    sites.transfer = {QStringLiteral("tls = require")};
    ASSERT_TRUE(sites.start());
    const QStringList status{QStringLiteral("status"), QStringLiteral("12"), QStringLiteral("--json")};

    // Untrusted: exit 1 with errorKind CertificateRefused. The error shows the fingerprint, and
    // there is no login to the directory site.
    const CliRun refused = sites.run(status, Code);
    EXPECT_EQ(refused.exitCode, 1) << Describe(refused);
    EXPECT_EQ(refused.json().value(QStringLiteral("errorKind")).toString(),
              QStringLiteral("CertificateRefused"));
    EXPECT_TRUE(refused.err.contains(certificates.fingerprint(QStringLiteral("site")).toLatin1()))
        << Describe(refused);
    EXPECT_FALSE(sites.loggedIn(QStringLiteral("qzdata")));

    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(sites.sites().server().port());
    // A TrustedCertificates entry keyed by host:port, holding the pin and the fingerprint
    // separated by a space, lets the same status call through with exit 0.
    UserSettings(sites.userSettingsFile())
        .setValue(QStringLiteral("Brellick Software"), QStringLiteral("TrustedCertificates"), hostPort,
                  certificates.pin(QStringLiteral("site")) + QLatin1Char(' ') +
                      certificates.fingerprint(QStringLiteral("site")));
    const CliRun always = sites.run(status, Code);
    EXPECT_EQ(always.exitCode, 0) << Describe(always);
    EXPECT_EQ(always.json().value(QStringLiteral("state")).toString(), QStringLiteral("Close"));

    // The settings file is removed first, so only the "pinned = host:port=pin" line in the
    // rewritten config can explain the pass that follows.
    QFile::remove(sites.userSettingsFile());
    sites.transfer
        << QStringLiteral("pinned = %1=%2").arg(hostPort, certificates.pin(QStringLiteral("site")));
    sites.writeConfig();
    const CliRun pinned = sites.run(status, Code);
    EXPECT_EQ(pinned.exitCode, 0) << Describe(pinned);
}

} // namespace
} // namespace tollvex::testing

namespace tollvex::testing {
namespace {

TEST_F(CliTest, HistoryAndDiffShowTheSavesKeptOnThisComputer)
{
    ASSERT_TRUE(sites.start());
    // The store lives under the client's data folder inside the test folder, where the CLI's
    // history and diff commands read it.
    HistoryStore store(sites.folder() + QStringLiteral("/data/Brellick Software/Tollvex/history"));
    HistoryEntry entry;
    entry.serverNumber = QStringLiteral("12");
    entry.date = QDateTime::currentDateTimeUtc();
    entry.before[ServerFile::Player] = "[server]\r\nmax_players=16\r\nname=Fast\r\n";
    ASSERT_TRUE(store.add(entry));
    entry.sent[ServerFile::Player] = "[server]\r\nmax_players=8 \r\nname=Fast\r\n";
    entry.setFileOutcome(ServerFile::Player, FileOutcome::Reached);
    entry.outcome = EntryOutcome::Complete;
    entry.changedKeys = {QStringLiteral("max_players")};
    entry.request = OpenRequest::Sent;
    // The entry is added with only its before-content and then updated with what was sent, its
    // outcome, the changed keys and the request. The CLI sees the final updated form.
    ASSERT_TRUE(store.update(entry));

    const CliRun history = sites.run({QStringLiteral("history"), QStringLiteral("12")}, Code);
    ASSERT_EQ(history.exitCode, 0) << Describe(history);
    // history prints one line of five tab-separated columns. The id, the "Save" kind, the changed
    // keys and the "Open" request are checked; column 1 is not.
    const QList<QByteArray> columns = history.out.trimmed().split('\t');
    ASSERT_EQ(columns.size(), 5) << Describe(history);
    EXPECT_EQ(columns[0], entry.id.toLatin1());
    EXPECT_EQ(columns[2], "Save");
    EXPECT_EQ(columns[3], "max_players");
    EXPECT_EQ(columns[4], "Open");

    const CliRun diff =
        sites.run({QStringLiteral("diff"), QStringLiteral("12"), QString::number(entry.id.toInt())}, Code);
    ASSERT_EQ(diff.exitCode, 0) << Describe(diff);
    EXPECT_EQ(diff.out, "--- player.ini\n-2: max_players=16\n+2: max_players=8 \n");

    const CliRun json =
        sites.run({QStringLiteral("diff"), QStringLiteral("12"), entry.id, QStringLiteral("--json")}, Code);
    const QJsonArray files = json.json().value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), 1) << Describe(json);
    EXPECT_EQ(files[0].toObject().value(QStringLiteral("file")).toString(), QStringLiteral("player.ini"));

    const CliRun missing =
        sites.run({QStringLiteral("diff"), QStringLiteral("12"), QStringLiteral("99")}, Code);
    EXPECT_EQ(missing.exitCode, 2) << Describe(missing);
    const CliRun locked =
        sites.run({QStringLiteral("history"), QStringLiteral("12")}, QStringLiteral("nope"));
    EXPECT_EQ(locked.exitCode, 3) << Describe(locked);
    EXPECT_TRUE(locked.out.isEmpty());
}

} // namespace
} // namespace tollvex::testing

namespace tollvex::testing {
namespace {

TEST_F(CliTest, EndedDuringTheWaitItLeavesNoScratchFolder)
{
    // A long command wait keeps the client waiting for the state change, so it can be ended in the
    // middle of the wait.
    sites.commandWait = 60;
    ASSERT_TRUE(sites.start());
    const std::unique_ptr<QProcess> open = sites.launch({QStringLiteral("open"), QStringLiteral("12")}, Code);
    // The request is out once the start flag is there; the wait follows.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(control(QStringLiteral("start12.flg"))); }));
    // terminate asks the process to end. A normal exit with code 1 shows the client handled the
    // request itself and removed everything it had put in the scratch folder.
    open->terminate();
    ASSERT_TRUE(open->waitForFinished(20000));
    EXPECT_EQ(open->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(open->exitCode(), 1);
    EXPECT_TRUE(ClientHarness::entriesIn(sites.folder() + QStringLiteral("/scratch")).isEmpty())
        << ClientHarness::entriesIn(sites.folder() + QStringLiteral("/scratch"))
               .join(QLatin1Char(' '))
               .toStdString();
}

} // namespace
} // namespace tollvex::testing
