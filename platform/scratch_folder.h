#pragma once

#include "result.h"

#include <QString>

namespace tollvex {

// The folder for downloaded copies and other scratch files. It is private to the user:
// created with mode 0700, and refused when it exists but belongs to someone else or is
// open to others, since its file names are fixed and predictable.
// `configured` empty means the default: $XDG_RUNTIME_DIR/Tollvex, else a per-user folder
// in the temporary folder.
Result<QString> PrepareScratchFolder(const QString& configured);

// The default location, before it is created.
QString DefaultScratchFolder();

} // namespace tollvex
