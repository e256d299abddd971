#pragma once

#include "app_config.h"
#include "ftp_channel.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tollvex {

// The path of a program of ours in `folder` under this platform's name: `baseName` as it is,
// with ".exe" added on Windows ("Tollvex_Client", "updater").
QString ProgramPath(const QString& folder, const QString& baseName);

// The folder both programs live in: [paths] install when set, else the running program's folder.
QString ProgramFolder(const AppConfig& config);

// Succeeds when a new file can be created in `folder` (by actually creating one, so the
// answer holds for every user, the administrator included).
Status CheckFolderWritable(const QString& folder);

// Checks a detached Ed25519 signature (64 raw bytes) of `data` against `publicKey`: the path of
// a PEM public key file ("openssl pkey -pubout"), or the key inline in base64 (the raw 32
// bytes, or the line between that file's BEGIN and END lines). `fileName` names the file in
// messages.
Status VerifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKey,
                       const QString& fileName);

// Checks `data` against a checksum file whose first word is the hex SHA-256 digest.
Status VerifyChecksum(const QByteArray& data, const QByteArray& checksumFile, const QString& fileName);

// A downloaded and verified program waiting under a temporary name beside the file it is to
// replace. The temporary file is removed unless install() succeeded.
class StagedProgram {
public:
    StagedProgram(QString stagedPath, QString targetPath);
    StagedProgram(StagedProgram&& other) noexcept;
    StagedProgram& operator=(StagedProgram&&) = delete;
    StagedProgram(const StagedProgram&) = delete;
    StagedProgram& operator=(const StagedProgram&) = delete;
    ~StagedProgram();

    // Puts the program in place of the target in one step: the target is either the old
    // file or the new one, never missing. A failure leaves both files as they were, so the
    // caller may try again.
    Status install();

private:
    QString m_staged;
    QString m_target;
};

// Downloads `remoteName` from the channel's current remote folder to a temporary file beside
// `localPath`, checks that it arrived and is not empty, verifies it (a signature
// `remoteName`.sig when config.updatePublicKey is set, which must then be present; otherwise a
// checksum `remoteName`.sha256 when the site has one) and makes it executable. `localPath`
// is not touched. Every failure removes what was downloaded.
Result<StagedProgram> FetchProgram(FtpChannel& channel, const QString& remoteName, const QString& localPath,
                                   const AppConfig& config);

// FetchProgram, then install(): on success `localPath` is the new, verified program; on any
// failure it is unchanged and the error says what went wrong.
Status DownloadProgram(FtpChannel& channel, const QString& remoteName, const QString& localPath,
                       const AppConfig& config);

} // namespace tollvex
