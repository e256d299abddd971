#pragma once

#include "ftp_channel.h"
#include "platform/result.h"

#include <QString>

#include <memory>

namespace tollvex {

// How much one download may bring and how fast it must keep coming, beyond the channel's own
// time-outs (which bound the connection and every wait for a reply).
struct DownloadBounds {
    qint64 maxBytes = 0;       // more than this stops the download
    int windowSeconds = 60;    // the [transfer] time-out
    qint64 minimumRate = 1024; // bytes a second, averaged over every window once data flows
};

// Runs "get `remoteName` `localPath`" on the channel and processes events until it ends. A
// download that brings more than maxBytes, or that, once data flows, brings less than
// minimumRate bytes a second over a window of windowSeconds while bytes are still due, is
// stopped by closing the channel: `channel` is then empty and the error says why.
Status BoundedGet(std::unique_ptr<FtpChannel>& channel, const QString& remoteName, const QString& localPath,
                  const DownloadBounds& bounds);

} // namespace tollvex
