#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace tollvex {

// The four files of a server that a save writes, in the order they are shown.
enum class ServerFile { Player, Core, Invite, Muzzle };
inline constexpr std::array<ServerFile, 4> AllServerFiles{ServerFile::Player, ServerFile::Core,
                                                          ServerFile::Invite, ServerFile::Muzzle};
// The order in which a save puts them on the game host.
inline constexpr std::array<ServerFile, 4> UploadOrder{ServerFile::Player, ServerFile::Invite,
                                                       ServerFile::Muzzle, ServerFile::Core};

// "player.ini", "core.ini", "invite.txt", "muzzle.txt": the name on the game host.
QString ServerFileName(ServerFile file);
// The file of that name on the game host, if it is one of the four.
std::optional<ServerFile> ServerFileNamed(const QString& name);
// The game host's folder of the file: "/" for core.ini, the player folder for the others.
QString ServerFileFolder(ServerFile file, const QString& serverNumber);

// The bytes of the four files.
struct ServerFiles {
    std::array<QByteArray, 4> bytes;

    QByteArray& operator[](ServerFile file) { return bytes[static_cast<std::size_t>(file)]; }
    const QByteArray& operator[](ServerFile file) const { return bytes[static_cast<std::size_t>(file)]; }
};

} // namespace tollvex
