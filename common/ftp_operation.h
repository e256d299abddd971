#pragma once

#include "platform/result.h"

#include <QString>

namespace tollvex {

// One operation text of the channel, taken apart.
//
// Remote names never hold a blank (the site's files and folders are named without one),
// while a local path may (a scratch folder can sit in a folder with a blank in its name).
// So "get" splits at its first blank (remote name first, then the local path) and "put"
// at its last blank (local path first, then the remote name). A folder after "cd" is the
// whole rest of the text; "rename" splits at its first blank. Trailing blanks are dropped.
// "tidy" puts back and clears what an interrupted "put" left in the current folder.
struct FtpOperation {
    enum class Kind { ChangeFolder, Get, Put, Rename, List, Tidy, Close };
    Kind kind = Kind::Close;
    QString remote;  // cd: the folder; get, put: the remote file; rename: the old name
    QString local;   // get, put: the local path
    QString newName; // rename: the new name
};

// An error names the operation text's fault; the text itself never holds a secret.
Result<FtpOperation> ParseFtpOperation(const QString& text);

// The folder that "cd target" leads to from `current`. Folders are absolute ("/a/b"),
// relative to the login folder ("a/b") or the login folder itself ("").
QString ResolveFtpFolder(const QString& current, const QString& target);

// The path of `name` (a file or folder name, or a path) seen from `folder`.
QString JoinFtpPath(const QString& folder, const QString& name);

// The URL path that makes libcurl address `path` with one CWD to its folder: absolute
// paths start with %2F, each part is percent-encoded from its 8-bit bytes.
QByteArray FtpUrlPath(const QString& path, bool asFolder);

} // namespace tollvex
