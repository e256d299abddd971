#include "listing_capture.h"

namespace tollvex {

ListingCapture::ListingCapture(FtpChannel& settingsChannel, ListingState& listing)
    : m_channel(settingsChannel)
    , m_listing(listing)
{
    connect(&m_channel, &FtpChannel::StateChanged, this, &ListingCapture::onState);
}

void ListingCapture::onState(int state)
{
    // Only a completed response while the listing is awaited carries the series folders.
    if (state == FtpChannel::Completed && m_listing.ListingCapture)
        m_listing.ListingBuffer = m_channel.GetChunk(1024);
}

} // namespace tollvex
