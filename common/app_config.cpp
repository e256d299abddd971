/*
 * Reads the program settings from INI-style files into an AppConfig. readIni merges the lines of
 * each file into one map keyed "section/key", where later lines and files overwrite earlier ones,
 * except transfer/pinned, whose lines accumulate. Reader then converts and range-checks each known
 * key into its AppConfig field. An absent key keeps its default, and only the first conversion
 * error is recorded; LoadAppConfigFrom returns that error instead of the config.
 */
#include "app_config.h"

#include "peer_certificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tollvex {

namespace {

const QString ConfigFolder = QStringLiteral("Brellick Software");
const QString ConfigName = QStringLiteral("Tollvex.conf");

// One value as found, with its file and line kept so badValue can point at them.
struct Entry {
    QString value;
    QString file;
    int line = 0;
};

using Entries = std::map<QString, Entry>; // "section/key"
// Keys that may stand on several lines; their values add up over every file read.
using Repeated = std::map<QString, std::vector<Entry>>;
const QStringList RepeatedKeys = {QStringLiteral("transfer/pinned")};

Status readIni(const QString& path, Entries& entries, Repeated& repeated)
{
    QFile file(path);
    // An absent file is not an error: the defaults or the values of earlier files stand.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        return Error{
            QStringLiteral("The settings file %1 could not be read: %2.").arg(path, file.errorString())};
    }
    QString section;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        // Every line is counted, blank and comment lines included, so the numbers in messages
        // match the file as an editor shows it.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section and key names are lower-cased, so "[Directory]" with "Port" and
            // "[directory]" with "port" give the same key.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An equals sign at position 0 means an empty key, and a key before any section header has
        // nowhere to go. Under [Directory], "port = 2121" gives "directory/port" = "2121", and
        // only the first "=" splits.
        if (equals <= 0 || section.isEmpty()) {
            return Error{QStringLiteral("The settings file %1, line %2, is not of the form key = value "
                                        "inside a [section].")
                             .arg(path)
                             .arg(number)};
        }
        const QString key = section + QLatin1Char('/') + line.left(equals).trimmed().toLower();
        const Entry entry{line.mid(equals + 1).trimmed(), path, number};
        // For a repeated key, every line of every file is kept in read order. For any other key
        // the last line read wins.
        if (RepeatedKeys.contains(key))
            repeated[key].push_back(entry);
        else
            entries[key] = entry;
    }
    return {};
}

Error badValue(const QString& name, const Entry& entry, const QString& expected)
{
    return Error{QStringLiteral("The settings file %1, line %2: the value \"%3\" of %4 is not %5.")
                     .arg(entry.file)
                     .arg(entry.line)
                     .arg(entry.value, name, expected)};
}

