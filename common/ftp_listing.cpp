#include "ftp_listing.h"

#include <QList>

namespace tollvex {

bool IsDotEntry(const QByteArray& name)
{
    return name == "." || name == "..";
}

std::vector<FtpListingEntry> ParseMlsdListing(const QByteArray& reply)
{
    std::vector<FtpListingEntry> entries;
    for (QByteArray line : reply.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Facts hold no blank; the name follows the first blank and may hold blanks itself.
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QByteArray name = line.mid(blank + 1);
        if (name.isEmpty() || IsDotEntry(name))
            continue;
        QByteArray type;
        qint64 size = -1;
        for (const QByteArray& fact : line.left(blank).split(';')) {
            const QByteArray lower = fact.toLower();
            if (lower.startsWith("type=")) {
                type = lower.mid(5);
            } else if (lower.startsWith("size=")) {
                bool number = false;
                const qint64 value = fact.mid(5).toLongLong(&number);
                size = number && value >= 0 ? value : -1;
            }
        }
        if (type == "cdir" || type == "pdir")
            continue;
        entries.push_back({name, type == "dir", size});
    }
    return entries;
}

QByteArray FormatFtpListing(const std::vector<FtpListingEntry>& entries)
{
    QByteArray text;
    for (const FtpListingEntry& entry : entries) {
        text += entry.name;
        if (entry.folder)
            text += '/';
        text += "\r\n";
    }
    return text;
}

} // namespace tollvex
