/*
 * Tests FolderShortcut, which writes a version report to a file, reads the report's second line to
 * decide whether the system is refused, and then either shows one message box or hands the folder
 * to an opener. The fixture injects a scripted message-box recorder and an opener that only
 * records the folder it gets. Its shortcut() helper also injects a report writer with a chosen
 * second line, so the refusal rule can be driven row by row. The last test drops the injection and
 * runs the real OpenInFileManager against a fake xdg-open placed first on the PATH.
 */
#include "client/auxiliary/folder_shortcut.h"
#include "tests/support/scripted_message_boxes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using testing::ScriptedMessageBoxes;

class FolderShortcutTest : public ::testing::Test {
protected:
    // A shortcut whose version report has `secondLine` as its second line.
    FolderShortcut shortcut(const QByteArray& secondLine)
    {
        // The writer captures secondLine by value, so the returned shortcut stays usable after the
        // argument is gone. It writes an empty first line and then the chosen line, both ending in
        // CRLF, so the reader finds exactly secondLine on line two. A failed open returns an Error
        // that carries the file's own message.
        return FolderShortcut(versionFile, boxes, recordOpen, [secondLine](const QString& path) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return Status{Error{file.errorString()}};
            file.write("\r\n" + secondLine + "\r\n");
            return Status{};
        });
    }

    // dir is declared before versionFile on purpose: members initialize in declaration order, so
    // the directory exists when versionFile's initializer calls dir.filePath.
    QTemporaryDir dir;
    QString versionFile = dir.filePath(QStringLiteral("version.txt"));
    ScriptedMessageBoxes boxes;
    QStringList opened;
    // The opener captures this and appends to the fixture's list, so every shortcut built with it
    // must not outlive the fixture.
    FolderOpener recordOpen = [this](const QString& folder) {
        opened.append(folder);
        return Status{};
    };
};

TEST_F(FolderShortcutTest, RefusesExactlyWindows95AndNT)
{
    const struct {
        const char* secondLine;
        bool refused;
    } rows[] = {
        {"Windows 95. [Version 4.00.950]", true},
        {"Windows NT Version 4.0", true},
        {"Windows 95", true},
        {"Windows NTFS", true}, // only the first 10 characters count
        {"Windows 98 [Version 4.10.1998]", false},
        {"Microsoft Windows XP [Version 5.1.2600]", false},
        {"windows 95", false}, // the comparison is case-sensitive
        {"WINDOWS NT", false},
        {" Windows 95", false},
        {"Windows 9", false},
        {"Linux 6.1.0-18-amd64", false},
        {"", false},
    };
    // Each row checks the pure IsRefusedSystem and the full open path, so the two must agree.
    // boxes and opened persist across iterations, which is why both are cleared before each open.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondLine);
        EXPECT_EQ(IsRefusedSystem(QString::fromLatin1(row.secondLine)), row.refused);

        boxes.shown.clear();
        opened.clear();
        // The second argument is the server number; the refusal title is built from it, so "12"
        // gives "QZ12 ERROR".
        shortcut(row.secondLine).open(QStringLiteral("/srv/qz/12"), QStringLiteral("12"));
        if (row.refused) {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown[0].text,
                      QStringLiteral("This function is not supported on Windons NT or 95"));
            EXPECT_EQ(boxes.shown[0].title, QStringLiteral("QZ12 ERROR"));
            EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::None);
            EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::Ok);
        } else {
            EXPECT_EQ(opened, QStringList{QStringLiteral("/srv/qz/12")});
            EXPECT_TRUE(boxes.shown.isEmpty());
        }
    }
}

