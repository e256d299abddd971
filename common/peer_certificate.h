#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

typedef struct x509_st X509;

namespace tollvex {

// What a server's certificate says about itself, taken at the handshake.
struct PeerCertificate {
    QString subject; // one line, e.g. "CN=ftp.example.net,O=Example"
    QString issuer;
    QDateTime validFrom; // UTC
    QDateTime validTo;
    QByteArray sha256;          // digest of the whole certificate
    QByteArray publicKeySha256; // digest of its public key, what a pin names

    QString fingerprint() const; // "AB:CD:…", as certificate viewers show it
    QString pin() const;         // "sha256//<base64>", as libcurl and the settings file take it
};

PeerCertificate ReadPeerCertificate(const X509* certificate);

// The first certificate of a PEM text.
Result<PeerCertificate> ReadPeerCertificatePem(const QByteArray& pem);

// Upper-case hex bytes separated by colons.
QString FormatFingerprint(const QByteArray& digest);

} // namespace tollvex
