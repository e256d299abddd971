// The channel against a TLS FTP server whose certificates the test makes: what is verified,
// what is asked, what is pinned, and that nothing is sent before a certificate is trusted.
#include "common/certificate_trust.h"
#include "common/ftp_channel.h"
#include "platform/user_settings.h"
#include "tests/support/scripted_certificate_questions.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_ftp_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tollvex {
namespace {

using testing::ScriptedCertificateQuestions;
using testing::TestCertificates;
using testing::TestFtpServer;

// A fixed password lets each refusal case below check that its error message does not contain it.
const QString Password = QStringLiteral("tls-s3cret");

// A file that cannot be opened reads as an empty array, so a missing copy and an empty copy
// compare alike.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every logged command that contains "PASS" counts, case-sensitively. An empty result means no
// password was sent on any connection logged since the last clearCommandLog.
QStringList passwordsSent(const TestFtpServer& server)
{
    return server.commandLog().filter(QStringLiteral("PASS"));
}

class TlsChannel : public ::testing::Test {
protected:
    // If any of the four certificates fails, the test stops with the maker's error text. "signed"
    // is issued by "authority", while "self" and "other" are each their own issuer.
    void SetUp() override
    {
        ASSERT_TRUE(certificates.makeAuthority(QStringLiteral("authority")) &&
                    certificates.makeSigned(QStringLiteral("signed"), QStringLiteral("authority")) &&
                    certificates.makeSelfSigned(QStringLiteral("self")) &&
                    certificates.makeSelfSigned(QStringLiteral("other")))
            << certificates.errorText().toStdString();
        QFile file(home.filePath(QStringLiteral("file.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The served file ends in CRLF, so the downloads show that its bytes arrive unchanged.
        file.write("over TLS\r\n");
    }

    // Serves `certificate` (its files may be replaced while the server runs).
    void start(const QString& certificate, bool implicit)
    {
        server.addAccount(QStringLiteral("user"), Password, home.path());
        server.setTlsCertificate(certificates.certificate(certificate), certificates.key(certificate));
        if (implicit)
            server.setImplicitTls();
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        // Generous: no test here is about time-outs, and a sanitized build on a busy machine is slow.
        channel.setRequestTimeout(60);
        channel.setTlsMode(TlsMode::Try);
        QString url = server.url(QStringLiteral("user"), Password);
        if (implicit)
            url.replace(QStringLiteral("ftp://"), QStringLiteral("ftps://"));
        channel.setUrl(url);
    }

    void trust(const QString& caFile, QList<PinnedKey> pinned, CertificateQuestions* asker)
    {
        // The fixture owns each CertificateTrust and gives the channel a plain pointer, so a later
        // trust() replaces the one the channel consults. A null asker leaves nobody to ask.
        m_trust = std::make_unique<CertificateTrust>(caFile, std::move(pinned), &store, asker);
        channel.setCertificateTrust(m_trust.get());
    }

    QString site() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    Status get()
    {
        return RunFtpCommand(channel,
                             QStringLiteral("get file.txt ") + local.filePath(QStringLiteral("copy.txt")));
    }

    TestCertificates certificates;
    QTemporaryDir home;
    QTemporaryDir local;
    // Members are built in declaration order, so `local` exists before the settings path inside it
    // is taken.
    UserSettings store{local.filePath(QStringLiteral("user-settings.ini"))};
    ScriptedCertificateQuestions questions;
    TestFtpServer server;
    FtpChannel channel;

private:
    std::unique_ptr<CertificateTrust> m_trust;
};

// Instantiated below with false (AUTH TLS on a plain connection) and true (implicit FTPS).
class TlsChannelBothWays : public TlsChannel, public ::testing::WithParamInterface<bool> {};

TEST_P(TlsChannelBothWays, ACertificateSignedByTheCaFileNeedsNoQuestionAndCarriesFilesBothWays)
{
    start(QStringLiteral("signed"), GetParam());
    // The CA file is the authority's certificate, which verifies "signed". The pin list stays
    // empty, so verification alone has to carry the connection.
    trust(certificates.certificate(QStringLiteral("authority")), {}, &questions);

    const Status got = get();
    ASSERT_TRUE(got) << got.error().message.toStdString();
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("copy.txt"))), "over TLS\r\n");
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("put ") + local.filePath(QStringLiteral("copy.txt")) +
                                           QStringLiteral(" back.txt")));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("back.txt"))), "over TLS\r\n");
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("dir")));
    EXPECT_TRUE(channel.GetChunk(1024).contains(QStringLiteral("back.txt")));
    // Three commands ran over the connection, yet the verified certificate was not put to the
    // user.
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST_P(TlsChannelBothWays, AnUnknownCertificateIsAskedAboutBeforeLoginAndAChangedOneAgain)
{
    start(QStringLiteral("self"), GetParam());
    trust({}, {}, &questions);
    QStringList sentBeforeTheAnswer;
    // The hook snapshots the command log at the moment of asking, so the USER check below proves
    // the question came before login.
    questions.onAsk = [&](const CertificateQuestion&) { sentBeforeTheAnswer = server.commandLog(); };
    // Only one answer is scripted: trust this certificate once.
    questions.answers = {TrustAnswer::Once};

    const Status got = get();
    ASSERT_TRUE(got) << got.error().message.toStdString();
    ASSERT_EQ(questions.asked.size(), 1);
    const CertificateQuestion& first = questions.asked[0];
    EXPECT_EQ(first.hostPort, site());
    EXPECT_FALSE(first.changed());
    EXPECT_EQ(first.certificate.fingerprint(), certificates.fingerprint(QStringLiteral("self")));
    EXPECT_EQ(first.certificate.pin(), certificates.pin(QStringLiteral("self")));
    EXPECT_TRUE(first.certificate.subject.contains(QStringLiteral("OU=self")))
        << first.certificate.subject.toStdString();
    EXPECT_EQ(first.certificate.issuer, first.certificate.subject);
    // The validity span reported for the served certificate is two days here.
    EXPECT_EQ(first.certificate.validFrom.daysTo(first.certificate.validTo), 2);
    EXPECT_TRUE(sentBeforeTheAnswer.filter(QStringLiteral("USER")).isEmpty())
        << sentBeforeTheAnswer.join(QLatin1Char(' ')).toStdString();
    // Exactly one PASS means the channel logged in once, after the answer.
    EXPECT_EQ(passwordsSent(server).size(), 1);

    // The server now presents another certificate to a new connection.
    const QString trusted = first.certificate.fingerprint();
    // The files of "other" are copied over those of "self", so the running server presents the
    // other certificate to the next connection. Closing first forces that new connection.
    ASSERT_TRUE(certificates.copy(QStringLiteral("other"), QStringLiteral("self")));
    ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("close")));
    // Clearing the log makes the PASS check below cover only the refused connection.
    server.clearCommandLog();
    const Status refused = get();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(channel.lastRefusedCertificate());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("was not trusted")))
        << refused.error().message.toStdString();
    // The changed certificate is asked about again, with the once-trusted fingerprint beside it.
    // No second answer is scripted, and the connection is refused.
    ASSERT_EQ(questions.asked.size(), 2);
    EXPECT_TRUE(questions.asked[1].changed());
    EXPECT_EQ(questions.asked[1].trustedFingerprint, trusted);
    EXPECT_EQ(questions.asked[1].certificate.fingerprint(),
              certificates.fingerprint(QStringLiteral("other")));
    EXPECT_TRUE(passwordsSent(server).isEmpty());
}

