#pragma once

#include "result.h"

#include <QString>

namespace tollvex {

// The client's own state folder, which holds the version report:
// $XDG_STATE_HOME/Brellick Software/Tollvex_Client, with ~/.local/state when it is unset.
QString DefaultStateFolder();

// Stand-in for the command shell's version report: writes `path` with an empty first line
// and the system's name and version on the second, the shape callers read. Folders missing
// on the way are made, private (0700). The text goes to a new file beside `path` that is then
// renamed over it: a reader never meets a half written report, and a link standing at `path`
// is replaced, never followed.
Status WriteSystemVersionFile(const QString& path);

// The second line that WriteSystemVersionFile writes, e.g. "Linux 6.1.0-18-amd64".
QString SystemVersionLine();

} // namespace tollvex
