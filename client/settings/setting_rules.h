#pragma once

#include "client/settings/series_catalogue.h"
#include "client/settings/setting_table.h"
#include "client/settings/settings_values.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace tollvex {

// What the panel's rules need to know beyond the settings themselves.
struct FieldConditions {
    QString openServerFlag;             // the server's open-server flag: "y" permits the options
    QList<SeriesEntry> seriesCatalogue; // the series the server offers
};

// Whether the panel's field-state rules let the customer change `entry`, given the check boxes
// of `settings` and the server's permission.
bool SettingEnabled(const SettingEntry& entry, const ServerSettings& settings,
                    const FieldConditions& conditions);

// Whether the panel would accept `text` for `entry` with the other settings as `settings` hold
// them: the field enabled by the field-state rules, the characters its filter lets through, no
// more than typing can enter, a number already in the range its field is brought into, a check
// box "0", "1" or "2", an option "0" or "1", a boss or admin password not blank, a series of the
// catalogue (by code or name), a list without characters the files cannot hold. A value equal
// to the one `settings` hold is always accepted: nothing would change. A refusal is a BadValue
// error naming the key and the rule.
Status CheckSettingValue(const SettingEntry& entry, const QString& text, const ServerSettings& settings,
                         const FieldConditions& conditions);

// One change asked for by name: "rtg_LPI_on" and "1".
struct SettingChange {
    QString name;
    QString text;
};

// Applies every change to a copy of `settings` and checks each changed value against that copy,
// so a box switched on in the same request enables its fields. A series is given by code or
// name and stored as its code and name. On the first name the table does not know, key the
// files do not hold, or value the panel would refuse, nothing changes and the error says why.
Result<ServerSettings> ApplySettingChanges(const ServerSettings& settings,
                                           const QList<SettingChange>& changes,
                                           const FieldConditions& conditions);

} // namespace tollvex
