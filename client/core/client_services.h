#pragma once

#include "common/app_config.h"
#include "common/certificate_trust.h"
#include "platform/clipboard.h"
#include "platform/message_boxes.h"
#include "platform/program_launcher.h"
#include "platform/registry.h"
#include "platform/user_settings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tollvex {

// What the client needs from the world around it, handed in so tests can stand in for it.
struct ClientServices {
    MessageBoxes* boxes = nullptr;
    CertificateQuestions* certificates = nullptr; // asked about certificates that do not verify
    Clipboard* clipboard = nullptr;
    UserSettings* userSettings = nullptr;
    Registry* registry = nullptr;
    AppConfig config;
    // Starts a program without waiting for it; arguments as a list, never a shell line.
    std::function<Status(const QString&, const QStringList&, WindowStyle, Priority)> startProgram;
    // Opens a folder in the desktop's file manager.
    std::function<Status(const QString&)> openFolder;
    // Ends the client at once: no further handler runs.
    std::function<void()> endClient;
    QString stateFolder;   // the client's own state folder: holds version.txt
    QString programFolder; // holds the client's and the updater's program files
    QString historyFolder; // the save history; empty: the default in the user's data folder
};

} // namespace tollvex
