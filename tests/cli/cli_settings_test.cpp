// tollvex get, set and open --series: the panel's settings and rules without the panel, and the
// same files as the window makes.
#include "tests/support/cli_support.h"

#include "client/settings/panel_controls.h"
#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tollvex::testing {
namespace {

const QString Code = QStringLiteral("Qz-12code");

class CliSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The player limit in the files is the one the directory gives: a save has no reason to write
        // another.
        HostedServer server;
        server.maxPlayersPrivate = QStringLiteral("30");
        sites.sites().addServer(server);
    }

    QString playerIni(int n = 12) { return sites.sites().playerFolder(n) + QStringLiteral("/player.ini"); }
    QString controlFlag(const QString& name)
    {
        return sites.sites().controlSite(12) + QLatin1Char('/') + name;
    }

    CliSites sites;
};

TEST_F(CliSettingsTest, GetShowsThePanelsValuesAndPasswordsOnlyWhenAsked)
{
    ASSERT_TRUE(sites.start());
    const CliRun all = sites.run({QStringLiteral("get"), QStringLiteral("12")}, Code);
    ASSERT_EQ(all.exitCode, 0) << Describe(all);
    const QList<QByteArray> lines = all.out.split('\n');
    for (const char* line : {"series=cup", "max_latency=450", "LapFormat=0", "rtg_SW_on=2", "rtg_RC_min=50",
                             "invite=FriendOne\\nFriendTwo\\n", "muzzle=Loudmouth\\n"})
        EXPECT_TRUE(lines.contains(line)) << line << "\n" << Describe(all);
    EXPECT_FALSE(all.out.contains("Adm1nQZ7")) << Describe(all);
    EXPECT_FALSE(all.out.contains("password")) << Describe(all);

    const CliRun some = sites.run({QStringLiteral("get"), QStringLiteral("12"), QStringLiteral("max_latency"),
                                   QStringLiteral("admin_password"), QStringLiteral("--show-passwords")},
                                  Code);
    ASSERT_EQ(some.exitCode, 0) << Describe(some);
    EXPECT_EQ(some.out, "max_latency=450\nadmin_password=Adm1nQZ7\n");

    const CliRun json =
        sites.run({QStringLiteral("get"), QStringLiteral("12"), QStringLiteral("--json")}, Code);
    ASSERT_EQ(json.exitCode, 0) << Describe(json);
    EXPECT_EQ(
        json.json().value(QStringLiteral("settings")).toObject().value(QStringLiteral("series")).toString(),
        QStringLiteral("cup"));
    EXPECT_TRUE(
        json.json().value(QStringLiteral("hidden")).toArray().contains(QStringLiteral("admin_password")));

    sites.sites().server().clearCommandLog();
    const CliRun unknown =
        sites.run({QStringLiteral("get"), QStringLiteral("12"), QStringLiteral("max_lag")}, Code);
    EXPECT_EQ(unknown.exitCode, 2) << Describe(unknown);
    EXPECT_FALSE(sites.loggedIn(QStringLiteral("qzdata")));
}

TEST_F(CliSettingsTest, SetChangesExactlyTheNamedKeysAndKeepsAHistory)
{
    ASSERT_TRUE(sites.start());
    const auto before = sites.serverFiles(12);
    const QByteArray player = ClientHarness::readFile(playerIni());
    const CliRun run =
        sites.run({QStringLiteral("set"), QStringLiteral("12"), QStringLiteral("admin_password=AdminNew1"),
                   QStringLiteral("max_latency=300"), QStringLiteral("rtg_ss_on=1")},
                  Code);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);

    QByteArray expected = ReplacedOnce(player, "admin_password=Adm1nQZ7 ", "admin_password=AdminNew1 ");
    expected = ReplacedOnce(expected, "max_latency=450", "max_latency=300");
    expected = ReplacedOnce(expected, "rtg_SS_on=0", "rtg_SS_on=1");
    const auto after = sites.serverFiles(12);
    for (auto file = before.begin(); file != before.end(); ++file) {
        if (file.key() == playerIni())
            EXPECT_EQ(after.value(file.key()).toStdString(), expected.toStdString());
        else
            EXPECT_EQ(after.value(file.key()), file.value()) << file.key().toStdString();
    }
    EXPECT_EQ(after.keys(), before.keys()); // nothing left beside the files, the wait flag stays

    const CliRun history = sites.run({QStringLiteral("history"), QStringLiteral("12")}, Code);
    EXPECT_TRUE(history.out.contains("admin_password")) << Describe(history);
}

