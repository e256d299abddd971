#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace tollvex {

// The directory format this client build reads: its version 1.4.52 written as one number.
constexpr int RequiredDirectoryVersion = 1452;
constexpr int ServerDirectorySlots = 100; // slot 0 is the list's placeholder

// One server of the hosting service's directory.
struct ServerEntry {
    std::int16_t number = 0;
    QString accessCode;
    QString closeStartFlag;    // "n": opening and closing are disabled
    QString openServerFlag;    // "y": the open-server options may be edited
    QString maxPlayersPrivate; // written when an access password is set
    QString maxPlayersPublic;  // written when the access password is blank
    QString controlUrl;        // FTP site with the flag files
    QString settingsUrl;       // FTP site of the game host
    QString folderPath;        // opened by the folder shortcut
    bool unlocked = false;
};

using ServerDirectory = std::array<ServerEntry, ServerDirectorySlots>;

// What "qzdata.txt" holds: the format version as written and the servers in file order.
struct DirectoryFile {
    QString version;
    QList<ServerEntry> servers;
};

// Reads the directory text. Line 1 is ignored; then fields separated by commas or line
// ends follow: the version, then records of nine fields. Errors name the line and field.
Result<DirectoryFile> ReadServerDirectory(const QByteArray& text);

// The version field compared as a number; false when it is not a whole number.
bool DirectoryVersionMatches(const QString& version, bool* isNumber = nullptr);

// "Server QZ 12", "Server QZ-3": the list item of a server.
QString ServerListItem(std::int16_t number);

} // namespace tollvex
