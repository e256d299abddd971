// The settings as a value and their rules, without any window.
#include "client/settings/setting_rules.h"
#include "client/settings/settings_values.h"
#include "tests/support/editing_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::fixturePath;
using testing::readBytes;
using testing::writeBytes;

// Raw bytes of the four server files in the order player, core, invite, muzzle. Tests index arrays
// built in this order by the value of ServerFile, so the two orders must match.
struct FileBytes {
    QByteArray player;
    QByteArray core;
    QByteArray invite;
    QByteArray muzzle;
};

// Player and core come from the fixtures. The list files are small inline texts with CR LF line
// ends, which the settings show with LF.
FileBytes fixtureFiles()
{
    return {readBytes(fixturePath(u"player.ini"_s)), readBytes(fixturePath(u"core.ini"_s)),
            "alice\r\nbob\r\n"_ba, "troll\r\n"_ba};
}

// 'cup' is listed twice on purpose. The refusal for an unknown series lists the catalogue as
// given, duplicate included.
QList<SeriesEntry> catalogue()
{
    return {
        {u"cup"_s, u"Winston Cup"_s}, {u"gns"_s, u"Busch Grand National"_s}, {u"cup"_s, u"Winston Cup"_s}};
}

// Builds a LoadedSettings the way a load would leave it: both buffers from raw bytes, both list
// files loaded from disk, the series codes and names in catalogue order, and complete set. The
// temporary directory is deleted when this returns, so invite and muzzle must already hold their
// contents after load.
LoadedSettings loadedFrom(const FileBytes& files)
{
    LoadedSettings loaded;
    loaded.RichTextBox1 = TextBuffer::FromFileBytes(files.player);
    loaded.RichTextBox2 = TextBuffer::FromFileBytes(files.core);
    QTemporaryDir dir;
    const QString invite = dir.filePath(u"invite.txt"_s);
    const QString muzzle = dir.filePath(u"muzzle.txt"_s);
    writeBytes(invite, files.invite);
    writeBytes(muzzle, files.muzzle);
    // EXPECT outside a TEST body still records the failure against whichever test called this
    // helper.
    EXPECT_TRUE(loaded.invite.load(invite).ok());
    EXPECT_TRUE(loaded.muzzle.load(muzzle).ok());
    for (const SeriesEntry& entry : catalogue()) {
        loaded.SeriesCodes.append(entry.code);
        loaded.SeriesNames.append(entry.displayText);
    }
    loaded.complete = true;
    return loaded;
}

// The first field appears in refusals as 'Server QZ 7'. The fourth, 40, is the max_players written
// once the access password is blank.
ServerContext server()
{
    // The fixture's player limit is 30 with an access password set.
    return ServerContext{u"7"_s, {}, u"30"_s, u"40"_s, nullptr};
}

// Reads the settings and prints the error message if the read fails. A failed read yields default
// settings so the caller's own checks report what went wrong.
ServerSettings read(LoadedSettings& loaded)
{
    const SettingKeys keys;
    Result<ServerSettings> settings = ReadServerSettings(loaded, keys, server());
    EXPECT_TRUE(settings.ok()) << (settings ? std::string() : settings.error().message.toStdString());
    return settings ? settings.value() : ServerSettings{};
}

// Planned files are stored in an array indexed by the enum value of ServerFile.
QByteArray bytesOf(const ServerFiles& files, ServerFile file)
{
    return files.bytes[static_cast<std::size_t>(file)];
}

