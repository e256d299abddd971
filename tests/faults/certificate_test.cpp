// The customer's road when a site's certificate does not verify: asked once, trusted always
// or once, warned when it changes, and never a password sent before the answer.
#include "tests/support/fault_support.h"

#include "tests/support/release_support.h"
#include "tests/support/test_certificates.h"
#include "updater/update_run.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace tollvex::testing {
namespace {

// The index given to ControlUser, GameUser, GamePassword's accounts and controlSite throughout
// these tests.
constexpr int N = 12;

QStringList logins(const TestFtpServer& server)
{
    // Only USER and PASS lines are kept, so an empty result proves no credentials reached that
    // server.
    return server.commandLog().filter(QRegularExpression(QStringLiteral("^(USER|PASS)")));
}

QString site(const TestFtpServer& server)
{
    // Builds the host:port form that questions report and that pinned entries are keyed by.
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

class CertificateRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes an authority, a certificate signed by it and two self-signed ones. A failed ASSERT
        // here stops the test before any client starts.
        ASSERT_TRUE(certificates.makeAuthority(QStringLiteral("authority")) &&
                    certificates.makeSigned(QStringLiteral("signed"), QStringLiteral("authority")) &&
                    certificates.makeSelfSigned(QStringLiteral("site")) &&
                    certificates.makeSelfSigned(QStringLiteral("changed")))
            << certificates.errorText().toStdString();
        h.addServer({});
        // The lambda reads caFile only when services are built, so a test can set caFile before
        // starting the client.
        h.adjustServices = [this](ClientServices& services) {
            services.config.tls = TlsMode::Try;
            services.config.caFile = caFile;
        };
    }

    // Every site of the harness behind TLS with this certificate.
    void serveWith(const QString& name)
    {
        h.server().setTlsCertificate(certificates.certificate(name), certificates.key(name));
        ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    }

    // Starts the client again, as the customer does the next day.
    bool restart()
    {
        // Clears the recorded questions, message boxes and command log so each check after a
        // restart sees only the new start.
        h.closeClient();
        h.certificates().asked.clear();
        h.boxes().shown.clear();
        h.server().clearCommandLog();
        return h.startClient();
    }

    TestCertificates certificates;
    ClientHarness h;
    // Empty unless a test sets it before the client starts; adjustServices passes it to the
    // configuration.
    QString caFile;
};

TEST_F(CertificateRoad, TrustedAlwaysIsRememberedAndAChangedCertificateIsAWarning)
{
    serveWith(QStringLiteral("site"));
    // The sentinel makes the later comparison fail if onAsk never runs.
    QStringList sentBeforeTheAnswer{QStringLiteral("not asked")};
    // Captures the USER/PASS lines at the moment of asking; an empty list proves no login came
    // before the answer.
    h.certificates().onAsk = [&](const CertificateQuestion&) { sentBeforeTheAnswer = logins(h.server()); };
    // The one scripted answer is used up by the first question.
    h.certificates().answers = {TrustAnswer::Always};

    ASSERT_TRUE(h.startClient()) << Shown(h.boxes().shown);
    ASSERT_EQ(h.certificates().asked.size(), 1);
    const CertificateQuestion& unknown = h.certificates().asked[0];
    EXPECT_FALSE(unknown.changed());
    EXPECT_EQ(unknown.hostPort, site(h.server()));
    EXPECT_EQ(unknown.certificate.fingerprint(), certificates.fingerprint(QStringLiteral("site")));
    EXPECT_EQ(sentBeforeTheAnswer, QStringList{});
    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    // Kept to check that a later change is reported against this fingerprint.
    const QString trusted = unknown.certificate.fingerprint();
    // Kept in the per-user settings store.
    EXPECT_TRUE(ClientHarness::readFile(h.userSettings().file(QStringLiteral("Brellick Software")))
                    .contains(trusted.toLatin1()));

    ASSERT_TRUE(restart()) << Shown(h.boxes().shown);
    // The stored Always answer means the second start raises no question.
    EXPECT_TRUE(h.certificates().asked.isEmpty());

    // The site presents another certificate: a warning, and Cancel refuses it.
    ASSERT_TRUE(certificates.copy(QStringLiteral("changed"), QStringLiteral("site")));
    // No answer is left in the script, so the question about the changed certificate ends as
    // Cancel and the start fails.
    EXPECT_FALSE(restart());
    ASSERT_EQ(h.certificates().asked.size(), 1);
    const CertificateQuestion& changed = h.certificates().asked[0];
    EXPECT_TRUE(changed.changed());
    // The question carries the earlier trusted fingerprint so the customer can see the change.
    EXPECT_EQ(changed.trustedFingerprint, trusted);
    EXPECT_EQ(changed.certificate.fingerprint(), certificates.fingerprint(QStringLiteral("changed")));
    ASSERT_EQ(h.boxes().shown.size(), 1);
    const QString message = h.boxes().shown[0].text;
    EXPECT_TRUE(message.contains(QStringLiteral("not trusted")) && message.contains(site(h.server())))
        << message.toStdString();
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(logins(h.server()), QStringList{});
    // A refused start must leave no files in the scratch folder.
    EXPECT_EQ(FilesIn(h.scratchFolder()), QStringList{});
}

