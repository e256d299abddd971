/*
 * Builds, once, the constant table that ties each server setting to its key in player.ini or
 * core.ini, its panel control and its field rules, and answers lookups into it. buildTable turns a
 * compact list of rows into SettingEntry values for slots 1 to 36, then appends the two list files
 * with slot 0. SettingTable keeps the result in a function-local static, so every lookup and every
 * pointer it returns refer to the same entries for the life of the program. The lookups are linear
 * scans that return the first match.
 */
#include "setting_table.h"

#include <utility>

namespace tollvex {

namespace {

// A value of exactly `width` characters after its key, with a null terminator meaning none.
ValueMeasure fixedWidth(int width)
{
    return ValueMeasure{width, QChar()};
}

// A value that runs from its key up to `terminator`, with width 0 meaning no fixed length.
ValueMeasure upTo(char16_t terminator)
{
    return ValueMeasure{0, QChar(terminator)};
}

// "rtg_LPI_on=" gives "rtg_LPI_on"; a key without a trailing "=", such as slot 4's, stays whole.
QString nameOf(const QString& keyText)
{
    return keyText.endsWith(QLatin1Char('=')) ? keyText.chopped(1) : keyText;
}

// The columns of one row, in the order the table below lists them.
struct Row {
    int slot;
    const char* key;
    KeyBuffer buffer;
    ValueMeasure measure;
    SettingKind kind;
    const char* widget;
    // The columns from here on may be left out of a row: it is then Always enabled, unclamped,
    // with no typing limit or switch box, searched from position one.
    int typingLimit = 0;
    std::optional<RangeClamp> clamp = std::nullopt;
    EnabledWhen enabledWhen = EnabledWhen::Always;
    int switchSlot = 0;
    SearchFrom searchFrom = SearchFrom::PositionOne;
};

QList<SettingEntry> buildTable()
{
    using K = SettingKind;
    using E = EnabledWhen;
    const KeyBuffer player = KeyBuffer::Player;
    const KeyBuffer core = KeyBuffer::Core;
    // Most numbers, passwords and the series code end at the next space; the access password ends
    // at "/" instead, where the boss password follows it.
    const ValueMeasure word = upTo(u' ');
    // Rows must stay in slot order 1 to 36: the header promises slot order and the rename below
    // reaches slot 4 by list index 3.
    const Row rows[] = {
        {1, "series=", player, word, K::Series, "ListSerie"},
        // Hidden; the save writes the server's player limit that the access password calls for.
        {2, "max_players=", player, fixedWidth(2), K::Number, "Text_MP", 2, RangeClamp{1, 42}, E::Never},
        {3, "password=", player, upTo(u'/'), K::Password, "Text_PWacess", 12, std::nullopt, E::Always, 0,
         SearchFrom::AutoExportStandings},
        {4, "sert au PW boss", player, word, K::Password, "Text_PWboss", 12, std::nullopt, E::Always, 0,
         SearchFrom::BehindPassword},
        // Hidden: the customer cannot change it.
        {5, "latency_limit_enabled=", player, fixedWidth(1), K::CheckBox, "Check_Latency", 0, std::nullopt,
         E::Never},
        {6, "max_latency=", player, fixedWidth(3), K::Number, "Text_Latency", 3, RangeClamp{100, 800},
         E::LatencyChecked},
        {7, "rtg_LPI_on=", player, fixedWidth(1), K::CheckBox, "Check_LPI"},
        {8, "disable_chat_filter=", player, fixedWidth(1), K::CheckBox, "Check_chatfilter"},
        {9, "LapFormat=", player, fixedWidth(1), K::OptionPair, "Option_LapFormat"},
        {10, "dateFormat=", player, fixedWidth(1), K::OptionPair, "OptionDateformat"},
        {11, "admin_password=", player, word, K::Password, "Text_PWadmin", 12},
        {12, "rtg_min_LPI=", player, word, K::Number, "rtg_min_LPI", 3, RangeClamp{1, 255}, E::LpiChecked},
        {13, "rtg_RC_max=", player, word, K::Number, "rtg_RC_max", 2, RangeClamp{0, 10}, E::RatingChecked,
         15},
        {14, "rtg_RC_min=", player, word, K::Number, "rtg_RC_min", 2, RangeClamp{0, 10}, E::RatingChecked,
         15},
        {15, "rtg_RC_on=", player, fixedWidth(1), K::CheckBox, "rtg_RC_on", 0, std::nullopt, E::LpiChecked},
        {16, "rtg_SS_max=", player, word, K::Number, "rtg_SS_max", 2, RangeClamp{0, 10}, E::RatingChecked,
         18},
        {17, "rtg_SS_min=", player, word, K::Number, "rtg_SS_min", 2, RangeClamp{0, 10}, E::RatingChecked,
         18},
        {18, "rtg_SS_on=", player, fixedWidth(1), K::CheckBox, "rtg_SS_on", 0, std::nullopt, E::LpiChecked},
        {19, "rtg_ST_max=", player, word, K::Number, "rtg_ST_max", 2, RangeClamp{0, 10}, E::RatingChecked,
         21},
        {20, "rtg_ST_min=", player, word, K::Number, "rtg_ST_min", 2, RangeClamp{0, 10}, E::RatingChecked,
         21},
        {21, "rtg_ST_on=", player, fixedWidth(1), K::CheckBox, "rtg_ST_on", 0, std::nullopt, E::LpiChecked},
        {22, "rtg_SW_max=", player, word, K::Number, "rtg_SW_max", 2, RangeClamp{0, 10}, E::RatingChecked,
         24},
        {23, "rtg_SW_min=", player, word, K::Number, "rtg_SW_min", 2, RangeClamp{0, 10}, E::RatingChecked,
         24},
        {24, "rtg_SW_on=", player, fixedWidth(1), K::CheckBox, "rtg_SW_on", 0, std::nullopt, E::LpiChecked},
        {25, "auto_leave_timeout=", player, word, K::Number, "Leave_Timeout", 3, RangeClamp{1, 999}},
        // Read for the connection address only.
        {26, "server_name=", player, word, K::AddressText, "", 0, std::nullopt, E::Never},
        {27, "addr=", player, word, K::AddressText, "", 0, std::nullopt, E::Never},
        {28, "net_server_port=", core, fixedWidth(5), K::AddressText, "", 0, std::nullopt, E::Never},
        {29, "to_sierra=", core, fixedWidth(1), K::OptionPair, "OptionSierra", 0, std::nullopt, E::Always, 0,
         SearchFrom::ServerSection},
        {30, "open_server=", core, fixedWidth(1), K::CheckBox, "open_server", 0, std::nullopt,
         E::OpenServerAllowed},
        {31, "open_server_boss_idle_limit=", core, word, K::Number, "boss_idle_limit", 3, std::nullopt,
         E::OpenServerOn},
        {32, "open_server_disable_boss_commands=", core, fixedWidth(1), K::CheckBox, "disable_boss_commands",
         0, std::nullopt, E::OpenServerOn},
        {33, "open_server_disable_cancel_weekend=", core, fixedWidth(1), K::CheckBox,
         "disable_cancel_weekend", 0, std::nullopt, E::OpenServerOn},
        {34, "open_server_practice_length_limit=", core, word, K::Number, "practice_length_limit", 3,
         std::nullopt, E::OpenServerOn},
        {35, "open_server_race_percent_limit=", core, word, K::Number, "race_percent_limit", 3,
         RangeClamp{1, 100}, E::OpenServerOn},
        {36, "open_server_restart_limit=", core, word, K::Number, "restart_limit", 3, std::nullopt,
         E::OpenServerOn},
    };

    QList<SettingEntry> table;
    for (const Row& row : rows) {
        SettingEntry entry;
        entry.slot = row.slot;
        entry.kind = row.kind;
        entry.widget = QString::fromLatin1(row.widget);
        // The last SettingKey field is false only for the AddressText rows 26 to 28, the kind that
        // is read for the address and never written.
        entry.key = SettingKey{QString::fromLatin1(row.key), row.buffer, row.searchFrom, row.measure,
                               row.kind != K::AddressText};
        entry.name = nameOf(entry.key.text);
        entry.typingLimit = row.typingLimit;
        entry.clamp = row.clamp;
        entry.enabledWhen = row.enabledWhen;
        entry.switchSlot = row.switchSlot;
        // Slots 4 and 11 are the boss and admin passwords; slot 3, the access password, may be
        // left blank.
        entry.blankRefused = row.slot == 4 || row.slot == 11;
        table.append(entry);
    }
    // Behind "password=" the value is the access password, "/" and the boss password, which has
    // no key of its own.
    table[3].name = QStringLiteral("boss_password");
    // The list files get slot 0 and an empty key, so SettingForSlot never returns them and FileOf
    // answers with invite.txt or muzzle.txt.
    for (const auto& [name, widget] : {std::pair{"invite", "BoxInvite"}, std::pair{"muzzle", "BoxMuzzle"}}) {
        SettingEntry entry;
        entry.name = QString::fromLatin1(name);
        entry.kind = K::ListFile;
        entry.widget = QString::fromLatin1(widget);
        entry.listFile = entry.name + QStringLiteral(".txt");
        table.append(entry);
    }
    return table;
}

} // namespace

const QList<SettingEntry>& SettingTable()
{
    // Built on the first call; the language runs this static's initialisation once even when
    // threads race, and the table never changes after, so returned pointers stay valid.
    static const QList<SettingEntry> table = buildTable();
    return table;
}

const SettingEntry* SettingForSlot(int slot)
{
    for (const SettingEntry& entry : SettingTable()) {
        // The slot > 0 test keeps a request for slot 0 from matching a list file.
        if (entry.slot == slot && slot > 0)
            return &entry;
    }
    return nullptr;
}

const SettingEntry* SettingNamed(QStringView name)
{
    for (const SettingEntry& entry : SettingTable()) {
        // "RTG_lpi_on" finds slot 7 and "boss_password" finds slot 4, while "password" is the
        // access password of slot 3.
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

const SettingEntry* SettingForWidget(QStringView widgetName)
{
    for (const SettingEntry& entry : SettingTable()) {
        // Slots 26 to 28 have no control; skipping empty widget names keeps an empty name from
        // matching them. Object names must match in letter case.
        if (!entry.widget.isEmpty() && widgetName == entry.widget)
            return &entry;
    }
    return nullptr;
}

QString FileOf(const SettingEntry& entry)
{
    if (entry.kind == SettingKind::ListFile)
        return entry.listFile;
    // Slots 28 to 36 use the Core buffer and so live in core.ini; every other slot is in
    // player.ini.
    return entry.key.buffer == KeyBuffer::Core ? QStringLiteral("core.ini") : QStringLiteral("player.ini");
}

std::optional<FieldFilter> FilterOf(const SettingEntry& entry)
{
    // Every kind is listed without a default, so compilers that check enum switches flag a new
    // kind left out here.
    switch (entry.kind) {
    case SettingKind::Number:
        return FieldFilter::Numeric;
    case SettingKind::Password:
        return FieldFilter::Password;
    case SettingKind::Series:
    case SettingKind::CheckBox:
    case SettingKind::OptionPair:
    case SettingKind::AddressText:
    case SettingKind::ListFile:
        break;
    }
    return std::nullopt;
}

} // namespace tollvex
