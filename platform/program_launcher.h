#pragma once

#include "result.h"

#include <QString>
#include <QStringList>

namespace tollvex {

// How a started program's window should appear. A desktop without window styles ignores it.
enum class WindowStyle { NormalWithFocus, MinimizedWithFocus, NormalWithoutFocus };

enum class Priority { Normal, Low };

// Starts a program without waiting for it. The arguments go to the program as a list,
// never through a shell, so no text from outside can become a command.
Status StartProgram(const QString& program, const QStringList& arguments, WindowStyle style,
                    Priority priority = Priority::Normal, const QString& workingDirectory = {});

} // namespace tollvex
