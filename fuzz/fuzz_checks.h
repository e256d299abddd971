#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The checks behind the fuzz targets, shared with the regression test of the normal build: each
// feeds one input to a parser of outside input and tests what the parser promises. A crash or a
// sanitizer report ends the process; a broken promise comes back as a finding.
namespace tollvex::fuzz {

using Bytes = std::span<const std::uint8_t>;

// What a check found wrong with one input; nothing when the input passed.
using Finding = std::optional<std::string>;

// The directory text of qzdata.txt: ReadServerDirectory and DirectoryVersionMatches.
Finding CheckServerDirectory(Bytes input);

// The "/series/" listing, decoded and cut to 1024 characters as the load does.
Finding CheckSeriesListing(Bytes input);

// player.ini, a 0 byte, core.ini, a 0 byte, then new values (slot byte, length byte, text):
// LocateAllValues, ApplyReplacements and ReplaceValue. Every character outside the written value
// ranges stays as loaded and every edit that overlaps no other lands.
Finding CheckSettingValues(Bytes input);

// A text, a 0 byte, then operations: TextBuffer's Find, Select and ReplaceSelection against a
// plain model of the text.
Finding CheckTextBuffer(Bytes input);

// ParseFtpUrl and DescribeFtpSite: the account never shapes a message or a description.
Finding CheckFtpUrl(Bytes input);

// An MLSD reply through ParseMlsdListing and FormatFtpListing.
Finding CheckFtpListing(Bytes input);

struct FuzzTarget {
    const char* name; // the folder name under fuzz/corpus/ and fuzz/regressions/
    Finding (*check)(Bytes input);
};

inline constexpr FuzzTarget FuzzTargets[] = {
    {"server_directory", CheckServerDirectory},
    {"series_listing", CheckSeriesListing},
    {"setting_values", CheckSettingValues},
    {"text_buffer", CheckTextBuffer},
    {"ftp_url", CheckFtpUrl},
    {"ftp_listing", CheckFtpListing},
};

} // namespace tollvex::fuzz
