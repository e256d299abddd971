// What goes wrong on the way: files the load cannot take, a backup player.ini, an upload
// that fails, and a close request in the middle of an upload.
#include "tests/support/workflow_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tollvex::testing {
namespace {

struct BadFile {
    const char* name;
    const char* file; // "player.ini" or "core.ini"
    QByteArray from;  // replaced in the file; null: the file is missing on the game host
    QByteArray to;
    const char* key;   // named in the message; null when no value is at fault
    const char* value; // the value as the message quotes it
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

class LoadFailures : public ::testing::TestWithParam<BadFile> {};

TEST_P(LoadFailures, NameTheFaultLockThePanelAndLetTheCustomerPickAgain)
{
    const BadFile& c = GetParam();
    ClientHarness h;
    h.addServer({});
    const QString file = QString::fromLatin1(c.file);
    const QString path =
        (file == QLatin1String("core.ini") ? h.gameHost(12) : h.playerFolder(12)) + QLatin1Char('/') + file;
    const QByteArray good = ClientHarness::fixture(file);
    if (c.from.isNull())
        QFile::remove(path);
    else
        ClientHarness::writeFile(path, ReplacedOnce(good, c.from, c.to));
    ASSERT_TRUE(StartAtPlaceholder(h));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    EXPECT_FALSE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    const std::string text = shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("QZ 12")) || shown.text.contains(QStringLiteral("QZ12")))
        << text;
    EXPECT_TRUE(shown.text.contains(file)) << text;
    if (c.key) {
        EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.key))) << text;
        EXPECT_TRUE(shown.text.contains(QLatin1Char('"') + QString::fromLatin1(c.value) + QLatin1Char('"')))
            << text;
    }
    EXPECT_EQ(shown.title, QStringLiteral("QZ12 ERROR"));

    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_EQ(TextColour(m.Labelstatus), Red);
    EXPECT_TRUE(m.Command1->isHidden());
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(h.window().state().QuitAllowed);
    for (QWidget* field :
         std::initializer_list<QWidget*>{panel.ListSerie, panel.Text_PWacess, panel.Text_PWadmin,
                                         panel.Check_chatfilter, panel.BoxInvite, panel.open_server})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("wait12.flg")});

    // Mended on the site, the server loads when it is picked again.
    ClientHarness::writeFile(path, good);
    h.boxes().shown.clear();
    ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Home));
    ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));
    EXPECT_TRUE(h.boxes().shown.isEmpty());
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_EQ(m.Command1->text(), QStringLiteral("Open Server"));
    EXPECT_TRUE(m.Command1->isVisible());
    EXPECT_TRUE(panel.Text_PWacess->isEnabled());
    EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("Adm1nQZ7"));
    EXPECT_EQ(panel.ListSerie->currentText(), QStringLiteral("Winston Cup"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailures,
    ::testing::Values(
        BadFile{"check_box_letter", "player.ini", "rtg_LPI_on=1", "rtg_LPI_on=x", "rtg_LPI_on", "x"},
        BadFile{"check_box_three", "player.ini", "rtg_SW_on=2", "rtg_SW_on=3", "rtg_SW_on", "3"},
        BadFile{"check_box_space", "player.ini", "rtg_RC_on=1", "rtg_RC_on= 1", "rtg_RC_on", " "},
        BadFile{"option_two", "player.ini", "LapFormat=0", "LapFormat=2", "LapFormat", "2"},
        BadFile{"core_option", "core.ini", "[SERVER]\r\nto_sierra=1", "[SERVER]\r\nto_sierra=7", "to_sierra",
                "7"},
        BadFile{"core_check_box", "core.ini", "open_server=1", "open_server=5", "open_server", "5"},
        BadFile{"missing_player_ini", "player.ini", QByteArray(), QByteArray(), nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder of the game host that refuses to be opened stops the load: read from the folder the
// channel was in before, the files and the series would be another folder's.
struct RefusedFolder {
    const char* name;
    const char* cwd;   // the argument of the refused STAT and CWD
    const char* shown; // the folder as the message names it
};

void PrintTo(const RefusedFolder& c, std::ostream* os)
{
    *os << c.name;
}

class FolderRefusedAtLoad : public ::testing::TestWithParam<RefusedFolder> {};

TEST_P(FolderRefusedAtLoad, StopsTheLoadNamingTheServerTheFolderAndTheCause)
{
    const RefusedFolder& c = GetParam();
    ClientHarness h;
    h.addServer({});
    // Neither listed nor opened.
    for (const char* word : {"STAT", "CWD"})
        h.server().refuse(QString::fromLatin1(word), QString::fromLatin1(c.cwd),
                          QStringLiteral("550 Permission denied."));
    const QStringList hostFiles = FilesIn(h.gameHost(12));
    ASSERT_TRUE(StartAtPlaceholder(h));
    const MainControls m = Main(h.window());

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    ASSERT_EQ(h.boxes().shown.size(), 1);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    const std::string text = shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Server QZ 12"))) << text;
    EXPECT_TRUE(shown.text.contains(QStringLiteral("folder ") + QString::fromLatin1(c.shown))) << text;
    EXPECT_TRUE(shown.text.contains(QStringLiteral("550"))) << text;
    EXPECT_EQ(shown.title, QStringLiteral("QZ12 ERROR"));
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_TRUE(m.Command1->isHidden());
    EXPECT_FALSE(h.window().panel().controls().Text_PWadmin->isEnabled());
    EXPECT_EQ(FilesIn(h.gameHost(12)), hostFiles);
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderRefusedAtLoad,
    ::testing::Values(RefusedFolder{"top", "/", "/"}, RefusedFolder{"series", "/series", "/series"},
                      RefusedFolder{"players", "/players/__brellick12", "/players/__brellick12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackupPlayerIni, AnEmptyPlayerIniLoadsTheBackupWithACautionAndTheSaveSendsIt)
{
    ClientHarness h;
    h.setCommandWaitSeconds(1.5);
    h.addServer({});
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    const QByteArray backup = ReplacedOnce(ClientHarness::fixture(QStringLiteral("player.ini")),
                                           "admin_password=Adm1nQZ7 ", "admin_password=Backup42 ");
    ClientHarness::writeFile(players + QStringLiteral("player.ini"), {});
    ClientHarness::writeFile(players + QStringLiteral("playerback.ini"), backup);
    HostingEmulator emulator({h.controlSite(12)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_EQ(h.boxes().shown[0].text, QStringLiteral("A backup of your player.ini file was loaded"));
    EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("Caution"));
    EXPECT_EQ(h.boxes().shown[0].icon, MessageBoxes::Icon::Warning);
    EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("Backup42"));
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_TRUE(panel.Text_PWacess->isEnabled());

    h.boxes().shown.clear();
    QTest::mouseClick(m.Command1, Qt::LeftButton);
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("player.ini")),
              ReplacedOnce(backup, "max_players=30 ", "max_players=16 "));
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("playerback.ini")), backup);
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Open"));
    // The reload found a player.ini with text: no backup, no caution.
    EXPECT_TRUE(h.boxes().shown.isEmpty());
}

TEST(FailedUpload, NamesTheFileAndAsksNothingOfTheHostingSide)
{
    ClientHarness h;
    HostedServer readOnly;
    readOnly.gameHostPerm = QStringLiteral("elr");
    h.addServer(readOnly);
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    const QString host = h.gameHost(12) + QLatin1Char('/');
    const QStringList names{QStringLiteral("invite.txt"), QStringLiteral("muzzle.txt"),
                            QStringLiteral("player.ini"), QStringLiteral("playerback.ini")};
    QList<QByteArray> before;
    for (const QString& name : names)
        before << ClientHarness::readFile(players + name);
    const QByteArray coreBefore = ClientHarness::readFile(host + QStringLiteral("core.ini"));
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    TypeOver(panel.Text_PWadmin, QStringLiteral("AdminNew1"));
    QTest::mouseClick(panel.BoxInvite, Qt::LeftButton);
    QTest::keyClick(panel.BoxInvite, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(panel.BoxInvite, QStringLiteral("NewFriend"));
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_FALSE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    EXPECT_TRUE(shown.text.contains(QStringLiteral("player.ini"))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("QZ 12")) || shown.text.contains(QStringLiteral("QZ12")))
        << shown.text.toStdString();
    EXPECT_EQ(shown.icon, MessageBoxes::Icon::Error);

    // No start request: the wait flag is where it was, and the server shows closed.
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("wait12.flg")});
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_EQ(m.Command1->text(), QStringLiteral("Open Server"));
    EXPECT_TRUE(m.Command1->isEnabled());
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(h.window().Timer1().isActive());
    EXPECT_EQ(FilesIn(players), names);
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(ClientHarness::readFile(players + names[i]), before[i]) << names[i].toStdString();
    EXPECT_EQ(FilesIn(host), QStringList{QStringLiteral("core.ini")});
    EXPECT_EQ(ClientHarness::readFile(host + QStringLiteral("core.ini")), coreBefore);
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

TEST(CloseRequest, DuringAnUploadEndsTheClientAndTheGameHostKeepsWholeFiles)
{
    ClientHarness h;
    h.addServer({});
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    QByteArray invite;
    for (int i = 0; invite.size() < 200 * 1024; ++i)
        invite += "Driver" + QByteArray::number(i) + "\r\n";
    ClientHarness::writeFile(players + QStringLiteral("invite.txt"), invite);
    const QByteArray player = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    const QByteArray muzzle = ClientHarness::readFile(players + QStringLiteral("muzzle.txt"));
    const QByteArray core = ClientHarness::readFile(h.gameHost(12) + QStringLiteral("/core.ini"));
    // Slow enough that the close lands while invite.txt is on its way: the server takes the
    // upload in parts with pauses of seconds between them.
    h.server().setThrottleBytesPerSecond(32 * 1024);
    // The product's process ends here; the transfer under way breaks off as it then would.
    h.onEnd = [&] { h.server().kill(); };
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    TypeOver(panel.Text_PWadmin, QStringLiteral("AdminNew1"));
    QTest::mouseClick(panel.BoxInvite, Qt::LeftButton);
    QTest::keyClick(panel.BoxInvite, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(panel.BoxInvite, QStringLiteral("NewFriend"));
    const QByteArray newInvite = invite + "NewFriend";
    h.boxes().shown.clear();

    bool closed = false;
    bool endedAtOnce = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, &during, [&] {
        if (closed)
            return;
        for (const QString& line : h.server().commandLog()) {
            if (line.startsWith(QLatin1String("STOR")) && line.contains(QLatin1String("invite.txt"))) {
                closed = true;
                h.window().close();
                endedAtOnce = h.ended();
                return;
            }
        }
    });
    during.start(10);
    QTest::mouseClick(m.Command1, Qt::LeftButton);
    during.stop();

    ASSERT_TRUE(closed);
    EXPECT_TRUE(endedAtOnce);
    EXPECT_EQ(h.userSettings().value(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                                     QStringLiteral("QZlist_index")),
              QStringLiteral("1"));
    EXPECT_TRUE(h.boxes().shown.isEmpty());

    const QByteArray invitedNow = ClientHarness::readFile(players + QStringLiteral("invite.txt"));
    EXPECT_TRUE(invitedNow == invite || invitedNow == newInvite)
        << "invite.txt has " << invitedNow.size() << " bytes";
    const QByteArray playerNow = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    EXPECT_TRUE(playerNow == player ||
                playerNow == ReplacedOnce(ReplacedOnce(player, "admin_password=Adm1nQZ7 ",
                                                       "admin_password=AdminNew1 "),
                                          "max_players=30 ", "max_players=16 "));
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("muzzle.txt")), muzzle);
    EXPECT_EQ(ClientHarness::readFile(h.gameHost(12) + QStringLiteral("/core.ini")), core);
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("wait12.flg")});
}

