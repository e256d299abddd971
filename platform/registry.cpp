/*
 * Keeps registry keys in memory and answers open, query and close with numeric status codes.
 * setValue and setReadOnly fill the keys, open ties a handle to a key path, query reads a value
 * through that handle, and close forgets the handle.
 */
#include "registry.h"

#include <cstring>

namespace tollvex {

namespace {
// Access bits that a read-only key still grants; a request with any bit outside this mask makes
// open answer AccessDenied.
constexpr std::uint32_t ReadAccess = 0x20019;
}

// Keys compare without regard to case because the path is the root in hex plus the lowercased key:
// CurrentUser with "Software\X" gives "80000001\software\x".
QString Registry::path(Root root, const QString& key)
{
    return QString::number(static_cast<std::uint32_t>(root), 16) + QLatin1Char('\\') + key.toLower();
}

void Registry::setValue(Root root, const QString& key, const QString& name, Value value)
{
    m_keys[path(root, key)].values[name.toLower()] = std::move(value);
}

void Registry::setReadOnly(Root root, const QString& key)
{
    m_keys[path(root, key)].readOnly = true;
}

long Registry::open(Root root, const QString& key, std::uint32_t access, Handle* handle)
{
    const auto found = m_keys.constFind(path(root, key));
    if (found == m_keys.constEnd())
        return FileNotFound;
    if (found->readOnly && (access & ~ReadAccess) != 0)
        return AccessDenied;
    *handle = m_next++;
    m_open.insert(*handle, found.key());
    return Success;
}

long Registry::query(Handle handle, const QString& name, ValueType* type, char* buffer,
                     std::uint32_t* size) const
{
    const auto key = m_open.constFind(handle);
    if (key == m_open.constEnd())
        return FileNotFound;
    const auto& values = m_keys.value(*key).values;
    const auto value = values.constFind(name.toLower());
    if (value == values.constEnd())
        return FileNotFound;
    const auto needed = static_cast<std::uint32_t>(value->data.size());
    *type = value->type;
    // A buffer that is too small gets nothing copied, but the type and the needed size are still
    // reported so the caller can retry with enough room.
    if (needed > *size) {
        *size = needed;
        return MoreData;
    }
    std::memcpy(buffer, value->data.constData(), needed);
    *size = needed;
    return Success;
}

long Registry::close(Handle handle)
{
    return m_open.remove(handle) > 0 ? Success : FileNotFound;
}

} // namespace tollvex
