// Saving the panel's values back into the server's files on its game host.
#include "server_settings.h"

#include "client/history/save_recorder.h"
#include "common/ftp_channel.h"
#include "field_states.h"
#include "panel_controls.h"
#include "settings_fields.h"
#include "settings_panel.h"

#include <QComboBox>
#include <QDir>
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

// The uploads of one save, and what they leave to tell.
class Uploads {
public:
    Uploads(FtpChannel& channel, const ServerContext& server)
        : m_channel(channel)
        , m_server(server)
    {
    }

    // Makes `folder` current before `file` is sent there, and puts back or clears what an
    // interrupted save left in it. A folder that cannot be opened stops the save: put there,
    // the file would land in the folder the channel was in before.
    Status enter(const QString& folder, const QString& file)
    {
        Status entered = RunFtpCommand(m_channel, QStringLiteral("cd ") + folder);
        if (entered)
            entered = RunFtpCommand(m_channel, QStringLiteral("tidy"));
        if (!entered)
            return notSent(m_server, file, entered);
        note();
        return {};
    }

    Status put(const QString& local, const QString& remote)
    {
        const Status sent = RunFtpCommand(m_channel, QStringLiteral("put ") + local + QLatin1Char(' ') +
                                                         remote + QLatin1Char(' '));
        if (m_server.history)
            m_server.history->fileSent(remote, local, sent);
        if (sent) {
            note();
            return {};
        }
        if (!m_channel.lastPutWroteInPlace())
            return notSent(m_server, remote, sent);
        // The file on the host may be cut: the text meant for it is kept beside this client's own
        // folder, where neither the next load's copies nor the end of the client remove it.
        const QString kept = QDir::cleanPath(m_server.tempDir + QStringLiteral("..")) +
                             QStringLiteral("/QZ%1-%2.unsent").arg(m_server.number, remote);
        QFile::remove(kept);
        const QString where = QFile::rename(local, kept) ? kept : local;
        m_kept = where;
        return Error{notSent(m_server, remote, sent).message +
                     QStringLiteral(" The text that was to be sent is kept in %1.").arg(where)};
    }

    QStringList notices() const { return m_notices; }
    QString keptCopy() const { return m_kept; }

private:
    void note()
    {
        const QString notice = m_channel.lastNotice();
        if (!notice.isEmpty() && !m_notices.contains(notice))
            m_notices << notice;
    }

    FtpChannel& m_channel;
    const ServerContext& m_server;
    QStringList m_notices;
    QString m_kept;
};

Error notWritten(const QString& path, const Status& cause)
{
    return Error{QStringLiteral("The scratch copy %1 could not be written, so nothing was sent: %2")
                     .arg(path, cause.error().message)};
}

} // namespace

Result<QStringList> SaveServerSettings(FtpChannel& settingsChannel, SettingsPanel& panel,
                                       LoadedSettings& loaded, const SettingKeys& keys,
                                       const ServerContext& server)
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
    Uploads uploads(settingsChannel, server);

    const auto run = [&]() -> Status {
        ApplyReplacements(loaded.RichTextBox1, KeyBuffer::Player, keys, loaded.positions,
                          playerWrites(panel, loaded, server));
        if (Status s = loaded.RichTextBox1.SaveFile(playerCopy); !s)
            return notWritten(playerCopy, s);
        if (Status s = uploads.enter(QStringLiteral("/players/__brellick") + server.number,
                                     QStringLiteral("player.ini"));
            !s)
            return s;
        if (Status s = uploads.put(playerCopy, QStringLiteral("player.ini")); !s)
            return s;

        ApplyReplacements(loaded.RichTextBox2, KeyBuffer::Core, keys, loaded.positions, coreWrites(panel));

        if (Status s = loaded.invite.save(inviteCopy, panel.controls().BoxInvite->toPlainText()); !s)
            return notWritten(inviteCopy, s);
        if (Status s = uploads.put(inviteCopy, QStringLiteral("invite.txt")); !s)
            return s;
        if (Status s = loaded.muzzle.save(muzzleCopy, panel.controls().BoxMuzzle->toPlainText()); !s)
            return notWritten(muzzleCopy, s);
        if (Status s = uploads.put(muzzleCopy, QStringLiteral("muzzle.txt")); !s)
            return s;

        if (Status s = loaded.RichTextBox2.SaveFile(coreCopy); !s)
            return notWritten(coreCopy, s);
        if (Status s = uploads.enter(QStringLiteral("/"), QStringLiteral("core.ini")); !s)
            return s;
        return uploads.put(coreCopy, QStringLiteral("core.ini"));
    };
    const Status saved = run();
    if (server.history)
        server.history->finish(saved);
    // The positions no longer fit the edited texts: only a new load may save again.
    loaded.complete = false;
    for (const QString& copy : {playerCopy, coreCopy, inviteCopy, muzzleCopy}) {
        if (copy != uploads.keptCopy())
            QFile::remove(copy);
    }
    if (!saved)
        return saved.error();
    return uploads.notices();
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
