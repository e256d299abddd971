/*
 * Asks the customer whether to trust a server certificate that could not be verified or that
 * differs from the one trusted before. The constructor builds a heading with an icon and an
 * explanation, a form of the certificate's details, and three buttons. Whether the certificate
 * changed decides the title, icon, text, fingerprint rows and preset button. Each button stores
 * its answer through finishWith and closes the dialog. DesktopCertificateQuestions::ask runs the
 * dialog modally and reads the answer only after exec returns.
 */
#include "certificate_dialog.h"

#include "platform/ui_units.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tollvex {

namespace {

QString timeText(const QDateTime& time)
{
    // A time that is not valid shows as "(not given)". Any other time is converted, so 14:00 at
    // +02:00 shows as 12:00:00 UTC.
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
                          : QStringLiteral("(not given)");
}

// Certificates come from the server: their texts are shown as they are, never as rich text.
QLabel* valueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Selectable, so a value such as the fingerprint can be copied and compared.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* fingerprintLabel(const QString& fingerprint, QWidget* parent)
{
    QLabel* label = valueLabel(fingerprint, parent);
    // Kept on one line in a fixed-width font, so two fingerprints line up character by character.
    label->setWordWrap(false);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return label;
}

} // namespace

CertificateDialog::CertificateDialog(const CertificateQuestion& question, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CertificateDialog"));
    setFont(DialogFont(8.25));
    const bool changed = question.changed();
    setWindowTitle(changed ? QStringLiteral("Certificate changed") : QStringLiteral("Unknown certificate"));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const QStyle::StandardPixmap picture =
        changed ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion;
    // A 32 by 32 picture from the current style's standard icons.
    icon->setPixmap(style()->standardIcon(picture).pixmap(32, 32));
    // The picture has no text, so its accessible name says what it shows.
    icon->setAccessibleName(changed ? QStringLiteral("Warning") : QStringLiteral("Question"));
    heading->addWidget(icon, 0, Qt::AlignTop);
    const QString explanation =
        changed
            ? QStringLiteral("The certificate of %1 has changed since you trusted it.\n\n"
                             "This may mean that someone is intercepting the connection (an attack) and "
                             "wants your passwords. Trust the new certificate only if the hosting service "
                             "has told you that it changed; otherwise choose Cancel.")
                  .arg(question.hostPort)
            : QStringLiteral("The server %1 presents a certificate that could not be verified.\n\n"
                             "Compare its fingerprint with the one your hosting service gives before you "
                             "trust it. Nothing has been sent to the server yet.")
                  .arg(question.hostPort);
    QLabel* text = valueLabel(explanation, this);
    text->setObjectName(QStringLiteral("Explanation"));
    // Unlike the values in the form, the explanation cannot be selected.
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    // Stretch 1 gives the text all the width the icon does not use.
    heading->addWidget(text, 1);
    layout->addLayout(heading);

    const PeerCertificate& certificate = question.certificate;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server:"), valueLabel(question.hostPort, this));
    form->addRow(QStringLiteral("Subject:"), valueLabel(certificate.subject, this));
    form->addRow(QStringLiteral("Issuer:"), valueLabel(certificate.issuer, this));
    form->addRow(QStringLiteral("Valid from:"), valueLabel(timeText(certificate.validFrom), this));
    form->addRow(QStringLiteral("Valid to:"), valueLabel(timeText(certificate.validTo), this));
    // A changed certificate shows the trusted fingerprint above the new one, so the two can be
    // compared.
    if (changed) {
        form->addRow(QStringLiteral("Trusted SHA-256 fingerprint:"),
                     fingerprintLabel(question.trustedFingerprint, this));
        form->addRow(QStringLiteral("New SHA-256 fingerprint:"),
                     fingerprintLabel(certificate.fingerprint(), this));
    } else {
        form->addRow(QStringLiteral("SHA-256 fingerprint:"),
                     fingerprintLabel(certificate.fingerprint(), this));
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    m_trustAlways = buttons->addButton(QStringLiteral("Trust always"), QDialogButtonBox::AcceptRole);
    m_trustOnce = buttons->addButton(QStringLiteral("Trust once"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_trustAlways->setObjectName(QStringLiteral("TrustAlways"));
    m_trustOnce->setObjectName(QStringLiteral("TrustOnce"));
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    // A changed certificate is refused unless the customer chooses otherwise.
    QPushButton* preset = changed ? m_cancel : m_trustOnce;
    // Exactly one button is the default, so Enter never trusts a changed certificate.
    for (QPushButton* button : {m_trustAlways, m_trustOnce, m_cancel})
        button->setDefault(button == preset);
    preset->setFocus();
    layout->addWidget(buttons);

    // The dialog is the connections' context, so the lambdas are disconnected when it is
    // destroyed.
    connect(m_trustAlways, &QPushButton::clicked, this, [this] { finishWith(TrustAnswer::Always); });
    connect(m_trustOnce, &QPushButton::clicked, this, [this] { finishWith(TrustAnswer::Once); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finishWith(TrustAnswer::Cancel); });
}

void CertificateDialog::finishWith(TrustAnswer answer)
{
    // Stored before closing, so the answer is already set when exec returns.
    m_answer = answer;
    if (answer == TrustAnswer::Cancel)
        reject();
    else
        accept();
}

TrustAnswer DesktopCertificateQuestions::ask(const CertificateQuestion& question)
{
    // The dialog lives only for this call; exec blocks until a button or the frame closes it.
    CertificateDialog dialog(question, m_parent);
    dialog.exec();
    // Closing through the frame skips finishWith, so the answer is whatever m_answer held before.
    return dialog.answer();
}

} // namespace tollvex
