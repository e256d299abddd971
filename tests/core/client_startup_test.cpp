/*
 * Runs the client in-process through ClientHarness against a test FTP site and checks start-up as
 * driven by the directory file there. It covers filling the server list, refusing malformed or
 * oversized directories, and clearing the folders of dead clients. It also covers handing over to
 * a signed updater when the directory's version differs, restoring the stored list position once,
 * and storing it again on quit or close. A test sets the directory text, calls startServer, then
 * startClient; false with ended() true marks a client that ended during start-up. Message boxes
 * and program starts are read back from boxes().shown and started.
 */
#include "tests/support/client_harness.h"

#include "client/settings/settings_panel.h"
#include "common/release_signature.h"
#include "platform/program_launcher.h"
#include "platform/scratch_folder.h"
#include "tests/support/release_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace tollvex::testing {
namespace {

QComboBox* serverList(Form1& w)
{
    // The list is found by object name, so a renamed widget returns null here.
    return w.findChild<QComboBox*>(QStringLiteral("listQZ"));
}

QStringList items(Form1& w)
{
    QStringList texts;
    // Index 0 holds the "Select your Server" placeholder, so servers start at index 1.
    for (int i = 0; i < serverList(w)->count(); ++i)
        texts << serverList(w)->itemText(i);
    return texts;
}

QByteArray records(int count)
{
    QByteArray text = "header line, ignored\r\n1452\r\n";
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) +
                ",\"c\",\"y\",\"y\",16,8,\"ftp://a@127.0.0.1:1/\",\"ftp://b@127.0.0.1:1/\",\"f\"\r\n";
    return text;
}

TEST(ClientStartUp, FillsTheListInFileOrderAndShowsTheVersion)
{
    ClientHarness h;
    // Two records share number 7. Both stay, in file order.
    h.setDirectoryText(
        "x\r\n1452\r\n12,\"a\",\"y\",\"y\",16,8,\"u\",\"v\",\"f\"\r\n"
        "7,\"b\",\"y\",\"n\",16,8,\"u\",\"v\",\"f\"\r\n7,\"c\",\"y\",\"n\",16,8,\"u\",\"v\",\"f\"\r\n");
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    EXPECT_EQ(items(h.window()),
              (QStringList{QStringLiteral("Select your Server"), QStringLiteral("Server QZ 12"),
                           QStringLiteral("Server QZ 7"), QStringLiteral("Server QZ 7")}));
    // Index 2 is the first 7 (access code b) and index 3 is the second (c), so directory() keeps
    // the same positions as the list.
    EXPECT_EQ(h.window().directory()[2].accessCode, QStringLiteral("b"));
    EXPECT_EQ(h.window().directory()[3].accessCode, QStringLiteral("c"));
    EXPECT_EQ(h.window().findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Version 1.4.52"));
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Tollvex Client"));
    EXPECT_TRUE(h.window().state().QuitAllowed);
    EXPECT_TRUE(h.window().Timer1().isActive());
    // Timer1 ticks once a minute, and the lifecycle test below counts sixty of its ticks.
    EXPECT_EQ(h.window().Timer1().interval(), 60000);
    // Nothing is left of the downloaded directory, and the version report was written.
    EXPECT_FALSE(QFile::exists(h.clientScratchFolder() + QStringLiteral("/qzdata.txt")));
    EXPECT_TRUE(QFile::exists(h.stateFolder() + QStringLiteral("/version.txt")));
    EXPECT_TRUE(h.boxes().shown.isEmpty());

    // First start: the restore tick selects the placeholder and leaves everything empty.
    ASSERT_TRUE(WaitUntil([&] { return serverList(h.window())->currentIndex() == 0; }));
    EXPECT_TRUE(h.window().findChild<QLabel*>(QStringLiteral("Labelstatus"))->text().isEmpty());
    EXPECT_TRUE(h.window().findChild<QPushButton*>(QStringLiteral("Command1"))->isHidden());
    EXPECT_TRUE(h.window().findChild<QLabel*>(QStringLiteral("Label3"))->isHidden());
    // With the placeholder selected, the password field stays disabled.
    EXPECT_FALSE(h.window().panel().controls().Text_PWacess->isEnabled());
}

TEST(ClientStartUp, NinetyNineServersLoadAndAHundredEndTheClient)
{
    {
        ClientHarness h;
        h.setDirectoryText(records(99));
        ASSERT_TRUE(h.startServer());
        ASSERT_TRUE(h.startClient());
        // 99 servers plus the placeholder make 100 entries.
        EXPECT_EQ(serverList(h.window())->count(), 100);
    }
    {
        ClientHarness h;
        h.setDirectoryText(records(0));
        ASSERT_TRUE(h.startServer());
        ASSERT_TRUE(h.startClient());
        // An empty directory still loads, leaving only the placeholder.
        EXPECT_EQ(items(h.window()), QStringList{QStringLiteral("Select your Server")});
    }
    {
        ClientHarness h;
        h.setDirectoryText(records(100));
        ASSERT_TRUE(h.startServer());
        // One server more than 99 ends the client with a single message.
        EXPECT_FALSE(h.startClient());
        EXPECT_TRUE(h.ended());
        ASSERT_EQ(h.boxes().shown.size(), 1);
        EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("more than 99 servers")));
    }
}

