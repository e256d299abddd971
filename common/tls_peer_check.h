#pragma once

#include "peer_certificate.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QStringList>

#include <optional>

typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace tollvex {

// The TLS side of one FTP session's requests: what a certificate is checked against (the
// system's authorities, an extra CA file, or pinned public keys) and which certificate the
// server presented. The certificate is seen during the handshake, before anything is sent
// over the connection, so a refused one can be shown without a password having crossed.
class TlsPeerCheck {
public:
    // Sets the request's TLS options. With pins the chain is not verified, but the server's
    // public key must be one of them; without, the chain and host name are verified.
    CURLcode configure(CURL* curl, const QString& caFile, const QStringList& pins);

    // Forgets the certificate of an earlier handshake; call before each request.
    void reset() { m_presented.reset(); }

    // The certificate a request that ended with `code` was refused for, if that is why it failed.
    std::optional<PeerCertificate> refusedFor(CURLcode code) const;

private:
    static CURLcode onSslContext(CURL* curl, void* sslContext, void* self);
    static int onVerify(int preverified, X509_STORE_CTX* store);

    QByteArray m_caFile;
    QByteArray m_pins;
    std::optional<PeerCertificate> m_presented;
};

} // namespace tollvex