// Every slot from 1 to 36 has an entry. That entry is found again by its name in any letter case,
// and by its widget when it has one. A clamp's upper bound must fit in the typing limit, so a high
// of 800 needs a limit of at least 3 characters.
TEST(SettingTable, NamesWidgetsAndKeysAreUnique)
{
    const QList<SettingEntry>& table = SettingTable();
    for (int slot = 1; slot <= 36; ++slot) {
        const SettingEntry* entry = SettingForSlot(slot);
        ASSERT_NE(entry, nullptr) << slot;
        EXPECT_EQ(SettingNamed(entry->name), entry) << slot;
        EXPECT_EQ(SettingNamed(entry->name.toUpper()), entry) << slot;
        if (!entry->widget.isEmpty()) {
            EXPECT_EQ(SettingForWidget(entry->widget), entry) << slot;
        }
        if (entry->clamp) {
            EXPECT_LE(QString::number(entry->clamp->high).size(), entry->typingLimit) << slot;
        }
    }
    EXPECT_EQ(table.size(), 38);
    // Slot 4 is named boss_password, the part of the password line behind the slash.
    EXPECT_EQ(SettingNamed(u"boss_password"), SettingForSlot(4));
    EXPECT_EQ(SettingNamed(u"invite")->kind, SettingKind::ListFile);
    // List entries and key entries both report their file through FileOf; to_sierra belongs to
    // core.ini.
    EXPECT_EQ(FileOf(*SettingNamed(u"muzzle")), u"muzzle.txt"_s);
    EXPECT_EQ(FileOf(*SettingNamed(u"to_sierra")), u"core.ini"_s);
    EXPECT_EQ(SettingNamed(u"no_such_key"), nullptr);
}

// The fixture values as SettingValue shows them. The list files read as text with LF line ends,
// even though their bytes hold CR LF.
TEST(ServerSettings, ReadsEveryValueAsTheFieldsShowIt)
{
    LoadedSettings loaded = loadedFrom(fixtureFiles());
    const ServerSettings settings = read(loaded);
    const std::pair<const char16_t*, const char16_t*> expected[] = {
        {u"series", u"cup"},
        {u"max_players", u"30"},
        {u"password", u"access"},
        {u"boss_password", u"boss"},
        {u"latency_limit_enabled", u"1"},
        {u"max_latency", u"450"},
        {u"rtg_LPI_on", u"1"},
        {u"LapFormat", u"0"},
        {u"dateFormat", u"1"},
        {u"admin_password", u"Adm1nQZ7"},
        {u"rtg_min_LPI", u"1500"},
        {u"rtg_SW_on", u"2"},
        {u"server_name", u"Tollvex_QZ7_Sunday_Cup"},
        {u"net_server_port", u"32766"},
        {u"to_sierra", u"1"},
        {u"open_server_race_percent_limit", u"50"},
        {u"invite", u"alice\nbob\n"},
        {u"muzzle", u"troll\n"},
    };
    for (const auto& [name, value] : expected) {
        const SettingEntry* entry = SettingNamed(QStringView(name));
        ASSERT_NE(entry, nullptr) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(SettingValue(settings, *entry), QString::fromUtf16(value))
            << QString::fromUtf16(name).toStdString();
    }
    // The series name is taken from the catalogue entry whose code matches the loaded 'cup'.
    EXPECT_EQ(settings.seriesName, u"Winston Cup"_s);
    // Reading the settings also records value positions in loaded, which PlannedFiles later writes
    // by.
    EXPECT_TRUE(loaded.positions.located(36));
}

