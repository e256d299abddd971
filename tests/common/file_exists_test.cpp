#include "common/file_exists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

class FileExistsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"wait3.flg", "open12.flg", "core.tmp", ".hidden.flg", "sub/player.ini"})
            touch(QString::fromLatin1(name));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.flg")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("onlyfolders/x.ini")));
    }

    void touch(const QString& name)
    {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(FileExistsTest, FindsOrdinaryFilesOnlyWithWildcardsInTheLastPart)
{
    const struct {
        const char* path;
        bool exists;
    } cases[] = {
        {"wait3.flg", true},      {"wait4.flg", false},     {"*.flg", true}, {"open??.flg", true},
        {"open?.flg", false},     {"c*e.tmp", true},        {"*", true},     {"sub/player.ini", true},
        {"sub/*.ini", true},      {"s*/player.ini", false}, // wildcards only in the last part
        {"folder.flg", false},                              // folders don't count
        {"onlyfolders/*", false},                           // ... not even through a wildcard
        {".hidden.flg", false},                             // hidden files don't count
        {".hid*", false},         {"missing/*.flg", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(path(c.path)), c.exists) << c.path;
}

TEST_F(FileExistsTest, RelativePathsStartAtTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool plain = FileExists(QStringLiteral("core.tmp"));
    const bool pattern = FileExists(QStringLiteral("*.flg"));
    const bool missing = FileExists(QStringLiteral("version.txt"));
    QDir::setCurrent(before);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(pattern);
    EXPECT_FALSE(missing);
}

TEST_F(FileExistsTest, DeleteMatchingFilesLeavesFoldersAndHiddenFiles)
{
    EXPECT_TRUE(DeleteMatchingFiles(path("*.flg")));
    EXPECT_FALSE(FileExists(path("*.flg")));
    EXPECT_TRUE(QFileInfo(path(".hidden.flg")).isFile());
    EXPECT_TRUE(QFileInfo(path("folder.flg")).isDir());
    EXPECT_TRUE(FileExists(path("core.tmp")));
    EXPECT_TRUE(DeleteMatchingFiles(path("nothing*.here")));
}

TEST(WildcardMatch, StarAndQuestionMark)
{
    EXPECT_TRUE(WildcardMatch(QStringLiteral("*.flg"), QStringLiteral("wait3.flg")));
    EXPECT_TRUE(WildcardMatch(QStringLiteral("*"), QStringLiteral("")));
    EXPECT_TRUE(WildcardMatch(QStringLiteral("a*b*c"), QStringLiteral("aXbYbZc")));
    EXPECT_FALSE(WildcardMatch(QStringLiteral("a*b*c"), QStringLiteral("aXbYbZ")));
    EXPECT_TRUE(WildcardMatch(QStringLiteral("?"), QStringLiteral("x")));
    EXPECT_FALSE(WildcardMatch(QStringLiteral("?"), QStringLiteral("")));
    EXPECT_FALSE(WildcardMatch(QStringLiteral("*.flg"), QStringLiteral("wait3.flg.bak")));
}

} // namespace
} // namespace tollvex
