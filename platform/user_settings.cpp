/*
 * Reads and writes single text values in an INI file. Each call opens a fresh QSettings on it, so
 * a read sees the file as it is now, and a write reaches the file through sync before returning.
 */
#include "user_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tollvex {

UserSettings::UserSettings(QString file)
    : m_file(std::move(file))
{
}

QString UserSettings::file(const QString& application) const
{
    // A file given at construction serves every application, and the application name is then
    // ignored.
    if (!m_file.isEmpty())
        return m_file;
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + application + QStringLiteral("/user-settings.ini");
}

QString UserSettings::value(const QString& application, const QString& section, const QString& key,
                            const QString& fallback) const
{
    QSettings store(file(application), QSettings::IniFormat);
    // Section and key are joined as "section/key", which QSettings keeps as that key under
    // [section]; an absent entry yields fallback.
    return store.value(section + QLatin1Char('/') + key, fallback).toString();
}

void UserSettings::setValue(const QString& application, const QString& section, const QString& key,
                            const QString& value)
{
    QSettings store(file(application), QSettings::IniFormat);
    store.setValue(section + QLatin1Char('/') + key, value);
    store.sync();
}

} // namespace tollvex
