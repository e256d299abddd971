// Enabled flags after ClearSettings, LockSettings, UnlockSettings and the check-box rules.
#include "tests/support/panel_fixture.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tollvex::testing {
namespace {

class FieldStates : public PanelFixture {
protected:
    // Every control the panel enables and disables.
    QList<QWidget*> settingsControls() const
    {
        // The connection address and its copy button are taken out because the tests expect them
        // enabled in every state; every other control in the tab order counts as a settings
        // control.
        QList<QWidget*> all = panel->tabOrder();
        all.removeAll(c().TextIP);
        all.removeAll(c().ButtonCOPY);
        return all;
    }

    // Keeps the order of the given list and lists only enabled controls, so each comparison below
    // checks both which controls are enabled and their order; an empty result means every control
    // given is disabled.
    QStringList enabledNames(const QList<QWidget*>& controls) const
    {
        QStringList names;
        for (QWidget* control : controls) {
            if (control->isEnabled())
                names.append(control->objectName());
        }
        return names;
    }

    QList<QWidget*> ratingControls() const
    {
        // rtg_min_LPI comes first, then on, min and max for each category in RatingCategories
        // order, the same order as the lpiOn list further down.
        QList<QWidget*> controls{c().rtg_min_LPI};
        for (RatingCategory category : RatingCategories) {
            const RatingRow row = panel->rating(category);
            controls << row.on << row.min << row.max;
        }
        return controls;
    }

