// The history in the window against the real test FTP server: what a save records, that a
// history which cannot be written never stops a save, the restore, and the changes shown
// before a save.
#include "client/history/history_dialog.h"
#include "client/history/history_store.h"
#include "client/settings/panel_controls.h"
#include "client/settings/settings_panel.h"
#include "tests/support/fault_support.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <sys/stat.h>

namespace tollvex::testing {
namespace {

// Passed to the harness through setCommandWaitSeconds.
constexpr double CommandWaitSeconds = 0.3;
// Passed to each HostingEmulator as its delay in seconds.
constexpr double EmulatorDelaySeconds = 0.05;
// The code that unlocks the first server in every test that unlocks one.
const QString Code = QStringLiteral("Qz-12code");

// Every folder under `root` (itself included) has mode 0700 and every file 0600.
::testing::AssertionResult AllPrivate(const QString& root)
{
    // Collects `root` and every entry below it, hidden ones included, at any depth.
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    int files = 0;
    for (const QString& path : paths) {
        struct stat st {};
        // lstat leaves symbolic links unfollowed, so a link is judged by its own mode bits.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return ::testing::AssertionFailure() << "cannot read " << path.toStdString();
        // Folders must be 0700 and everything that is not a folder 0600. Only regular files are
        // counted.
        const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : 0600;
        files += S_ISREG(st.st_mode) ? 1 : 0;
        if ((st.st_mode & 07777) != wanted)
            return ::testing::AssertionFailure()
                   << path.toStdString() << " has mode " << std::oct << (st.st_mode & 07777);
    }
    // A tree with no regular file fails, so a history that was never written cannot pass.
    if (files == 0)
        return ::testing::AssertionFailure() << "no file under " << root.toStdString();
    return ::testing::AssertionSuccess();
}

// A customer edit in each of the four files a save sends.
void EditAllFourFiles(Form1& window)
{
    // Each edit touches a different file a save sends: the boss password, the first address
    // option, and an appended name in each of the two lists.
    const SettingsControls& panel = window.panel().controls();
    TypeOver(panel.Text_PWboss, QStringLiteral("Bz5"));
    ClickIndicator(panel.OptionSierra[0]);
    QTest::mouseClick(panel.BoxInvite, Qt::LeftButton);
    // Ctrl+End puts the cursor after the last character, so the typed name is appended and the
    // existing lines stay as they are.
    QTest::keyClick(panel.BoxInvite, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(panel.BoxInvite, QStringLiteral("NewFriend"));
    QTest::mouseClick(panel.BoxMuzzle, Qt::LeftButton);
    QTest::keyClick(panel.BoxMuzzle, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(panel.BoxMuzzle, QStringLiteral("Troll"));
}

// Reads the four files from the test server's folders: the player file and both lists from the
// player folder of server 12, and core.ini from its game host folder.
ServerFiles HostFiles(ClientHarness& h)
{
    const QString players = h.playerFolder(12) + QLatin1Char('/');
    ServerFiles files;
    files[ServerFile::Player] = ClientHarness::readFile(players + QStringLiteral("player.ini"));
    files[ServerFile::Core] = ClientHarness::readFile(h.gameHost(12) + QStringLiteral("/core.ini"));
    files[ServerFile::Invite] = ClientHarness::readFile(players + QStringLiteral("invite.txt"));
    files[ServerFile::Muzzle] = ClientHarness::readFile(players + QStringLiteral("muzzle.txt"));
    return files;
}

void ExpectSameFiles(const ServerFiles& actual, const ServerFiles& expected)
{
    for (ServerFile file : AllServerFiles) {
        // Comparing as std::string makes gtest print both contents when they differ.
        EXPECT_EQ(actual[file].toStdString(), expected[file].toStdString())
            << ServerFileName(file).toStdString();
    }
}

struct DialogParts {
    QTreeWidget* list;
    QTextBrowser* changes;
    QLabel* reason;
    QPushButton* restore;
};

// Finds each part by object name. A renamed widget yields a null pointer, and the test using it
// crashes.
DialogParts PartsOf(QWidget* dialog)
{
    return {dialog->findChild<QTreeWidget*>(QStringLiteral("HistoryList")),
            dialog->findChild<QTextBrowser*>(QStringLiteral("HistoryChanges")),
            dialog->findChild<QLabel*>(QStringLiteral("RestoreReason")),
            dialog->findChild<QPushButton*>(QStringLiteral("RestoreButton"))};
}

// Chooses History > View History... and runs `act` on the dialog; false when none opened.
bool WithHistoryDialog(Form1& window, const std::function<void(QWidget*)>& act)
{
    // Set by the callback, so a dialog that never opened shows up as false.
    bool opened = false;
    QObject watch;
    // The hook is registered before the action is triggered so it is in place when the modal
    // dialog appears. Closing the dialog after `act` ends it, so the trigger can return.
    WhenModalOpens(&watch, QStringLiteral("HistoryDialog"), [&](QWidget* dialog) {
        opened = true;
        act(dialog);
        dialog->close();
    });
    window.findChild<QAction*>(QStringLiteral("menu_history_view"))->trigger();
    return opened;
}

QString AccessibleName(QWidget* widget)
{
    // Reads the name a screen reader is given for the widget.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// A client unlocked on server QZ 12, with the hosting side answering its requests.
class HistoryWorkflow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any server or client is started.
        h.setCommandWaitSeconds(CommandWaitSeconds);
        h.addServer({});
        // List files whose line ends a plain-text editor would not keep.
        ClientHarness::writeFile(h.playerFolder(12) + QStringLiteral("/invite.txt"),
                                 "FriendOne\r\nFriendTwo\nLast");
        // Captured after invite.txt is rewritten, so `original` holds exactly what the client will
        // load.
        original = HostFiles(h);
    }

    void startUnlocked()
    {
        ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
        ASSERT_TRUE(StartAtPlaceholder(h));
        ASSERT_TRUE(UnlockFirstServer(h, Code));
        // "Open Server" on the main button shows the server is unlocked and closed.
        ASSERT_EQ(Main(h.window()).Command1->text(), QStringLiteral("Open Server"));
    }

    void clickCommand1() { QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton); }

    ClientHarness h;
    // Answers requests from server 12's control site only.
    HostingEmulator emulator{{h.controlSite(12)}, EmulatorDelaySeconds};
    ServerFiles original;
};

TEST_F(HistoryWorkflow, ASaveRecordsTheFilesAsLoadedAndAsSentForItsOwnerOnly)
{
    startUnlocked();
    EditAllFourFiles(h.window());
    clickCommand1();
    // A successful save opens the server, and no message box was shown on the way.
    ASSERT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Open"));
    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);

