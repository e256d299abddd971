/*
 * Prepares a parent folder for scratch space and checks its owner and mode, then gives each
 * running client its own folder inside it. A lock file sits beside each client folder. Create
 * takes the lock before it makes the folder, and Remove deletes the folder before it gives up the
 * lock. A client folder whose lock can still be taken therefore belongs to no live client, and
 * removeLeftovers deletes such folders at start-up. Ensure rebuilds the folder and the lock when
 * something deleted them while the client ran.
 */
#include "scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {

namespace {

const QString ClientPrefix = QStringLiteral("tollvex-client-");
const QString LockSuffix = QStringLiteral(".lock");

QString userName()
{
    // A user with no passwd entry, or with no name in it, falls back to the numeric user id, so
    // the default path stays per user.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// True when `path` is a folder of this user itself, not a link to one.
bool isOwnFolder(const QString& path)
{
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails S_ISDIR and counts as not ours.
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == getuid();
}

QString randomName()
{
    // Ten characters are drawn from the 36 letters and digits. The minus one below leaves out the
    // terminating NUL that sizeof counts.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = ClientPrefix;
    for (int i = 0; i < 10; ++i)
        name +=
            QLatin1Char(letters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof letters) - 1)]);
    return name;
}

std::unique_ptr<QLockFile> lockFor(const QString& folderPath)
{
    // The lock file is the folder's path plus ".lock", beside the folder rather than inside it, so
    // it outlives the folder's deletion.
    auto lock = std::make_unique<QLockFile>(folderPath + LockSuffix);
    // Only a lock whose holder is gone is stale, however long ago it was taken.
    lock->setStaleLockTime(0);
    return lock;
}

Error notWritable(const QString& folder, const QString& why)
{
    return Error{QStringLiteral("The scratch folder %1 could not be written: %2.").arg(folder, why)};
}

} // namespace

QString DefaultScratchFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("Tollvex"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Tollvex-") + userName());
}

Result<QString> PrepareScratchFolder(const QString& configured)
{
    // An empty setting means the default folder, which is the only folder this function may chmod.
    const bool ours = configured.isEmpty();
    const QString folder = QDir::cleanPath(ours ? DefaultScratchFolder() : configured);
    const QByteArray path = QFile::encodeName(folder);

    // EEXIST is accepted here; the checks below decide whether the existing entry can be used.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return Error{QStringLiteral("The scratch folder %1 could not be created: %2.")
                         .arg(folder, systemError(errno))};
    }
    struct stat st {};
    // lstat is used, not stat, so a link placed at the path is seen as a link and refused by the
    // folder check.
    if (lstat(path.constData(), &st) != 0) {
        return Error{
            QStringLiteral("The scratch folder %1 cannot be read: %2.").arg(folder, systemError(errno))};
    }
    if (!S_ISDIR(st.st_mode))
        return Error{QStringLiteral("The scratch folder %1 is not a folder.").arg(folder)};
    if (st.st_uid != getuid())
        return Error{QStringLiteral("The scratch folder %1 belongs to another user.").arg(folder)};
    if (ours) {
        // Any group or other permission bit on the default folder is stripped back to 0700; only a
        // failed chmod is an error.
        if ((st.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) {
            return Error{
                QStringLiteral("The scratch folder %1 is open to other users and could not be made private.")
                    .arg(folder)};
        }
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
        // A named folder that group or others can write is refused unless the sticky bit is set,
        // so mode 0777 fails and 01777 passes.
        return Error{QStringLiteral("The scratch folder %1 may be changed by other users; name a folder in "
                                    "[paths] scratch that only you can change.")
                         .arg(folder)};
    }
    return folder;
}

