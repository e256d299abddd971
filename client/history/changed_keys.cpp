#include "changed_keys.h"

#include <array>

namespace tollvex {

namespace {

constexpr int FirstSlot = 1;
constexpr int LastSlot = 36;

// Every value of the key table, found in these files as a load finds it.
LoadedValues valuesOf(const ServerFiles& files, const SettingKeys& keys)
{
    TextBuffer player = TextBuffer::FromFileBytes(files[ServerFile::Player]);
    TextBuffer core = TextBuffer::FromFileBytes(files[ServerFile::Core]);
    return LocateAllValues(player, core, keys);
}

} // namespace

QString SettingName(const SettingKeys& keys, int slot)
{
    if (keys[slot].searchFrom == SearchFrom::BehindPassword)
        return QStringLiteral("boss password");
    const QString& text = keys[slot].text;
    return text.endsWith(QLatin1Char('=')) ? text.chopped(1) : text;
}

QStringList ChangedKeys(const ServerFiles& before, const ServerFiles& after, const SettingKeys& keys)
{
    QStringList changed;
    const LoadedValues old = valuesOf(before, keys);
    const LoadedValues now = valuesOf(after, keys);
    std::array<bool, 2> valueChanged{}; // player.ini, core.ini
    for (int slot = FirstSlot; slot <= LastSlot; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        if (old.values[at] != now.values[at]) {
            changed.append(SettingName(keys, slot));
            valueChanged[keys[slot].buffer == KeyBuffer::Core] = true;
        }
    }
    // A fixed-width value that changed its length takes in a neighbour when it is measured
    // again, so the rest of the file cannot be compared around the values: the file is named
    // when it changed and none of its values did.
    for (const auto& [file, which] :
         {std::pair{ServerFile::Player, KeyBuffer::Player}, std::pair{ServerFile::Core, KeyBuffer::Core}}) {
        if (before[file] != after[file] && !valueChanged[which == KeyBuffer::Core])
            changed.append(ServerFileName(file));
    }
    for (ServerFile file : {ServerFile::Invite, ServerFile::Muzzle}) {
        if (before[file] != after[file])
            changed.append(ServerFileName(file));
    }
    return changed;
}

} // namespace tollvex
