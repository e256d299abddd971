// What a load shows and what a save may write when a file lacks a key, and when the customer is
// quicker than a check; and what a screen reader finds on the main window.
#include "tests/support/workflow_support.h"

#include "client/settings/settings_panel.h"
#include "tests/support/spoken_name.h"

#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace tollvex::testing {
namespace {

// Builds the path of player.ini in the player folder of server `number`; the tests rewrite this
// file before the client starts, so the load reads the altered text.
QString PlayerIni(ClientHarness& h, int number)
{
    return h.playerFolder(number) + QStringLiteral("/player.ini");
}

// Reads the whole file, changes `from` into `to` through ReplacedOnce and writes the bytes back,
// so every other byte, line ends included, stays as it was.
void Rewrite(const QString& path, const QByteArray& from, const QByteArray& to)
{
    ClientHarness::writeFile(path, ReplacedOnce(ClientHarness::readFile(path), from, to));
}

// QZ12 with the usual files, then QZ7.
void AddTwoServers(ClientHarness& h)
{
    h.addServer({});
    HostedServer second;
    // The second server differs from the default one in its number and its access code.
    second.number = 7;
    second.accessCode = QStringLiteral("Qz-7code");
    h.addServer(second);
}

TEST(AddressDisplay, AServerWhoseFilesGiveNoAddressShowsNoneOfTheServerBefore)
{
    ClientHarness h;
    AddTwoServers(h);
    // Renames the keys that hold the lobby name and the join address in QZ7's player.ini, and the
    // server port key in its core.ini, so QZ7's files give no address at all.
    Rewrite(PlayerIni(h, 7), "server_name=", "lobby_name=");
    Rewrite(PlayerIni(h, 7), "addr=", "host=");
    const QString core7 = h.gameHost(7) + QStringLiteral("/core.ini");
    Rewrite(core7, "net_server_port=", "net_client_port=");
    // Only the [SERVER] section's value changes; the test expects OptionSierra[0] checked
    // afterwards, so the other values of that file are still loaded.
    Rewrite(core7, "[SERVER]\r\nto_sierra=1", "[SERVER]\r\nto_sierra=0");
    ASSERT_TRUE(StartAtPlaceholder(h));
    const SettingsControls& panel = h.window().panel().controls();

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    // QZ12 fills TextIP first, so the empty text expected after the QZ7 load shows that QZ12's
    // value was dropped and not kept.
    EXPECT_EQ(panel.TextIP->text(), QStringLiteral("Tollvex_QZ7_Sunday_Cup"));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-7code")));
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_TRUE(panel.OptionSierra[0]->isChecked());
    EXPECT_EQ(panel.TextIP->text(), QString());
    // A non-empty clipboard first: an empty one afterwards proves that the copy button wrote the
    // empty address rather than leaving the clipboard alone.
    h.clipboard().text = QStringLiteral("before");
    QTest::mouseClick(panel.ButtonCOPY, Qt::LeftButton);
    EXPECT_EQ(h.clipboard().text, QString());
}

TEST(AddressDisplay, AFailedLoadKeepsNoAddress)
{
    ClientHarness h;
    AddTwoServers(h);
    Rewrite(PlayerIni(h, 7), "rtg_LPI_on=1", "rtg_LPI_on=x"); // the load stops before the address
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    // QZ12 leaves a non-empty address behind, so the empty texts after QZ7's failed load show that
    // the failure cleared them.
    EXPECT_EQ(h.window().panel().addressTexts().serverAddr, QStringLiteral("203.0.113.27"));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-7code")));
    // The failed load shows exactly one message box.
    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Error!"));
    const ServerAddressTexts& kept = h.window().panel().addressTexts();
    EXPECT_EQ(kept.serverName, QString());
    EXPECT_EQ(kept.serverAddr, QString());
    EXPECT_EQ(kept.serverPort, QString());
    EXPECT_EQ(h.window().panel().controls().TextIP->text(), QString());
}

TEST(LatencyField, IsLockedWhenTheFileTurnsTheLimitOff)
{
    ClientHarness h;
    h.addServer({});
    // With the limit turned off in the file, the field still shows its value of 450 but is
    // disabled.
    Rewrite(PlayerIni(h, 12), "latency_limit_enabled=1", "latency_limit_enabled=0");
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const SettingsControls& panel = h.window().panel().controls();
    EXPECT_EQ(panel.Text_Latency->text(), QStringLiteral("450"));
    EXPECT_FALSE(panel.Text_Latency->isEnabled());
    EXPECT_TRUE(panel.Text_PWadmin->isEnabled());

    // Return in the admin password field is expected to pass the focus to Leave_Timeout while the
    // latency field stays locked.
    QTest::mouseClick(panel.Text_PWadmin, Qt::LeftButton);
    QTest::keyClick(panel.Text_PWadmin, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), panel.Leave_Timeout);
}

