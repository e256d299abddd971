/*
 * Tests the table of setting keys and the functions that find each key's value in the player and
 * core text buffers and write new values back in place. LocateAllValues reads both buffers into a
 * LoadedValues that holds a value and a start and length for each slot. ApplyReplacements then
 * rewrites one buffer using those recorded positions, so a write always needs a load of the same
 * text made before it. The fixture tests load player.ini and core.ini, check every slot, and check
 * that a save changes only the bytes of the values that were edited.
 */
#include "client/settings/setting_keys.h"
#include "tests/support/editing_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::bufferHolding;
using testing::fixturePath;
using testing::readBytes;

// Slots run from 1 to 36, and slot 0 and slots 37 to 40 hold no key, so the table is indexed by
// slot number directly. The key text is what the search looks for, and searchFrom gives the place
// the search starts for the few keys that need one.
TEST(SettingKeys, TableHoldsTheKeysWithTheirRules)
{
    const SettingKeys keys;
    EXPECT_EQ(keys[1].text, u"series="_s);
    EXPECT_EQ(keys[4].text, u"sert au PW boss"_s);
    EXPECT_EQ(keys[4].searchFrom, SearchFrom::BehindPassword);
    EXPECT_EQ(keys[3].searchFrom, SearchFrom::AutoExportStandings);
    EXPECT_EQ(keys[29].searchFrom, SearchFrom::ServerSection);
    EXPECT_EQ(keys[36].text, u"open_server_restart_limit="_s);
    // These empty slots still have to be indexable, so the table reaches at least slot 40.
    for (int slot : {0, 37, 38, 39, 40})
        EXPECT_TRUE(keys[slot].text.isEmpty()) << slot;
    for (int slot = 1; slot <= 36; ++slot) {
        // Slot 27 is the last player key; slots 28 to 36 are read from core.
        EXPECT_EQ(keys[slot].buffer, slot <= 27 ? KeyBuffer::Player : KeyBuffer::Core) << slot;
        // Among slots 1 to 36, only slots 26, 27 and 28 are marked as not saved.
        EXPECT_EQ(keys[slot].saved, slot < 26 || slot > 28) << slot;
        const ValueMeasure measure = keys[slot].measure;
        // Exactly one way of measuring is set: a zero width must come with a terminator, and a
        // nonzero width must come with none.
        EXPECT_TRUE((measure.width == 0) != measure.terminator.isNull()) << slot;
    }
    // Pairs of slot and fixed width; every other slot is measured up to its terminator.
    const int widths[][2] = {{2, 2}, {5, 1}, {6, 3}, {9, 1}, {24, 1}, {28, 5}, {29, 1}, {33, 1}};
    for (const auto& [slot, width] : widths)
        EXPECT_EQ(keys[slot].measure.width, width) << slot;
    // Slot 3 ends at a slash, which splits the access password from the boss password that slot 4
    // reads behind it.
    EXPECT_EQ(keys[3].measure.terminator, u'/');
    for (int slot : {1, 4, 11, 12, 25, 26, 27, 31, 36})
        EXPECT_EQ(keys[slot].measure.terminator, u' ') << slot;
}

// One case for LocateAllValues: the bytes of each buffer, the slot to check, and the value
// expected, or nullopt when the key must not be located.
struct LocateRow {
    const char* name;
    QByteArray player;
    QByteArray core;
    int slot;
    std::optional<QString> value;
};

