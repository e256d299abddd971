#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

namespace tollvex {

// A small read-only stand-in for the system registry: keys under a root hold named values
// of a type and raw bytes. It answers the three calls the About box makes (open, query,
// close) with the same outcomes as the real thing; tests and start-up fill it.
class Registry {
public:
    enum class Root : std::uint32_t { LocalMachine = 0x80000002u, CurrentUser = 0x80000001u };
    enum ValueType : std::uint32_t { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

    struct Value {
        ValueType type = None;
        QByteArray data;
    };

    using Handle = int;
    static constexpr long Success = 0;
    static constexpr long FileNotFound = 2;
    static constexpr long AccessDenied = 5;
    static constexpr long MoreData = 234;

    void setValue(Root root, const QString& key, const QString& name, Value value);
    // Keys that open only for reading: a request for more than read access is denied.
    void setReadOnly(Root root, const QString& key);

    long open(Root root, const QString& key, std::uint32_t access, Handle* handle);
    // Copies the value into `buffer` of `*size` bytes; `*size` becomes the value's size.
    long query(Handle handle, const QString& name, ValueType* type, char* buffer, std::uint32_t* size) const;
    long close(Handle handle);

private:
    struct Key {
        QMap<QString, Value> values;
        bool readOnly = false;
    };
    static QString path(Root root, const QString& key);

    QMap<QString, Key> m_keys;
    QMap<Handle, QString> m_open;
    Handle m_next = 1;
};

} // namespace tollvex