TEST(Save, WritesNoPlayerLimitWhereThePasswordsWereNotFound)
{
    ClientHarness h;
    h.addServer({});
    // Without the anchor the passwords are found behind, neither password field is loaded.
    Rewrite(PlayerIni(h, 12), "auto_export_standings=1", "auto_export=1");
    // The bytes before the client starts; the expected file after saving is these bytes with one
    // edit.
    const QByteArray before = ClientHarness::readFile(PlayerIni(h, 12));
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const SettingsControls& panel = h.window().panel().controls();
    EXPECT_EQ(panel.Text_PWacess->text(), QString());
    EXPECT_EQ(panel.Text_PWboss->text(), QString());

    // Only the admin password is edited.
    TypeOver(panel.Text_PWadmin, QStringLiteral("AdminNew1"));
    h.boxes().shown.clear();
    QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);
    // The whole file must equal the old bytes with only the admin password replaced, so neither
    // max_players nor any other key is written.
    EXPECT_EQ(ClientHarness::readFile(PlayerIni(h, 12)),
              ReplacedOnce(before, "admin_password=Adm1nQZ7 ", "admin_password=AdminNew1 "));
}

TEST(Save, RefusesABlankBossOrAdminPasswordHoweverQuicklyOpenIsPressed)
{
    ClientHarness h;
    h.addServer({});
    const QByteArray before = ClientHarness::readFile(PlayerIni(h, 12));
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    // Both fields are tried in turn on the same window, so the second pass begins after the first
    // pass's refusal has been answered.
    for (FilteredLineEdit* password : {panel.Text_PWboss, panel.Text_PWadmin}) {
        SCOPED_TRACE(password->objectName().toStdString());
        h.boxes().shown.clear();
        TypeOver(password, QString());
        // Press and release come together: the field's own check, queued as the focus left it,
        // has not run when the button acts.
        QTest::mouseClick(m.Command1, Qt::LeftButton);
        // Exactly one error box, with this text, title and icon.
        ASSERT_EQ(h.boxes().shown.size(), 1);
        EXPECT_EQ(h.boxes().shown[0].text, QStringLiteral("You cannot leave a blank password"));
        EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("Tollvex Client Error"));
        EXPECT_EQ(h.boxes().shown[0].icon, MessageBoxes::Icon::Error);
        // The focus goes back to the blank field.
        EXPECT_TRUE(password->hasFocus());
        // The wait lets the field's queued check run; the count must stay at one.
        QTest::qWait(50);
        EXPECT_EQ(h.boxes().shown.size(), 1) << "said once";

        // The file is unchanged, and the control site still holds only wait12.flg, so no open was
        // asked for.
        EXPECT_EQ(ClientHarness::readFile(PlayerIni(h, 12)), before);
        EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("wait12.flg")});
        // The window is left closed and usable, as before the attempt.
        EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
        EXPECT_TRUE(m.Command1->isEnabled());
        EXPECT_TRUE(m.listQZ->isEnabled());
        EXPECT_TRUE(password->isEnabled());
        // Fills the field again, so the next pass is refused only because of its own blank field.
        QTest::keyClicks(password, QStringLiteral("Back1"));
    }
}

TEST(ScreenReader, HearsTheStateTheButtonsAndTheFolderByWhatTheyShow)
{
    ClientHarness h;
    h.addServer({});
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    // Each control is spoken by the text it shows.
    EXPECT_EQ(SpokenName(&h.window()), QStringLiteral("Tollvex Client"));
    EXPECT_EQ(SpokenName(m.Labelstatus), QStringLiteral("Close"));
    EXPECT_EQ(SpokenName(m.Command1), QStringLiteral("Open Server"));
    EXPECT_EQ(SpokenName(m.Command2), QStringLiteral("Quit"));
    EXPECT_EQ(SpokenName(m.Label3), QStringLiteral("Open QZ12 folder"));
    // Label2 and Label1 are looked up by object name.
    EXPECT_EQ(SpokenName(h.window().findChild<QLabel*>(QStringLiteral("Label2"))),
              QStringLiteral("Version 1.4.52"));
    EXPECT_EQ(SpokenName(h.window().findChild<QLabel*>(QStringLiteral("Label1"))),
              QStringLiteral("Server Status:"));
    // The list speaks the server that is chosen.
    EXPECT_EQ(SpokenName(m.listQZ), QStringLiteral("Server QZ 12"));
}

TEST(ScreenReader, GivesTheServerListTheFocusAfterALoadError)
{
    ClientHarness h;
    h.addServer({});
    // The same invalid value that stops the load in AFailedLoadKeepsNoAddress.
    Rewrite(PlayerIni(h, 12), "rtg_LPI_on=1", "rtg_LPI_on=x");
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    ASSERT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    // The error leaves the focus elsewhere, so gaining it below is due to the action.
    ASSERT_FALSE(m.listQZ->hasFocus());

    // Focus is asked for through the accessibility action interface, the way a screen reader does
    // it, not through QWidget::setFocus.
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(m.listQZ)->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString setFocus = QAccessibleActionInterface::setFocusAction();
    ASSERT_TRUE(actions->actionNames().contains(setFocus));
    actions->doAction(setFocus);
    EXPECT_TRUE(m.listQZ->hasFocus());
}

} // namespace
} // namespace tollvex::testing