TEST(LocateValue, ReadsEachValueByItsKeysRule)
{
    // The cases show several rules. A key is matched in any letter case and never at position 0. A
    // fixed width takes its characters whatever they are, but stops before LF, CR or CR LF and at
    // the end of the text. A terminated value with no terminator runs to the end of the text, line
    // ends included. A tab does not end a value.
    const LocateRow rows[] = {
        {"series up to a space", "\nseries=cup ; x"_ba, {}, 1, u"cup"_s},
        {"a key at position 0 is not found there", "max_players=12 "_ba, {}, 2, std::nullopt},
        {"a key at 0 gives way to a later one", "max_players=12 max_players=34 "_ba, {}, 2, u"34"_s},
        {"letter case does not matter", "\nLAPFORMAT=1\n"_ba, {}, 9, u"1"_s},
        {"the tail of a longer key standing earlier",
         "\nip_addr=10.0.0.1 addr=host "_ba,
         {},
         27,
         u"10.0.0.1"_s},
        {"a width is taken whatever stands there", "\nmax_latency=8000\r\n"_ba, {}, 6, u"800"_s},
        {"width 3 ahead of a line end", "\nmax_latency=800\n"_ba, {}, 6, u"800"_s},
        {"width 2 stops before LF", "\nmax_players=8\nx"_ba, {}, 2, u"8"_s},
        {"width 2 stops before CR LF", "\nmax_players=8\r\nx"_ba, {}, 2, u"8"_s},
        {"width 3 stops before CR", "\nmax_latency=80\rx"_ba, {}, 6, u"80"_s},
        {"width 1 with the line end right behind the key", "\nrtg_LPI_on=\r\n"_ba, {}, 7, u""_s},
        {"width 5 with four digits and a line end", {}, "\nnet_server_port=2302\r\n"_ba, 28, u"2302"_s},
        {"width 5 past the end of the text", {}, "\nnet_server_port=23"_ba, 28, u"23"_s},
        {"a space right behind the key", "\nadmin_password= x"_ba, {}, 11, u""_s},
        {"no space behind: up to the end", "\nadmin_password=abc\r\nnext=1"_ba, {}, 11, u"abc\r\nnext=1"_s},
        {"a tab does not end a value", "\nauto_leave_timeout=30\t; s "_ba, {}, 25, u"30\t;"_s},
        {"password from its anchor",
         "\npassword=early/x auto_export_standings=1\npassword=acc/boss \n"_ba,
         {},
         3,
         u"acc"_s},
        {"boss behind the slash",
         "\npassword=early/x auto_export_standings=1\npassword=acc/boss \n"_ba,
         {},
         4,
         u"boss"_s},
        {"empty access password", "\nauto_export_standings=1 password=/boss "_ba, {}, 3, u""_s},
        {"empty boss password", "\nauto_export_standings=1 password=acc/ x"_ba, {}, 4, u""_s},
        {"slash as the last character", "\nauto_export_standings=1 password=acc/"_ba, {}, 4, u""_s},
        {"no slash: access runs to the end", "\nauto_export_standings=1 password=acc "_ba, {}, 3, u"acc "_s},
        {"no slash: no boss", "\nauto_export_standings=1 password=acc "_ba, {}, 4, std::nullopt},
        {"anchor missing: no access", "\npassword=acc/boss "_ba, {}, 3, std::nullopt},
        {"anchor missing: no boss", "\npassword=acc/boss "_ba, {}, 4, std::nullopt},
        {"to_sierra from [SERVER], either case", {}, "\nto_sierra=0\n[server]\nto_sierra=1\n"_ba, 29, u"1"_s},
        {"[SERVER] missing", {}, "\nto_sierra=1\n"_ba, 29, std::nullopt},
        {"[SERVER] at position 0 is not found", {}, "[SERVER]\nto_sierra=1\n"_ba, 29, std::nullopt},
        {"key missing", {}, "\nopen_server_restart_limit=3 "_ba, 30, std::nullopt},
        {"a value of the other buffer is not read", "\nopen_server=1\n"_ba, {}, 30, std::nullopt},
    };
    const SettingKeys keys;
    for (const LocateRow& row : rows) {
        SCOPED_TRACE(row.name);
        TextBuffer player = bufferHolding(row.player);
        TextBuffer core = bufferHolding(row.core);
        // Only the buffer named by a row holds text; a key of the other buffer finds nothing in
        // the empty one.
        const LoadedValues loaded = LocateAllValues(player, core, keys);
        EXPECT_EQ(loaded.values[row.slot], row.value);
        // A slot counts as located exactly when a value came back, so a write can later tell a
        // missing key from an empty value.
        EXPECT_EQ(loaded.positions.located(row.slot), row.value.has_value());
        if (row.value) {
            // The recorded length equals the value read, so a later write replaces exactly the
            // characters that were shown.
            EXPECT_EQ(loaded.positions.ValueLength[row.slot], row.value->size());
        }
    }
}

