/*
 * Finds each setting's value inside the player.ini and core.ini text buffers and later writes new
 * values over exactly those characters. SettingKeys holds the key table by slot. LocateValue
 * searches from position 1 or an anchor, measures the value and records its start and length in
 * ValuePositions. ApplyReplacements uses those recorded positions, joins slots 3 and 4 into one
 * write, and writes from the back of the text so the positions still ahead stay valid. The
 * positions must therefore come from the very text that is being written.
 */
#include "setting_keys.h"

#include "setting_table.h"

#include <algorithm>
#include <limits>

namespace tollvex {

namespace {

// A character range in a buffer's whole text: first index and count.
struct ValueRange {
    int start = 0;
    int length = 0;
};

// The characters a write of `slot` covers; for slot 3 the joined passwords with their "/".
std::optional<ValueRange> writeRange(const ValuePositions& positions, int slot)
{
    // Slot 4 is never written on its own, only inside slot 3's joined range. The range check comes
    // before located(), whose at() would throw for a slot outside the arrays.
    if (slot < 1 || slot >= SettingSlotCount || slot == 4 || !positions.located(slot))
        return std::nullopt;
    const ValueRange own{positions.ValueStart[slot], positions.ValueLength[slot]};
    if (slot != 3)
        return own;
    if (!positions.located(4))
        return std::nullopt;
    // Slot 3 at 40 with length 5 and slot 4 with length 6 give the range 40, 12 ("xxxxx/yyyyyy").
    // Slot 4 always starts right behind the "/", as LocateValue sets it.
    return ValueRange{own.start, own.length + 1 + positions.ValueLength[4]};
}

void markNotLocated(ValuePositions& positions, int slot)
{
    positions.ValueStart[slot] = -1;
    positions.ValueLength[slot] = 0;
}

// Reads the current text, so it shows the loaded value only while no write has moved the text
// before it.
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
    // Slots 0 and below are skipped. A later table entry for the same slot replaces an earlier
    // one.
    for (const SettingEntry& entry : SettingTable()) {
        if (entry.slot > 0)
            m_slots[static_cast<std::size_t>(entry.slot)] = entry.key;
    }
}

ValuePositions::ValuePositions()
{
    ValueStart.fill(-1);
    ValueLength.fill(0);
}

int MeasureValue(const QString& text, int start, ValueMeasure measure)
{
    // Counts from the start clamped into the text. With width 3, start 2 and text "x=12\r\n", the
    // count stops at the CR and returns 2. A terminator is never counted.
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
    // An anchor is also searched from 1, and its own position is returned, so the key search
    // includes the anchor.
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
    // LocateValue never asks for this case; it handles BehindPassword itself.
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
        // The "/" must stand right at the end of slot 3's value. That needs slot 3 located first,
        // which the ascending loop in LocateAllValues guarantees.
        const int slash = positions.located(3) ? positions.ValueStart[3] + positions.ValueLength[3] : -1;
        if (slash < 0 || slash >= text.size() || text[slash] != u'/') {
            markNotLocated(positions, slot);
            return std::nullopt;
        }
        start = slash + 1;
    } else {
        const std::optional<int> from = KeySearchStart(buffer, keys, slot);
        // A missing anchor is treated like a missing key.
        const int found = from ? buffer.Find(key.text, *from) : -1;
        if (found < 0) {
            markNotLocated(positions, slot);
            return std::nullopt;
        }
        start = found + static_cast<int>(key.text.size());
    }
    positions.ValueStart[slot] = start;
    positions.ValueLength[slot] = MeasureValue(text, start, key.measure);
    // Leaves the buffer's selection on the value as a side effect.
    buffer.Select(start, positions.ValueLength[slot]);
    return buffer.SelectedText();
}

LoadedValues LocateAllValues(TextBuffer& player, TextBuffer& core, const SettingKeys& keys)
{
    LoadedValues loaded;
    // Goes in ascending order so that slot 4 finds slot 3's recorded end.
    for (int slot = 1; slot <= 36; ++slot) {
        // Every slot not marked Core, including None, is read from player.ini.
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
    // The new text may differ in length and shift everything behind it, which is why several
    // writes must go back to front.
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
        // The text is round-tripped through file bytes, so the comparison and the write use what
        // the file will actually store.
        const QString stored = TextFromFileBytes(FileBytesFromText(text));
        if (stored == buffer.WholeText().mid(range->start, range->length))
            return;
        pending.append(PendingWrite{slot, *range, stored});
    };

    std::optional<QString> access;
    std::optional<QString> boss;
    for (const SettingWrite& write : writes) {
        // Out-of-range slots are dropped before keys[], which would throw.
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
    // When either password slot was not located, neither password is written.
    if ((access || boss) && positions.located(3) && positions.located(4)) {
        // If only the boss password "new" is given and the loaded access value is "abc", the
        // joined write is "abc/new".
        add(3, access.value_or(loadedText(buffer, positions, 3)) + u'/' +
                   boss.value_or(loadedText(buffer, positions, 4)));
    }

    // Sorted by descending start, and higher slot first on a tie, so each write lands on text that
    // is still as loaded.
    std::sort(pending.begin(), pending.end(), [](const PendingWrite& a, const PendingWrite& b) {
        return a.range.start != b.range.start ? a.range.start > b.range.start : a.slot > b.slot;
    });
    // Everything from `limit` on has been written; a write reaching into it would cut a new value.
    int limit = std::numeric_limits<int>::max();
    for (const PendingWrite& write : pending) {
        // A write with start 45 and length 8 ends at 53. If a value was already written at 50,
        // that write is skipped rather than cutting into it.
        if (write.range.start >= limit || write.range.start + write.range.length > limit)
            continue;
        ReplaceValue(buffer, positions, write.slot, write.text);
        // Everything from this start onward is now new text.
        limit = write.range.start;
    }
}

} // namespace tollvex