TEST_F(FolderShortcutTest, OpensOnThisSystemWithTheRealVersionReport)
{
    const QString folder = QStringLiteral("/srv/qz 7/$(touch pwned); rm -rf x");
    // With no writer injected, the real version report is produced. The folder holds spaces and
    // shell syntax and must reach the opener unchanged, as one string.
    FolderShortcut(versionFile, boxes, recordOpen).open(folder, QStringLiteral("7"));

    EXPECT_EQ(opened, QStringList{folder});
    EXPECT_TRUE(boxes.shown.isEmpty());
    QFile report(versionFile);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The real report must have the same layout the fake writers produce: a blank first line and a
    // non-blank second line.
    EXPECT_EQ(report.readLine().trimmed(), QByteArray());
    EXPECT_FALSE(report.readLine().trimmed().isEmpty());
}

TEST_F(FolderShortcutTest, SaysWhyWhenTheVersionReportCannotBeRead)
{
    // A plain file named "a file" makes "a file/version.txt" unwritable, because that path
    // component is not a directory. The resulting message must name the report file and the
    // server, here "QZ3".
    QFile blocker(dir.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    versionFile = dir.filePath(QStringLiteral("a file/version.txt"));
    FolderShortcut(versionFile, boxes, recordOpen).open(QStringLiteral("/srv/qz/3"), QStringLiteral("3"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("version.txt")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("QZ3")));
    EXPECT_TRUE(opened.isEmpty());

    boxes.shown.clear();
    versionFile = dir.filePath(QStringLiteral("version.txt"));
    // This writer succeeds but writes only one line, so the second-line read fails and the message
    // says "no second line".
    FolderShortcut(versionFile, boxes, recordOpen, [](const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("Only one line\r\n");
        return Status{};
    }).open(QStringLiteral("/srv/qz/3"), QStringLiteral("3"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("no second line")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FolderShortcutTest, SaysSoWhenTheFileManagerDoesNotStart)
{
    // The opener's failure is shown to the user: the message holds both the folder and the
    // opener's own error text.
    FolderShortcut(versionFile, boxes, [](const QString&) {
        return Status{Error{QStringLiteral("The program xdg-open could not be started: No such file.")}};
    }).open(QStringLiteral("/srv/qz/5"), QStringLiteral("5"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("/srv/qz/5")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("xdg-open could not be started")));
}

// The real opener hands the folder to xdg-open as one argument; a fake xdg-open first on the
// PATH records what it was given.
TEST_F(FolderShortcutTest, PassesTheFolderToTheFileManagerAsOneArgument)
{
    const QString fake = dir.filePath(QStringLiteral("xdg-open"));
    const QString record = dir.filePath(QStringLiteral("arguments.txt"));
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The fake xdg-open writes its argument count and then each argument on its own line into the
    // record file. If the folder were split, or expanded by a shell, the count would not be 1.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.toLocal8Bit() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The temporary directory is prepended to PATH so the fake is found before any real xdg-open.
    // PATH is restored before the following ASSERT, so a failure cannot leave the environment
    // changed for later tests.
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);

    const QString folder = dir.filePath(QStringLiteral("qz 9; touch pwned $(touch pwned2)"));
    // A file of that name is refused: the desktop would open or run it.
    QFile(folder).open(QIODevice::WriteOnly);
    EXPECT_FALSE(OpenInFileManager(folder).ok());
    QFile::remove(folder);
    // Once the plain file is removed, a directory of the same name is created, and
    // OpenInFileManager must accept it.
    ASSERT_TRUE(QDir().mkpath(folder));
    const Status opened = OpenInFileManager(folder);
    qputenv("PATH", path);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();

    // xdg-open runs detached: wait for its record, with a bound far above any machine's need.
    QFile written(record);
    const QDeadlineTimer patience(std::chrono::seconds(60));
    while ((!written.exists() || written.size() == 0) && !patience.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // "1" means exactly one argument arrived. The second line is a URL that decodes back to the
    // folder, so the name was encoded and not split.
    EXPECT_EQ(lines[0], QByteArray("1"));
    EXPECT_EQ(QUrl::fromEncoded(lines[1]).toLocalFile(), folder);
    // The name embeds touch commands. No file "pwned" in dir and no "pwned2" in the working
    // directory shows that no shell ran them.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned2")));
}

} // namespace
} // namespace tollvex
