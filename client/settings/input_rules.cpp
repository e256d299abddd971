/*
 * Decides which typed and pasted characters a settings field keeps, where Enter moves the focus,
 * and how a numeric text is clamped. Filters and clamps come from the field's SettingEntry, found
 * by widget name. Enter moves come from the EnterRows table, and ResolveEnter picks the target or
 * its fallback by whether the target is enabled. LeadingNumber reads the digits a text begins
 * with, for clamping.
 */
#include "input_rules.h"

#include "setting_table.h"

#include <array>
#include <limits>

namespace tollvex {

namespace {

struct EnterRow {
    const char16_t* field;
    const char16_t* target;
    bool selectAll;
    bool needsEnabledTarget;
    const char16_t* otherwiseTarget; // nullptr: nothing happens when the target is disabled
    bool otherwiseSelectAll;
};

// A row that needs an enabled target and has no fallback moves nowhere while that target is off.
// For example, rtg_min_LPI moves to rtg_RC_min only when that field is enabled, while Text_PWadmin
// falls back to Leave_Timeout.
constexpr std::array<EnterRow, 20> EnterRows{{
    {u"Text_Latency", u"ListSerie", false, false, nullptr, false},
    {u"Leave_Timeout", u"ListSerie", false, false, nullptr, false},
    {u"rtg_min_LPI", u"rtg_RC_min", false, true, nullptr, false},
    {u"rtg_RC_min", u"rtg_RC_max", false, false, nullptr, false},
    {u"rtg_RC_max", u"rtg_SS_min", false, true, nullptr, false},
    {u"rtg_SS_min", u"rtg_SS_max", false, false, nullptr, false},
    {u"rtg_SS_max", u"rtg_ST_min", false, true, nullptr, false},
    {u"rtg_ST_min", u"rtg_ST_max", false, false, nullptr, false},
    {u"rtg_ST_max", u"rtg_SW_min", false, true, nullptr, false},
    {u"rtg_SW_min", u"rtg_SW_max", false, false, nullptr, false},
    {u"rtg_SW_max", u"Leave_Timeout", true, false, nullptr, false},
    {u"Text_MP", u"Text_PWacess", true, false, nullptr, false},
    {u"boss_idle_limit", u"practice_length_limit", false, false, nullptr, false},
    {u"practice_length_limit", u"race_percent_limit", false, false, nullptr, false},
    {u"race_percent_limit", u"restart_limit", false, false, nullptr, false},
    {u"ListSerie", u"Text_PWacess", true, false, nullptr, false},
    {u"Text_PWacess", u"Text_PWboss", true, false, nullptr, false},
    {u"Text_PWboss", u"Text_PWadmin", true, false, nullptr, false},
    {u"Text_PWadmin", u"Text_Latency", true, true, u"Leave_Timeout", false},
    {u"Check_Latency", u"Text_Latency", true, true, u"ListSerie", false},
}};

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

bool IsStorable(QChar c)
{
    return c.unicode() <= HighestStorableCharacter;
}

TypedOutcome ClassifyTyped(FieldFilter filter, QChar typed)
{
    const char16_t c = typed.unicode();
    // Enter is recognised before any filter, so it reaches the caller in both kinds of field.
    if (c == EnterCharacter)
        return TypedOutcome::Enter;
    if (filter == FieldFilter::Numeric)
        return IsDigit(typed) || c == BackspaceCharacter ? TypedOutcome::Pass : TypedOutcome::Drop;
    // Outside numeric fields, space and '/' are refused, as is any character above
    // HighestStorableCharacter.
    return c == u' ' || c == u'/' || !IsStorable(typed) ? TypedOutcome::Drop : TypedOutcome::Pass;
}

std::optional<FieldFilter> FilterFor(QStringView fieldName)
{
    const SettingEntry* entry = SettingForWidget(fieldName);
    return entry ? FilterOf(*entry) : std::nullopt;
}

QString FilterInsertedText(FieldFilter filter, const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // Characters of category Other_Control are dropped before classification. A character
        // classed as Enter is dropped too, since only Pass is kept.
        if (c.category() == QChar::Other_Control)
            continue;
        if (ClassifyTyped(filter, c) == TypedOutcome::Pass)
            kept.append(c);
    }
    return kept;
}

QString StorableText(const QString& text)
{
    QString kept = text;
    kept.removeIf([](QChar c) { return !IsStorable(c); });
    return kept;
}

std::optional<EnterRule> EnterRuleFor(QStringView fieldName)
{
    for (const EnterRow& row : EnterRows) {
        if (fieldName != QStringView(row.field))
            continue;
        EnterRule rule{EnterStep{QString::fromUtf16(row.target), row.selectAll}, row.needsEnabledTarget,
                       std::nullopt};
        if (row.otherwiseTarget)
            rule.otherwise = EnterStep{QString::fromUtf16(row.otherwiseTarget), row.otherwiseSelectAll};
        return rule;
    }
    return std::nullopt;
}

std::optional<EnterStep> ResolveEnter(const EnterRule& rule, bool targetEnabled)
{
    // A rule that does not need an enabled target always moves; otherwise the fallback is used,
    // and it may be none.
    if (targetEnabled || !rule.needsEnabledTarget)
        return rule.move;
    return rule.otherwise;
}

std::int64_t LeadingNumber(QStringView text)
{
    constexpr std::int64_t Ceiling = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::int64_t value = 0;
    // Reading stops at the first non-digit: "12ab" gives 12, and "" or "x9" gives 0. Once value
    // reaches Ceiling, further digits are skipped, so the multiplication never overflows.
    for (qsizetype i = 0; i < text.size() && IsDigit(text[i]); ++i) {
        if (value < Ceiling)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

std::optional<RangeClamp> ClampFor(QStringView fieldName)
{
    const SettingEntry* entry = SettingForWidget(fieldName);
    return entry ? entry->clamp : std::nullopt;
}

QString ClampText(const QString& text, RangeClamp clamp)
{
    QString result = text;
    // For example, with low 1 and high 99, "0" becomes "1" and "150" becomes "99", while "42x"
    // stays "42x": a text within range is kept as typed.
    if (LeadingNumber(result) < clamp.low)
        result = QString::number(clamp.low);
    if (LeadingNumber(result) > clamp.high)
        result = QString::number(clamp.high);
    return result;
}

} // namespace tollvex
