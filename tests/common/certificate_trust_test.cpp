// The rules of trust without a server: what is remembered where, what is asked when.
#include "common/certificate_trust.h"
#include "platform/user_settings.h"
#include "tests/support/scripted_certificate_questions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using testing::ScriptedCertificateQuestions;

const QString Site = QStringLiteral("ftp.example.net:21");

PeerCertificate certificate(char tag)
{
    PeerCertificate made;
    made.subject = QStringLiteral("CN=ftp.example.net");
    made.issuer = made.subject;
    made.sha256 = QByteArray(32, tag);
    made.publicKeySha256 = QByteArray(32, static_cast<char>(tag + 1));
    return made;
}

TEST(CertificateFormats, FingerprintIsColonSeparatedUpperHexAndPinIsBase64OfTheKeyDigest)
{
    PeerCertificate c;
    c.sha256 = QByteArray::fromHex("00ff1a");
    c.publicKeySha256 = QByteArray(32, '\0');
    EXPECT_EQ(c.fingerprint(), QStringLiteral("00:FF:1A"));
    EXPECT_EQ(c.pin(), QStringLiteral("sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="));
}

class Trust : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserSettings store{dir.filePath(QStringLiteral("user-settings.ini"))};
    ScriptedCertificateQuestions questions;
};

TEST_F(Trust, AlwaysIsKeptInTheUserStoreAndOnceOnlyForThisRun)
{
    const PeerCertificate a = certificate('a');
    {
        CertificateTrust trust({}, {}, &store, &questions);
        questions.answers = {TrustAnswer::Always};
        ASSERT_TRUE(trust.admit(Site, a));
        EXPECT_EQ(trust.pinsFor(Site), QStringList{a.pin()});
        EXPECT_TRUE(trust.pinsFor(QStringLiteral("ftp.example.net:990")).isEmpty());
    }
    CertificateTrust nextRun({}, {}, &store, &questions);
    EXPECT_EQ(nextRun.pinsFor(Site), QStringList{a.pin()});
    EXPECT_TRUE(nextRun.admit(Site, a)); // already trusted: nothing to ask
    EXPECT_EQ(questions.asked.size(), 1);

    const PeerCertificate b = certificate('b');
    questions.answers = {TrustAnswer::Once};
    ASSERT_TRUE(nextRun.admit(Site, b));
    ASSERT_EQ(questions.asked.size(), 2);
    EXPECT_EQ(questions.asked[1].trustedFingerprint, a.fingerprint());
    EXPECT_EQ(nextRun.pinsFor(Site), (QStringList{a.pin(), b.pin()}));
    EXPECT_EQ(CertificateTrust({}, {}, &store, &questions).pinsFor(Site), QStringList{a.pin()});
}

TEST_F(Trust, ARefusalHoldsUntilForgottenAndNothingIsStored)
{
    CertificateTrust trust({}, {}, &store, &questions);
    const PeerCertificate a = certificate('a');
    ASSERT_FALSE(trust.admit(Site, a)); // no answer scripted: Cancel
    const Status again = trust.admit(Site, a);
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().message.contains(QStringLiteral("not trusted")));
    EXPECT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(trust.pinsFor(Site).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("user-settings.ini"))));

    trust.forgetRefusals();
    questions.answers = {TrustAnswer::Once};
    EXPECT_TRUE(trust.admit(Site, a));
    EXPECT_EQ(questions.asked.size(), 2);
}

TEST_F(Trust, AKeyPinnedInTheSettingsFileIsNeverOverruledByAQuestion)
{
    const PeerCertificate a = certificate('a');
    const PeerCertificate b = certificate('b');
    CertificateTrust trust({}, {{Site, a.pin()}}, &store, &questions);
    EXPECT_EQ(trust.pinsFor(Site), QStringList{a.pin()});
    const Status refused = trust.admit(Site, b);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("[transfer] pinned")));
    EXPECT_TRUE(refused.error().message.contains(b.fingerprint()));
    EXPECT_TRUE(questions.asked.isEmpty());
}

} // namespace
} // namespace tollvex
