// The panel bound to the setting table: it shows a ServerSettings value and gives it back.
#include "client/settings/setting_rules.h"
#include "tests/support/panel_fixture.h"

namespace tollvex {
namespace {

using namespace Qt::Literals::StringLiterals;

// The bytes mix CRLF ends with lines that have or lack a " ;" suffix. The round-trip test below
// needs the save to reproduce them byte for byte.
const QByteArray Player =
    "; player side\r\nserver_name=QZ7 ;\r\naddr=203.0.113.27 ;\r\nseries=gns ;\r\n"
    "max_players=30 ;\r\nauto_leave_timeout=300 ;\r\nadmin_password=Adm1n ;\r\n"
    "LapFormat=1\r\ndateFormat=0\r\nlatency_limit_enabled=1\r\nmax_latency=450\r\n"
    "disable_chat_filter=2\r\nrtg_LPI_on=1\r\nrtg_min_LPI=15 ;\r\nrtg_RC_on=1\r\n"
    "rtg_RC_min=5 ;\r\nrtg_RC_max=9 ;\r\nrtg_SS_on=0\r\nrtg_SS_min=0 ;\r\nrtg_SS_max=9 ;\r\n"
    "rtg_ST_on=2\r\nrtg_ST_min=1 ;\r\nrtg_ST_max=8 ;\r\nrtg_SW_on=1\r\nrtg_SW_min=2 ;\r\n"
    "rtg_SW_max=7 ;\r\nauto_export_standings=1\r\npassword=access/boss ;\r\n"_ba;
const QByteArray Core = "; core\r\nnet_server_port=32766 ;\r\n[SERVER]\r\nto_sierra=1\r\nopen_server=0\r\n"
                        "open_server_boss_idle_limit=10 ;\r\nopen_server_disable_boss_commands=0\r\n"
                        "open_server_disable_cancel_weekend=1\r\nopen_server_practice_length_limit=30 ;\r\n"
                        "open_server_race_percent_limit=50 ;\r\nopen_server_restart_limit=3 ;\r\n"_ba;

// load() builds LoadedSettings from the two files and a two-entry series list, reads
// ServerSettings from it and shows them in the fixture's panel. A test may call it again to reload
// the same panel.
class PanelValues : public testing::PanelFixture {
protected:
    void load(const QByteArray& player, const QByteArray& core)
    {
        loaded.RichTextBox1 = TextBuffer::FromFileBytes(player);
        loaded.RichTextBox2 = TextBuffer::FromFileBytes(core);
        // Codes and names pair by position, so "series=gns" is shown as "Busch Grand National".
        loaded.SeriesCodes = {u"cup"_s, u"gns"_s};
        loaded.SeriesNames = {u"Winston Cup"_s, u"Busch Grand National"_s};
        loaded.complete = true;
        const SettingKeys keys;
        Result<ServerSettings> read = ReadServerSettings(loaded, keys, server);
        ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
        settings = read.value();
        panel->show(settings, loaded.seriesCatalogue());
    }

    LoadedSettings loaded;
    ServerSettings settings;
    ServerContext server{u"7"_s, {}, u"30"_s, u"40"_s, nullptr};
};

// Reading the panel back must give every table entry's loaded value, and planning a save from it
// must reproduce both files exactly. Changing one field and one option must then alter only the
// matching line in each file.
TEST_F(PanelValues, GivesBackWhatItShowsAndTheSaveChangesNothing)
{
    openServerFlag = u"y"_s;
    load(Player, Core);
    const ServerSettings shown = panel->values();
    for (const SettingEntry& entry : SettingTable())
        EXPECT_EQ(SettingValue(shown, entry), SettingValue(settings, entry)) << entry.name.toStdString();
    EXPECT_EQ(c().ListSerie->currentText(), u"Busch Grand National"_s);
    EXPECT_EQ(shown.seriesName, u"Busch Grand National"_s);
    EXPECT_TRUE(c().Option_LapFormat[1]->isChecked());
    // The file's disable_chat_filter=2 must appear as the greyed state.
    EXPECT_EQ(c().Check_chatfilter->state(), BoxState::Greyed);
    EXPECT_TRUE(c().TextIP->text().startsWith(u"QZ7"_s)) << c().TextIP->text().toStdString();

    const SettingKeys keys;
    const ServerFiles planned = PlannedFiles(shown, loaded, keys, server);
    EXPECT_EQ(planned[ServerFile::Player], Player);
    EXPECT_EQ(planned[ServerFile::Core], Core);

    c().rtg_RC_min->setText(u"6"_s);
    c().OptionSierra[0]->setChecked(true);
    const ServerFiles edited = PlannedFiles(panel->values(), loaded, keys, server);
    EXPECT_EQ(edited[ServerFile::Player], QByteArray(Player).replace("rtg_RC_min=5", "rtg_RC_min=6"));
    EXPECT_EQ(edited[ServerFile::Core], QByteArray(Core).replace("to_sierra=1", "to_sierra=0"));
}

// The fields the panel enables are those the rules of a command line let it change.
TEST_F(PanelValues, EnablesTheFieldsTheModelRulesEnable)
{
    // Both flag values are tried because the open-server fields' enabled state depends on the
    // flag.
    for (const char* flag : {"y", "n"}) {
        openServerFlag = QString::fromLatin1(flag);
        load(Player, Core);
        const FieldConditions conditions{openServerFlag, loaded.seriesCatalogue()};
        for (const SettingEntry& entry : SettingTable()) {
            if (entry.widget.isEmpty() || entry.enabledWhen == EnabledWhen::Never)
                continue;
            // An option pair is looked up by its first button, whose object name carries the "(0)"
            // suffix.
            const QString name =
                entry.kind == SettingKind::OptionPair ? entry.widget + u"(0)"_s : entry.widget;
            const QWidget* control = area->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            EXPECT_EQ(control->isEnabled(), SettingEnabled(entry, settings, conditions))
                << flag << " " << name.toStdString();
        }
    }
}

TEST_F(PanelValues, AValueTheFilesLackLeavesItsFieldAsItWas)
{
    load(Player, Core);
    c().rtg_SW_max->setText(u"4"_s);
    // The second load lacks the rtg_SW_max key. The field must keep the user's edited "4", so
    // showing values does not clear fields for absent ones.
    load(QByteArray(Player).replace("rtg_SW_max=", "rtg_XX_max="), Core);
    EXPECT_EQ(settings.value(22), std::nullopt);
    EXPECT_EQ(c().rtg_SW_max->text(), u"4"_s);
}

} // namespace
} // namespace tollvex
