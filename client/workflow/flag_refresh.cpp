/*
 * Turns the control site's flag files into a server state. begin deletes old flag copies from the
 * scratch folder and starts the fetches. end waits for them to finish, reads which copies arrived,
 * and removes them. ReadServerFlags runs both in a single call. The remaining functions give the
 * texts for states and messages, and read or set the directory entry's close/start field.
 */
#include "flag_refresh.h"

#include "common/file_exists.h"
#include "flag_files.h"

#include <QFile>

namespace tollvex {

QString StateText(ServerState state)
{
    switch (state) {
    case ServerState::Closed:
        return QStringLiteral("Close");
    case ServerState::Open:
        return QStringLiteral("Open");
    case ServerState::Error:
        break;
    }
    // Error, and any value the switch does not name, gives "Error!".
    return QStringLiteral("Error!");
}

QString ServerProblemMessage()
{
    return QStringLiteral("Problem with server\r\nRetry or contact the admin");
}

QString OpenCloseDisabledMessage()
{
    return QStringLiteral("Close and Start function has been disabled");
}

FlagRefresh::FlagRefresh(FtpChannel& control, const QString& serverNumber, const QString& scratchFolder)
    : m_number(serverNumber)
    , m_scratch(scratchFolder)
    , m_fetch(control, serverNumber, scratchFolder)
{
}

Status FlagRefresh::begin()
{
    // Old copies would be read as flags of this refresh, so a failed delete stops the refresh
    // before any fetch.
    if (!DeleteMatchingFiles(m_scratch + QStringLiteral("*.flg"))) {
        return Error{QStringLiteral("Old flag copies in the scratch folder %1 could not be deleted, so the "
                                    "state of server QZ %2 cannot be read.")
                         .arg(m_scratch, m_number),
                     ErrorKind::LocalFile};
    }
    m_fetch.start();
    return {};
}

Result<FlagReading> FlagRefresh::end()
{
    m_fetch.finish();
    FlagReading reading;
    reading.waitFetch = m_fetch.waitFetch();
    const bool refused = m_fetch.refusedCertificate();
    // Each copy is there only when its flag was; the open flag counts only without a wait flag.
    reading.noFlag = FileExists(m_scratch + NoFlag());
    // The wait flag wins: with both copies present the state is Closed, and with neither the state
    // stays as FlagReading starts it.
    if (FileExists(m_scratch + WaitFlag(m_number)))
        reading.state = ServerState::Closed;
    else if (FileExists(m_scratch + OpenFlag(m_number)))
        reading.state = ServerState::Open;
    // Copies are removed before returning, so the next refresh starts from an empty set.
    for (const QString& flag : {NoFlag(), WaitFlag(m_number), OpenFlag(m_number)})
        QFile::remove(m_scratch + flag);
    // After a refused certificate the reading is dropped, and the error carries the wait fetch's
    // message.
    if (refused)
        return Error{reading.waitFetch.error().message, ErrorKind::CertificateRefused};
    return reading;
}

Result<FlagReading> ReadServerFlags(FtpChannel& control, const QString& serverNumber,
                                    const QString& scratchFolder)
{
    FlagRefresh refresh(control, serverNumber, scratchFolder);
    if (Status begun = refresh.begin(); !begun)
        return begun.error();
    return refresh.end();
}

bool OpenCloseDisabled(const ServerEntry& entry)
{
    // Only the exact lowercase "n" disables open and close.
    return entry.closeStartFlag == QLatin1String("n");
}

void DisableOpenClose(ServerEntry& entry)
{
    entry.closeStartFlag = QStringLiteral("n");
}

} // namespace tollvex
