#pragma once

#include "platform/message_boxes.h"
#include "platform/result.h"
#include "platform/system_version.h"

#include <QString>

#include <functional>

namespace tollvex {

// True when the second line of the version report names a system on which the shortcut is
// refused: its first 10 characters are exactly "Windows 95" or "Windows NT".
bool IsRefusedSystem(const QString& versionLine);

// Opens `folder` in a file manager, without waiting for it.
using FolderOpener = std::function<Status(const QString& folder)>;
// Writes the system version report (an empty line, then the system's name and version).
using VersionReportWriter = std::function<Status(const QString& path)>;

// The desktop's file manager, through xdg-open. The folder goes over as one argument (a
// file URL), never through a shell, so no character of it can become a command.
Status OpenInFileManager(const QString& folder);

// The link under the main window that opens the selected server's folder.
class FolderShortcut {
public:
    FolderShortcut(QString versionFile, MessageBoxes& boxes, FolderOpener opener = OpenInFileManager,
                   VersionReportWriter writeReport = WriteSystemVersionFile);

    // Writes the version report and reads its second line. True when the folder may be
    // opened; otherwise the customer has been told why not.
    bool CanOpenFolder(const QString& serverNumber);

    // Label3's click: the folder in the file manager, unless CanOpenFolder refuses. A file
    // manager that cannot be started is reported, and the client goes on.
    void open(const QString& folderPath, const QString& serverNumber);

private:
    QString m_versionFile;
    MessageBoxes& m_boxes;
    FolderOpener m_opener;
    VersionReportWriter m_writeReport;
};

} // namespace tollvex
