// Saving the panel's values back into the server's files on its game host.
#include "server_settings.h"

#include "client/history/save_recorder.h"
#include "common/ftp_channel.h"
#include "field_states.h"
#include "panel_controls.h"
#include "settings_fields.h"
#include "settings_panel.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace tollvex {

namespace {

// The text a slot's field gives the file.
std::optional<QString> fieldText(const SettingsPanel& panel, int slot)
{
    if (const QLineEdit* field = TextFieldOf(panel, slot))
        return field->text();
    if (const TriStateBox* box = BoxOf(panel, slot))
        return BoxStateText(box->state());
    if (const auto options = OptionsOf(panel, slot); options[0])
        return options[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    return std::nullopt;
}

QList<SettingWrite> playerWrites(const SettingsPanel& panel, const LoadedSettings& loaded,
                                 const ServerContext& server)
{
    QList<SettingWrite> writes;
    // Without a selected series the file keeps the series it had.
    const int series = panel.controls().ListSerie->currentIndex();
    if (series >= 0 && series < loaded.SeriesCodes.size())
        writes.append({1, loaded.SeriesCodes[series]});
    const QString access = panel.controls().Text_PWacess->text();
    // The player limit follows the access password, so only where that password is written:
    // a field the load never filled decides nothing.
    if (loaded.positions.located(3) && loaded.positions.located(4))
        writes.append({2, access.isEmpty() ? server.maxPlayersPublic : server.maxPlayersPrivate});
    writes.append({3, access});
    writes.append({4, panel.controls().Text_PWboss->text()});
    for (int slot = 5; slot <= 25; ++slot) {
        if (const std::optional<QString> text = fieldText(panel, slot))
            writes.append({slot, *text});
    }
    return writes;
}

QList<SettingWrite> coreWrites(const SettingsPanel& panel)
{
    QList<SettingWrite> writes;
    for (int slot = 29; slot <= 36; ++slot) {
        if (const std::optional<QString> text = fieldText(panel, slot))
            writes.append({slot, *text});
    }
    return writes;
}

Error notSent(const ServerContext& server, const QString& file, const Status& cause)
{
    return Error{
        QStringLiteral("Server QZ %1: %2 did not reach the game host, so the server was not asked to "
                       "start; files not yet sent were left as they were. %3")
            .arg(server.number, file, cause ? QString() : cause.error().message)
            .trimmed()};
}

Status put(FtpChannel& channel, const QString& local, const QString& remote, const ServerContext& server)
{
    const Status sent =
        RunFtpCommand(channel, QStringLiteral("put ") + local + QLatin1Char(' ') + remote + QLatin1Char(' '));
    if (server.history)
        server.history->fileSent(remote, local, sent);
    if (!sent)
        return notSent(server, remote, sent);
    return {};
}

Error notWritten(const QString& path, const Status& cause)
{
    return Error{QStringLiteral("The scratch copy %1 could not be written, so nothing was sent: %2")
                     .arg(path, cause.error().message)};
}

} // namespace

Status SaveServerSettings(FtpChannel& settingsChannel, SettingsPanel& panel, LoadedSettings& loaded,
                          const SettingKeys& keys, const ServerContext& server)
{
    // Neither password is ever sent blank, whatever the focus did before the save.
    if (BlankRequiredPassword(panel, loaded.positions))
        return Error{QStringLiteral("You cannot leave a blank password")};
    LockSettings(panel);
    if (!loaded.complete) {
        return Error{
            QStringLiteral("Server QZ %1: its settings were not loaded completely, so nothing was saved.")
                .arg(server.number)};
    }
    const QString playerCopy = server.tempDir + QStringLiteral("player.tmp");
    const QString coreCopy = server.tempDir + QStringLiteral("core.tmp");
    const QString inviteCopy = server.tempDir + QStringLiteral("invite.txt");
    const QString muzzleCopy = server.tempDir + QStringLiteral("muzzle.txt");
    if (server.history)
        server.history->begin(server.number, LoadedFiles(loaded));

    const auto run = [&]() -> Status {
        ApplyReplacements(loaded.RichTextBox1, KeyBuffer::Player, keys, loaded.positions,
                          playerWrites(panel, loaded, server));
        if (Status s = loaded.RichTextBox1.SaveFile(playerCopy); !s)
            return notWritten(playerCopy, s);
        RunFtpCommand(settingsChannel, QStringLiteral("cd /players/__brellick") + server.number);
        if (Status s = put(settingsChannel, playerCopy, QStringLiteral("player.ini"), server); !s)
            return s;

        ApplyReplacements(loaded.RichTextBox2, KeyBuffer::Core, keys, loaded.positions, coreWrites(panel));

        if (Status s = loaded.invite.save(inviteCopy, panel.controls().BoxInvite->toPlainText()); !s)
            return notWritten(inviteCopy, s);
        if (Status s = put(settingsChannel, inviteCopy, QStringLiteral("invite.txt"), server); !s)
            return s;
        if (Status s = loaded.muzzle.save(muzzleCopy, panel.controls().BoxMuzzle->toPlainText()); !s)
            return notWritten(muzzleCopy, s);
        if (Status s = put(settingsChannel, muzzleCopy, QStringLiteral("muzzle.txt"), server); !s)
            return s;

        if (Status s = loaded.RichTextBox2.SaveFile(coreCopy); !s)
            return notWritten(coreCopy, s);
        RunFtpCommand(settingsChannel, QStringLiteral("cd /"));
        return put(settingsChannel, coreCopy, QStringLiteral("core.ini"), server);
    };
    const Status saved = run();
    if (server.history)
        server.history->finish(saved);
    // The positions no longer fit the edited texts: only a new load may save again.
    loaded.complete = false;
    for (const QString& copy : {playerCopy, coreCopy, inviteCopy, muzzleCopy})
        QFile::remove(copy);
    return saved;
}

ServerFiles PlannedFiles(const SettingsPanel& panel, const LoadedSettings& loaded, const SettingKeys& keys,
                         const ServerContext& server)
{
    TextBuffer player = loaded.RichTextBox1;
    TextBuffer core = loaded.RichTextBox2;
    ApplyReplacements(player, KeyBuffer::Player, keys, loaded.positions, playerWrites(panel, loaded, server));
    ApplyReplacements(core, KeyBuffer::Core, keys, loaded.positions, coreWrites(panel));
    ServerFiles files;
    files[ServerFile::Player] = FileBytesFromText(player.WholeText());
    files[ServerFile::Core] = FileBytesFromText(core.WholeText());
    files[ServerFile::Invite] = loaded.invite.bytesFor(panel.controls().BoxInvite->toPlainText());
    files[ServerFile::Muzzle] = loaded.muzzle.bytesFor(panel.controls().BoxMuzzle->toPlainText());
    return files;
}

} // namespace tollvex
