#pragma once

#include "client/settings/field_rules.h"

namespace tollvex {

class SettingsPanel;

// Empties every settings control; only the rules that the emptying runs change enabled flags.
void ClearSettings(SettingsPanel& panel);
// Disables every settings control but TextIP and ButtonCOPY.
void LockSettings(SettingsPanel& panel);
// Enables the settings controls as the check boxes and the server's open-server flag allow.
void UnlockSettings(SettingsPanel& panel);

void ApplyLatencyRule(SettingsPanel& panel);
void ApplyLpiRule(SettingsPanel& panel);
void ApplyRatingRule(SettingsPanel& panel, RatingCategory category);
void ApplyOpenServerRule(SettingsPanel& panel);

} // namespace tollvex