// Max_latency below 100 or with no digits shows as 100 rather than failing. Check boxes accept
// only 0, 1 or 2, and options only 0 or 1, with an empty option read as 0. A refusal is a BadValue
// naming the key and the server. A key missing from the file just has no value.
TEST(ServerSettings, LoadRulesOfValues)
{
    struct Row {
        const char* name;
        QByteArray player;
        QByteArray core;
        std::optional<QString> value; // of `key`, none when the read must fail
        const char16_t* key;
        const char16_t* errorPart;
    };
    const Row rows[] = {
        {"a latency below 100 shows as 100", "\nmax_latency=050\n"_ba, {}, u"100"_s, u"max_latency", nullptr},
        {"a latency without digits shows as 100",
         "\nmax_latency=\n"_ba,
         {},
         u"100"_s,
         u"max_latency",
         nullptr},
        {"a check box of 3 is refused", "\nrtg_LPI_on=3\n"_ba, {}, std::nullopt, u"rtg_LPI_on", u"0, 1 or 2"},
        {"a check box of a letter is refused",
         "\nrtg_RC_on=x\n"_ba,
         {},
         std::nullopt,
         u"rtg_RC_on",
         u"0, 1 or 2"},
        {"an empty option is the first", "\nLapFormat=\n"_ba, {}, u"0"_s, u"LapFormat", nullptr},
        {"an option of 2 is refused",
         {},
         "\n[SERVER]\nto_sierra=2\n"_ba,
         std::nullopt,
         u"to_sierra",
         u"0 or 1"},
        {"a key the file lacks has no value", "\nLapFormat=1\n"_ba, {}, std::nullopt, u"dateFormat", nullptr},
        {"a series missing from the catalogue keeps its code",
         "\nseries=zzz \n"_ba,
         {},
         u"zzz"_s,
         u"series",
         nullptr},
    };
    for (const Row& row : rows) {
        // Each row starts from fresh loaded settings with empty list files.
        LoadedSettings loaded = loadedFrom({row.player, row.core, {}, {}});
        const SettingKeys keys;
        const Result<ServerSettings> settings = ReadServerSettings(loaded, keys, server());
        const SettingEntry* entry = SettingNamed(QStringView(row.key));
        if (row.errorPart) {
            ASSERT_FALSE(settings.ok()) << row.name;
            EXPECT_EQ(settings.error().kind, ErrorKind::BadValue) << row.name;
            EXPECT_TRUE(settings.error().message.contains(QString::fromUtf16(row.errorPart))) << row.name;
            EXPECT_TRUE(settings.error().message.contains(u" key "_s + entry->name + u","_s)) << row.name;
            EXPECT_TRUE(settings.error().message.contains(u"Server QZ 7"_s)) << row.name;
            continue;
        }
        ASSERT_TRUE(settings.ok()) << row.name;
        EXPECT_EQ(SettingValue(settings.value(), *entry), row.value) << row.name;
        if (entry->kind == SettingKind::Series) {
            // A code not in the catalogue keeps its code but gets no series name.
            EXPECT_TRUE(settings.value().seriesName.isEmpty()) << row.name;
        }
    }
}

// With nothing changed, every planned file equals the loaded bytes, max_players included. That
// value is derived from the access password, and the fixture's 30 matches the ServerContext value
// for a set password.
TEST(ServerSettings, UnchangedValuesGiveTheLoadedBytes)
{
    const FileBytes files = fixtureFiles();
    LoadedSettings loaded = loadedFrom(files);
    const ServerSettings settings = read(loaded);
    const SettingKeys keys;
    const ServerFiles planned = PlannedFiles(settings, loaded, keys, server());
    EXPECT_EQ(bytesOf(planned, ServerFile::Player), files.player);
    EXPECT_EQ(bytesOf(planned, ServerFile::Core), files.core);
    EXPECT_EQ(bytesOf(planned, ServerFile::Invite), files.invite);
    EXPECT_EQ(bytesOf(planned, ServerFile::Muzzle), files.muzzle);
}

