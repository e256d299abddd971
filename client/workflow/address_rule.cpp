#include "address_rule.h"

#include "client/settings/setting_table.h"
#include "flag_files.h"

namespace tollvex {

void FollowSeriesAddressRule(ServerSettings& settings)
{
    const SettingEntry* addressType = SettingNamed(u"to_sierra");
    if (!addressType || !IsDayOrNightSeries(settings.seriesName))
        return;
    // "0" selects the first option, "IP"; "1" the second, "Sierra".
    if (SettingValue(settings, *addressType) == QLatin1String("1"))
        SetSettingValue(settings, *addressType, QStringLiteral("0"));
}

} // namespace tollvex
