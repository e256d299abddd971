// Reading the server directory at start-up, and the hand-over to the updater when this
// client is too old for it.
#include "main_window.h"

#include "common/file_exists.h"
#include "common/program_download.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

namespace tollvex {

Status Form1::LoadServerDirectory()
{
    const QString localCopy = m_state.TempDir + QStringLiteral("qzdata.txt");
    // From another folder the get could fetch some other qzdata.txt.
    if (const Status entered = RunFtpCommand(m_inet1, QStringLiteral("cd /privateftp/qzdata/")); !entered)
        return Error{QStringLiteral("The server directory qzdata.txt could not be read. %1")
                         .arg(entered.error().message)};
    const Status download = RunFtpCommand(m_inet1, QStringLiteral("get qzdata.txt ") + localCopy);

    QFile file(localCopy);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!download)
            return Error{
                QStringLiteral("The server directory could not be read. %1").arg(download.error().message)};
        return Error{QStringLiteral("The server directory qzdata.txt could not be downloaded from %1.")
                         .arg(m_services.config.directory.host)};
    }
    const QByteArray text = file.readAll();
    file.close();

    const Result<DirectoryFile> read = ReadServerDirectory(text);
    if (!read)
        return read.error(); // the copy stays until the next start-up, for a look at what went wrong

    if (!DirectoryVersionMatches(read.value().version)) {
        QFile::remove(localCopy);
        handOverToUpdater();
        return {};
    }

    const auto& servers = read.value().servers;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        m_listQZ->addItem(ServerListItem(servers[i].number));
        ServerEntry& slot = m_directory[static_cast<std::size_t>(m_listQZ->count() - 1)];
        slot = servers[i];
        slot.unlocked = false;
    }
    m_listQZ->setCurrentIndex(-1);
    QFile::remove(localCopy);
    return {};
}

void Form1::handOverToUpdater()
{
    const QString updater = ProgramPath(m_services.programFolder, QStringLiteral("updater"));
    // The control channel is still in the directory folder, which also holds the updater; a
    // program is no configuration file, and its check is the download's own.
    m_inet1.setDownloadLimit(0);
    const Status fetched =
        DownloadProgram(m_inet1, QStringLiteral("updater.exe"), updater, m_services.config);
    // The download has ended either way; a close that fails only finds the connection gone already.
    (void)RunFtpCommand(m_inet1, QStringLiteral("close"));
    if (!fetched) {
        m_services.boxes->show(
            {QStringLiteral("This version of the Tollvex Client is out of date, and the update "
                            "could not be fetched. %1")
                 .arg(fetched.error().message),
             QStringLiteral("Tollvex Client Updater"), MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
        endClient();
        return;
    }
    m_services.boxes->show({QStringLiteral("YOU HAVE A OLD VERSION, PRESS  OK  AND WAIT FOR FOR AUTO-UPDATE"),
                            QStringLiteral("Tollvex Client Updater"), MessageBoxes::Icon::Information,
                            MessageBoxes::Buttons::Ok});
    const Status started =
        m_services.startProgram(updater, {}, WindowStyle::MinimizedWithFocus, Priority::Low);
    if (!started) {
        m_services.boxes->show({started.error().message, QStringLiteral("Tollvex Client Updater"),
                                MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
    }
    endClient();
}

} // namespace tollvex
