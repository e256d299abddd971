#pragma once

#include <QStringList>

namespace tollvex {

// Runs `tollvex` with the arguments after the program's name; returns the exit code.
int RunCli(const QStringList& arguments);

} // namespace tollvex
