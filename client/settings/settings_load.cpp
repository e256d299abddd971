// Loading a server's settings from its game host into the panel.
#include "server_settings.h"

#include "common/ftp_channel.h"
#include "field_states.h"
#include "input_rules.h"
#include "panel_controls.h"
#include "platform/message_boxes.h"
#include "series_catalogue.h"
#include "settings_fields.h"
#include "settings_panel.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace tollvex {

namespace {

constexpr int ListingChunk = 1024;
constexpr int LatencyFloor = 100;

QString serverName(const ServerContext& server)
{
    return QStringLiteral("Server QZ %1").arg(server.number);
}

Error fileError(const ServerContext& server, const QString& file, const QString& what)
{
    return Error{QStringLiteral("%1: the file %2 on the game host %3.").arg(serverName(server), file, what)};
}

Error valueError(const ServerContext& server, int slot, const SettingKeys& keys, const QString& value,
                 const QString& expected)
{
    const QString file =
        keys[slot].buffer == KeyBuffer::Player ? QStringLiteral("player.ini") : QStringLiteral("core.ini");
    QString shown = value.left(20);
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return Error{QStringLiteral("%1: the file %2 on the game host holds \"%3\" for the key %4, where %5 is "
                                "expected. Nothing was changed; correct the file or contact the admin.")
                     .arg(serverName(server), file, shown, KeyNameForMessages(keys[slot].text), expected)};
}

// Makes `folder` the settings channel's current folder before `what` is read from it. A folder
// that cannot be opened ends the load: read from the folder the channel was in before, the
// files would be another folder's.
Status enter(FtpChannel& channel, const QString& folder, const QString& what, const ServerContext& server)
{
    const Status entered = RunFtpCommand(channel, QStringLiteral("cd ") + folder);
    if (entered)
        return {};
    return Error{QStringLiteral("%1: %2 could not be read from the game host. %3")
                     .arg(serverName(server), what, entered.error().message)};
}

// Puts back an old file that an interrupted save left aside in the current folder, and
// removes what such a save left over, before the folder's files are read; a file put back is
// told once, when it happens.
Status tidy(FtpChannel& channel, const QString& what, const ServerContext& server, MessageBoxes& boxes)
{
    const Status tidied = RunFtpCommand(channel, QStringLiteral("tidy"));
    if (!tidied) {
        return Error{QStringLiteral("%1: %2 could not be read from the game host. %3")
                         .arg(serverName(server), what, tidied.error().message)};
    }
    if (const QString notice = channel.lastNotice(); !notice.isEmpty()) {
        boxes.show({serverName(server) + QStringLiteral(": ") + notice, QStringLiteral("Caution"),
                    MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
    }
    return {};
}

// Downloads one file into the scratch folder. A copy left by an earlier run is deleted
// first, so only this download can make the copy exist. A download that left no copy ends
// the load at once: the steps behind it would wait on the same broken site, a time-out each,
// and the customer is told about the first file that failed and why.
Status fetch(FtpChannel& channel, const QString& remote, const QString& local, const ServerContext& server)
{
    if (QFile::exists(local) && !QFile::remove(local))
        return Error{QStringLiteral("The old scratch copy %1 could not be deleted.").arg(local)};
    const Status got = RunFtpCommand(channel, QStringLiteral("get ") + remote + QLatin1Char(' ') + local);
    if (QFile::exists(local))
        return {};
    QString cause = got ? QString() : got.error().message;
    while (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return fileError(server, remote,
                     cause.isEmpty() ? QStringLiteral("could not be downloaded")
                                     : QStringLiteral("could not be downloaded (%1)").arg(cause));
}

Status loadInto(TextBuffer& buffer, const QString& local, const ServerContext& server, const QString& remote)
{
    buffer.Clear();
    if (!QFile::exists(local))
        return fileError(server, remote, QStringLiteral("could not be downloaded"));
    const Status read = buffer.LoadFile(local);
    QFile::remove(local);
    if (!read)
        return fileError(server, remote, QStringLiteral("could not be read: ") + read.error().message);
    return {};
}

Status loadList(ListFileText& list, QPlainTextEdit* editor, const QString& local, const ServerContext& server,
                const QString& remote)
{
    list.clear();
    editor->clear();
    if (!QFile::exists(local))
        return fileError(server, remote, QStringLiteral("could not be downloaded"));
    const Status read = list.load(local);
    QFile::remove(local);
    if (!read)
        return fileError(server, remote, QStringLiteral("could not be read: ") + read.error().message);
    editor->setPlainText(list.displayText());
    return {};
}

// A check box takes the state the text gives: "0", "1" or "2".
std::optional<BoxState> boxStateOf(const QString& text)
{
    if (text.size() != 1 || !text[0].isDigit())
        return std::nullopt;
    return BoxStateFromNumber(text[0].digitValue());
}

Status showValues(SettingsPanel& panel, LoadedSettings& loaded, const SettingKeys& keys,
                  const ServerContext& server)
{
    const LoadedValues found = LocateAllValues(loaded.RichTextBox1, loaded.RichTextBox2, keys);
    loaded.positions = found.positions;
    const SettingsControls& c = panel.controls();

    for (int slot = 1; slot <= 36; ++slot) {
        // The latency field follows its box right after the box took its state (slot 5), also
        // when that state did not change and so ran no click.
        if (slot == 6)
            ApplyLatencyRule(panel);
        const std::optional<QString>& value = found.values[static_cast<std::size_t>(slot)];
        if (!value)
            continue; // a key the file does not hold: its field stays as cleared
        if (slot == 1) {
            for (int i = 0; i < loaded.SeriesCodes.size(); ++i) {
                if (loaded.SeriesCodes[i] == *value)
                    c.ListSerie->setCurrentIndex(i);
            }
        } else if (QLineEdit* field = TextFieldOf(panel, slot)) {
            field->setText(*value);
            if (slot == 6 && LeadingNumber(field->text()) < LatencyFloor)
                field->setText(QString::number(LatencyFloor));
        } else if (TriStateBox* box = BoxOf(panel, slot)) {
            const std::optional<BoxState> state = boxStateOf(*value);
            if (!state)
                return valueError(server, slot, keys, *value, QStringLiteral("0, 1 or 2"));
            box->setState(*state);
        } else if (const auto options = OptionsOf(panel, slot); options[0]) {
            const std::int64_t choice =
                value->isEmpty() || !(*value)[0].isDigit() ? 0 : LeadingNumber(*value);
            if (choice != 0 && choice != 1)
                return valueError(server, slot, keys, *value, QStringLiteral("0 or 1"));
            options[static_cast<std::size_t>(choice)]->setChecked(true);
        } else if (slot == 26) {
            panel.setServerName(*value);
        } else if (slot == 27) {
            panel.setServerAddr(*value);
        } else if (slot == 28) {
            panel.setServerPort(*value);
        }
    }
    return {};
}

} // namespace

Status BuildSeriesCatalogue(FtpChannel& settingsChannel, SettingsPanel& panel, LoadedSettings& loaded,
                            ListingState& listing, const ServerContext& server)
{
    const QString what = QStringLiteral("the series folders");
    if (Status s = enter(settingsChannel, QStringLiteral("/series/"), what, server); !s)
        return s;
    listing.ListingCapture = true;
    const Status listed = RunFtpCommand(settingsChannel, QStringLiteral("dir"));
    listing.ListingCapture = false;
    // A listing that did not arrive would leave the series of the server shown before.
    if (!listed) {
        return Error{QStringLiteral("%1: %2 could not be read from the game host. %3")
                         .arg(serverName(server), what, listed.error().message)};
    }

    QComboBox* list = panel.controls().ListSerie;
    list->clear();
    loaded.SeriesCodes.clear();
    for (const SeriesEntry& entry : ParseSeriesListing(listing.ListingBuffer.left(ListingChunk))) {
        list->addItem(entry.displayText);
        loaded.SeriesCodes.append(entry.code);
    }
    list->setCurrentIndex(-1);
    return {};
}

Status LoadServerSettings(FtpChannel& settingsChannel, SettingsPanel& panel, LoadedSettings& loaded,
                          ListingState& listing, const SettingKeys& keys, const ServerContext& server,
                          MessageBoxes& boxes)
{
    LockSettings(panel);
    loaded.complete = false;
    panel.clearAddressTexts(); // a file without them must not show the last server's address
    const QString coreCopy = server.tempDir + QStringLiteral("core.tmp");
    const QString playerCopy = server.tempDir + QStringLiteral("player.tmp");
    const QString inviteCopy = server.tempDir + QStringLiteral("invite.txt");
    const QString muzzleCopy = server.tempDir + QStringLiteral("muzzle.txt");

    const auto failed = [&](const Error& error) -> Status {
        LockSettings(panel);
        panel.clearAddressTexts();
        panel.controls().TextIP->clear();
        // A load that stops early leaves no copy of what it had fetched so far.
        for (const QString& copy : {coreCopy, playerCopy, inviteCopy, muzzleCopy})
            QFile::remove(copy);
        return error;
    };

    if (Status s = enter(settingsChannel, QStringLiteral("/"), QStringLiteral("core.ini"), server); !s)
        return failed(s.error());
    if (Status s = tidy(settingsChannel, QStringLiteral("core.ini"), server, boxes); !s)
        return failed(s.error());
    if (Status s = fetch(settingsChannel, QStringLiteral("core.ini"), coreCopy, server); !s)
        return failed(s.error());
    if (Status s = BuildSeriesCatalogue(settingsChannel, panel, loaded, listing, server); !s)
        return failed(s.error());
    if (Status s = enter(settingsChannel, QStringLiteral("/players/__brellick") + server.number,
                         QStringLiteral("player.ini"), server);
        !s)
        return failed(s.error());
    if (Status s = tidy(settingsChannel, QStringLiteral("player.ini"), server, boxes); !s)
        return failed(s.error());
    if (Status s = fetch(settingsChannel, QStringLiteral("player.ini"), playerCopy, server); !s)
        return failed(s.error());
    if (Status s = fetch(settingsChannel, QStringLiteral("invite.txt"), inviteCopy, server); !s)
        return failed(s.error());
    if (Status s = loadList(loaded.invite, panel.controls().BoxInvite, inviteCopy, server,
                            QStringLiteral("invite.txt"));
        !s)
        return failed(s.error());
    if (Status s = fetch(settingsChannel, QStringLiteral("muzzle.txt"), muzzleCopy, server); !s)
        return failed(s.error());
    if (Status s = loadList(loaded.muzzle, panel.controls().BoxMuzzle, muzzleCopy, server,
                            QStringLiteral("muzzle.txt"));
        !s)
        return failed(s.error());

    UnlockSettings(panel);

    if (Status s = loadInto(loaded.RichTextBox1, playerCopy, server, QStringLiteral("player.ini")); !s)
        return failed(s.error());
    if (loaded.RichTextBox1.WholeText().isEmpty()) {
        if (Status s = fetch(settingsChannel, QStringLiteral("playerback.ini"), playerCopy, server); !s)
            return failed(s.error());
        if (Status s = loadInto(loaded.RichTextBox1, playerCopy, server, QStringLiteral("playerback.ini"));
            !s)
            return failed(s.error());
        boxes.show({QStringLiteral("A backup of your player.ini file was loaded"), QStringLiteral("Caution"),
                    MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
    }
    if (Status s = loadInto(loaded.RichTextBox2, coreCopy, server, QStringLiteral("core.ini")); !s)
        return failed(s.error());

    if (Status s = showValues(panel, loaded, keys, server); !s)
        return failed(s.error());
    loaded.complete = true;
    return {};
}

} // namespace tollvex