// LocateValue returns the value, records its start and length in positions, and leaves the value
// selected in the buffer.
TEST(LocateValue, LeavesTheValueSelectedAndItsPositionRecorded)
{
    const SettingKeys keys;
    TextBuffer player = bufferHolding("\nauto_export_standings=1\npassword=acc/boss ;"_ba);
    ValuePositions positions;
    EXPECT_EQ(LocateValue(player, keys, 3, positions), u"acc"_s);
    EXPECT_EQ(LocateValue(player, keys, 4, positions), u"boss"_s);
    // Offsets count characters of the text. The leading newline is 0, 'auto_export_standings=1'
    // fills 1 to 23, the next newline is 24 and 'password=' fills 25 to 33. So 'acc' starts at 34,
    // the slash sits at 37 and 'boss' starts at 38.
    EXPECT_EQ(positions.ValueStart[3], 34);
    EXPECT_EQ(positions.ValueLength[3], 3);
    EXPECT_EQ(positions.ValueStart[4], 38);
    EXPECT_EQ(positions.ValueLength[4], 4);
    // Only the most recent LocateValue call's value stays selected.
    EXPECT_EQ(player.SelectedText(), u"boss"_s);
}

// The same positions record is reused across two loads. When the later text lacks the key, the
// slot's earlier position is dropped. ReplaceValue then returns false and leaves the text as it
// was, instead of writing at an offset that belongs to the other text.
TEST(LocateValue, ASlotFoundByAnEarlierLoadButMissingNowIsNotLocated)
{
    const SettingKeys keys;
    TextBuffer first = bufferHolding("\nmax_players=12 "_ba);
    ValuePositions positions;
    ASSERT_TRUE(LocateValue(first, keys, 2, positions));
    TextBuffer second = bufferHolding("\nmax_latency=800 "_ba);
    EXPECT_FALSE(LocateValue(second, keys, 2, positions));
    EXPECT_FALSE(positions.located(2));
    EXPECT_FALSE(ReplaceValue(second, positions, 2, u"8"_s));
    EXPECT_EQ(second.WholeText(), u"\nmax_latency=800 "_s);
}

// One write case: the buffer the text is loaded into, the writes by slot, and the text expected
// after ApplyReplacements.
struct WriteRow {
    const char* name;
    KeyBuffer which;
    QByteArray text;
    QList<SettingWrite> writes;
    QByteArray written;
};

