#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace tollvex {

// One entry of a folder listing; the type is the server's word, never a guess from the name.
struct FtpListingEntry {
    QByteArray name;
    bool folder = false;
    qint64 size = -1; // bytes, where the listing tells; -1 where it does not
};

// The entries of an MLSD reply ("type=dir;size=0; name" lines), without the folder's own
// entry and its parent ("cdir", "pdir", "." and ".."), with the size where a fact gives it.
std::vector<FtpListingEntry> ParseMlsdListing(const QByteArray& reply);

// The listing text the channel delivers for "dir": one entry a line, each line ended by
// CR LF, folder names followed by "/", file names bare.
QByteArray FormatFtpListing(const std::vector<FtpListingEntry>& entries);

// The entries of a folder as the reply to "STAT <folder>" lists them on the control connection:
// `replyLines` are the response lines of a request, the STAT reply last ("213-..." to "213 ...",
// or 211/212), each a Unix listing line ("-rw-r--r-- 1 owner group 38 Dec 13 08:00 name").
// Nothing when the reply is in any other form, shows an entry that is neither a file nor a
// folder, shows nothing, or shows an entry of the name or path of `folder` (the path STAT
// named), as a server that describes the path itself does: the caller then lists the folder
// instead. An empty `folder` takes only a reply that shows a file.
std::optional<std::vector<FtpListingEntry>> ParseStatListing(const QList<QByteArray>& replyLines,
                                                             const QByteArray& folder);

// True for "." and "..", which some servers list as ordinary entries.
bool IsDotEntry(const QByteArray& name);

} // namespace tollvex
