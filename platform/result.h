#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace tollvex {

// Which failure happened, for callers that act on it (exit codes, retries, tests) without
// reading the words.
enum class ErrorKind {
    Other,
    SiteUnreachable,    // no connection to the site, or it stopped answering
    LoginRefused,       // the site refused the account or its password
    CertificateRefused, // the site's certificate was not trusted
    CommandRefused,     // the site refused a command (a folder, a rename, a delete)
    FileMissing,        // a file that must be there is not
    TransferFailed,     // a file did not arrive whole, either way
    BadValue,           // a value that breaks a rule: in a file, a setting or a command's input
    AccessCodeWrong,    // the server's access code did not match
    LocalFile,          // a file or folder on this computer could not be read or written
};

// What went wrong, in words a customer understands, and where.
struct Error {
    QString message;
    ErrorKind kind = ErrorKind::Other;
};

// A value or the reason there is none; errors cross boundaries as values, never as exceptions.
// Must be looked at: a result that is dropped unread is a failure nobody hears of.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

} // namespace tollvex
