#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tollvex {

// Files only their owner may read: the save history holds the servers' passwords.

// Creates the folder and any missing parents with mode 0700. An existing folder must belong
// to the user; one open to others is made private. The error names the folder and the cause.
Status MakePrivateFolder(const QString& path);

// Writes `bytes` to `path` with mode 0600, whatever the umask: into a new file beside it,
// flushed to the disk, then renamed into place, so a reader finds the old file or the whole
// new one and a failed write (a full disk) leaves nothing behind.
Status WritePrivateFile(const QString& path, const QByteArray& bytes);

Result<QByteArray> ReadWholeFile(const QString& path);

// Renames a folder; fails when `to` exists, so no entry is ever replaced.
Status MoveFolderNoReplace(const QString& from, const QString& to);

} // namespace tollvex