    HistoryStore store(h.historyFolder());
    const Result<QList<HistoryEntry>> listed = store.list(QStringLiteral("12"));
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value().size(), 1);
    const Result<HistoryEntry> entry = store.read(QStringLiteral("12"), listed.value()[0].id);
    ASSERT_TRUE(entry.ok()) << entry.error().message.toStdString();
    const HistoryEntry& e = entry.value();
    // The loaded copy equals the files as they were before the edits.
    ExpectSameFiles(e.before, original);
    // The sent copy equals what now lies on the host.
    ExpectSameFiles(e.sent, HostFiles(h));
    EXPECT_NE(e.sent[ServerFile::Player], original[ServerFile::Player]);
    EXPECT_EQ(e.kind, EntryKind::Save);
    EXPECT_EQ(e.outcome, EntryOutcome::Complete);
    EXPECT_EQ(e.request, OpenRequest::Sent);
    // max_players always takes the directory's limit (16 here, 30 in the file).
    EXPECT_EQ(e.changedKeys, (QStringList{QStringLiteral("max_players"), QStringLiteral("boss password"),
                                          QStringLiteral("to_sierra"), QStringLiteral("invite.txt"),
                                          QStringLiteral("muzzle.txt")}));
    EXPECT_TRUE(AllPrivate(h.historyFolder()));
    // The save leaves nothing behind in the client's scratch folder.
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

TEST_F(HistoryWorkflow, RestorePutsEveryFileBackByteForByteAndIsAnEntryItself)
{
    startUnlocked();
    EditAllFourFiles(h.window());
    clickCommand1();
    ASSERT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Open"));
    // A second click closes the server, which a restore needs.
    clickCommand1();
    ASSERT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    const ServerFiles edited = HostFiles(h);
    // Kept to show below that a restore leaves the player backup untouched.
    const QByteArray backup = ClientHarness::readFile(h.playerFolder(12) + QStringLiteral("/playerback.ini"));

    const SettingsControls& panel = h.window().panel().controls();
    ASSERT_EQ(panel.Text_PWboss->text(), QStringLiteral("Bz5"));
    ASSERT_TRUE(WithHistoryDialog(h.window(), [&](QWidget* dialog) {
        const DialogParts d = PartsOf(dialog);
        ASSERT_EQ(d.list->topLevelItemCount(), 1);
        EXPECT_EQ(d.list->currentItem(), d.list->topLevelItem(0));
        EXPECT_TRUE(d.restore->isEnabled());
        // The change view of the chosen save shows the new boss password line.
        EXPECT_TRUE(d.changes->toPlainText().contains(QStringLiteral("password=access/Bz5 ;")));
        QTest::mouseClick(d.restore, Qt::LeftButton);

        // The restore adds a row of its own at the top, above the save it restored.
        ASSERT_EQ(d.list->topLevelItemCount(), 2);
        EXPECT_TRUE(d.list->topLevelItem(0)->text(1).startsWith(QStringLiteral("Restore of ")));
        // Column 3 of the new restore row reads "None", while the save row below reads "Open".
        EXPECT_EQ(d.list->topLevelItem(0)->text(3), QStringLiteral("None"));
        EXPECT_EQ(d.list->topLevelItem(1)->text(1), QStringLiteral("Save"));
        EXPECT_EQ(d.list->topLevelItem(1)->text(3), QStringLiteral("Open"));
        EXPECT_TRUE(d.reason->text().contains(QStringLiteral("are back on server QZ12")))
            << d.reason->text().toStdString();
        // With TOLLVEX_SCREENSHOT_DIR set, the dialog is kept as a picture for the documentation.
        if (qEnvironmentVariableIsSet("TOLLVEX_SCREENSHOT_DIR"))
            dialog->grab().save(qEnvironmentVariable("TOLLVEX_SCREENSHOT_DIR") +
                                QStringLiteral("/history.png"));
    }));

    // Every file is back as it was before the edits.
    ExpectSameFiles(HostFiles(h), original);
    EXPECT_EQ(ClientHarness::readFile(h.playerFolder(12) + QStringLiteral("/playerback.ini")), backup);
    // The player folder holds exactly these four names, so the restore left no temporary file
    // there.
    EXPECT_EQ(FilesIn(h.playerFolder(12)),
              (QStringList{QStringLiteral("invite.txt"), QStringLiteral("muzzle.txt"),
                           QStringLiteral("player.ini"), QStringLiteral("playerback.ini")}));
    // The panel was loaded again from the restored files, unlocked.
    EXPECT_EQ(panel.Text_PWboss->text(), QStringLiteral("boss"));
    EXPECT_TRUE(panel.Text_PWboss->isEnabled());
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});

    HistoryStore store(h.historyFolder());
    const QList<HistoryEntry> listed = store.list(QStringLiteral("12")).value();
    ASSERT_EQ(listed.size(), 2);
    const HistoryEntry restore = store.read(QStringLiteral("12"), listed[0].id).value();
    EXPECT_EQ(restore.kind, EntryKind::Restore);
    // The restore entry names the save it restored.
    EXPECT_EQ(restore.restoredFrom, listed[1].id);
    EXPECT_EQ(restore.outcome, EntryOutcome::Complete);
    // Its loaded copy is the edited state, and its sent copy is the original.
    ExpectSameFiles(restore.before, edited);
    ExpectSameFiles(restore.sent, original);
    EXPECT_TRUE(AllPrivate(h.historyFolder()));
}

