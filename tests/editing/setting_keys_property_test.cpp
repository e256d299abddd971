// Generated player.ini and core.ini texts: every key once, in random order and letter case, with
// random values, separators and line ends. A save that gives every saved slot a random new value
// must change exactly those values and leave every other character as it was.
#include "client/settings/setting_keys.h"
#include "tests/support/editing_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace tollvex {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::bufferHolding;

// Never '=', '_' or '[', so an old value can hold neither a key nor an anchor.
const QString OldValueCharacters = u"abcXYZ0189.-;,~\t\u0001\u0080\u00a0\u00e9\u00ff"_s;
// What a customer may type, key texts included.
const QString NewValueCharacters = u"abcXYZ019=_[].-;\t\u00e9"_s;

// One piece of a generated text: fixed text, or the value of a slot.
struct Piece {
    // For a slot piece, the value exactly as written in the generated text.
    QString text;
    // Zero marks fixed text. Other numbers are slots of SettingKeys.
    int slot = 0;
};

// Builds settings texts as pieces, so the test knows exactly which characters belong to each slot.
// All randomness comes from one engine seeded per run, so a failing seed repeats as long as calls
// keep the same order.
class TextGenerator {
public:
    TextGenerator(const SettingKeys& keys, unsigned seed)
        : m_keys(keys)
        , m_random(seed)
    {
    }

    QList<Piece> playerText()
    {
        // Slot 3 also emits slot 4 through appendPasswords, because the two values share one line
        // joined by "/".
        QList<int> settingSlots{1, 3};
        for (int slot = 5; slot <= 27; ++slot)
            settingSlots.append(slot);
        // A password standing before the anchor must be left alone.
        return generate(u"; player\r\npassword=decoy/old \r\n"_s, settingSlots);
    }

    QList<Piece> coreText()
    {
        QList<int> settingSlots;
        for (int slot = 28; slot <= 36; ++slot)
            settingSlots.append(slot);
        // A to_sierra standing before [SERVER] must be left alone.
        return generate(u"; core\r\nto_sierra=9\r\n"_s, settingSlots);
    }

    QString newValue(int slot)
    {
        QString value;
        // One value in three starts with another key's text, or with the auto-export anchor for
        // slot 4. One in five ends with the server-section anchor, so new values contain texts the
        // locator searches for.
        if (below(3) == 0) {
            const int other = 1 + below(36);
            value += other == 4 ? AutoExportStandingsAnchor() : m_keys[other].text;
        }
        value += randomText(NewValueCharacters, below(6));
        if (below(5) == 0)
            value += ServerSectionAnchor();
        // Spaces go from width-0 values and slot 4. Slashes go from slots 3 and 4, since a "/"
        // joins those two values in the text.
        if (m_keys[slot].measure.width == 0 || slot == 4)
            value.remove(u' ');
        if (slot == 3 || slot == 4)
            value.remove(u'/');
        return value;
    }

private:
    QList<Piece> generate(const QString& header, QList<int> settingSlots)
    {
        // Shuffling puts keys in a different order for every seed. Only the header and the trailer
        // stay fixed.
        std::shuffle(settingSlots.begin(), settingSlots.end(), m_random);
        QList<Piece> pieces{Piece{header}};
        for (int slot : settingSlots) {
            if (slot == 3)
                appendPasswords(pieces);
            else
                appendSetting(pieces, slot);
        }
        pieces.append({u"\r\n; end\r\n"_s});
        return pieces;
    }

    void appendSetting(QList<Piece>& pieces, int slot)
    {
        const SettingKey& key = m_keys[slot];
        if (slot == 29)
            pieces.append({randomCase(ServerSectionAnchor()) + lineEnd()});
        pieces.append({randomCase(key.text)});
        const int width = key.measure.width;
        // A width-0 value may hold line ends and slashes, and always has a space after it before
        // the separator.
        if (width == 0) {
            pieces.append({randomText(OldValueCharacters + u"\r\n/"_s, below(9)), slot});
            pieces.append({u' ' + separator()});
            return;
        }
        // A value of the full width gets no line end, and the separator may be empty. For example,
        // a width of 3 with length 3 can run straight into the next key, so reading must stop by
        // width.
        const int length = below(width + 1);
        pieces.append({randomText(OldValueCharacters + u" /"_s, length), slot});
        pieces.append({(length < width ? lineEnd() : QString()) + separator()});
    }