// A new value for every setting that is saved: each changes exactly its own value's bytes, and
// a new load reads it back with every other value as before.
TEST(ServerSettings, EachChangedValueChangesExactlyItsBytes)
{
    const FileBytes files = fixtureFiles();
    const SettingKeys keys;
    // Each entry starts from a fresh load and read, so changes never pile up across entries.
    for (const SettingEntry& entry : SettingTable()) {
        if (entry.slot == 2 || entry.kind == SettingKind::AddressText)
            continue; // never written from a value
        const QString name = entry.name;
        LoadedSettings loaded = loadedFrom(files);
        ServerSettings settings = read(loaded);
        const QString old = SettingValue(settings, entry).value_or(QString());
        QString now;
        switch (entry.kind) {
        case SettingKind::Series:
            now = u"gns"_s;
            break;
        case SettingKind::Number:
            // A clamped number takes its low bound plus one, a value its range accepts, for
            // example 101 for a range of 100 to 800. An unclamped number switches between 7 and 8
            // so it differs from the old value.
            now = entry.clamp ? QString::number(entry.clamp->low + 1) : old == u"7"_s ? u"8"_s : u"7"_s;
            break;
        case SettingKind::Password:
            // The non-ASCII letter checks that FileBytesFromText writes it and a reload reads it
            // back unchanged.
            now = u"Nëw-Pw"_s;
            break;
        case SettingKind::CheckBox:
            now = old == u"1"_s ? u"0"_s : u"1"_s;
            break;
        case SettingKind::OptionPair:
            now = old == u"1"_s ? u"0"_s : u"1"_s;
            break;
        case SettingKind::ListFile:
            // The added line must appear in the file as 'carol' followed by CR LF, as the byte
            // check below expects.
            now = old + u"carol\n"_s;
            break;
        case SettingKind::AddressText:
            break;
        }
        SetSettingValue(settings, entry, now);
        const ServerFiles planned = PlannedFiles(settings, loaded, keys, server());

        // List entries choose their file by name; key entries choose it by their key's buffer.
        const ServerFile changedFile = entry.kind == SettingKind::ListFile
                                           ? (name == u"invite"_s ? ServerFile::Invite : ServerFile::Muzzle)
                                       : entry.key.buffer == KeyBuffer::Core ? ServerFile::Core
                                                                             : ServerFile::Player;
        const FileBytes before = files;
        // Built in FileBytes order so that it can be indexed by the value of ServerFile.
        const QByteArray originals[] = {before.player, before.core, before.invite, before.muzzle};
        for (ServerFile file : AllServerFiles) {
            const QByteArray original = originals[static_cast<std::size_t>(file)];
            if (file != changedFile) {
                EXPECT_EQ(bytesOf(planned, file), original) << name.toStdString();
                continue;
            }
            if (entry.kind == SettingKind::ListFile) {
                EXPECT_EQ(bytesOf(planned, file), original + "carol\r\n") << name.toStdString();
                continue;
            }
            // The value's own characters, as the load measured them, and nothing else.
            const int start = loaded.positions.ValueStart[entry.slot];
            const int length = loaded.positions.ValueLength[entry.slot];
            const QByteArray expected =
                original.left(start) + FileBytesFromText(now) + original.mid(start + length);
            EXPECT_EQ(bytesOf(planned, file), expected) << name.toStdString();
        }

        FileBytes after{bytesOf(planned, ServerFile::Player), bytesOf(planned, ServerFile::Core),
                        bytesOf(planned, ServerFile::Invite), bytesOf(planned, ServerFile::Muzzle)};
        // Reloading the planned bytes must return every setting as set, the changed one included,
        // so one edit disturbs no other value's position.
        LoadedSettings reloaded = loadedFrom(after);
        const ServerSettings again = read(reloaded);
        for (const SettingEntry& other : SettingTable())
            EXPECT_EQ(SettingValue(again, other), SettingValue(settings, other)) << name.toStdString();
    }
}

// Clearing the access password makes the save write max_players as 40, the no-password limit from
// ServerContext. The slash before the boss password stays in place.
TEST(ServerSettings, PlayerLimitFollowsTheAccessPassword)
{
    LoadedSettings loaded = loadedFrom(fixtureFiles());
    ServerSettings settings = read(loaded);
    SetSettingValue(settings, *SettingNamed(u"password"), QString());
    const SettingKeys keys;
    const QByteArray player = bytesOf(PlannedFiles(settings, loaded, keys, server()), ServerFile::Player);
    EXPECT_TRUE(player.contains("max_players=40 ;"));
    EXPECT_TRUE(player.contains("password=/boss ;"));
}

// Returns the slot of a blank boss or admin password, or nullopt when neither is blank; a blank
// access password is allowed. With both blank, slot 4 is reported before slot 11.
TEST(ServerSettings, BlankBossOrAdminPasswordIsFound)
{
    LoadedSettings loaded = loadedFrom(fixtureFiles());
    ServerSettings settings = read(loaded);
    EXPECT_EQ(BlankRequiredPassword(settings, loaded.positions), std::nullopt);
    SetSettingValue(settings, *SettingNamed(u"password"), QString());
    EXPECT_EQ(BlankRequiredPassword(settings, loaded.positions), std::nullopt);
    SetSettingValue(settings, *SettingNamed(u"admin_password"), QString());
    EXPECT_EQ(BlankRequiredPassword(settings, loaded.positions), 11);
    SetSettingValue(settings, *SettingNamed(u"boss_password"), QString());
    EXPECT_EQ(BlankRequiredPassword(settings, loaded.positions), 4);
}

// flag becomes the first FieldConditions value. The rows show that 'n' and an empty flag refuse
// changes to the open-server options, while the default 'y' permits them.
struct RuleRow {
    const char16_t* key;
    QString text;
    const char16_t* refusal; // part of the message; nullptr when accepted
    const char* flag = "y";
};

