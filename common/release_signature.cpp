/*
 * Verifies detached Ed25519 signatures with OpenSSL against a list of public keys. Each key is
 * given either inline in base64 or as the path of a PEM file. VerifySignature reads every listed
 * key through readPublicKey, which tries inlineKey first and otherwise reads a file, and it
 * accepts the data when madeBy confirms the signature with any of them. TrustedReleaseKeys builds
 * that list from the key compiled in and the configured one. OpenSSL objects are owned by
 * unique_ptr with matching deleters, and the OpenSSL error queue is cleared after each attempt so
 * that a failure leaves no entries behind.
 */
#include "release_signature.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#ifndef TOLLVEX_RELEASE_PUBLIC_KEY
#define TOLLVEX_RELEASE_PUBLIC_KEY ""
#endif

namespace tollvex {

namespace {

// These sizes are fixed by Ed25519: 32-byte public keys and 64-byte signatures.
constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const auto* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Takes ownership of whatever OpenSSL returned, null included, and keeps it only if it is an
// Ed25519 key. An RSA or EC key is freed and refused. The error queue is cleared because a failed
// decode leaves entries in it.
PkeyPtr ed25519Only(EVP_PKEY* key)
{
    PkeyPtr owned(key);
    ERR_clear_error();
    if (!owned || EVP_PKEY_get_base_id(owned.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return owned;
}

// Inline base64 (the raw key, or the DER key between the lines of a PEM file) is tried first;
// any other text names a PEM file.
PkeyPtr inlineKey(const QString& text)
{
    // AbortOnBase64DecodingErrors turns text containing any character outside base64, such as the
    // '.' in a file name, into no value. readPublicKey then treats that text as a path.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return nullptr;
    const QByteArray& key = *decoded;
    // Exactly 32 decoded bytes are taken as the raw key. Any other length is parsed as DER
    // SubjectPublicKeyInfo, the body of a PEM public key file.
    if (key.size() == Ed25519KeySize)
        return ed25519Only(
            EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(key), Ed25519KeySize));
    const unsigned char* cursor = bytes(key);
    PkeyPtr der = ed25519Only(d2i_PUBKEY(nullptr, &cursor, key.size()));
    // d2i_PUBKEY advances the cursor past what it parsed. Bytes left after a valid key make the
    // whole text refused rather than partly used.
    if (cursor != bytes(key) + key.size())
        return nullptr;
    return der;
}

Result<PkeyPtr> readPublicKey(const QString& setting)
{
    const QString text = setting.trimmed();
    if (PkeyPtr key = inlineKey(text))
        return key;
    // The built-in key is never looked up as a file, and the message then blames the build rather
    // than the setting.
    if (text == BuiltInReleaseKey()) {
        return Error{
            QStringLiteral("The release key built into this program is not an Ed25519 key in base64, "
                           "so no update can be checked.")};
    }
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) {
        return Error{
            QStringLiteral("The [update] public_key setting is neither an Ed25519 key in base64 nor a key "
                           "file that can be read (%1: %2), so no update can be checked.")
                .arg(QDir::toNativeSeparators(text), file.errorString())};
    }
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, BioFree> input(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    // PEM_read_bio_PUBKEY reads a public key block from a memory BIO over the file's bytes. A BIO
    // that could not be created and a key of another type both lead to the error below.
    PkeyPtr key = input ? ed25519Only(PEM_read_bio_PUBKEY(input.get(), nullptr, nullptr, nullptr)) : nullptr;
    if (!key) {
        return Error{
            QStringLiteral("The key file %1 named by the [update] public_key setting does not hold an "
                           "Ed25519 public key, so no update can be checked.")
                .arg(QDir::toNativeSeparators(text))};
    }
    return key;
}

// Ed25519 signs the message itself, so EVP_DigestVerifyInit takes no digest and EVP_DigestVerify
// checks the whole data in one call. Any failure, including a context that could not be allocated,
// counts as not made by the key.
bool madeBy(const PkeyPtr& key, const QByteArray& data, const QByteArray& signature)
{
    MdCtxPtr context(EVP_MD_CTX_new());
    const bool valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), bytes(signature), static_cast<size_t>(signature.size()), bytes(data),
                         static_cast<size_t>(data.size())) == 1;
    // Cleared so that a failed verification leaves no OpenSSL error for later, unrelated calls to
    // find.
    ERR_clear_error();
    return valid;
}

} // namespace

QString BuiltInReleaseKey()
{
    // The macro's text as given at build time, untrimmed; readPublicKey trims it before use.
    return QStringLiteral(TOLLVEX_RELEASE_PUBLIC_KEY);
}

QStringList TrustedReleaseKeys(const AppConfig& config)
{
    QStringList keys;
    // Only non-empty keys are listed, so an empty result means no key is known. The configured key
    // is trimmed here and trimmed again by readPublicKey.
    if (!BuiltInReleaseKey().isEmpty())
        keys << BuiltInReleaseKey();
    if (!config.updatePublicKey.trimmed().isEmpty())
        keys << config.updatePublicKey.trimmed();
    return keys;
}

Status VerifySignature(const QByteArray& data, const QByteArray& signature, const QStringList& keys,
                       const QString& what)
{
    bool valid = false;
    // Every key is read, even after one has matched. A key that cannot be read ends the check with
    // that key's error, whatever the other keys give.
    for (const QString& setting : keys) {
        Result<PkeyPtr> key = readPublicKey(setting);
        if (!key)
            return key.error();
        // A signature that is not 64 bytes long is never passed to OpenSSL. With an empty key list
        // the loop does nothing and valid stays false, so the data is refused.
        valid = valid || (signature.size() == Ed25519SignatureSize && madeBy(key.value(), data, signature));
    }
    if (!valid) {
        return Error{
            QStringLiteral("The %1 does not carry a valid signature of the hosting service, so it was "
                           "not used. It may have been damaged or replaced on the way.")
                .arg(what)};
    }
    return {};
}

} // namespace tollvex
