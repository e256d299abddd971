#pragma once

#include "input_rules.h"
#include "setting_keys.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tollvex {

// What a setting is to the customer, and so how the panel shows it and which texts it takes.
enum class SettingKind {
    Series,      // the series list: a folder code of the series catalogue
    Number,      // a text field with the numeric filter, with or without a range
    Password,    // a text field with the password filter
    CheckBox,    // a check box: "0", "1" or "2"
    OptionPair,  // two options: "0" selects the first, "1" the second
    AddressText, // read for the connection address only, never written
    ListFile,    // a whole list file in a list editor (invite.txt, muzzle.txt)
};

// When the customer can change a setting: the field-state rules of the panel.
enum class EnabledWhen {
    Always,
    Never,             // hidden or shown only: the panel offers no way to change it
    LatencyChecked,    // the latency limit box is checked
    LpiChecked,        // the LPI restriction box is checked
    RatingChecked,     // the LPI box and the row's own box are checked
    OpenServerAllowed, // the server is permitted the open-server options
    OpenServerOn,      // permitted, and the open-server box is not unchecked
};

// One setting: where it stands in the server's files, how the panel shows it and the rules of
// its field. Adding a setting is one entry of SettingTable() and its widget in the panel's layout.
struct SettingEntry {
    int slot = 0; // 1 to 36, the setting's identity; 0 for the list files
    QString name; // the name a setting is asked for by: the key without its "=" ("rtg_LPI_on")
    SettingKind kind = SettingKind::Number;
    QString widget;      // the object name of its control; an option pair's are widget + "(0)" and "(1)"
    SettingKey key;      // empty for the list files
    QString listFile;    // "invite.txt" or "muzzle.txt" for a list file
    int typingLimit = 0; // the characters typing can leave in a text field
    std::optional<RangeClamp> clamp; // the range a field is brought into when the focus leaves it
    EnabledWhen enabledWhen = EnabledWhen::Always;
    int switchSlot = 0;        // RatingChecked: the slot of the row's check box
    bool blankRefused = false; // the boss and admin passwords are never left blank
};

// Every setting, slots 1 to 36 in slot order, then the two list files. Built once, constant.
const QList<SettingEntry>& SettingTable();

// The entry of a slot (1 to 36), of a name (letter case ignored) or of a control's object name;
// null when there is none.
const SettingEntry* SettingForSlot(int slot);
const SettingEntry* SettingNamed(QStringView name);
const SettingEntry* SettingForWidget(QStringView widgetName);

// The file that holds a setting: "player.ini", "core.ini", or the list file itself.
QString FileOf(const SettingEntry& entry);

// The character filter of a setting's text field; none for the other kinds.
std::optional<FieldFilter> FilterOf(const SettingEntry& entry);

} // namespace tollvex
