// Malformed and hostile input from every outside source: the server directory, player.ini and
// core.ini, the series listing and the flag files. The client never crashes or hangs, says
// what is wrong where it must, and a save changes exactly the values the customer edited.
#include "tests/support/fault_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <vector>

namespace tollvex::testing {
namespace {

constexpr int N = 12;
// 10 × 1024 × 1024 = 10,485,760 bytes.
constexpr qsizetype TenMegabytes = 10 * 1024 * 1024;
// A message names what is wrong and where; it never repeats a huge field in full.
constexpr qsizetype LongestMessage = 600;

// The fixed seed makes the same bytes each run, so a failure can be reproduced.
QByteArray Junk(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Byte values 0 to 255, each once, in order.
QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// --- The server directory ------------------------------------------------------------------

struct DirectoryInput {
    const char* name;
    std::function<QByteArray(const QByteArray& record)> text; // from one sound record
    int servers;                                              // listed; -1: start-up fails
    const char* fragment = "";                                // in the failure's message
};

// Lets googletest print a row by its name instead of trying to print its std::function.
void PrintTo(const DirectoryInput& row, std::ostream* os)
{
    *os << row.name;
}

const QByteArray Head = "Tollvex server directory\r\n1452\r\n";

class HostileDirectory : public ::testing::TestWithParam<DirectoryInput> {};

TEST_P(HostileDirectory, FailsStartUpNamingTheLineOrListsTheServers)
{
    const DirectoryInput& row = GetParam();
    ClientHarness h;
    h.addServer({});
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    const QByteArray record = DirectoryRecord({}, h.server().url(ControlUser(N), ControlPassword),
                                              h.server().url(GameUser(N), GamePassword));
    h.setDirectoryText(row.text(record));
    // Also writes the directory text to the site's data path, where the client reads it.
    ClientHarness::writeFile(h.directorySite() + QStringLiteral("/privateftp/qzdata/qzdata.txt"),
                             h.directoryText());
    // Snapshot taken before the start to prove the client writes nothing back to the directory
    // site.
    const SiteFiles directory = SiteFiles::of(h.directorySite());

    const bool started = h.startClient();

    EXPECT_EQ(SiteFiles::of(h.directorySite()).differencesFrom(directory), QStringList{});
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    // A negative count marks rows whose start must fail with one message of at most 600 characters
    // holding the row's fragment.
    if (row.servers < 0) {
        EXPECT_FALSE(started);
        ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
        const QString text = h.boxes().shown[0].text;
        EXPECT_EQ(h.boxes().shown[0].title, QStringLiteral("Tollvex_CLient"));
        EXPECT_TRUE(text.contains(QString::fromLatin1(row.fragment))) << text.toStdString();
        EXPECT_LE(text.size(), LongestMessage) << text.left(LongestMessage).toStdString();
        return;
    }
    ASSERT_TRUE(started) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    // The server list shows one entry more than the servers listed in the directory.
    EXPECT_EQ(Main(h.window()).listQZ->count(), row.servers + 1);
}

QByteArray WithAccessCode(const QByteArray& record, const QByteArray& code)
{
    // Swaps only the first quoted access code in the record, leaving the other fields intact.
    return ReplacedOnce(record, "\"Qz-12code\"", "\"" + code + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileDirectory,
    ::testing::Values(
        DirectoryInput{"sound", [](const QByteArray& r) { return Head + r; }, 1},
        DirectoryInput{"empty_file", [](const QByteArray&) { return QByteArray(""); }, -1,
                       "ends before its format"},
        DirectoryInput{"first_line_only", [](const QByteArray&) { return QByteArray("Tollvex\r\n"); }, -1,
                       "ends before its format"},
        DirectoryInput{
            "quote_never_closed",
            [](const QByteArray& r) { return Head + ReplacedOnce(r, "\"/srv/qz12\"", "\"/srv/qz12"); }, -1,
            "line 3: a quoted field has no closing quote"},
        DirectoryInput{
            "text_behind_a_closing_quote",
            [](const QByteArray& r) { return Head + ReplacedOnce(r, "\"Qz-12code\"", "\"Qz\"12code"); }, -1,
            "line 3: unexpected text after the closing quote"},
        DirectoryInput{"fields_missing",
                       [](const QByteArray& r) { return Head + r.left(r.lastIndexOf(',')) + "\r\n"; }, -1,
                       "field 9"},
        DirectoryInput{"number_out_of_range", [](const QByteArray& r) { return Head + "40000" + r.mid(2); },
                       -1, "line 3, server 1, field 1"},
        DirectoryInput{"number_holding_a_nul",
                       [](const QByteArray& r) {
                           // The explicit length of 3 keeps the NUL; a QByteArray built from a
                           // char pointer alone stops at the first NUL. The same holds for the
                           // lengths 9, 20 and 12 used further down.
                           return Head +
                                  QByteArray("1\0"
                                             "2",
                                             3) +
                                  r.mid(2);
                       },
                       -1, "field 1"},
        DirectoryInput{"version_holding_a_nul",
                       [](const QByteArray& r) { return QByteArray("Tollvex\r\n1452") + '\0' + "\r\n" + r; },
                       -1, "is not a number"},
        DirectoryInput{"a_hundred_servers",
                       [](const QByteArray& r) {
                           // 100 copies of one record pass the limit of 99 servers named in the
                           // expected message.
                           QByteArray text = Head;
                           for (int i = 0; i < 100; ++i)
                               text += r;
                           return text;
                       },
                       -1, "more than 99 servers"},
        DirectoryInput{"nul_and_control_bytes_in_a_field",
                       [](const QByteArray& r) {
                           // NUL, control and escape bytes inside a quoted field are kept as data,
                           // and the row still lists one server.
                           return Head + WithAccessCode(r, QByteArray("Qz\0\x01\x1b[2J\x7f", 9));
                       },
                       1},
        DirectoryInput{
            "a_field_of_a_megabyte",
            [](const QByteArray& r) { return Head + WithAccessCode(r, QByteArray(1024 * 1024, 'c')); }, 1},
        DirectoryInput{"ten_megabytes_of_junk", [](const QByteArray&) { return Junk(TenMegabytes, 7); }, -1,
                       "qzdata.txt"},
        DirectoryInput{"ten_megabytes_of_commas",
                       [](const QByteArray&) { return Head + QByteArray(TenMegabytes, ','); }, -1, "field 1"},
        DirectoryInput{"ten_megabytes_in_a_quoted_field",
                       [](const QByteArray&) { return Head + "\"" + QByteArray(TenMegabytes, 'q'); }, -1,
                       "no closing quote"},
        DirectoryInput{"line_ends_by_cr_alone",
                       [](const QByteArray& r) {
                           QByteArray text = Head + r;
                           // Every CR LF becomes a lone CR, and the directory must still parse to
                           // one server.
                           return text.replace("\r\n", "\r");
                       },
                       1},
        DirectoryInput{"addresses_and_folder_that_point_elsewhere",
                       [](const QByteArray&) {
                           // A folder path with parent steps and shell text, plus addresses of
                           // other schemes, still list as one server; the only checks are the
                           // start and an unchanged directory site.
                           HostedServer elsewhere;
                           elsewhere.folderPath = QStringLiteral("../../../../etc; rm -rf ~");
                           return Head + DirectoryRecord(elsewhere, QStringLiteral("file:///etc/passwd"),
                                                         QStringLiteral("http://example.com/"));
                       },
                       1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- player.ini and core.ini ---------------------------------------------------------------

struct GameFileInput {
    const char* name;
    const char* file; // "player.ini" or "core.ini"
    std::function<QByteArray(const QByteArray& fixture)> hostile;
    // The file after the customer set the admin password and opened the server; null when the
    // load refuses the file and nothing is saved.
    std::function<QByteArray(const QByteArray& hostile)> saved;
};

void PrintTo(const GameFileInput& row, std::ostream* os)
{
    *os << row.name;
}

// The expected player.ini after the save: the typed admin password and max_players going from 30
// to 16, each changed once.
QByteArray AdminAndPlayersSaved(const QByteArray& player)
{
    return ReplacedOnce(ReplacedOnce(player, "admin_password=Adm1nQZ7 ", "admin_password=NewAdm99 "),
                        "max_players=30 ", "max_players=16 ");
}

// For files without the admin line only the player limit changes.
QByteArray PlayersSaved(const QByteArray& player)
{
    return ReplacedOnce(player, "max_players=30 ", "max_players=16 ");
}
// For files whose passwords lack the "/", only the admin password changes.
QByteArray AdminSaved(const QByteArray& player)
{
    return ReplacedOnce(player, "admin_password=Adm1nQZ7 ", "admin_password=NewAdm99 ");
}

QByteArray Unchanged(const QByteArray& text)
{
    return text;
}

// The exact line the "missing" rows remove, including its trailing comment and CR LF.
const QByteArray AdminLine = "admin_password=Adm1nQZ7 ; unlocks the admin commands\r\n";

std::vector<GameFileInput> GameFileInputs()
{
    // Each comment line is 2 + 76 + 2 = 80 bytes, and 131,072 lines make exactly 10,485,760 bytes.
    // One copy stays under 16 MiB, while two copies plus the fixture pass it, which is the refused
    // row below.
    const QByteArray tenMegabytesOfComments = [] {
        QByteArray lines;
        while (lines.size() < TenMegabytes)
            lines += "; " + QByteArray(76, '#') + "\r\n";
        return lines;
    }();
    return {
        {"player_key_missing", "player.ini",
         [](const QByteArray& p) { return ReplacedOnce(p, AdminLine, {}); }, PlayersSaved},
        {"player_key_twice", "player.ini",
         [](const QByteArray& p) { return p + "admin_password=Second1 ; again\r\n"; }, AdminAndPlayersSaved},
        {"player_value_ends_the_file_without_terminator", "player.ini",
         [](const QByteArray& p) { return ReplacedOnce(p, AdminLine, {}) + "admin_password=Adm1nQZ7"; },
         [](const QByteArray& p) {
             // The admin line now ends the file with no CR LF, and the save must still replace its
             // value without adding a line end.
             return PlayersSaved(p).replace("admin_password=Adm1nQZ7", "admin_password=NewAdm99");
         }},
        // The passwords are not written without their "/", so neither is the player limit that follows them.
        {"player_passwords_without_slash", "player.ini",
         [](const QByteArray& p) { return ReplacedOnce(p, "password=access/boss", "password=accessboss"); },
         AdminSaved},
        {"player_all_byte_values_in_a_comment", "player.ini",
         [](const QByteArray& p) {
             return ReplacedOnce(p, "[ Race ]\r\n", "[ Race ]\r\n;" + AllByteValues() + "\r\n");
         },
         AdminAndPlayersSaved},
        {"player_nul_and_control_bytes_in_values", "player.ini",
         [](const QByteArray& p) {
             return ReplacedOnce(ReplacedOnce(p, "rtg_min_LPI=1500 ",
                                              QByteArray("rtg_min_LPI=1\0"
                                                         "5\x7f\x1b"
                                                         "00 ",
                                                         20)),
                                 "auto_leave_timeout=300 ", "auto_leave_timeout=3\r0\x01 ");
         },
         AdminAndPlayersSaved},
        {"player_value_longer_than_a_line_edit_holds", "player.ini",
         [](const QByteArray& p) {
             return ReplacedOnce(p, "auto_leave_timeout=300 ",
                                 "auto_leave_timeout=" + QByteArray(40000, '3') + " ");
         },
         AdminAndPlayersSaved},
        {"player_ten_megabytes_before_the_keys", "player.ini",
         [tenMegabytesOfComments](const QByteArray& p) { return tenMegabytesOfComments + p; },
         AdminAndPlayersSaved},
        // Far beyond any configuration file: refused rather than read without end.
        {"player_beyond_sixteen_mebibytes", "player.ini",
         [tenMegabytesOfComments](const QByteArray& p) {
             return tenMegabytesOfComments + tenMegabytesOfComments + p;
         },
         nullptr},
        {"player_line_ends_lf", "player.ini",
         [](const QByteArray& p) { return QByteArray(p).replace("\r\n", "\n"); }, AdminAndPlayersSaved},
        {"player_check_box_holding_a_nul", "player.ini",
         [](const QByteArray& p) { return ReplacedOnce(p, "rtg_LPI_on=1", QByteArray("rtg_LPI_on=\0", 12)); },
         nullptr},
        {"player_junk_only", "player.ini", [](const QByteArray&) { return Junk(64 * 1024, 11); }, Unchanged},
        {"core_server_section_missing", "core.ini",
         [](const QByteArray& c) { return ReplacedOnce(c, "[SERVER]\r\n", "[SERVE]\r\n"); }, Unchanged},
        {"core_port_ends_the_file", "core.ini", [](const QByteArray& c) { return c + "net_server_port=3"; },
         Unchanged},
        {"core_all_byte_values_in_a_comment", "core.ini",
         [](const QByteArray& c) {
             return ReplacedOnce(c, "[ Network ]\r\n", "[ Network ]\r\n;" + AllByteValues() + "\r\n");
         },
         Unchanged},
        {"core_ten_megabytes_before_the_keys", "core.ini",
         [tenMegabytesOfComments](const QByteArray& c) { return tenMegabytesOfComments + c; }, Unchanged},
    };
}

class HostileGameFile : public ::testing::TestWithParam<GameFileInput> {};

TEST_P(HostileGameFile, TheSaveChangesOnlyWhatTheCustomerEdited)
{
    const GameFileInput& row = GetParam();
    // The std::string makes this compare text; two const char* would be compared as pointers.
    const bool player = row.file == std::string("player.ini");
    ClientHarness h;
    h.addServer({});
    const QString path = player ? h.playerFolder(N) + QStringLiteral("/player.ini")
                                : h.gameHost(N) + QStringLiteral("/core.ini");
    // The fixture of the row's file name is transformed into the hostile contents before the
    // client starts.
    const QByteArray hostile = row.hostile(ClientHarness::fixture(QString::fromLatin1(row.file)));
    ClientHarness::writeFile(path, hostile);
    HostingEmulator emulator({h.controlSite(N)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    // Snapshot of the game host after start-up and before the unlock, the baseline for both
    // outcomes.
    const SiteFiles before = SiteFiles::of(h.gameHost(N));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    EXPECT_FALSE(h.ended());
    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    // Refused rows: one short message naming the file, status Error!, Command1 hidden, and no file
    // on the game host changed.
    if (!row.saved) {
        ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
        EXPECT_TRUE(h.boxes().shown[0].text.contains(QString::fromLatin1(row.file)))
            << Shown(h.boxes().shown);
        EXPECT_LE(h.boxes().shown[0].text.size(), LongestMessage);
        EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
        EXPECT_TRUE(m.Command1->isHidden());
        EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(before), QStringList{});
        return;
    }
    ASSERT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    ASSERT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));

    // Typing the admin password and clicking Command1 both saves the files and sends "start 12" to
    // the emulator.
    TypeOver(h.window().panel().controls().Text_PWadmin, QStringLiteral("NewAdm99"));
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    const QString changed = player ? PlayerIni(N) : CoreIni;
    // Only the row's file may differ from the snapshot. For core.ini rows, player.ini also gets
    // the admin and player-limit change from its own unedited contents.
    SiteFiles expected = before.with(changed, row.saved(hostile));
    if (!player)
        expected = expected.with(PlayerIni(N), AdminAndPlayersSaved(before.file(PlayerIni(N))));
    EXPECT_EQ(SiteFiles::of(h.gameHost(N)).differencesFrom(expected), QStringList{});
    // No working copy of either file may stay in the scratch folder.
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, HostileGameFile, ::testing::ValuesIn(GameFileInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The series listing --------------------------------------------------------------------

TEST(HostileSeriesListing, FolderNamesOfEveryKindLoadAndTheSaveLeavesTheSeriesAlone)
{
    ClientHarness h;
    h.addServer({});
    const QDir series(h.gameHost(N) + QStringLiteral("/series"));
    // Names with line breaks, dot runs, a leading dash, shell substitution, 255 characters and a
    // non-ASCII letter, each of which must load as plain text.
    QStringList names{QStringLiteral("line\nbreak"),  QStringLiteral("carriage\rreturn"),
                      QStringLiteral("..."),          QStringLiteral("a..b"),
                      QStringLiteral(".hidden"),      QStringLiteral("with space"),
                      QStringLiteral("-rf"),          QStringLiteral("$(touch pwned)"),
                      QString(255, QLatin1Char('n')), QStringLiteral("\xfcml")};
    for (int i = 0; i < 60; ++i) // far more than 1024 characters of listing
        names << QStringLiteral("series_with_a_long_name_%1").arg(i);
    for (const QString& name : names)
        ASSERT_TRUE(series.mkpath(name)) << name.toStdString();
    // A plain file among the series folders, not a folder itself.
    ClientHarness::writeFile(series.filePath(QStringLiteral("a_file_not_a_folder")), "x");
    HostingEmulator emulator({h.controlSite(N)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    const SiteFiles before = SiteFiles::of(h.gameHost(N));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    const MainControls m = Main(h.window());
    ASSERT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    ASSERT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    const QComboBox* list = h.window().panel().controls().ListSerie;
    // At least one series must be listed despite the odd names.
    EXPECT_GT(list->count(), 0);
    EXPECT_LT(list->count(), names.size()); // only the first 1024 characters of the listing count

    TypeOver(h.window().panel().controls().Text_PWadmin, QStringLiteral("NewAdm99"));
    QTest::mouseClick(m.Command1, Qt::LeftButton);

    EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    EXPECT_TRUE(emulator.waitForRequest());
    EXPECT_EQ(emulator.requests(), QStringList{QStringLiteral("start 12")});
    // Only player.ini changes; every series folder stays as it was.
    EXPECT_EQ(
        SiteFiles::of(h.gameHost(N))
            .differencesFrom(before.with(PlayerIni(N), AdminAndPlayersSaved(before.file(PlayerIni(N))))),
        QStringList{});
    // Had a folder name been run by a shell, a file of this name would appear in the working
    // directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

// --- Flag files ----------------------------------------------------------------------------

struct FlagInput {
    const char* name;
    std::function<void(const QString& controlSite)> arrange; // the site holds wait12.flg before
    const char* state;
    const char* message; // the one message shown, or empty
};

void PrintTo(const FlagInput& row, std::ostream* os)
{
    *os << row.name;
}

class HostileFlags : public ::testing::TestWithParam<FlagInput> {};

TEST_P(HostileFlags, OnlyTheirNamesCountAndNoCopyStays)
{
    const FlagInput& row = GetParam();
    ClientHarness h;
    h.addServer({});
    // Arranged before the server starts, on a control site that already holds wait12.flg.
    row.arrange(h.controlSite(N));
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    ASSERT_TRUE(StartClientAtPlaceholder(h));
    const SiteFiles control = SiteFiles::of(h.controlSite(N));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

    EXPECT_FALSE(h.ended());
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QString::fromLatin1(row.state));
    // An empty message string means no message box may be shown at all.
    if (*row.message) {
        ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
        EXPECT_EQ(h.boxes().shown[0].text, QString::fromLatin1(row.message));
    } else {
        EXPECT_TRUE(h.boxes().shown.isEmpty()) << Shown(h.boxes().shown);
    }
    // The control site must be left as it was, and no flag copy may stay in the scratch folder.
    EXPECT_EQ(SiteFiles::of(h.controlSite(N)).differencesFrom(control), QStringList{});
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFlags,
    ::testing::Values(FlagInput{"wait_flag_of_a_megabyte_of_junk",
                                [](const QString& site) {
                                    // A megabyte of random bytes in wait12.flg still gives Close
                                    // with no message, so its contents are ignored.
                                    ClientHarness::writeFile(site + QStringLiteral("/wait12.flg"),
                                                             Junk(1 << 20, 3));
                                },
                                "Close", ""},
                      FlagInput{"open_flag_with_text",
                                [](const QString& site) {
                                    QFile::remove(site + QStringLiteral("/wait12.flg"));
                                    // "closed" text inside open12.flg still gives Open, since only
                                    // the file's name counts.
                                    ClientHarness::writeFile(site + QStringLiteral("/open12.flg"),
                                                             "closed\r\nreally closed\r\n");
                                },
                                "Open", ""},
                      FlagInput{"no_flag_with_text",
                                [](const QString& site) {
                                    // no.flg makes the start function unavailable whatever its
                                    // text says.
                                    ClientHarness::writeFile(site + QStringLiteral("/no.flg"), "yes\r\n");
                                },
                                "Close", "Close and Start function has been disabled"},
                      FlagInput{"open_flag_is_a_folder",
                                [](const QString& site) {
                                    QFile::remove(site + QStringLiteral("/wait12.flg"));
                                    // A folder named open12.flg, with no wait flag left, gives
                                    // Error! and the retry message.
                                    QDir(site).mkdir(QStringLiteral("open12.flg"));
                                },
                                "Error!", "Problem with server\r\nRetry or contact the admin"},
                      FlagInput{"wait_flag_is_a_folder",
                                [](const QString& site) {
                                    QFile::remove(site + QStringLiteral("/wait12.flg"));
                                    QDir(site).mkdir(QStringLiteral("wait12.flg"));
                                    // With wait12.flg a folder and an empty open12.flg present,
                                    // the state is Open, so the folder does not count as a wait
                                    // flag.
                                    ClientHarness::writeFile(site + QStringLiteral("/open12.flg"), {});
                                },
                                "Open", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tollvex::testing