    QList<QWidget*> openServerControls() const
    {
        // Copies the open-server fields into a QList<QWidget*> so contains() can compare them with
        // the entries of settingsControls.
        QList<QWidget*> controls;
        for (QWidget* field : panel->openServerFields())
            controls.append(field);
        return controls;
    }
};

TEST_F(FieldStates, StartUpLeavesOnlyTheAddressUsable)
{
    EXPECT_EQ(enabledNames(settingsControls()), QStringList());
    EXPECT_TRUE(c().TextIP->isEnabled());
    EXPECT_TRUE(c().ButtonCOPY->isEnabled());
    // Before any unlock the caption has a lower-case s; UnlockSettings changes it to "Open
    // Server", which later tests check.
    EXPECT_EQ(c().Frame_open_server->title(), QStringLiteral("Open server"));
    EXPECT_EQ(c().ListSerie->currentIndex(), -1);
    for (QRadioButton* option : area->findChildren<QRadioButton*>())
        EXPECT_FALSE(option->isChecked()) << option->objectName().toStdString();
}

TEST_F(FieldStates, UnlockWithOpenServerAllowed)
{
    UnlockSettings(*panel);
    EXPECT_EQ(c().Frame_open_server->title(), QStringLiteral("Open Server"));
    EXPECT_TRUE(c().open_server->isEnabled());
    // Unchecked LPI and open server: their fields wait; the rest is open, the latency field included.
    QStringList expected;
    // Built from settingsControls minus the two groups, so the expected list keeps tab order and
    // the comparison after the loop is exact.
    for (QWidget* control : settingsControls()) {
        if (!ratingControls().contains(control) && !openServerControls().contains(control))
            expected.append(control->objectName());
    }
    EXPECT_EQ(enabledNames(settingsControls()), expected);
    EXPECT_TRUE(c().Text_Latency->isEnabled());

    struct Row {
        BoxState state;
        bool fieldsEnabled;
    };
    // A greyed open-server box counts as on: Greyed and Checked both enable the fields, and only
    // Unchecked disables them.
    for (const Row row :
         {Row{BoxState::Greyed, true}, Row{BoxState::Unchecked, false}, Row{BoxState::Checked, true}}) {
        // Tags each failure with the numeric BoxState so the failing row can be told apart.
        SCOPED_TRACE(static_cast<int>(row.state));
        c().open_server->setState(row.state);
        for (QWidget* field : openServerControls())
            EXPECT_EQ(field->isEnabled(), row.fieldsEnabled) << field->objectName().toStdString();
    }
}

TEST_F(FieldStates, UnlockWithoutOpenServerPermission)
{
    // "n", upper-case "Y" and the empty string are each expected to refuse the open server.
    for (const char* flag : {"n", "Y", ""}) {
        SCOPED_TRACE(flag);
        openServerFlag = QString::fromLatin1(flag);
        // Locking first gives each round the same start; the Checked state is then set while
        // locked.
        LockSettings(*panel);
        c().open_server->setState(BoxState::Checked);
        UnlockSettings(*panel);
        EXPECT_EQ(c().Frame_open_server->title(), QStringLiteral("**Contact Admin to Enable**"));
        EXPECT_FALSE(c().open_server->isEnabled());
        // Unlocking without permission keeps the box's stored state but leaves the box and all its
        // fields disabled.
        EXPECT_EQ(c().open_server->state(), BoxState::Checked);
        EXPECT_EQ(enabledNames(openServerControls()), QStringList());
        // A loaded state set after the unlock changes nothing either.
        c().open_server->setState(BoxState::Greyed);
        EXPECT_EQ(enabledNames(openServerControls()), QStringList());
        // Resets the box so the next flag starts from Unchecked.
        c().open_server->setState(BoxState::Unchecked);
    }
}

TEST_F(FieldStates, RatingFieldsFollowLpiAndTheirCategory)
{
    UnlockSettings(*panel);
    EXPECT_EQ(enabledNames(ratingControls()), QStringList());

    // Four different category states: RC and SW checked, SS unchecked, ST greyed.
    c().rtg_RC_on->setState(BoxState::Checked);
    c().rtg_SS_on->setState(BoxState::Unchecked);
    c().rtg_ST_on->setState(BoxState::Greyed);
    c().rtg_SW_on->setState(BoxState::Checked);
    // LPI off: nothing of the rating restriction, whatever the boxes hold.
    EXPECT_EQ(enabledNames(ratingControls()), QStringList());

    // A greyed category box does not enable its fields, unlike the open-server box: ST's on box is
    // listed but its min and max are not.
    const QStringList lpiOn{
        QStringLiteral("rtg_min_LPI"), QStringLiteral("rtg_RC_on"),  QStringLiteral("rtg_RC_min"),
        QStringLiteral("rtg_RC_max"),  QStringLiteral("rtg_SS_on"),  QStringLiteral("rtg_ST_on"),
        QStringLiteral("rtg_SW_on"),   QStringLiteral("rtg_SW_min"), QStringLiteral("rtg_SW_max")};
    c().Check_LPI->setState(BoxState::Checked);
    EXPECT_EQ(enabledNames(ratingControls()), lpiOn);

    // Greyed LPI disables the whole restriction, as unchecked does.
    c().Check_LPI->setState(BoxState::Greyed);
    EXPECT_EQ(enabledNames(ratingControls()), QStringList());

    // Going through Unchecked back to Checked gives the same list, so the category boxes' states
    // are applied again on each LPI change.
    c().Check_LPI->setState(BoxState::Unchecked);
    c().Check_LPI->setState(BoxState::Checked);
    EXPECT_EQ(enabledNames(ratingControls()), lpiOn);

    // A customer's click on a category box runs its rule.
    QTest::mouseClick(c().rtg_SS_on, Qt::LeftButton);
    // From Unchecked one click gives Checked, which enables SS min and max.
    EXPECT_EQ(c().rtg_SS_on->state(), BoxState::Checked);
    EXPECT_TRUE(c().rtg_SS_min->isEnabled());
    EXPECT_TRUE(c().rtg_SS_max->isEnabled());
}

TEST_F(FieldStates, LatencyFieldFollowsItsBoxOnlyWhenTheBoxChanges)
{
    UnlockSettings(*panel);
    // Right after the unlock the latency field is enabled although its box is unchecked; the box's
    // rule applies only from its next change.
    EXPECT_EQ(c().Check_Latency->state(), BoxState::Unchecked);
    EXPECT_TRUE(c().Text_Latency->isEnabled());
    c().Check_Latency->setState(BoxState::Checked);
    EXPECT_TRUE(c().Text_Latency->isEnabled());
    // Greyed disables the latency field, unlike the open-server box, where greyed counts as on.
    c().Check_Latency->setState(BoxState::Greyed);
    EXPECT_FALSE(c().Text_Latency->isEnabled());
    c().Check_Latency->setState(BoxState::Checked);
    EXPECT_TRUE(c().Text_Latency->isEnabled());
    c().Check_Latency->setState(BoxState::Unchecked);
    EXPECT_FALSE(c().Text_Latency->isEnabled());
}

TEST_F(FieldStates, ACustomersClickNeverGreysABox)
{
    UnlockSettings(*panel);
    // The program sets Greyed; mouse clicks and the space key then alternate only between Checked
    // and Unchecked.
    TriStateBox* box = c().Check_chatfilter;
    box->setState(BoxState::Greyed);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->state(), BoxState::Checked);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->state(), BoxState::Unchecked);
    // Key presses go to the focused widget, so the box takes focus first.
    focus(box);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->state(), BoxState::Checked);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->state(), BoxState::Unchecked);
}

