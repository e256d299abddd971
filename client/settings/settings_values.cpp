/*
 * Turns the raw values found in a server's player and core text buffers into the ServerSettings
 * the panel shows, and turns those settings back into the slot writes a save applies.
 * ReadServerSettings locates every key, records the positions in the LoadedSettings, and
 * normalizes each value by its kind. SettingWrites and BlankRequiredPassword then rely on those
 * recorded positions. PlannedFiles applies the writes to copies of the buffers, so the files a
 * save would produce can be compared with LoadedFiles without touching the loaded texts.
 */
#include "settings_values.h"

#include "field_rules.h"
#include "input_rules.h"

namespace tollvex {

namespace {

// A loaded latency whose leading number is below LatencyFloor, such as "40", is shown as "100" in
// its field.
constexpr int LatencySlot = 6;
constexpr int LatencyFloor = 100;

Error valueError(const ServerContext& server, const SettingEntry& entry, const QString& value,
                 const QString& expected)
{
    // At most 20 characters are quoted, and carriage returns and line feeds are spelled out, so a
    // broken line cannot split the message.
    QString shown = value.left(20);
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return Error{
        QStringLiteral("Server QZ %1: the file %2 on the game host holds \"%3\" for the key %4, where %5 "
                       "is expected. Nothing was changed; correct the file or contact the admin.")
            .arg(server.number, FileOf(entry), shown, entry.name, expected),
        ErrorKind::BadValue};
}

} // namespace

QList<SeriesEntry> LoadedSettings::seriesCatalogue() const
{
    QList<SeriesEntry> entries;
    // The name is read with value(i), so a code with no name at the same position gets an empty
    // name instead of indexing past the end.
    for (qsizetype i = 0; i < SeriesCodes.size(); ++i)
        entries.append(SeriesEntry{SeriesCodes[i], SeriesNames.value(i)});
    return entries;
}

std::optional<QString> ServerSettings::value(int slot) const
{
    // Out-of-range slots give none instead of reading outside the array.
    if (slot < 0 || slot >= SettingSlotCount)
        return std::nullopt;
    return values[static_cast<std::size_t>(slot)];
}

std::optional<QString> SettingValue(const ServerSettings& settings, const SettingEntry& entry)
{
    // List files are kept outside the slot array; any list entry not named "invite" maps to
    // muzzle.
    if (entry.kind == SettingKind::ListFile)
        return entry.name == QLatin1String("invite") ? settings.invite : settings.muzzle;
    return settings.value(entry.slot);
}

void SetSettingValue(ServerSettings& settings, const SettingEntry& entry, const QString& text)
{
    if (entry.kind == SettingKind::ListFile) {
        (entry.name == QLatin1String("invite") ? settings.invite : settings.muzzle) = text;
        return;
    }
    // Slots outside 1 to SettingSlotCount-1 are ignored.
    if (entry.slot > 0 && entry.slot < SettingSlotCount)
        settings.values[static_cast<std::size_t>(entry.slot)] = text;
}

Result<ServerSettings> ReadServerSettings(LoadedSettings& loaded, const SettingKeys& keys,
                                          const ServerContext& server)
{
    const LoadedValues found = LocateAllValues(loaded.RichTextBox1, loaded.RichTextBox2, keys);
    // The positions are stored before any value is checked, so a read that fails on a bad value
    // still leaves this load's positions.
    loaded.positions = found.positions;
    ServerSettings settings;
    settings.invite = loaded.invite.displayText();
    settings.muzzle = loaded.muzzle.displayText();

    for (const SettingEntry& entry : SettingTable()) {
        // Entries without a slot, such as the list files, were filled from the editors above.
        if (entry.slot < 1)
            continue;
        const std::optional<QString>& value = found.values[static_cast<std::size_t>(entry.slot)];
        if (!value)
            continue; // a key the file does not hold: its field stays as it was
        QString shown = *value;
        switch (entry.kind) {
        case SettingKind::Series:
            // The list shows the last entry of the code; none when the catalogue lacks it.
            for (qsizetype i = 0; i < loaded.SeriesCodes.size(); ++i) {
                if (loaded.SeriesCodes[i] == shown)
                    settings.seriesName = loaded.SeriesNames.value(i);
            }
            break;
        case SettingKind::Number:
            if (entry.slot == LatencySlot && LeadingNumber(shown) < LatencyFloor)
                shown = QString::number(LatencyFloor);
            break;
        case SettingKind::CheckBox: {
            // A check box text is rewritten in its canonical form; any text that is not a box
            // state stops the whole read with an error naming the file and key.
            const std::optional<BoxState> state = BoxStateFromText(shown);
            if (!state)
                return valueError(server, entry, shown, QStringLiteral("0, 1 or 2"));
            shown = BoxStateText(*state);
            break;
        }
        case SettingKind::OptionPair: {
            // An empty text, or one not starting with a digit, counts as 0; otherwise its leading
            // number must be 0 or 1, so "2" is refused.
            const std::int64_t choice = shown.isEmpty() || !shown[0].isDigit() ? 0 : LeadingNumber(shown);
            if (choice != 0 && choice != 1)
                return valueError(server, entry, shown, QStringLiteral("0 or 1"));
            shown = QString::number(choice);
            break;
        }
        case SettingKind::Password:
        case SettingKind::AddressText:
        case SettingKind::ListFile:
            break;
        }
        // For a series the slot keeps the code, while seriesName holds its catalogue name.
        settings.values[static_cast<std::size_t>(entry.slot)] = shown;
    }
    return settings;
}

QList<SettingWrite> SettingWrites(const ServerSettings& settings, const LoadedSettings& loaded,
                                  const ServerContext& server)
{
    QList<SettingWrite> writes;
    // Without a chosen series the file keeps the series it had.
    if (const std::optional<QString> series = settings.value(1))
        writes.append({1, *series});
    // A missing access password counts as empty, so that server gets the public player limit.
    const QString access = settings.value(3).value_or(QString());
    // The player limit follows the access password, so only where that password is written: a
    // field the load never filled decides nothing.
    if (loaded.positions.located(3) && loaded.positions.located(4))
        writes.append({2, access.isEmpty() ? server.maxPlayersPublic : server.maxPlayersPrivate});
    // Slots 3 and 4 are always in the list; a missing value is written as empty text.
    writes.append({3, access});
    writes.append({4, settings.value(4).value_or(QString())});
    for (const SettingEntry& entry : SettingTable()) {
        // Slots 1 to 4 were handled above. From slot 5 on, only entries whose key is marked saved
        // and that hold a value are written.
        if (entry.slot < 5 || !entry.key.saved)
            continue;
        if (const std::optional<QString> text = settings.value(entry.slot))
            writes.append({entry.slot, *text});
    }
    return writes;
}

std::optional<int> BlankRequiredPassword(const ServerSettings& settings, const ValuePositions& positions)
{
    // The boss password is written with the access password, and only where both were found.
    if (positions.located(3) && positions.located(4) && settings.value(4).value_or(QString()).isEmpty())
        return 4;
    // The boss password is checked before the admin one, so when both are blank slot 4 is
    // reported.
    if (positions.located(11) && settings.value(11).value_or(QString()).isEmpty())
        return 11;
    return std::nullopt;
}

ServerFiles LoadedFiles(const LoadedSettings& loaded)
{
    ServerFiles files;
    // The buffers' texts as loaded, before any replacement.
    files[ServerFile::Player] = FileBytesFromText(loaded.RichTextBox1.WholeText());
    files[ServerFile::Core] = FileBytesFromText(loaded.RichTextBox2.WholeText());
    files[ServerFile::Invite] = loaded.invite.loadedBytes();
    files[ServerFile::Muzzle] = loaded.muzzle.loadedBytes();
    return files;
}

ServerFiles PlannedFiles(const ServerSettings& settings, const LoadedSettings& loaded,
                         const SettingKeys& keys, const ServerContext& server)
{
    // Working on copies keeps the loaded buffers and their positions matched, so a later save
    // still applies to the texts the load found.
    TextBuffer player = loaded.RichTextBox1;
    TextBuffer core = loaded.RichTextBox2;
    const QList<SettingWrite> writes = SettingWrites(settings, loaded, server);
    ApplyReplacements(player, KeyBuffer::Player, keys, loaded.positions, writes);
    ApplyReplacements(core, KeyBuffer::Core, keys, loaded.positions, writes);
    ServerFiles files;
    files[ServerFile::Player] = FileBytesFromText(player.WholeText());
    files[ServerFile::Core] = FileBytesFromText(core.WholeText());
    files[ServerFile::Invite] = loaded.invite.bytesFor(settings.invite);
    files[ServerFile::Muzzle] = loaded.muzzle.bytesFor(settings.muzzle);
    return files;
}

} // namespace tollvex