TEST_F(CertificateRoad, TrustedOnceIsAskedAgainAtTheNextStart)
{
    serveWith(QStringLiteral("site"));
    h.certificates().answers = {TrustAnswer::Once};
    ASSERT_TRUE(h.startClient()) << Shown(h.boxes().shown);
    EXPECT_EQ(h.certificates().asked.size(), 1);

    // The first Once answer was consumed, so one is scripted again before the restart.
    h.certificates().answers = {TrustAnswer::Once};
    ASSERT_TRUE(restart()) << Shown(h.boxes().shown);
    ASSERT_EQ(h.certificates().asked.size(), 1);
    // Once stores nothing, so the second question is again a first sight and not a change.
    EXPECT_FALSE(h.certificates().asked[0].changed());
}

TEST_F(CertificateRoad, ACaFileNamingTheSigningAuthorityLoadsAServerWithoutAQuestion)
{
    // Set before serveWith and the client start so that adjustServices picks it up.
    caFile = certificates.certificate(QStringLiteral("authority"));
    serveWith(QStringLiteral("signed"));
    ASSERT_TRUE(StartClientAtPlaceholder(h)) << Shown(h.boxes().shown);

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close")) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.certificates().asked.isEmpty());
    // "PROT P" in the log shows the data channel was protected, not only the login.
    EXPECT_TRUE(h.server().commandLog().contains(QStringLiteral("PROT P")));
}

// The directory site and the game host offer no TLS and are used in plain FTP; the control site
// presents a certificate that is refused, then trusted when the server is chosen again.
TEST_F(CertificateRoad, ACancelledCertificateForAServerShowsErrorUntilTrusted)
{
    TestFtpServer control;
    // A second server, apart from the harness server, holding the control account for server N
    // under TLS.
    control.addAccount(ControlUser(N), ControlPassword, h.controlSite(N));
    control.setTlsCertificate(certificates.certificate(QStringLiteral("site")),
                              certificates.key(QStringLiteral("site")));
    ASSERT_TRUE(control.start()) << control.errorText().toStdString();
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    // The directory points the control address at the TLS server and the game address at the plain
    // harness server.
    h.setDirectoryText(DirectoryOf({DirectoryRecord({}, control.url(ControlUser(N), ControlPassword),
                                                    h.server().url(GameUser(N), GamePassword))}));
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    // Start-up does not touch the control site, so no question is raised yet.
    EXPECT_TRUE(h.certificates().asked.isEmpty());

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    // No answer is scripted, so the question ends refused and the status turns to Error!.
    ASSERT_EQ(h.certificates().asked.size(), 1);
    EXPECT_EQ(h.certificates().asked[0].hostPort, site(control));
    const MainControls m = Main(h.window());
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_EQ(TextColour(m.Labelstatus), Red);
    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("not trusted"))) << Shown(h.boxes().shown);
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(logins(control), QStringList{});
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});

    h.certificates().answers = {TrustAnswer::Once};
    // Moving the selection away and back chooses the server again, which connects anew and asks a
    // second time.
    ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Up));
    ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));
    // The list is disabled while the connection runs; waiting for it avoids reading the status too
    // early.
    ASSERT_TRUE(WaitUntil([&] { return m.listQZ->isEnabled(); }));
    EXPECT_EQ(h.certificates().asked.size(), 2);
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close")) << Shown(h.boxes().shown);
}

