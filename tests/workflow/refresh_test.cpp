// The server's state read from the flag files on its control site.
#include "tests/support/workflow_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tollvex::testing {
namespace {

// Expected when the site holds neither wait12.flg nor open12.flg.
const MessageBoxes::Message Problem{QStringLiteral("Problem with server\r\nRetry or contact the admin"),
                                    QStringLiteral("QZ12 ERROR"), MessageBoxes::Icon::None,
                                    MessageBoxes::Buttons::Ok};
// Expected when no.flg is on the control site.
const MessageBoxes::Message Disabled{QStringLiteral("Close and Start function has been disabled"),
                                     QStringLiteral("Tollvex Client"), MessageBoxes::Icon::Information,
                                     MessageBoxes::Buttons::Ok};

struct FlagCase {
    const char* name;
    // Whether wait12.flg is on the control site.
    bool wait;
    // Whether open12.flg is on the control site.
    bool open;
    bool no;                // "no.flg" on the control site until the last refresh
    const char* closeStart; // the directory's closeStartFlag
    // The expected text of Labelstatus.
    const char* state;
    QColor colour;
    const char* command; // caption of Command1, or null when it is hidden
    bool fieldsOpen;     // the settings fields are enabled for editing
};

void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class Flags : public ::testing::TestWithParam<FlagCase> {};

// Compares count, order and each of text, title, icon and buttons; the ASSERT on the size stops
// the loop before it could index past the shorter list.
void expectMessages(const QList<MessageBoxes::Message>& shown, const QList<MessageBoxes::Message>& expected)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].title, expected[i].title);
        EXPECT_EQ(shown[i].icon, expected[i].icon);
        EXPECT_EQ(shown[i].buttons, expected[i].buttons);
    }
}

