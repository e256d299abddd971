#pragma once

#include "client/settings/server_settings.h"
#include "common/ftp_channel.h"

#include <QObject>

namespace tollvex {

// Carries the series folder listing from the settings channel to the catalogue: while the
// catalogue awaits it, a completed response's first 1024 characters become ListingBuffer.
class ListingCapture : public QObject {
    Q_OBJECT

public:
    ListingCapture(FtpChannel& settingsChannel, ListingState& listing);

private:
    void onState(int state);

    FtpChannel& m_channel;
    ListingState& m_listing;
};

} // namespace tollvex
