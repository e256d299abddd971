/*
 * Checks TextBuffer and ListFileText. TextBuffer holds one character per file byte. Find folds
 * only ASCII letters and searches from an inclusive start. Select clips at the end,
 * ReplaceSelection shifts what follows and turns any character beyond one byte into a single '?',
 * and a failed load or save keeps the text and names the native path. ListFileText must give back
 * the exact loaded bytes for an untouched editor text. Once the text is edited, bytesFor writes
 * every line end as the file's most used one, or CR LF if the file had none.
 */
#include "client/settings/text_buffer.h"
#include "tests/support/editing_support.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::bufferHolding;
using testing::readBytes;
using testing::writeBytes;

// Every byte value once, then every kind of line end in a mix.
QByteArray everyByteAndLineEnd()
{
    QByteArray bytes;
    // Byte value n lands at index n, so LoadAndSaveKeepEveryByte can compare WholeText()[n] with n
    // directly.
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));
    // The mix includes "\r\r\n", which a reader could take as CR then CR LF or as two CRs and an
    // LF, and ends on a lone CR.
    bytes.append("a\r\nb\nc\rd\r\r\n\n\re\r"_ba);
    return bytes;
}

TEST(TextBuffer, FindsFromTheStartWithAsciiLettersOfEitherCase)
{
    // start is the inclusive index the search begins at; position is the expected index, or -1 for
    // not found.
    struct Row {
        const char* name;
        QString text;
        QString wanted;
        int start;
        int position;
    };
    // For example, "x LapFormat=1" searched from 1 finds "LAPFORMAT=" at 2 because ASCII letters
    // match either case, while the accented row expects -1 since only ASCII is folded. A match
    // that would run past the end, as in "cut by the end", counts as absent.
    const Row rows[] = {
        {"letters of the other case", u"x LapFormat=1"_s, u"LAPFORMAT="_s, 1, 2},
        {"inside a longer key", u"admin_password=a"_s, u"password="_s, 1, 6},
        {"at the start position itself", u"abcabc"_s, u"abc"_s, 3, 3},
        {"from 1 a text at 0 is passed", u"abcabc"_s, u"abc"_s, 1, 3},
        {"from 0 a text at 0 is found", u"abcabc"_s, u"abc"_s, 0, 0},
        {"ending at the last character", u"ab="_s, u"="_s, 1, 2},
        {"not there", u"abc"_s, u"x"_s, 0, -1},
        {"start past the end", u"abc"_s, u"c"_s, 5, -1},
        {"cut by the end", u"max_pl"_s, u"max_players="_s, 0, -1},
        {"empty text is never found", u"abc"_s, QString(), 0, -1},
        {"accented letters keep their case", u"r\u00e9glage"_s, u"R\u00c9GLAGE"_s, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own buffer built from its text, so rows cannot affect one another.
        const TextBuffer buffer = bufferHolding(FileBytesFromText(row.text));
        EXPECT_EQ(buffer.Find(row.wanted, row.start), row.position);
    }
}

TEST(TextBuffer, SelectionIsCutAtTheEnd)
{
    struct Row {
        const char* name;
        int start;
        int length;
        QString selected;
    };
    // On "abcdef", start 4 with length 10 is clipped to indexes 4 and 5, giving "ef"; a start at
    // or past 6 selects nothing.
    const Row rows[] = {
        {"inside", 1, 3, u"bcd"_s},
        {"reaching past the end", 4, 10, u"ef"_s},
        {"empty", 2, 0, QString()},
        {"starting at the end", 6, 2, QString()},
        {"starting past the end", 9, 2, QString()},
    };
    // One buffer serves every row, so each Select must fully replace the previous selection.
    TextBuffer buffer = bufferHolding("abcdef"_ba);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buffer.Select(row.start, row.length);
        EXPECT_EQ(buffer.SelectedText(), row.selected);
    }
}

TEST(TextBuffer, ReplacingTheSelectionMovesWhatFollows)
{
    struct Row {
        const char* name;
        int start;
        int length;
        QString replacement;
        QString result;
    };
    // In "key=12 next", start 4 with length 2 covers "12". The euro sign is one UTF-16 unit and
    // the emoji is a surrogate pair of two, yet each becomes exactly one '?'.
    const Row rows[] = {
        {"longer", 4, 2, u"1234"_s, u"key=1234 next"_s},
        {"shorter", 4, 2, u"9"_s, u"key=9 next"_s},
        {"into an empty selection", 4, 0, u"x"_s, u"key=x12 next"_s},
        {"a character beyond one byte becomes one ?", 4, 2, u"a\u20acb\U0001F600c"_s, u"key=a?b?c next"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh buffer per row is needed because ReplaceSelection changes the text the next row
        // would see.
        TextBuffer buffer = bufferHolding("key=12 next"_ba);
        buffer.Select(row.start, row.length);
        buffer.ReplaceSelection(row.replacement);
        EXPECT_EQ(buffer.WholeText(), row.result);
    }
}

TEST(TextBuffer, LoadAndSaveKeepEveryByte)
{
    QTemporaryDir dir;
    const QByteArray bytes = everyByteAndLineEnd();
    const QString original = dir.filePath(u"original.ini"_s);
    const QString copy = dir.filePath(u"copy.ini"_s);
    writeBytes(original, bytes);

    TextBuffer buffer;
    ASSERT_TRUE(buffer.LoadFile(original).ok());
    // Equal sizes prove no line-end translation: "\r\n" stays two characters, one per byte.
    ASSERT_EQ(buffer.WholeText().size(), bytes.size()) << "one character per byte";
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(buffer.WholeText()[value].unicode(), value);
    ASSERT_TRUE(buffer.SaveFile(copy).ok());
    // The copy must match the input byte for byte, including the lone trailing CR.
    EXPECT_EQ(readBytes(copy), bytes);
}

TEST(TextBuffer, SavingReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"player.tmp"_s);
    // The older file is longer than the new text, so this shows the save truncates rather than
    // overwriting only a prefix.
    writeBytes(path, "an older and longer text"_ba);
    TextBuffer buffer = bufferHolding("new"_ba);
    ASSERT_TRUE(buffer.SaveFile(path).ok());
    EXPECT_EQ(readBytes(path), "new"_ba);
}

