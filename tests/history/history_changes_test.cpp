// What the change view lists: exactly the changed lines, whatever line ends a file uses, and
// which settings a change touched.
#include "client/history/change_view.h"
#include "client/history/changed_keys.h"
#include "client/history/entry_changes.h"
#include "client/history/line_changes.h"

#include <QFile>
#include <QTextDocument>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

// The last line of a file may have no line end; its empty end is shown as "none".
QString lineEndName(const QString& end)
{
    if (end == QLatin1String("\r\n"))
        return QStringLiteral("CRLF");
    if (end == QLatin1String("\n"))
        return QStringLiteral("LF");
    if (end == QLatin1String("\r"))
        return QStringLiteral("CR");
    return QStringLiteral("none");
}

// "-3 max_players=[12] ;": sign, line number, text with the changed part in brackets, and the
// line end in angle brackets where it changed. Blocks are separated by "~".
QStringList described(const QList<ChangeBlock>& blocks)
{
    QStringList out;
    for (const ChangeBlock& block : blocks) {
        if (!out.isEmpty())
            out << QStringLiteral("~");
        // Within each block, removed lines are listed before added lines.
        for (const auto& [sign, lines] : {std::pair{u'-', block.removed}, std::pair{u'+', block.added}}) {
            for (const ChangedLine& line : lines) {
                QString text = line.text;
                // The closing bracket is inserted first so that changedFrom still points at the
                // right place. For example, "max_players=12 ;" with changedFrom 12 and length 2
                // becomes "max_players=[12] ;".
                text.insert(line.changedFrom + line.changedLength, u']').insert(line.changedFrom, u'[');
                // The line end is shown only when it changed, so cases whose ends match need not
                // spell them out.
                if (line.lineEndChanged)
                    text += QStringLiteral(" <%1>").arg(lineEndName(line.lineEnd));
                out << QStringLiteral("%1%2 %3").arg(QChar(sign)).arg(line.number).arg(text);
            }
        }
    }
    return out;
}

