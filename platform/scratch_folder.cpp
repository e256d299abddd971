#include "scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {

namespace {

QString userName()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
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
    const QString folder = QDir::cleanPath(configured.isEmpty() ? DefaultScratchFolder() : configured);
    const QByteArray path = QFile::encodeName(folder);

    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return Error{QStringLiteral("The scratch folder %1 could not be created: %2.")
                         .arg(folder, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) {
        return Error{QStringLiteral("The scratch folder %1 cannot be read: %2.")
                         .arg(folder, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    if (!S_ISDIR(st.st_mode))
        return Error{QStringLiteral("The scratch folder %1 is not a folder.").arg(folder)};
    if (st.st_uid != getuid())
        return Error{QStringLiteral("The scratch folder %1 belongs to another user.").arg(folder)};
    if ((st.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) {
        return Error{
            QStringLiteral("The scratch folder %1 is open to other users and could not be made private.")
                .arg(folder)};
    }
    return folder;
}

} // namespace tollvex
