#pragma once

#include "result.h"

#include <QString>

namespace tollvex {

// Stand-in for the command shell's version report: writes `path` with an empty first line
// and the system's name and version on the second, the shape callers read. The file is
// written under a temporary name and renamed into place, so a reader never meets a half
// written file; when this returns, the file is complete.
Status WriteSystemVersionFile(const QString& path);

// The second line that WriteSystemVersionFile writes, e.g. "Linux 6.1.0-18-amd64".
QString SystemVersionLine();

} // namespace tollvex
