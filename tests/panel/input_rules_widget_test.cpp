// Typing, pasting and moving between the panel's fields with real key presses and focus changes.
#include "tests/support/panel_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <string_view>

namespace tollvex::testing {
namespace {

// Every test starts from an editable panel, so fields take typed input and the focus can move.
class InputRules : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeEditable();
    }

    // Looks a filtered field up by object name and reports the name as a test failure when none is
    // found.
    FilteredLineEdit* field(const char* name) const
    {
        auto* found = area->findChild<FilteredLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(InputRules, TypedCharactersPassTheFieldsFilterUpToItsMaximum)
{
    struct Row {
        const char* field;
        const char* typed;
        const char* expected;
    };
    // Each row types into an emptied field. Latency keeps up to three digits: "1a 2/3" gives
    // "123". A rating min keeps two: from "7-1x9" the 7 and 1 fit and the 9 is refused, giving
    // "71". Password fields drop spaces and slashes and stop at twelve characters; the access row
    // types thirteen, so its final "g" is refused.
    const Row rows[] = {
        {"Text_Latency", "1a 2/3", "123"},
        {"Text_Latency", "12345", "123"},
        {"rtg_RC_min", "7-1x9", "71"},
        {"restart_limit", "0.5", "05"},
        {"boss_idle_limit", "+42", "42"},
        {"Text_PWboss", "my pass/word", "mypassword"},
        {"Text_PWacess", "A=b!c.d-e_f\\g", "A=b!c.d-e_f\\"},
        {"Text_PWadmin", "abcdefghijklmnop", "abcdefghijkl"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        FilteredLineEdit* target = field(row.field);
        target->clear();
        focus(target);
        QTest::keyClicks(target, QString::fromLatin1(row.typed));
        EXPECT_EQ(target->text(), QString::fromLatin1(row.expected));
    }

    FilteredLineEdit* latency = field("Text_Latency");
    latency->setText(QStringLiteral("12"));
    focus(latency);
    // Puts the cursor after the last character so Backspace deletes the "2".
    latency->end(false);
    QTest::keyClick(latency, Qt::Key_Backspace);
    EXPECT_EQ(latency->text(), QStringLiteral("1"));
}

TEST_F(InputRules, EnterMovesTheFocusAsEachFieldSays)
{
    struct Row {
        const char* from;
        const char* to;
        bool selectsAll;
    };
    // Each row gives the field with focus, the field expected to have focus after Return, and
    // whether that field's whole text ends selected. Rating fields step from min to max and on to
    // the next category, SW max leads to the time-out, restart_limit keeps the focus, and the
    // password chain returns to the latency field.
    const Row rows[] = {
        {"Text_Latency", "ListSerie", false},
        {"Leave_Timeout", "ListSerie", false},
        {"rtg_min_LPI", "rtg_RC_min", false},
        {"rtg_RC_min", "rtg_RC_max", false},
        {"rtg_RC_max", "rtg_SS_min", false},
        {"rtg_SS_min", "rtg_SS_max", false},
        {"rtg_SS_max", "rtg_ST_min", false},
        {"rtg_ST_min", "rtg_ST_max", false},
        {"rtg_ST_max", "rtg_SW_min", false},
        {"rtg_SW_min", "rtg_SW_max", false},
        {"rtg_SW_max", "Leave_Timeout", true},
        {"boss_idle_limit", "practice_length_limit", false},
        {"practice_length_limit", "race_percent_limit", false},
        {"race_percent_limit", "restart_limit", false},
        {"restart_limit", "restart_limit", false},
        {"ListSerie", "Text_PWacess", true},
        {"Text_PWacess", "Text_PWboss", true},
        {"Text_PWboss", "Text_PWadmin", true},
        {"Text_PWadmin", "Text_Latency", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        auto* from = area->findChild<QWidget*>(QString::fromLatin1(row.from));
        focus(from);
        QTest::keyClick(from, Qt::Key_Return);
        settle();
        // settle() runs first so that a focus move queued by Return has happened.
        EXPECT_EQ(focusName(), QString::fromLatin1(row.to));
        // Selection is checked only when the focus reached a different line edit; for
        // restart_limit, where it stays, nothing is compared.
        if (auto* to = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            to && std::string_view(row.from) != row.to) {
            EXPECT_EQ(to->hasSelectedText(), row.selectsAll);
            if (row.selectsAll) {
                EXPECT_EQ(to->selectedText(), to->text());
            }
        }
    }
    // None of these moves may show a message box.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(InputRules, EnterWaitsForADisabledTargetOrTakesTheOtherWay)
{
    // SS off: Enter in the RC maximum stays put.
    panel->rating(RatingCategory::SS).on->setState(BoxState::Unchecked);
    // Unchecking SS disables its fields, so rtg_SS_min, the RC maximum's Return target, cannot
    // take the focus and the focus stays.
    focus(c().rtg_RC_max);
    QTest::keyClick(c().rtg_RC_max, Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("rtg_RC_max"));

    // RC off: Enter in the minimum LPI rating stays put.
    panel->rating(RatingCategory::RC).on->setState(BoxState::Unchecked);
    // rtg_RC_min, the target of Return from rtg_min_LPI, is disabled the same way by unchecking
    // RC.
    focus(c().rtg_min_LPI);
    QTest::keyClick(c().rtg_min_LPI, Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("rtg_min_LPI"));

    // Latency field disabled: Enter in the admin password goes to the time-out, selection untouched.
    c().Check_Latency->setState(BoxState::Unchecked);
    // The box changes after makeEditable, so the latency rule runs; the assertion guards that
    // precondition.
    ASSERT_FALSE(c().Text_Latency->isEnabled());
    focus(c().Text_PWadmin);
    QTest::keyClick(c().Text_PWadmin, Qt::Key_Return);
    // With its usual target disabled, Return in the admin password goes to Leave_Timeout, and no
    // text gets selected, unlike the moves into password fields in the table above.
    EXPECT_EQ(focusName(), QStringLiteral("Leave_Timeout"));
    EXPECT_FALSE(c().Leave_Timeout->hasSelectedText());
}

TEST_F(InputRules, LeavingAFieldClampsItsNumber)
{
    struct Row {
        const char* field;
        const char* typed;
        const char* expected;
    };
    // Ranges the rows show: latency 100 to 800, empty becomes 100; minimum LPI 1 to 255, empty
    // becomes 1; category min and max cap at 10 (11 gives 10) and keep empty and 0; time-out and
    // race percent turn empty into 1, race percent caps 101 at 100; boss idle keeps empty and 0.
    const Row rows[] = {
        {"Text_Latency", "", "100"},
        {"Text_Latency", "801", "800"},
        {"Text_Latency", "99", "100"},
        {"Text_Latency", "800", "800"},
        {"rtg_min_LPI", "", "1"},
        {"rtg_min_LPI", "0", "1"},
        {"rtg_min_LPI", "256", "255"},
        {"rtg_RC_min", "", ""},
        {"rtg_SS_max", "11", "10"},
        {"rtg_SW_min", "0", "0"},
        {"Leave_Timeout", "", "1"},
        {"Leave_Timeout", "999", "999"},
        {"race_percent_limit", "101", "100"},
        {"race_percent_limit", "", "1"},
        {"boss_idle_limit", "", ""},
        {"boss_idle_limit", "0", "0"},
        {"practice_length_limit", "999", "999"},
        {"restart_limit", "0", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.typed + "'");
        FilteredLineEdit* target = field(row.field);
        target->clear();
        focus(target);
        QTest::keyClicks(target, QString::fromLatin1(row.typed));
        // Tab moves the focus out, and leaving the field is what runs the clamp; the next check
        // confirms the focus left.
        QTest::keyClick(target, Qt::Key_Tab);
        EXPECT_FALSE(target->hasFocus());
        EXPECT_EQ(target->text(), QString::fromLatin1(row.expected));
    }
}

TEST_F(InputRules, ProgramTextIsNeitherFilteredNorClampedUntilTheCustomerLeavesTheField)
{
    // Text set by the program skips the filter and the clamp: "20" is over the category maximum of
    // 10, and "a b/c" holds characters typing refuses.
    c().rtg_RC_min->setText(QStringLiteral("20"));
    c().Text_PWboss->setText(QStringLiteral("a b/c"));
    focus(c().Text_Latency);
    // Leaving another field clamps only that field; these two keep the program's text.
    QTest::keyClick(c().Text_Latency, Qt::Key_Tab);
    EXPECT_EQ(c().rtg_RC_min->text(), QStringLiteral("20"));
    EXPECT_EQ(c().Text_PWboss->text(), QStringLiteral("a b/c"));

    // Typing keeps what the program put there and filters only the new characters.
    focus(c().Text_PWboss);
    c().Text_PWboss->end(false);
    // The typed space is refused and "d" is appended; the program's space and slash stay.
    QTest::keyClicks(c().Text_PWboss, QStringLiteral(" d"));
    EXPECT_EQ(c().Text_PWboss->text(), QStringLiteral("a b/cd"));

    focus(c().rtg_RC_min);
    // Entering and leaving the field clamps "20" to 10.
    QTest::keyClick(c().rtg_RC_min, Qt::Key_Tab);
    EXPECT_EQ(c().rtg_RC_min->text(), QStringLiteral("10"));

    // A loaded value longer than the typing limit is kept whole, so a save cannot cut it;
    // typing adds nothing to it, deleting still works.
    const QString longPassword = QStringLiteral("fifteen-chars15");
    c().Text_PWadmin->setText(longPassword);
    EXPECT_EQ(c().Text_PWadmin->text(), longPassword);
    focus(c().Text_PWadmin);
    c().Text_PWadmin->end(false);
    // Over the limit a typed "x" is refused, while Backspace still removes the last character.
    QTest::keyClicks(c().Text_PWadmin, QStringLiteral("x"));
    EXPECT_EQ(c().Text_PWadmin->text(), longPassword);
    QTest::keyClick(c().Text_PWadmin, Qt::Key_Backspace);
    EXPECT_EQ(c().Text_PWadmin->text(), longPassword.chopped(1));
    // Four digits, over both the three-digit typing limit and the 255 maximum, stay as set because
    // the field was never left.
    c().rtg_min_LPI->setText(QStringLiteral("1500"));
    EXPECT_EQ(c().rtg_min_LPI->text(), QStringLiteral("1500"));
}

TEST_F(InputRules, PastedTextGoesThroughTheFilter)
{
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Pasting uses the typing filter: spaces, the slash and letters are dropped, leaving "123".
    clipboard->setText(QStringLiteral("1 2/3abc"));
    c().Text_Latency->clear();
    focus(c().Text_Latency);
    QTest::keyClick(c().Text_Latency, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c().Text_Latency->text(), QStringLiteral("123"));

    // Shift+Insert pastes too; dropping the spaces, the slash and the line end leaves the fourteen
    // characters "secretpassword", cut to twelve, "secretpasswo".
    clipboard->setText(QStringLiteral("se cret/pass word\r\n"));
    c().Text_PWadmin->clear();
    focus(c().Text_PWadmin);
    QTest::keyClick(c().Text_PWadmin, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(c().Text_PWadmin->text(), QStringLiteral("secretpasswo"));

    // Nothing left to paste: the field and its selection stay as they were.
    clipboard->setText(QStringLiteral("abc"));
    // When the filter leaves nothing of the paste, the selected "7" is not replaced.
    c().rtg_RC_min->setText(QStringLiteral("7"));
    focus(c().rtg_RC_min);
    c().rtg_RC_min->selectAll();
    QTest::keyClick(c().rtg_RC_min, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c().rtg_RC_min->text(), QStringLiteral("7"));

    // The context menu's Paste.
    clipboard->setText(QStringLiteral("4 x/5"));
    c().boss_idle_limit->clear();
    focus(c().boss_idle_limit);
    bool pasted = false;
    // A zero-time timer fires once the context menu's own event loop is running; it triggers the
    // action whose text starts with "&Paste" and closes the menu, so sending the event returns.
    QTimer::singleShot(0, area.get(), [&pasted] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("&Paste"))) {
                action->trigger();
                pasted = true;
            }
        }
        menu->close();
    });
    // A keyboard-reason context-menu event opens the field's menu at a point inside it.
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                c().boss_idle_limit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(c().boss_idle_limit, &menuEvent);
    // Makes the panel the active window again after the popup closed.
    QApplication::setActiveWindow(area.get());
    EXPECT_TRUE(pasted);
    // "4 x/5" arrives as "45" after the filter.
    EXPECT_EQ(c().boss_idle_limit->text(), QStringLiteral("45"));

    // Text composed by an input method.
    c().race_percent_limit->clear();
    focus(c().race_percent_limit);
    // An input-method commit is filtered as well: "9 z9" keeps its digits, "99".
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("9 z9"));
    QApplication::sendEvent(c().race_percent_limit, &composed);
    EXPECT_EQ(c().race_percent_limit->text(), QStringLiteral("99"));

    // Dropped text would skip the rules: no field takes it.
    for (FilteredLineEdit* edit : area->findChildren<FilteredLineEdit*>())
        EXPECT_FALSE(edit->acceptDrops()) << edit->objectName().toStdString();
}

// Presses Ctrl with a letter as the desktop delivers it: the key types a control character
// (Ctrl-Z is character 26).
void PressControl(QWidget* target, Qt::Key letter)
{
    // The control character is the letter's place in the alphabet: Key_A gives 1, Key_X gives 24,
    // Key_Z gives 26.
    const QString typed(QChar(char16_t(letter - Qt::Key_A + 1)));
    // A press and a release go straight to the target through sendEvent, carrying that character
    // as their text.
    QKeyEvent press(QEvent::KeyPress, letter, Qt::ControlModifier, typed);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, letter, Qt::ControlModifier, typed);
    QApplication::sendEvent(target, &release);
}