TEST_F(HistoryWorkflow, RestoreIsRefusedWhileTheServerIsOpenAndSaysWhy)
{
    startUnlocked();
    TypeOver(h.window().panel().controls().Text_PWboss, QStringLiteral("Bz5"));
    clickCommand1();
    ASSERT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Open"));
    const ServerFiles saved = HostFiles(h);

    ASSERT_TRUE(WithHistoryDialog(h.window(), [&](QWidget* dialog) {
        const DialogParts d = PartsOf(dialog);
        ASSERT_EQ(d.list->topLevelItemCount(), 1);
        // Column 2 lists the changed keys in the order the save recorded them.
        EXPECT_EQ(d.list->topLevelItem(0)->text(2), QStringLiteral("max_players, boss password"));
        // Restore is disabled while the server is open, and the visible reason says so.
        EXPECT_FALSE(d.restore->isEnabled());
        EXPECT_TRUE(d.reason->isVisible());
        EXPECT_TRUE(d.reason->text().contains(QStringLiteral("Server QZ12 is open.")))
            << d.reason->text().toStdString();
        // Only the changed line, its value marked.
        EXPECT_EQ(d.changes->toPlainText().count(QStringLiteral("password=access/")), 2);
        EXPECT_FALSE(d.changes->toPlainText().contains(QStringLiteral("series=cup")));
        // Screen readers get the captions and the reason as shown.
        EXPECT_EQ(AccessibleName(d.list), QStringLiteral("Saves:"));
        EXPECT_EQ(AccessibleName(d.changes), QStringLiteral("Changes of the chosen save:"));
        EXPECT_EQ(AccessibleName(d.reason), d.reason->text());
        EXPECT_EQ(AccessibleName(d.restore), QStringLiteral("Restore"));
        // A click on the disabled button must change nothing: the files stay as saved and no
        // second entry appears.
        QTest::mouseClick(d.restore, Qt::LeftButton);
    }));
    ExpectSameFiles(HostFiles(h), saved);
    EXPECT_EQ(HistoryStore(h.historyFolder()).list(QStringLiteral("12")).value().size(), 1);
}