    void appendPasswords(QList<Piece>& pieces)
    {
        // The anchor line comes first. The slot 3 value may contain spaces and line ends, but no
        // "/".
        pieces.append({randomCase(AutoExportStandingsAnchor()) + u"=1"_s + lineEnd()});
        pieces.append({randomCase(m_keys[3].text)});
        pieces.append({randomText(OldValueCharacters + u" \r\n"_s, below(9)), 3});
        pieces.append({u"/"_s});
        pieces.append({randomText(OldValueCharacters + u"\r\n/"_s, below(9)), 4});
        pieces.append({u' ' + separator()});
    }

    // Returns a value from 0 to bound - 1, so bound must be at least 1.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    QString randomText(const QString& characters, int length)
    {
        QString text;
        for (int i = 0; i < length; ++i)
            text += characters[below(static_cast<int>(characters.size()))];
        return text;
    }

    QString randomCase(const QString& text)
    {
        QString changed = text;
        for (QChar& c : changed) {
            // Each character's case flips with a chance of one half.
            if (below(2) == 0)
                c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        return changed;
    }

    QString lineEnd()
    {
        const QString ends[] = {u"\r\n"_s, u"\n"_s, u"\r"_s};
        return ends[below(3)];
    }

    QString separator()
    {
        // The choices include nothing at all, comment lines and a commented section header between
        // keys.
        const QString separators[] = {u"\r\n"_s, u"\n"_s,   u"\r"_s, u" ; note\r\n"_s,
                                      u"\t"_s,   QString(), u"  "_s, u"\r\n; [ section ]\r\n\r\n"_s};
        return separators[below(8)];
    }

    const SettingKeys& m_keys;
    std::mt19937 m_random;
};

// Slot pieces found in newValues are replaced. Every other piece keeps its text, so an empty map
// rebuilds the generated text.
QString joined(const QList<Piece>& pieces, const std::map<int, QString>& newValues = {})
{
    QString text;
    for (const Piece& piece : pieces) {
        const auto replaced = piece.slot > 0 ? newValues.find(piece.slot) : newValues.end();
        text += replaced != newValues.end() ? replaced->second : piece.text;
    }
    return text;
}

void checkRandomSave(const SettingKeys& keys, TextGenerator& generator, KeyBuffer which)
{
    const QList<Piece> pieces = which == KeyBuffer::Player ? generator.playerText() : generator.coreText();
    TextBuffer buffer = bufferHolding(FileBytesFromText(joined(pieces)));
    TextBuffer other;
    // The buffer under test goes in its own position, and the other is left empty.
    const LoadedValues loaded = which == KeyBuffer::Player ? LocateAllValues(buffer, other, keys)
                                                           : LocateAllValues(other, buffer, keys);
    for (const Piece& piece : pieces) {
        if (piece.slot > 0) {
            // The first check is that loading finds each old value exactly.
            ASSERT_EQ(loaded.values[piece.slot], piece.text) << "slot " << piece.slot;
        }
    }

    QList<SettingWrite> writes;
    std::map<int, QString> expectedValues;
    for (const Piece& piece : pieces) {
        if (piece.slot == 0)
            continue;
        const QString value = generator.newValue(piece.slot);
        writes.append({piece.slot, value});
        // Keys not marked saved are still written, but their old value is expected to remain.
        if (keys[piece.slot].saved)
            expectedValues[piece.slot] = value;
    }
    // Writes are handed over in the reverse of their order in the text.
    std::reverse(writes.begin(), writes.end());
    ApplyReplacements(buffer, which, keys, loaded.positions, writes);
    ASSERT_EQ(buffer.WholeText(), joined(pieces, expectedValues));
}

TEST(ApplyReplacementsProperty, RandomSavesChangeExactlyTheWrittenValues)
{
    const SettingKeys keys;
    // Each seed runs a player text and then a core text through one generator. The loop stops
    // after the first seed with a fatal failure.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TextGenerator generator(keys, seed);
        checkRandomSave(keys, generator, KeyBuffer::Player);
        checkRandomSave(keys, generator, KeyBuffer::Core);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace tollvex
