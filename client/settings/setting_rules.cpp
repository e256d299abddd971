/*
 * Decides whether a panel field may be edited, checks a proposed text against its kind's rules,
 * and applies a batch of named changes. SettingEnabled maps an entry's EnabledWhen rule to a
 * controlling check box (slot 5, 7, 30 or the entry's switch slot) or to the open-server flag.
 * disabledBecause turns the same rule into the message the customer sees. checkValue accepts an
 * unchanged value outright; otherwise it refuses a disabled field and then applies checkText.
 * ApplySettingChanges first sets every change and only afterwards checks each one against the
 * combined result.
 */
#include "setting_rules.h"

#include "field_rules.h"
#include "input_rules.h"

#include <optional>

namespace tollvex {

namespace {

constexpr int LatencyBoxSlot = 5;
constexpr int LpiBoxSlot = 7;
constexpr int OpenServerBoxSlot = 30;

// Every refusal here has the kind BadValue.
Error refused(const QString& message)
{
    return Error{message, ErrorKind::BadValue};
}

BoxState boxOf(const ServerSettings& settings, int slot)
{
    // A missing value or unreadable text counts as unchecked, so fields that depend on it are
    // disabled.
    return BoxStateFromText(settings.value(slot).value_or(QString())).value_or(BoxState::Unchecked);
}

QString nameOfSlot(int slot)
{
    const SettingEntry* entry = SettingForSlot(slot);
    // A slot missing from the table gives an empty name in the message.
    return entry ? entry->name : QString();
}

std::optional<SeriesEntry> seriesFor(const QString& text, const QList<SeriesEntry>& catalogue)
{
    // An exact code match wins first, so an entry whose display text happens to equal the text
    // cannot shadow the right code.
    for (const SeriesEntry& entry : catalogue) {
        if (entry.code == text)
            return entry;
    }
    // The second pass ignores case on both the display text and the code: "ABC" finds the entry
    // with code "abc".
    for (const SeriesEntry& entry : catalogue) {
        if (entry.displayText.compare(text, Qt::CaseInsensitive) == 0 ||
            entry.code.compare(text, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

// Why the field of `entry` is disabled with the settings as `settings` hold them; empty when it is not.
QString disabledBecause(const SettingEntry& entry, const ServerSettings& settings,
                        const FieldConditions& conditions)
{
    // Empty means enabled; checkValue relies on this.
    if (SettingEnabled(entry, settings, conditions))
        return {};
    const QString name = entry.name;
    switch (entry.enabledWhen) {
    case EnabledWhen::Always:
        break;
    case EnabledWhen::Never:
        if (entry.kind == SettingKind::AddressText)
            return QStringLiteral("%1 is only shown in the connection address; this client never changes it.")
                .arg(name);
        if (entry.slot == 2)
            return QStringLiteral("%1 is set from the access password: the server's public player limit when "
                                  "it is blank, its private one otherwise.")
                .arg(name);
        return QStringLiteral("%1 cannot be changed in the settings panel.").arg(name);
    case EnabledWhen::LatencyChecked:
    case EnabledWhen::LpiChecked: {
        const int box = entry.enabledWhen == EnabledWhen::LatencyChecked ? LatencyBoxSlot : LpiBoxSlot;
        return QStringLiteral("%1 can be changed only while %2 is 1.").arg(name, nameOfSlot(box));
    }
    case EnabledWhen::RatingChecked:
        return QStringLiteral("%1 can be changed only while %2 and %3 are 1.")
            .arg(name, nameOfSlot(LpiBoxSlot), nameOfSlot(entry.switchSlot));
    case EnabledWhen::OpenServerAllowed:
    case EnabledWhen::OpenServerOn:
        // Missing permission is reported before the box state, because the box alone could not
        // enable the field.
        if (!OpenServerAllowed(conditions.openServerFlag))
            return QStringLiteral(
                       "%1 cannot be changed: this server is not permitted the open-server options. "
                       "Contact the admin to enable them.")
                .arg(name);
        return QStringLiteral("%1 can be changed only while %2 is 1 or 2.")
            .arg(name, nameOfSlot(OpenServerBoxSlot));
    }
    return QStringLiteral("%1 cannot be changed now.").arg(name);
}

// The panel's rules for a value of `entry`'s kind, whatever the other settings.
Status checkText(const SettingEntry& entry, const QString& text, const FieldConditions& conditions)
{
    const QString& name = entry.name;
    switch (entry.kind) {
    case SettingKind::Series:
        // With an empty catalogue every text is refused and the offered list is empty.
        if (!seriesFor(text, conditions.seriesCatalogue)) {
            QStringList offered;
            for (const SeriesEntry& series : conditions.seriesCatalogue)
                offered << series.code;
            return refused(QStringLiteral("%1: \"%2\" is not a series of this server. It offers: %3.")
                               .arg(name, text, offered.join(QStringLiteral(", "))));
        }
        return {};
    case SettingKind::Number:
    case SettingKind::Password: {
        const FieldFilter filter = *FilterOf(entry);
        // The whole text is run through the field's typing filter. Any character the filter would
        // drop or change makes the result differ, so the text is refused.
        if (FilterInsertedText(filter, text) != text) {
            return refused(
                filter == FieldFilter::Numeric
                    ? QStringLiteral("%1 takes digits only.").arg(name)
                    : QStringLiteral("%1 cannot hold a space, a \"/\" or a character that the game's "
                                     "files cannot store.")
                          .arg(name));
        }
        if (text.size() > entry.typingLimit)
            return refused(
                QStringLiteral("%1 takes at most %2 characters.").arg(name).arg(entry.typingLimit));
        // Any text that ClampText would alter lies outside low..high.
        if (entry.clamp && ClampText(text, *entry.clamp) != text) {
            return refused(QStringLiteral("%1 must be a number from %2 to %3.")
                               .arg(name)
                               .arg(entry.clamp->low)
                               .arg(entry.clamp->high));
        }
        // Blankness is checked last, so a too-long or badly formed password reports those faults
        // first.
        if (entry.blankRefused && text.isEmpty())
            return refused(
                QStringLiteral("%1 cannot be blank: you cannot leave a blank password.").arg(name));
        return {};
    }
    case SettingKind::CheckBox:
        // Only the texts BoxStateFromText accepts (0, 1 or 2) pass.
        if (!BoxStateFromText(text))
            return refused(QStringLiteral("%1 must be 0 (off), 1 (on) or 2 (greyed).").arg(name));
        return {};
    case SettingKind::OptionPair:
        if (text != QLatin1String("0") && text != QLatin1String("1"))
            return refused(QStringLiteral("%1 must be 0 or 1.").arg(name));
        return {};
    case SettingKind::ListFile:
        if (StorableText(text) != text)
            return refused(
                QStringLiteral("%1 holds a character that the game's files cannot store.").arg(name));
        return {};
    // AddressText entries are never enabled, so a changed one is already refused in checkValue
    // before it gets here.
    case SettingKind::AddressText:
        break;
    }
    return {};
}

bool unchanged(const SettingEntry& entry, const QString& text, const ServerSettings& settings)
{
    // A setting with no loaded value compares unequal to any text.
    return SettingValue(settings, entry) == text;
}

Status checkValue(const SettingEntry& entry, const QString& text, const ServerSettings& before,
                  const ServerSettings& after, const FieldConditions& conditions)
{
    // Keeping the loaded value always passes, even if the field is disabled or the value breaks a
    // rule, so values resent unchanged never block a save.
    if (unchanged(entry, text, before))
        return {};
    // Enablement is judged on `after`, with the batch's other changes already applied.
    if (const QString why = disabledBecause(entry, after, conditions); !why.isEmpty())
        return refused(why);
    return checkText(entry, text, conditions);
}

} // namespace

bool SettingEnabled(const SettingEntry& entry, const ServerSettings& settings,
                    const FieldConditions& conditions)
{
    switch (entry.enabledWhen) {
    case EnabledWhen::Always:
        return true;
    case EnabledWhen::Never:
        return false;
    case EnabledWhen::LatencyChecked:
        return LatencyFieldEnabled(boxOf(settings, LatencyBoxSlot));
    case EnabledWhen::LpiChecked:
        return LpiFieldsEnabled(boxOf(settings, LpiBoxSlot));
    case EnabledWhen::RatingChecked:
        return RatingFieldsEnabled(boxOf(settings, entry.switchSlot), boxOf(settings, LpiBoxSlot));
    case EnabledWhen::OpenServerAllowed:
        return OpenServerAllowed(conditions.openServerFlag);
    case EnabledWhen::OpenServerOn:
        return OpenServerFieldsEnabled(boxOf(settings, OpenServerBoxSlot), conditions.openServerFlag);
    }
    return false;
}

Status CheckSettingValue(const SettingEntry& entry, const QString& text, const ServerSettings& settings,
                         const FieldConditions& conditions)
{
    // A single value is checked with the same settings serving as before and after.
    return checkValue(entry, text, settings, settings, conditions);
}

Result<ServerSettings> ApplySettingChanges(const ServerSettings& settings,
                                           const QList<SettingChange>& changes,
                                           const FieldConditions& conditions)
{
    // Changes go to a copy, so the caller's settings stay as they were when a change is refused.
    ServerSettings after = settings;
    QList<std::pair<const SettingEntry*, QString>> applied;
    for (const SettingChange& change : changes) {
        const SettingEntry* entry = SettingNamed(change.name);
        if (!entry)
            return refused(QStringLiteral("%1 is not a setting of the settings panel.").arg(change.name));
        // A key that the load did not find has no place to be written, so it cannot be set.
        if (!SettingValue(settings, *entry)) {
            return refused(QStringLiteral("The server's %1 holds no key %2, so it cannot be set.")
                               .arg(FileOf(*entry), entry->name));
        }
        QString text = change.text;
        if (entry->kind == SettingKind::Series) {
            // A recognised series is stored as its code and also updates seriesName. Unrecognised
            // text is kept as typed and refused by checkText.
            if (const std::optional<SeriesEntry> series = seriesFor(text, conditions.seriesCatalogue)) {
                text = series->code;
                after.seriesName = series->displayText;
            }
        }
        SetSettingValue(after, *entry, text);
        applied.append({entry, text});
    }
    // Checking after every change is set lets one batch set slot 7's box to "1" and change a field
    // that depends on it; the field then counts as enabled.
    for (const auto& [entry, text] : applied) {
        if (Status s = checkValue(*entry, text, settings, after, conditions); !s)
            return s.error();
    }
    return after;
}

} // namespace tollvex
