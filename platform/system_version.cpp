#include "system_version.h"

#include <QSaveFile>

#include <sys/utsname.h>

namespace tollvex {

QString SystemVersionLine()
{
    utsname names{};
    if (uname(&names) != 0)
        return QStringLiteral("Linux");
    return QString::fromLocal8Bit(names.sysname) + QLatin1Char(' ') + QString::fromLocal8Bit(names.release);
}

Status WriteSystemVersionFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Error{QStringLiteral("The file %1 could not be written: %2.").arg(path, file.errorString())};
    }
    const QByteArray text = "\r\n" + SystemVersionLine().toLocal8Bit() + "\r\n";
    // The commit alone does not notice a last write that a full disk refused.
    if (file.write(text) != text.size() || !file.flush() || !file.commit()) {
        return Error{QStringLiteral("The file %1 could not be written: %2.").arg(path, file.errorString())};
    }
    return {};
}

} // namespace tollvex