TEST(ApplyReplacements, WritesEachValueOverWhatTheLoadMeasured)
{
    // Writes land on the lengths measured at load, so a shorter or longer value shifts the text
    // behind it and later slots still hit their own values. Slots 26 to 28 go back as they were
    // whatever value is given, and a slot of the other buffer is ignored. Where two measured
    // values overlap, the one starting later is written, unless it is unchanged. In that case the
    // earlier value covers the whole span, next key included.
    const WriteRow rows[] = {
        {"shorter and longer values move the rest; later keys still get their own value",
         KeyBuffer::Player,
         "\nmax_latency=800\nadmin_password=abc \nrtg_min_LPI=12 "_ba,
         {{6, u"95"_s}, {11, u"longer_pw"_s}, {12, u"7"_s}},
         "\nmax_latency=95\nadmin_password=longer_pw \nrtg_min_LPI=7 "_ba},
        {"width 2 replaced whatever the new length",
         KeyBuffer::Player,
         "\nmax_players=12 x"_ba,
         {{2, u"8"_s}},
         "\nmax_players=8 x"_ba},
        {"an empty value gets its text in front of the space",
         KeyBuffer::Player,
         "\nadmin_password= ; c"_ba,
         {{11, u"pw"_s}},
         "\nadmin_password=pw ; c"_ba},
        {"series where the load found it",
         KeyBuffer::Player,
         "\nseries=cup ; x\n"_ba,
         {{1, u"gns"_s}},
         "\nseries=gns ; x\n"_ba},
        {"a shorter boss password keeps the space behind it",
         KeyBuffer::Player,
         "\nauto_export_standings=1\npassword=acc/bossbos8 ; c"_ba,
         {{3, u"acc"_s}, {4, u"boss5"_s}},
         "\nauto_export_standings=1\npassword=acc/boss5 ; c"_ba},
        {"an empty access password leaves the slash and the boss",
         KeyBuffer::Player,
         "\nauto_export_standings=1\npassword=acc/boss "_ba,
         {{3, QString()}, {4, u"b"_s}},
         "\nauto_export_standings=1\npassword=/b "_ba},
        {"a password not given keeps its loaded text",
         KeyBuffer::Player,
         "\nauto_export_standings=1\npassword=acc/boss "_ba,
         {{4, u"chief"_s}},
         "\nauto_export_standings=1\npassword=acc/chief "_ba},
        {"the password before the anchor is left",
         KeyBuffer::Player,
         "\npassword=a/b auto_export_standings=1 password=c/d "_ba,
         {{3, u"x"_s}, {4, u"y"_s}},
         "\npassword=a/b auto_export_standings=1 password=x/y "_ba},
        {"to_sierra inside [SERVER] only",
         KeyBuffer::Core,
         "\nto_sierra=0\n[SERVER]\nto_sierra=0\n"_ba,
         {{29, u"1"_s}},
         "\nto_sierra=0\n[SERVER]\nto_sierra=1\n"_ba},
        {"values read for the address display go back as downloaded",
         KeyBuffer::Player,
         "\nserver_name=a addr=b "_ba,
         {{26, u"x"_s}, {27, u"y"_s}},
         "\nserver_name=a addr=b "_ba},
        {"the port goes back as downloaded",
         KeyBuffer::Core,
         "\nnet_server_port=32766 "_ba,
         {{28, u"1"_s}},
         "\nnet_server_port=32766 "_ba},
        {"a value of the other buffer is not written here",
         KeyBuffer::Core,
         "\nmax_players=12 "_ba,
         {{2, u"8"_s}},
         "\nmax_players=12 "_ba},
        {"overlapping values: the one further back is written",
         KeyBuffer::Player,
         "\nadmin_password=abc\nrtg_min_LPI=12 "_ba,
         {{11, u"zzz"_s}, {12, u"15"_s}},
         "\nadmin_password=abc\nrtg_min_LPI=15 "_ba},
        {"overlapping values: an unchanged one yields to the changed one",
         KeyBuffer::Player,
         "\nadmin_password=abc\nrtg_min_LPI=12 "_ba,
         {{11, u"zzz"_s}, {12, u"12"_s}},
         "\nadmin_password=zzz "_ba},
    };
    const SettingKeys keys;
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        TextBuffer buffer = bufferHolding(row.text);
        // This buffer stays empty so LocateAllValues has both arguments, and slots belonging to it
        // are simply not located.
        TextBuffer other;
        TextBuffer& player = row.which == KeyBuffer::Player ? buffer : other;
        TextBuffer& core = row.which == KeyBuffer::Core ? buffer : other;
        const LoadedValues loaded = LocateAllValues(player, core, keys);
        // The positions come from the text as loaded; each write in row.writes is placed by them,
        // not by a fresh search of the edited text.
        ApplyReplacements(buffer, row.which, keys, loaded.positions, row.writes);
        EXPECT_EQ(buffer.WholeText(), TextFromFileBytes(row.written));
    }
}