TEST_F(InputRules, ControlKeysDoNothingInNumericFieldsWherePasteStaysFiltered)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard holds "7x", so a cut that acted would replace it.
    clipboard->setText(QStringLiteral("7x"));
    FilteredLineEdit* latency = c().Text_Latency;
    latency->clear();
    focus(latency);
    QTest::keyClicks(latency, QStringLiteral("45"));

    // The numeric field acts on none of these: the text stays "45", nothing gets selected, and the
    // cut changes neither the text nor the clipboard.
    PressControl(latency, Qt::Key_Z); // undo
    PressControl(latency, Qt::Key_A); // select all
    EXPECT_EQ(latency->text(), QStringLiteral("45"));
    EXPECT_FALSE(latency->hasSelectedText());
    latency->selectAll();
    PressControl(latency, Qt::Key_X); // cut
    EXPECT_EQ(latency->text(), QStringLiteral("45"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("7x"));

    latency->end(false);
    // Ctrl+V still pastes; "7x" is filtered to "7", giving "457", and Backspace removes it.
    QTest::keyClick(latency, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(latency->text(), QStringLiteral("457"));
    QTest::keyClick(latency, Qt::Key_Backspace);
    EXPECT_EQ(latency->text(), QStringLiteral("45"));

    // A password field takes them, as it takes every other character; none is typed as a letter.
    c().Text_PWadmin->setText(QStringLiteral("abc"));
    focus(c().Text_PWadmin);
    c().Text_PWadmin->selectAll();
    // In a password field Ctrl-X cuts the selected "abc" to the clipboard, and Ctrl+Z then brings
    // it back.
    PressControl(c().Text_PWadmin, Qt::Key_X);
    EXPECT_EQ(c().Text_PWadmin->text(), QString());
    EXPECT_EQ(clipboard->text(), QStringLiteral("abc"));
    QTest::keyClick(c().Text_PWadmin, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c().Text_PWadmin->text(), QStringLiteral("abc"));
}

// Types each character of `text` as a key of its own, as a keyboard layout that has it does
// (the test library's own typing cannot send characters beyond Latin-1).
void TypeCharacters(QWidget* target, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the Basic Multilingual Plane is two UTF-16 units, high surrogate
        // first; both go in one event, and the step at the loop's end skips the low half. For a
        // surrogate pair followed by "x", the pair is sent at i 0, i becomes 1, and "x" is sent at
        // i 2.
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length);
        // Key_unknown carries no key code, so only the text reaches the widget.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(target, &release);
        i += length - 1;
    }
}

