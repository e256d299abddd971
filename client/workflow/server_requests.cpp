/*
 * Each request is one "rename <old> <new>" command sent through RunFtpCommand on the control
 * channel. RequestOpen renames the wait flag and RequestClose renames the open flag.
 */
#include "server_requests.h"

#include "flag_files.h"

namespace tollvex {

Status RequestOpen(FtpChannel& control, const QString& serverNumber, const QString& seriesDisplayText)
{
    return RunFtpCommand(control, QStringLiteral("rename ") + WaitFlag(serverNumber) + QLatin1Char(' ') +
                                      StartFlag(serverNumber, seriesDisplayText));
}

Status RequestClose(FtpChannel& control, const QString& serverNumber)
{
    return RunFtpCommand(control, QStringLiteral("rename ") + OpenFlag(serverNumber) + QLatin1Char(' ') +
                                      CloseFlag(serverNumber));
}

} // namespace tollvex