// Faults of the plain in-place rule that the save must not have.
TEST(ApplyReplacements, MendedFaults)
{
    // Each case pins one rule. A fixed width never takes a line end, so the next line survives. A
    // key, anchor, slash or [SERVER] section the load did not find means nothing is written. A new
    // value that holds a later key's text, or the anchor's text, does not pull later writes into
    // itself.
    const WriteRow rows[] = {
        {"a fixed width never takes the line end (LF)",
         KeyBuffer::Player,
         "\nmax_players=8\nrtg_LPI_on=1\n"_ba,
         {{2, u"12"_s}, {7, u"0"_s}},
         "\nmax_players=12\nrtg_LPI_on=0\n"_ba},
        {"a fixed width never takes the line end (CR LF)",
         KeyBuffer::Player,
         "\nmax_players=8\r\nrtg_LPI_on=1\r\n"_ba,
         {{2, u"12"_s}, {7, u"0"_s}},
         "\nmax_players=12\r\nrtg_LPI_on=0\r\n"_ba},
        {"a missing key writes nothing",
         KeyBuffer::Player,
         "\nmax_latency=800\n"_ba,
         {{2, u"12"_s}},
         "\nmax_latency=800\n"_ba},
        {"a missing anchor writes no password",
         KeyBuffer::Player,
         "\npassword=a/b \n"_ba,
         {{3, u"x"_s}, {4, u"y"_s}},
         "\npassword=a/b \n"_ba},
        {"no slash behind the access password writes no password",
         KeyBuffer::Player,
         "\nauto_export_standings=1\npassword=ab \nmax_players=12 "_ba,
         {{3, u"x"_s}, {4, u"y"_s}},
         "\nauto_export_standings=1\npassword=ab \nmax_players=12 "_ba},
        {"a missing [SERVER] writes nothing",
         KeyBuffer::Core,
         "\nto_sierra=0\n"_ba,
         {{29, u"1"_s}},
         "\nto_sierra=0\n"_ba},
        {"a password holding a later key's text",
         KeyBuffer::Player,
         "\nauto_export_standings=1\npassword=a/b \nmax_latency=800\n"_ba,
         {{3, u"xmax_latency=9"_s}, {4, u"b"_s}, {6, u"250"_s}},
         "\nauto_export_standings=1\npassword=xmax_latency=9/b \nmax_latency=250\n"_ba},
        {"an admin password holding a later key's text",
         KeyBuffer::Player,
         "\nadmin_password=old \nrtg_min_LPI=12 \n"_ba,
         {{11, u"xrtg_min_LPI=9"_s}, {12, u"15"_s}},
         "\nadmin_password=xrtg_min_LPI=9 \nrtg_min_LPI=15 \n"_ba},
        {"a password holding the anchor's text",
         KeyBuffer::Player,
         "\nadmin_password=old \nauto_export_standings=1\npassword=a/b "_ba,
         {{11, u"auto_export_standings=password="_s}, {3, u"c"_s}, {4, u"d"_s}},
         "\nadmin_password=auto_export_standings=password= \nauto_export_standings=1\npassword=c/d "_ba},
    };
    const SettingKeys keys;
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        TextBuffer buffer = bufferHolding(row.text);
        TextBuffer other;
        TextBuffer& player = row.which == KeyBuffer::Player ? buffer : other;
        TextBuffer& core = row.which == KeyBuffer::Core ? buffer : other;
        const LoadedValues loaded = LocateAllValues(player, core, keys);
        // Later writes in these rows must still reach their own keys after an earlier value has
        // inserted copies of those keys' text.
        ApplyReplacements(buffer, row.which, keys, loaded.positions, row.writes);
        EXPECT_EQ(buffer.WholeText(), TextFromFileBytes(row.written));
    }
}

// Loads both fixtures and checks every slot against the expected array. It then saves both buffers
// unedited and compares the files byte for byte, so loading and saving alone must keep line ends
// and every other byte.
TEST(ServerFiles, RealisticFilesShowEveryValueAndComeBackUnchanged)
{
    const SettingKeys keys;
    TextBuffer player;
    TextBuffer core;
    ASSERT_TRUE(player.LoadFile(fixturePath(u"player.ini"_s)).ok());
    ASSERT_TRUE(core.LoadFile(fixturePath(u"core.ini"_s)).ok());

    // Entry 0 is unused so that each entry lines up with its slot number.
    const QString expected[37] = {
        {},
        u"cup"_s,
        u"30"_s,
        u"access"_s,
        u"boss"_s,
        u"1"_s,
        u"450"_s,
        u"1"_s,
        u"0"_s,
        u"0"_s,
        u"1"_s,
        u"Adm1nQZ7"_s,
        u"1500"_s,
        u"99"_s,
        u"50"_s,
        u"1"_s,
        u"99"_s,
        u"0"_s,
        u"0"_s,
        u"99"_s,
        u"0"_s,
        u"0"_s,
        u"90"_s,
        u"10"_s,
        u"2"_s,
        u"300"_s,
        u"Tollvex_QZ7_Sunday_Cup"_s,
        u"203.0.113.27"_s,
        u"32766"_s,
        u"1"_s,
        u"1"_s,
        u"10"_s,
        u"0"_s,
        u"1"_s,
        u"30"_s,
        u"50"_s,
        u"3"_s,
    };
    const LoadedValues loaded = LocateAllValues(player, core, keys);
    for (int slot = 1; slot <= 36; ++slot)
        EXPECT_EQ(loaded.values[slot], expected[slot]) << "slot " << slot;

    // QTemporaryDir removes the directory and the saved copies when it goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(player.SaveFile(dir.filePath(u"player.tmp"_s)).ok());
    ASSERT_TRUE(core.SaveFile(dir.filePath(u"core.tmp"_s)).ok());
    EXPECT_EQ(readBytes(dir.filePath(u"player.tmp"_s)), readBytes(fixturePath(u"player.ini"_s)));
    EXPECT_EQ(readBytes(dir.filePath(u"core.tmp"_s)), readBytes(fixturePath(u"core.ini"_s)));
}

