/*
 * Helpers for text-buffer tests: printing of optional texts in gtest failures, fixture paths, file
 * reads and writes that fail the test when they go wrong, and a TextBuffer filled through its own
 * LoadFile.
 */
#pragma once

#include "client/settings/text_buffer.h"
#include "tests/support/qstring_print.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const std::optional<QString>& text, std::ostream* os)
{
    if (text)
        PrintTo(*text, os);
    else
        *os << "(nothing)";
}

namespace tollvex::testing {

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(TOLLVEX_FIXTURES "/") + name;
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // EXPECT is used because ASSERT_* can only return from void functions; a failed open returns
    // an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A buffer loaded from a file holding `bytes`, the way the load fills it.
inline TextBuffer bufferHolding(const QByteArray& bytes)
{
    // The temporary folder is removed on return, so the buffer keeps only what LoadFile read into
    // memory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("buffer.ini"));
    writeBytes(path, bytes);
    TextBuffer buffer;
    const Status loaded = buffer.LoadFile(path);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? std::string() : loaded.error().message.toStdString());
    return buffer;
}

} // namespace tollvex::testing
