#include "app_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>

namespace tollvex {

namespace {

const QString ConfigFolder = QStringLiteral("Brellick Software");
const QString ConfigName = QStringLiteral("Tollvex.conf");

struct Entry {
    QString value;
    QString file;
    int line = 0;
};

using Entries = std::map<QString, Entry>; // "section/key"

Status readIni(const QString& path, Entries& entries)
{
    QFile file(path);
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
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || section.isEmpty()) {
            return Error{QStringLiteral("The settings file %1, line %2, is not of the form key = value "
                                        "inside a [section].")
                             .arg(path)
                             .arg(number)};
        }
        const QString key = line.left(equals).trimmed().toLower();
        entries[section + QLatin1Char('/') + key] = Entry{line.mid(equals + 1).trimmed(), path, number};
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

class Reader {
public:
    explicit Reader(const Entries& entries)
        : m_entries(entries)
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
    const QString& error() const { return m_error; }

private:
    const Entry* find(const char* name) const
    {
        const auto it = m_entries.find(QString::fromLatin1(name));
        return it == m_entries.end() ? nullptr : &it->second;
    }
    const Entries& m_entries;
    QString m_error;
};

QString xdgConfigHome()
{
    const QString configured = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configured;
}

} // namespace

QStringList AppConfigFiles()
{
    const QString named = QString::fromLocal8Bit(qgetenv("TOLLVEX_CONFIG"));
    if (!named.isEmpty())
        return {named};
    return {QStringLiteral("/etc/xdg/") + ConfigFolder + QLatin1Char('/') + ConfigName,
            xdgConfigHome() + QLatin1Char('/') + ConfigFolder + QLatin1Char('/') + ConfigName};
}

Result<AppConfig> LoadAppConfigFrom(const QStringList& files)
{
    Entries entries;
    for (const QString& file : files) {
        if (Status read = readIni(file, entries); !read)
            return read.error();
    }
    AppConfig config;
    config.files = files;
    Reader r(entries);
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
    r.seconds("client/command_wait", config.commandWaitSeconds, 600);
    r.text("paths/scratch", config.scratchFolder);
    r.text("paths/user_settings", config.userSettingsFile);
    r.text("paths/install", config.installFolder);
    r.text("update/public_key", config.updatePublicKey);
    if (!r.error().isEmpty())
        return Error{r.error()};
    return config;
}

Result<AppConfig> LoadAppConfig()
{
    return LoadAppConfigFrom(AppConfigFiles());
}

} // namespace tollvex
