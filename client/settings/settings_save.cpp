// Saving the panel's values back into the server's files on its game host.
#include "server_settings.h"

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

// A folder that cannot be opened stops the save before `file`: put there, it would land in the
// folder the channel was in before.
Status enter(FtpChannel& channel, const QString& folder, const QString& file, const ServerContext& server)
{
    const Status entered = RunFtpCommand(channel, QStringLiteral("cd ") + folder);
    if (!entered)
        return notSent(server, file, entered);
    return {};
}

Status put(FtpChannel& channel, const QString& local, const QString& remote, const ServerContext& server)
{
    const Status sent =
        RunFtpCommand(channel, QStringLiteral("put ") + local + QLatin1Char(' ') + remote + QLatin1Char(' '));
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

    const auto run = [&]() -> Status {
        ApplyReplacements(loaded.RichTextBox1, KeyBuffer::Player, keys, loaded.positions,
                          playerWrites(panel, loaded, server));
        if (Status s = loaded.RichTextBox1.SaveFile(playerCopy); !s)
            return notWritten(playerCopy, s);
        if (Status s = enter(settingsChannel, QStringLiteral("/players/__brellick") + server.number,
                             QStringLiteral("player.ini"), server);
            !s)
            return s;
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
        if (Status s = enter(settingsChannel, QStringLiteral("/"), QStringLiteral("core.ini"), server); !s)
            return s;
        return put(settingsChannel, coreCopy, QStringLiteral("core.ini"), server);
    };
    const Status saved = run();
    // The positions no longer fit the edited texts: only a new load may save again.
    loaded.complete = false;
    for (const QString& copy : {playerCopy, coreCopy, inviteCopy, muzzleCopy})
        QFile::remove(copy);
    return saved;
}

} // namespace tollvex
