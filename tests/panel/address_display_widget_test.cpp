// The connection address: what TextIP shows as the series and the address type change, and copying it.
#include "tests/support/panel_fixture.h"

#include <QPushButton>

namespace tollvex::testing {
namespace {

class AddressDisplay : public PanelFixture {
protected:
    void SetUp() override
    {
        // The base fixture builds the panel. Unlocking it and filling the series list give every
        // test the same start.
        PanelFixture::SetUp();
        UnlockSettings(*panel);
        c().ListSerie->addItems(
            {QStringLiteral("RAZ day"), QStringLiteral("Winston Cup"), QStringLiteral("RAZ night")});
    }

    // Loads a server name, address and port the way a load would, with "32766" as the default
    // port.
    void loadAddress(const char* port = "32766")
    {
        panel->setServerName(QStringLiteral("Friday League"));
        panel->setServerAddr(QStringLiteral("10.1.2.3"));
        panel->setServerPort(QString::fromLatin1(port));
    }

    // The first address option is IP and the second is Sierra.
    QRadioButton* ip() const { return c().OptionSierra[0]; }
    QRadioButton* sierra() const { return c().OptionSierra[1]; }

    // A click on the option's round indicator, as a customer makes it.
    static void click(QRadioButton* option)
    {
        // Clicks 6 pixels from the left edge at half the height, which lands on the round
        // indicator and not the label.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    }
};

TEST_F(AddressDisplay, FillingTheSeriesListChoosesNoSeries)
{
    // Adding items leaves no series chosen: the index stays -1 and the text empty.
    EXPECT_EQ(c().ListSerie->currentIndex(), -1);
    EXPECT_TRUE(c().ListSerie->currentText().isEmpty());
}

TEST_F(AddressDisplay, ShowsTheNameForSierraAndTheAddressForIp)
{
    loadAddress();
    c().ListSerie->setCurrentIndex(1);
    sierra()->setChecked(true);
    // With "Winston Cup" chosen, Sierra shows the server's name.
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("Friday League"));
    click(ip());
    EXPECT_TRUE(ip()->isChecked());
    // IP shows the address and port joined by a colon.
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3:32766"));
}

TEST_F(AddressDisplay, AnAddressOnlySeriesTurnsSierraIntoIp)
{
    loadAddress();
    c().ListSerie->setCurrentIndex(1);
    sierra()->setChecked(true);

    // Chosen by the program, as a load does.
    c().ListSerie->setCurrentIndex(2);
    EXPECT_TRUE(ip()->isChecked());
    EXPECT_FALSE(sierra()->isChecked());
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3:32766"));

    // The customer cannot pick Sierra for it either.
    click(sierra());
    EXPECT_TRUE(ip()->isChecked());
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3:32766"));

    // Sierra selected by the program while "RAZ day" is chosen.
    c().ListSerie->setCurrentIndex(0);
    sierra()->setChecked(true);
    EXPECT_TRUE(ip()->isChecked());
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3:32766"));
}

TEST_F(AddressDisplay, PortsThatReadAsZeroShowTheAddressAlone)
{
    for (const char* port : {"0", "", "none"}) {
        SCOPED_TRACE(port);
        loadAddress(port);
        // Checking Sierra and then IP makes the field show the address again after each new load.
        sierra()->setChecked(true);
        ip()->setChecked(true);
        // "0", an empty port and "none" all read as zero, so no colon or port is shown.
        EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3"));
    }
    loadAddress("3276\r");
    sierra()->setChecked(true);
    ip()->setChecked(true);
    // A port that does not read as zero is shown as loaded, its CR included.
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3:3276\r"));
}

TEST_F(AddressDisplay, BeforeAnyLoadBothChoicesShowNothing)
{
    sierra()->setChecked(true);
    // With nothing loaded, neither choice puts any text in the field.
    EXPECT_TRUE(c().TextIP->text().isEmpty());
    ip()->setChecked(true);
    EXPECT_TRUE(c().TextIP->text().isEmpty());
}

TEST_F(AddressDisplay, ClearingKeepsTheLastLoadedAddress)
{
    loadAddress();
    ip()->setChecked(true);
    ClearSettings(*panel);
    // Clearing empties the field, but the name loaded before is kept and shows again once Sierra
    // is picked after unlocking.
    EXPECT_TRUE(c().TextIP->text().isEmpty());
    UnlockSettings(*panel);
    click(sierra());
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("Friday League"));
}

TEST_F(AddressDisplay, CtrlCCopiesTheWholeTextWhateverIsSelected)
{
    loadAddress();
    ip()->setChecked(true);
    focus(c().TextIP);
    // Only four characters are selected, yet Ctrl+C puts the whole address and port on the
    // clipboard.
    c().TextIP->setSelection(3, 4);
    QTest::keyClick(c().TextIP, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.texts, QStringList{QStringLiteral("10.1.2.3:32766")});

    // The button copies the same, also while the panel is locked.
    LockSettings(*panel);
    QTest::mouseClick(c().ButtonCOPY, Qt::LeftButton);
    EXPECT_EQ(clipboard.texts.size(), 2);
    EXPECT_EQ(clipboard.texts.last(), QStringLiteral("10.1.2.3:32766"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AddressDisplay, ARefusedClipboardIsReportedAndTheClientGoesOn)
{
    loadAddress();
    ip()->setChecked(true);
    clipboard.failure = Error{QStringLiteral("another program holds the clipboard")};
    QTest::mouseClick(c().ButtonCOPY, Qt::LeftButton);
    // A refused copy gives one warning that quotes the clipboard's own error.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("could not be copied")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("another program holds the clipboard")));
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);

    clipboard.failure.reset();
    QTest::mouseClick(c().ButtonCOPY, Qt::LeftButton);
    // The refused copy added nothing to the clipboard, so only the later successful copy appears.
    EXPECT_EQ(clipboard.texts, QStringList{QStringLiteral("10.1.2.3:32766")});
}

TEST_F(AddressDisplay, TheFieldIsReadOnlyAndKeepsItsSelectionWhenLeft)
{
    loadAddress();
    ip()->setChecked(true);
    focus(c().TextIP);
    // Typing into the field leaves its text unchanged.
    QTest::keyClicks(c().TextIP, QStringLiteral("99"));
    EXPECT_EQ(c().TextIP->text(), QStringLiteral("10.1.2.3:32766"));
    c().TextIP->setSelection(0, 8);
    focus(c().Text_PWboss);
    // The selection made in the field survives moving the focus to another control.
    EXPECT_EQ(c().TextIP->selectedText(), QStringLiteral("10.1.2.3"));
}

} // namespace
} // namespace tollvex::testing
