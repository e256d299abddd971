#pragma once

#include "common/app_config.h"
#include "platform/message_boxes.h"
#include "platform/result.h"

#include <QString>

#include <chrono>
#include <functional>

namespace tollvex {

// How long the updater waits for a folder or a file that is busy: the ending client may still
// hold its program for a moment. A first try and 60 more, half a second apart: 30 seconds.
struct RetryLimits {
    int attempts = 61;
    std::chrono::milliseconds pause{500};
};

// Starts the new client from `program` with `folder` as its working folder, without waiting.
using ClientStarter = std::function<Status(const QString& program, const QString& folder)>;

// The real start: a normal window that takes the focus.
Status StartClientProgram(const QString& program, const QString& folder);

// One pass of the updater: downloads the current client from the download site with its signed
// release manifest, checks it, keeps the old one as "Tollvex_Client.previous", puts the new one
// in its place in `folder` and starts it. The old client stays untouched until the new one is
// checked and in hand. Any failure shows one message titled "Updater" and starts nothing, but
// for a new client that cannot be started: then the previous one is put back and started.
class UpdateRun {
public:
    UpdateRun(AppConfig config, MessageBoxes& boxes, ClientStarter starter, QString folder,
              RetryLimits limits = {});

    Status run();

private:
    Status update();
    Status retry(const std::function<Status()>& attempt) const;
    QString triedFor() const;
    QString oldClientNote() const;

    AppConfig m_config;
    MessageBoxes& m_boxes;
    ClientStarter m_starter;
    QString m_folder;
    QString m_target;
    RetryLimits m_limits;
    bool m_hadClient = false;
};

} // namespace tollvex
