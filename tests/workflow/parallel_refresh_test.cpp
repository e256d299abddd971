// The two sites of a refresh at the same time: the control site's flags on one channel while
// the game host's files arrive on the other. Whichever site answers first, the window ends as
// a refresh that asks one site after the other does; a fault on either site is reported
// cleanly; the connections made while the access code is typed fetch nothing.
#include "tests/support/workflow_support.h"

#include "client/settings/settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>

namespace tollvex::testing {
namespace {

// How the two sites answer: on the harness's one server, or the game host on a second server;
// each with its own delay, so either site may end first.
struct Split {
    const char* name;
    bool gameHostApart;
    int controlDelayMs;
    int gameHostDelayMs;
};

const Split OneServer{"one_server", false, 0, 0};
const Split ControlSlow{"control_slow", true, 40, 0};
const Split GameHostSlow{"game_host_slow", true, 0, 15};

QString directoryLine(int n, const QString& controlUrl, const QString& gameHostUrl)
{
    return QStringLiteral("%1,\"Qz-12code\",\"y\",\"y\",16,8,\"%2\",\"%3\",\"/srv/qz12\"\r\n")
        .arg(n)
        .arg(controlUrl, gameHostUrl);
}

// The harness's server holds the directory and the control site; the game host is served by
// `apart` when the split says so. Starts both and the client, at the placeholder.
::testing::AssertionResult StartSplit(ClientHarness& h, TestFtpServer& apart, const Split& split)
{
    h.server().setReplyDelayMs(split.controlDelayMs);
    if (!split.gameHostApart) {
        h.server().setReplyDelayMs(split.gameHostDelayMs);
        return StartAtPlaceholder(h);
    }
    apart.addAccount(QStringLiteral("game12"), QStringLiteral("g-pass"), h.gameHost(12));
    apart.setReplyDelayMs(split.gameHostDelayMs);
    if (!apart.start())
        return ::testing::AssertionFailure() << "the game host's server did not start";
    if (!h.startServer())
        return ::testing::AssertionFailure() << "the FTP server did not start";
    h.setDirectoryText("Tollvex server directory\r\n1452\r\n" +
                       directoryLine(12, h.server().url(QStringLiteral("ctl12"), QStringLiteral("c-pass")),
                                     apart.url(QStringLiteral("game12"), QStringLiteral("g-pass")))
                           .toLatin1());
    return StartClientAtPlaceholder(h);
}

// Every file below `folder` with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(folder.size())] = ClientHarness::readFile(path);
    }
    return files;
}

// What the customer sees once a refresh has ended, in one text: the state, the buttons, every
// named field of the panel with its value and whether it is enabled, and the messages shown.
QStringList WhatTheWindowShows(ClientHarness& h)
{
    const MainControls m = Main(h.window());
    QStringList shown{
        m.Labelstatus->text(), TextColour(m.Labelstatus).name(),
        QStringLiteral("Command1 %1 %2 %3")
            .arg(m.Command1->text())
            .arg(m.Command1->isVisible())
            .arg(m.Command1->isEnabled()),
        QStringLiteral("Command2 %1 %2").arg(m.Command2->isVisible()).arg(m.Command2->isEnabled()),
        QStringLiteral("listQZ %1").arg(m.listQZ->isEnabled())};
    for (QWidget* field : h.window().panel().controls().ListSerie->parentWidget()->findChildren<QWidget*>()) {
        if (field->objectName().isEmpty())
            continue;
        QString value;
        if (auto* line = qobject_cast<QLineEdit*>(field))
            value = line->text();
        else if (auto* box = qobject_cast<QCheckBox*>(field))
            value = QString::number(box->checkState());
        else if (auto* option = qobject_cast<QRadioButton*>(field))
            value = QString::number(option->isChecked());
        else if (auto* list = qobject_cast<QComboBox*>(field))
            value = QString::number(list->currentIndex()) + QLatin1Char(':') + QString::number(list->count());
        else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
            value = text->toPlainText();
        else
            continue;
        shown << field->objectName() + QLatin1Char('=') + value + QLatin1Char(' ') +
                     QString::number(field->isEnabled());
    }
    for (const MessageBoxes::Message& message : h.boxes().shown)
        shown << QStringLiteral("message: ") + message.title + QLatin1Char('|') + message.text;
    return shown;
}

struct SiteCase {
    const char* name;
    bool wait;
    bool open;
    bool no;
    bool emptyPlayer; // player.ini arrives empty: the backup and its warning
};

void PrintTo(const SiteCase& c, std::ostream* os)
{
    *os << c.name;
}

class EitherSiteFirst : public ::testing::TestWithParam<SiteCase> {};

TEST_P(EitherSiteFirst, EndsAsTheRefreshOfOneSiteAfterTheOther)
{
    const SiteCase& c = GetParam();
    std::map<std::string, QStringList> shownBy;
    for (const Split& split : {OneServer, ControlSlow, GameHostSlow}) {
        SCOPED_TRACE(split.name);
        ClientHarness h;
        h.addServer({});
        const QString control = h.controlSite(12) + QLatin1Char('/');
        if (!c.wait)
            QFile::remove(control + QStringLiteral("wait12.flg"));
        if (c.open)
            ClientHarness::writeFile(control + QStringLiteral("open12.flg"), {});
        if (c.no)
            ClientHarness::writeFile(control + QStringLiteral("no.flg"), {});
        if (c.emptyPlayer)
            ClientHarness::writeFile(h.playerFolder(12) + QStringLiteral("/player.ini"), {});
        const auto controlBefore = FilesBelow(h.controlSite(12));
        const auto gameHostBefore = FilesBelow(h.gameHost(12));
        TestFtpServer apart;
        ASSERT_TRUE(StartSplit(h, apart, split));

        ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
        // A second refresh over the connections now open, as choosing the server again makes.
        h.boxes().shown.clear();
        ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Home));
        ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));

        shownBy[split.name] = WhatTheWindowShows(h);
        EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
        EXPECT_EQ(FilesBelow(h.controlSite(12)), controlBefore);
        EXPECT_EQ(FilesBelow(h.gameHost(12)), gameHostBefore);
    }
    EXPECT_EQ(shownBy[ControlSlow.name], shownBy[OneServer.name]);
    EXPECT_EQ(shownBy[GameHostSlow.name], shownBy[OneServer.name]);
}

