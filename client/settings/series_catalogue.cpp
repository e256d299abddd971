/*
 * Turns a "/"-separated folder listing into series entries and gives each series code its display
 * text. ParseSeriesListing walks the listing one character at a time and cuts a code at each "/".
 * It lower-cases the code and asks SeriesDisplayName for the text, which falls back to the code
 * itself when the fixed table has no exact match.
 */
#include "series_catalogue.h"

#include <array>
#include <utility>

namespace tollvex {

QString SeriesDisplayName(const QString& code)
{
    // Built once on first call. The lookup is linear, exact and case-sensitive, so only lower-case
    // codes such as those ParseSeriesListing produces can match.
    static const std::array<std::pair<QString, QString>, 14> names{{
        {QStringLiteral("cup"), QStringLiteral("Winston Cup")},
        {QStringLiteral("gns"), QStringLiteral("Busch Grand National")},
        {QStringLiteral("cts"), QStringLiteral("Craftsman Truck Series")},
        {QStringLiteral("pta"), QStringLiteral("PWF Trans Am")},
        {QStringLiteral("tptcc"), QStringLiteral("USPITS tptcc")},
        {QStringLiteral("tptcc2"), QStringLiteral("USPITS tptcc v2")},
        {QStringLiteral("irc"), QStringLiteral("IROC")},
        {QStringLiteral("aero88"), QStringLiteral("Aero 88")},
        {QStringLiteral("owr"), QStringLiteral("Open Wheel Racing")},
        {QStringLiteral("asa"), QStringLiteral("ASA Series")},
        {QStringLiteral("nnws"), QStringLiteral("Nascar N Weekly Series")},
        {QStringLiteral("wrs"), QStringLiteral("Weekly Racing Series")},
        {QStringLiteral("rdgtp"), QStringLiteral("RAZ day")},
        {QStringLiteral("rdgtn"), QStringLiteral("RAZ night")},
    }};
    for (const auto& [known, name] : names) {
        if (known == code)
            return name;
    }
    // An unknown code is its own display text, so "xyz" shows as "xyz".
    return code;
}

QList<SeriesEntry> ParseSeriesListing(const QString& listing)
{
    QList<SeriesEntry> entries;
    bool nameOpen = false;
    qsizetype nameStart = -1; // index of the most recent name's first character; -1 before any
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const QChar c = listing[i];
        // Line ends and dots never open a name, but once a name is open they stay inside it,
        // because mid() spans from nameStart to the "/": "ab.c/" gives the code "ab.c".
        if (c == u'\n' || c == u'\r' || c == u'.')
            continue;
        if (c == u'/') {
            // A "/" before any name yields nothing. After that, nameStart is kept, so "cup//"
            // gives "cup" and then "cup/".
            if (nameStart >= 0) {
                const QString code = listing.mid(nameStart, i - nameStart).toLower();
                entries.append(SeriesEntry{code, SeriesDisplayName(code)});
                // Closing the name lets the next ordinary character start a new one at its own
                // index.
                nameOpen = false;
            }
            continue;
        }
        if (!nameOpen) {
            nameStart = i;
            nameOpen = true;
        }
    }
    return entries;
}

} // namespace tollvex
