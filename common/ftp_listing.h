#pragma once

#include <QByteArray>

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

// True for "." and "..", which some servers list as ordinary entries.
bool IsDotEntry(const QByteArray& name);

} // namespace tollvex
