/*
 * Tests the private scratch folders on POSIX hosts. PrepareScratchFolder either makes a folder
 * with mode 0700 or checks one that already exists, refusing files, links, folders others can
 * write to, and folders owned by someone else. ClientScratch gives each client its own locked
 * subfolder that can be remade and that goes away with it. DefaultScratchFolder picks the folder
 * from XDG_RUNTIME_DIR or the temp path. Tests that change XDG_RUNTIME_DIR put it back before
 * their first assertion, so a failing check cannot leave it altered.
 */
#include "platform/scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {
namespace {

// lstat reports a link itself rather than what it points to. Keeping 07777 includes the setuid,
// setgid and sticky bits, so 01777 compares exactly. A missing path gives 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.isValid()); }
    QString path(const char* name) const { return parent.filePath(QString::fromLatin1(name)); }
    QTemporaryDir parent;
};

TEST_F(ScratchFolderTest, CreatesAPrivateFolder)
{
    // "with blank" does not exist, so the call must fail and must not create the parent.
    const Result<QString> folder = PrepareScratchFolder(path("with blank/Tollvex"));
    ASSERT_FALSE(folder) << "the parent folder is missing, so nothing may be created";

    const Result<QString> created = PrepareScratchFolder(path("Tollvex"));
    ASSERT_TRUE(created) << created.error().message.toStdString();
    EXPECT_EQ(created.value(), path("Tollvex"));
    EXPECT_EQ(modeOf(created.value()), 0700u);
    // A second start finds it as it should be.
    EXPECT_TRUE(PrepareScratchFolder(path("Tollvex")));
}

// A Tollvex folder left at 0755 under the runtime folder is tightened to 0700. A folder passed in
// by name keeps its mode, whether it is used or refused.
TEST_F(ScratchFolderTest, MakesTheDefaultFolderPrivateButNeverChangesANamedOne)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(parent.path()));
    ASSERT_EQ(mkdir(QFile::encodeName(path("Tollvex")).constData(), 0755), 0);
    const Result<QString> ours = PrepareScratchFolder({});
    // isNull tells an unset variable apart from one set to an empty value, so the original state
    // comes back exactly.
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_TRUE(ours) << ours.error().message.toStdString();
    EXPECT_EQ(modeOf(path("Tollvex")), 0700u);

    const struct {
        const char* name;
        mode_t mode;
        bool used; // false: refused, since others could swap a client's folder there
    } named[] = {
        {"readable", 0755, true}, {"sticky", 01777, true}, {"open", 0777, false}, {"group", 0770, false}};
    for (const auto& row : named) {
        SCOPED_TRACE(row.name);
        // mkdir's mode is reduced by the umask, so chmod afterwards sets the exact bits of the
        // row, the sticky bit included.
        ASSERT_EQ(mkdir(QFile::encodeName(path(row.name)).constData(), 0700), 0);
        ASSERT_EQ(chmod(QFile::encodeName(path(row.name)).constData(), row.mode), 0);
        const Result<QString> folder = PrepareScratchFolder(path(row.name));
        EXPECT_EQ(folder.ok(), row.used);
        if (!row.used) {
            EXPECT_TRUE(folder.error().message.contains(path(row.name)))
                << folder.error().message.toStdString();
        }
        EXPECT_EQ(modeOf(path(row.name)), row.mode);
    }
}

// Both clients get distinct subfolders of the named folder, each at 0700 and each with a sibling
// .lock file. The pre-existing notes.txt shows that a used folder need not be empty.
TEST_F(ScratchFolderTest, EachClientHasAPrivateFolderOfItsOwnThatGoesWithIt)
{
    const QString named = path("named");
    ASSERT_EQ(mkdir(QFile::encodeName(named).constData(), 0755), 0);
    QFile notes(named + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    Result<std::unique_ptr<ClientScratch>> first = ClientScratch::Create(named);
    Result<std::unique_ptr<ClientScratch>> second = ClientScratch::Create(named);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.value()->path(), second.value()->path());
    for (const auto* scratch : {first.value().get(), second.value().get()}) {
        EXPECT_EQ(QFileInfo(scratch->path()).path(), named);
        EXPECT_EQ(modeOf(scratch->path()), 0700u);
        EXPECT_TRUE(QFileInfo(scratch->path() + QStringLiteral(".lock")).isFile());
    }

    QFile copy(first.value()->path() + QStringLiteral("/player.tmp"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    const QString firstPath = first.value()->path();
    // Remove deletes the subfolder with its contents and its lock, and leaves the other client's
    // folder alone.
    first.value()->Remove();
    EXPECT_FALSE(QFileInfo::exists(firstPath));
    EXPECT_FALSE(QFileInfo::exists(firstPath + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(second.value()->path()));

    // Gone while its client runs: made again under its name, private and held.
    ASSERT_TRUE(QDir(named).removeRecursively());
    // After the whole named folder is deleted, Ensure remakes this client's subfolder under the
    // same path.
    ASSERT_TRUE(second.value()->Ensure());
    EXPECT_EQ(modeOf(second.value()->path()), 0700u);
    // The third client's Create must not delete the second one's folder, which is still held. Its
    // own result is a temporary that is destroyed at the end of the statement.
    EXPECT_TRUE(ClientScratch::Create(named)) << "a third client";
    EXPECT_TRUE(QFileInfo::exists(second.value()->path())) << "removed as if its client had died";
    // Assigning an Error destroys the held ClientScratch. The named folder must then be empty, so
    // destruction removes both the subfolder and its lock.
    second = Error{};
    EXPECT_EQ(QDir(named).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

// An existing plain file is refused, and its path is named in the message.
TEST_F(ScratchFolderTest, RefusesWhatIsNotOurOwnFolder)
{
    QFile file(path("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Result<QString> notFolder = PrepareScratchFolder(path("plain"));
    ASSERT_FALSE(notFolder);
    EXPECT_TRUE(notFolder.error().message.contains(path("plain")));

    // A link planted in the folder's place is refused, not followed.
    ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("target")));
    ASSERT_TRUE(QFile::link(path("target"), path("link")));
    EXPECT_FALSE(PrepareScratchFolder(path("link")));

    // The last case needs to hand a folder to another user, which only root can do, so other users
    // skip it.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(mkdir(QFile::encodeName(path("theirs")).constData(), 0700), 0);
    ASSERT_EQ(chown(QFile::encodeName(path("theirs")).constData(), 65534, 65534), 0);
    const Result<QString> theirs = PrepareScratchFolder(path("theirs"));
    ASSERT_FALSE(theirs);
    EXPECT_TRUE(theirs.error().message.contains(QStringLiteral("another user")));
}

// Both values are read before XDG_RUNTIME_DIR is restored. With it set the folder is
// <runtime>/Tollvex; without it, a name starting with Tollvex- under the temp path.
TEST(ScratchFolderDefault, PrefersTheRuntimeFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1234");
    const QString runtime = DefaultScratchFolder();
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = DefaultScratchFolder();
    if (!saved.isNull())
        qputenv("XDG_RUNTIME_DIR", saved);

    EXPECT_EQ(runtime, QStringLiteral("/run/user/1234/Tollvex"));
    EXPECT_TRUE(fallback.startsWith(QDir::tempPath() + QStringLiteral("/Tollvex-")))
        << fallback.toStdString();
}

} // namespace
} // namespace tollvex
