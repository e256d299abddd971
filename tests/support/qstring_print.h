/*
 * Prints a QString for gtest in quotes, with CR, LF and tab escaped by name and every other
 * non-printable-ASCII code unit written as \x and hex.
 */
#pragma once

#include <QString>

#include <ostream>

// Readable failures: texts are shown with their control characters spelled out.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"';
    // Each UTF-16 unit is escaped on its own with no padding, so é prints as \xe9.
    for (const QChar c : text) {
        if (c == u'\r')
            *os << "\\r";
        else if (c == u'\n')
            *os << "\\n";
        else if (c == u'\t')
            *os << "\\t";
        else if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            *os << "\\x" << std::hex << static_cast<unsigned>(c.unicode()) << std::dec;
        else
            *os << static_cast<char>(c.unicode());
    }
    *os << '"';
}
