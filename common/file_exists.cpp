#include "file_exists.h"

#include <QDir>
#include <QFileInfo>

namespace tollvex {

namespace {

bool hasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

QStringList matchingFiles(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return {};
    QDir dir = info.dir();
    if (!hasWildcard(name)) {
        const QFileInfo file(dir.filePath(name));
        if (file.isFile() && !file.isHidden())
            return {file.filePath()};
        return {};
    }
    QStringList found;
    const auto entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (WildcardMatch(name, entry.fileName()))
            found << entry.filePath();
    }
    return found;
}

} // namespace

bool WildcardMatch(const QString& pattern, const QString& name)
{
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool FileExists(const QString& path)
{
    return !matchingFiles(path).isEmpty();
}

bool DeleteMatchingFiles(const QString& pattern)
{
    bool allGone = true;
    for (const QString& file : matchingFiles(pattern)) {
        if (!QFile::remove(file))
            allGone = false;
    }
    return allGone;
}

} // namespace tollvex