ClientScratch::Locks ClientScratch::removeLeftovers(const QString& scratchFolder)
{
    Locks unfinished;
    const QDir dir(scratchFolder);
    // The pattern matches only client lock files, and Hidden and System are included so none is
    // skipped because of its attributes.
    const QStringList locks = dir.entryList({ClientPrefix + QLatin1Char('*') + LockSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& lockName : locks) {
        // Dropping ".lock" from the lock's name gives back the path of the folder it guards.
        const QString folder = dir.filePath(lockName.chopped(LockSuffix.size()));
        std::unique_ptr<QLockFile> lock = lockFor(folder);
        // Taken only when its holder has ended; a running client's lock is never taken.
        if (!lock->tryLock(0))
            continue;
        // A lock taken on a path that is not our own folder (gone, a link, another owner) is
        // dropped when this iteration ends, which releases it. Only a folder that failed to delete
        // keeps its lock.
        if (isOwnFolder(folder) && !QDir(folder).removeRecursively())
            unfinished.push_back(std::move(lock));
    }
    return unfinished;
}

Result<std::unique_ptr<ClientScratch>> ClientScratch::Create(const QString& configured)
{
    const Result<QString> prepared = PrepareScratchFolder(configured);
    if (!prepared)
        return prepared.error();
    const QString& scratch = prepared.value();
    Locks unfinished = removeLeftovers(scratch);

    // A name that another client holds or that is taken already is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(scratch).filePath(randomName());
        std::unique_ptr<QLockFile> lock = lockFor(path);
        // LockFailedError means another process holds this name, so the next random name is tried.
        // Any other lock error means the parent cannot be written and ends the search.
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                continue;
            return notWritable(scratch, QStringLiteral("no lock file could be made in it"));
        }
        if (mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
            const int error = errno;
            // An entry already at this name is passed over; leaving the iteration destroys the
            // lock that was just taken.
            if (error == EEXIST)
                continue;
            return notWritable(scratch, systemError(error));
        }
        // The constructor is private, so make_unique cannot reach it and the object is built with
        // new.
        return std::unique_ptr<ClientScratch>(
            new ClientScratch(configured, path, std::move(lock), std::move(unfinished)));
    }
    // Reached only after all 100 attempts collided.
    return notWritable(scratch, QStringLiteral("no unused name was found for a folder in it"));
}

ClientScratch::ClientScratch(QString configured, QString path, std::unique_ptr<QLockFile> lock,
                             Locks unfinished)
    : m_configured(std::move(configured))
    , m_path(std::move(path))
    , m_lock(std::move(lock))
    , m_unfinished(std::move(unfinished))
{
}

ClientScratch::~ClientScratch()
{
    // The folder goes first; the locks in m_unfinished are released afterwards, when the members
    // are destroyed.
    Remove();
}

Status ClientScratch::Ensure()
{
    // Fast path: the lock is held, the folder is ours and the lock file is still on disk, so there
    // is nothing to redo.
    if (m_lock && isOwnFolder(m_path) && QFile::exists(m_lock->fileName()))
        return {};
    // The parent folder may have been deleted too, so it goes through the same checks as at
    // creation.
    const Result<QString> prepared = PrepareScratchFolder(m_configured);
    if (!prepared)
        return prepared.error();
    // A lock whose file was deleted no longer guards the name, so a fresh lock is taken on the
    // same path before the folder is made again.
    if (!m_lock || !QFile::exists(m_lock->fileName())) {
        m_lock = lockFor(m_path);
        if (!m_lock->tryLock(0))
            return notWritable(prepared.value(), QStringLiteral("no lock file could be made in it"));
    }
    if (mkdir(QFile::encodeName(m_path).constData(), 0700) != 0 && errno != EEXIST)
        return notWritable(prepared.value(), systemError(errno));
    // Catches a link, or a folder of another user, that appeared at the path while the folder was
    // gone.
    if (!isOwnFolder(m_path))
        return Error{QStringLiteral("The scratch folder %1 is not a folder of yours.").arg(m_path)};
    return {};
}

void ClientScratch::Remove()
{
    // With no lock there is nothing to remove, so calls after a successful Remove, including the
    // destructor's, do nothing.
    if (!m_lock)
        return;
    // A path that is gone or is not our own folder is left alone and the lock is released. A
    // failed deletion returns with the lock still held.
    if (isOwnFolder(m_path) && !QDir(m_path).removeRecursively())
        return;
    m_lock.reset();
}

} // namespace tollvex
