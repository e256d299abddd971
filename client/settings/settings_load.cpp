// Loading a server's settings from its game host.
#include "server_settings.h"

#include "common/ftp_channel.h"
#include "platform/message_boxes.h"
#include "series_catalogue.h"

#include <QFile>

namespace tollvex {

namespace {

constexpr int ListingChunk = 1024;

QString serverName(const ServerContext& server)
{
    return QStringLiteral("Server QZ %1").arg(server.number);
}

Error fileError(const ServerContext& server, const QString& file, const QString& what, ErrorKind kind)
{
    return Error{QStringLiteral("%1: the file %2 on the game host %3.").arg(serverName(server), file, what),
                 kind};
}

Error notRead(const ServerContext& server, const QString& what, const Error& cause)
{
    return Error{QStringLiteral("%1: %2 could not be read from the game host. %3")
                     .arg(serverName(server), what, cause.message),
                 cause.kind};
}

// Makes `folder` the settings channel's current folder before `what` is read from it. A folder
// that cannot be opened ends the load: read from the folder the channel was in before, the
// files would be another folder's.
Status enter(FtpChannel& channel, const QString& folder, const QString& what, const ServerContext& server)
{
    const Status entered = RunFtpCommand(channel, QStringLiteral("cd ") + folder);
    if (entered)
        return {};
    return notRead(server, what, entered.error());
}

// Puts back an old file that an interrupted save left aside in the current folder, and
// removes what such a save left over, before the folder's files are read; a file put back is
// told once, when it happens.
Status tidy(FtpChannel& channel, const QString& what, const ServerContext& server, MessageBoxes& boxes)
{
    const Status tidied = RunFtpCommand(channel, QStringLiteral("tidy"));
    if (!tidied)
        return notRead(server, what, tidied.error());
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
        return Error{QStringLiteral("The old scratch copy %1 could not be deleted.").arg(local),
                     ErrorKind::LocalFile};
    const Status got = RunFtpCommand(channel, QStringLiteral("get ") + remote + QLatin1Char(' ') + local);
    if (QFile::exists(local))
        return {};
    QString cause = got ? QString() : got.error().message;
    while (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return fileError(server, remote,
                     cause.isEmpty() ? QStringLiteral("could not be downloaded")
                                     : QStringLiteral("could not be downloaded (%1)").arg(cause),
                     ErrorKind::FileMissing);
}

Status loadInto(TextBuffer& buffer, const QString& local, const ServerContext& server, const QString& remote)
{
    buffer.Clear();
    if (!QFile::exists(local))
        return fileError(server, remote, QStringLiteral("could not be downloaded"), ErrorKind::FileMissing);
    const Status read = buffer.LoadFile(local);
    QFile::remove(local);
    if (!read) {
        return fileError(server, remote, QStringLiteral("could not be read: ") + read.error().message,
                         ErrorKind::LocalFile);
    }
    return {};
}

Status loadList(ListFileText& list, const QString& local, const ServerContext& server, const QString& remote)
{
    list.clear();
    if (!QFile::exists(local))
        return fileError(server, remote, QStringLiteral("could not be downloaded"), ErrorKind::FileMissing);
    const Status read = list.load(local);
    QFile::remove(local);
    if (!read) {
        return fileError(server, remote, QStringLiteral("could not be read: ") + read.error().message,
                         ErrorKind::LocalFile);
    }
    return {};
}

} // namespace

Result<QList<SeriesEntry>> BuildSeriesCatalogue(FtpChannel& settingsChannel, LoadedSettings& loaded,
                                                ListingState& listing, const ServerContext& server)
{
    const QString what = QStringLiteral("the series folders");
    if (Status s = enter(settingsChannel, QStringLiteral("/series/"), what, server); !s)
        return s.error();
    listing.ListingCapture = true;
    const Status listed = RunFtpCommand(settingsChannel, QStringLiteral("dir"));
    listing.ListingCapture = false;
    // A listing that did not arrive would leave the series of the server shown before.
    if (!listed)
        return notRead(server, what, listed.error());

    const QList<SeriesEntry> entries = ParseSeriesListing(listing.ListingBuffer.left(ListingChunk));
    loaded.SeriesCodes.clear();
    loaded.SeriesNames.clear();
    for (const SeriesEntry& entry : entries) {
        loaded.SeriesCodes.append(entry.code);
        loaded.SeriesNames.append(entry.displayText);
    }
    return entries;
}

Result<ServerSettings> LoadServerSettings(FtpChannel& settingsChannel, LoadedSettings& loaded,
                                          ListingState& listing, const SettingKeys& keys,
                                          const ServerContext& server, MessageBoxes& boxes)
{
    loaded.complete = false;
    const QString coreCopy = server.tempDir + QStringLiteral("core.tmp");
    const QString playerCopy = server.tempDir + QStringLiteral("player.tmp");
    const QString inviteCopy = server.tempDir + QStringLiteral("invite.txt");
    const QString muzzleCopy = server.tempDir + QStringLiteral("muzzle.txt");

    const auto run = [&]() -> Result<ServerSettings> {
        if (Status s = enter(settingsChannel, QStringLiteral("/"), QStringLiteral("core.ini"), server); !s)
            return s.error();
        if (Status s = tidy(settingsChannel, QStringLiteral("core.ini"), server, boxes); !s)
            return s.error();
        if (Status s = fetch(settingsChannel, QStringLiteral("core.ini"), coreCopy, server); !s)
            return s.error();
        if (const auto catalogue = BuildSeriesCatalogue(settingsChannel, loaded, listing, server); !catalogue)
            return catalogue.error();
        if (Status s = enter(settingsChannel, QStringLiteral("/players/__brellick") + server.number,
                             QStringLiteral("player.ini"), server);
            !s)
            return s.error();
        if (Status s = tidy(settingsChannel, QStringLiteral("player.ini"), server, boxes); !s)
            return s.error();
        if (Status s = fetch(settingsChannel, QStringLiteral("player.ini"), playerCopy, server); !s)
            return s.error();
        if (Status s = fetch(settingsChannel, QStringLiteral("invite.txt"), inviteCopy, server); !s)
            return s.error();
        if (Status s = loadList(loaded.invite, inviteCopy, server, QStringLiteral("invite.txt")); !s)
            return s.error();
        if (Status s = fetch(settingsChannel, QStringLiteral("muzzle.txt"), muzzleCopy, server); !s)
            return s.error();
        if (Status s = loadList(loaded.muzzle, muzzleCopy, server, QStringLiteral("muzzle.txt")); !s)
            return s.error();

        if (Status s = loadInto(loaded.RichTextBox1, playerCopy, server, QStringLiteral("player.ini")); !s)
            return s.error();
        if (loaded.RichTextBox1.WholeText().isEmpty()) {
            if (Status s = fetch(settingsChannel, QStringLiteral("playerback.ini"), playerCopy, server); !s)
                return s.error();
            if (Status s =
                    loadInto(loaded.RichTextBox1, playerCopy, server, QStringLiteral("playerback.ini"));
                !s)
                return s.error();
            boxes.show({QStringLiteral("A backup of your player.ini file was loaded"),
                        QStringLiteral("Caution"), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
        }
        if (Status s = loadInto(loaded.RichTextBox2, coreCopy, server, QStringLiteral("core.ini")); !s)
            return s.error();
        return ReadServerSettings(loaded, keys, server);
    };

    Result<ServerSettings> settings = run();
    if (!settings) {
        // A load that stops early leaves no copy of what it had fetched so far.
        for (const QString& copy : {coreCopy, playerCopy, inviteCopy, muzzleCopy})
            QFile::remove(copy);
        return settings;
    }
    loaded.complete = true;
    return settings;
}

} // namespace tollvex
