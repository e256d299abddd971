/*
 * CliSession owns everything one run needs: the config, the user settings, the certificate trust,
 * two FTP channels and a scratch folder. The constructor prepares both channels against the same
 * trust object. start() must succeed before readDirectory(), because scratch() is empty until then
 * and the download path would be a bare file name. The destructor calls end(), so the scratch
 * folder goes away with the session.
 */
#include "cli_session.h"

#include "client/workflow/directory_download.h"
#include "client/workflow/server_access.h"

namespace tollvex {

CliSession::CliSession(const AppConfig& config)
    : m_config(config)
    , m_userSettings(config.userSettingsFile)
    // Nobody is asked: a certificate passes only when it verifies or was trusted before.
    , m_trust(config.caFile, config.pinned, &m_userSettings, nullptr)
{
    // Both channels take the address of m_trust. The header declares m_userSettings and m_trust
    // before the channels, so both are already constructed when their addresses are passed.
    PrepareChannel(m_control, m_config, &m_trust);
    PrepareChannel(m_settings, m_config, &m_trust);
}

CliSession::~CliSession()
{
    end();
}

void CliSession::end()
{
    // Resetting an already empty pointer does nothing, so end() followed by the destructor removes
    // the folder only once.
    m_scratch.reset(); // removes the folder
}

Status CliSession::start()
{
    Result<std::unique_ptr<ClientScratch>> scratch = ClientScratch::Create(m_config.scratchFolder);
    if (!scratch)
        return Error{scratch.error().message, ErrorKind::LocalFile};
    m_scratch = std::move(scratch).value();
    return {};
}

QString CliSession::scratch() const
{
    // Returns an empty string before start() or after end().
    return m_scratch ? m_scratch->path() + QLatin1Char('/') : QString();
}

Result<QList<ServerEntry>> CliSession::readDirectory()
{
    // The control channel is pointed at the directory site first, because the download uses that
    // channel.
    PointAtDirectorySite(m_control, m_config);
    const Result<DirectoryFile> read =
        DownloadServerDirectory(m_control, scratch() + QStringLiteral("qzdata.txt"), m_config.directory.host);
    if (!read)
        return read.error();
    // The version text is trimmed only for the message; the match check gets it unchanged.
    if (!DirectoryVersionMatches(read.value().version)) {
        return Error{QStringLiteral("This version of the Tollvex Client is out of date: the server directory "
                                    "is of version %1, this one reads %2. Start Tollvex_Client, which "
                                    "updates itself, or install the new package.")
                         .arg(read.value().version.trimmed())
                         .arg(RequiredDirectoryVersion),
                     ErrorKind::BadValue};
    }
    return read.value().servers;
}

} // namespace tollvex
