// Files on the customer's own computer: the client creates, changes and deletes only what it
// made itself, its scratch folder and its version report, and two clients running at the same
// time never share a scratch file.
#include "tests/support/fault_support.h"

#include "client/settings/settings_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace tollvex::testing {
namespace {

constexpr int N = 12;

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ScratchInAFolderOfTheCustomer, KeepsEveryFileThereAndItsModeAndLeavesNothingBehind)
{
    ClientHarness h;
    h.addServer({});
    QTemporaryDir customer;
    const QString named = customer.filePath(QStringLiteral("Tollvex files"));
    ASSERT_EQ(::mkdir(QFile::encodeName(named).constData(), 0755), 0);
    // The customer's own files under the names the client gives its scratch copies.
    for (const char* name : {"invite.txt", "muzzle.txt", "wait12.flg", "open12.flg", "no.flg", "race.flg",
                             "player.tmp", "core.tmp", "qzdata.txt"})
        ClientHarness::writeFile(named + QLatin1Char('/') + QString::fromLatin1(name),
                                 QByteArray("the customer's own ") + name);
    const SiteFiles folder = SiteFiles::of(named);
    h.adjustServices = [&](ClientServices& services) { services.config.scratchFolder = named; };
    HostingEmulator emulator({h.controlSite(N)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    const SiteFiles gameHost = SiteFiles::of(h.gameHost(N));
    ASSERT_TRUE(StartClientAtPlaceholder(h));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    MakeCustomerEdits(h.window());
    QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Open"));
    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(SavedUpTo(gameHost, N, CoreIni)), QStringList{});
    h.window().close();

    EXPECT_EQ(SiteFiles::of(named).differencesFrom(folder), QStringList{});
    EXPECT_EQ(ClientHarness::entriesIn(named).size(), 9)
        << ClientHarness::entriesIn(named).join(u' ').toStdString();
    EXPECT_EQ(modeOf(named), 0755u);
}

TEST(VersionReport, IsKeptInTheStateFolderAndOneThatCannotBeWrittenStopsOnlyTheFolderShortcut)
{
    ClientHarness h;
    h.addServer({});
    // A file where the state folder should be: nothing can be made inside it.
    const QString blocker = h.stateFolder() + QStringLiteral("/Brellick Software");
    ClientHarness::writeFile(blocker, "not a folder");
    const QString report = blocker + QStringLiteral("/Tollvex_Client/version.txt");
    h.adjustServices = [&](ClientServices& services) { services.stateFolder = QFileInfo(report).path(); };
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();

    ASSERT_TRUE(StartClientAtPlaceholder(h)) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    QTest::mouseClick(Main(h.window()).Label3, Qt::LeftButton);
    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(report)) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.started.isEmpty());
    EXPECT_FALSE(h.ended());

    // Once the folder can be made, the shortcut writes the report there and opens the folder.
    ASSERT_TRUE(QFile::remove(blocker));
    QTest::mouseClick(Main(h.window()).Label3, Qt::LeftButton);
    ASSERT_EQ(h.started.size(), 1) << Shown(h.boxes().shown);
    EXPECT_EQ(h.started[0].program, QStringLiteral("file-manager"));
    EXPECT_EQ(ClientHarness::readFile(report).count("\r\n"), 2);
    EXPECT_EQ(modeOf(QFileInfo(report).path()), 0700u);
}

// --- Two clients at the same moment --------------------------------------------------------

constexpr int Other = 7;

// Runs `act` once, from the event loop, as soon as the server has received `line` `count`
// times; the watch ends with `owner`.
void WhenServerHas(QObject* owner, TestFtpServer& server, const QString& line, qsizetype count,
                   std::function<void()> act)
{
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &server, line, count, act] {
        if (server.commandLog().count(line) < count)
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(10);
}

// Picks the server at `position` as code does and answers its access-code dialog.
::testing::AssertionResult Unlock(Form1& window, int position, const QString& code)
{
    bool asked = false;
    QObject watch;
    AnswerAccessCode(&watch, code, asked);
    window.setListPosition(position);
    if (!asked)
        return ::testing::AssertionFailure() << "no access-code dialog opened";
    return ::testing::AssertionSuccess();
}

void Edit(Form1& window, const QString& adminPassword, const QString& restartLimit)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TypeOver(window.panel().controls().Text_PWadmin, adminPassword);
    TypeOver(window.panel().controls().restart_limit, restartLimit);
}

// Two clients of the same customer, sharing the scratch folder as two programs of one user do,
// on one FTP server that serves both servers' sites. The server holds one client's replies at
// the step where its scratch copies wait to be read until the other client has gone through a
// whole load or save of its own, so the two overlap there without relying on timing.
class TwoClients : public ::testing::Test {
protected:
    TwoClients()
    {
        HostedServer other;
        other.number = Other;
        other.accessCode = QStringLiteral("Qz-7code");
        first.addServer({});
        first.addServer(other);
        // Values of its own on the other game host, so that a crossed file shows.
        const QString player = first.playerFolder(Other) + QStringLiteral("/player.ini");
        const QString core = first.gameHost(Other) + QStringLiteral("/core.ini");
        ClientHarness::writeFile(player,
                                 ReplacedOnce(ClientHarness::readFile(player), "admin_password=Adm1nQZ7 ",
                                              "admin_password=SevenAdm "));
        ClientHarness::writeFile(core,
                                 ReplacedOnce(ClientHarness::readFile(core), "open_server_restart_limit=3 ",
                                              "open_server_restart_limit=7 "));
        first.adjustServices = [](ClientServices& services) { services.config.transferTimeoutSeconds = 60; };
        second.adjustServices = [this](ClientServices& services) {
            services.config.directory.port = first.server().port();
            services.config.scratchFolder = first.scratchFolder();
            services.config.transferTimeoutSeconds = 60;
        };
    }

