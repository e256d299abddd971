/*
 * Sets up an FtpChannel in two steps: PrepareChannel applies the settings both channels share,
 * then PointAtDirectorySite, or PointAtServerSites once UnlockServer has accepted the code,
 * chooses the site. UnlockServer is the only step here that changes a ServerEntry.
 */
#include "server_access.h"

namespace tollvex {

void PrepareChannel(FtpChannel& channel, const AppConfig& config, CertificateTrust* trust)
{
    channel.setRequestTimeout(config.transferTimeoutSeconds);
    channel.setTlsMode(config.tls);
    channel.setCertificateTrust(trust);
    channel.setDownloadLimit(ConfigurationFileLimit);
}

void PointAtDirectorySite(FtpChannel& channel, const AppConfig& config)
{
    channel.setUrl(config.directory.host);
    channel.setProtocol(FtpChannel::Protocol::Ftp);
    channel.setAccessType(0);
    channel.setRemotePort(config.directory.port);
    channel.setUserName(config.directory.user);
    channel.setPassword(config.directory.password);
}

Status UnlockServer(ServerEntry& entry, const QString& typed)
{
    // An exact QString comparison: "Ab1" typed for the code "ab1" fails, and an empty code matches
    // only empty typed text.
    if (typed != entry.accessCode)
        return Error{QStringLiteral("Sorry, bad access code for this server"), ErrorKind::AccessCodeWrong};
    entry.unlocked = true;
    return {};
}

void PointAtServerSites(const ServerEntry& entry, FtpChannel& control, FtpChannel& settings)
{
    control.setUrl(entry.controlUrl);
    settings.setUrl(entry.settingsUrl);
}

QString ServerNumberText(const ServerEntry& entry)
{
    return QString::number(entry.number);
}

} // namespace tollvex
