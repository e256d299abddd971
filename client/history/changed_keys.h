#pragma once

#include "client/settings/setting_keys.h"
#include "server_files.h"

#include <QStringList>

namespace tollvex {

// The name a changed setting is listed by: its key without "=" ("max_players", "password"),
// "boss password" for the boss half of the password value.
QString SettingName(const SettingKeys& keys, int slot);

// What differs between two versions of a server's files: the settings whose values differ
// (found in each version by the key table), in the table's order; then "player.ini" or
// "core.ini" when that file differs but none of its values do; then "invite.txt" and
// "muzzle.txt" when they differ at all.
QStringList ChangedKeys(const ServerFiles& before, const ServerFiles& after, const SettingKeys& keys);

} // namespace tollvex
