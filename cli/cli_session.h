#pragma once

#include "client/settings/setting_keys.h"
#include "client/workflow/server_directory.h"
#include "common/app_config.h"
#include "common/certificate_trust.h"
#include "common/ftp_channel.h"
#include "platform/scratch_folder.h"
#include "platform/user_settings.h"

#include <QString>

#include <memory>

namespace tollvex {

// What one run of `tollvex` works with: the settings, the two channels (control and settings,
// as the client's), the certificates trusted without asking anyone (verified, ca_file, pinned,
// "Trust always"), and a scratch folder of its own, removed when the session ends.
class CliSession {
public:
    explicit CliSession(const AppConfig& config);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Makes the scratch folder.
    Status start();
    // Removes the scratch folder now, for a process about to end without unwinding.
    void end();

    // The directory's servers, in file order. A directory of another format version is an
    // error: only the client updates itself.
    Result<QList<ServerEntry>> readDirectory();

    const AppConfig& config() const { return m_config; }
    FtpChannel& control() { return m_control; }
    FtpChannel& settings() { return m_settings; }
    const SettingKeys& keys() const { return m_keys; }
    // The scratch folder with a trailing separator.
    QString scratch() const;

private:
    AppConfig m_config;
    UserSettings m_userSettings;
    CertificateTrust m_trust;
    FtpChannel m_control;
    FtpChannel m_settings;
    const SettingKeys m_keys;
    std::unique_ptr<ClientScratch> m_scratch;
};

} // namespace tollvex
