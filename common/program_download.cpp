#include "program_download.h"

#include "bounded_get.h"
#include "ftp_channel.h"
#include "release_signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace tollvex {

namespace {

// A manifest is a few lines; a signature is exactly 64 bytes.
constexpr qint64 ManifestLimit = 64 * 1024;
constexpr qint64 SignatureSize = 64;
// Slower than this over a whole [transfer] time-out, a program download counts as stalled.
constexpr qint64 MinimumRate = 1024;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString describe(const std::error_code& failure)
{
    return QString::fromLocal8Bit(failure.message());
}

// A hidden name beside `target` for a file on its way there: the final rename stays on one
// file system, and two programs at work in one folder do not meet.
QString besideTarget(const QFileInfo& target, const QString& purpose)
{
    return QDir(target.absolutePath())
        .filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.') + purpose + QLatin1Char('-') +
                  QString::number(QCoreApplication::applicationPid()));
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

// Removes a side file (manifest, signature) when its step ends, however it ends.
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

std::unique_ptr<FtpChannel> openChannel(const ReleaseSite& site)
{
    auto channel = std::make_unique<FtpChannel>();
    channel->setRequestTimeout(site.timeoutSeconds);
    channel->setTlsMode(site.tls);
    channel->setUrl(site.account.host);
    channel->setProtocol(FtpChannel::Protocol::Ftp);
    channel->setRemotePort(site.account.port);
    channel->setUserName(site.account.user);
    channel->setPassword(site.account.password);
    if (site.trust)
        channel->setCertificateTrust(site.trust);
    return channel;
}

// Downloads a manifest or signature of at most `limit` bytes and returns its bytes.
Result<QByteArray> fetchSideFile(std::unique_ptr<FtpChannel>& channel, const QString& remoteName,
                                 const QString& localPath, qint64 limit, int timeoutSeconds,
                                 const QString& what, const QString& program)
{
    RemovedAtExit file(localPath);
    const Status got = BoundedGet(channel, remoteName, file.path(), {limit, timeoutSeconds, MinimumRate});
    if (!got || !QFileInfo::exists(file.path())) {
        return Error{
            QStringLiteral("The %1 %2 could not be downloaded, so the new %3 cannot be checked and was "
                           "not used.%4")
                .arg(what, remoteName, program, got ? QString() : QLatin1Char(' ') + got.error().message)};
    }
    return readWhole(file.path(), remoteName);
}

Status keepPrevious(const QString& target)
{
    const QString previous = PreviousPath(target);
    const QString temporary = besideTarget(QFileInfo(target), QStringLiteral("previous"));
    QFile::remove(temporary);
    std::error_code failure;
    // A hard link costs nothing; where links are not allowed (another owner, no support) a copy.
    std::filesystem::create_hard_link(fsPath(target), fsPath(temporary), failure);
    if (failure && !QFile::copy(target, temporary)) {
        QFile::remove(temporary);
        return Error{
            QStringLiteral("The program in use could not be kept as %1 (%2), so it was not replaced.")
                .arg(QDir::toNativeSeparators(previous), describe(failure))};
    }
    std::filesystem::rename(fsPath(temporary), fsPath(previous), failure);
    if (failure) {
        QFile::remove(temporary);
        return Error{
            QStringLiteral("The program in use could not be kept as %1 (%2), so it was not replaced.")
                .arg(QDir::toNativeSeparators(previous), describe(failure))};
    }
    return {};
}

Result<StagedProgram> fetchWith(std::unique_ptr<FtpChannel>& channel, const ReleaseSite& site,
                                const ReleaseWanted& wanted, const QStringList& keys, const QFileInfo& target)
{
    const QString base = besideTarget(target, QStringLiteral("download"));
    QFile::remove(base);
    StagedProgram staged(base, target.absoluteFilePath());

    if (Status entered = RunFtpCommand(*channel, QStringLiteral("cd ") + site.folder); !entered) {
        return Error{
            QStringLiteral("The new %1 could not be fetched: %2").arg(wanted.file, entered.error().message)};
    }
    const QString manifestName = wanted.file + QStringLiteral(".release");
    const Result<QByteArray> manifestText =
        fetchSideFile(channel, manifestName, base + QStringLiteral(".release"), ManifestLimit,
                      site.timeoutSeconds, QStringLiteral("release manifest"), wanted.file);
    if (!manifestText)
        return manifestText.error();
    const Result<QByteArray> signature =
        fetchSideFile(channel, manifestName + QStringLiteral(".sig"), base + QStringLiteral(".release.sig"),
                      SignatureSize, site.timeoutSeconds, QStringLiteral("signature"), wanted.file);
    if (!signature)
        return signature.error();
    if (Status signedBy = VerifySignature(manifestText.value(), signature.value(), keys,
                                          QStringLiteral("release manifest of the new ") + wanted.file);
        !signedBy)
        return signedBy.error();
    const Result<ReleaseManifest> manifest = ReadReleaseManifest(manifestText.value(), manifestName);
    if (!manifest)
        return manifest.error();
    if (Status fits = CheckReleaseManifest(manifest.value(), wanted); !fits)
        return fits.error();

    const Status got =
        BoundedGet(channel, wanted.file, base, {manifest.value().size, site.timeoutSeconds, MinimumRate});
    if (!got)
        return Error{
            QStringLiteral("The new %1 could not be downloaded: %2").arg(wanted.file, got.error().message)};
    if (!QFileInfo::exists(base))
        return Error{QStringLiteral("The new %1 did not arrive from %2.").arg(wanted.file, channel->url())};
    const Result<QByteArray> data = readWhole(base, wanted.file);
    if (!data)
        return data.error();
    if (Status whole = CheckReleaseBytes(data.value(), manifest.value()); !whole)
        return whole.error();
    if (Status runs = CheckRunsOnThisMachine(data.value(), wanted.file); !runs)
        return runs.error();

    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
    if (!QFile::setPermissions(base, executable)) {
        return Error{QStringLiteral("The new %1 could not be made runnable in %2.")
                         .arg(wanted.file, QDir::toNativeSeparators(target.absolutePath()))};
    }
    return staged;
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

QString PreviousPath(const QString& program)
{
    return program + QStringLiteral(".previous");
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

QString NoReleaseKeyMessage()
{
    return QStringLiteral(
        "This program has no release key to check an update with (none was built in, and [update] "
        "public_key is not set in the settings), so it does not fetch one. To update, install the current "
        "Tollvex Client from its package with your system's software manager, or from the hosting "
        "service's download page.");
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

Result<bool> StagedProgram::install()
{
    const bool hadProgram = QFileInfo(m_target).isFile();
    if (hadProgram) {
        if (Status kept = keepPrevious(m_target); !kept)
            return kept.error();
    }
    std::error_code failure;
    std::filesystem::rename(fsPath(m_staged), fsPath(m_target), failure);
    if (failure) {
        return Error{QStringLiteral("The new program could not take the place of %1: %2.")
                         .arg(QDir::toNativeSeparators(m_target), describe(failure))};
    }
    m_staged.clear();
    return hadProgram;
}

Result<StagedProgram> FetchProgram(const ReleaseSite& site, const ReleaseWanted& wanted,
                                   const QStringList& keys, const QString& localPath)
{
    if (keys.isEmpty())
        return Error{NoReleaseKeyMessage()};
    const QFileInfo target(localPath);
    if (Status writable = CheckFolderWritable(target.absolutePath()); !writable)
        return writable.error();

    std::unique_ptr<FtpChannel> channel = openChannel(site);
    Result<StagedProgram> staged = fetchWith(channel, site, wanted, keys, target);
    if (channel)
        (void)RunFtpCommand(*channel, QStringLiteral("close")); // the goodbye changes nothing here
    return staged;
}

Result<bool> DownloadProgram(const ReleaseSite& site, const ReleaseWanted& wanted, const QStringList& keys,
                             const QString& localPath)
{
    Result<StagedProgram> staged = FetchProgram(site, wanted, keys, localPath);
    if (!staged)
        return staged.error();
    return staged.value().install();
}

ProgramStart StartOrRollBack(const QString& path, bool previousKept, const std::function<Status()>& start)
{
    ProgramStart outcome{start(), std::nullopt};
    if (outcome.started || !previousKept)
        return outcome;
    const QString previous = PreviousPath(path);
    std::error_code failure;
    std::filesystem::rename(fsPath(previous), fsPath(path), failure);
    if (failure) {
        outcome.rollback =
            Error{QStringLiteral("The previous one could not be put back (%1); it is kept as %2.")
                      .arg(describe(failure), QDir::toNativeSeparators(previous))};
        return outcome;
    }
    const Status again = start();
    outcome.rollback =
        again ? Status{}
              : Status{Error{QStringLiteral("The previous one was put back in its place but could "
                                            "not be started either: %1")
                                 .arg(again.error().message)}};
    return outcome;
}

} // namespace tollvex
