#include "bounded_get.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tollvex {

namespace {

constexpr int CheckIntervalMs = 100;

} // namespace

Status BoundedGet(std::unique_ptr<FtpChannel>& channel, const QString& remoteName, const QString& localPath,
                  const DownloadBounds& bounds)
{
    const QString operation = QStringLiteral("get ") + remoteName + QLatin1Char(' ') + localPath;
    if (!channel->Execute(operation))
        return channel->lastResult();

    // The outcome arrives as an event; the ticks wake the loop to look at the bytes in between.
    QTimer tick;
    tick.start(CheckIntervalMs);
    const auto received = [&channel, start = channel->counters().bytesReceived] {
        return static_cast<qint64>(channel->counters().bytesReceived - start);
    };
    QElapsedTimer window;
    qint64 atWindowStart = 0;
    QString stopped;
    while (channel->StillExecuting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const qint64 got = received();
        if (got > bounds.maxBytes) {
            stopped = QStringLiteral("brought more than the %1 bytes expected").arg(bounds.maxBytes);
            break;
        }
        if (!window.isValid()) {
            if (got > 0) {
                window.start();
                atWindowStart = got;
            }
            continue;
        }
        if (window.elapsed() < bounds.windowSeconds * 1000LL)
            continue;
        const qint64 due =
            std::min(bounds.minimumRate * bounds.windowSeconds, bounds.maxBytes - atWindowStart);
        if (got - atWindowStart < due) {
            stopped =
                QStringLiteral("stalled: less than %1 bytes a second arrived for %2")
                    .arg(bounds.minimumRate)
                    .arg(bounds.windowSeconds == 1 ? QStringLiteral("1 second")
                                                   : QStringLiteral("%1 seconds").arg(bounds.windowSeconds));
            break;
        }
        window.restart();
        atWindowStart = got;
    }
    if (stopped.isEmpty())
        return channel->lastResult();
    const QString site = channel->url();
    channel.reset(); // ends the transfer; the partial file is discarded with it
    return Error{
        QStringLiteral("The download of %1 %2 (from %3), so it was stopped.").arg(remoteName, stopped, site)};
}

} // namespace tollvex