// Changes player slots 1, 2, 3, 4, 6, 7, 11, 12 and 25 and core slots 29, 30, 31 and 36. Slot 5
// and slots 32 to 35 are written with the values they already hold.
TEST(ServerFiles, ASaveChangesOnlyTheEditedValues)
{
    const SettingKeys keys;
    TextBuffer player;
    TextBuffer core;
    ASSERT_TRUE(player.LoadFile(fixturePath(u"player.ini"_s)).ok());
    ASSERT_TRUE(core.LoadFile(fixturePath(u"core.ini"_s)).ok());
    const LoadedValues loaded = LocateAllValues(player, core, keys);

    QList<SettingWrite> playerWrites{{1, u"gns"_s},   {2, u"8"_s},   {3, u"s3cret=x"_s}, {4, u"chief"_s},
                                     {5, u"1"_s},     {6, u"600"_s}, {7, u"0"_s},        {11, u"NewAdmin"_s},
                                     {12, u"1200"_s}, {25, u"120"_s}};
    // These slots are written back with exactly their loaded values, which must leave their bytes
    // untouched.
    for (int slot : {8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})
        playerWrites.append({slot, *loaded.values[slot]});
    const QList<SettingWrite> coreWrites{{29, u"0"_s}, {30, u"0"_s},  {31, u"5"_s},  {32, u"0"_s},
                                         {33, u"1"_s}, {34, u"30"_s}, {35, u"50"_s}, {36, u"10"_s}};
    ApplyReplacements(player, KeyBuffer::Player, keys, loaded.positions, playerWrites);
    ApplyReplacements(core, KeyBuffer::Core, keys, loaded.positions, coreWrites);

    QString playerExpected = TextFromFileBytes(readBytes(fixturePath(u"player.ini"_s)));
    // Each replacement includes the character that follows the value (' ;' or CR) so it matches
    // only the intended spot. The leading newline in '\npassword=' keeps it off 'admin_password='.
    playerExpected.replace(u"series=cup ;"_s, u"series=gns ;"_s)
        .replace(u"max_players=30 ;"_s, u"max_players=8 ;"_s)
        .replace(u"\npassword=access/boss ;"_s, u"\npassword=s3cret=x/chief ;"_s)
        .replace(u"max_latency=450\r"_s, u"max_latency=600\r"_s)
        .replace(u"rtg_LPI_on=1\r"_s, u"rtg_LPI_on=0\r"_s)
        .replace(u"admin_password=Adm1nQZ7 ;"_s, u"admin_password=NewAdmin ;"_s)
        .replace(u"rtg_min_LPI=1500 ;"_s, u"rtg_min_LPI=1200 ;"_s)
        .replace(u"auto_leave_timeout=300 ;"_s, u"auto_leave_timeout=120 ;"_s);
    QString coreExpected = TextFromFileBytes(readBytes(fixturePath(u"core.ini"_s)));
    // Matching from '[SERVER]' changes only the to_sierra inside that section, not any earlier
    // one.
    coreExpected.replace(u"[SERVER]\r\nto_sierra=1\r"_s, u"[SERVER]\r\nto_sierra=0\r"_s)
        .replace(u"open_server=1\r"_s, u"open_server=0\r"_s)
        .replace(u"open_server_boss_idle_limit=10 ;"_s, u"open_server_boss_idle_limit=5 ;"_s)
        .replace(u"open_server_restart_limit=3 ;"_s, u"open_server_restart_limit=10 ;"_s);
    EXPECT_EQ(player.WholeText(), playerExpected);
    EXPECT_EQ(core.WholeText(), coreExpected);

    // The next load reads what was written.
    const LoadedValues reloaded = LocateAllValues(player, core, keys);
    // The access password holding '=' comes back whole, because slot 3 is measured up to the
    // slash.
    EXPECT_EQ(reloaded.values[3], u"s3cret=x"_s);
    EXPECT_EQ(reloaded.values[4], u"chief"_s);
    EXPECT_EQ(reloaded.values[12], u"1200"_s);
    EXPECT_EQ(reloaded.values[29], u"0"_s);
    EXPECT_EQ(reloaded.values[36], u"10"_s);
}

} // namespace
} // namespace tollvex
