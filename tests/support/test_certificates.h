#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tollvex::testing {

// Certificates for one test, made by the openssl program: authorities, certificates they
// signed and self-signed ones, each for 127.0.0.1. Keys are EC P-256, so making them is quick.
// Every certificate "<name>" has its files certificate(name) and key(name).
class TestCertificates {
public:
    TestCertificates();

    bool makeAuthority(const QString& name);
    bool makeSigned(const QString& name, const QString& authority);
    bool makeSelfSigned(const QString& name);
    // Puts the certificate and key of `from` in the files of `to`, as a server that replaced
    // its certificate would.
    bool copy(const QString& from, const QString& to);

    QString certificate(const QString& name) const;
    QString key(const QString& name) const;
    // The SHA-256 fingerprint as openssl prints it: "AB:CD:...".
    QString fingerprint(const QString& name) const;
    // "sha256//<base64>" of the public key, computed from openssl's DER output.
    QString pin(const QString& name) const;
    QString errorText() const { return m_error; }

private:
    bool run(const QStringList& arguments, QByteArray* output = nullptr) const;

    QTemporaryDir m_dir;
    mutable QString m_error;
};

} // namespace tollvex::testing