// The updater has nobody to ask: a certificate passes only when verified, pinned in the settings
// file or trusted always in the client; otherwise the update stops with a clear message.
TEST_F(CertificateRoad, TheUpdaterTakesOnlyCertificatesTrustedBeforehand)
{
    const QByteArray oldClient = "#!/bin/sh\n# in use\n";
    const QByteArray newClient = StandInProgram(QStringLiteral("new client"));
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("privateftp/qzcustomer"));
    const ReleaseKey key;
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Returns an empty text on success, otherwise the reason.
    const QString failed = PublishRelease(folder, newClient, {QStringLiteral("Tollvex_Client.exe")}, key);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    TestFtpServer download;
    download.addAccount(QStringLiteral("qzcustomer"), QStringLiteral("d-pass"), home.path(),
                        QStringLiteral("elr"));
    download.setTlsCertificate(certificates.certificate(QStringLiteral("site")),
                               certificates.key(QStringLiteral("site")));
    ASSERT_TRUE(download.start()) << download.errorText().toStdString();
    // The pin for the "site" certificate, used both for the settings file and to seed trust in the
    // client.
    const QString pin = certificates.pin(QStringLiteral("site"));

    const struct {
        const char* name;
        bool pinnedInSettingsFile;
        bool trustedInClient;
    } cases[] = {{"pinned in the settings file", true, false},
                 {"trusted always in the client", false, true},
                 {"not trusted", false, false}};
    // Each case gets its own install folder and settings file, so trust stored in one case cannot
    // leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir install;
        ClientHarness::writeFile(install.filePath(QStringLiteral("Tollvex_Client")), oldClient);
        AppConfig config;
        config.download = {download.host(), download.port(), QStringLiteral("qzcustomer"),
                           QStringLiteral("d-pass")};
        config.tls = TlsMode::Try;
        config.transferTimeoutSeconds = 10;
        config.userSettingsFile = install.filePath(QStringLiteral("user-settings.ini"));
        config.updatePublicKey = key.publicKey();
        if (c.pinnedInSettingsFile)
            config.pinned = {{site(download), pin}};
        if (c.trustedInClient) {
            ScriptedCertificateQuestions asked;
            asked.answers = {TrustAnswer::Always};
            UserSettings store(config.userSettingsFile);
            PeerCertificate presented;
            // The whole-certificate hash is a filler of 32 bytes, and only the public-key hash
            // comes from the pin, decoded as base64 after its first eight characters. So this case
            // passes only if trust stored this way is matched on the public key.
            presented.sha256 = QByteArray(32, '\x11');
            presented.publicKeySha256 = QByteArray::fromBase64(pin.mid(8).toLatin1());
            ASSERT_TRUE(CertificateTrust({}, {}, &store, &asked).admit(site(download), presented));
        }
        ScriptedMessageBoxes boxes;
        QStringList started;
        download.clearCommandLog();
        // The launcher lambda records each program started and reports success. The retry limit
        // allows one attempt with no wait, so an untrusted case ends at once.
        UpdateRun run(
            config, boxes,
            [&](const QString& program, const QString&) {
                started << program;
                return Status{};
            },
            install.path(), RetryLimits{1, std::chrono::milliseconds(0)});

        const Status outcome = run.run();
        if (c.pinnedInSettingsFile || c.trustedInClient) {
            EXPECT_TRUE(outcome) << Shown(boxes.shown);
            EXPECT_EQ(ClientHarness::readFile(install.filePath(QStringLiteral("Tollvex_Client"))), newClient);
            // Trusted cases skip the failure checks below.
            continue;
        }
        EXPECT_FALSE(outcome);
        EXPECT_EQ(started, QStringList{});
        EXPECT_EQ(ClientHarness::readFile(install.filePath(QStringLiteral("Tollvex_Client"))), oldClient);
        ASSERT_EQ(boxes.shown.size(), 1);
        const QString message = boxes.shown[0].text;
        // The message must name the presented fingerprint, the setting that could trust it, and
        // that the install was left as it was.
        EXPECT_TRUE(message.contains(certificates.fingerprint(QStringLiteral("site"))) &&
                    message.contains(QStringLiteral("[transfer] ca_file")) &&
                    message.contains(QStringLiteral("was not changed")))
            << message.toStdString();
        // No USER or PASS may reach the download server when the certificate is refused.
        EXPECT_EQ(logins(download), QStringList{});
    }
}

} // namespace
} // namespace tollvex::testing