TEST_F(InputRules, CharactersTheFilesCannotHoldAreRefusedAsTheyArrive)
{
    // The files keep one byte a character: "é" fits, "€", "中" and "😀" would be saved as "?".
    const QString typed = QStringLiteral("é€中😀x");
    FilteredLineEdit* boss = c().Text_PWboss;
    boss->clear();
    focus(boss);
    TypeCharacters(boss, typed);
    // Of the five typed characters only "é" and "x", both Latin-1, are kept; each other character
    // is refused without stopping the ones after it.
    EXPECT_EQ(boss->text(), QStringLiteral("éx"));

    QGuiApplication::clipboard()->setText(QStringLiteral("ü€y"));
    QTest::keyClick(boss, Qt::Key_V, Qt::ControlModifier);
    // Pasting "ü€y" appends "üy".
    EXPECT_EQ(boss->text(), QStringLiteral("éxüy"));

    // The two plain-text editors apply the same rule to typing, to the paste still on the
    // clipboard and to an input-method commit: typing gives "éx", the paste "üy", and "ñ中" gives
    // "ñ".
    for (QPlainTextEdit* editor : {c().BoxInvite, c().BoxMuzzle}) {
        SCOPED_TRACE(editor->objectName().toStdString());
        editor->clear();
        focus(editor);
        TypeCharacters(editor, typed);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("ñ中"));
        QApplication::sendEvent(editor, &composed);
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("éxüyñ"));
    }
}

