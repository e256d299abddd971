#pragma once

#include <QList>
#include <QString>

namespace tollvex {

// One folder of the game host's "/series/" listing: its code (the folder name in lower case) and
// the text that the series list shows for it.
struct SeriesEntry {
    QString code;
    QString displayText;
};

// The display name of a series code (an exact match in the table of known series), or the code.
QString SeriesDisplayName(const QString& code);

// The entries of a folder listing, in listing order; entry i's code is SeriesCodes[i]. Every "/"
// ends a name once a name has been started: line ends and dots never start a name but belong to
// one they stand in, and after the first name every later "/" ends a name that runs from the start
// of the most recent one. Text behind the last "/" gives no entry. There is no limit on the number
// of entries; the caller cuts the listing to its first 1024 characters.
QList<SeriesEntry> ParseSeriesListing(const QString& listing);

} // namespace tollvex
