/*
 * Drives the real certificate dialog through DesktopCertificateQuestions::ask. question() builds
 * one fixed certificate: unknown when trustedFingerprint is empty, changed otherwise. askWith
 * hooks the modal dialog when it opens and records into Seen its title, label texts, default
 * button and the subject label's text format. It then lets the test's action answer, and ask
 * returns the resulting TrustAnswer. The tests check what each kind of dialog shows and which
 * button or key gives which answer.
 */
#include "client/core/certificate_dialog.h"
#include "tests/support/client_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tollvex::testing {
namespace {

CertificateQuestion question(const QString& trustedFingerprint)
{
    CertificateQuestion q;
    q.hostPort = QStringLiteral("ftp.example.net:21");
    // Text from the server: shown as it is, never as rich text.
    q.certificate.subject = QStringLiteral("CN=<b>ftp.example.net</b>");
    q.certificate.issuer = QStringLiteral("CN=Example Issuer");
    q.certificate.validFrom = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    q.certificate.validTo = QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5), Qt::UTC);
    q.certificate.sha256 = QByteArray(32, '\xab');
    q.certificate.publicKeySha256 = QByteArray(32, '\x01');
    q.trustedFingerprint = trustedFingerprint;
    return q;
}

struct Seen {
    QString title;
    QStringList texts;
    QString defaultButton;
    // This stays empty unless some label's text equals the subject exactly, so a subject that is
    // escaped, cut or missing fails the PlainText check.
    std::optional<Qt::TextFormat> subjectFormat;
};

// Asks through the real dialog; `act` answers it once it is shown.
TrustAnswer askWith(const CertificateQuestion& q, Seen& seen,
                    const std::function<void(CertificateDialog*)>& act)
{
    QObject watch;
    WhenModalOpens(&watch, QStringLiteral("CertificateDialog"), [&](QWidget* widget) {
        auto* dialog = qobject_cast<CertificateDialog*>(widget);
        seen.title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Texts are appended, never reset, so a Seen reused across calls gathers the labels of
            // every dialog. Title and default button are overwritten on each call.
            seen.texts << label->text();
            if (label->text() == q.certificate.subject)
                seen.subjectFormat = label->textFormat();
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault())
                seen.defaultButton = button->text();
        }
        // The answer is given last, after everything has been read while the dialog is still open.
        act(dialog);
    });
    DesktopCertificateQuestions questions;
    return questions.ask(q);
}

TEST(CertificateDialog, ShowsAnUnknownCertificateAndAnswersByItsButtons)
{
    const CertificateQuestion q = question({});
    Seen seen;
    EXPECT_EQ(
        askWith(q, seen, [](CertificateDialog* d) { QTest::mouseClick(d->trustAlways(), Qt::LeftButton); }),
        TrustAnswer::Always);
    EXPECT_EQ(seen.title, QStringLiteral("Unknown certificate"));
    for (const QString& shown :
         {q.hostPort, q.certificate.subject, q.certificate.issuer, QStringLiteral("2030-01-02 03:04:05 UTC"),
          QStringLiteral("2031-01-02 03:04:05 UTC"), q.certificate.fingerprint()})
        EXPECT_TRUE(seen.texts.contains(shown)) << shown.toStdString();
    EXPECT_EQ(seen.subjectFormat, Qt::PlainText);
    // For an unknown certificate the default button is Trust once, so Return there trusts once
    // rather than always.
    EXPECT_EQ(seen.defaultButton, QStringLiteral("Trust once"));

    EXPECT_EQ(
        askWith(q, seen, [](CertificateDialog* d) { QTest::mouseClick(d->trustOnce(), Qt::LeftButton); }),
        TrustAnswer::Once);
    // Escape closes the dialog with Cancel.
    EXPECT_EQ(askWith(q, seen, [](CertificateDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }),
              TrustAnswer::Cancel);
}

TEST(CertificateDialog, AChangedCertificateIsAWarningWithBothFingerprintsAndEnterCancels)
{
    const QString trusted = QStringLiteral("01:02:03");
    const CertificateQuestion q = question(trusted);
    Seen seen;
    // For a changed certificate Cancel is the default, so Return refuses.
    EXPECT_EQ(askWith(q, seen, [](CertificateDialog* d) { QTest::keyClick(d, Qt::Key_Return); }),
              TrustAnswer::Cancel);
    EXPECT_EQ(seen.title, QStringLiteral("Certificate changed"));
    EXPECT_EQ(seen.defaultButton, QStringLiteral("Cancel"));
    EXPECT_TRUE(seen.texts.contains(trusted));
    EXPECT_TRUE(seen.texts.contains(q.certificate.fingerprint()));
    // Takes the first label mentioning "has changed". value(0) gives an empty text when there is
    // none, and the check below then fails and prints it.
    const QString explanation = seen.texts.filter(QStringLiteral("has changed")).value(0);
    EXPECT_TRUE(explanation.contains(q.hostPort) && explanation.contains(QStringLiteral("attack")))
        << explanation.toStdString();
}

} // namespace
} // namespace tollvex::testing
