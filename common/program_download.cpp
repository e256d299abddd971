#include "program_download.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace tollvex {

namespace {

constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;
constexpr int Sha256HexSize = 64;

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
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return nullptr;
    const QByteArray& key = *decoded;
    if (key.size() == Ed25519KeySize)
        return ed25519Only(
            EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(key), Ed25519KeySize));
    const unsigned char* cursor = bytes(key);
    PkeyPtr der = ed25519Only(d2i_PUBKEY(nullptr, &cursor, key.size()));
    if (cursor != bytes(key) + key.size())
        return nullptr;
    return der;
}

Result<PkeyPtr> readPublicKey(const QString& setting)
{
    const QString text = setting.trimmed();
    if (PkeyPtr key = inlineKey(text))
        return key;
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) {
        return Error{
            QStringLiteral("The [update] public_key setting is neither an Ed25519 key in base64 nor a key "
                           "file that can be read (%1: %2), so no update can be checked.")
                .arg(QDir::toNativeSeparators(text), file.errorString())};
    }
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, BioFree> input(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    PkeyPtr key = input ? ed25519Only(PEM_read_bio_PUBKEY(input.get(), nullptr, nullptr, nullptr)) : nullptr;
    if (!key) {
        return Error{
            QStringLiteral("The key file %1 named by the [update] public_key setting does not hold an "
                           "Ed25519 public key, so no update can be checked.")
                .arg(QDir::toNativeSeparators(text))};
    }
    return key;
}

Result<QByteArray> readWhole(const QString& path, const QString& what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Error{QStringLiteral("The downloaded %1 could not be read back from %2: %3.")
                         .arg(what, QDir::toNativeSeparators(path), file.errorString())};
    }
    return file.readAll();
}

// Removes a side file (signature, checksum) when the download step ends, however it ends.
class RemovedAtExit {
public:
    explicit RemovedAtExit(QString path)
        : m_path(std::move(path))
    {
        QFile::remove(m_path);
    }
    ~RemovedAtExit() { QFile::remove(m_path); }
    RemovedAtExit(const RemovedAtExit&) = delete;
    RemovedAtExit& operator=(const RemovedAtExit&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Whether the listing of the channel's current folder names the file `name`; nothing when the
// folder could not be listed.
std::optional<bool> listsFile(FtpChannel& channel, const QString& name)
{
    if (!RunFtpCommand(channel, QStringLiteral("dir")))
        return std::nullopt;
    QString listing;
    for (QString chunk = channel.GetChunk(4096); !chunk.isEmpty(); chunk = channel.GetChunk(4096))
        listing += chunk;
    return listing.split(QStringLiteral("\r\n")).contains(name);
}

Status verifyDownload(FtpChannel& channel, const QString& remoteName, const QByteArray& data,
                      const QString& base, const AppConfig& config)
{
    if (!config.updatePublicKey.trimmed().isEmpty()) {
        const QString signatureName = remoteName + QStringLiteral(".sig");
        RemovedAtExit signatureFile(base + QStringLiteral(".sig"));
        const Status got = RunFtpCommand(channel, QStringLiteral("get ") + signatureName + QLatin1Char(' ') +
                                                      signatureFile.path());
        if (!got || !QFileInfo::exists(signatureFile.path())) {
            return Error{
                QStringLiteral("The signature %1 could not be downloaded, so the new %2 cannot be trusted "
                               "and was not used.%3")
                    .arg(signatureName, remoteName,
                         got ? QString() : QStringLiteral(" ") + got.error().message)};
        }
        const Result<QByteArray> signature = readWhole(signatureFile.path(), signatureName);
        if (!signature)
            return signature.error();
        return VerifySignature(data, signature.value(), config.updatePublicKey, remoteName);
    }
    const QString checksumName = remoteName + QStringLiteral(".sha256");
    RemovedAtExit checksumFile(base + QStringLiteral(".sha256"));
    const Status got = RunFtpCommand(channel, QStringLiteral("get ") + checksumName + QLatin1Char(' ') +
                                                  checksumFile.path());
    if (!QFileInfo::exists(checksumFile.path())) {
        // The checksum is optional, but one that the site publishes is checked: the program
        // goes unchecked only when the folder's listing shows there is none.
        const std::optional<bool> published = listsFile(channel, checksumName);
        if (published && !*published)
            return {};
        const QString cause = got ? QString() : QStringLiteral(" ") + got.error().message;
        return Error{QStringLiteral("The checksum %1 could not be downloaded, so the new %2 cannot be "
                                    "checked and was not used.%3")
                         .arg(checksumName, remoteName, cause)};
    }
    const Result<QByteArray> checksum = readWhole(checksumFile.path(), checksumName);
    if (!checksum)
        return checksum.error();
    return VerifyChecksum(data, checksum.value(), remoteName);
}

} // namespace

QString ProgramPath(const QString& folder, const QString& baseName)
{
#ifdef Q_OS_WIN
    return QDir(folder).filePath(baseName + QStringLiteral(".exe"));
#else
    return QDir(folder).filePath(baseName);
#endif
}

QString ProgramFolder(const AppConfig& config)
{
    if (!config.installFolder.isEmpty())
        return QDir(config.installFolder).absolutePath();
    return QCoreApplication::applicationDirPath();
}

Status CheckFolderWritable(const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir())
        return Error{QStringLiteral("The program folder %1 does not exist, so nothing can be updated there.")
                         .arg(shown)};
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tollvex-write-test-XXXXXX")));
    if (!probe.open()) {
        return Error{
            QStringLiteral("The program folder %1 does not accept new files (%2), so the programs there "
                           "cannot be updated. Ask whoever looks after this computer to let you write "
                           "there, or name a folder you can write to as install in the [paths] section "
                           "of the settings.")
                .arg(shown, probe.errorString())};
    }
    return {};
}

