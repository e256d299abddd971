/*
 * Tests GetKeyValue and StartSysInfo against an in-memory Registry, and
 * RegisterSystemInformationProgram against a fake program on the PATH. GetKeyValue reads one named
 * value into a QString out-parameter and returns whether the read succeeded. StartSysInfo first
 * launches the program named by the PATH value under InfoKey. Only when that value cannot be read
 * does it try MSINFO32.EXE in the folder named under ToolsKey, through an injected launcher. When
 * nothing starts it shows a single "unavailable" box. The registration test checks that the
 * program it finds is stored where StartSysInfo looks first.
 */
#include "client/auxiliary/system_info.h"
#include "tests/support/scripted_message_boxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using testing::ScriptedMessageBoxes;
using Root = Registry::Root;

// InfoKey's PATH value names the program directly; ToolsKey's MSINFO value names a folder that
// should hold MSINFO32.EXE.
const QString InfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString ToolsKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Builds a string-typed value from raw bytes with no terminator added, so callers decide whether
// the trailing zero byte is present.
Registry::Value text(const QByteArray& bytes)
{
    return {Registry::String, bytes};
}

TEST(GetKeyValueTest, ReadsByTheRulesOfItsTypeAndSize)
{
    // Example: Dword bytes 78 56 34 12 are read little-endian as 0x12345678, which is 305419896.
    // Other types still return true but leave KeyVal untouched. Strings up to 1024 bytes read; at
    // 1025 bytes the read fails and KeyVal is emptied.
    const struct {
        const char* row;
        Registry::Value value;
        bool read;
        QString expected; // KeyVal afterwards; it starts as "before"
    } rows[] = {
        {"string with its zero byte", text(QByteArray("C:\\Tools\\info.exe\0", 18)), true,
         QStringLiteral("C:\\Tools\\info.exe")},
        {"string without a zero byte keeps its last character", text("C:\\Tools\\info.exe"), true,
         QStringLiteral("C:\\Tools\\info.exe")},
        {"only one zero byte is dropped", text(QByteArray("ab\0\0", 4)), true,
         QStringLiteral("ab") + QChar(0)},
        {"a lone zero byte gives an empty text", text(QByteArray(1, '\0')), true, QString()},
        {"size 0 reads as an empty text", text(QByteArray()), true, QString()},
        {"number", {Registry::Dword, QByteArray("\x05\x00\x00\x00", 4)}, true, QStringLiteral("5")},
        {"number with all its bytes",
         {Registry::Dword, QByteArray("\x78\x56\x34\x12", 4)},
         true,
         QStringLiteral("305419896")},
        {"largest number",
         {Registry::Dword, QByteArray("\xff\xff\xff\xff", 4)},
         true,
         QStringLiteral("4294967295")},
        {"other type leaves the text",
         {Registry::Binary, QByteArray("\x01\x02", 2)},
         true,
         QStringLiteral("before")},
        {"expandable string is another type",
         {Registry::ExpandString, QByteArray("%X%\0", 4)},
         true,
         QStringLiteral("before")},
        {"1024 bytes fit", text(QByteArray(1023, 'a') + '\0'), true, QString(1023, QLatin1Char('a'))},
        {"1025 bytes do not", text(QByteArray(1025, 'a')), false, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // A fresh Registry for each row, so no value from an earlier row can satisfy a later one.
        Registry registry;
        registry.setValue(Root::LocalMachine, InfoKey, QStringLiteral("PATH"), row.value);
        QString KeyVal = QStringLiteral("before");
        EXPECT_EQ(GetKeyValue(registry, Root::LocalMachine, InfoKey, QStringLiteral("PATH"), KeyVal),
                  row.read);
        EXPECT_EQ(KeyVal, row.expected);
    }
}

TEST(GetKeyValueTest, FailsWithAnEmptyTextWhenTheKeyOrValueIsNotThere)
{
    Registry registry;
    registry.setValue(Root::LocalMachine, InfoKey, QStringLiteral("PATH"), text("x"));
    registry.setValue(Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO"), text("y"));
    // Opening ToolsKey only for reading makes GetKeyValue fail on it just as it does for a missing
    // key.
    registry.setReadOnly(Root::LocalMachine, ToolsKey);

    const struct {
        const char* row;
        Root root;
        QString key;
        QString name;
    } rows[] = {
        {"no such key", Root::LocalMachine, QStringLiteral("SOFTWARE\\Nothing"), QStringLiteral("PATH")},
        {"no such value", Root::LocalMachine, InfoKey, QStringLiteral("NAME")},
        {"other root", Root::CurrentUser, InfoKey, QStringLiteral("PATH")},
        {"key that opens only for reading", Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        QString KeyVal = QStringLiteral("before");
        EXPECT_FALSE(GetKeyValue(registry, row.root, row.key, row.name, KeyVal));
        // Every failure clears KeyVal. The other-type rows above differ: there the read succeeds
        // and the old text stays.
        EXPECT_EQ(KeyVal, QString());
    }
}

class StartSysInfoTest : public ::testing::Test {
public: // the rows of the tables below arrange it
    // Runs StartSysInfo with the fixture's registry, recorder and launcher, so each test only
    // arranges the registry and reads the results.
    void start() { StartSysInfo(registry, boxes, launcher); }
    void expectUnavailable()
    {
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Tollvex_CLient"));
        EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::None);
        EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::Ok);
    }
    // Creates an empty MSINFO32.EXE in the tools folder and returns that folder. Only its
    // existence matters, because the launcher never runs it.
    QString toolsFolderWithProgram()
    {
        QFile program(tools.filePath(QStringLiteral("MSINFO32.EXE")));
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        return tools.path();
    }

    Registry registry;
    ScriptedMessageBoxes boxes;
    QTemporaryDir tools;
    QStringList launched;
    bool launchFails = false;
    // Records every program it is asked to start, and fails when launchFails is set, so a test can
    // check whether a failed launch falls back to the folder.
    SysInfoLauncher launcher = [this](const QString& program) {
        launched.append(program);
        return launchFails ? Status{Error{QStringLiteral("cannot start")}} : Status{};
    };
};

TEST_F(StartSysInfoTest, StartsTheProgramNamedByPathWithoutLookingForIt)
{
    // The PATH value names a program that does not exist, yet it is launched as given. The folder,
    // which does hold the program, is never used.
    registry.setValue(Root::LocalMachine, InfoKey, QStringLiteral("PATH"),
                      text(QByteArray("/nowhere/msinfo32") + '\0'));
    registry.setValue(Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO"),
                      text(toolsFolderWithProgram().toLocal8Bit()));
    start();
    EXPECT_EQ(launched, QStringList{QStringLiteral("/nowhere/msinfo32")});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StartSysInfoTest, FallsBackToTheSharedToolsFolderWhenTheProgramIsThere)
{
    const QString folder = toolsFolderWithProgram();
    registry.setValue(Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO"),
                      text(folder.toLocal8Bit() + '\0'));
    // With no PATH value, the launched program is the folder joined with MSINFO32.EXE. The zero
    // byte after the folder value is dropped before the join.
    start();
    EXPECT_EQ(launched, QStringList{QDir(folder).filePath(QStringLiteral("MSINFO32.EXE"))});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StartSysInfoTest, SaysItIsUnavailableWhenNothingCanBeStarted)
{
    const struct {
        const char* row;
        std::function<void(StartSysInfoTest&)> arrange;
        int launches;
    } rows[] = {
        {"no entries", [](StartSysInfoTest&) {}, 0},
        {"shared tools folder without the program",
         [](StartSysInfoTest& t) {
             t.registry.setValue(Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO"),
                                 text(t.tools.path().toLocal8Bit()));
         },
         0},
        {"path of size 0: an empty path, and the folder is not tried",
         [](StartSysInfoTest& t) {
             // An empty PATH still reads successfully, so it blocks the folder fallback, yet
             // nothing is launched: zero launches and the unavailable box.
             t.registry.setValue(Root::LocalMachine, InfoKey, QStringLiteral("PATH"), text({}));
             t.registry.setValue(Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO"),
                                 text(t.toolsFolderWithProgram().toLocal8Bit()));
         },
         0},
        {"path of another type",
         [](StartSysInfoTest& t) {
             t.registry.setValue(Root::LocalMachine, InfoKey, QStringLiteral("PATH"),
                                 {Registry::Binary, "xy"});
         },
         0},
        {"path whose program does not start: the folder is not tried",
         [](StartSysInfoTest& t) {
             t.registry.setValue(Root::LocalMachine, InfoKey, QStringLiteral("PATH"),
                                 text(QByteArray("/opt/info") + '\0'));
             t.registry.setValue(Root::LocalMachine, ToolsKey, QStringLiteral("MSINFO"),
                                 text(t.toolsFolderWithProgram().toLocal8Bit()));
             // A failing launch also stops the search: exactly one launch is tried, and the folder
             // program is never attempted.
             t.launchFails = true;
         },
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // The registry, boxes, launch list and failure switch are all reset, because each arrange
        // step only adds to the fixture's state.
        registry = Registry();
        boxes.shown.clear();
        launched.clear();
        launchFails = false;
        row.arrange(*this);
        start();
        EXPECT_EQ(launched.size(), row.launches);
        expectUnavailable();
    }
}

TEST(RegisterSystemInformationProgramTest, EntersAnInstalledProgramWhereStartSysInfoLooksFirst)
{
    QTemporaryDir bin;
    QFile program(bin.filePath(QStringLiteral("hardinfo")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    program.close();
    const QByteArray path = qgetenv("PATH");
    // PATH is set to the temporary folder alone, so only the fake hardinfo can be found there, and
    // it is restored before the checks.
    qputenv("PATH", bin.path().toLocal8Bit());
    Registry registry;
    RegisterSystemInformationProgram(registry);
    qputenv("PATH", path);

    QString KeyVal;
    ASSERT_TRUE(GetKeyValue(registry, Root::LocalMachine, InfoKey, QStringLiteral("PATH"), KeyVal));
    // The stored PATH value is the full path of the program that was found, which is what
    // StartSysInfo launches first.
    EXPECT_EQ(KeyVal, program.fileName());
}

} // namespace
} // namespace tollvex
