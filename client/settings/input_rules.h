#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tollvex {

// Which characters a settings field lets the customer type.
enum class FieldFilter {
    Numeric,  // digits and Backspace
    Password, // all but space, "/" and what the files cannot hold
};

// What a typed character does in a field: enter it, drop it, or run the field's Enter move.
enum class TypedOutcome { Pass, Drop, Enter };

constexpr char16_t BackspaceCharacter = 8;
constexpr char16_t EnterCharacter = 13;

// The game's files hold one byte a character (ISO 8859-1): a character above this one would be
// saved as "?", so no field or list editor takes it.
constexpr char16_t HighestStorableCharacter = 0xFF;
bool IsStorable(QChar c);

TypedOutcome ClassifyTyped(FieldFilter filter, QChar typed);

// The filter of a field, by its object name; none for fields that take any character.
std::optional<FieldFilter> FilterFor(QStringView fieldName);

// Text arriving by paste or drop, reduced to the characters that typing could have put there:
// what the filter drops goes, and so do line ends and other control characters.
QString FilterInsertedText(FieldFilter filter, const QString& text);

// Text for a list editor without the characters the files cannot hold.
QString StorableText(const QString& text);

// Where Enter moves the focus from a field, and whether the target's text is then selected.
struct EnterStep {
    QString target;
    bool selectAll = false;
};

struct EnterRule {
    EnterStep move;
    // The move happens only while its target is enabled.
    bool needsEnabledTarget = false;
    // Taken instead of doing nothing when the target is disabled.
    std::optional<EnterStep> otherwise;
};

// The Enter rule of a field, or none where Enter is dropped like any other character.
std::optional<EnterRule> EnterRuleFor(QStringView fieldName);

// The move Enter makes, given whether the rule's target is enabled; none when Enter does nothing.
std::optional<EnterStep> ResolveEnter(const EnterRule& rule, bool targetEnabled);

// The number made of the digits a text begins with; 0 when it begins with no digit (an empty
// text, a space, a sign, a letter). Very long numbers saturate.
std::int64_t LeadingNumber(QStringView text);

struct RangeClamp {
    std::int64_t low;
    std::int64_t high;
};

// The range a field is brought into when the focus leaves it; none for unbounded fields.
std::optional<RangeClamp> ClampFor(QStringView fieldName);

// The text a field holds after its range clamp: the low text when its number is below the range,
// then the high text when the (possibly new) number is above it; otherwise the text unchanged.
QString ClampText(const QString& text, RangeClamp clamp);

} // namespace tollvex
