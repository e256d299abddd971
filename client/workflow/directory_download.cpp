/*
 * Fetches the server directory file over the directory channel into a local copy, parses it with
 * ReadServerDirectory and deletes the copy only when parsing succeeds.
 */
#include "directory_download.h"

#include <QFile>

namespace tollvex {

Result<DirectoryFile> DownloadServerDirectory(FtpChannel& directorySite, const QString& localCopy,
                                              const QString& host)
{
    // From another folder the get could fetch some other qzdata.txt.
    if (const Status entered = RunFtpCommand(directorySite, QStringLiteral("cd /privateftp/qzdata/"));
        !entered)
        return Error{QStringLiteral("The server directory qzdata.txt could not be read. %1")
                         .arg(entered.error().message),
                     entered.error().kind};
    const Status download = RunFtpCommand(directorySite, QStringLiteral("get qzdata.txt ") + localCopy);

    QFile file(localCopy);
    if (!file.open(QIODevice::ReadOnly)) {
        // When the get reported an error, its message is used. When the get reported success but
        // left no readable copy, the error is put down to the local file.
        if (!download)
            return Error{
                QStringLiteral("The server directory could not be read. %1").arg(download.error().message),
                download.error().kind};
        return Error{
            QStringLiteral("The server directory qzdata.txt could not be downloaded from %1.").arg(host),
            ErrorKind::LocalFile};
    }
    const QByteArray text = file.readAll();
    file.close();

    Result<DirectoryFile> read = ReadServerDirectory(text);
    // A copy that fails to parse is kept and the parse error is returned.
    if (read)
        QFile::remove(localCopy);
    return read;
}

} // namespace tollvex