TEST(SettingRules, AcceptsWhatThePanelAccepts)
{
    LoadedSettings loaded = loadedFrom(fixtureFiles());
    const ServerSettings settings = read(loaded);
    // Numbers are checked for digits, then typing length, then range, so '0450' is refused for
    // length although 450 lies in range. An empty number passes for rtg_RC_min (0 to 10) and
    // open_server_boss_idle_limit, but not for max_latency (100 to 800). A value equal to the
    // current one passes the field-state and permission checks.
    const RuleRow rows[] = {
        // Numbers: digits only, no more than typing enters, inside the range the field is brought into.
        {u"max_latency", u"100"_s, nullptr},
        {u"max_latency", u"800"_s, nullptr},
        {u"max_latency", u"99"_s, u"max_latency must be a number from 100 to 800."},
        {u"max_latency", u"801"_s, u"from 100 to 800"},
        {u"max_latency", u""_s, u"from 100 to 800"},
        {u"max_latency", u"4a0"_s, u"max_latency takes digits only."},
        {u"max_latency", u"-5"_s, u"digits only"},
        {u"max_latency", u"0450"_s, u"max_latency takes at most 3 characters."},
        {u"rtg_RC_min", u"0"_s, nullptr},
        {u"rtg_RC_min", u""_s, nullptr}, // the panel leaves an empty field of this range alone
        {u"rtg_RC_min", u"11"_s, u"from 0 to 10"},
        {u"rtg_RC_max", u"010"_s, u"at most 2"},
        {u"auto_leave_timeout", u"0"_s, u"from 1 to 999"},
        {u"open_server_boss_idle_limit", u"999"_s, nullptr},
        {u"open_server_boss_idle_limit", u""_s, nullptr},
        {u"open_server_boss_idle_limit", u"1000"_s, u"at most 3"},
        {u"open_server_race_percent_limit", u"101"_s, u"from 1 to 100"},
        // Passwords: no space, "/" or character the files cannot store; boss and admin never blank.
        {u"password", u""_s, nullptr},
        {u"password", u"Zz9!#é"_s, nullptr},
        {u"password", u"a b"_s, u"cannot hold a space"},
        {u"boss_password", u"a/b"_s, u"boss_password cannot hold a space, a \"/\""},
        {u"boss_password", u""_s, u"boss_password cannot be blank"},
        {u"admin_password", u""_s, u"admin_password cannot be blank"},
        {u"admin_password", u"\u0100"_s, u"cannot store"},
        {u"admin_password", u"123456789012"_s, nullptr},
        {u"admin_password", u"1234567890123"_s, u"at most 12"},
        // Check boxes and options.
        {u"rtg_LPI_on", u"0"_s, nullptr},
        {u"rtg_LPI_on", u"2"_s, nullptr},
        {u"rtg_LPI_on", u"3"_s, u"rtg_LPI_on must be 0 (off), 1 (on) or 2 (greyed)."},
        {u"disable_chat_filter", u""_s, u"0 (off), 1 (on) or 2"},
        {u"disable_chat_filter", u"01"_s, u"0 (off), 1 (on) or 2"},
        {u"LapFormat", u"1"_s, nullptr},
        {u"LapFormat", u"2"_s, u"LapFormat must be 0 or 1."},
        {u"to_sierra", u""_s, u"must be 0 or 1"},
        // The series, by code or by name; the lists.
        {u"series", u"gns"_s, nullptr},
        {u"series", u"busch grand national"_s, nullptr},
        {u"series", u"xyz"_s, u"series: \"xyz\" is not a series of this server. It offers: cup, gns, cup."},
        {u"invite", u"a\nb"_s, nullptr},
        {u"invite", u"\u0100"_s, u"invite holds a character that the game's files cannot store."},
        // Field states: the panel's rules with the settings as they are.
        {u"rtg_SS_min", u"5"_s, u"rtg_SS_min can be changed only while rtg_LPI_on and rtg_SS_on are 1."},
        {u"rtg_SW_max", u"5"_s, u"rtg_SW_on are 1"}, // greyed is not on
        {u"rtg_SS_min", u"0"_s, nullptr},            // unchanged: nothing to refuse
        {u"open_server", u"0"_s, nullptr},
        {u"open_server", u"0"_s,
         u"open_server cannot be changed: this server is not permitted the open-server", "n"},
        {u"open_server_restart_limit", u"5"_s, u"not permitted the open-server options", ""},
        {u"open_server_restart_limit", u"3"_s, nullptr, "n"},
        // Never changed by the panel.
        {u"max_players", u"12"_s, u"max_players is set from the access password"},
        {u"latency_limit_enabled", u"0"_s, u"latency_limit_enabled cannot be changed in the settings panel."},
        {u"addr", u"10.0.0.1"_s, u"addr is only shown in the connection address"},
    };
    for (const RuleRow& row : rows) {
        const QString what = QString::fromUtf16(row.key) + u"="_s + row.text;
        const SettingEntry* entry = SettingNamed(QStringView(row.key));
        ASSERT_NE(entry, nullptr) << what.toStdString();
        // The catalogue travels with the conditions, so a series may be given by code or by its
        // name in any letter case.
        const FieldConditions conditions{QString::fromLatin1(row.flag), catalogue()};
        const Status checked = CheckSettingValue(*entry, row.text, settings, conditions);
        if (!row.refusal) {
            EXPECT_TRUE(checked.ok()) << what.toStdString() << ": "
                                      << (checked ? std::string() : checked.error().message.toStdString());
            continue;
        }
        ASSERT_FALSE(checked.ok()) << what.toStdString();
        EXPECT_EQ(checked.error().kind, ErrorKind::BadValue) << what.toStdString();
        EXPECT_TRUE(checked.error().message.contains(QString::fromUtf16(row.refusal)))
            << what.toStdString() << ": " << checked.error().message.toStdString();
    }
}

