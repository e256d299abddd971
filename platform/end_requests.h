#pragma once

#include <QObject>

#include <functional>

namespace tollvex {

// Runs `onRequest` from the event loop when the process is asked to end by a signal: SIGTERM
// (the session ends, the system shuts down), SIGHUP (the terminal went) or SIGINT. Left alone,
// those signals would end the process where it stands, with none of its tidying done. One
// receiver per process; it lives as long as `context`.
void WhenAskedToEnd(QObject* context, std::function<void()> onRequest);

} // namespace tollvex
