#pragma once

#include "common/ftp_channel.h"
#include "control_flags.h"
#include "server_directory.h"

#include <QString>

namespace tollvex {

// What the flag files on a server's control site say: closed (a wait flag, which wins over
// an open flag), open, or neither, which is an error of the hosting side or of the site.
enum class ServerState { Closed, Open, Error };

// "Close", "Open", "Error!": the state as the window shows it.
QString StateText(ServerState state);

// What the customer is told when the flags show no state (two lines, CR LF between).
QString ServerProblemMessage();

// What the customer is told when "no.flg" is on the control site.
QString OpenCloseDisabledMessage();

struct FlagReading {
    ServerState state = ServerState::Error;
    // "no.flg" was there: opening and closing are disabled on this site.
    bool noFlag = false;
    // How the wait flag's fetch ended. With no state to show, an error other than a missing
    // file says why (the site could not be reached, the log-in was refused).
    Status waitFetch;
};

// One reading of a server's flags on the control channel. Between begin() and end() the
// other channel may be used (the settings load); the control channel must not be.
class FlagRefresh {
public:
    FlagRefresh(FtpChannel& control, const QString& serverNumber, const QString& scratchFolder);

    // Deletes the flag copies of an earlier reading, so none can stand for this one's flags,
    // and starts the fetches.
    Status begin();
    // Waits for the fetches, then reads and removes the copies. An error when the control
    // site's certificate was refused: then no state can be read.
    Result<FlagReading> end();

private:
    QString m_number;
    QString m_scratch;
    ControlFlagFetch m_fetch;
};

// begin() and end() in one go, for a caller with nothing to do meanwhile.
Result<FlagReading> ReadServerFlags(FtpChannel& control, const QString& serverNumber,
                                    const QString& scratchFolder);

// True when the directory or an earlier reading ("no.flg") has disabled opening and closing.
bool OpenCloseDisabled(const ServerEntry& entry);
// What a reading that found "no.flg" leaves: disabled until the directory is read again.
void DisableOpenClose(ServerEntry& entry);

} // namespace tollvex
