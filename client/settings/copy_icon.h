#pragma once

#include <QIcon>
#include <QSize>

namespace tollvex {

// The picture of ButtonCOPY: two overlapping pages with lines of text, the front one
// outlined in dark blue, on light grey.
QSize CopyIconSize();
QIcon CopyIcon();

} // namespace tollvex
