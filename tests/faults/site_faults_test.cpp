// Sites that fail the client: down, refusing the login, never answering, slow, killed in the
// middle of a transfer, full, refusing permission or answering nonsense. Whatever happens,
// every file on every site ends as it was or as the customer saved it, the customer is told,
// and the client keeps running (at start-up, the error path is how it ends).
#include "tests/support/fault_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace tollvex::testing {
namespace {

constexpr int N = 12;
constexpr int ShortTimeout = 2; // seconds; only channels that talk to a silent server get it

const QString AllPerms = QStringLiteral("elradfmwMT");
const QString Upload = QStringLiteral(".tollvex-upload"); // what the channel uploads a file as

// A fault of one site, set up on the server that serves it before that server starts.
struct SiteFault {
    const char* name;
    Reach reach = Reach::Serving;
    std::function<void(TestFtpServer&)> arrange = [](TestFtpServer&) {};
    QString perm = AllPerms;
    // The server keeps the client waiting for a reply it can read; the channels that talk to
    // it get a short time-out so the test is quick.
    bool keepsWaiting = false;
    bool waits() const { return keepsWaiting || reach == Reach::Silent; }
};

void PrintTo(const SiteFault& fault, std::ostream* os)
{
    *os << fault.name;
}

std::function<void(TestFtpServer&)> CrashOn(const char* word, const char* argument, qint64 afterBytes = -1)
{
    return [=](TestFtpServer& s) {
        s.crashOn(QString::fromLatin1(word), QString::fromLatin1(argument), afterBytes);
    };
}

std::function<void(TestFtpServer&)> ReplyTo(const char* word, const char* text)
{
    return [=](TestFtpServer& s) { s.setReply(QString::fromLatin1(word), QString::fromLatin1(text)); };
}

std::function<void(TestFtpServer&)> StoreLimit(qint64 bytes)
{
    return [=](TestFtpServer& s) { s.setStoreLimitBytes(bytes); };
}

std::function<void(TestFtpServer&)> Greeting(const char* text)
{
    return [=](TestFtpServer& s) { s.setGreeting(QString::fromLatin1(text)); };
}

const std::function<void(TestFtpServer&)> AsItIs = [](TestFtpServer&) {};
// Starts `server` for one account with the fault and returns the address the directory gives
// the client for that site.
QString ServeWithFault(TestFtpServer& server, const SiteFault& fault, const QString& user,
                       const QString& password, const QString& home)
{
    server.addAccount(user, password, home, fault.perm);
    fault.arrange(server);
    if (fault.reach == Reach::Silent)
        server.setSilent(true);
    EXPECT_TRUE(server.start()) << server.errorText().toStdString();
    if (fault.reach == Reach::Down)
        server.kill();
    return server.url(user,
                      fault.reach == Reach::WrongPassword ? QStringLiteral("not-the-password") : password);
}

// --- The directory site at start-up --------------------------------------------------------

class DirectorySiteFault : public ::testing::TestWithParam<SiteFault> {};

TEST_P(DirectorySiteFault, StartUpEndsWithAMessageNamingTheDirectoryAndNothingChanges)
{
    const SiteFault& fault = GetParam();
    ClientHarness h;
    h.addServer({});
    fault.arrange(h.server());
    if (fault.reach == Reach::Silent)
        h.server().setSilent(true);
    h.adjustServices = [&](ClientServices& services) {
        if (fault.reach == Reach::WrongPassword)
            services.config.directory.password = QStringLiteral("not-the-password");
        if (fault.waits())
            services.config.transferTimeoutSeconds = ShortTimeout;
    };
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    if (fault.reach == Reach::Down)
        h.server().kill();
    // Written as start-up writes it, so that the site's files can be compared afterwards.
    ClientHarness::writeFile(h.directorySite() + QStringLiteral("/privateftp/qzdata/qzdata.txt"),
                             h.directoryText());
    const SiteFiles directory = SiteFiles::of(h.directorySite());

    EXPECT_FALSE(h.startClient());
    EXPECT_TRUE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    EXPECT_EQ(shown.title, QStringLiteral("Tollvex_CLient"));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("qzdata.txt"))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("127.0.0.1"))) << shown.text.toStdString();
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral(" ERROR !!!"));
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(SiteFiles::of(h.directorySite()).differencesFrom(directory), QStringList{});
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

