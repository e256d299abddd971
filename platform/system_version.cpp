/*
 * Builds a line with the operating system's name and release and writes it to a file through a
 * temporary file that is renamed into place. Any missing parent folders are made first. Also gives
 * the default state folder, taken from XDG_STATE_HOME.
 */
#include "system_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace tollvex {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes each missing folder of `folder` with mode 0700; folders that exist stay as they are.
bool makeFolders(const QString& folder, int& error)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // Each pass makes the next prefix that ends before a '/'. For "/a/b/c" it makes "/a", then
    // "/a/b", then "/a/b/c" once indexOf returns -1. Searching from end + 1 skips the leading
    // slash, so mkdir never gets an empty prefix.
    qsizetype end = 0;
    while (end >= 0) {
        end = clean.indexOf(QLatin1Char('/'), end + 1);
        const QByteArray part = QFile::encodeName(end < 0 ? clean : clean.left(end));
        if (mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A write cut short by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO; // a write that took nothing and said nothing
        if (n <= 0)
            return false;
        // A partial write moves the offset on, and the next pass writes the rest.
        done += n;
    }
    return true;
}

} // namespace

QString DefaultStateFolder()
{
    const QString configured = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    const QString state =
        configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : configured;
    return state + QStringLiteral("/Brellick Software/Tollvex_Client");
}

QString SystemVersionLine()
{
    utsname names{};
    // If uname fails, the line is just "Linux".
    if (uname(&names) != 0)
        return QStringLiteral("Linux");
    return QString::fromLocal8Bit(names.sysname) + QLatin1Char(' ') + QString::fromLocal8Bit(names.release);
}

Status WriteSystemVersionFile(const QString& path)
{
    const auto failed = [&](int error) {
        return Error{QStringLiteral("The file %1 could not be written: %2.").arg(path, systemError(error))};
    };
    if (int error = 0; !makeFolders(QFileInfo(path).absolutePath(), error))
        return failed(error);

    // mkstemp makes a new file and follows no link.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return failed(errno);
    const QByteArray text = "\r\n" + SystemVersionLine().toLocal8Bit() + "\r\n";
    // errno is read right after the write or fsync that failed, before close can change it; a
    // close error is kept only when nothing failed earlier.
    int error = writeAll(fd, text) && fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename runs only after the data is flushed, so path holds either the old file or the
    // whole new one.
    if (error == 0 && std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error == 0)
        return {};
    ::unlink(temporary.constData());
    // Reached on any failure, after the temporary file is unlinked, so no sibling with the random
    // suffix is left behind.
    return failed(error);
}

} // namespace tollvex