struct LineCase {
    const char* name;
    QByteArray before;
    QByteArray after;
    std::vector<std::string> expected;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineChangesTable : public ::testing::TestWithParam<LineCase> {};

// Every changed line must be listed, in order, and no unchanged line may appear.
TEST_P(LineChangesTable, ListsExactlyTheChangedLines)
{
    const LineCase& c = GetParam();
    std::vector<std::string> actual;
    for (const QString& line : described(LineChanges(c.before, c.after)))
        actual.push_back(line.toStdString());
    EXPECT_EQ(actual, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineChangesTable,
    ::testing::Values(
        LineCase{"crlf_value",
                 "[ Server ]\r\nmax_players=12 ;\r\nseries=cup ;\r\n",
                 "[ Server ]\r\nmax_players=8 ;\r\nseries=cup ;\r\n",
                 {"-2 max_players=[12] ;", "+2 max_players=[8] ;"}},
        LineCase{"lf_two_apart",
                 "a=1\nb=2\nc=3\nd=4\ne=5\n",
                 "a=1\nb=7\nc=3\nd=4\ne=9\n",
                 {"-2 b=[2]", "+2 b=[7]", "~", "-5 e=[5]", "+5 e=[9]"}},
        LineCase{"mixed_ends_kept",
                 "one\r\ntwo\nthree\rfour",
                 "one\r\ntwo\nTHREE\rfour",
                 {"-3 [three]", "+3 [THREE]"}},
        LineCase{"only_a_line_end", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n", {"-2 b[] <LF>", "+2 b[] <CRLF>"}},
        LineCase{"lone_cr_file", "a\rb\rc\r", "a\rB\rc\r", {"-2 [b]", "+2 [B]"}},
        LineCase{"added_after_last_line_without_end",
                 "FriendOne\r\nFriendTwo",
                 "FriendOne\r\nFriendTwo\r\nNewFriend",
                 {"-2 FriendTwo[] <none>", "+2 FriendTwo[] <CRLF>", "+3 [NewFriend]"}},
        LineCase{"removed_line", "a\nb\nc\n", "a\nc\n", {"-2 [b]"}},
        LineCase{"repeated_lines", "x\nx\nx\n", "x\nx\ny\nx\n", {"+3 [y]"}},
        LineCase{"from_empty", "", "x\r\ny\r\n", {"+1 [x]", "+2 [y]"}},
        LineCase{"to_empty", "x\n", "", {"-1 [x]"}}, LineCase{"unchanged", "a\r\nb\n", "a\r\nb\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing fixture gives an empty file rather than an error; the tests catch this by asserting
// that the player file is not empty.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TOLLVEX_FIXTURES "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ServerFiles fixtureFiles()
{
    ServerFiles files;
    files[ServerFile::Player] = fixture("player.ini");
    files[ServerFile::Core] = fixture("core.ini");
    files[ServerFile::Invite] = "FriendOne\r\nFriendTwo\r\n";
    files[ServerFile::Muzzle] = "Loudmouth\r\n";
    return files;
}

// The text must occur exactly once, so the edit changes just the intended place; the files are
// taken by value, so the caller's copy stays unchanged.
ServerFiles edited(ServerFiles files, ServerFile file, const QByteArray& from, const QByteArray& to)
{
    EXPECT_EQ(files[file].count(from), 1) << from.toStdString();
    files[file].replace(from, to);
    return files;
}

TEST(ChangedKeys, NameTheSettingsWhoseValuesDifferAndFilesChangedElsewhere)
{
    const SettingKeys keys;
    const ServerFiles before = fixtureFiles();
    ASSERT_FALSE(before[ServerFile::Player].isEmpty());

    // Identical files give no changed keys.
    EXPECT_EQ(ChangedKeys(before, before, keys), QStringList{});

    ServerFiles after = edited(before, ServerFile::Player, "max_players=30 ", "max_players=8 ");
    after = edited(after, ServerFile::Player, "password=access/boss ", "password=access/Bz5 ");
    after = edited(after, ServerFile::Core, "[SERVER]\r\nto_sierra=1", "[SERVER]\r\nto_sierra=0");
    after = edited(after, ServerFile::Muzzle, "Loudmouth\r\n", "Loudmouth\r\nTroll\r\n");
    // A setting is named by its key, the password as "boss password", and a change in muzzle.txt
    // by the file's name, in the order the edits were made.
    EXPECT_EQ(ChangedKeys(before, after, keys),
              (QStringList{QStringLiteral("max_players"), QStringLiteral("boss password"),
                           QStringLiteral("to_sierra"), QStringLiteral("muzzle.txt")}));

    // A comment is no setting: the file itself is named. A value that grew is still a value.
    after = edited(before, ServerFile::Player, "; indented with a tab", "; edited by hand");
    // The value grows from 3 to 10, one digit to two, and still counts as a value change.
    after = edited(after, ServerFile::Core, "open_server_restart_limit=3 ", "open_server_restart_limit=10 ");
    EXPECT_EQ(ChangedKeys(before, after, keys),
              (QStringList{QStringLiteral("open_server_restart_limit"), QStringLiteral("player.ini")}));
}

TEST(EntryChanges, SayWhatBecameOfFilesThatDidNotReachTheHost)
{
    HistoryEntry entry;
    entry.outcome = EntryOutcome::Partial;
    entry.before = fixtureFiles();
    // Only the sent copy is edited, so the differences run from `before` to `sent`.
    entry.sent = entry.before;
    entry.sent[ServerFile::Player].replace("max_players=30 ", "max_players=8 ");
    entry.sent[ServerFile::Invite] = "FriendOne\r\n";
    entry.setFileOutcome(ServerFile::Player, FileOutcome::Reached);
    entry.setFileOutcome(ServerFile::Invite, FileOutcome::Failed);

    const QList<FileChanges> changes = EntryChanges(entry);
    // One entry for each of the four fixture files, in the order Player, Core, Invite, Muzzle.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[0].file, ServerFile::Player);
    EXPECT_TRUE(changes[0].note.isEmpty());
    EXPECT_EQ(described(changes[0].blocks),
              (QStringList{QStringLiteral("-8 max_players=[30] ; drivers allowed"),
                           QStringLiteral("+8 max_players=[8] ; drivers allowed")}));
    EXPECT_EQ(changes[1].file, ServerFile::Core);
    // Core has no file outcome set, and its note starts with "Not sent".
    EXPECT_TRUE(changes[1].note.startsWith(QStringLiteral("Not sent"))) << changes[1].note.toStdString();
    EXPECT_EQ(changes[2].file, ServerFile::Invite);
    // Invite failed, so its note says it did not reach the host, while its lost change is still
    // listed.
    EXPECT_TRUE(changes[2].note.startsWith(QStringLiteral("Did not reach"))) << changes[2].note.toStdString();
    EXPECT_EQ(described(changes[2].blocks), QStringList{QStringLiteral("-2 [FriendTwo]")});
    EXPECT_EQ(changes[3].file, ServerFile::Muzzle);
}

TEST(ChangesHtml, ShowsTheFilesTextAsItIsNeverAsMarkup)
{
    ServerFiles before;
    ServerFiles after;
    // The file text contains tags, an entity and a control byte; if shown as markup, the tags
    // would vanish and the entity would be decoded.
    before[ServerFile::Player] = "name=<b>one</b> &amp; \x01x\r\n";
    after[ServerFile::Player] = "name=<b>two</b> &amp; \x01x\r\n";
    QTextDocument shown;
    shown.setHtml(ChangesHtml(PlannedChanges(before, after), QStringLiteral("nothing")));
    const QString text = shown.toPlainText();
    // The control byte 0x01 appears as its visible Unicode control picture, U+2401.
    EXPECT_TRUE(text.contains(QStringLiteral("name=<b>one</b> &amp; \u2401x"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("name=<b>two</b> &amp; \u2401x"))) << text.toStdString();

    // With no changes, the fallback text is shown literally as well, angle brackets included.
    shown.setHtml(ChangesHtml({}, QStringLiteral("Nothing <changed>")));
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Nothing <changed>"));
}

} // namespace
} // namespace tollvex