const SiteFault DirectoryFaultRows[] = {
    {"refused", Reach::Down},
    {"login_refused", Reach::WrongPassword},
    {"never_answers", Reach::Silent},
    {"killed_in_the_get", Reach::Serving, CrashOn("RETR", "qzdata", 40)},
    {"read_denied", Reach::Serving, ReplyTo("RETR", "550 Permission denied.")},
    {"greeting_without_code", Reach::Serving, Greeting("HELLO THERE"), AllPerms, true},
    {"greeting_service_unavailable", Reach::Serving, Greeting("421 Service not available.")},
    {"retr_done_before_it_began", Reach::Serving, ReplyTo("RETR", "226 Transfer complete.")},
    {"retr_code_out_of_range", Reach::Serving, ReplyTo("RETR", "999 What was that?")},
    {"pass_code_not_a_number", Reach::Serving, ReplyTo("PASS", "2x0 Fine?"), AllPerms, true},
    {"passive_address_malformed", Reach::Serving,
     [](TestFtpServer& s) {
         s.setReply(QStringLiteral("EPSV"), QStringLiteral("229 Entering Extended Passive Mode (|||x|)"));
         s.setReply(QStringLiteral("PASV"), QStringLiteral("227 Entering Passive Mode (1,2,3)"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, DirectorySiteFault, ::testing::ValuesIn(DirectoryFaultRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The control site and the game host while a server is picked ---------------------------

enum class Role { ControlSite, GameHost };

struct ReadFault {
    Role role;
    SiteFault fault;
    QString named = QStringLiteral("core.ini"); // game host: what the message names as not read
};

std::vector<ReadFault> ReadFaults()
{
    const std::vector<SiteFault> both{
        {"refused", Reach::Down},
        {"login_refused", Reach::WrongPassword},
        {"never_answers", Reach::Silent},
        {"killed_in_a_get", Reach::Serving, CrashOn("RETR", "", 40)},
        {"read_denied", Reach::Serving, AsItIs, QStringLiteral("el")},
        {"greeting_without_code", Reach::Serving, Greeting("HELLO"), AllPerms, true},
        {"retr_code_out_of_range", Reach::Serving, ReplyTo("RETR", "999 What was that?")},
        {"retr_done_before_it_began", Reach::Serving, ReplyTo("RETR", "226 Transfer complete.")},
    };
    std::vector<ReadFault> rows;
    for (Role role : {Role::ControlSite, Role::GameHost}) {
        for (const SiteFault& fault : both)
            rows.push_back({role, fault});
    }
    // The folders are read through STAT; where the server will not show the series folder that
    // way, it is listed: the first listing of a load is the series folders'.
    rows.push_back({Role::GameHost,
                    {"killed_in_the_listing", Reach::Serving,
                     [](TestFtpServer& s) {
                         s.refuse(QStringLiteral("STAT"), QStringLiteral("/series"));
                         s.crashOn(QStringLiteral("MLSD"));
                         s.crashOn(QStringLiteral("LIST"));
                     }},
                    QStringLiteral("the series folders")});
    rows.push_back({Role::GameHost, {"killed_in_the_tidy", Reach::Serving, [](TestFtpServer& s) {
                                         s.crashOn(QStringLiteral("STAT"));
                                     }}});
    // A file that arrives shorter than the server announced is not taken for the whole file.
    rows.push_back({Role::GameHost, {"core_ini_shorter_than_announced", Reach::Serving, [](TestFtpServer& s) {
                                         s.announceSizes(10, QStringLiteral("core.ini"));
                                     }}});
    rows.push_back({Role::GameHost,
                    {"series_listing_without_end", Reach::Serving,
                     [](TestFtpServer& s) {
                         s.refuse(QStringLiteral("STAT"), QStringLiteral("/series"));
                         s.setEndlessListing(QStringLiteral("/series"));
                     }},
                    QStringLiteral("the series folders")});
    return rows;
}

void PrintTo(const ReadFault& row, std::ostream* os)
{
    *os << (row.role == Role::ControlSite ? "control site, " : "game host, ") << row.fault.name;
}

class ReadFaultWhilePicking : public ::testing::TestWithParam<ReadFault> {};

TEST_P(ReadFaultWhilePicking, ShowsErrorLocksThePanelKeepsRunningAndChangesNothing)
{
    const ReadFault& row = GetParam();
    const bool control = row.role == Role::ControlSite;
    ClientHarness h;
    h.addServer({});
    if (control) // a flag with content, so the get that is cut off has bytes on their way
        ClientHarness::writeFile(h.controlSite(N) + QStringLiteral("/wait12.flg"), QByteArray(4096, 'w'));
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    TestFtpServer faulty;
    const QString faultyUrl =
        control ? ServeWithFault(faulty, row.fault, ControlUser(N), ControlPassword, h.controlSite(N))
                : ServeWithFault(faulty, row.fault, GameUser(N), GamePassword, h.gameHost(N));
    h.setDirectoryText(DirectoryOf(
        {DirectoryRecord({}, control ? faultyUrl : h.server().url(ControlUser(N), ControlPassword),
                         control ? h.server().url(GameUser(N), GamePassword) : faultyUrl)}));
    const SiteFiles controlSite = SiteFiles::of(h.controlSite(N));
    const SiteFiles gameHost = SiteFiles::of(h.gameHost(N));
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    if (row.fault.waits())
        (control ? h.window().Inet1() : h.window().Inet2()).setRequestTimeout(ShortTimeout);

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

    const MainControls m = Main(h.window());
    EXPECT_FALSE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    EXPECT_EQ(shown.title, QStringLiteral("QZ12 ERROR"));
    if (control) {
        EXPECT_EQ(shown.text, QStringLiteral("Problem with server\r\nRetry or contact the admin"));
    } else {
        EXPECT_TRUE(shown.text.contains(QStringLiteral("Server QZ 12"))) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(row.named)) << shown.text.toStdString();
    }
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_EQ(TextColour(m.Labelstatus), Red);
    EXPECT_TRUE(m.Command1->isHidden());
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(h.window().state().QuitAllowed);
    EXPECT_FALSE(h.window().panel().controls().Text_PWadmin->isEnabled());
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(SiteFiles::of(h.controlSite(N)).differencesFrom(controlSite), QStringList{});
    EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(gameHost), QStringList{});
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, ReadFaultWhilePicking, ::testing::ValuesIn(ReadFaults()),
                         [](const auto& info) {
                             return std::string(info.param.role == Role::ControlSite ? "control_site_"
                                                                                     : "game_host_") +
                                    info.param.fault.name;
                         });

// --- The game host while the customer's settings are saved ---------------------------------

struct SaveFault {
    const char* name;
    std::function<void(TestFtpServer&)> arrange;
    QString perm;
    QString lastSaved;  // the last file that reached the host in the save's order; empty: none
    QString failedFile; // named in the message; empty when the save goes through
    QString leftover;   // an upload the killed server kept under its temporary name; empty: none
    bool serverSurvives;
    QString named = {}; // more the message must name, e.g. the folder that failed
    // A save that went through: what the one message shown after it says; empty: none shown.
    QString notice = {};
};

void PrintTo(const SaveFault& row, std::ostream* os)
{
    *os << row.name;
}

class SaveFaultOnTheGameHost : public ::testing::TestWithParam<SaveFault> {};

TEST_P(SaveFaultOnTheGameHost, EveryFileIsOldOrSavedAndNothingIsAskedOfAHostThatMissedOne)
{
    const SaveFault& row = GetParam();
    ClientHarness h;
    h.addServer({});
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    TestFtpServer game;
    game.addAccount(GameUser(N), GamePassword, h.gameHost(N), row.perm);
    row.arrange(game);
    ASSERT_TRUE(game.start()) << game.errorText().toStdString();
    h.setDirectoryText(DirectoryOf({DirectoryRecord({}, h.server().url(ControlUser(N), ControlPassword),
                                                    game.url(GameUser(N), GamePassword))}));
    HostingEmulator emulator({h.controlSite(N)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    ASSERT_EQ(m.Labelstatus->text(), QStringLiteral("Close")) << Shown(h.boxes().shown);
    const SiteFiles gameHost = SiteFiles::of(h.gameHost(N));
    const SiteFiles controlSite = SiteFiles::of(h.controlSite(N));

    MakeCustomerEdits(h.window());
    h.boxes().shown.clear();
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_FALSE(h.ended());
    SiteFiles expected = SavedUpTo(gameHost, N, row.lastSaved);
    if (!row.leftover.isEmpty())
        expected = expected.withAnyContent(row.leftover);
    EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(expected), QStringList{});
    if (row.failedFile.isEmpty()) {
        if (row.notice.isEmpty()) {
            EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
        } else {
            ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
            EXPECT_TRUE(h.boxes().shown[0].text.contains(row.notice)) << Shown(h.boxes().shown);
        }
        EXPECT_TRUE(emulator.waitForRequest());
        EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
        EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Open"));
    } else {
        ASSERT_FALSE(h.boxes().shown.isEmpty());
        const MessageBoxes::Message& shown = h.boxes().shown[0];
        EXPECT_EQ(shown.title, QStringLiteral("QZ12 ERROR"));
        EXPECT_TRUE(shown.text.contains(row.failedFile)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(QStringLiteral("did not reach the game host")))
            << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(row.named)) << shown.text.toStdString();
        EXPECT_EQ(emulator.requests(), QStringList{});
        EXPECT_EQ(SiteFiles::of(h.controlSite(N)).differencesFrom(controlSite), QStringList{});
        // The refresh behind the save shows the server as it is: closed, or unreachable.
        EXPECT_EQ(m.Labelstatus->text(),
                  row.serverSurvives ? QStringLiteral("Close") : QStringLiteral("Error!"));
    }
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(h.window().state().QuitAllowed);
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

const QString NoFile;
const QString Player = QStringLiteral("player.ini");

const SaveFault SaveFaultRows[] = {
    {"killed_in_the_put_of_player_ini", CrashOn("STOR", "player.ini", 200), AllPerms, NoFile, Player,
     PlayerIni(N) + Upload, false},
    {"killed_in_the_put_of_invite_txt", CrashOn("STOR", "invite.txt", 5), AllPerms, PlayerIni(N),
     QStringLiteral("invite.txt"), InviteTxt(N) + Upload, false},
    {"killed_before_core_ini_took_its_place", CrashOn("RNTO", "core.ini"), AllPerms, MuzzleTxt(N), CoreIni,
     CoreIni + Upload, false},
    {"disk_full_in_the_middle", StoreLimit(300), AllPerms, NoFile, Player, NoFile, true},
    {"disk_full", StoreLimit(0), AllPerms, NoFile, Player, NoFile, true},
    {"write_denied", AsItIs, QStringLiteral("elr"), NoFile, Player, NoFile, true},
    // Written in place: the account may write but not rename.
    {"rename_denied",
     AsItIs,
     QStringLiteral("elradmwMT"),
     CoreIni,
     NoFile,
     NoFile,
     true,
     {},
     QStringLiteral("does not allow renaming files")},
    {"stor_answered_out_of_turn", ReplyTo("STOR", "200 Command okay."), AllPerms, NoFile, Player, NoFile,
     true},
    {"rnto_code_out_of_range", ReplyTo("RNTO", "999 Who knows"), AllPerms, NoFile, Player, NoFile, true},
    // Refused only once the uploads have begun, so the load before the save goes through.
    {"top_folder_refused_before_core_ini",
     [](TestFtpServer& s) {
         for (const char* word : {"STAT", "CWD"})
             s.refuse(QString::fromLatin1(word), QStringLiteral("/"),
                      QStringLiteral("550 Permission denied."), QStringLiteral("STOR"));
     },
     AllPerms, MuzzleTxt(N), CoreIni, NoFile, false, QStringLiteral("the folder / on")},
    {"slow_data_connections", [](TestFtpServer& s) { s.setThrottleBytesPerSecond(4000); }, AllPerms, CoreIni,
     NoFile, NoFile, true},
};

INSTANTIATE_TEST_SUITE_P(Table, SaveFaultOnTheGameHost, ::testing::ValuesIn(SaveFaultRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlSiteKilledAtTheStartRequest, TheSavedFilesStayAndTheServerShowsError)
{
    ClientHarness h;
    h.addServer({});
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    TestFtpServer control;
    control.addAccount(ControlUser(N), ControlPassword, h.controlSite(N));
    control.crashOn(QStringLiteral("RNTO"));
    ASSERT_TRUE(control.start()) << control.errorText().toStdString();
    h.setDirectoryText(DirectoryOf({DirectoryRecord({}, control.url(ControlUser(N), ControlPassword),
                                                    h.server().url(GameUser(N), GamePassword))}));
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    const SiteFiles gameHost = SiteFiles::of(h.gameHost(N));
    const SiteFiles controlSite = SiteFiles::of(h.controlSite(N));

    MakeCustomerEdits(h.window());
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_FALSE(h.ended());
    EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(SavedUpTo(gameHost, N, CoreIni)), QStringList{});
    EXPECT_EQ(SiteFiles::of(h.controlSite(N)).differencesFrom(controlSite), QStringList{});
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    EXPECT_EQ(h.boxes().shown[0].text, QStringLiteral("Problem with server\r\nRetry or contact the admin"));
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(h.window().state().QuitAllowed);
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

} // namespace
} // namespace tollvex::testing
