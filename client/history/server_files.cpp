/*
 * Maps the four server files to and from their names and folders on the host. A lookup by name
 * searches AllServerFiles for an exact, case-sensitive match.
 */
#include "server_files.h"

namespace tollvex {

QString ServerFileName(ServerFile file)
{
    switch (file) {
    case ServerFile::Player:
        return QStringLiteral("player.ini");
    case ServerFile::Core:
        return QStringLiteral("core.ini");
    case ServerFile::Invite:
        return QStringLiteral("invite.txt");
    case ServerFile::Muzzle:
        return QStringLiteral("muzzle.txt");
    }
    return {};
}

std::optional<ServerFile> ServerFileNamed(const QString& name)
{
    for (ServerFile file : AllServerFiles) {
        if (ServerFileName(file) == name)
            return file;
    }
    return std::nullopt;
}

QString ServerFileFolder(ServerFile file, const QString& serverNumber)
{
    // For example, Invite on server "12" lives in "/players/__brellick12".
    return file == ServerFile::Core ? QStringLiteral("/")
                                    : QStringLiteral("/players/__brellick") + serverNumber;
}

} // namespace tollvex