TEST_F(CliSettingsTest, ARefusedValueUploadsNothing)
{
    ASSERT_TRUE(sites.start());
    const auto before = sites.serverFiles(12);
    struct Case {
        QStringList assignments;
        const char* says;
    };
    const Case cases[] = {
        {{QStringLiteral("max_latency=900")}, "max_latency"},
        {{QStringLiteral("admin_password=")}, "admin_password"},
        {{QStringLiteral("rtg_SS_min=5")}, "rtg_SS_min"},
        {{QStringLiteral("LapFormat=2")}, "LapFormat"},
        {{QStringLiteral("series=nosuch")}, "series"},
        {{QStringLiteral("max_latency=300"), QStringLiteral("rtg_ST_max=9x")}, "rtg_ST_max"},
        {{QStringLiteral("no_such_key=1")}, "no_such_key"},
        {{QStringLiteral("=1")}, "KEY=VALUE"},
    };
    for (const Case& c : cases) {
        const CliRun run =
            sites.run(QStringList{QStringLiteral("set"), QStringLiteral("12")} + c.assignments, Code);
        EXPECT_EQ(run.exitCode, 2) << c.assignments.join(QLatin1Char(' ')).toStdString() << "\n"
                                   << Describe(run);
        EXPECT_TRUE(run.err.contains(c.says)) << Describe(run);
        EXPECT_EQ(sites.serverFiles(12), before) << c.assignments.join(QLatin1Char(' ')).toStdString();
    }

    // Only a closed server takes changes.
    QFile::rename(controlFlag(QStringLiteral("wait12.flg")), controlFlag(QStringLiteral("open12.flg")));
    const auto open = sites.serverFiles(12);
    const CliRun run =
        sites.run({QStringLiteral("set"), QStringLiteral("12"), QStringLiteral("max_latency=300")}, Code);
    EXPECT_EQ(run.exitCode, 2) << Describe(run);
    EXPECT_TRUE(run.err.contains("only while it is closed")) << Describe(run);
    EXPECT_EQ(sites.serverFiles(12), open);
}

TEST_F(CliSettingsTest, TheStartRequestCarriesTheSeriesDayOrNight)
{
    ClientHarness::writeFile(
        playerIni(), ReplacedOnce(ClientHarness::readFile(playerIni()), "series=cup ", "series=rdgtn "));
    ASSERT_TRUE(sites.start());
    HostingEmulator emulator({sites.sites().controlSite(12)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    const auto before = sites.serverFiles(12);

    const CliRun refused = sites.run(
        {QStringLiteral("open"), QStringLiteral("12"), QStringLiteral("--series"), QStringLiteral("nosuch")},
        Code);
    EXPECT_EQ(refused.exitCode, 2) << Describe(refused);
    EXPECT_EQ(sites.serverFiles(12), before);
    EXPECT_TRUE(emulator.requests().isEmpty());

    // Without --series: the series the server has, nothing saved.
    const CliRun night = sites.run({QStringLiteral("open"), QStringLiteral("12")}, Code);
    ASSERT_EQ(night.exitCode, 0) << Describe(night);
    EXPECT_EQ(ClientHarness::readFile(playerIni()), before.value(playerIni()));
    ASSERT_EQ(sites.run({QStringLiteral("close"), QStringLiteral("12")}, Code).exitCode, 0);

    const CliRun day = sites.run(
        {QStringLiteral("open"), QStringLiteral("12"), QStringLiteral("--series"), QStringLiteral("RAZ day")},
        Code);
    ASSERT_EQ(day.exitCode, 0) << Describe(day);
    EXPECT_EQ(ClientHarness::readFile(playerIni()),
              ReplacedOnce(before.value(playerIni()), "series=rdgtn ", "series=rdgtp "));
    EXPECT_EQ(emulator.requests(), (QStringList{QStringLiteral("start 12 n"), QStringLiteral("close 12"),
                                                QStringLiteral("start 12 d")}));
}

TEST_F(CliSettingsTest, TheWindowAndTheCommandLineMakeTheSameFiles)
{
    HostedServer twin;
    twin.maxPlayersPrivate = QStringLiteral("30");
    twin.number = 13;
    twin.accessCode = QStringLiteral("Qz-13code");
    sites.sites().addServer(twin);
    ASSERT_TRUE(sites.start());
    HostingEmulator emulator({sites.sites().controlSite(12), sites.sites().controlSite(13)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();

    // The customer's edits in the window on server 12, then "Open Server".
    ClientHarness& h = sites.sites();
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, Code));
    const SettingsControls& panel = h.window().panel().controls();
    TypeOver(panel.Text_PWadmin, QStringLiteral("AdminNew1"));
    TypeOver(panel.rtg_RC_min, QStringLiteral("7"));
    ClickIndicator(panel.Option_LapFormat[1]);
    ClickIndicator(panel.Check_chatfilter);
    ASSERT_TRUE(ChooseSeriesByKeys(panel.ListSerie, QStringLiteral("RAZ day")));
    QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Main(h.window()).Labelstatus->text() == QLatin1String("Open"); }));
    h.closeClient();

    // The same on server 13 from the command line.
    const CliRun set = sites.run({QStringLiteral("set"), QStringLiteral("13"),
                                  QStringLiteral("admin_password=AdminNew1"), QStringLiteral("rtg_RC_min=7"),
                                  QStringLiteral("LapFormat=1"), QStringLiteral("disable_chat_filter=1")},
                                 QStringLiteral("Qz-13code"));
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    const CliRun open = sites.run(
        {QStringLiteral("open"), QStringLiteral("13"), QStringLiteral("--series"), QStringLiteral("RAZ day")},
        QStringLiteral("Qz-13code"));
    ASSERT_EQ(open.exitCode, 0) << Describe(open);

    for (const QString& file :
         {QStringLiteral("/core.ini"), QStringLiteral("/players/__brellick%1/player.ini"),
          QStringLiteral("/players/__brellick%1/invite.txt"),
          QStringLiteral("/players/__brellick%1/muzzle.txt")}) {
        const QByteArray window = ClientHarness::readFile(h.gameHost(12) + file.arg(12));
        EXPECT_FALSE(window.isEmpty()) << file.toStdString();
        EXPECT_EQ(ClientHarness::readFile(h.gameHost(13) + file.arg(13)).toStdString(), window.toStdString())
            << file.toStdString();
    }
    EXPECT_EQ(emulator.requests(), (QStringList{QStringLiteral("start 12 d"), QStringLiteral("start 13 d")}));
}

} // namespace
} // namespace tollvex::testing

