#pragma once

#include "common/ftp_channel.h"

#include <QString>

namespace tollvex {

// The requests to the hosting side: a rename of a flag file on the control site. The site's
// next flags show whether it was taken; the result says only how the rename itself ended.

// "wait<n>.flg" becomes the start request, whose name carries the day or night variant of
// `seriesDisplayText` (the series the server is to run; empty when none is chosen).
Status RequestOpen(FtpChannel& control, const QString& serverNumber, const QString& seriesDisplayText);

// "open<n>.flg" becomes "close<n>.flg".
Status RequestClose(FtpChannel& control, const QString& serverNumber);

} // namespace tollvex