// A save that a dropped link or a closed client interrupted, on a game host that will not
// rename onto an existing name: the old player.ini stood aside, the new one had not taken its
// name yet. Leftovers of earlier saves lie beside current files.
TEST(InterruptedSave, TheNextLoadPutsTheOldFileBackOnceAndClearsTheLeftovers)
{
    ClientHarness h;
    h.addServer({});
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    const QString host = h.gameHost(12) + QLatin1Char('/');
    const QByteArray player = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    const QByteArray invite = ClientHarness::readFile(players + QStringLiteral("invite.txt"));
    ASSERT_TRUE(QFile::rename(players + QStringLiteral("player.ini"),
                              players + QStringLiteral("player.ini.tollvex-old")));
    ClientHarness::writeFile(players + QStringLiteral("player.ini.tollvex-upload"), "admin_password=Hal");
    ClientHarness::writeFile(players + QStringLiteral("invite.txt.tollvex-old"), "OldFriend\r\n");
    ClientHarness::writeFile(host + QStringLiteral("core.ini.tollvex-upload"), "[SERVER]\r\n");
    ASSERT_TRUE(StartAtPlaceholder(h));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    ASSERT_EQ(h.boxes().shown.size(), 1);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    EXPECT_EQ(shown.title, QStringLiteral("Caution"));
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Server QZ 12: "))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("player.ini (from player.ini.tollvex-old)")))
        << shown.text.toStdString();
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("Adm1nQZ7"));
    EXPECT_EQ(FilesIn(players),
              (QStringList{QStringLiteral("invite.txt"), QStringLiteral("muzzle.txt"),
                           QStringLiteral("player.ini"), QStringLiteral("playerback.ini")}));
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("player.ini")), player);
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("invite.txt")), invite);
    EXPECT_EQ(FilesIn(host), QStringList{QStringLiteral("core.ini")});

    // Told once: picked again, the server loads without a word.
    h.boxes().shown.clear();
    ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Home));
    ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));
    EXPECT_TRUE(h.boxes().shown.isEmpty());
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
}

