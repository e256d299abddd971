#pragma once

#include "common/ftp_channel.h"

#include <QString>

namespace tollvex {

// Both sites of a server, logged in while its access code is typed, so the refresh after the
// code starts on ready connections. Nothing is fetched: the code has not been accepted yet.
// The channels must be idle (no refresh or command runs while the server list takes a choice).
void OpenServerSites(FtpChannel& control, FtpChannel& settings, const QString& controlUrl,
                     const QString& settingsUrl);

// Ends what OpenServerSites began when the code was not accepted: each connection is closed
// once its log-in has ended, so nothing stays open to a server the customer may not use.
void CloseServerSites(FtpChannel& control, FtpChannel& settings);

// Processes window events until the channel is idle (a log-in begun above has ended).
void WaitUntilIdle(FtpChannel& channel);

} // namespace tollvex
