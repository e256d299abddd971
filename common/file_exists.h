#pragma once

#include <QString>

namespace tollvex {

// True when `path` names at least one ordinary file. The last part of the path may hold
// the wildcards * and ?; folders and hidden files do not count. Nothing is opened.
bool FileExists(const QString& path);

// Deletes every ordinary file that `pattern` (wildcards in the last part) matches.
// Returns false when a matching file could not be deleted.
bool DeleteMatchingFiles(const QString& pattern);

// True when `name` matches `pattern`, where * stands for any run of characters and ? for one.
bool WildcardMatch(const QString& pattern, const QString& name);

} // namespace tollvex
