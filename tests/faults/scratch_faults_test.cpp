// The local scratch folder fails the client: it cannot be made, is not writable, is full, or
// disappears while the client runs. The customer is told which local folder is at fault, no
// file on any site changes, and the client keeps running (at start-up, the error path ends it).
#include "tests/support/fault_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace tollvex::testing {
namespace {

constexpr int N = 12;

// --- At start-up ---------------------------------------------------------------------------

struct StartUpScratch {
    const char* name;
    // Prepares the scratch path under `root` and returns it; `disk` is there for the rows that
    // need a disk of their own.
    std::function<QString(const QString& root, std::unique_ptr<SmallDisk>& disk)> prepare;
    const char* shownFragment; // what the message says of the folder
};

void PrintTo(const StartUpScratch& row, std::ostream* os)
{
    *os << row.name;
}

class ScratchAtStartUp : public ::testing::TestWithParam<StartUpScratch> {};

TEST_P(ScratchAtStartUp, EndsByTheErrorPathNamingTheFolder)
{
    const StartUpScratch& row = GetParam();
    ClientHarness h;
    h.addServer({});
    QTemporaryDir root;
    std::unique_ptr<SmallDisk> disk;
    const QString scratch = row.prepare(root.path(), disk);
    if (disk && !disk->mounted())
        GTEST_SKIP() << disk->why().toStdString();
    h.adjustServices = [&](ClientServices& services) { services.config.scratchFolder = scratch; };
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    ClientHarness::writeFile(h.directorySite() + QStringLiteral("/privateftp/qzdata/qzdata.txt"),
                             h.directoryText());
    const SiteFiles directory = SiteFiles::of(h.directorySite());

    EXPECT_FALSE(h.startClient());
    EXPECT_TRUE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    const QString text = h.boxes().shown[0].text;
    EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("Tollvex_CLient"));
    EXPECT_TRUE(text.contains(QString::fromLatin1(row.shownFragment))) << text.toStdString();
    EXPECT_TRUE(text.contains(scratch)) << text.toStdString();
    EXPECT_EQ(SiteFiles::of(h.directorySite()).differencesFrom(directory), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScratchAtStartUp,
    ::testing::Values(StartUpScratch{"a_file_stands_there",
                                     [](const QString& root, std::unique_ptr<SmallDisk>&) {
                                         const QString path = root + QStringLiteral("/scratch");
                                         ClientHarness::writeFile(path, "not a folder");
                                         return path;
                                     },
                                     "is not a folder"},
                      StartUpScratch{"its_parent_is_a_file",
                                     [](const QString& root, std::unique_ptr<SmallDisk>&) {
                                         ClientHarness::writeFile(root + QStringLiteral("/file"), "x");
                                         return root + QStringLiteral("/file/scratch");
                                     },
                                     "could not be created"},
                      StartUpScratch{"a_link_to_another_folder",
                                     [](const QString& root, std::unique_ptr<SmallDisk>&) {
                                         QDir(root).mkdir(QStringLiteral("elsewhere"));
                                         const QString path = root + QStringLiteral("/scratch");
                                         QFile::link(root + QStringLiteral("/elsewhere"), path);
                                         return path;
                                     },
                                     "is not a folder"},
                      StartUpScratch{"read_only",
                                     [](const QString& root, std::unique_ptr<SmallDisk>& disk) {
                                         const QString path = root + QStringLiteral("/scratch");
                                         disk = std::make_unique<SmallDisk>(path, 64);
                                         disk->setReadOnly(true);
                                         return path;
                                     },
                                     "could not be written"},
                      StartUpScratch{"full",
                                     [](const QString& root, std::unique_ptr<SmallDisk>& disk) {
                                         const QString path = root + QStringLiteral("/scratch");
                                         disk = std::make_unique<SmallDisk>(path, 64);
                                         disk->fill();
                                         return path;
                                     },
                                     "could not be written"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- While the client runs -----------------------------------------------------------------

// A client at its placeholder with one server.
class ScratchWhileRunning : public ::testing::Test {
protected:
    ScratchWhileRunning() { h.addServer({}); }

    void SetUp() override
    {
        ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
        ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
        ASSERT_TRUE(StartClientAtPlaceholder(h));
        gameHost = SiteFiles::of(h.gameHost(N));
        controlSite = SiteFiles::of(h.controlSite(N));
    }

    // The customer picks the server again after a fault; it is unlocked already.
    ::testing::AssertionResult pickAgain()
    {
        if (auto pressed = PressWithoutDialog(h.window(), Qt::Key_Home); !pressed)
            return pressed;
        return PressWithoutDialog(h.window(), Qt::Key_Down);
    }

    void expectRunningWithSitesUnchanged()
    {
        EXPECT_FALSE(h.ended());
        EXPECT_TRUE(Main(h.window()).listQZ->isEnabled());
        EXPECT_TRUE(h.window().state().QuitAllowed);
        EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(gameHost), QStringList{});
        EXPECT_EQ(SiteFiles::of(h.controlSite(N)).differencesFrom(controlSite), QStringList{});
        EXPECT_EQ(emulator.requests(), QStringList{});
        EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    }

    ClientHarness h;
    HostingEmulator emulator{{h.controlSite(N)}, 0.05};
    SiteFiles gameHost;
    SiteFiles controlSite;
};

// The same, with the client's scratch folder on a small disk of its own that tests fill or
// make read-only.
class ScratchOnASmallDisk : public ScratchWhileRunning {
protected:
    void SetUp() override
    {
        ScratchWhileRunning::SetUp();
        if (HasFatalFailure())
            return;
        disk = std::make_unique<SmallDisk>(h.clientScratchFolder(), 256);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();
    }

    std::unique_ptr<SmallDisk> disk;
};

TEST_F(ScratchOnASmallDisk, ReadOnlyOrFullWhenAServerIsPickedShowsErrorUntilItIsWritableAgain)
{
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        h.boxes().shown.clear();
        ASSERT_TRUE(full ? disk->fill() : disk->setReadOnly(true));
        if (full)
            ASSERT_TRUE(pickAgain());
        else
            ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

        ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
        EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("core.ini"))) << Shown(h.boxes().shown);
        EXPECT_TRUE(h.boxes().shown[0].text.contains(h.scratchFolder())) << Shown(h.boxes().shown);
        EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Error!"));
        EXPECT_FALSE(h.window().panel().controls().Text_PWadmin->isEnabled());
        expectRunningWithSitesUnchanged();

        if (full)
            disk->freeUp();
        else
            ASSERT_TRUE(disk->setReadOnly(false));
        h.boxes().shown.clear();
        ASSERT_TRUE(pickAgain());
        EXPECT_EQ(h.boxes().shown.size(), 0u) << Shown(h.boxes().shown);
        EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    }
}

