#pragma once

#include <QString>

namespace tollvex {

// The per-user settings store: one text value by application, section and key, kept in
// an INI file. An absent value reads as the default.
class UserSettings {
public:
    // `file` empty means the default: $XDG_CONFIG_HOME/<application>/user-settings.ini.
    explicit UserSettings(QString file = {});

    QString value(const QString& application, const QString& section, const QString& key,
                  const QString& fallback = {}) const;
    void setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value);

    QString file(const QString& application) const;

private:
    QString m_file;
};

} // namespace tollvex
