#include "platform/scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {
namespace {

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
    const Result<QString> folder = PrepareScratchFolder(path("with blank/Tollvex"));
    ASSERT_FALSE(folder) << "the parent folder is missing, so nothing may be created";

    const Result<QString> created = PrepareScratchFolder(path("Tollvex"));
    ASSERT_TRUE(created) << created.error().message.toStdString();
    EXPECT_EQ(created.value(), path("Tollvex"));
    EXPECT_EQ(modeOf(created.value()), 0700u);
    // A second start finds it as it should be.
    EXPECT_TRUE(PrepareScratchFolder(path("Tollvex")));
}

TEST_F(ScratchFolderTest, MakesAnOpenFolderOfOursPrivate)
{
    ASSERT_EQ(mkdir(QFile::encodeName(path("open")).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path("open")).constData(), 0777), 0);
    const Result<QString> folder = PrepareScratchFolder(path("open"));
    ASSERT_TRUE(folder) << folder.error().message.toStdString();
    EXPECT_EQ(modeOf(path("open")), 0700u);
}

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

    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(mkdir(QFile::encodeName(path("theirs")).constData(), 0700), 0);
    ASSERT_EQ(chown(QFile::encodeName(path("theirs")).constData(), 65534, 65534), 0);
    const Result<QString> theirs = PrepareScratchFolder(path("theirs"));
    ASSERT_FALSE(theirs);
    EXPECT_TRUE(theirs.error().message.contains(QStringLiteral("another user")));
}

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