// The two instances are named after the way TLS starts.
INSTANTIATE_TEST_SUITE_P(Tls, TlsChannelBothWays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "implicit_ftps" : "explicit_auth_tls"; });

// Where nobody can be asked (the updater), only what the settings file trusts passes.
TEST_F(TlsChannel, WithNobodyToAskOnlyPinnedOrVerifiedCertificatesPass)
{
    start(QStringLiteral("self"), false);
    // Each row gives what the settings trust and a text the refusal must contain. Only the pinned
    // "self" key lets the file through. "authority" did not issue "self", so the CA file fails.
    const struct {
        const char* name;
        QString caFile;
        QString pin;
        const char* says; // empty: the file arrives
    } cases[] = {
        {"pinned key", {}, certificates.pin(QStringLiteral("self")), ""},
        {"other key pinned", {}, certificates.pin(QStringLiteral("other")), "pinned for it"},
        {"authority of others",
         certificates.certificate(QStringLiteral("authority")),
         {},
         "[transfer] ca_file"},
        {"nothing trusted", {}, {}, "[transfer] pinned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PinnedKey> pinned;
        // A pin is stored under site(), so it applies to this server's host and port.
        if (!c.pin.isEmpty())
            pinned.append({site(), c.pin});
        // The row's trust replaces the previous one before the close, so the next handshake is
        // judged by this row alone.
        trust(c.caFile, pinned, nullptr);
        ASSERT_TRUE(RunFtpCommand(channel, QStringLiteral("close"))); // each case on a connection of its own
        // Removing the copy and clearing the log keep the checks below from seeing an earlier
        // row's success.
        QFile::remove(local.filePath(QStringLiteral("copy.txt")));
        server.clearCommandLog();
        const Status outcome = get();
        if (*c.says == '\0') {
            EXPECT_TRUE(outcome) << outcome.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(outcome);
        const QString message = outcome.error().message;
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.says))) << message.toStdString();
        // Each refusal names the fingerprint of the presented certificate and leaves out the
        // password. No login or download happened.
        EXPECT_TRUE(message.contains(certificates.fingerprint(QStringLiteral("self"))))
            << message.toStdString();
        EXPECT_FALSE(message.contains(Password));
        EXPECT_TRUE(passwordsSent(server).isEmpty());
        EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("copy.txt"))));
    }
}

} // namespace
} // namespace tollvex
