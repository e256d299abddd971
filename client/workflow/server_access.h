#pragma once

#include "common/app_config.h"
#include "common/certificate_trust.h"
#include "common/ftp_channel.h"
#include "server_directory.h"

#include <QString>

namespace tollvex {

// The directory, a flag, player.ini or core.ini is a few kilobytes; a download far beyond any
// of them comes from a server that does not stop sending.
constexpr qint64 ConfigurationFileLimit = 16 * 1024 * 1024;

// What both channels of a front end share: the time-out, TLS, the trust beyond the system's
// authorities (which must outlive the channel) and the download cap.
void PrepareChannel(FtpChannel& channel, const AppConfig& config, CertificateTrust* trust);

// Points the channel at the directory site with the directory account.
void PointAtDirectorySite(FtpChannel& channel, const AppConfig& config);

// Unlocks the server when `typed` is its access code, character for character (case counts,
// nothing is trimmed). A wrong code is an AccessCodeWrong error in the window's words.
Status UnlockServer(ServerEntry& entry, const QString& typed);

// Points the control channel at the server's control site (its flag files) and the settings
// channel at its game host. Only for a server unlocked by its code.
void PointAtServerSites(const ServerEntry& entry, FtpChannel& control, FtpChannel& settings);

// The server's number as the flag names, folders and captions carry it: "12", "-3".
QString ServerNumberText(const ServerEntry& entry);

} // namespace tollvex