namespace tollvex::testing {
namespace {

TEST_F(CliSettingsTest, RestorePutsASaveBackByteForByteOnlyWhileClosed)
{
    ASSERT_TRUE(sites.start());
    const auto original = sites.serverFiles(12);
    ASSERT_EQ(sites
                  .run({QStringLiteral("set"), QStringLiteral("12"), QStringLiteral("max_latency=300"),
                        QStringLiteral("muzzle=Loudmouth\\nTroll\\n")},
                       Code)
                  .exitCode,
              0);
    const auto changed = sites.serverFiles(12);
    ASSERT_NE(changed, original);
    const CliRun history = sites.run({QStringLiteral("history"), QStringLiteral("12")}, Code);
    const QByteArray id = history.out.split('\t').value(0);
    ASSERT_FALSE(id.isEmpty()) << Describe(history);

    QFile::rename(controlFlag(QStringLiteral("wait12.flg")), controlFlag(QStringLiteral("open12.flg")));
    const CliRun open =
        sites.run({QStringLiteral("restore"), QStringLiteral("12"), QString::fromLatin1(id)}, Code);
    EXPECT_EQ(open.exitCode, 2) << Describe(open);
    EXPECT_TRUE(open.err.contains("only while the server is closed")) << Describe(open);
    QFile::rename(controlFlag(QStringLiteral("open12.flg")), controlFlag(QStringLiteral("wait12.flg")));
    EXPECT_EQ(sites.serverFiles(12), changed);

    const CliRun restored = sites.run(
        {QStringLiteral("restore"), QStringLiteral("12"), QString::fromLatin1(id), QStringLiteral("--json")},
        Code);
    ASSERT_EQ(restored.exitCode, 0) << Describe(restored);
    EXPECT_EQ(sites.serverFiles(12), original);
    const CliRun after = sites.run({QStringLiteral("history"), QStringLiteral("12")}, Code);
    EXPECT_TRUE(after.out.startsWith(
        restored.json().value(QStringLiteral("restoreEntry")).toString().toLatin1() + "\t"))
        << Describe(after);
    EXPECT_TRUE(after.out.contains("Restore of")) << Describe(after);
}

} // namespace
} // namespace tollvex::testing
