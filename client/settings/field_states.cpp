/*
 * Sets the enabled flags of the settings panel. LockSettings and UnlockSettings switch the whole
 * panel at once. UnlockSettings then reapplies the rules, so rows that their check boxes keep off
 * go back off. Each Apply function sets one group from the current box states and the server's
 * open-server flag, reaching the widgets through SettingsPanel.
 */
#include "field_states.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace tollvex {

void ClearSettings(SettingsPanel& panel)
{
    panel.clearFields();
    panel.controls().TextIP->clear();
}

// The controls from the series list to the rating rows, in the order both panel-wide
// operations enable or disable them.
static void setServerAndRatingControlsEnabled(SettingsPanel& panel, bool enabled)
{
    const SettingsControls& c = panel.controls();
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.ListSerie, c.Text_MP, c.Text_PWacess, c.Text_PWboss, c.Text_PWadmin, c.Check_Latency,
             c.Text_Latency, c.Check_chatfilter, c.Option_LapFormat[0], c.Option_LapFormat[1],
             c.OptionDateformat[0], c.OptionDateformat[1], c.Check_LPI, c.rtg_min_LPI})
        control->setEnabled(enabled);
    for (RatingCategory category : RatingCategories) {
        const RatingRow row = panel.rating(category);
        row.max->setEnabled(enabled);
        row.min->setEnabled(enabled);
        row.on->setEnabled(enabled);
    }
}

void LockSettings(SettingsPanel& panel)
{
    setServerAndRatingControlsEnabled(panel, false);
    const SettingsControls& c = panel.controls();
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.Leave_Timeout, c.OptionSierra[0], c.OptionSierra[1], c.BoxInvite, c.BoxMuzzle, c.open_server})
        control->setEnabled(false);
    for (QWidget* field : panel.openServerFields())
        field->setEnabled(false);
}

void UnlockSettings(SettingsPanel& panel)
{
    setServerAndRatingControlsEnabled(panel, true);
    const SettingsControls& c = panel.controls();
    // This must follow the blanket enable above. It turns rtg_min_LPI and the rating rows back off
    // when Check_LPI is not Checked, and keeps max and min off for a category that is not checked.
    ApplyLpiRule(panel);
    for (QWidget* control : std::initializer_list<QWidget*>{c.Leave_Timeout, c.OptionSierra[0],
                                                            c.OptionSierra[1], c.BoxInvite, c.BoxMuzzle})
        control->setEnabled(true);

    const QString flag = panel.openServerFlag();
    // The caption is set from the flag on every unlock, before the flag decides the fields.
    c.Frame_open_server->setTitle(OpenServerCaption(flag));
    if (OpenServerAllowed(flag)) {
        c.open_server->setEnabled(true);
        ApplyOpenServerRule(panel);
        return;
    }
    // Without the flag, both the open_server box and its fields stay off, whatever the box's
    // state.
    c.open_server->setEnabled(false);
    for (QWidget* field : panel.openServerFields())
        field->setEnabled(false);
}

void ApplyLatencyRule(SettingsPanel& panel)
{
    const SettingsControls& c = panel.controls();
    c.Text_Latency->setEnabled(LatencyFieldEnabled(c.Check_Latency->state()));
}

void ApplyRatingRule(SettingsPanel& panel, RatingCategory category)
{
    const RatingRow row = panel.rating(category);
    // Both boxes must be Checked; Greyed in either one keeps max and min off.
    const bool enabled = RatingFieldsEnabled(row.on->state(), panel.controls().Check_LPI->state());
    row.max->setEnabled(enabled);
    row.min->setEnabled(enabled);
}

void ApplyLpiRule(SettingsPanel& panel)
{
    const SettingsControls& c = panel.controls();
    if (LpiFieldsEnabled(c.Check_LPI->state())) {
        c.rtg_min_LPI->setEnabled(true);
        // Each category's box is enabled first. ApplyRatingRule then enables max and min only
        // where that box is Checked as well.
        for (RatingCategory category : RatingCategories)
            panel.rating(category).on->setEnabled(true);
        for (RatingCategory category : RatingCategories)
            ApplyRatingRule(panel, category);
        return;
    }
    c.rtg_min_LPI->setEnabled(false);
    for (RatingCategory category : RatingCategories) {
        const RatingRow row = panel.rating(category);
        row.max->setEnabled(false);
        row.min->setEnabled(false);
        row.on->setEnabled(false);
    }
}

void ApplyOpenServerRule(SettingsPanel& panel)
{
    const bool enabled =
        OpenServerFieldsEnabled(panel.controls().open_server->state(), panel.openServerFlag());
    for (QWidget* field : panel.openServerFields())
        field->setEnabled(enabled);
}

} // namespace tollvex
