#include "site_connections.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace tollvex {

void OpenServerSites(FtpChannel& control, FtpChannel& settings, const QString& controlUrl,
                     const QString& settingsUrl)
{
    control.setUrl(controlUrl);
    settings.setUrl(settingsUrl);
    // A site that cannot be reached or logged in to is reported by the refresh, which tries
    // again; the outcome here only warms the connection.
    control.Connect();
    settings.Connect();
}

void CloseServerSites(FtpChannel& control, FtpChannel& settings)
{
    for (FtpChannel* channel : {&control, &settings}) {
        WaitUntilIdle(*channel);
        // A close cannot fail in a way the customer could act on; the next log-in starts anew.
        (void)RunFtpCommand(*channel, QStringLiteral("close"));
    }
}

void WaitUntilIdle(FtpChannel& channel)
{
    const QPointer<FtpChannel> alive(&channel);
    // The end of an operation arrives as an event, so waiting for more events cannot miss it.
    while (alive && alive->StillExecuting())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace tollvex