TEST_F(HistoryWorkflow, APartialSaveIsRecordedWithWhatReachedTheHost)
{
    // The test server fails the upload of invite.txt.
    h.server().crashOn(QStringLiteral("STOR"), QStringLiteral("invite.txt"));
    startUnlocked();
    EditAllFourFiles(h.window());
    clickCommand1();
    // No start request reached the hosting side after the failure.
    EXPECT_EQ(emulator.requests(), QStringList{});

    HistoryStore store(h.historyFolder());
    const QList<HistoryEntry> listed = store.list(QStringLiteral("12")).value();
    ASSERT_EQ(listed.size(), 1);
    const HistoryEntry e = store.read(QStringLiteral("12"), listed[0].id).value();
    EXPECT_EQ(e.outcome, EntryOutcome::Partial);
    // The player file reached the host before invite.txt failed, and the muzzle list and core file
    // were never sent.
    EXPECT_EQ(e.fileOutcome(ServerFile::Player), FileOutcome::Reached);
    EXPECT_EQ(e.fileOutcome(ServerFile::Invite), FileOutcome::Failed);
    EXPECT_EQ(e.fileOutcome(ServerFile::Muzzle), FileOutcome::NotSent);
    EXPECT_EQ(e.fileOutcome(ServerFile::Core), FileOutcome::NotSent);
    EXPECT_EQ(e.request, OpenRequest::None);
    EXPECT_TRUE(e.failure.contains(QStringLiteral("invite.txt"))) << e.failure.toStdString();
    ExpectSameFiles(e.before, original);
    EXPECT_EQ(e.sent[ServerFile::Player], HostFiles(h)[ServerFile::Player]);
    // The sent copy of invite.txt still holds the intended edit even though it did not arrive.
    EXPECT_NE(e.sent[ServerFile::Invite], original[ServerFile::Invite]);
    // Only what reached the host counts as changed.
    EXPECT_EQ(e.changedKeys, (QStringList{QStringLiteral("max_players"), QStringLiteral("boss password")}));
}

TEST_F(HistoryWorkflow, ChangesBeforeSavingAreShownWhenAskedForAndCancelSendsNothing)
{
    startUnlocked();
    auto* showChanges = h.window().findChild<QAction*>(QStringLiteral("menu_history_show_changes"));
    ASSERT_TRUE(showChanges);
    EXPECT_FALSE(showChanges->isChecked());
    // Turning the option on is stored right away as "1" in the user settings.
    showChanges->trigger();
    EXPECT_EQ(h.userSettings().value(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                                     QStringLiteral("ShowChangesBeforeSaving")),
              QStringLiteral("1"));
    TypeOver(h.window().panel().controls().Text_PWboss, QStringLiteral("Bz5"));

    // Registers a hook for the changes dialog, records the text it shows, presses the named
    // button, and clicks the main button. It returns whether the dialog appeared at all.
    const auto answer = [&](const QString& button, QString* shown) {
        bool asked = false;
        QObject watch;
        WhenModalOpens(&watch, QStringLiteral("ChangesDialog"), [&](QWidget* dialog) {
            asked = true;
            *shown = dialog->findChild<QTextBrowser*>(QStringLiteral("PlannedChanges"))->toPlainText();
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        clickCommand1();
        return asked;
    };

    QString shown;
    // Cancel sends nothing, opens nothing, writes no history entry, and hands every control back
    // in its unlocked state.
    ASSERT_TRUE(answer(QStringLiteral("CancelSave"), &shown));
    EXPECT_TRUE(shown.contains(QStringLiteral("player.ini")));
    // Two matches: the password line as it is and as it will be.
    EXPECT_EQ(shown.count(QStringLiteral("password=access/")), 2) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("access/Bz5 ;")));
    ExpectSameFiles(HostFiles(h), original);
    EXPECT_EQ(emulator.requests(), QStringList{});
    EXPECT_TRUE(HistoryStore(h.historyFolder()).list(QStringLiteral("12")).value().isEmpty());
    const MainControls m = Main(h.window());
    EXPECT_EQ(m.Command1->text(), QStringLiteral("Open Server"));
    EXPECT_TRUE(m.Command1->isEnabled());
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(h.window().panel().controls().Text_PWboss->isEnabled());

    // Confirming sends the files and the start request for server 12.
    ASSERT_TRUE(answer(QStringLiteral("SaveAndOpen"), &shown));
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Open"));
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    EXPECT_TRUE(HostFiles(h)[ServerFile::Player].contains("password=access/Bz5 ;"));
    // What was shown before is what the save sent.
    ASSERT_TRUE(WithHistoryDialog(
        h.window(), [&](QWidget* dialog) { EXPECT_EQ(PartsOf(dialog).changes->toPlainText(), shown); }));

    // Remembered for the next run.
    h.closeClient();
    // After a restart the menu option is still checked, read back from the stored setting.
    ASSERT_TRUE(h.startClient());
    EXPECT_TRUE(h.window().findChild<QAction*>(QStringLiteral("menu_history_show_changes"))->isChecked());
}