TEST(InterruptedSave, LeftoversThatAppearedSinceTheLoadAreClearedBeforeTheSaveSends)
{
    ClientHarness h;
    h.setCommandWaitSeconds(0.5);
    h.addServer({});
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    const QString host = h.gameHost(12) + QLatin1Char('/');
    const QByteArray player = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    const QByteArray core = ClientHarness::readFile(host + QStringLiteral("core.ini"));
    HostingEmulator emulator({h.controlSite(12)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    // Another client died in its save meanwhile.
    ClientHarness::writeFile(players + QStringLiteral("player.ini.tollvex-old"), "admin_password=Stale ");
    ClientHarness::writeFile(players + QStringLiteral("playerback.ini.tollvex-upload"), "half");
    ClientHarness::writeFile(host + QStringLiteral("core.ini.tollvex-old"), "[SERVER]\r\nto_sierra=0");

    TypeOver(h.window().panel().controls().Text_PWadmin, QStringLiteral("AdminNew1"));
    h.boxes().shown.clear();
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_TRUE(h.boxes().shown.isEmpty());
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    EXPECT_EQ(FilesIn(players),
              (QStringList{QStringLiteral("invite.txt"), QStringLiteral("muzzle.txt"),
                           QStringLiteral("player.ini"), QStringLiteral("playerback.ini")}));
    EXPECT_EQ(ClientHarness::readFile(players + QStringLiteral("player.ini")),
              ReplacedOnce(ReplacedOnce(player, "admin_password=Adm1nQZ7 ", "admin_password=AdminNew1 "),
                           "max_players=30 ", "max_players=16 "));
    EXPECT_EQ(FilesIn(host), QStringList{QStringLiteral("core.ini")});
    EXPECT_EQ(ClientHarness::readFile(host + QStringLiteral("core.ini")), core);
}

// An account that may write but not rename: the file is written in place. Should that upload
// break, the file there may be cut; the customer is told so, and the text that was to be sent
// stays on the customer's side.
TEST(WithoutRenames, AnUploadInPlaceThatBreaksKeepsTheTextAndSaysTheFileMayBeCut)
{
    ClientHarness h;
    HostedServer noRename;
    noRename.gameHostPerm = QStringLiteral("elradmwMT");
    h.addServer(noRename);
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    const QByteArray player = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    h.server().dropAfter(QStringLiteral("STOR"), QStringLiteral("player.ini"));
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());

    TypeOver(h.window().panel().controls().Text_PWadmin, QStringLiteral("AdminNew1"));
    h.boxes().shown.clear();
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_FALSE(h.ended());
    ASSERT_FALSE(h.boxes().shown.isEmpty());
    const QString text = h.boxes().shown[0].text;
    const QString kept = h.scratchFolder() + QStringLiteral("/QZ12-player.ini.unsent");
    for (const QString& part :
         {QStringLiteral(
              "Server QZ 12: player.ini did not reach the game host, so the server was not asked to start"),
          QStringLiteral("does not allow renaming files"),
          QStringLiteral("player.ini there may now be incomplete"),
          QStringLiteral("The text that was to be sent is kept in ") + kept})
        EXPECT_TRUE(text.contains(part)) << text.toStdString();
    EXPECT_EQ(ClientHarness::readFile(kept),
              ReplacedOnce(ReplacedOnce(player, "admin_password=Adm1nQZ7 ", "admin_password=AdminNew1 "),
                           "max_players=30 ", "max_players=16 "));
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(FilesIn(h.controlSite(12)), QStringList{QStringLiteral("wait12.flg")});
}

} // namespace
} // namespace tollvex::testing