TEST(TextBuffer, FailuresNameTheFileAndKeepTheText)
{
    QTemporaryDir dir;
    // The "absent" folder is never created, so both the load and the save must fail.
    const QString missing = dir.filePath(u"absent/core.tmp"_s);
    TextBuffer buffer = bufferHolding("kept"_ba);

    const Status loaded = buffer.LoadFile(missing);
    ASSERT_FALSE(loaded.ok());
    // The message must contain the path in native separators, not the form passed in.
    EXPECT_TRUE(loaded.error().message.contains(QDir::toNativeSeparators(missing)))
        << loaded.error().message.toStdString();
    EXPECT_EQ(buffer.WholeText(), u"kept"_s);

    const Status saved = buffer.SaveFile(missing);
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().message.contains(QDir::toNativeSeparators(missing)))
        << saved.error().message.toStdString();
    // A failed save must leave no partial file behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(TextBuffer, ClearEmptiesTheText)
{
    TextBuffer buffer = bufferHolding("series=cup "_ba);
    buffer.Clear();
    EXPECT_TRUE(buffer.WholeText().isEmpty());
    // Find returning -1 after Clear shows no old text is still searched.
    EXPECT_EQ(buffer.Find(u"series="_s, 0), -1);
}

TEST(ListFileText, AnUntouchedEditorGivesBackTheLoadedBytes)
{
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"CR LF", "racer1\r\nracer2\r\n"_ba},
        {"LF", "racer1\nracer2\n"_ba},
        {"CR", "racer1\rracer2\r"_ba},
        {"mixed line ends", "a\r\nb\nc\rd\r\r\n\n\r"_ba},
        {"no line end", "racer1"_ba},
        {"empty", QByteArray()},
        {"every byte value", everyByteAndLineEnd()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"invite.txt"_s);
        writeBytes(path, row.bytes);
        ListFileText list;
        ASSERT_TRUE(list.load(path).ok());

        QPlainTextEdit editor;
        // The editor hands back its own form of the text. bytesFor must still return the loaded
        // bytes, even for mixed line ends that no single line end could rebuild.
        editor.setPlainText(list.displayText());
        EXPECT_EQ(list.bytesFor(editor.toPlainText()), row.bytes);
        // save must write the same bytes that bytesFor gave.
        ASSERT_TRUE(list.save(path, editor.toPlainText()).ok());
        EXPECT_EQ(readBytes(path), row.bytes);
    }
}

TEST(ListFileText, AnEditedTextKeepsTheFilesUsualLineEnd)
{
    struct Row {
        const char* name;
        QByteArray loaded;
        QString typed;
        QByteArray saved;
    };
    // In "LF used most", the file has two LF and one CR LF. After the edit every line end becomes
    // LF, including the old CR LF, so "a\nb\nc\r\n" plus "d" saves as "a\nb\nc\nd".
    const Row rows[] = {
        {"CR LF", "a\r\nb\r\n"_ba, u"c\n"_s, "a\r\nb\r\nc\r\n"_ba},
        {"LF used most", "a\nb\nc\r\n"_ba, u"d"_s, "a\nb\nc\nd"_ba},
        {"CR", "a\rb\r"_ba, u"c\r"_s, "a\rb\rc\r"_ba},
        {"no line end gives CR LF", "a"_ba, u"\nb"_s, "a\r\nb"_ba},
        {"a character beyond one byte", "a\r\n"_ba, u"\u20ac"_s, "a\r\n?"_ba},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"muzzle.txt"_s);
        writeBytes(path, row.loaded);
        ListFileText list;
        ASSERT_TRUE(list.load(path).ok());

        QPlainTextEdit editor;
        editor.setPlainText(list.displayText());
        // Moving to the end makes the typed text an append after the loaded lines.
        editor.moveCursor(QTextCursor::End);
        editor.insertPlainText(row.typed);
        EXPECT_EQ(list.bytesFor(editor.toPlainText()), row.saved);
    }
}

TEST(ListFileText, ALoadFailureNamesTheFileAndChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"invite.txt"_s);
    writeBytes(path, "racer1\r\n"_ba);
    ListFileText list;
    ASSERT_TRUE(list.load(path).ok());

    const QString missing = dir.filePath(u"muzzle.txt"_s);
    const Status loaded = list.load(missing);
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().message.contains(QDir::toNativeSeparators(missing)));
    // The earlier load stays shown, with its CR LF displayed as "\n".
    EXPECT_EQ(list.displayText(), u"racer1\n"_s);

    list.clear();
    EXPECT_TRUE(list.displayText().isEmpty());
    // After clear, empty text maps to empty bytes.
    EXPECT_TRUE(list.bytesFor(QString()).isEmpty());
}

} // namespace
} // namespace tollvex
