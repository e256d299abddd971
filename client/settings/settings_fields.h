#pragma once

#include <QString>

#include <array>

class QLineEdit;
class QRadioButton;

namespace tollvex {

class SettingsPanel;
class TriStateBox;
struct ValuePositions;

// The panel field that shows a setting slot's value, by the kind of field it is. Each
// returns null (or nulls) for a slot of another kind.
QLineEdit* TextFieldOf(const SettingsPanel& panel, int slot);
TriStateBox* BoxOf(const SettingsPanel& panel, int slot);
std::array<QRadioButton*, 2> OptionsOf(const SettingsPanel& panel, int slot);

// The boss or admin password field when it is blank and a save would write it; null when
// neither is. No save writes either password blank.
QLineEdit* BlankRequiredPassword(const SettingsPanel& panel, const ValuePositions& positions);

// The key text of a slot without its "=", for messages: "rtg_LPI_on".
QString KeyNameForMessages(const QString& keyText);

} // namespace tollvex
