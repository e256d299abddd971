/*
 * Maps a setting slot to the panel control that shows it, by control type, and finds a boss or
 * admin password field that a save would write blank. Each switch lists just the slots the setting
 * table gives that kind: the Number and Password slots for text fields, the CheckBox slots for
 * boxes and the OptionPair slots for option pairs. Any other slot gives null.
 */
#include "settings_fields.h"

#include "setting_keys.h"
#include "settings_panel.h"

namespace tollvex {

QLineEdit* TextFieldOf(const SettingsPanel& panel, int slot)
{
    const SettingsControls& c = panel.controls();
    switch (slot) {
    case 2:
        return c.Text_MP;
    case 3:
        return c.Text_PWacess;
    case 4:
        return c.Text_PWboss;
    case 6:
        return c.Text_Latency;
    case 11:
        return c.Text_PWadmin;
    case 12:
        return c.rtg_min_LPI;
    case 13:
        return c.rtg_RC_max;
    case 14:
        return c.rtg_RC_min;
    case 16:
        return c.rtg_SS_max;
    case 17:
        return c.rtg_SS_min;
    case 19:
        return c.rtg_ST_max;
    case 20:
        return c.rtg_ST_min;
    case 22:
        return c.rtg_SW_max;
    case 23:
        return c.rtg_SW_min;
    case 25:
        return c.Leave_Timeout;
    case 31:
        return c.boss_idle_limit;
    case 34:
        return c.practice_length_limit;
    case 35:
        return c.race_percent_limit;
    case 36:
        return c.restart_limit;
    default:
        return nullptr;
    }
}

TriStateBox* BoxOf(const SettingsPanel& panel, int slot)
{
    const SettingsControls& c = panel.controls();
    switch (slot) {
    case 5:
        return c.Check_Latency;
    case 7:
        return c.Check_LPI;
    case 8:
        return c.Check_chatfilter;
    case 15:
        return c.rtg_RC_on;
    case 18:
        return c.rtg_SS_on;
    case 21:
        return c.rtg_ST_on;
    case 24:
        return c.rtg_SW_on;
    case 30:
        return c.open_server;
    case 32:
        return c.disable_boss_commands;
    case 33:
        return c.disable_cancel_weekend;
    default:
        return nullptr;
    }
}

std::array<QRadioButton*, 2> OptionsOf(const SettingsPanel& panel, int slot)
{
    const SettingsControls& c = panel.controls();
    switch (slot) {
    case 9:
        return c.Option_LapFormat;
    case 10:
        return c.OptionDateformat;
    case 29:
        return c.OptionSierra;
    default:
        // Both elements null, so a caller tests each button before use.
        return {nullptr, nullptr};
    }
}

QLineEdit* BlankRequiredPassword(const SettingsPanel& panel, const ValuePositions& positions)
{
    const SettingsControls& c = panel.controls();
    // The boss password is written with the access password, and only where both were found.
    if (positions.located(3) && positions.located(4) && c.Text_PWboss->text().isEmpty())
        return c.Text_PWboss;
    // The boss field is tested first, so when both are blank only the boss field is returned.
    if (positions.located(11) && c.Text_PWadmin->text().isEmpty())
        return c.Text_PWadmin;
    return nullptr;
}

QString KeyNameForMessages(const QString& keyText)
{
    // The same rule as the table's names: "max_latency=" gives "max_latency", and a key without a
    // trailing "=" comes back unchanged.
    return keyText.endsWith(QLatin1Char('=')) ? keyText.chopped(1) : keyText;
}

} // namespace tollvex
