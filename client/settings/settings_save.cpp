// Saving a server's settings back into its files on its game host.
#include "server_settings.h"

#include "client/history/save_recorder.h"
#include "common/ftp_channel.h"

#include <QDir>
#include <QFile>

namespace tollvex {

namespace {

Error notSent(const ServerContext& server, const QString& file, const Status& cause, ErrorKind kind)
{
    return Error{
        QStringLiteral("Server QZ %1: %2 did not reach the game host, so the server was not asked to "
                       "start; files not yet sent were left as they were. %3")
            .arg(server.number, file, cause ? QString() : cause.error().message)
            .trimmed(),
        kind};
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
            return notSent(m_server, file, entered, entered.error().kind);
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
            return notSent(m_server, remote, sent, ErrorKind::TransferFailed);
        // The file on the host may be cut: the text meant for it is kept beside this client's own
        // folder, where neither the next load's copies nor the end of the client remove it.
        const QString kept = QDir::cleanPath(m_server.tempDir + QStringLiteral("..")) +
                             QStringLiteral("/QZ%1-%2.unsent").arg(m_server.number, remote);
        QFile::remove(kept);
        const QString where = QFile::rename(local, kept) ? kept : local;
        m_kept = where;
        return Error{notSent(m_server, remote, sent, ErrorKind::TransferFailed).message +
                         QStringLiteral(" The text that was to be sent is kept in %1.").arg(where),
                     ErrorKind::TransferFailed};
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
                     .arg(path, cause.error().message),
                 ErrorKind::LocalFile};
}

} // namespace

Result<QStringList> SaveServerSettings(FtpChannel& settingsChannel, const ServerSettings& settings,
                                       LoadedSettings& loaded, const SettingKeys& keys,
                                       const ServerContext& server)
{
    // Neither password is ever sent blank, whatever the focus did before the save.
    if (BlankRequiredPassword(settings, loaded.positions))
        return Error{QStringLiteral("You cannot leave a blank password"), ErrorKind::BadValue};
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
    const QList<SettingWrite> writes = SettingWrites(settings, loaded, server);

    const auto run = [&]() -> Status {
        ApplyReplacements(loaded.RichTextBox1, KeyBuffer::Player, keys, loaded.positions, writes);
        if (Status s = loaded.RichTextBox1.SaveFile(playerCopy); !s)
            return notWritten(playerCopy, s);
        if (Status s = uploads.enter(QStringLiteral("/players/__brellick") + server.number,
                                     QStringLiteral("player.ini"));
            !s)
            return s;
        if (Status s = uploads.put(playerCopy, QStringLiteral("player.ini")); !s)
            return s;

        ApplyReplacements(loaded.RichTextBox2, KeyBuffer::Core, keys, loaded.positions, writes);

        if (Status s = loaded.invite.save(inviteCopy, settings.invite); !s)
            return notWritten(inviteCopy, s);
        if (Status s = uploads.put(inviteCopy, QStringLiteral("invite.txt")); !s)
            return s;
        if (Status s = loaded.muzzle.save(muzzleCopy, settings.muzzle); !s)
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

} // namespace tollvex
