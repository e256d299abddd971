// Picking a server: the access-code dialog, its ways out, and a server unlocked for the run.
#include "tests/support/workflow_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tollvex::testing {
namespace {

// Counts the entries in the harness server's command log that match "RETR " followed by the flag
// name, which is how many times that flag file was fetched; the checks below use it to count
// refreshes of a server.
int fetchesOf(ClientHarness& h, const QString& flag)
{
    return static_cast<int>(h.server().commandLog().count(QStringLiteral("RETR ") + flag));
}

// The default server added here is the one the dialog titles QZ12, and its right code is entered
// as Qz-12code. Four wrong codes each get an error box answered with Retry, then the right code
// unlocks the server.
TEST(AccessCode, WrongCodesAndRetryKeepTheDialogAndTheRightCodeUnlocksForTheRun)
{
    ClientHarness h;
    h.addServer({});
    ASSERT_TRUE(StartAtPlaceholder(h));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();

    // Letter case counts and nothing is trimmed.
    const QStringList wrongCodes{QString(), QStringLiteral("qz-12CODE"), QStringLiteral("Qz-12code "),
                                 QStringLiteral("Qz-12cod")};
    // Queues one Retry answer per wrong code, so every error box sends the user back to the
    // dialog; the count check further down expects exactly this many boxes.
    for (int i = 0; i < wrongCodes.size(); ++i)
        h.boxes().answers.push_back(MessageBoxes::Answer::Retry);

    bool asked = false;
    QObject watch;
    // The handler runs while the modal dialog is open, which is inside the PressOnList call below,
    // so `asked` is already set when that call returns.
    WhenModalOpens(&watch, QStringLiteral("FormPW"), [&](QWidget* dialog) {
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Server QZ12 Access"));
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
        EXPECT_EQ(dialog->focusWidget(), text);
        EXPECT_EQ(text->echoMode(), QLineEdit::Password);
        for (const QString& wrong : wrongCodes) {
            QTest::keyClicks(text, wrong); // replaces the text that the Retry selected
            QTest::mouseClick(ok, Qt::LeftButton);
            // After a wrong code and Retry, the dialog stays open, focus returns to the field, and
            // the whole text is selected, so the next keyClicks replaces it. The list also stays
            // on the chosen server, index 1, instead of going back to the placeholder.
            EXPECT_TRUE(dialog->isVisible()) << wrong.toStdString();
            EXPECT_EQ(dialog->focusWidget(), text);
            EXPECT_EQ(text->text(), wrong);
            EXPECT_EQ(text->selectedText(), wrong);
            EXPECT_EQ(m.listQZ->currentIndex(), 1);
        }
        // The fourth wrong code is still selected here, so typing replaces it and the field holds
        // exactly the right code.
        QTest::keyClicks(text, QStringLiteral("Qz-12code"));
        EXPECT_EQ(text->text(), QStringLiteral("Qz-12code"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Down from the placeholder at index 0 picks the first server at index 1, and that opens the
    // dialog.
    PressOnList(h.window(), Qt::Key_Down);
    ASSERT_TRUE(asked);

    // Each of the four wrong codes showed exactly one box; the right code showed none.
    ASSERT_EQ(h.boxes().shown.size(), wrongCodes.size());
    for (const MessageBoxes::Message& shown : h.boxes().shown) {
        EXPECT_EQ(shown.text, QStringLiteral("Sorry, bad access code for this server"));
        EXPECT_EQ(shown.title, QStringLiteral("QZ Error"));
        EXPECT_EQ(shown.icon, MessageBoxes::Icon::None);
        EXPECT_EQ(shown.buttons, MessageBoxes::Buttons::RetryCancel);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Directory entries are indexed like the list, where the placeholder takes index 0 and the
    // first server is at index 1.
    EXPECT_TRUE(h.window().directory()[1].unlocked);
    EXPECT_EQ(m.listQZ->currentIndex(), 1);
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_EQ(TextColour(m.Labelstatus), Blue);
    EXPECT_TRUE(m.Label3->isVisible());
    EXPECT_EQ(m.Label3->text(), QStringLiteral("Open QZ12 folder"));
    EXPECT_TRUE(m.Command1->isVisible());
    EXPECT_EQ(m.Command1->text(), QStringLiteral("Open Server"));
    EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("Adm1nQZ7"));
    // The right code refreshes the server once, after the dialog has closed.
    EXPECT_EQ(fetchesOf(h, QStringLiteral("wait12.flg")), 1);
    // After the refresh, Timer1 runs with an interval of 60000 ms, which is one minute.
    EXPECT_TRUE(h.window().Timer1().isActive());
    EXPECT_EQ(h.window().Timer1().interval(), 60000);

    // The placeholder empties the fields and leaves their enabled states alone.
    PressOnList(h.window(), Qt::Key_Home);
    EXPECT_EQ(m.listQZ->currentText(), QStringLiteral("Select your Server"));
    EXPECT_TRUE(m.Labelstatus->text().isEmpty());
    EXPECT_TRUE(m.Command1->isHidden());
    EXPECT_TRUE(m.Label3->isHidden());
    EXPECT_TRUE(panel.Text_PWadmin->text().isEmpty());
    EXPECT_TRUE(panel.Text_PWadmin->isEnabled());

    // Chosen again later: no dialog, the server is refreshed at once.
    EXPECT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));
    // The unlock lasts for the run, so choosing the server again fills the fields at once and
    // fetches the flag a second time without showing a dialog or a box.
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_EQ(panel.Text_PWadmin->text(), QStringLiteral("Adm1nQZ7"));
    EXPECT_EQ(fetchesOf(h, QStringLiteral("wait12.flg")), 2);
    EXPECT_EQ(h.boxes().shown.size(), wrongCodes.size());
}

// The three ways of leaving the access-code dialog without unlocking the server.
enum class GiveUp { CancelAfterWrongCode, Escape, CloseBox };

// Pairs a readable name with a way of giving up; the name is used both by PrintTo and as the
// test-name suffix.
struct GiveUpCase {
    const char* name;
    GiveUp how;
};

// Lets gtest print the parameter by its name instead of as raw bytes.
void PrintTo(const GiveUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class GivingUp : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(GivingUp, ReturnsTheListToItsPlaceholderAndLeavesTheServerLocked)
{
    ClientHarness h;
    h.addServer({});
    // A second server numbered 7 with the code "seven"; it sits at list index 2, after the default
    // server.
    HostedServer second;
    second.number = 7;
    second.accessCode = QStringLiteral("seven");
    h.addServer(second);
    ASSERT_TRUE(StartAtPlaceholder(h));
    const MainControls m = Main(h.window());
    const SettingsControls& panel = h.window().panel().controls();
    // The first server is unlocked first, so the test can show that giving up on the second one
    // returns to the placeholder, not to the first server, and leaves the first one unlocked.
    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    ASSERT_TRUE(m.Command1->isVisible());
    ASSERT_TRUE(m.Label3->isVisible());
    // Clears the boxes from the unlock so the count at the end sees only boxes caused by giving
    // up. The one Cancel answer is used only in the wrong-code case, because the other cases show
    // no box.
    h.boxes().shown.clear();
    h.boxes().answers.push_back(MessageBoxes::Answer::Cancel);

    bool asked = false;
    QObject watch;
    WhenModalOpens(&watch, QStringLiteral("FormPW"), [&](QWidget* dialog) {
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Server QZ7 Access"));
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
        // "SEVEN" differs only in letter case, so Return submits a wrong code and the error box is
        // cancelled. Escape and the close box abandon the dialog even though the right code has
        // been typed.
        switch (GetParam().how) {
        case GiveUp::CancelAfterWrongCode:
            QTest::keyClicks(text, QStringLiteral("SEVEN"));
            QTest::keyClick(text, Qt::Key_Return);
            break;
        case GiveUp::Escape:
            QTest::keyClicks(text, QStringLiteral("seven"));
            QTest::keyClick(text, Qt::Key_Escape);
            break;
        case GiveUp::CloseBox:
            QTest::keyClicks(text, QStringLiteral("seven"));
            dialog->close();
            break;
        }
    });
    // End jumps to the last item, the second server at index 2.
    PressOnList(h.window(), Qt::Key_End);
    ASSERT_TRUE(asked);

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(m.listQZ->currentIndex(), 0);
    EXPECT_EQ(m.listQZ->currentText(), QStringLiteral("Select your Server"));
    EXPECT_TRUE(m.Labelstatus->text().isEmpty());
    EXPECT_TRUE(m.Command1->isHidden());
    EXPECT_TRUE(m.Label3->isHidden());
    EXPECT_TRUE(panel.Text_PWadmin->text().isEmpty());
    EXPECT_TRUE(panel.Text_PWadmin->isEnabled());
    EXPECT_FALSE(h.window().directory()[2].unlocked);
    EXPECT_TRUE(h.window().directory()[1].unlocked);
    // Only the wrong-code case shows a box; Escape and the close box show none.
    EXPECT_EQ(h.boxes().shown.size(), GetParam().how == GiveUp::CancelAfterWrongCode ? 1 : 0);

    // The server stays locked: choosing it asks again, and the right code opens it.
    EXPECT_TRUE(PressWithoutDialog(h.window(), Qt::Key_Down));
    // Down from the placeholder reaches the first server, which is already unlocked, so no dialog
    // opens.
    EXPECT_EQ(m.listQZ->currentIndex(), 1);
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
    bool askedAgain = false;
    QObject secondWatch;
    WhenModalOpens(&secondWatch, QStringLiteral("FormPW"), [&](QWidget* dialog) {
        askedAgain = true;
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
        // The new dialog starts with an empty field, so text typed into the abandoned dialog is
        // not kept. The keypad Enter key also submits.
        EXPECT_TRUE(text->text().isEmpty());
        QTest::keyClicks(text, QStringLiteral("seven"));
        QTest::keyClick(text, Qt::Key_Enter);
    });
    PressOnList(h.window(), Qt::Key_End);
    EXPECT_TRUE(askedAgain);
    EXPECT_TRUE(h.window().directory()[2].unlocked);
    EXPECT_EQ(m.Label3->text(), QStringLiteral("Open QZ7 folder"));
    EXPECT_EQ(m.Labelstatus->text(), QStringLiteral("Close"));
}

// The name generator gives each case its own test name, such as ".../escape".
INSTANTIATE_TEST_SUITE_P(
    Table, GivingUp,
    ::testing::Values(GiveUpCase{"cancel_after_wrong_code", GiveUp::CancelAfterWrongCode},
                      GiveUpCase{"escape", GiveUp::Escape}, GiveUpCase{"close_box", GiveUp::CloseBox}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's access code is empty, so OK on an empty field unlocks it without any error box.
TEST(AccessCode, AnEmptyCodeIsUnlockedByOkOnAnEmptyField)
{
    ClientHarness h;
    HostedServer open;
    open.accessCode = QString();
    h.addServer(open);
    ASSERT_TRUE(StartAtPlaceholder(h));
    ASSERT_TRUE(UnlockFirstServer(h, QString()));
    EXPECT_TRUE(h.window().directory()[1].unlocked);
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Close"));
    EXPECT_TRUE(h.boxes().shown.isEmpty());
}

} // namespace
} // namespace tollvex::testing
