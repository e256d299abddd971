#pragma once

#include "text_buffer.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tollvex {

// Slots 0 to 40; slots 1 to 36 hold the settings, the slot number is a setting's identity.
inline constexpr int SettingSlotCount = 41;

// Where a key is searched: player.ini's buffer or core.ini's buffer.
enum class KeyBuffer { None, Player, Core };

// Where the search for a key begins.
enum class SearchFrom {
    PositionOne,         // position 1: a key at position 0 is not found there
    AutoExportStandings, // the position of "auto_export_standings" in player.ini
    ServerSection,       // the position of "[SERVER]" in core.ini
    BehindPassword,      // slot 4: not searched, the value begins behind the "/" of slot 3's value
};

// How a value's length is measured at load: a fixed width, or up to a terminator.
struct ValueMeasure {
    int width = 0;    // 1, 2, 3 or 5; 0 when the terminator ends the value
    QChar terminator; // ' ' or '/', when width is 0
};

struct SettingKey {
    QString text; // empty for the unused slots 0 and 37 to 40
    KeyBuffer buffer = KeyBuffer::None;
    SearchFrom searchFrom = SearchFrom::PositionOne;
    ValueMeasure measure;
    bool saved = false; // slots 26, 27 and 28 are read for the address display only
};

// The anchors that slots 3 and 29 are searched from.
QString AutoExportStandingsAnchor(); // "auto_export_standings", in player.ini
QString ServerSectionAnchor();       // "[SERVER]", in core.ini

// The table of setting keys, filled once at start-up from SettingTable() and constant afterwards.
class SettingKeys {
public:
    SettingKeys();
    const SettingKey& operator[](int slot) const { return m_slots.at(static_cast<std::size_t>(slot)); }

private:
    std::array<SettingKey, SettingSlotCount> m_slots;
};

// Where each value stood in its buffer as the load measured it. ValueStart is -1 for a slot the
// load did not locate (its key or anchor missing, or slot 4 without the "/" of slot 3); such a
// slot is never written.
struct ValuePositions {
    std::array<std::int32_t, SettingSlotCount> ValueStart;
    std::array<std::int32_t, SettingSlotCount> ValueLength;

    ValuePositions();
    bool located(int slot) const { return ValueStart.at(static_cast<std::size_t>(slot)) >= 0; }
};

// The number of characters of a value that begins at `start` in `text`. A fixed width stops
// early before the first CR or LF (a line end is never part of a value) and at the end of the
// text; a terminator ends the count at its first occurrence, or the value runs to the end.
int MeasureValue(const QString& text, int start, ValueMeasure measure);

// Where the search for `slot`'s key begins in `buffer`: 1, or its anchor's position found from
// 1. None when the anchor is missing. Not meaningful for slot 4.
std::optional<int> KeySearchStart(const TextBuffer& buffer, const SettingKeys& keys, int slot);

// Finds `slot`'s key (from KeySearchStart), measures its value with the table's measure, records
// ValueStart/ValueLength, selects the value and returns its text. Slot 4 instead begins one
// character behind slot 3's value (locate slot 3 first) and needs the "/" there. When the key or
// anchor is missing the slot is marked not located, the selection is left alone and nothing is
// returned.
std::optional<QString> LocateValue(TextBuffer& buffer, const SettingKeys& keys, int slot,
                                   ValuePositions& positions);

// Every value of both buffers, as the load shows them: slots 1 to 27 from player.ini, 28 to 36
// from core.ini. The load's entry point; the positions are what ApplyReplacements needs later.
struct LoadedValues {
    ValuePositions positions;
    std::array<std::optional<QString>, SettingSlotCount> values; // none: key or anchor missing
};
LoadedValues LocateAllValues(TextBuffer& player, TextBuffer& core, const SettingKeys& keys);

// Writes `newText` over exactly the characters that the load measured as `slot`'s value, at the
// position the load found. Slot 3 is the joined write of the passwords: `newText` is the access
// value, "/" and the boss value, over ValueLength[3] + 1 + ValueLength[4] characters. Returns false
// and writes nothing for a slot that was not located (slot 3 also needs slot 4) and for slot 4.
// Positions are those of the loaded text, so when several values change the writes must go
// from the last position to the first: use ApplyReplacements.
bool ReplaceValue(TextBuffer& buffer, const ValuePositions& positions, int slot, const QString& newText);

// One value that the save writes. Slot 3 takes the access password, slot 4 the boss password.
struct SettingWrite {
    int slot = 0;
    QString text;
};

// The save's entry point: writes every given value of one buffer (`which`) in place, each over its
// own value as the load measured it, whatever the other new values hold. The writes go from the
// last position to the first, so no write moves another and no new search can meet a typed key
// text. Slot 1 is written where the load found it; slots 3 and 4 are one write (access, "/",
// boss; a password not given keeps its loaded text). Skipped, leaving every character as loaded:
// slots that were not located, slots of the other buffer, slots the table does not save, values
// equal to the loaded text, and a value that overlaps one already written further back (possible
// only when a value ran over the next key because no terminator stood behind it). Call it once
// per load, on the text as loaded.
void ApplyReplacements(TextBuffer& buffer, KeyBuffer which, const SettingKeys& keys,
                       const ValuePositions& positions, const QList<SettingWrite>& writes);

} // namespace tollvex
