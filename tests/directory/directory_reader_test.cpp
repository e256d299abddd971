/*
 * Tests ReadServerDirectory, which turns a directory text into a format version and a list of
 * server records, plus the helpers DirectoryVersionMatches and ServerListItem. The first line is
 * skipped, the second holds the version, and records of nine comma-separated fields follow. The
 * reader takes fields as a stream, so records may span lines or share one. A version other than
 * the expected one ends reading without error, while a malformed record fails with a message
 * naming the line, the server and the field. Two parameter tables run the accepted layouts and the
 * failing inputs through one check each.
 */
#include "client/workflow/server_directory.h"

#include <gtest/gtest.h>

namespace tollvex {
namespace {

// Builds one nine-field record ending in CRLF. The access code is quoted, so a comma inside it, as
// in "Zx,9", stays part of the field.
QByteArray record(int number, const char* code = "abc")
{
    return QByteArray::number(number) + ",\"" + code +
           "\",\"y\",\"y\",16,8,\"ftp://c@h/\",\"ftp://g@h/\",\"C:\\srv\"\r\n";
}

TEST(DirectoryReader, ReadsRecordsInFileOrderWithTheirFields)
{
    const QByteArray text =
        "Tollvex server directory\r\n1452\r\n" + record(12, "Zx,9") + record(7) + record(7);
    const Result<DirectoryFile> read = ReadServerDirectory(text);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const auto& servers = read.value().servers;
    ASSERT_EQ(servers.size(), 3);
    EXPECT_EQ(servers[0].number, 12);
    EXPECT_EQ(servers[0].accessCode, QStringLiteral("Zx,9"));
    EXPECT_EQ(servers[1].number, 7);
    EXPECT_EQ(servers[2].number, 7);
    EXPECT_EQ(servers[0].closeStartFlag, QStringLiteral("y"));
    EXPECT_EQ(servers[0].maxPlayersPrivate, QStringLiteral("16"));
    EXPECT_EQ(servers[0].maxPlayersPublic, QStringLiteral("8"));
    EXPECT_EQ(servers[0].controlUrl, QStringLiteral("ftp://c@h/"));
    EXPECT_EQ(servers[0].settingsUrl, QStringLiteral("ftp://g@h/"));
    EXPECT_EQ(servers[0].folderPath, QStringLiteral("C:\\srv"));
    // A freshly read record is never unlocked.
    EXPECT_FALSE(servers[0].unlocked);
}

// One accepted input. `name` becomes the test-name suffix, and `accessOfFirst` is only checked
// when `servers` is above zero.
struct Layout {
    const char* name;
    QByteArray text;
    int servers;
    QString accessOfFirst;
};

class DirectoryLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(DirectoryLayouts, AcceptsEveryLayoutOfFields)
{
    const Result<DirectoryFile> read = ReadServerDirectory(GetParam().text);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    ASSERT_EQ(read.value().servers.size(), GetParam().servers);
    if (GetParam().servers > 0) {
        EXPECT_EQ(read.value().servers[0].accessCode, GetParam().accessOfFirst);
    }
}

// Cases the reader accepts. Text on the first line is ignored even if it has commas. Line breaks
// between fields do not end a record, and records can follow the version on its own line. Spaces
// inside quotes are kept, while trailing spaces of an unquoted field are trimmed. A quote inside
// an unquoted field is kept literally.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectoryLayouts,
    ::testing::Values(Layout{"no_record", "anything at all, even 1,2,3\r\n1452\r\n", 0, {}},
                      Layout{"no_line_end_after_version", "x\n1452", 0, {}},
                      Layout{"record_spanning_lines",
                             "x\n1452\n5\n\"a\"\n\"n\"\n\"y\"\n4\n2\n\"u\"\n\"v\"\n\"f\"\n", 1,
                             QStringLiteral("a")},
                      Layout{"records_sharing_a_line",
                             "x\r\n1452,1,\"a\",n,y,4,2,u,v,f,2,\"b\",n,y,4,2,u,v,f\r\n", 2,
                             QStringLiteral("a")},
                      Layout{"spaces_before_fields_and_empty_fields", "x\n 1452\n 3,  \"  k \",,,,,,,\n", 1,
                             QStringLiteral("  k ")},
                      Layout{"bare_cr_line_ends_and_blank_lines", "x\r1452\r\r3,k,n,y,4,2,u,v,f\r\r", 1,
                             QStringLiteral("k")},
                      Layout{"unquoted_field_trailing_spaces_trimmed", "x\n1452\n3,k  ,n,y,4,2,u,v,f\n", 1,
                             QStringLiteral("k")},
                      Layout{"quoted_field_spanning_a_comma_and_quote_inside_unquoted",
                             "x\n1452\n3,a\"b,n,y,4,2,u,v,f\n", 1, QStringLiteral("a\"b")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirectoryReader, NinetyNineServersFitAndAHundredthIsRefused)
{
    QByteArray text = "x\r\n1452\r\n";
    for (int i = 1; i <= 99; ++i)
        text += record(i);
    const Result<DirectoryFile> full = ReadServerDirectory(text);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full.value().servers.size(), 99);

    const Result<DirectoryFile> over = ReadServerDirectory(text + record(100));
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().message.contains(QStringLiteral("more than 99 servers")));
    EXPECT_TRUE(over.error().message.contains(QStringLiteral("line 102")));
}

// `mentions` is a substring the error message must contain.
struct Broken {
    const char* name;
    QByteArray text;
    const char* mentions;
};

class BrokenDirectories : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenDirectories, FailWithTheLineAndField)
{
    const Result<DirectoryFile> read = ReadServerDirectory(GetParam().text);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().message.contains(QString::fromLatin1(GetParam().mentions)))
        << read.error().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenDirectories,
    ::testing::Values(
        Broken{"empty_file", "", "ends before its format version"},
        Broken{"only_first_line", "header only\r\n", "ends before its format version"},
        Broken{"version_not_a_number", "x\nabc\n", "line 2: the format version \"abc\" is not a number"},
        Broken{"short_record", "x\n1452\n3,\"k\",n,y\n", "line 3, server 1, field 5"},
        Broken{"number_too_large", "x\n1452\n32768,k,n,y,4,2,u,v,f\n", "field 1 (server number)"},
        Broken{"number_too_small", "x\n1452\n-32769,k,n,y,4,2,u,v,f\n", "-32768 to 32767"},
        Broken{"number_not_whole", "x\n1452\n\n12.5,k,n,y,4,2,u,v,f\n", "line 4, server 1, field 1"},
        Broken{"second_record_bad", "x\n1452\n1,k,n,y,4,2,u,v,f\nzz,k,n,y,4,2,u,v,f\n",
               "line 4, server 2, field 1"},
        Broken{"quote_not_closed", "x\n1452\n1,\"k,n,y,4,2,u,v,f\n", "no closing quote"},
        Broken{"text_after_quote", "x\n1452\n1,\"k\"x,n,y,4,2,u,v,f\n", "after the closing quote"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ends of the number range are accepted. ServerListItem puts a space before a non-negative
// number and lets a minus sign take that place.
TEST(DirectoryReader, ExtremeNumbersAndNegativeListItems)
{
    const Result<DirectoryFile> read =
        ReadServerDirectory("x\n1452\n-32768,k,n,y,4,2,u,v,f\n32767,k,n,y,4,2,u,v,f\n");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().servers[0].number, -32768);
    EXPECT_EQ(ServerListItem(12), QStringLiteral("Server QZ 12"));
    EXPECT_EQ(ServerListItem(0), QStringLiteral("Server QZ 0"));
    EXPECT_EQ(ServerListItem(-3), QStringLiteral("Server QZ-3"));
}

// With any other version, reading still succeeds but stops before the records, so the garbage
// after it is never parsed. A quoted version does not match either. The match ignores surrounding
// spaces.
TEST(DirectoryReader, AnotherVersionStopsBeforeTheRecords)
{
    for (const char* version : {"1451", "1453", "\"1453\""}) {
        const Result<DirectoryFile> read = ReadServerDirectory(QByteArray("x\n") + version + "\ngarbage,,\n");
        ASSERT_TRUE(read.ok()) << version;
        EXPECT_FALSE(DirectoryVersionMatches(read.value().version));
        EXPECT_TRUE(read.value().servers.isEmpty());
    }
    EXPECT_TRUE(DirectoryVersionMatches(QStringLiteral("1452")));
    EXPECT_TRUE(DirectoryVersionMatches(QStringLiteral(" 1452 ")));
}

// Ten MiB of a fixed repeating byte pattern must produce an error result rather than a crash.
TEST(DirectoryReader, JunkNeverCrashes)
{
    QByteArray junk(10 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) % 251);
    const Result<DirectoryFile> read = ReadServerDirectory(junk);
    EXPECT_FALSE(read.ok());
}

} // namespace
} // namespace tollvex