Status VerifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKey,
                       const QString& fileName)
{
    Result<PkeyPtr> key = readPublicKey(publicKey);
    if (!key)
        return key.error();
    const Error refused{
        QStringLiteral("The new %1 does not carry a valid signature of the hosting service, so "
                       "it was not used. It may have been damaged or replaced on the way.")
            .arg(fileName)};
    if (signature.size() != Ed25519SignatureSize)
        return refused;
    MdCtxPtr context(EVP_MD_CTX_new());
    const bool valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.value().get()) == 1 &&
        EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(data),
                         static_cast<size_t>(data.size())) == 1;
    ERR_clear_error();
    if (!valid)
        return refused;
    return {};
}

Status VerifyChecksum(const QByteArray& data, const QByteArray& checksumFile, const QString& fileName)
{
    const QList<QByteArray> words = checksumFile.simplified().split(' ');
    const QByteArray expected = words.isEmpty() ? QByteArray() : words.first().toLower();
    const bool isHex = expected.size() == Sha256HexSize &&
                       std::all_of(expected.cbegin(), expected.cend(),
                                   [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!isHex) {
        return Error{QStringLiteral("The checksum file %1.sha256 on the download site does not begin with a "
                                    "SHA-256 checksum, so the new %1 was not used.")
                         .arg(fileName)};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), digest, &digestSize, EVP_sha256(),
                   nullptr) != 1) {
        ERR_clear_error();
        return Error{QStringLiteral("The checksum of the new %1 could not be computed, so it was not used.")
                         .arg(fileName)};
    }
    const QByteArray actual = QByteArray(reinterpret_cast<const char*>(digest), digestSize).toHex();
    if (actual != expected) {
        return Error{
            QStringLiteral("The new %1 does not match its checksum %1.sha256: it was damaged on the way, "
                           "so it was not used.")
                .arg(fileName)};
    }
    return {};
}

StagedProgram::StagedProgram(QString stagedPath, QString targetPath)
    : m_staged(std::move(stagedPath))
    , m_target(std::move(targetPath))
{
}

StagedProgram::StagedProgram(StagedProgram&& other) noexcept
    : m_staged(std::exchange(other.m_staged, QString()))
    , m_target(std::move(other.m_target))
{
}

StagedProgram::~StagedProgram()
{
    if (!m_staged.isEmpty())
        QFile::remove(m_staged);
}

Status StagedProgram::install()
{
    std::error_code failure;
    std::filesystem::rename(fsPath(m_staged), fsPath(m_target), failure);
    if (failure) {
        return Error{QStringLiteral("The new program could not take the place of %1: %2.")
                         .arg(QDir::toNativeSeparators(m_target), QString::fromLocal8Bit(failure.message()))};
    }
    m_staged.clear();
    return {};
}

Result<StagedProgram> FetchProgram(FtpChannel& channel, const QString& remoteName, const QString& localPath,
                                   const AppConfig& config)
{
    const QFileInfo target(localPath);
    if (Status writable = CheckFolderWritable(target.absolutePath()); !writable)
        return writable.error();

    // A hidden name beside the target: the final rename stays on one file system.
    const QString base = QDir(target.absolutePath())
                             .filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".download-") +
                                       QString::number(QCoreApplication::applicationPid()));
    QFile::remove(base);
    StagedProgram staged(base, target.absoluteFilePath());

    const Status got = RunFtpCommand(channel, QStringLiteral("get ") + remoteName + QLatin1Char(' ') + base);
    if (!got)
        return Error{
            QStringLiteral("The new %1 could not be downloaded: %2").arg(remoteName, got.error().message)};
    if (!QFileInfo::exists(base)) {
        return Error{QStringLiteral("The new %1 did not arrive from the download site %2.")
                         .arg(remoteName, channel.url())};
    }
    const Result<QByteArray> data = readWhole(base, remoteName);
    if (!data)
        return data.error();
    if (data.value().isEmpty()) {
        return Error{QStringLiteral("The new %1 on the download site %2 is empty, so it was not used.")
                         .arg(remoteName, channel.url())};
    }
    if (Status verified = verifyDownload(channel, remoteName, data.value(), base, config); !verified)
        return verified.error();

    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
    if (!QFile::setPermissions(base, executable)) {
        return Error{QStringLiteral("The new %1 could not be made runnable in %2.")
                         .arg(remoteName, QDir::toNativeSeparators(target.absolutePath()))};
    }
    return staged;
}

Status DownloadProgram(FtpChannel& channel, const QString& remoteName, const QString& localPath,
                       const AppConfig& config)
{
    Result<StagedProgram> staged = FetchProgram(channel, remoteName, localPath, config);
    if (!staged)
        return staged.error();
    return staged.value().install();
}

} // namespace tollvex
