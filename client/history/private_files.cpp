/*
 * Keeps files that only their owner may read. Folders are made with mode 0700, then checked for
 * type and owner. A file is written whole to a hidden temporary beside its target, flushed, closed
 * and renamed over the target. Failures come back as an Error that joins an action, the native
 * path and the system's text for errno. Descriptor closes the temporary's descriptor on every
 * early return, and writeAll feeds it the bytes.
 */
#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Error failed(const QString& what, const QString& path, int error)
{
    return Error{QStringLiteral("%1 %2: %3.").arg(what, QDir::toNativeSeparators(path), systemError(error))};
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the last writes reached the file.
    bool close()
    {
        // The member is cleared before ::close, so the destructor never closes it a second time,
        // even when close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop moves past what it took and asks again. A
    // call cut short by a signal (EINTR) is retried; any other error, or a write of zero bytes,
    // ends with false.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

Status MakePrivateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(path);
    const QString parent = QFileInfo(folder).path();
    // Parents are made first, from the top down. The recursion stops at a path that is its own
    // parent, as "/" is.
    if (parent != folder && !QFileInfo(parent).isDir()) {
        if (Status made = MakePrivateFolder(parent); !made)
            return made;
    }
    const QByteArray name = QFile::encodeName(folder);
    // An existing entry (EEXIST) is accepted here, and the checks below decide whether it can be
    // used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return failed(QStringLiteral("Could not create the folder"), folder, errno);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link, even one to a folder, fails the folder
    // test.
    if (::lstat(name.constData(), &st) != 0)
        return failed(QStringLiteral("Could not read the folder"), folder, errno);
    if (!S_ISDIR(st.st_mode))
        return Error{QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(folder))};
    if (st.st_uid != ::getuid())
        return Error{
            QStringLiteral("The folder %1 belongs to another user.").arg(QDir::toNativeSeparators(folder))};
    // Any group or other bit makes the folder 0700: mode 0755 gives 0755 & 077 = 055, which is not
    // 0. A folder already at 0700 is left untouched.
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return failed(QStringLiteral("Could not make the folder private"), folder, errno);
    return {};
}

Status WritePrivateFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // The temporary is a hidden ".name.XXXXXX" in the target's own folder, so the rename stays
    // within one file system.
    QByteArray pattern = QFile::encodeName(target.dir().filePath(QLatin1Char('.') + target.fileName())) +
                         QByteArrayLiteral(".XXXXXX");
    // mkstemp creates the file with mode 0600 and opens it exclusively.
    Descriptor file(::mkstemp(pattern.data()));
    if (file.get() < 0)
        return failed(QStringLiteral("Could not write"), path, errno);
    const QString temporary = QFile::decodeName(pattern);
    // Every failure after the file exists removes the temporary; a descriptor still open is closed
    // by Descriptor on return.
    const auto giveUp = [&](int error) {
        QFile::remove(temporary);
        return failed(QStringLiteral("Could not write"), path, error);
    };
    // fsync runs before the rename, so the target's name never points at bytes still held only in
    // memory.
    if (::fchmod(file.get(), 0600) != 0 || !writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        return giveUp(errno);
    if (!file.close())
        return giveUp(errno);
    if (::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0)
        return giveUp(errno);
    return {};
}

Result<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{
            QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString())};
    // readAll reports no failure of its own, so the device's error is checked afterwards, and a
    // partial read is reported, not returned.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error{
            QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString())};
    return bytes;
}

Status MoveFolderNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    // A file system that cannot promise it: a folder is never renamed over a folder that has files.
    if (error == EINVAL && !QFileInfo::exists(to)) {
        if (::rename(source.constData(), target.constData()) == 0)
            return {};
        error = errno;
    }
    return failed(QStringLiteral("Could not move a folder to"), to, error);
}

} // namespace tollvex