INSTANTIATE_TEST_SUITE_P(Table, EitherSiteFirst,
                         ::testing::Values(SiteCase{"wait", true, false, false, false},
                                           SiteCase{"open", false, true, false, false},
                                           SiteCase{"neither", false, false, false, false},
                                           SiteCase{"no_flag", true, false, true, false},
                                           SiteCase{"backup_player_ini", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SiteFault {
    const char* name;
    bool onGameHost;  // else on the control site
    const char* file; // the command for it ends that site's server at once
    const char* message;
};

void PrintTo(const SiteFault& c, std::ostream* os)
{
    *os << c.name;
}

class FaultMidRefresh : public ::testing::TestWithParam<SiteFault> {};

TEST_P(FaultMidRefresh, IsReportedAndLeavesBothSitesAsTheyWere)
{
    const SiteFault& c = GetParam();
    ClientHarness h;
    h.addServer({});
    const auto controlBefore = FilesBelow(h.controlSite(12));
    const auto gameHostBefore = FilesBelow(h.gameHost(12));
    TestFtpServer apart;
    // The faulty site's server ends at that command, while the other site is mid-transfer.
    (c.onGameHost ? apart : h.server()).crashOn(QStringLiteral("RETR"), QString::fromLatin1(c.file));
    ASSERT_TRUE(StartSplit(h, apart, {"apart", true, 15, 15}));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    ASSERT_EQ(h.boxes().shown.size(), 1);
    const MessageBoxes::Message& shown = h.boxes().shown[0];
    EXPECT_EQ(shown.title, QStringLiteral("QZ12 ERROR"));
    EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.message))) << shown.text.toStdString();
    const MainControls m = Main(h.window());
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_TRUE(m.Command1->isHidden());
    EXPECT_TRUE(m.Command2->isEnabled());
    EXPECT_TRUE(m.listQZ->isEnabled());
    EXPECT_TRUE(h.window().state().QuitAllowed);
    EXPECT_FALSE(h.window().panel().controls().Text_PWacess->isEnabled());
    EXPECT_FALSE(h.window().Inet1().StillExecuting());
    EXPECT_FALSE(h.window().Inet2().StillExecuting());
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
    EXPECT_EQ(FilesBelow(h.controlSite(12)), controlBefore);
    EXPECT_EQ(FilesBelow(h.gameHost(12)), gameHostBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, FaultMidRefresh,
                         ::testing::Values(SiteFault{"control_site", false, "wait12.flg",
                                                     "Problem with server"},
                                           SiteFault{"game_host", true, "invite.txt", "invite.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WhileTheCodeIsTyped, BothSitesLogInFetchNothingAndCloseAgainWhenTheCodeIsNotGiven)
{
    ClientHarness h;
    h.addServer({});
    const auto controlBefore = FilesBelow(h.controlSite(12));
    const auto gameHostBefore = FilesBelow(h.gameHost(12));
    ASSERT_TRUE(StartAtPlaceholder(h));
    h.server().clearCommandLog();
    const auto said = [&](const QString& line) { return h.server().commandLog().count(line); };

    h.boxes().answers.push_back(MessageBoxes::Answer::Cancel);
    bool asked = false;
    QStringList whileTyped;
    QObject watch;
    WhenModalOpens(&watch, QStringLiteral("FormPW"), [&](QWidget* dialog) {
        asked = true;
        EXPECT_TRUE(WaitUntil([&] {
            return said(QStringLiteral("USER ctl12")) == 1 && said(QStringLiteral("USER game12")) == 1 &&
                   !h.window().Inet1().StillExecuting() && !h.window().Inet2().StillExecuting();
        }));
        whileTyped = h.server().commandLog();
        h.server().clearCommandLog();
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QTest::keyClicks(text, QStringLiteral("wrong"));
        QTest::keyClick(text, Qt::Key_Return); // then Cancel in the message
    });
    PressOnList(h.window(), Qt::Key_Down);
    ASSERT_TRUE(asked);
    EXPECT_EQ(Main(h.window()).listQZ->currentIndex(), 0);

    // Logged in, never anything fetched, listed or stored; then both connections ended.
    for (const QString& line : whileTyped) {
        for (const char* word : {"RETR", "MLSD", "LIST", "STAT", "STOR", "RNFR", "DELE"})
            EXPECT_FALSE(line.startsWith(QLatin1String(word))) << line.toStdString();
    }
    EXPECT_EQ(h.server().commandLog(), QStringList({QStringLiteral("QUIT"), QStringLiteral("QUIT")}));
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
    EXPECT_EQ(FilesBelow(h.controlSite(12)), controlBefore);
    EXPECT_EQ(FilesBelow(h.gameHost(12)), gameHostBefore);

    // The right code later: the refresh logs in anew and shows the server.
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
}

} // namespace
} // namespace tollvex::testing