    void expectShows(Form1& window, const char* adminPassword, const char* restartLimit)
    {
        EXPECT_EQ(Main(window).Labelstatus->text(), QStringLiteral("Close"));
        EXPECT_EQ(window.panel().controls().Text_PWadmin->text(), QString::fromLatin1(adminPassword));
        EXPECT_EQ(window.panel().controls().restart_limit->text(), QString::fromLatin1(restartLimit));
    }

    ClientHarness first;
    ClientHarness second;
};

TEST_F(TwoClients, LoadAndSaveTwoServersAtTheSameMomentAndEachHostGetsExactlyItsOwnFiles)
{
    // While the first client waits for the series folder, its core.ini copy waiting to be read,
    // the second loads the other server; while the first waits to send core.ini, its copy
    // written, the second saves the other server.
    first.server().holdReplies({GameUser(N), QStringLiteral("STAT"), QStringLiteral("/series")}, 1,
                               {ControlUser(Other), QStringLiteral("RETR"), QStringLiteral("no.flg")});
    first.server().holdReplies({GameUser(N), QStringLiteral("STAT"), QStringLiteral("/")}, 2,
                               {GameUser(Other), QStringLiteral("RNTO"), QStringLiteral("/core.ini")});
    HostingEmulator emulator({first.controlSite(N), first.controlSite(Other)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(first.startServer()) << first.server().errorText().toStdString();
    const SiteFiles host = SiteFiles::of(first.gameHost(N));
    const SiteFiles otherHost = SiteFiles::of(first.gameHost(Other));
    ASSERT_TRUE(StartClientAtPlaceholder(first));
    ASSERT_TRUE(StartClientAtPlaceholder(second));

    QObject watch;
    bool overlapped = false;
    WhenServerHas(&watch, first.server(), QStringLiteral("STAT /series"), 1, [&] {
        overlapped = true;
        EXPECT_TRUE(Unlock(second.window(), 2, QStringLiteral("Qz-7code")));
    });
    ASSERT_TRUE(Unlock(first.window(), 1, QStringLiteral("Qz-12code")));
    ASSERT_TRUE(overlapped);
    expectShows(first.window(), "Adm1nQZ7", "3");
    expectShows(second.window(), "SevenAdm", "7");

    Edit(first.window(), QStringLiteral("TwelveNw"), QStringLiteral("4"));
    Edit(second.window(), QStringLiteral("SevenNew"), QStringLiteral("8"));
    overlapped = false;
    WhenServerHas(&watch, first.server(), QStringLiteral("STAT /"),
                  first.server().commandLog().count(QStringLiteral("STAT /")) + 1, [&] {
                      overlapped = true;
                      QTest::mouseClick(Main(second.window()).Command1, Qt::LeftButton);
                  });
    QTest::mouseClick(Main(first.window()).Command1, Qt::LeftButton);
    ASSERT_TRUE(overlapped) << first.server().commandLog().join(u'|').toStdString();

    EXPECT_TRUE(first.boxes().shown.isEmpty()) << Shown(first.boxes().shown);
    EXPECT_TRUE(second.boxes().shown.isEmpty()) << Shown(second.boxes().shown);
    EXPECT_EQ(Main(first.window()).Labelstatus->text(), QStringLiteral("Open"));
    EXPECT_EQ(Main(second.window()).Labelstatus->text(), QStringLiteral("Open"));
    const auto saved = [](const SiteFiles& before, int number, const QByteArray& admin,
                          const QByteArray& newAdmin, const QByteArray& limit, const QByteArray& newLimit) {
        const QByteArray player = before.file(PlayerIni(number));
        return before
            .with(PlayerIni(number),
                  ReplacedOnce(ReplacedOnce(player, "admin_password=" + admin, "admin_password=" + newAdmin),
                               "max_players=30 ", "max_players=16 "))
            .with(CoreIni, ReplacedOnce(before.file(CoreIni), "open_server_restart_limit=" + limit,
                                        "open_server_restart_limit=" + newLimit));
    };
    EXPECT_EQ(
        SiteFiles::of(first.gameHost(N)).differencesFrom(saved(host, N, "Adm1nQZ7", "TwelveNw", "3", "4")),
        QStringList{});
    EXPECT_EQ(SiteFiles::of(first.gameHost(Other))
                  .differencesFrom(saved(otherHost, Other, "SevenAdm", "SevenNew", "7", "8")),
              QStringList{});

    first.window().close();
    second.window().close();
    EXPECT_EQ(ClientHarness::entriesIn(first.scratchFolder()), QStringList{});
}

} // namespace
} // namespace tollvex::testing
