/*
 * Turns the check boxes' stored texts into BoxState. It then decides, from those states and the
 * server's open-server flag, which settings fields may be enabled.
 */
#include "field_rules.h"

namespace tollvex {

std::optional<BoxState> BoxStateFromNumber(int number)
{
    switch (number) {
    case 0:
        return BoxState::Unchecked;
    case 1:
        return BoxState::Checked;
    case 2:
        return BoxState::Greyed;
    default:
        return std::nullopt;
    }
}

QString BoxStateText(BoxState state)
{
    return QString::number(static_cast<int>(state));
}

std::optional<BoxState> BoxStateFromText(const QString& text)
{
    // Only a single ASCII digit passes, so "01", "+1" and " 1" give none. A digit above 2, such as
    // "5", passes here and is then refused by BoxStateFromNumber.
    if (text.size() != 1 || text[0] < u'0' || text[0] > u'9')
        return std::nullopt;
    return BoxStateFromNumber(text[0].unicode() - u'0');
}

QString InitialOpenServerCaption()
{
    return QStringLiteral("Open server");
}

QString OpenServerCaption(const QString& openServerFlag)
{
    return OpenServerAllowed(openServerFlag) ? QStringLiteral("Open Server")
                                             : QStringLiteral("**Contact Admin to Enable**");
}

bool LatencyFieldEnabled(BoxState latencyState)
{
    return latencyState == BoxState::Checked;
}

bool LpiFieldsEnabled(BoxState lpiState)
{
    return lpiState == BoxState::Checked;
}

bool RatingFieldsEnabled(BoxState categoryState, BoxState lpiState)
{
    return categoryState == BoxState::Checked && lpiState == BoxState::Checked;
}

bool OpenServerAllowed(const QString& openServerFlag)
{
    return openServerFlag == QLatin1String("y");
}

bool OpenServerFieldsEnabled(BoxState openServerState, const QString& openServerFlag)
{
    // Unlike the latency and LPI rules, a Greyed box counts as on here: only Unchecked keeps the
    // fields off.
    return openServerState != BoxState::Unchecked && OpenServerAllowed(openServerFlag);
}

} // namespace tollvex
