#include "tls_peer_check.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QFile>

namespace tollvex {

namespace {

// Where an SSL_CTX keeps the TlsPeerCheck that set it up.
int checkIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

} // namespace

CURLcode TlsPeerCheck::configure(CURL* curl, const QString& caFile, const QStringList& pins)
{
    m_caFile = QFile::encodeName(caFile);
    m_pins = pins.join(QLatin1Char(';')).toLatin1();
    const bool pinned = !pins.isEmpty();
    CURLcode result = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &TlsPeerCheck::onSslContext);
    if (result == CURLE_OK)
        result = curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
    // A pinned key stands for the certificate: who signed it and which names it carries no
    // longer matter, only that the server holds that key.
    if (result == CURLE_OK)
        result = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pinned ? 0L : 1L);
    if (result == CURLE_OK)
        result = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pinned ? 0L : 2L);
    if (result == CURLE_OK && pinned)
        result = curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, m_pins.constData());
    return result;
}

std::optional<PeerCertificate> TlsPeerCheck::refusedFor(CURLcode code) const
{
    if (code != CURLE_PEER_FAILED_VERIFICATION && code != CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        return std::nullopt;
    return m_presented;
}

CURLcode TlsPeerCheck::onSslContext(CURL*, void* sslContext, void* self)
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    auto* check = static_cast<TlsPeerCheck*>(self);
    // Added to the store libcurl filled with the system's authorities, not in their place.
    if (!check->m_caFile.isEmpty() &&
        SSL_CTX_load_verify_locations(context, check->m_caFile.constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    if (SSL_CTX_set_ex_data(context, checkIndex(), check) != 1)
        return CURLE_OUT_OF_MEMORY;
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), &TlsPeerCheck::onVerify);
    return CURLE_OK;
}

int TlsPeerCheck::onVerify(int preverified, X509_STORE_CTX* store)
{
    // Only looks: the verdict stays OpenSSL's (and libcurl's, for pins and host names).
    const auto* ssl =
        static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* check =
        ssl ? static_cast<TlsPeerCheck*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), checkIndex())) : nullptr;
    const X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (check && leaf && !check->m_presented)
        check->m_presented = ReadPeerCertificate(leaf);
    return preverified;
}

} // namespace tollvex
