#include "program_launcher.h"

#include <QProcess>

#include <sys/resource.h>

namespace tollvex {

Status StartProgram(const QString& program, const QStringList& arguments, WindowStyle /*style*/,
                    Priority priority, const QString& workingDirectory)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        return Error{
            QStringLiteral("The program %1 could not be started: %2.").arg(program, process.errorString())};
    }
    if (priority == Priority::Low) {
        // Best effort: the program already runs; a refused change leaves it at normal priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 10);
    }
    return {};
}

} // namespace tollvex
