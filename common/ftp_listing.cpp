#include "ftp_listing.h"

#include <QList>

#include <algorithm>
#include <array>

namespace tollvex {

namespace {

bool allDigits(const QByteArray& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "213 text": the line that ends a reply.
bool endsReply(const QByteArray& line)
{
    return line.size() >= 4 && allDigits(line.left(3)) && line[3] == ' ';
}

bool isMonth(const QByteArray& word)
{
    static const QList<QByteArray> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return months.contains(word);
}

// A Unix listing line of a file or a folder: mode, links, owner, group, size, month, day, time or
// year, then the name after one blank. Any other layout, or another kind of entry, gives nothing.
std::optional<FtpListingEntry> parseUnixLine(const QByteArray& line)
{
    std::array<QByteArray, 8> fields;
    qsizetype at = 0;
    for (QByteArray& field : fields) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const qsizetype start = at;
        while (at < line.size() && line[at] != ' ')
            ++at;
        field = line.mid(start, at - start);
        if (field.isEmpty())
            return std::nullopt;
    }
    // More than one blank before the name leaves unclear where it starts.
    if (at + 1 >= line.size() || line[at + 1] == ' ')
        return std::nullopt;
    const QByteArray& mode = fields[0];
    if ((mode.size() != 10 && mode.size() != 11) || (mode[0] != '-' && mode[0] != 'd'))
        return std::nullopt;
    for (qsizetype i = 1; i < 10; ++i) {
        if (!QByteArray("rwxsStT-").contains(mode[i]))
            return std::nullopt;
    }
    if (mode.size() == 11 && !QByteArray("+.@").contains(mode[10]))
        return std::nullopt;
    const QByteArray& time = fields[7];
    const bool clock =
        time.size() == 5 && time[2] == ':' && allDigits(time.left(2)) && allDigits(time.mid(3));
    const bool year = time.size() == 4 && allDigits(time);
    if (!allDigits(fields[1]) || !allDigits(fields[4]) || !isMonth(fields[5]) || !allDigits(fields[6]) ||
        fields[6].size() > 2 || !(clock || year))
        return std::nullopt;
    bool number = false;
    const qint64 size = fields[4].toLongLong(&number);
    if (!number)
        return std::nullopt;
    return FtpListingEntry{line.mid(at + 1), mode[0] == 'd', size};
}

} // namespace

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

std::optional<std::vector<FtpListingEntry>> ParseStatListing(const QList<QByteArray>& replyLines,
                                                             const QByteArray& folder)
{
    QList<QByteArray> lines;
    for (QByteArray line : replyLines) {
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
    }
    if (lines.isEmpty() || !endsReply(lines.last()))
        return std::nullopt;
    const QByteArray code = lines.last().left(3);
    if (code != "211" && code != "212" && code != "213")
        return std::nullopt;
    // The replies before it (a greeting, a CWD) each end with a line of their own.
    qsizetype first = lines.size() - 2;
    while (first >= 0 && !endsReply(lines[first]))
        --first;
    ++first;
    if (first >= lines.size() - 1 || !lines[first].startsWith(code + '-'))
        return std::nullopt;
    std::vector<FtpListingEntry> entries;
    bool anyFile = false;
    for (qsizetype i = first + 1; i < lines.size() - 1; ++i) {
        // A line may be indented by one blank, so that none starts like the reply's end.
        const QByteArray line = lines[i].startsWith(' ') ? lines[i].mid(1) : lines[i];
        if (line.startsWith("total ") && allDigits(line.mid(6)))
            continue;
        const std::optional<FtpListingEntry> entry = parseUnixLine(line);
        if (!entry)
            return std::nullopt;
        if (IsDotEntry(entry->name))
            continue;
        anyFile = anyFile || !entry->folder;
        entries.push_back(*entry);
    }
    if (entries.empty() || (!anyFile && folder.isEmpty()))
        return std::nullopt;
    // A server that describes the path named, as "ls -ld" would, shows an entry of its own name or
    // path: a folder, or a file where the path names one. Then the reply lists no folder's contents.
    QByteArray path = folder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const QByteArray own = path.mid(path.lastIndexOf('/') + 1);
    const bool describesItself = std::any_of(entries.begin(), entries.end(), [&](const FtpListingEntry& e) {
        QByteArray name = e.name;
        while (name.size() > 1 && name.endsWith('/'))
            name.chop(1);
        return !path.isEmpty() && (name == path || name == own);
    });
    if (describesItself)
        return std::nullopt;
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
