#pragma once

#include "app_config.h"
#include "peer_certificate.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace tollvex {

class UserSettings;

enum class TrustAnswer { Always, Once, Cancel };

// A certificate that did not verify, put to the person at the keyboard.
struct CertificateQuestion {
    QString hostPort;
    PeerCertificate certificate;
    // The fingerprint trusted before for this host and port; empty when none was.
    QString trustedFingerprint;

    bool changed() const { return !trustedFingerprint.isEmpty(); }
};

// Asks whether to trust a certificate; the client shows a dialog, tests answer from a script.
class CertificateQuestions {
public:
    virtual ~CertificateQuestions() = default;
    virtual TrustAnswer ask(const CertificateQuestion& question) = 0;
};

// "host:port" as trust is keyed: the host name in lower case.
QString TrustKey(const QString& host, int port);

// What the programs trust beyond the system's certificate authorities: a CA file, keys pinned
// in the settings file, and certificates the person trusted, always (kept in the per-user
// settings, never in the settings file) or once (for this run). Used on one thread.
class CertificateTrust {
public:
    // Without `store` nothing is remembered or read back; without `questions` nobody is asked,
    // so only verified or pinned certificates pass.
    CertificateTrust(QString caFile, QList<PinnedKey> configured, UserSettings* store,
                     CertificateQuestions* questions);

    const QString& caFile() const { return m_caFile; }

    // The keys a connection to hostPort must present; empty when its certificate is verified
    // as usual.
    QStringList pinsFor(const QString& hostPort) const;

    // hostPort presented a certificate that did not verify or did not match its pins, and
    // nothing was sent to it. Decides whether to trust it, asking when someone can be asked.
    // Success: connect again with pinsFor(). An error says why not, in words that follow
    // "... failed: ".
    Status admit(const QString& hostPort, const PeerCertificate& certificate);

    // Certificates refused so far are asked about again the next time they are met.
    void forgetRefusals() { m_refused.clear(); }

private:
    struct Trusted {
        QString pin;
        QString fingerprint;
    };
    std::optional<Trusted> remembered(const QString& hostPort) const;
    void remember(const QString& hostPort, const Trusted& trusted);

    QString m_caFile;
    QList<PinnedKey> m_configured;
    UserSettings* m_store;
    CertificateQuestions* m_questions;
    std::map<QString, Trusted> m_once;
    std::set<std::pair<QString, QString>> m_refused; // host:port and fingerprint
};

} // namespace tollvex