TEST_P(Flags, ShowTheStateOfTheSiteAndNeverOfStaleCopies)
{
    const FlagCase& c = GetParam();
    ClientHarness h;
    HostedServer server;
    // "n" hides Command1 without a message, as the directory_disables case shows.
    server.closeStartFlag = QString::fromLatin1(c.closeStart);
    h.addServer(server);
    const QString site = h.controlSite(12) + QLatin1Char('/');
    // The fixture's wait12.flg is removed first, so the site holds only the flags the case writes.
    QFile::remove(site + QStringLiteral("wait12.flg"));
    if (c.wait)
        ClientHarness::writeFile(site + QStringLiteral("wait12.flg"), {});
    if (c.open)
        ClientHarness::writeFile(site + QStringLiteral("open12.flg"), {});
    if (c.no)
        ClientHarness::writeFile(site + QStringLiteral("no.flg"), {});
    ASSERT_TRUE(StartAtPlaceholder(h));

    // Copies left by an earlier refresh: each would tell another story than the site.
    for (const char* stale : {"wait12.flg", "open12.flg", "no.flg"})
        ClientHarness::writeFile(h.clientScratchFolder() + QLatin1Char('/') + QString::fromLatin1(stale), {});

    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();
    // Run after each refresh. For wait_and_open it expects "Close" in blue with "Open Server", so
    // wait12.flg decides over open12.flg.
    const auto expectState = [&] {
        EXPECT_EQ(m.Labelstatus->text(), QString::fromLatin1(c.state));
        EXPECT_EQ(TextColour(m.Labelstatus), c.colour);
        // Command1 is visible exactly when the case gives a caption.
        EXPECT_EQ(m.Command1->isVisible(), c.command != nullptr);
        if (c.command) {
            EXPECT_EQ(m.Command1->text(), QString::fromLatin1(c.command));
            EXPECT_TRUE(m.Command1->isEnabled());
        }
        EXPECT_TRUE(m.Command2->isVisible());
        EXPECT_TRUE(m.Command2->isEnabled());
        EXPECT_TRUE(m.listQZ->isEnabled());
        EXPECT_TRUE(h.window().state().QuitAllowed);
        // The values are shown whatever the state; only a closed server may edit them.
        EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("Adm1nQZ7"));
        // Three fields stand for the panel; they are enabled only when the case says so.
        for (QWidget* field :
             std::initializer_list<QWidget*>{panel.Text_PWacess, panel.ListSerie, panel.BoxInvite})
            EXPECT_EQ(field->isEnabled(), c.fieldsOpen) << field->objectName().toStdString();
        // The stale copies written into the scratch folder must be gone too.
        EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
    };

    // Disabled comes first and Problem second. "neither" expects only Problem, and
    // "no_flag_and_wait" only Disabled.
    QList<MessageBoxes::Message> expected;
    if (c.no)
        expected << Disabled;
    if (!c.wait && !c.open)
        expected << Problem;
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    expectState();
    expectMessages(h.boxes().shown, expected);

    // Every refresh reads the site anew and says so again.
    const auto refreshAgain = [&] {
        h.boxes().shown.clear();
        // Choosing the server again with Home and Down starts another refresh.
        ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Home));
        ASSERT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));
    };
    refreshAgain();
    expectState();
    expectMessages(h.boxes().shown, expected);

    // Once the site has shown "no.flg", the command stays hidden for the run, also after the
    // flag is gone.
    if (c.no) {
        // With no.flg gone, the command stays hidden and nothing is said: Disabled is not
        // repeated, and wait12.flg or open12.flg is still there, so Problem is not shown either.
        QFile::remove(site + QStringLiteral("no.flg"));
        refreshAgain();
        expectState();
        expectMessages(h.boxes().shown, QList<MessageBoxes::Message>{});
    }
    // The site is only read.
    QStringList onSite;
    if (c.open)
        onSite << QStringLiteral("open12.flg");
    if (c.wait)
        onSite << QStringLiteral("wait12.flg");
    // Only the flags the case wrote remain; no.flg was removed by the test, and "neither" leaves
    // the site empty.
    EXPECT_EQ(FilesIn(h.controlSite(12)), onSite);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Flags,
    ::testing::Values(FlagCase{"wait", true, false, false, "y", "Close", Blue, "Open Server", true},
                      FlagCase{"open", false, true, false, "y", "Open", DarkGreen, "Close Server", false},
                      FlagCase{"wait_and_open", true, true, false, "y", "Close", Blue, "Open Server", true},
                      FlagCase{"neither", false, false, false, "y", "Error!", Red, nullptr, false},
                      FlagCase{"no_flag_and_wait", true, false, true, "y", "Close", Blue, nullptr, false},
                      FlagCase{"no_flag_and_open", false, true, true, "y", "Open", DarkGreen, nullptr, false},
                      FlagCase{"directory_disables", true, false, false, "n", "Close", Blue, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DuringRefresh {
    const char* name;
    bool closeWindow; // else Quit
};

void PrintTo(const DuringRefresh& c, std::ostream* os)
{
    *os << c.name;
}

class RequestsDuringARefresh : public ::testing::TestWithParam<DuringRefresh> {};

TEST_P(RequestsDuringARefresh, QuitWaitsForTheRefreshAndACloseEndsAtOnce)
{
    ClientHarness h;
    h.addServer({});
    // Every reply a little late, so the refresh is still running when the customer acts.
    h.server().setReplyDelayMs(20);
    ASSERT_TRUE(StartAtPlaceholder(h));
    const MainControls m = Main(h.window());

    // Set on the first tick that sees "Wait....", so the actions below run only once.
    bool acted = false;
    // Whether closing the window ended the client before the refresh finished.
    bool endedAtOnce = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, &during, [&] {
        if (acted || m.Labelstatus->text() != QLatin1String("Wait...."))
            return;
        acted = true;
        EXPECT_FALSE(m.listQZ->isEnabled());
        EXPECT_FALSE(m.Command1->isEnabled());
        EXPECT_EQ(m.Command1->text(), QStringLiteral("Wait"));
        // Yellow while the refresh waits.
        EXPECT_EQ(TextColour(m.Labelstatus), QColor(255, 255, 0));
        EXPECT_FALSE(h.window().state().QuitAllowed);
        EXPECT_FALSE(h.window().Timer1().isActive());
        QTest::keyClick(m.listQZ, Qt::Key_Home); // a disabled list takes no choice
        // The index stays at 1, where Down moved it from the placeholder at 0.
        EXPECT_EQ(m.listQZ->currentIndex(), 1);
        // Quit is pressed while QuitAllowed is false, so the client keeps running.
        QTest::mouseClick(m.Command2, Qt::LeftButton);
        EXPECT_FALSE(h.ended());
        if (GetParam().closeWindow) {
            h.window().close();
            endedAtOnce = h.ended();
        }
    });
    // Every 5 ms, fast enough to catch the "Wait...." state while every reply is delayed by 20 ms.
    during.start(5);
    QObject watch;
    bool asked = false;
    // Answers the access-code dialog with the right code when it opens.
    AnswerAccessCode(&watch, QStringLiteral("Qz-12code"), asked);
    PressOnList(h.window(), Qt::Key_Down);
    during.stop();
    ASSERT_TRUE(acted);

    // Reads the list index the client stores in the user settings when it ends.
    const auto stored = [&] {
        return h.userSettings().value(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                                      QStringLiteral("QZlist_index"));
    };
    if (GetParam().closeWindow) {
        // A close request ends the client at once, during the refresh, and still stores index 1.
        EXPECT_TRUE(endedAtOnce);
        EXPECT_EQ(stored(), QStringLiteral("1"));
        return;
    }
    // The Quit pressed during the refresh was ignored: the client runs and has stored nothing.
    EXPECT_FALSE(h.ended());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    // Quit once the refresh has ended closes the client and stores index 1.
    QTest::mouseClick(m.Command2, Qt::LeftButton);
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Table, RequestsDuringARefresh,
                         ::testing::Values(DuringRefresh{"quit", false},
                                           DuringRefresh{"close_request", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tollvex::testing