struct BadDirectory {
    const char* name;
    QByteArray text; // null: no qzdata.txt on the site
    const char* mentions;
};

// Each row is a directory that start-up must reject, plus a part of the message it must show.
class StartUpFailures : public ::testing::TestWithParam<BadDirectory> {};

TEST_P(StartUpFailures, ShowTheErrorPathAndChangeNothingOnTheSite)
{
    ClientHarness h;
    const QString listing = h.directorySite() + QStringLiteral("/privateftp/qzdata/qzdata.txt");
    // QByteArray() is null and writes no file. An empty literal would still write an empty
    // listing.
    if (!GetParam().text.isNull())
        ClientHarness::writeFile(listing, GetParam().text);
    ASSERT_TRUE(h.startServer());
    EXPECT_FALSE(h.startClient());
    EXPECT_TRUE(h.ended());

    ASSERT_EQ(h.boxes().shown.size(), 1);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    EXPECT_EQ(shown.title, QStringLiteral("Tollvex_CLient"));
    EXPECT_EQ(shown.icon, MessageBoxes::Icon::None);
    EXPECT_TRUE(shown.text.contains(QString::fromLatin1(GetParam().mentions))) << shown.text.toStdString();
    auto* status = h.window().findChild<QLabel*>(QStringLiteral("Labelstatus"));
    EXPECT_EQ(status->text(), QStringLiteral(" ERROR !!!"));
    EXPECT_EQ(status->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Command2, which ends the client as QuitAndCloseStoreThePosition shows, is visible on the
    // error path.
    EXPECT_FALSE(h.window().findChild<QPushButton*>(QStringLiteral("Command2"))->isHidden());
    // No program was started.
    EXPECT_TRUE(h.started.isEmpty());
    // The site stays as it was: the listing's bytes are unchanged and no other file appears beside
    // it.
    if (!GetParam().text.isNull()) {
        EXPECT_EQ(ClientHarness::readFile(listing), GetParam().text);
    }
    EXPECT_EQ(QDir(h.directorySite() + QStringLiteral("/privateftp/qzdata")).entryList(QDir::Files),
              GetParam().text.isNull() ? QStringList{} : QStringList{QStringLiteral("qzdata.txt")});
}

// "12,a,y" has three fields, so the error points at server 1, field 4, the first one missing.
// 40000 is refused in field 1, and a version line of "new" is not a number.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUpFailures,
    ::testing::Values(BadDirectory{"missing_on_site", QByteArray(), "qzdata.txt"},
                      BadDirectory{"short_record", "x\r\n1452\r\n12,\"a\",\"y\"\r\n", "server 1, field 4"},
                      BadDirectory{"number_out_of_range", "x\r\n1452\r\n40000,a,y,y,1,1,u,v,f\r\n",
                                   "field 1"},
                      BadDirectory{"version_not_a_number", "x\r\nnew\r\n", "is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a client that died leaves behind: its scratch folder, with the copy of the directory it
// was reading, and its lock file. The client is a child process that ends without tidying up.
QString LeaveFolderOfAClientThatDied(const QString& scratch)
{
    // The folder is listed before forking, so the dead client's folder is found as the one new
    // name.
    const QStringList before = QDir(scratch).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const pid_t child = fork();
    // The child makes a client scratch folder with its lock and copies three records into it. It
    // leaves through _exit, which skips destructors, so nothing is tidied.
    if (child == 0) {
        Result<std::unique_ptr<ClientScratch>> folder = ClientScratch::Create(scratch);
        if (folder)
            ClientHarness::writeFile(folder.value()->path() + QStringLiteral("/qzdata.txt"), records(3));
        _exit(folder ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a wait on the wrong process or a non-zero exit all yield an empty path, which
    // the caller's assertion catches.
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0)
        return {};
    for (const QString& name : QDir(scratch).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!before.contains(name))
            return QDir(scratch).filePath(name);
    }
    return {};
}

TEST(ClientStartUp, RemovesTheFoldersOfClientsThatDiedButNoneOfARunningClientNorAnyoneElses)
{
    ClientHarness h;
    ClientHarness running;
    running.setDirectoryText(records(1));
    // The running client uses h's scratch folder, so it shares that folder with the dead client
    // and with h.
    running.adjustServices = [&](ClientServices& services) {
        services.config.scratchFolder = h.scratchFolder();
    };
    ASSERT_TRUE(running.startServer());
    ASSERT_TRUE(running.startClient());
    // The dead folder is made after the running client started, so that start-up cannot have
    // removed it.
    const QString dead = LeaveFolderOfAClientThatDied(h.scratchFolder());
    ASSERT_FALSE(dead.isEmpty());
    ASSERT_TRUE(QFile::exists(dead + QStringLiteral("/qzdata.txt")));
    // Named like a client's folder, but without a lock file: not the client's to remove.
    ClientHarness::writeFile(h.scratchFolder() + QStringLiteral("/tollvex-client-notes/notes.txt"), "mine");
    // A version report already in the state folder must come through the failed start unchanged.
    ClientHarness::writeFile(h.stateFolder() + QStringLiteral("/version.txt"), "kept as it is");
    ASSERT_TRUE(h.startServer());

    // The site has no directory: the dead client's copy must not stand in for it.
    EXPECT_FALSE(h.startClient());
    // The dead client's folder and the .lock beside it are removed. The running client's pair
    // stays.
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(dead + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(running.clientScratchFolder()));
    EXPECT_TRUE(QFileInfo::exists(running.clientScratchFolder() + QStringLiteral(".lock")));
    EXPECT_EQ(ClientHarness::readFile(h.scratchFolder() + QStringLiteral("/tollvex-client-notes/notes.txt")),
              "mine");
    EXPECT_EQ(ClientHarness::readFile(h.stateFolder() + QStringLiteral("/version.txt")), "kept as it is");
    // The client that failed to start has removed its own folder.
    EXPECT_FALSE(QFileInfo::exists(h.clientScratchFolder()));
}

// The hand-over: the directory folder publishes the updater beside qzdata.txt, signed by
// tools/release with the key the client's settings name.
class HandOver : public ::testing::Test {
public: // the rows of the tables arrange it
    void SetUp() override
    {
        // A key that failed to build stops each hand-over test here.
        ASSERT_TRUE(key.ok()) << key.error().toStdString();
        // The lambda reads publicKey when it is called, not when it is set, so a row that clears
        // publicKey before startOn changes what the client is given.
        h.adjustServices = [this](ClientServices& services) { services.config.updatePublicKey = publicKey; };
        // The program folder starts with an older updater. The tests check whether it is kept as
        // it is or saved as updater.previous.
        ClientHarness::writeFile(localUpdater(), OldUpdater);
    }

    QString qzdata() const { return h.directorySite() + QStringLiteral("/privateftp/qzdata"); }
    QString localUpdater() const { return h.programFolder() + QStringLiteral("/updater"); }
    void publishUpdater(const QByteArray& program, const Release& release, const ReleaseKey* by = nullptr)
    {
        // A null `by` signs with the fixture's key. PublishRelease returns an error text, which is
        // empty on success.
        const QString failed = PublishRelease(qzdata(), program, release, by ? *by : key);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    // Starts the client on a directory of `version`; it hands over and ends.
    void startOn(qint64 version)
    {
        // The directory holds only the header and the version, with no servers.
        h.setDirectoryText(QByteArray("x\r\n") + QByteArray::number(version) + "\r\n");
        ASSERT_TRUE(h.startServer());
        EXPECT_FALSE(h.startClient());
        EXPECT_TRUE(h.ended());
        // The downloaded directory copy is gone, although the client ended during start-up.
        EXPECT_FALSE(QFile::exists(h.scratchFolder() + QStringLiteral("/qzdata.txt")));
    }

    const QByteArray OldUpdater = "an updater of an earlier release";
    const QByteArray NewUpdater = StandInProgram(QStringLiteral("new updater"));
    ClientHarness h;
    ReleaseKey key;
    // publicKey is declared after key, so its initializer reads a key that is already built.
    QString publicKey = key.publicKey();
};

class OtherVersions : public HandOver, public ::testing::WithParamInterface<qint64> {};

TEST_P(OtherVersions, FetchTheUpdaterStartItAndEnd)
{
    // The release is max(version, 1452): 1451 gives 1452 and 1453 gives 1453. That keeps it out of
    // both refusals below: older than the directory asks and older than the client's own 1452.
    publishUpdater(NewUpdater, {QStringLiteral("updater.exe"), std::max<qint64>(GetParam(), 1452)});
    startOn(GetParam());

    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_EQ(h.boxes().shown[0].text,
              QStringLiteral("YOU HAVE A OLD VERSION, PRESS  OK  AND WAIT FOR FOR AUTO-UPDATE"));
    EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("Tollvex Client Updater"));
    EXPECT_EQ(h.boxes().shown[0].icon, MessageBoxes::Icon::Information);
    ASSERT_EQ(h.started.size(), 1);
    EXPECT_EQ(h.started[0].program, localUpdater());
    // The updater is started at low priority from its local path.
    EXPECT_EQ(h.started[0].priority, Priority::Low);
    EXPECT_EQ(ClientHarness::readFile(localUpdater()), NewUpdater);
    EXPECT_TRUE(QFileInfo(localUpdater()).isExecutable());
    // The updater it replaced is kept beside it as updater.previous, and the scratch folder ends
    // empty.
    EXPECT_EQ(ClientHarness::readFile(localUpdater() + QStringLiteral(".previous")), OldUpdater);
    EXPECT_EQ(ClientHarness::entriesIn(h.scratchFolder()), QStringList{});
}

// One version below and one above the client's own 1452.
INSTANTIATE_TEST_SUITE_P(Table, OtherVersions, ::testing::Values(1451, 1453));

struct RefusedUpdater {
    const char* name;
    qint64 directoryVersion;
    std::function<void(HandOver&)> arrange;
    const char* error;
    // This is true for the row that runs with no release key configured.
    bool withoutKey = false;
};

// gtest prints a parameter through PrintTo, so a failing row is shown by its name.
void PrintTo(const RefusedUpdater& row, std::ostream* os)
{
    *os << row.name;
}

class RefusedUpdaters : public HandOver, public ::testing::WithParamInterface<RefusedUpdater> {};

TEST_P(RefusedUpdaters, AreNeitherKeptNorStarted)
{
    // A build that carries its own key still has one after the settings key is cleared, so this
    // row cannot run there.
    if (GetParam().withoutKey && !BuiltInReleaseKey().isEmpty())
        GTEST_SKIP() << "this build carries a release key";
    if (GetParam().withoutKey)
        publicKey.clear();
    GetParam().arrange(*this);
    startOn(GetParam().directoryVersion);

    EXPECT_TRUE(h.started.isEmpty());
    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("Tollvex Client Updater"));
    EXPECT_EQ(h.boxes().shown[0].icon, MessageBoxes::Icon::Error);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(QString::fromLatin1(GetParam().error)))
        << h.boxes().shown[0].text.toStdString();
    EXPECT_EQ(ClientHarness::readFile(localUpdater()), OldUpdater);
    // Only the old updater remains: nothing downloaded is kept and no updater.previous is made.
    EXPECT_EQ(QDir(h.programFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("updater")});
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedUpdaters,
    ::testing::Values(
        RefusedUpdater{"nothing_published", 1453, [](HandOver&) {},
                       "updater.exe.release could not be downloaded"},
        RefusedUpdater{"no_release_key", 1453,
                       [](HandOver& t) {
                           t.publishUpdater(t.NewUpdater, {QStringLiteral("updater.exe"), 1453});
                       },
                       "install the current Tollvex Client from its package", true},
        RefusedUpdater{"signed_by_another_key", 1453,
                       [](HandOver& t) {
                           // A freshly made key that the client's settings do not name.
                           const ReleaseKey stranger;
                           t.publishUpdater(t.NewUpdater, {QStringLiteral("updater.exe"), 1453}, &stranger);
                       },
                       "does not carry a valid signature"},
        RefusedUpdater{"older_than_the_directory_asks", 1455,
                       [](HandOver& t) {
                           // The directory asks for 1455, and the signed release is only 1454.
                           t.publishUpdater(t.NewUpdater, {QStringLiteral("updater.exe"), 1454});
                       },
                       "is release 1454, older than release 1455"},
        RefusedUpdater{"older_than_this_client", 1451,
                       [](HandOver& t) {
                           // Release 1451 matches the directory's 1451 but is below the client's
                           // own 1452.
                           t.publishUpdater(t.NewUpdater, {QStringLiteral("updater.exe"), 1451});
                       },
                       "is release 1451, older than release 1452"},
        RefusedUpdater{"the_signed_client_offered_as_the_updater", 1453,
                       [](HandOver& t) {
                           t.publishUpdater(t.NewUpdater, {QStringLiteral("Tollvex_Client.exe"), 1453});
                           // The program, its release file and its signature are renamed together
                           // to the updater's names. The release itself still records the client's
                           // program name, which the error must report.
                           for (const char* suffix : {"", ".release", ".release.sig"}) {
                               QFile::rename(
                                   t.qzdata() + QStringLiteral("/Tollvex_Client.exe") + QLatin1String(suffix),
                                   t.qzdata() + QStringLiteral("/updater.exe") + QLatin1String(suffix));
                           }
                       },
                       "is that of Tollvex_Client.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandOver, ANewUpdaterThatCannotStartGivesWayToThePreviousOne)
{
    const QByteArray previous = StandInProgram(QStringLiteral("previous updater"));
    ClientHarness::writeFile(localUpdater(), previous);
    // The previous updater must be executable so it can run once it is put back.
    QFile::setPermissions(localUpdater(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    publishUpdater(UnstartableProgram(), {QStringLiteral("updater.exe"), 1453});
    h.adjustServices = [this](ClientServices& services) {
        services.config.updatePublicKey = publicKey;
        // The wrapper records each start and then really starts the program, so the new updater's
        // failure to start reaches the client.
        services.startProgram = [this](const QString& program, const QStringList& arguments,
                                       WindowStyle style, Priority priority) {
            h.started.append({program, arguments, priority});
            return StartProgram(program, arguments, style, priority);
        };
    };
    startOn(1453);

    // There are two starts: the new updater, which fails, then the previous one, put back.
    EXPECT_EQ(h.started.size(), 2);
    ASSERT_EQ(h.boxes().shown.size(), 2);
    EXPECT_EQ(h.boxes().shown[0].text,
              QStringLiteral("YOU HAVE A OLD VERSION, PRESS  OK  AND WAIT FOR FOR AUTO-UPDATE"));
    EXPECT_EQ(h.boxes().shown[1].icon, MessageBoxes::Icon::Warning);
    EXPECT_TRUE(h.boxes().shown[1].text.contains(
        QStringLiteral("The previous updater was put back in %1 and started").arg(h.programFolder())))
        << h.boxes().shown[1].text.toStdString();
    const QString ran = h.programFolder() + QStringLiteral("/ran.txt");
    // The previous updater runs as its own process, so ran.txt is polled until it holds the
    // expected text.
    EXPECT_TRUE(WaitUntil([&] { return ClientHarness::readFile(ran) == "previous updater\n"; }))
        << ClientHarness::readFile(ran).toStdString();
    // The local updater is the previous one again, not the download.
    EXPECT_EQ(ClientHarness::readFile(localUpdater()), previous);
}

class StoredPositions : public ::testing::TestWithParam<std::pair<const char*, int>> {};

// Each row is a stored QZlist_index text and the position expected to be restored.
TEST_P(StoredPositions, RestoreOnlyAPositionInsideTheList)
{
    ClientHarness h;
    h.setDirectoryText(records(3));
    // The position is written before the client starts, as an earlier run would have left it.
    h.userSettings().setValue(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                              QStringLiteral("QZlist_index"), QString::fromLatin1(GetParam().first));
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    QString dialogTitle;
    // The password dialog of the restored server is recorded by its title and closed at once.
    WhenModalOpens(&h.window(), QStringLiteral("FormPW"), [&](QWidget* dialog) {
        dialogTitle = dialog->windowTitle();
        dialog->close();
    });
    h.window().onTimer2Tick();
    // The restore happens once, however often the timer would tick.
    h.window().onTimer2Tick();
    const int expected = GetParam().second;
    // With records(3), record i sits at index i, so "3" opens the dialog for Server QZ3. "0",
    // "-1", "4" (past the last server), "two" and "99999" open none.
    EXPECT_EQ(dialogTitle, expected > 0 ? QStringLiteral("Server QZ%1 Access").arg(expected) : QString());
    // Closing the dialog gives up on the server: the list returns to the placeholder.
    EXPECT_EQ(serverList(h.window())->currentIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredPositions,
                         ::testing::Values(std::pair{"3", 3}, std::pair{"0", 0}, std::pair{"-1", 0},
                                           std::pair{"4", 0}, std::pair{"two", 0}, std::pair{"99999", 0}));

TEST(ClientLifecycle, QuitStoresThePositionOnlyWhileAllowedAndTheRunLimitEndsAfterAnHour)
{
    ClientHarness h;
    h.setDirectoryText(records(2));
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    ASSERT_TRUE(WaitUntil([&] { return serverList(h.window())->currentIndex() == 0; }));

    // Ticks 1 to 59 make 59 minutes, and nothing ends yet.
    for (int minute = 1; minute < 60; ++minute)
        h.window().onTimer1Tick();
    EXPECT_FALSE(h.ended());
    EXPECT_TRUE(h.boxes().shown.isEmpty());
    // The sixtieth tick, an hour at Timer1's one-minute interval, ends the client with one error
    // box.
    h.window().onTimer1Tick();
    EXPECT_TRUE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1);
    EXPECT_EQ(h.boxes().shown[0].text, QStringLiteral("The Tollvex CLient will be shutdown"));
    EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("TIME OUT !!!"));
    EXPECT_EQ(h.boxes().shown[0].icon, MessageBoxes::Icon::Error);
    // The run limit still tidies the scratch folder.
    EXPECT_EQ(ClientHarness::entriesIn(h.scratchFolder()), QStringList{});
    // The run limit does not store the position.
    EXPECT_TRUE(h.userSettings()
                    .value(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                           QStringLiteral("QZlist_index"))
                    .isEmpty());
}

TEST(ClientLifecycle, QuitAndCloseStoreThePosition)
{
    ClientHarness h;
    h.setDirectoryText(records(2));
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    ASSERT_TRUE(WaitUntil([&] { return serverList(h.window())->currentIndex() == 0; }));
    // Command2 ends the client and stores index 0, the placeholder that the restore tick selected.
    h.window().findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(ClientHarness::entriesIn(h.scratchFolder()), QStringList{});
    EXPECT_EQ(h.userSettings().value(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                                     QStringLiteral("QZlist_index")),
              QStringLiteral("0"));

    ClientHarness closing;
    closing.setDirectoryText(records(2));
    ASSERT_TRUE(closing.startServer());
    ASSERT_TRUE(closing.startClient());
    // Closing the window ends the client too. A list with nothing selected reports index -1, and
    // that is stored as it stands.
    closing.window().close();
    EXPECT_TRUE(closing.ended());
    EXPECT_EQ(ClientHarness::entriesIn(closing.scratchFolder()), QStringList{});
    // Closed before the restore tick ran: nothing was selected yet.
    EXPECT_EQ(closing.userSettings().value(QStringLiteral("Brellick Software"),
                                           QStringLiteral("Tollvex_Client"), QStringLiteral("QZlist_index")),
              QStringLiteral("-1"));
}

} // namespace
} // namespace tollvex::testing
