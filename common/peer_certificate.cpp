#include "peer_certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace tollvex {

namespace {

QString nameText(const X509_NAME* name)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    // RFC 2253 order and escaping, but UTF-8 left as it is so names read as written.
    const unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
    if (!out || X509_NAME_print_ex(out.get(), name, 0, flags) < 0)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, static_cast<qsizetype>(size));
}

QDateTime timeOf(const ASN1_TIME* time)
{
    tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

QByteArray sha256Of(const unsigned char* data, int size)
{
    QByteArray digest(32, '\0');
    unsigned int length = 0;
    if (size <= 0 ||
        EVP_Digest(data, static_cast<size_t>(size), reinterpret_cast<unsigned char*>(digest.data()), &length,
                   EVP_sha256(), nullptr) != 1)
        return {};
    return digest;
}

} // namespace

QString PeerCertificate::fingerprint() const
{
    return FormatFingerprint(sha256);
}

QString PeerCertificate::pin() const
{
    return QStringLiteral("sha256//") + QString::fromLatin1(publicKeySha256.toBase64());
}

PeerCertificate ReadPeerCertificate(const X509* certificate)
{
    PeerCertificate read;
    read.subject = nameText(X509_get_subject_name(certificate));
    read.issuer = nameText(X509_get_issuer_name(certificate));
    read.validFrom = timeOf(X509_get0_notBefore(certificate));
    read.validTo = timeOf(X509_get0_notAfter(certificate));

    unsigned char* der = nullptr;
    const int size = i2d_X509(certificate, &der);
    read.sha256 = sha256Of(der, size);
    OPENSSL_free(der);

    unsigned char* key = nullptr;
    const int keySize = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &key);
    read.publicKeySha256 = sha256Of(key, keySize);
    OPENSSL_free(key);
    return read;
}

Result<PeerCertificate> ReadPeerCertificatePem(const QByteArray& pem)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> in(
        BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), &BIO_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, &X509_free);
    if (!certificate)
        return Error{QStringLiteral("The text holds no certificate in PEM form.")};
    return ReadPeerCertificate(certificate.get());
}

QString FormatFingerprint(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

} // namespace tollvex
