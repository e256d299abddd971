#include "certificate_trust.h"

#include "platform/user_settings.h"

namespace tollvex {

namespace {

const QString StoreApplication = QStringLiteral("Brellick Software");
const QString StoreSection = QStringLiteral("TrustedCertificates");

} // namespace

QString TrustKey(const QString& host, int port)
{
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

CertificateTrust::CertificateTrust(QString caFile, QList<PinnedKey> configured, UserSettings* store,
                                   CertificateQuestions* questions)
    : m_caFile(std::move(caFile))
    , m_configured(std::move(configured))
    , m_store(store)
    , m_questions(questions)
{
}

QStringList CertificateTrust::pinsFor(const QString& hostPort) const
{
    QStringList pins;
    for (const PinnedKey& key : m_configured) {
        if (key.hostPort == hostPort)
            pins.append(key.pin);
    }
    if (const std::optional<Trusted> always = remembered(hostPort))
        pins.append(always->pin);
    if (const auto once = m_once.find(hostPort); once != m_once.end())
        pins.append(once->second.pin);
    pins.removeDuplicates();
    return pins;
}

Status CertificateTrust::admit(const QString& hostPort, const PeerCertificate& certificate)
{
    const QString fingerprint = certificate.fingerprint();
    // Trusted meanwhile, through another connection to the same site.
    if (pinsFor(hostPort).contains(certificate.pin()))
        return {};
    for (const PinnedKey& key : m_configured) {
        if (key.hostPort == hostPort) {
            return Error{
                QStringLiteral("the certificate of %1 does not hold the key pinned for it in the settings "
                               "file ([transfer] pinned), so it may not be the real server (its SHA-256 "
                               "fingerprint is %2)")
                    .arg(hostPort, fingerprint)};
        }
    }
    const Error refused{
        QStringLiteral("the certificate of %1 was not trusted, so nothing was sent to the server")
            .arg(hostPort)};
    if (m_refused.count({hostPort, fingerprint}) != 0)
        return refused;
    if (!m_questions) {
        return Error{
            QStringLiteral("the certificate of %1 could not be verified (its SHA-256 fingerprint is %2). "
                           "To use this server, name the authority that signed it in [transfer] "
                           "ca_file, or pin its key in [transfer] pinned, in the settings file")
                .arg(hostPort, fingerprint)};
    }

    CertificateQuestion question{hostPort, certificate, {}};
    if (const auto once = m_once.find(hostPort); once != m_once.end())
        question.trustedFingerprint = once->second.fingerprint;
    else if (const std::optional<Trusted> always = remembered(hostPort))
        question.trustedFingerprint = always->fingerprint;

    const Trusted trusted{certificate.pin(), fingerprint};
    switch (m_questions->ask(question)) {
    case TrustAnswer::Always:
        // Kept for this run as well, so the answer holds even where the store cannot be written.
        m_once[hostPort] = trusted;
        remember(hostPort, trusted);
        return {};
    case TrustAnswer::Once:
        m_once[hostPort] = trusted;
        return {};
    case TrustAnswer::Cancel:
        break;
    }
    m_refused.insert({hostPort, fingerprint});
    return refused;
}

std::optional<CertificateTrust::Trusted> CertificateTrust::remembered(const QString& hostPort) const
{
    if (!m_store)
        return std::nullopt;
    // "<pin> <fingerprint>"; anything else counts as nothing remembered.
    const QStringList parts =
        m_store->value(StoreApplication, StoreSection, hostPort).split(QLatin1Char(' '));
    if (parts.size() != 2 || !parts[0].startsWith(QLatin1String("sha256//")) || parts[1].isEmpty())
        return std::nullopt;
    return Trusted{parts[0], parts[1]};
}

void CertificateTrust::remember(const QString& hostPort, const Trusted& trusted)
{
    if (m_store)
        m_store->setValue(StoreApplication, StoreSection, hostPort,
                          trusted.pin + QLatin1Char(' ') + trusted.fingerprint);
}

} // namespace tollvex
