#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tollvex {

enum class TlsMode { Off, Try, Require };

// One FTP site of the hosting service and the account the programs use there.
struct SiteAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

// A public key the settings file pins for one site: connections to hostPort ("host:port", the
// host in lower case) must present it. `pin` is "sha256//<base64>".
struct PinnedKey {
    QString hostPort;
    QString pin;
};

// The settings of both programs, read from Tollvex.conf. Every field has a default, so a
// missing file means all defaults.
struct AppConfig {
    SiteAccount directory{QStringLiteral("directory.tollvex.net"), 21, QStringLiteral("qzdata"),
                          QStringLiteral("pqw7mzn2tbx5hrc4vfy6dua")};
    SiteAccount download{QStringLiteral("download.tollvex.net"), 21, QStringLiteral("qzcustomer"),
                         QStringLiteral("mowlip")};
    int transferTimeoutSeconds = 60;
    TlsMode tls = TlsMode::Try;
    QString caFile;                 // certificates trusted besides the system's; empty: none
    QList<PinnedKey> pinned;        // from every file read, in order
    double commandWaitSeconds = 10; // the wait after an open or close request
    QString scratchFolder;          // empty: the platform's default private folder
    QString userSettingsFile;       // empty: the per-user settings store's default file
    QString updatePublicKey;        // a release key trusted besides the built-in one; empty: none
    QString installFolder;          // empty: the folder of the running program
    QStringList files;              // the files the values came from, for messages
};

// Reads the settings: the file named by TOLLVEX_CONFIG when set, otherwise the system-wide
// file overridden key by key by the per-user file. A value that cannot be read is an error
// that names the file, the key and the value.
Result<AppConfig> LoadAppConfig();

// Reads the given files in order, later keys overriding earlier ones; absent files are skipped.
Result<AppConfig> LoadAppConfigFrom(const QStringList& files);

// The files LoadAppConfig reads, in the order it reads them.
QStringList AppConfigFiles();

} // namespace tollvex