// "host:port=sha256//<base64>"; the key must be a SHA-256 digest (32 bytes).
std::optional<PinnedKey> readPin(const QString& text)
{
    // The split is at the first "=" because the base64 after it may end in "=" padding. The port
    // is taken after the last ":" of the site, so "Host.A:990=sha256//..." gives port 990.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QString site = text.left(equals).trimmed();
    const QString pin = text.mid(equals + 1).trimmed();
    const qsizetype colon = site.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = site.mid(colon + 1).toInt(&ok);
    if (equals < 0 || colon <= 0 || !ok || port < 1 || port > 65535 ||
        !pin.startsWith(QLatin1String("sha256//")))
        return std::nullopt;
    const auto key =
        QByteArray::fromBase64Encoding(pin.mid(8).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // AbortOnBase64DecodingErrors rejects any character outside base64, and a key that decodes to
    // other than 32 bytes is rejected too.
    if (!key || key.decoded.size() != 32)
        return std::nullopt;
    // The host is lower-cased and the port rewritten as a number, so "Host.A:0990" becomes
    // "host.a:990". The pin text is kept as written.
    return PinnedKey{site.left(colon).toLower() + QLatin1Char(':') + QString::number(port), pin};
}

// Each method looks up one "section/key", and a missing key leaves the target at its default. Once
// m_error holds a message, the checking methods skip everything else.
class Reader {
public:
    Reader(const Entries& entries, const Repeated& repeated)
        : m_entries(entries)
        , m_repeated(repeated)
    {
    }

    void text(const char* name, QString& target)
    {
        if (const Entry* e = find(name))
            target = e->value;
    }
    void secret(const char* name, QString& target)
    {
        // Secrets are never repeated in messages, so only their presence matters here.
        if (const Entry* e = find(name))
            target = e->value;
    }
    void number(const char* name, int& target, int low, int high)
    {
        const Entry* e = find(name);
        if (!e || !m_error.isEmpty())
            return;
        bool ok = false;
        const int value = e->value.toInt(&ok);
        if (!ok || value < low || value > high) {
            m_error = badValue(QString::fromLatin1(name), *e,
                               QStringLiteral("a whole number from %1 to %2").arg(low).arg(high))
                          .message;
            return;
        }
        target = value;
    }
    // Fractions are allowed: "2.5" gives 2.5 seconds, and both ends of the range 0 to high are
    // accepted.
    void seconds(const char* name, double& target, double high)
    {
        const Entry* e = find(name);
        if (!e || !m_error.isEmpty())
            return;
        bool ok = false;
        const double value = e->value.toDouble(&ok);
        if (!ok || value < 0 || value > high) {
            m_error = badValue(QString::fromLatin1(name), *e,
                               QStringLiteral("a number of seconds from 0 to %1").arg(high))
                          .message;
            return;
        }
        target = value;
    }
    void tls(const char* name, TlsMode& target)
    {
        const Entry* e = find(name);
        if (!e || !m_error.isEmpty())
            return;
        const QString word = e->value.toLower();
        if (word == QLatin1String("off"))
            target = TlsMode::Off;
        else if (word == QLatin1String("try"))
            target = TlsMode::Try;
        else if (word == QLatin1String("require"))
            target = TlsMode::Require;
        else
            m_error =
                badValue(QString::fromLatin1(name), *e, QStringLiteral("one of off, try or require")).message;
    }
    // A file of PEM certificates; a relative path is taken from the settings file's folder.
    void certificates(const char* name, QString& target)
    {
        const Entry* e = find(name);
        if (!e || !m_error.isEmpty())
            return;
        // An empty value clears the path, so a later file can remove a certificate file named by
        // an earlier one.
        if (e->value.isEmpty()) {
            target.clear();
            return;
        }
        // The path is resolved against the folder of the settings file the value came from, not
        // the working directory. An absolute path stands as written.
        const QString path = QFileInfo(e->file).absoluteDir().absoluteFilePath(e->value);
        QFile file(path);
        // At most MaxCertificateFileBytes are read, and they must pass ReadPeerCertificatePem. The
        // stored value is the resolved path, not the file's contents.
        if (!file.open(QIODevice::ReadOnly) || !ReadPeerCertificatePem(file.read(MaxCertificateFileBytes))) {
            m_error = badValue(QString::fromLatin1(name), *e,
                               QStringLiteral("a readable file of certificates in PEM form"))
                          .message;
            return;
        }
        target = path;
    }
    void pins(const char* name, QList<PinnedKey>& target)
    {
        const auto it = m_repeated.find(QString::fromLatin1(name));
        if (it == m_repeated.end())
            return;
        // The pins of every file are appended in read order. The first unreadable pin ends the
        // loop, and its file and line go into the message.
        for (const Entry& e : it->second) {
            if (!m_error.isEmpty())
                return;
            if (const std::optional<PinnedKey> pin = readPin(e.value))
                target.append(*pin);
            else
                m_error =
                    badValue(QString::fromLatin1(name), e,
                             QStringLiteral("of the form host:port=sha256//<base64 of a SHA-256 digest>"))
                        .message;
        }
    }
    const QString& error() const { return m_error; }

private:
    static constexpr qint64 MaxCertificateFileBytes = 16 * 1024 * 1024;

    const Entry* find(const char* name) const
    {
        const auto it = m_entries.find(QString::fromLatin1(name));
        return it == m_entries.end() ? nullptr : &it->second;
    }
    const Entries& m_entries;
    const Repeated& m_repeated;
    QString m_error;
};

QString xdgConfigHome()
{
    // An empty XDG_CONFIG_HOME counts as unset and falls back to ~/.config.
    const QString configured = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configured;
}

} // namespace

QStringList AppConfigFiles()
{
    const QString named = QString::fromLocal8Bit(qgetenv("TOLLVEX_CONFIG"));
    // When TOLLVEX_CONFIG is set, only that file is read, neither the system-wide nor the per-user
    // one.
    if (!named.isEmpty())
        return {named};
    return {QStringLiteral("/etc/xdg/") + ConfigFolder + QLatin1Char('/') + ConfigName,
            xdgConfigHome() + QLatin1Char('/') + ConfigFolder + QLatin1Char('/') + ConfigName};
}

Result<AppConfig> LoadAppConfigFrom(const QStringList& files)
{
    Entries entries;
    Repeated repeated;
    for (const QString& file : files) {
        // The first file that exists but cannot be read or parsed ends the load, and the files
        // after it are not read.
        if (Status read = readIni(file, entries, repeated); !read)
            return read.error();
    }
    AppConfig config;
    config.files = files;
    Reader r(entries, repeated);
    r.text("directory/host", config.directory.host);
    r.number("directory/port", config.directory.port, 1, 65535);
    r.text("directory/user", config.directory.user);
    r.secret("directory/password", config.directory.password);
    r.text("download/host", config.download.host);
    r.number("download/port", config.download.port, 1, 65535);
    r.text("download/user", config.download.user);
    r.secret("download/password", config.download.password);
    r.number("transfer/timeout", config.transferTimeoutSeconds, 1, 3600);
    r.tls("transfer/tls", config.tls);
    r.certificates("transfer/ca_file", config.caFile);
    r.pins("transfer/pinned", config.pinned);
    r.seconds("client/command_wait", config.commandWaitSeconds, 600);
    r.text("paths/scratch", config.scratchFolder);
    r.text("paths/user_settings", config.userSettingsFile);
    r.text("paths/install", config.installFolder);
    r.text("update/public_key", config.updatePublicKey);
    // Only the first error is kept, so with two bad values the one read first in the order above
    // is reported.
    if (!r.error().isEmpty())
        return Error{r.error()};
    return config;
}

Result<AppConfig> LoadAppConfig()
{
    return LoadAppConfigFrom(AppConfigFiles());
}

} // namespace tollvex
