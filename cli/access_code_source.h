#pragma once

#include "platform/result.h"

#include <QString>

namespace tollvex {

// The access code of the server `serverNumber` (for the prompt): read from `codeFile` when one
// is named, else from the environment variable TOLLVEX_ACCESS_CODE when it is set, else asked
// on the terminal without echo. A code file that others may read or change, or that is not
// the user's own, is refused. An error means there is no code to try (BadValue or LocalFile).
Result<QString> ReadAccessCode(const QString& codeFile, const QString& serverNumber);

} // namespace tollvex
