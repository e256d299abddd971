#pragma once

#include <QString>

namespace tollvex {

// Names of the flag files on a server's control site; n is the server's number as text.
inline QString WaitFlag(const QString& n)
{
    return QStringLiteral("wait") + n + QStringLiteral(".flg");
}
inline QString OpenFlag(const QString& n)
{
    return QStringLiteral("open") + n + QStringLiteral(".flg");
}
inline QString CloseFlag(const QString& n)
{
    return QStringLiteral("close") + n + QStringLiteral(".flg");
}
inline QString NoFlag()
{
    return QStringLiteral("no.flg");
}

// "RAZ day" and "RAZ night": the series whose start request names its variant.
inline bool IsDayOrNightSeries(const QString& seriesDisplayText)
{
    return seriesDisplayText == QLatin1String("RAZ day") || seriesDisplayText == QLatin1String("RAZ night");
}

// The start request carries the day or night variant of the selected series in its name.
inline QString StartFlag(const QString& n, const QString& seriesDisplayText)
{
    if (seriesDisplayText == QLatin1String("RAZ day"))
        return QStringLiteral("start") + n + QStringLiteral("d.flg");
    if (seriesDisplayText == QLatin1String("RAZ night"))
        return QStringLiteral("start") + n + QStringLiteral("n.flg");
    return QStringLiteral("start") + n + QStringLiteral(".flg");
}

} // namespace tollvex