TEST_F(InputRules, BlankAccessPasswordIsAcceptedWithANote)
{
    c().Text_PWacess->clear();
    focus(c().Text_PWacess);
    // Leaving a blank access password is allowed: one information box with an OK button, and the
    // focus goes on to the boss password.
    QTest::keyClick(c().Text_PWacess, Qt::Key_Tab);
    settle();
    // ASSERT ends the test before boxes.shown[0] is read unless exactly one box was shown.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("A blank access password leaves the server open to public, 8 players max"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Tollvex Client"));
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Information);
    EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::Ok);
    EXPECT_EQ(focusName(), QStringLiteral("Text_PWboss"));
}

TEST_F(InputRules, BlankBossOrAdminPasswordTakesTheFocusBack)
{
    // Each round clears the recorded boxes and the field, leaves by Tab, and expects one error
    // box, the focus kept in the field and the text still empty.
    for (FilteredLineEdit* password : {c().Text_PWboss, c().Text_PWadmin}) {
        SCOPED_TRACE(password->objectName().toStdString());
        boxes.shown.clear();
        password->clear();
        focus(password);
        QTest::keyClick(password, Qt::Key_Tab);
        settle();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("You cannot leave a blank password"));
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Tollvex Client Error"));
        EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Error);
        EXPECT_TRUE(password->hasFocus());
        EXPECT_TRUE(password->text().isEmpty());
        // Gives the field a value so it is not blank when the next round's field is checked.
        password->setText(QStringLiteral("x"));
    }
}

