#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tollvex {

// An FTP site as a URL names it.
struct FtpSite {
    bool secure = false; // ftps://: TLS from the first byte
    QString host;        // IPv6 addresses keep their brackets
    int port = 0;        // 0: the scheme's default
    bool hasAccount = false;
    QByteArray user; // percent-decoded bytes, exactly as the server gets them
    QByteArray password;
    QString folder; // from the URL's path, relative to the login folder; "" is the login folder

    int effectivePort() const { return port != 0 ? port : (secure ? 990 : 21); }
};

// Reads "ftp://user:pass@host:port/path", "ftps://..." and bare host names ("host",
// "host:port", "user:pass@host"). User name and password are percent-decoded; an '@'
// inside the password may also stand unencoded, since the last '@' ends the account.
// An error names the part that cannot be read but never repeats the account.
Result<FtpSite> ParseFtpUrl(const QString& text);

// The site's address for messages and url(): never the password.
QString DescribeFtpSite(const FtpSite& site);

} // namespace tollvex
