#pragma once

#include "client/settings/settings_values.h"

namespace tollvex {

// With "RAZ day" or "RAZ night" as the series, "Sierra" gives way to "IP": the panel's address
// display selects "IP" whenever that series is chosen or "Sierra" is, so no value the window
// shows or saves has both. Applied to values that never passed through the panel.
void FollowSeriesAddressRule(ServerSettings& settings);

} // namespace tollvex
