#pragma once

#include "app_config.h"
#include "platform/result.h"
#include "release_manifest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tollvex {

class CertificateTrust;

// The path of a program of ours in `folder` under this platform's name: `baseName` as it is,
// with ".exe" added on Windows ("Tollvex_Client", "updater").
QString ProgramPath(const QString& folder, const QString& baseName);

// The folder both programs live in: [paths] install when set, else the running program's folder.
QString ProgramFolder(const AppConfig& config);

// Where the program in use is kept while a new one takes its name: "Tollvex_Client.previous".
QString PreviousPath(const QString& program);

// Succeeds when a new file can be created in `folder` (by actually creating one, so the
// answer holds for every user, the administrator included).
Status CheckFolderWritable(const QString& folder);

// What a customer is told when the program has no key to check an update with.
QString NoReleaseKeyMessage();

// An FTP site that publishes programs, and the folder they lie in.
struct ReleaseSite {
    SiteAccount account;
    QString folder;
    int timeoutSeconds = 60;
    TlsMode tls = TlsMode::Try;
    CertificateTrust* trust = nullptr; // who decides on a certificate that does not verify
};

// A downloaded and checked program waiting under a temporary name beside the file it is to
// replace. The temporary file is removed unless install() succeeded.
class StagedProgram {
public:
    StagedProgram(QString stagedPath, QString targetPath);
    StagedProgram(StagedProgram&& other) noexcept;
    StagedProgram& operator=(StagedProgram&&) = delete;
    StagedProgram(const StagedProgram&) = delete;
    StagedProgram& operator=(const StagedProgram&) = delete;
    ~StagedProgram();

    // Keeps the program at the target as PreviousPath (a hard link, else a copy), then puts the
    // new one in its place in one step: the target is either the old file or the new one,
    // never missing. True when a previous program was kept. A failure leaves the target as
    // it was, so the caller may try again.
    Result<bool> install();

private:
    QString m_staged;
    QString m_target;
};

// Fetches `wanted.file` from the site's folder to a temporary file beside `localPath`, with
// its signed release manifest (`wanted.file`.release and .release.sig). The program is taken
// only when one of `keys` signed the manifest, the manifest names the file asked for, this
// platform and a release no older than wanted, the bytes have the manifest's size and SHA-256
// digest, and they are an ELF program this machine runs. Downloads are bounded in size and
// speed (see BoundedGet). `localPath` is not touched; every failure removes what was downloaded.
Result<StagedProgram> FetchProgram(const ReleaseSite& site, const ReleaseWanted& wanted,
                                   const QStringList& keys, const QString& localPath);

// FetchProgram, then install(): on success `localPath` is the new program and the result says
// whether the one it replaced was kept; on any failure `localPath` is unchanged.
Result<bool> DownloadProgram(const ReleaseSite& site, const ReleaseWanted& wanted, const QStringList& keys,
                             const QString& localPath);

// How starting a program that was just put in place went.
struct ProgramStart {
    Status started;                 // the new program's start
    std::optional<Status> rollback; // when it failed and a previous one was kept: putting that
                                    // back and starting it; the error says which step failed
};

// Starts the program at `path` with `start`; when the system refuses to start it and
// `previousKept`, puts PreviousPath(path) back in its place and starts that one.
ProgramStart StartOrRollBack(const QString& path, bool previousKept, const std::function<Status()>& start);

} // namespace tollvex
