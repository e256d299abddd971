/*
 * Tests WriteSystemVersionFile, which writes the system version line framed by CRLF to a given
 * path. Whatever stands at that name is replaced: nothing, an earlier report, or a link, which is
 * never followed. Missing parent folders are created with mode 0700. A path that cannot be written
 * gives an error naming it.
 */
#include "platform/system_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tollvex {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// report.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(VersionReportFile, ReplacesWhatStandsAtItsNameAndNeverFollowsALink)
{
    // The expected file content: CRLF, the version line in the local 8-bit encoding, then CRLF.
    const QByteArray report = "\r\n" + SystemVersionLine().toLocal8Bit() + "\r\n";
    const struct {
        const char* name;
        const char* link; // what version.txt links to, relative to the folder; nullptr: no link
        bool earlierReport;
    } rows[] = {
        {"nothing_there", nullptr, false},
        {"an_earlier_report", nullptr, true},
        {"a_link_to_a_file_of_the_customer", "customer.txt", false},
        {"a_link_to_nowhere", "missing.txt", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("state/Tollvex_Client"));
        const QString path = folder + QStringLiteral("/version.txt");
        // customer.txt exists only in rows that prepare the folder; the file the link rows point
        // to is never written.
        if (row.link || row.earlierReport) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeFile(folder + QStringLiteral("/customer.txt"), "the customer's own text");
        }
        if (row.earlierReport)
            writeFile(path, "an earlier report");
        if (row.link) {
            // The link target is relative to the folder, so a followed link would write
            // customer.txt or create missing.txt beside version.txt.
            ASSERT_TRUE(QFile::link(QString::fromLatin1(row.link), path));
        }

        ASSERT_TRUE(WriteSystemVersionFile(path));

        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readFile(path), report);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/missing.txt")));
        if (row.link || row.earlierReport) {
            EXPECT_EQ(readFile(folder + QStringLiteral("/customer.txt")), "the customer's own text");
            // Only customer.txt and version.txt remain, so the write left no helper file behind.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                      (QStringList{QStringLiteral("customer.txt"), QStringLiteral("version.txt")}));
        } else {
            // The folders it made are private.
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }
}

TEST(VersionReportFile, SaysWhichFileCouldNotBeWritten)
{
    QTemporaryDir dir;
    // A plain file sits where a parent folder must go, so no folder can be created under it.
    writeFile(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
    const QString path = dir.filePath(QStringLiteral("plain/Tollvex_Client/version.txt"));
    const Status written = WriteSystemVersionFile(path);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().message.contains(path)) << written.error().message.toStdString();
}

} // namespace
} // namespace tollvex