TEST_F(HistoryWorkflow, IsShownOnlyForAServerUnlockedByItsCode)
{
    // The client is left at the placeholder and no server is unlocked.
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    // Without an unlocked server the menu action opens no history dialog.
    EXPECT_FALSE(WithHistoryDialog(h.window(), [](QWidget*) {}));
}

// Where the history cannot be written: a file in the way, a full disk, a read-only disk.
enum class Blocked { FileInTheWay, FullDisk, ReadOnlyDisk };

// Pairs a readable name with the way the history is blocked.
struct BlockedCase {
    const char* name;
    Blocked how;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const BlockedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwritableHistory : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(UnwritableHistory, DoesNotStopTheSaveAndGivesOneWarning)
{
    ClientHarness h;
    h.setCommandWaitSeconds(CommandWaitSeconds);
    h.addServer({});
    HostingEmulator emulator({h.controlSite(12)}, EmulatorDelaySeconds);
    std::unique_ptr<SmallDisk> disk;
    // A plain file is written where the history folder should be, and the client's history path is
    // pointed below it, so creating any folder fails.
    if (GetParam().how == Blocked::FileInTheWay) {
        ClientHarness::writeFile(h.historyFolder(), "not a folder");
        h.adjustServices = [&](ClientServices& services) {
            services.historyFolder = h.historyFolder() + QStringLiteral("/QZ");
        };
    } else {
        // A small disk is mounted at the history folder. Where it cannot be mounted the test is
        // skipped with the reason.
        disk = std::make_unique<SmallDisk>(h.historyFolder(), 64);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();
        // The disk is either filled or made read-only before the client starts.
        ASSERT_TRUE(GetParam().how == Blocked::FullDisk ? disk->fill() : disk->setReadOnly(true));
    }
    // A snapshot of the game host's files, so the check below can tell what the save sent.
    const SiteFiles before = SiteFiles::of(h.gameHost(12));
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, Code));
    MakeCustomerEdits(h.window());
    QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);

    // The host ends up as the save would leave it through core.ini, so the blocked history did not
    // cut the save short.
    EXPECT_EQ(SiteFiles::of(h.gameHost(12)).differencesFrom(SavedUpTo(before, 12, CoreIni)), QStringList{});
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Open"));
    // The only message box is the history warning, and it contains none of the harness secrets or
    // the two passwords.
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    const MessageBoxes::Message& warning = h.boxes().shown[0];
    EXPECT_EQ(warning.title, QStringLiteral("QZ12 History"));
    EXPECT_EQ(warning.icon, MessageBoxes::Icon::Warning);
    EXPECT_TRUE(warning.text.contains(QStringLiteral("could not be written. The save went on")))
        << warning.text.toStdString();
    EXPECT_TRUE(NoSecretShown(h.boxes().shown,
                              HarnessSecrets() << QStringLiteral("Adm1nQZ7") << QStringLiteral("NewAdm99")));
    // The client keeps running after the warning.
    EXPECT_FALSE(h.ended());
}

// The generator names each instance after its case, such as "full_disk".
INSTANTIATE_TEST_SUITE_P(Cases, UnwritableHistory,
                         ::testing::Values(BlockedCase{"file_in_the_way", Blocked::FileInTheWay},
                                           BlockedCase{"full_disk", Blocked::FullDisk},
                                           BlockedCase{"read_only_disk", Blocked::ReadOnlyDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tollvex::testing
