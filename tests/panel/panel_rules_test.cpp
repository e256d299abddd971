// The panel's rules without a window: filters, Enter moves, clamps, field-state predicates and
// the address text.
#include "client/settings/address_display.h"
#include "client/settings/field_states.h"
#include "client/settings/input_rules.h"
#include "client/settings/text_fit.h"

#include <gtest/gtest.h>

namespace tollvex {
namespace {

// Each digit and backspace must pass. Enter is reported as its own outcome rather than as a pass,
// so the caller can move focus. Every other character is dropped, including space, sign,
// separators, tab and control characters.
TEST(PanelRules, NumericFilterPassesDigitsAndBackspaceOnly)
{
    // Streaming the code point makes a failing character identifiable even when it does not print.
    for (const QChar c : QStringLiteral("0123456789"))
        EXPECT_EQ(ClassifyTyped(FieldFilter::Numeric, c), TypedOutcome::Pass) << int(c.unicode());
    EXPECT_EQ(ClassifyTyped(FieldFilter::Numeric, QChar(BackspaceCharacter)), TypedOutcome::Pass);
    EXPECT_EQ(ClassifyTyped(FieldFilter::Numeric, QChar(EnterCharacter)), TypedOutcome::Enter);
    for (const QChar c : QStringLiteral(" -+.,a/Z\t\x03\x16"))
        EXPECT_EQ(ClassifyTyped(FieldFilter::Numeric, c), TypedOutcome::Drop) << int(c.unicode());
}

// The password filter is the reverse of the numeric one. Only space and slash are dropped, so
// letters, digits, punctuation, backslash and an accented letter all pass.
TEST(PanelRules, PasswordFilterDropsSpaceAndSlashOnly)
{
    EXPECT_EQ(ClassifyTyped(FieldFilter::Password, u' '), TypedOutcome::Drop);
    EXPECT_EQ(ClassifyTyped(FieldFilter::Password, u'/'), TypedOutcome::Drop);
    EXPECT_EQ(ClassifyTyped(FieldFilter::Password, QChar(EnterCharacter)), TypedOutcome::Enter);
    for (const QChar c : QStringLiteral("aZ09=!\\.-_é"))
        EXPECT_EQ(ClassifyTyped(FieldFilter::Password, c), TypedOutcome::Pass) << int(c.unicode());
}

// Pasted text is cut down to what typing could enter. Line ends are dropped instead of acting as
// Enter, so a paste never moves focus.
TEST(PanelRules, InsertedTextKeepsWhatTypingCouldEnter)
{
    // From " 1a2/3\r\n-4" only the digits 1, 2, 3 and 4 survive; the space, letter, slash, CR, LF
    // and minus are all removed.
    EXPECT_EQ(FilterInsertedText(FieldFilter::Numeric, QStringLiteral(" 1a2/3\r\n-4")),
              QStringLiteral("1234"));
    // The password filter removes the space, slash, tab and line ends but keeps "=".
    EXPECT_EQ(FilterInsertedText(FieldFilter::Password, QStringLiteral("pa ss/wo\trd=1\r\n")),
              QStringLiteral("password=1"));
    EXPECT_EQ(FilterInsertedText(FieldFilter::Numeric, QStringLiteral("abc")), QString());
}

// The filter is chosen by the widget's name alone. A name with no entry, such as the series list
// or the address field, gets no filter at all.
TEST(PanelRules, FiltersByFieldName)
{
    for (const char* name :
         {"Text_Latency", "rtg_min_LPI", "rtg_SW_max", "Leave_Timeout", "race_percent_limit", "Text_MP",
          "boss_idle_limit", "practice_length_limit", "restart_limit"})
        EXPECT_EQ(FilterFor(QString::fromLatin1(name)), FieldFilter::Numeric) << name;
    for (const char* name : {"Text_PWacess", "Text_PWboss", "Text_PWadmin"})
        EXPECT_EQ(FilterFor(QString::fromLatin1(name)), FieldFilter::Password) << name;
    EXPECT_FALSE(FilterFor(u"ListSerie").has_value());
    EXPECT_FALSE(FilterFor(u"TextIP").has_value());
}

// Each row gives a field, whether its Enter target is enabled, where focus should go and whether
// the target's text is selected. Some rules ignore the target's state: rtg_SW_min moves to
// rtg_SW_max even when disabled. Others fall back, e.g. Text_PWadmin goes to Leave_Timeout and
// Check_Latency to ListSerie when their first target is off.
TEST(PanelRules, EnterRulesWithTheirConditions)
{
    struct Row {
        const char* field;
        bool targetEnabled;
        const char* expectedTarget; // nullptr: Enter does nothing
        bool selectAll;
    };
    const Row rows[] = {
        {"rtg_min_LPI", true, "rtg_RC_min", false},
        {"rtg_min_LPI", false, nullptr, false},
        {"rtg_RC_max", false, nullptr, false},
        {"rtg_ST_max", true, "rtg_SW_min", false},
        {"rtg_SW_min", false, "rtg_SW_max", false},
        {"rtg_SW_max", true, "Leave_Timeout", true},
        {"Text_MP", true, "Text_PWacess", true},
        {"Text_PWadmin", true, "Text_Latency", true},
        {"Text_PWadmin", false, "Leave_Timeout", false},
        {"Check_Latency", true, "Text_Latency", true},
        {"Check_Latency", false, "ListSerie", false},
        {"ListSerie", true, "Text_PWacess", true},
        {"race_percent_limit", true, "restart_limit", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const std::optional<EnterRule> rule = EnterRuleFor(QString::fromLatin1(row.field));
        // Stopping the row here keeps the dereference on the next line from touching an empty
        // optional.
        ASSERT_TRUE(rule.has_value());
        const std::optional<EnterStep> step = ResolveEnter(*rule, row.targetEnabled);
        // A null expected target means the rule exists but resolves to no step, unlike
        // restart_limit below, which has no rule at all.
        if (!row.expectedTarget) {
            EXPECT_FALSE(step.has_value());
            continue;
        }
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->target, QString::fromLatin1(row.expectedTarget));
        EXPECT_EQ(step->selectAll, row.selectAll);
    }
    EXPECT_FALSE(EnterRuleFor(u"restart_limit").has_value());
}

// Only the digit run at the very start is read. Leading zeros are accepted ("050" gives 50), and
// reading stops at a CR or a letter. A leading space or minus, or empty text, gives 0.
TEST(PanelRules, LeadingNumberReadsDigitsAtTheStart)
{
    EXPECT_EQ(LeadingNumber(u""), 0);
    EXPECT_EQ(LeadingNumber(u"050"), 50);
    EXPECT_EQ(LeadingNumber(u"27015\r"), 27015);
    EXPECT_EQ(LeadingNumber(u"12ab3"), 12);
    EXPECT_EQ(LeadingNumber(u"abc"), 0);
    EXPECT_EQ(LeadingNumber(u" 5"), 0);
    EXPECT_EQ(LeadingNumber(u"-5"), 0);
    // An overlong digit string must still come out above 800, the latency maximum, so a clamp
    // pulls it down rather than up.
    EXPECT_GT(LeadingNumber(u"99999999999999999999999999"), 800);
}

// The text's leading number is brought into the field's range. For Text_Latency, empty or
// non-numeric text becomes the minimum 100, and "1000x" reads as 1000 and becomes 800. rtg_RC_min
// leaves empty text empty, and rtg_SW_max's range includes 0.
TEST(PanelRules, ClampsBringTextIntoRange)
{
    struct Row {
        const char* field;
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"Text_Latency", "", "100"},
        {"Text_Latency", "99", "100"},
        {"Text_Latency", "801", "800"},
        {"Text_Latency", "800", "800"},
        {"Text_Latency", "x", "100"},
        {"rtg_min_LPI", "0", "1"},
        {"rtg_min_LPI", "256", "255"},
        {"rtg_min_LPI", "", "1"},
        {"rtg_RC_min", "", ""},
        {"rtg_SS_max", "11", "10"},
        {"rtg_SW_max", "0", "0"},
        {"rtg_ST_min", "10", "10"},
        {"Leave_Timeout", "", "1"},
        {"Leave_Timeout", "999", "999"},
        {"race_percent_limit", "101", "100"},
        {"race_percent_limit", "", "1"},
        {"Text_MP", "43", "42"},
        {"Text_MP", "0", "1"},
        {"Text_Latency", "1000x", "800"},
    };
    for (const Row& row : rows) {
        // The trace names both field and text so a failing row can be found.
        SCOPED_TRACE(std::string(row.field) + " '" + row.text + "'");
        const std::optional<RangeClamp> clamp = ClampFor(QString::fromLatin1(row.field));
        ASSERT_TRUE(clamp.has_value());
        EXPECT_EQ(ClampText(QString::fromLatin1(row.text), *clamp), QString::fromLatin1(row.expected));
    }
    // These fields have no range, so their text is never rewritten.
    for (const char* name : {"boss_idle_limit", "practice_length_limit", "restart_limit", "Text_PWboss"})
        EXPECT_FALSE(ClampFor(QString::fromLatin1(name)).has_value()) << name;
}

// For latency and LPI, only Checked counts as on and Greyed counts as off. The rating fields need
// both boxes Checked.
TEST(PanelRules, WhichStatesCountAsOn)
{
    using enum BoxState;
    EXPECT_TRUE(LatencyFieldEnabled(Checked));
    EXPECT_FALSE(LatencyFieldEnabled(Greyed));
    EXPECT_TRUE(LpiFieldsEnabled(Checked));
    EXPECT_FALSE(LpiFieldsEnabled(Greyed));
    EXPECT_TRUE(RatingFieldsEnabled(Checked, Checked));
    EXPECT_FALSE(RatingFieldsEnabled(Greyed, Checked));
    EXPECT_FALSE(RatingFieldsEnabled(Checked, Greyed));
    EXPECT_FALSE(RatingFieldsEnabled(Checked, Unchecked));
    // Open-server fields accept Greyed as well as Checked. The flag must be exactly "y": "Y", "n",
    // empty and "y " all disable them, and any flag other than "y" gets the contact caption.
    EXPECT_TRUE(OpenServerFieldsEnabled(Greyed, QStringLiteral("y")));
    EXPECT_TRUE(OpenServerFieldsEnabled(Checked, QStringLiteral("y")));
    EXPECT_FALSE(OpenServerFieldsEnabled(Unchecked, QStringLiteral("y")));
    for (const char* flag : {"Y", "n", "", "y "})
        EXPECT_FALSE(OpenServerFieldsEnabled(Checked, QString::fromLatin1(flag))) << flag;
    EXPECT_EQ(OpenServerCaption(QStringLiteral("y")), QStringLiteral("Open Server"));
    EXPECT_EQ(OpenServerCaption(QStringLiteral("Y")), QStringLiteral("**Contact Admin to Enable**"));
    EXPECT_EQ(BoxStateFromNumber(2), Greyed);
    EXPECT_FALSE(BoxStateFromNumber(3).has_value());
    EXPECT_EQ(BoxStateText(Greyed), QStringLiteral("2"));
}

// With the name option the address is the server's name. Otherwise it is the IP, plus ":port" only
// when the port's leading number is nonzero; "0", "", "abc" and "000" leave the IP alone.
TEST(PanelRules, AddressText)
{
    const ServerAddressTexts texts{QStringLiteral("Friday League"), QStringLiteral("10.1.2.3"),
                                   QStringLiteral("32766")};
    EXPECT_EQ(ComposeAddress(true, texts), QStringLiteral("Friday League"));
    EXPECT_EQ(ComposeAddress(false, texts), QStringLiteral("10.1.2.3:32766"));
    for (const char* port : {"0", "", "abc", "000"}) {
        ServerAddressTexts noPort = texts;
        noPort.serverPort = QString::fromLatin1(port);
        EXPECT_EQ(ComposeAddress(false, noPort), QStringLiteral("10.1.2.3")) << port;
    }
    ServerAddressTexts withLineEnd = texts;
    withLineEnd.serverPort = QStringLiteral("3276\r");
    // The port text is kept verbatim, CR included, once its leading number is nonzero.
    EXPECT_EQ(ComposeAddress(false, withLineEnd), QStringLiteral("10.1.2.3:3276\r"));
    // Only the upper-case "RAZ" forms need a direct address; case matters, and empty text does
    // not.
    EXPECT_TRUE(SeriesNeedsDirectAddress(QStringLiteral("RAZ day")));
    EXPECT_TRUE(SeriesNeedsDirectAddress(QStringLiteral("RAZ night")));
    EXPECT_FALSE(SeriesNeedsDirectAddress(QStringLiteral("raz night")));
    EXPECT_FALSE(SeriesNeedsDirectAddress(QString()));
}

// Every character 5 pixels wide at full stretch, narrower in proportion when condensed.
int FakeAdvance(const QString& text, int stretch)
{
    // Integer division truncates; e.g. 14 characters at stretch 80 give 14*5*80/100 = 56 pixels.
    return static_cast<int>(text.size()) * 5 * stretch / 100;
}

// "Rating RC  min" is 14 characters, 70 pixels at full stretch. That would run into the field
// starting at 60, so it must shrink to at most 58, leaving a 2-pixel gap. "max" must start at
// least 2 pixels past the first field's end at 80 and end 2 before the second field at 130.
TEST(PanelRules, RunsOfWordsArePlacedAroundTheFieldsOverThem)
{
    // "min" would end at 70 under a field from 60: the first run is condensed to end before it;
    // "max" starts behind that field and ends before the second.
    const QString text = QStringLiteral("Rating RC  min          max         ");
    const QList<TextPiece> pieces = PlaceAroundFields(text, {{60, 80}, {130, 150}}, 150, FakeAdvance);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].text, QStringLiteral("Rating RC  min"));
    EXPECT_EQ(pieces[0].x, 0);
    EXPECT_LE(FakeAdvance(pieces[0].text, pieces[0].stretch), 58);
    EXPECT_LT(pieces[0].stretch, 100);
    EXPECT_EQ(pieces[1].text, QStringLiteral("max"));
    EXPECT_GE(pieces[1].x, 82);
    EXPECT_LE(pieces[1].x + FakeAdvance(pieces[1].text, pieces[1].stretch), 128);

    // A gap too narrow for the field pushes the words behind it past the field.
    const QList<TextPiece> timeout =
        PlaceAroundFields(QStringLiteral("Leave :   sec"), {{45, 80}}, 200, FakeAdvance);
    ASSERT_EQ(timeout.size(), 2);
    EXPECT_EQ(timeout[0].stretch, 100);
    EXPECT_EQ(timeout[1].text, QStringLiteral("sec"));
    EXPECT_EQ(timeout[1].x, 82);

    // No field: the text is condensed into its width, down to a readable limit.
    const QList<TextPiece> single = PlaceAroundFields(QStringLiteral("Options"), {}, 33, FakeAdvance);
    ASSERT_EQ(single.size(), 1);
    EXPECT_LE(FakeAdvance(single[0].text, single[0].stretch), 33);
    // A width of 5 cannot hold seven characters, so the result stops at the floor of 75. At 75,
    // "Options" is 7*5*75/100 = 26 pixels.
    EXPECT_EQ(FittingStretch(QStringLiteral("Options"), 5, FakeAdvance), 75);
}

} // namespace
} // namespace tollvex