// Changes in one request are checked against each other. A box set in the same request decides
// whether its dependent fields may change, whatever the order of the list. Any refused change
// makes the whole result an error, with no change applied.
TEST(SettingRules, ChangesAreCheckedTogetherAndAllOrNothing)
{
    LoadedSettings loaded = loadedFrom(fixtureFiles());
    const ServerSettings settings = read(loaded);
    const FieldConditions conditions{u"y"_s, catalogue()};

    // A box switched on in the same request enables its fields, in either order.
    const Result<ServerSettings> enabled = ApplySettingChanges(
        settings,
        {{u"rtg_ss_min"_s, u"5"_s}, {u"rtg_SS_on"_s, u"1"_s}, {u"series"_s, u"Busch Grand National"_s}},
        conditions);
    ASSERT_TRUE(enabled.ok()) << enabled.error().message.toStdString();
    // Values read back by slot: 17 holds the new 5 and 18 the box set to 1. The series given by
    // name is stored as code gns, with its name set from the catalogue.
    EXPECT_EQ(enabled.value().value(17), u"5"_s);
    EXPECT_EQ(enabled.value().value(18), u"1"_s);
    EXPECT_EQ(enabled.value().value(1), u"gns"_s);
    EXPECT_EQ(enabled.value().seriesName, u"Busch Grand National"_s);

    // Switching the LPI box off in the same request disables the rating fields.
    const Result<ServerSettings> disabled =
        ApplySettingChanges(settings, {{u"rtg_RC_min"_s, u"5"_s}, {u"rtg_LPI_on"_s, u"0"_s}}, conditions);
    ASSERT_FALSE(disabled.ok());
    EXPECT_TRUE(disabled.error().message.contains(u"rtg_RC_min can be changed only while"_s));

    // The unknown name fails the whole request, so even the valid max_latency change is not
    // returned.
    const Result<ServerSettings> unknown =
        ApplySettingChanges(settings, {{u"max_latency"_s, u"200"_s}, {u"no_such"_s, u"1"_s}}, conditions);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().kind, ErrorKind::BadValue);
    EXPECT_EQ(unknown.error().message, u"no_such is not a setting of the settings panel."_s);

    // This player file lacks dateFormat, so the read records no position for it and setting it is
    // refused by name.
    LoadedSettings sparse = loadedFrom({"\nLapFormat=1\n"_ba, {}, {}, {}});
    const Result<ServerSettings> missing =
        ApplySettingChanges(read(sparse), {{u"dateFormat"_s, u"1"_s}}, conditions);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message,
              u"The server's player.ini holds no key dateFormat, so it cannot be set."_s);
}

} // namespace
} // namespace tollvex
