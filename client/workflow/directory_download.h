#pragma once

#include "common/ftp_channel.h"
#include "server_directory.h"

#include <QString>

namespace tollvex {

// Fetches "qzdata.txt" from "/privateftp/qzdata/" of the directory site into `localCopy` and
// reads it. The copy is removed once read; a copy that cannot be read stays until the next
// start, for a look at what went wrong. `host` names the site in messages. A directory of
// another format version is returned as read: the caller decides what an old client does.
Result<DirectoryFile> DownloadServerDirectory(FtpChannel& directorySite, const QString& localCopy,
                                              const QString& host);

} // namespace tollvex
