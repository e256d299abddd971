#include "changed_keys.h"

#include <algorithm>

namespace tollvex {

namespace {

constexpr int FirstSlot = 1;
constexpr int LastSlot = 36;

struct LocatedFiles {
    TextBuffer player;
    TextBuffer core;
    LoadedValues values;

    LocatedFiles(const ServerFiles& files, const SettingKeys& keys)
        : player(TextBuffer::FromFileBytes(files[ServerFile::Player]))
        , core(TextBuffer::FromFileBytes(files[ServerFile::Core]))
        , values(LocateAllValues(player, core, keys))
    {
    }

    const TextBuffer& buffer(KeyBuffer which) const { return which == KeyBuffer::Core ? core : player; }

    // The buffer's text with every located value taken out: what no setting accounts for.
    QString withoutValues(KeyBuffer which, const SettingKeys& keys) const
    {
        QList<std::pair<int, int>> ranges;
        for (int slot = FirstSlot; slot <= LastSlot; ++slot) {
            if (keys[slot].buffer == which && values.positions.located(slot))
                ranges.append({values.positions.ValueStart[slot],
                               values.positions.ValueStart[slot] + values.positions.ValueLength[slot]});
        }
        std::sort(ranges.begin(), ranges.end());
        const QString& text = buffer(which).WholeText();
        QString rest;
        int at = 0;
        for (const auto& [start, end] : ranges) {
            if (start > at)
                rest += QStringView(text).mid(at, start - at);
            // A marker keeps "a=1 b=2" and "a=1b=2" apart.
            rest += QChar(0xFFFF);
            at = std::max(at, end);
        }
        rest += QStringView(text).mid(std::min<qsizetype>(at, text.size()));
        return rest;
    }
};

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
    const LocatedFiles old(before, keys);
    const LocatedFiles now(after, keys);
    for (int slot = FirstSlot; slot <= LastSlot; ++slot) {
        if (old.values.values[static_cast<std::size_t>(slot)] !=
            now.values.values[static_cast<std::size_t>(slot)])
            changed.append(SettingName(keys, slot));
    }
    for (const auto& [file, which] :
         {std::pair{ServerFile::Player, KeyBuffer::Player}, std::pair{ServerFile::Core, KeyBuffer::Core}}) {
        if (before[file] != after[file] && old.withoutValues(which, keys) != now.withoutValues(which, keys))
            changed.append(ServerFileName(file));
    }
    for (ServerFile file : {ServerFile::Invite, ServerFile::Muzzle}) {
        if (before[file] != after[file])
            changed.append(ServerFileName(file));
    }
    return changed;
}

} // namespace tollvex
