#include "setting_keys.h"

#include <algorithm>
#include <limits>

namespace tollvex {

namespace {

ValueMeasure fixedWidth(int width)
{
    return ValueMeasure{width, QChar()};
}

ValueMeasure upTo(char16_t terminator)
{
    return ValueMeasure{0, QChar(terminator)};
}

struct ValueRange {
    int start = 0;
    int length = 0;
};

// The characters a write of `slot` covers; for slot 3 the joined passwords with their "/".
std::optional<ValueRange> writeRange(const ValuePositions& positions, int slot)
{
    if (slot < 1 || slot >= SettingSlotCount || slot == 4 || !positions.located(slot))
        return std::nullopt;
    const ValueRange own{positions.ValueStart[slot], positions.ValueLength[slot]};
    if (slot != 3)
        return own;
    if (!positions.located(4))
        return std::nullopt;
    return ValueRange{own.start, own.length + 1 + positions.ValueLength[4]};
}

void markNotLocated(ValuePositions& positions, int slot)
{
    positions.ValueStart[slot] = -1;
    positions.ValueLength[slot] = 0;
}

QString loadedText(const TextBuffer& buffer, const ValuePositions& positions, int slot)
{
    return buffer.WholeText().mid(positions.ValueStart[slot], positions.ValueLength[slot]);
}

} // namespace

QString AutoExportStandingsAnchor()
{
    return QStringLiteral("auto_export_standings");
}

QString ServerSectionAnchor()
{
    return QStringLiteral("[SERVER]");
}

SettingKeys::SettingKeys()
{
    const auto fill = [this](int slot, const char* text, KeyBuffer buffer, ValueMeasure measure,
                             SearchFrom searchFrom = SearchFrom::PositionOne, bool saved = true) {
        m_slots[static_cast<std::size_t>(slot)] =
            SettingKey{QString::fromLatin1(text), buffer, searchFrom, measure, saved};
    };
    const KeyBuffer player = KeyBuffer::Player;
    const KeyBuffer core = KeyBuffer::Core;

    fill(1, "series=", player, upTo(u' '));
    fill(2, "max_players=", player, fixedWidth(2));
    fill(3, "password=", player, upTo(u'/'), SearchFrom::AutoExportStandings);
    fill(4, "sert au PW boss", player, upTo(u' '), SearchFrom::BehindPassword);
    fill(5, "latency_limit_enabled=", player, fixedWidth(1));
    fill(6, "max_latency=", player, fixedWidth(3));
    fill(7, "rtg_LPI_on=", player, fixedWidth(1));
    fill(8, "disable_chat_filter=", player, fixedWidth(1));
    fill(9, "LapFormat=", player, fixedWidth(1));
    fill(10, "dateFormat=", player, fixedWidth(1));
    fill(11, "admin_password=", player, upTo(u' '));
    fill(12, "rtg_min_LPI=", player, upTo(u' '));
    fill(13, "rtg_RC_max=", player, upTo(u' '));
    fill(14, "rtg_RC_min=", player, upTo(u' '));
    fill(15, "rtg_RC_on=", player, fixedWidth(1));
    fill(16, "rtg_SS_max=", player, upTo(u' '));
    fill(17, "rtg_SS_min=", player, upTo(u' '));
    fill(18, "rtg_SS_on=", player, fixedWidth(1));
    fill(19, "rtg_ST_max=", player, upTo(u' '));
    fill(20, "rtg_ST_min=", player, upTo(u' '));
    fill(21, "rtg_ST_on=", player, fixedWidth(1));
    fill(22, "rtg_SW_max=", player, upTo(u' '));
    fill(23, "rtg_SW_min=", player, upTo(u' '));
    fill(24, "rtg_SW_on=", player, fixedWidth(1));
    fill(25, "auto_leave_timeout=", player, upTo(u' '));
    fill(26, "server_name=", player, upTo(u' '), SearchFrom::PositionOne, false);
    fill(27, "addr=", player, upTo(u' '), SearchFrom::PositionOne, false);
    fill(28, "net_server_port=", core, fixedWidth(5), SearchFrom::PositionOne, false);
    fill(29, "to_sierra=", core, fixedWidth(1), SearchFrom::ServerSection);
    fill(30, "open_server=", core, fixedWidth(1));
    fill(31, "open_server_boss_idle_limit=", core, upTo(u' '));
    fill(32, "open_server_disable_boss_commands=", core, fixedWidth(1));
    fill(33, "open_server_disable_cancel_weekend=", core, fixedWidth(1));
    fill(34, "open_server_practice_length_limit=", core, upTo(u' '));
    fill(35, "open_server_race_percent_limit=", core, upTo(u' '));
    fill(36, "open_server_restart_limit=", core, upTo(u' '));
}

ValuePositions::ValuePositions()
{
    ValueStart.fill(-1);
    ValueLength.fill(0);
}

int MeasureValue(const QString& text, int start, ValueMeasure measure)
{
    const int size = static_cast<int>(text.size());
    int end = std::clamp(start, 0, size);
    if (measure.width > 0) {
        const int limit = std::min(size, end + measure.width);
        while (end < limit && text[end] != u'\r' && text[end] != u'\n')
            ++end;
    } else {
        while (end < size && text[end] != measure.terminator)
            ++end;
    }
    return end - std::clamp(start, 0, size);
}

std::optional<int> KeySearchStart(const TextBuffer& buffer, const SettingKeys& keys, int slot)
{
    switch (keys[slot].searchFrom) {
    case SearchFrom::PositionOne:
        return 1;
    case SearchFrom::AutoExportStandings:
    case SearchFrom::ServerSection: {
        const QString anchor = keys[slot].searchFrom == SearchFrom::AutoExportStandings
                                   ? AutoExportStandingsAnchor()
                                   : ServerSectionAnchor();
        const int at = buffer.Find(anchor, 1);
        if (at < 0)
            return std::nullopt;
        return at;
    }
    case SearchFrom::BehindPassword:
        break;
    }
    return std::nullopt;
}

std::optional<QString> LocateValue(TextBuffer& buffer, const SettingKeys& keys, int slot,
                                   ValuePositions& positions)
{
    const SettingKey& key = keys[slot];
    const QString& text = buffer.WholeText();
    int start = 0;
    if (key.searchFrom == SearchFrom::BehindPassword) {
        const int slash = positions.located(3) ? positions.ValueStart[3] + positions.ValueLength[3] : -1;
        if (slash < 0 || slash >= text.size() || text[slash] != u'/') {
            markNotLocated(positions, slot);
            return std::nullopt;
        }
        start = slash + 1;
    } else {
        const std::optional<int> from = KeySearchStart(buffer, keys, slot);
        const int found = from ? buffer.Find(key.text, *from) : -1;
        if (found < 0) {
            markNotLocated(positions, slot);
            return std::nullopt;
        }
        start = found + static_cast<int>(key.text.size());
    }
    positions.ValueStart[slot] = start;
    positions.ValueLength[slot] = MeasureValue(text, start, key.measure);
    buffer.Select(start, positions.ValueLength[slot]);
    return buffer.SelectedText();
}

LoadedValues LocateAllValues(TextBuffer& player, TextBuffer& core, const SettingKeys& keys)
{
    LoadedValues loaded;
    for (int slot = 1; slot <= 36; ++slot) {
        TextBuffer& buffer = keys[slot].buffer == KeyBuffer::Core ? core : player;
        loaded.values[slot] = LocateValue(buffer, keys, slot, loaded.positions);
    }
    return loaded;
}

bool ReplaceValue(TextBuffer& buffer, const ValuePositions& positions, int slot, const QString& newText)
{
    const std::optional<ValueRange> range = writeRange(positions, slot);
    if (!range)
        return false;
    buffer.Select(range->start, range->length);
    buffer.ReplaceSelection(newText);
    return true;
}

void ApplyReplacements(TextBuffer& buffer, KeyBuffer which, const SettingKeys& keys,
                       const ValuePositions& positions, const QList<SettingWrite>& writes)
{
    struct PendingWrite {
        int slot;
        ValueRange range;
        QString text;
    };
    QList<PendingWrite> pending;
    const auto add = [&](int slot, const QString& text) {
        const std::optional<ValueRange> range = writeRange(positions, slot);
        if (!range)
            return;
        const QString stored = TextFromFileBytes(FileBytesFromText(text));
        if (stored == buffer.WholeText().mid(range->start, range->length))
            return;
        pending.append(PendingWrite{slot, *range, stored});
    };

    std::optional<QString> access;
    std::optional<QString> boss;
    for (const SettingWrite& write : writes) {
        if (write.slot < 1 || write.slot >= SettingSlotCount)
            continue;
        const SettingKey& key = keys[write.slot];
        if (key.buffer != which || !key.saved)
            continue;
        if (write.slot == 3)
            access = write.text;
        else if (write.slot == 4)
            boss = write.text;
        else
            add(write.slot, write.text);
    }
    if ((access || boss) && positions.located(3) && positions.located(4)) {
        add(3, access.value_or(loadedText(buffer, positions, 3)) + u'/' +
                   boss.value_or(loadedText(buffer, positions, 4)));
    }

    std::sort(pending.begin(), pending.end(), [](const PendingWrite& a, const PendingWrite& b) {
        return a.range.start != b.range.start ? a.range.start > b.range.start : a.slot > b.slot;
    });
    // Everything from `limit` on has been written; a write reaching into it would cut a new value.
    int limit = std::numeric_limits<int>::max();
    for (const PendingWrite& write : pending) {
        if (write.range.start >= limit || write.range.start + write.range.length > limit)
            continue;
        ReplaceValue(buffer, positions, write.slot, write.text);
        limit = write.range.start;
    }
}

} // namespace tollvex