TEST_F(InputRules, TwoEmptyPasswordFieldsDoNotSendTheFocusBackAndForth)
{
    c().Text_PWboss->clear();
    c().Text_PWadmin->clear();

    // Enter in the boss password moves to the admin password; only the boss check runs.
    focus(c().Text_PWboss);
    // Return moves to the admin password, which is empty too; five settle() rounds give the admin
    // field's check every chance to send the focus back.
    QTest::keyClick(c().Text_PWboss, Qt::Key_Return);
    for (int round = 0; round < 5; ++round)
        settle();
    // One box, with the focus back in the boss field, means only the boss check ran.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(focusName(), QStringLiteral("Text_PWboss"));

    // The reverse: from the admin password by a click into the boss password.
    c().Text_PWboss->setText(QStringLiteral("x"));
    // The boss password holds "x" when the focus leaves it, so no box appears; it is emptied while
    // unfocused, which runs no check.
    focus(c().Text_PWadmin);
    c().Text_PWboss->clear();
    boxes.shown.clear();
    // Clicking the empty boss field runs only the admin field's check, which takes the focus back.
    QTest::mouseClick(c().Text_PWboss, Qt::LeftButton);
    for (int round = 0; round < 5; ++round)
        settle();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(focusName(), QStringLiteral("Text_PWadmin"));

    // Once a password is typed, the customer gets on.
    QTest::keyClicks(c().Text_PWadmin, QStringLiteral("adm1n"));
    // With "adm1n" typed, leaving the admin field shows no new box; the count stays at one and the
    // focus reaches the blank boss field, whose check runs only when the focus leaves it.
    QTest::mouseClick(c().Text_PWboss, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(focusName(), QStringLiteral("Text_PWboss"));
}

} // namespace
} // namespace tollvex::testing