TEST_F(FieldStates, ClearingAnEditablePanelEmptiesItAndKeepsWhatNoRuleDisables)
{
    // Sets a value of every kind, including a greyed and a checked box, so ClearSettings must
    // reset each of them.
    makeEditable();
    c().ListSerie->addItem(QStringLiteral("Winston Cup"));
    c().ListSerie->setCurrentIndex(0);
    c().BoxInvite->setPlainText(QStringLiteral("racer1\nracer2"));
    c().BoxMuzzle->setPlainText(QStringLiteral("loud"));
    c().Check_chatfilter->setState(BoxState::Greyed);
    c().disable_boss_commands->setState(BoxState::Checked);

    ClearSettings(*panel);

    for (QLineEdit* field : area->findChildren<QLineEdit*>())
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    // Every tri-state box must end Unchecked, the greyed chat filter and the checked boss-commands
    // box included.
    for (TriStateBox* box : area->findChildren<TriStateBox*>())
        EXPECT_EQ(box->state(), BoxState::Unchecked) << box->objectName().toStdString();
    for (QRadioButton* option : area->findChildren<QRadioButton*>())
        EXPECT_FALSE(option->isChecked()) << option->objectName().toStdString();
    EXPECT_EQ(c().ListSerie->currentIndex(), -1);
    EXPECT_TRUE(c().BoxInvite->toPlainText().isEmpty());
    EXPECT_TRUE(c().BoxMuzzle->toPlainText().isEmpty());
    EXPECT_EQ(c().Frame_open_server->title(), QStringLiteral("Open Server"));

    // The rules run by the emptying disabled the latency, rating and open-server fields; nothing else.
    QStringList stillEnabled;
    // The list keeps tab order and leaves out exactly the latency, rating and open-server
    // controls.
    for (QWidget* control : settingsControls()) {
        if (control != c().Text_Latency && !ratingControls().contains(control) &&
            !openServerControls().contains(control))
            stillEnabled.append(control->objectName());
    }
    EXPECT_EQ(enabledNames(settingsControls()), stillEnabled);

    // The options can be chosen again after an emptying.
    c().OptionDateformat[1]->setChecked(true);
    EXPECT_TRUE(c().OptionDateformat[1]->isChecked());
    c().OptionDateformat[0]->setChecked(true);
    EXPECT_FALSE(c().OptionDateformat[1]->isChecked());
}

TEST_F(FieldStates, LockingUnderTheCustomersHandsRunsNoFieldCheck)
{
    makeEditable();
    // A blank focused boss password would raise an error box if the leave check ran, and a latency
    // of 5 would be raised to 100, as the clamp does for 99 in LeavingAFieldClampsItsNumber.
    c().Text_PWboss->clear();
    c().Text_Latency->setText(QStringLiteral("5"));
    focus(c().Text_PWboss);
    LockSettings(*panel);
    // Lets queued events run, so a delayed check would have shown its box before the assertions.
    settle();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(c().Text_Latency->text(), QStringLiteral("5"));
}

TEST_F(FieldStates, LockDisablesEverythingAndKeepsTheValues)
{
    makeEditable();
    // A greyed state is set so the test can see that locking keeps a state other than Unchecked.
    c().open_server->setState(BoxState::Greyed);
    LockSettings(*panel);
    EXPECT_EQ(enabledNames(settingsControls()), QStringList());
    // Nothing in this test sets the boss password, so "5" is what makeEditable left; locking keeps
    // it.
    EXPECT_EQ(c().Text_PWboss->text(), QStringLiteral("5"));
    EXPECT_EQ(c().open_server->state(), BoxState::Greyed);
    EXPECT_TRUE(c().OptionSierra[0]->isChecked());
    // Locking leaves the caption the unlock set.
    EXPECT_EQ(c().Frame_open_server->title(), QStringLiteral("Open Server"));
}

} // namespace
} // namespace tollvex::testing
