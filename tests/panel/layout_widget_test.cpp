// The panel's controls: names, places, visibility, tab order, and a picture to look at.
#include "tests/support/panel_fixture.h"

#include "client/settings/text_fit.h"
#include "tests/support/spoken_name.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace tollvex::testing {
namespace {

// named finds any control by object name; saveGrab renders the panel area into an image file in
// the test executable's folder.
class Layout : public PanelFixture {
protected:
    QWidget* named(const QString& name) const { return area->findChild<QWidget*>(name); }

    void saveGrab(const QString& fileName) const
    {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
        // Fails the test with the path when the image cannot be written.
        ASSERT_TRUE(area->grab().save(path)) << path.toStdString();
    }
};

TEST_F(Layout, EveryControlIsThereAndAScreenReaderHearsItsTextOrCaption)
{
    // Indexed controls carry their index in parentheses, such as "Line1(0)", the form these tests
    // use to find them.
    QStringList names{QStringLiteral("Line1(0)"),
                      QStringLiteral("Line1(1)"),
                      QStringLiteral("Line1(2)"),
                      QStringLiteral("ListSerie"),
                      QStringLiteral("Text_PWacess"),
                      QStringLiteral("Text_PWboss"),
                      QStringLiteral("Text_PWadmin"),
                      QStringLiteral("Text_Latency"),
                      QStringLiteral("Check_Latency"),
                      QStringLiteral("Check_chatfilter"),
                      QStringLiteral("Frame1"),
                      QStringLiteral("Frame2"),
                      QStringLiteral("Frame3"),
                      QStringLiteral("Option_LapFormat(0)"),
                      QStringLiteral("Option_LapFormat(1)"),
                      QStringLiteral("OptionDateformat(0)"),
                      QStringLiteral("OptionDateformat(1)"),
                      QStringLiteral("OptionSierra(0)"),
                      QStringLiteral("OptionSierra(1)"),
                      QStringLiteral("Text_MP"),
                      QStringLiteral("Check_LPI"),
                      QStringLiteral("rtg_min_LPI"),
                      QStringLiteral("Leave_Timeout"),
                      QStringLiteral("TextIP"),
                      QStringLiteral("ButtonCOPY"),
                      QStringLiteral("Frame_open_server"),
                      QStringLiteral("open_server"),
                      QStringLiteral("boss_idle_limit"),
                      QStringLiteral("disable_boss_commands"),
                      QStringLiteral("disable_cancel_weekend"),
                      QStringLiteral("practice_length_limit"),
                      QStringLiteral("race_percent_limit"),
                      QStringLiteral("restart_limit"),
                      QStringLiteral("BoxInvite"),
                      QStringLiteral("BoxMuzzle")};
    // Labels numbered 4 to 30 join the list by name.
    for (int label = 4; label <= 30; ++label) {
        if (label != 1 && label != 2 && label != 3)
            names.append(QStringLiteral("Label%1").arg(label));
    }
    // Twelve rating controls: on, min and max for each of the four categories.
    for (const char* category : {"RC", "SS", "ST", "SW"}) {
        for (const char* part : {"on", "min", "max"})
            names.append(QStringLiteral("rtg_%1_%2").arg(QLatin1String(category), QLatin1String(part)));
    }
    // ASSERT stops at the first missing name before SpokenName reads a null control; each control
    // found needs a non-empty spoken name.
    for (const QString& name : names) {
        QWidget* control = named(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_FALSE(SpokenName(control).isEmpty()) << name.toStdString();
    }

    // Labels and options are heard by the text they show, nothing else.
    for (QLabel* label : area->findChildren<QLabel*>())
        EXPECT_EQ(SpokenName(label), label->text()) << label->objectName().toStdString();
    // Labels and options must be heard by exactly the text they show.
    for (QRadioButton* option : area->findChildren<QRadioButton*>())
        EXPECT_EQ(SpokenName(option), option->text()) << option->objectName().toStdString();

    // A field is named by the caption beside it; where one caption serves several controls, by
    // the caption's words each stands by. A control with no caption has a name of its own.
    const struct {
        const char* control;
        const char* name;
    } captions[] = {
        {"Text_PWacess", "Pass : Access (optional)"},
        {"Text_PWboss", "Boss"},
        {"Text_PWadmin", "Admin password"},
        {"Text_Latency", "Limit latency (100-800) :"},
        {"Check_chatfilter", "Disable the chat filter"},
        {"Check_LPI", "Enable LPI restriction"},
        {"rtg_min_LPI", "Minimum LPI rating (1-255)"},
        {"rtg_SS_on", "Rating SS"},
        {"rtg_SS_min", "Rating SS min"},
        {"rtg_SW_max", "Rating SW max"},
        {"Leave_Timeout", "Auto leave timeout :        sec"},
        {"open_server", "Active Open Server"},
        {"boss_idle_limit", "min. boss idle limit"},
        {"disable_cancel_weekend", "Disable cancel weekend"},
        {"restart_limit", "Restart limit"},
        {"BoxInvite", "invite.txt"},
        {"BoxMuzzle", "muzzle.txt"},
        {"TextIP", "Connection address"},
        {"ButtonCOPY", "Copy"},
    };
    // Where a caption is shared, each control gets the category words plus its own part: "Rating
    // SS" for the on box, "Rating SS min" for the min field, "Rating SW max" for the SW max field.
    // The time-out field is heard by the whole label text, spaces included, the same text Label20
    // shows.
    for (const auto& row : captions)
        EXPECT_EQ(SpokenName(named(QString::fromLatin1(row.control))), QString::fromLatin1(row.name))
            << row.control;

    // The series list reads out the chosen series; its caption is its label.
    c().ListSerie->addItem(QStringLiteral("Winston Cup"));
    c().ListSerie->setCurrentIndex(0);
    // For the series list the accessible Name is the current item's text, and its caption comes
    // through a Label relation that must point to Label4.
    QAccessibleInterface* series = QAccessible::queryAccessibleInterface(c().ListSerie);
    EXPECT_EQ(series->text(QAccessible::Name), QStringLiteral("Winston Cup"));
    const auto labels = series->relations(QAccessible::Label);
    // ASSERT so labels[0] is read only when exactly one label relation exists.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), c().Label4);

    // The open-server frame is heard by the caption it shows, as that caption changes.
    EXPECT_EQ(SpokenName(c().Frame_open_server), QStringLiteral("Open server"));
    // The spoken name follows the caption through all three values: start-up, unlock with
    // permission, and unlock with the "n" flag; the two unlocks run with no lock between them.
    UnlockSettings(*panel);
    EXPECT_EQ(SpokenName(c().Frame_open_server), QStringLiteral("Open Server"));
    openServerFlag = QStringLiteral("n");
    UnlockSettings(*panel);
    EXPECT_EQ(SpokenName(c().Frame_open_server), QStringLiteral("**Contact Admin to Enable**"));
}

TEST_F(Layout, PlacesTextsAndVisibility)
{
    struct Row {
        const char* name;
        QRect place;
    };
    // Expected geometries relative to each control's parent; OptionSierra(0) is given a negative
    // top.
    const Row rows[] = {
        {"ListSerie", TwipsRect(630, 1020, 2070, 315)},
        {"Text_PWboss", TwipsRect(1485, 1605, 1275, 285)},
        {"rtg_SW_max", TwipsRect(5385, 2535, 300, 285)},
        {"Leave_Timeout", TwipsRect(4815, 2910, 405, 255)},
        {"OptionSierra(0)", TwipsRect(1290, -30, 1035, 270)},
        {"TextIP", TwipsRect(3360, 3525, 1950, 285)},
        {"ButtonCOPY", TwipsRect(5355, 3465, 420, 360)},
        {"Frame_open_server", TwipsRect(5880, 675, 2460, 2700)},
        {"restart_limit", TwipsRect(45, 2190, 405, 285)},
        {"BoxMuzzle", TwipsRect(3045, 4230, 2700, 1455)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(named(QString::fromLatin1(row.name))->geometry(), row.place) << row.name;

    // The rating and time-out labels keep runs of spaces where their fields sit; the comparisons
    // are exact, spaces included.
    EXPECT_EQ(qobject_cast<QLabel*>(named(QStringLiteral("Label13")))->text(),
              QStringLiteral("Rating RC  min          max         "));
    EXPECT_EQ(qobject_cast<QLabel*>(named(QStringLiteral("Label19")))->text(),
              QStringLiteral("Rating SW min          max         "));
    EXPECT_EQ(c().Label20->text(), QStringLiteral("Auto leave timeout :        sec"));
    EXPECT_EQ(c().ButtonCOPY->toolTip(), QStringLiteral("Copy (Ctrl-C)"));
    EXPECT_EQ(c().ButtonCOPY->iconSize(), QSize(24, 23));
    EXPECT_TRUE(c().TextIP->isReadOnly());
    EXPECT_TRUE(c().Label4->font().bold());
    EXPECT_FALSE(c().Label9->font().bold());
    // Only Label4 and OptionSierra(1) are checked for bold; Label9 and the four rating labels must
    // not be bold.
    for (const QLabel* rating : {c().Label13, c().Label15, c().Label18, c().Label19})
        EXPECT_FALSE(rating->font().bold()) << rating->objectName().toStdString();
    EXPECT_TRUE(c().OptionSierra[1]->font().bold());
    // Masks off vertical alignment so only the horizontal part is compared.
    EXPECT_EQ(c().Label4->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // Three controls are expected hidden; Check_Latency and Text_MP are also in the tab order, so
    // the next loop skips them.
    for (QWidget* hidden : {static_cast<QWidget*>(c().Check_Latency), static_cast<QWidget*>(c().Label5),
                            static_cast<QWidget*>(c().Text_MP)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QWidget* shown : panel->tabOrder()) {
        if (shown != c().Check_Latency && shown != c().Text_MP) {
            EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
        }
    }
}

TEST_F(Layout, EveryTextStaysClearOfTheFieldsAndWithinItsBox)
{
    // With the "n" flag the frame shows "**Contact Admin to Enable**", the longest of its three
    // captions, so the width check at the end covers the widest one.
    openServerFlag = QStringLiteral("n");
    UnlockSettings(*panel);
    for (const FittedLabel* label : area->findChildren<FittedLabel*>()) {
        // Labels hidden within the panel area are not checked.
        if (!label->isVisibleTo(area.get()))
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        // advance gives the drawn width of a piece at its stretch; each piece must start at or
        // after 0 and end within the label's width.
        const TextAdvance advance = AdvanceIn(label->font());
        const QList<TextPiece> pieces = label->pieces();
        QString drawn;
        for (const TextPiece& piece : pieces) {
            const int end = piece.x + advance(piece.text, piece.stretch);
            EXPECT_GE(piece.x, 0) << piece.text.toStdString();
            EXPECT_LE(end, label->width()) << piece.text.toStdString();
            // No piece may have a stretch under 75.
            EXPECT_GE(piece.stretch, 75) << piece.text.toStdString();
            // A piece may not overlap any field span: it ends at or before the span's left edge or
            // starts at or after its right edge.
            for (const FieldSpan& field : label->fieldSpans())
                EXPECT_TRUE(end <= field.left || piece.x >= field.right) << piece.text.toStdString();
            drawn += piece.text + u' ';
        }
        // Joining the pieces with spaces and collapsing whitespace must give the label's text
        // collapsed the same way, so no word is lost or added.
        EXPECT_EQ(drawn.simplified(), label->text().simplified());
        EXPECT_GE(label->height(), QFontMetrics(label->font()).height());
    }
    // The fields over the rating labels and the time-out label are the ones their gaps are for.
    EXPECT_EQ(qobject_cast<FittedLabel*>(c().Label13)->fieldSpans().size(), 2);
    // Label20 has one span, for the time-out field; Label13 has two, for its min and max fields.
    EXPECT_EQ(qobject_cast<FittedLabel*>(c().Label20)->fieldSpans().size(), 1);

    for (const QRadioButton* option : area->findChildren<QRadioButton*>()) {
        SCOPED_TRACE(option->objectName().toStdString());
        // The text may reach the parent's width, lowered to the left edge of the nearest option to
        // the right in the same parent.
        int rightLimit = option->parentWidget()->width();
        for (const QRadioButton* other : option->parentWidget()->findChildren<QRadioButton*>()) {
            if (other->x() > option->x())
                rightLimit = std::min(rightLimit, other->x());
        }
        QStyleOptionButton style;
        style.initFrom(option);
        // The text starts at the left of the style's contents rectangle; that start plus the text
        // width must stay within the limit and within the option's own right edge.
        const int textLeft =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option).left();
        EXPECT_LE(option->x() + textLeft + QFontMetrics(option->font()).horizontalAdvance(option->text()),
                  std::min(rightLimit, option->x() + option->width()));
    }
    const QFontMetrics captionMetrics(c().Frame_open_server->font());
    // The caption must measure narrower than the frame.
    EXPECT_LT(captionMetrics.horizontalAdvance(c().Frame_open_server->title()),
              c().Frame_open_server->width());
}

TEST_F(Layout, TabVisitsTheEnabledShownControlsInOrder)
{
    makeEditable();
    const QStringList expected{QStringLiteral("Text_PWacess"),
                               QStringLiteral("Text_PWboss"),
                               QStringLiteral("Text_Latency"),
                               QStringLiteral("Check_LPI"),
                               QStringLiteral("Check_chatfilter"),
                               QStringLiteral("Option_LapFormat(0)"),
                               QStringLiteral("OptionDateformat(0)"),
                               QStringLiteral("rtg_min_LPI"),
                               QStringLiteral("rtg_RC_on"),
                               QStringLiteral("rtg_RC_min"),
                               QStringLiteral("rtg_RC_max"),
                               QStringLiteral("rtg_SS_max"),
                               QStringLiteral("rtg_SS_min"),
                               QStringLiteral("rtg_SS_on"),
                               QStringLiteral("rtg_ST_max"),
                               QStringLiteral("rtg_ST_min"),
                               QStringLiteral("rtg_ST_on"),
                               QStringLiteral("rtg_SW_max"),
                               QStringLiteral("rtg_SW_min"),
                               QStringLiteral("rtg_SW_on"),
                               QStringLiteral("Text_PWadmin"),
                               QStringLiteral("Leave_Timeout"),
                               QStringLiteral("BoxInvite"),
                               QStringLiteral("BoxMuzzle"),
                               QStringLiteral("OptionSierra(0)"),
                               QStringLiteral("TextIP"),
                               QStringLiteral("ButtonCOPY"),
                               QStringLiteral("open_server"),
                               QStringLiteral("boss_idle_limit"),
                               QStringLiteral("disable_boss_commands"),
                               QStringLiteral("disable_cancel_weekend"),
                               QStringLiteral("practice_length_limit"),
                               QStringLiteral("race_percent_limit"),
                               QStringLiteral("restart_limit")};
    // From the series list, 34 Tab presses must visit these controls in this order; only option 0
    // of each pair is expected, and SS, ST and SW run max, min, on while RC runs on, min, max.
    focus(c().ListSerie);
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Each press goes to whichever widget holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(focusName());
    }
    EXPECT_EQ(visited, expected);

    // Disabled controls are passed over.
    c().Check_LPI->setState(BoxState::Unchecked);
    // With LPI unchecked the rating controls are disabled: the four presses from Check_LPI land on
    // Check_chatfilter, Option_LapFormat(0) and OptionDateformat(0), then pass all thirteen rating
    // controls to Text_PWadmin.
    focus(c().Check_LPI);
    QTest::keyClick(c().Check_LPI, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Text_PWadmin"));
}

TEST_F(Layout, TabEntersAnOptionPairAtItsSelectedOption)
{
    makeEditable();
    ClearSettings(*panel); // neither option of either pair selected
    // With only Option_LapFormat(1) checked, Tab enters that pair at option 1; the date pair has
    // neither checked and is entered at option 0; Backtab returns to option 1.
    c().Option_LapFormat[1]->setChecked(true);
    focus(c().Check_chatfilter);
    QTest::keyClick(c().Check_chatfilter, Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Option_LapFormat(1)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("OptionDateformat(0)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusName(), QStringLiteral("Option_LapFormat(1)"));

    // Selected by the program, as a load selects: Tab finds it there too.
    c().OptionDateformat[1]->setChecked(true);
    // With the checks made by the program, the pairs are entered at Option_LapFormat(0) and
    // OptionDateformat(1).
    c().Option_LapFormat[0]->setChecked(true);
    focus(c().Check_chatfilter);
    QTest::keyClick(c().Check_chatfilter, Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Option_LapFormat(0)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("OptionDateformat(1)"));
}

TEST_F(Layout, PicturesForTheEye)
{
    // The first picture shows the panel before makeEditable.
    saveGrab(QStringLiteral("settings_panel_start.png"));
    makeEditable();
    c().ListSerie->addItem(QStringLiteral("Busch Grand National"));
    c().ListSerie->setCurrentIndex(0);
    // Fills fields with long values, twelve characters in the passwords with wide "W" glyphs in
    // one, and the clamp maximums 800, 255 and 10, so the picture shows the widest content.
    c().Text_PWacess->setText(QStringLiteral("abcdefghijkl"));
    c().Text_PWboss->setText(QStringLiteral("WWWWWWWWWWWW"));
    c().Text_PWadmin->setText(QStringLiteral("admin1234567"));
    c().Text_Latency->setText(QStringLiteral("800"));
    c().rtg_min_LPI->setText(QStringLiteral("255"));
    for (RatingCategory category : RatingCategories) {
        panel->rating(category).min->setText(QStringLiteral("10"));
        panel->rating(category).max->setText(QStringLiteral("10"));
    }
    c().Leave_Timeout->setText(QStringLiteral("999"));
    // Only the line edits among the open-server fields get "100"; other kinds of field fail the
    // cast and are skipped.
    for (QWidget* field : panel->openServerFields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->setText(QStringLiteral("100"));
    }
    c().disable_cancel_weekend->setState(BoxState::Greyed);
    panel->setServerAddr(QStringLiteral("192.168.100.200"));
    panel->setServerPort(QStringLiteral("32766"));
    // Checking option 1 and then option 0 leaves option 0 checked.
    c().OptionSierra[1]->setChecked(true);
    c().OptionSierra[0]->setChecked(true);
    c().BoxInvite->setPlainText(QStringLiteral("racer_one\nracer_two\nracer_three"));
    c().BoxMuzzle->setPlainText(QStringLiteral("loud_mouth"));
    saveGrab(QStringLiteral("settings_panel_editable.png"));
    // The third picture shows the refused caption with the open-server controls disabled.
    openServerFlag = QStringLiteral("n");
    UnlockSettings(*panel);
    saveGrab(QStringLiteral("settings_panel_no_open_server.png"));
    // The test checks only that each file was written; SUCCEED records the pass explicitly.
    SUCCEED();
}

} // namespace
} // namespace tollvex::testing
