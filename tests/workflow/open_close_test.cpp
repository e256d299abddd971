// The customer's road: edit the settings, open the server, close it again. The files that
// reach the game host are compared byte for byte with what the edits must make of them.
#include "tests/support/workflow_support.h"

#include "client/settings/panel_controls.h"
#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace tollvex::testing {
namespace {

// Passed to setCommandWaitSeconds; with the emulator answering after 0.05 s, each command finishes
// well within the wait of 1.5 s.
constexpr double CommandWaitSeconds = 1.5;
constexpr double EmulatorDelaySeconds = 0.05;

// List files whose line ends and characters a plain-text editor would change.
const QByteArray InviteBytes = "FriendOne\r\nFriendTwo\nLast\xa0One";
// Ends in a lone carriage return; like InviteBytes, it must come back byte for byte after the
// open.
const QByteArray MuzzleBytes = "Loudmouth\r";

// What the controls show at the moment a command is under way.
struct CommandSnapshot {
    bool seen = false;
    QString command1Text;
    bool command1Enabled = true;
    bool command2Enabled = true;
    bool listEnabled = true;
    bool timer1Active = true;
    // Stands for every settings field, and is read from Text_PWacess alone.
    bool fieldsEnabled = true;
};

// Watches for the state text of a running command and records the controls then.
class CommandWatch {
public:
    // Polls the status label every 10 ms and, the first time it shows `stateText`, copies the
    // controls into `snapshot`. A QTimer fires only while an event loop runs, so a snapshot exists
    // only if the command processes events while it runs. The watch must be built before the
    // click.
    CommandWatch(Form1& window, const QString& stateText)
    {
        // The timer is the connection's context, so the lambda, which holds `this` and `window` by
        // reference, is disconnected once the watch is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, &window, stateText] {
            const MainControls m = Main(window);
            // Later ticks change nothing, so the snapshot shows the first moment the state
            // appears.
            if (snapshot.seen || m.Labelstatus->text() != stateText)
                return;
            snapshot = {true,
                        m.Command1->text(),
                        m.Command1->isEnabled(),
                        m.Command2->isEnabled(),
                        m.listQZ->isEnabled(),
                        window.Timer1().isActive(),
                        window.panel().controls().Text_PWacess->isEnabled()};
        });
        m_timer.start(10);
    }
    CommandSnapshot snapshot;

private:
    // Destroyed with the watch, which ends the polling; each watch therefore sits in its own block
    // and is destroyed right after its check.
    QTimer m_timer;
};

void expectCommandRunning(const CommandSnapshot& s)
{
    // ASSERT stops here if the state text never appeared, instead of comparing default values.
    ASSERT_TRUE(s.seen);
    EXPECT_EQ(s.command1Text, QStringLiteral("Wait 10 sec"));
    EXPECT_FALSE(s.command1Enabled);
    EXPECT_FALSE(s.command2Enabled);
    EXPECT_FALSE(s.listEnabled);
    EXPECT_FALSE(s.timer1Active);
    EXPECT_FALSE(s.fieldsEnabled);
}

struct OpenCase {
    const char* name;
    const char* seriesInFile;  // "series=" on the game host before
    const char* chosenSeries;  // the entry the customer picks; null: the list is left alone
    const char* access;        // typed into the access password
    const char* writtenSeries; // "series=" on the game host after
    const char* maxPlayers;    // "max_players=" after: the directory's private or public limit
    const char* request;       // what the hosting side is asked
};