TEST_F(ScratchOnASmallDisk, ReadOnlyOrFullWhenSavingSendsNothingAndAsksNothing)
{
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        ASSERT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
        MakeCustomerEdits(h.window());
        h.boxes().shown.clear();
        ASSERT_TRUE(full ? disk->fill() : disk->setReadOnly(true));
        QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);

        ASSERT_FALSE(h.boxes().shown.isEmpty());
        EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("player.tmp"))) << Shown(h.boxes().shown);
        EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("nothing was sent")))
            << Shown(h.boxes().shown);
        expectRunningWithSitesUnchanged();

        if (full)
            disk->freeUp();
        else
            ASSERT_TRUE(disk->setReadOnly(false));
        h.boxes().shown.clear();
        ASSERT_TRUE(pickAgain());
    }
}

TEST_F(ScratchWhileRunning, DeletedIsMadeAgainPrivateWhenAServerIsPicked)
{
    ASSERT_TRUE(QDir(h.scratchFolder()).removeRecursively());

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_EQ(QFileInfo(h.clientScratchFolder()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    expectRunningWithSitesUnchanged();
}

TEST_F(ScratchWhileRunning, DeletedBeforeTheSaveSendsNothingAndTheNextPickWorks)
{
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    MakeCustomerEdits(h.window());
    h.boxes().shown.clear();
    ASSERT_TRUE(QDir(h.scratchFolder()).removeRecursively());

    QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);

    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("nothing was sent")))
        << Shown(h.boxes().shown);
    // The refresh behind the failed save made the folder again and shows the server closed.
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    expectRunningWithSitesUnchanged();
}

} // namespace
} // namespace tollvex::testing