// gtest prints a failing parameter by its case name alone.
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenAndClose : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenAndClose, WriteOnlyTheEditedValuesAndAskTheHostingSide)
{
    const OpenCase& c = GetParam();
    ClientHarness h;
    // The client waits 1.5 s for each command.
    h.setCommandWaitSeconds(CommandWaitSeconds);
    h.addServer({});
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    const QString host = h.gameHost(12) + QLatin1Char('/');
    // The fixture with its series replaced by the case's value, so each case decides what series=
    // holds before the open.
    const QByteArray player = ReplacedOnce(ClientHarness::fixture(QStringLiteral("player.ini")),
                                           "series=cup ", QByteArray("series=") + c.seriesInFile + " ");
    const QByteArray core = ClientHarness::fixture(QStringLiteral("core.ini"));
    ClientHarness::writeFile(players + QStringLiteral("player.ini"), player);
    ClientHarness::writeFile(players + QStringLiteral("invite.txt"), InviteBytes);
    ClientHarness::writeFile(players + QStringLiteral("muzzle.txt"), MuzzleBytes);
    // Read before anything runs, to prove that the open leaves the backup untouched.
    const QByteArray backup = ClientHarness::readFile(players + QStringLiteral("playerback.ini"));

    // The emulator watches QZ12's control site and answers after EmulatorDelaySeconds.
    HostingEmulator emulator({h.controlSite(12)}, EmulatorDelaySeconds);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();
    // The server starts closed, so Command1 opens it.
    ASSERT_EQ(m.Command1->text(), QStringLiteral("Open Server"));

    // The customer's edits, by keys and clicks.
    TypeOver(panel.Text_PWacess, QString::fromLatin1(c.access));
    TypeOver(panel.Text_PWboss, QStringLiteral("Bz5"));
    TypeOver(panel.Text_PWadmin, QStringLiteral("AdminNew1"));
    TypeOver(panel.rtg_RC_min, QStringLiteral("7"));
    ClickIndicator(panel.Option_LapFormat[1]);
    ClickIndicator(panel.OptionSierra[0]);
    ClickIndicator(panel.Check_chatfilter);
    // Picks the series with the keyboard, or, when the case picks none, requires the list to have
    // no entry selected.
    if (c.chosenSeries)
        ASSERT_TRUE(ChooseSeriesByKeys(panel.ListSerie, QString::fromLatin1(c.chosenSeries)));
    else
        ASSERT_EQ(panel.ListSerie->currentIndex(), -1);
    // Confirms that the clicks and the typing took effect before the open.
    ASSERT_TRUE(panel.Option_LapFormat[1]->isChecked());
    ASSERT_TRUE(panel.OptionSierra[0]->isChecked());
    ASSERT_EQ(panel.Check_chatfilter->state(), BoxState::Checked);
    ASSERT_EQ(panel.rtg_RC_min->text(), QStringLiteral("7"));
    // Clears the messages from loading, so the isEmpty checks afterwards cover only the open and
    // the close.
    h.boxes().shown.clear();

    {
        CommandWatch watch(h.window(), QStringLiteral("Opening...."));
        QTest::mouseClick(m.Command1, Qt::LeftButton);
        expectCommandRunning(watch.snapshot);
    }

    // Each edit is applied once to the bytes written before. For private_raz_day: series=cup
    // becomes series=rdgtp, max_players=30 becomes 16 and password=access/boss becomes
    // password=NewKey9/Bz5, the access and boss passwords sharing one value separated by a slash.
    QByteArray expectedPlayer = player;
    expectedPlayer = ReplacedOnce(expectedPlayer, QByteArray("series=") + c.seriesInFile + " ",
                                  QByteArray("series=") + c.writtenSeries + " ");
    expectedPlayer =
        ReplacedOnce(expectedPlayer, "max_players=30 ", QByteArray("max_players=") + c.maxPlayers + " ");
    expectedPlayer =
        ReplacedOnce(expectedPlayer, "password=access/boss ", QByteArray("password=") + c.access + "/Bz5 ");
    expectedPlayer = ReplacedOnce(expectedPlayer, "admin_password=Adm1nQZ7 ", "admin_password=AdminNew1 ");
    expectedPlayer = ReplacedOnce(expectedPlayer, "rtg_RC_min=50 ", "rtg_RC_min=7 ");
    // The trailing \r anchors the match to the whole value.
    expectedPlayer = ReplacedOnce(expectedPlayer, "LapFormat=0\r", "LapFormat=1\r");
    expectedPlayer = ReplacedOnce(expectedPlayer, "disable_chat_filter=0\r", "disable_chat_filter=1\r");
    // Only the [SERVER] section's value: the same key above it keeps its own.
    const QByteArray expectedCore = ReplacedOnce(core, "[SERVER]\r\nto_sierra=1", "[SERVER]\r\nto_sierra=0");

    const QByteArray onHost = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    // Compared as std::string, so a failure prints both texts.
    EXPECT_EQ(onHost.toStdString(), expectedPlayer.toStdString());
    // The lines the client does not edit keep their trailing comments and CRLF endings.
    EXPECT_TRUE(onHost.contains("server_name=Tollvex_QZ7_Sunday_Cup ; name shown in the lobby\r\n"));
    EXPECT_TRUE(onHost.contains("addr=203.0.113.27 ; address that drivers join\r\n"));
    EXPECT_EQ(ClientHarness::readFile(host + QStringLiteral("core.ini")).toStdString(),
              expectedCore.toStdString());
    EXPECT_TRUE(
        ClientHarness::readFile(host + QStringLiteral("core.ini")).contains("net_server_port=32766 ;"));
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("invite.txt")), InviteBytes);
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("muzzle.txt")), MuzzleBytes);
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("playerback.ini")), backup);
    // The open adds no file to the player folder, and none to the game host either.
    EXPECT_EQ(FilesIn(players),
              (QStringList{QStringLiteral("invite.txt"), QStringLiteral("muzzle.txt"),
                           QStringLiteral("player.ini"), QStringLiteral("playerback.ini")}));
    EXPECT_EQ(FilesIn(host), QStringList{QStringLiteral("core.ini")});

    // One request per open: "start 12" followed by " d" or " n" for the two RAZ cases, and nothing
    // after it otherwise.
    EXPECT_EQ(emulator.requests(), QStringList{QString::fromLatin1(c.request)});
    // open12.flg replaces wait12.flg on the control site.
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("open12.flg")});
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Open"));
    EXPECT_EQ(TextColour(m.Labelstatus), DarkGreen);
    EXPECT_TRUE(m.Command1->isVisible());
    EXPECT_TRUE(m.Command1->isEnabled());
    EXPECT_EQ(m.Command1->text(), QStringLiteral("Close Server"));
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(h.window().Timer1().isActive());
    // After the command, Timer1 runs again with a 60000 ms period, one minute.
    EXPECT_EQ(h.window().Timer1().interval(), 60000);
    // Reloaded from the host, and locked while the server is open.
    EXPECT_EQ(panel.Text_PWacess->text(), QString::fromLatin1(c.access));
    EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("AdminNew1"));
    EXPECT_EQ(panel.ListSerie->currentText(),
              c.chosenSeries ? QString::fromLatin1(c.chosenSeries) : QString());
    EXPECT_FALSE(panel.Text_PWacess->isEnabled());
    // Nothing downloaded is left in the scratch folder.
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
    EXPECT_TRUE(h.boxes().shown.isEmpty());

    {
        CommandWatch watch(h.window(), QStringLiteral("Closing...."));
        QTest::mouseClick(m.Command1, Qt::LeftButton);
        expectCommandRunning(watch.snapshot);
    }
    // The close asks the hosting side for "close 12" after the open's request.
    EXPECT_EQ(emulator.requests(), (QStringList{QString::fromLatin1(c.request), QStringLiteral("close 12")}));
    // wait12.flg again marks the server as closed.
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("wait12.flg")});
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    // The state turns back from dark green to blue.
    EXPECT_EQ(TextColour(m.Labelstatus), Blue);
    EXPECT_EQ(m.Command1->text(), QStringLiteral("Open Server"));
    EXPECT_TRUE(m.Command1->isEnabled());
    EXPECT_TRUE(panel.Text_PWacess->isEnabled());
    EXPECT_TRUE(h.window().Timer1().isActive());
    // Closing sends no file.
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("player.ini")), expectedPlayer);
    EXPECT_TRUE(h.boxes().shown.isEmpty());
    // The close leaves the client running.
    EXPECT_FALSE(h.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenAndClose,
    ::testing::Values(OpenCase{"private_raz_day", "cup", "RAZ day", "NewKey9", "rdgtp", "16", "start 12 d"},
                      OpenCase{"public_raz_night", "cup", "RAZ night", "", "rdgtn", "8", "start 12 n"},
                      OpenCase{"other_series", "rdgtp", "Busch Grand National", "NewKey9", "gns", "16",
                               "start 12"},
                      // A series that no folder carries: nothing selected, and the file keeps its value.
                      OpenCase{"no_series_selected", "zzz", nullptr, "access", "zzz", "16", "start 12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenCommand, AHostingSideSlowerThanTheWaitShowsAnErrorAlthoughTheRequestWasPlaced)
{
    ClientHarness h;
    // The client waits 0.2 s, while the emulator's delay, given in the unit of
    // EmulatorDelaySeconds, is 600, so the wait always ends first.
    h.setCommandWaitSeconds(0.2);
    h.addServer({});
    HostingEmulator emulator({h.controlSite(12)}, 600);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    // The request is recorded even though it is never answered within the wait.
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    // start12.flg, left by the request, is the only file on the control site.
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("start12.flg")});
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_EQ(TextColour(m.Labelstatus), Red);
    // After the error, Command1 is hidden and the list and Quit stay usable.
    EXPECT_TRUE(m.Command1->isHidden());
    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("QZ12 ERROR"));
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(m.Command2->isEnabled());
}

} // namespace
} // namespace tollvex::testing
