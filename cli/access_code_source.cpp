/*
 * Gets the access code from one of three sources in a fixed order: a named file, the environment
 * variable, or the terminal. The file is judged through fstat on the descriptor actually opened:
 * it must be a regular file, owned by the effective user, with no group or other permission bits.
 * The terminal path opens /dev/tty, turns echo off and installs handlers for the ending signals.
 * The handlers read SavedTerminal and TerminalFd, so those two are filled before the handlers are
 * installed and are cleared after them.
 */
#include "access_code_source.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tollvex {

namespace {

// A code is a line of text; anything longer is no code file.
constexpr qsizetype LongestCode = 4096;

const char* const CodeVariable = "TOLLVEX_ACCESS_CODE";

// The first line, without its line end.
QByteArray firstLine(const QByteArray& bytes)
{
    // With no line end, the whole buffer is the line; a trailing carriage return from a CRLF line
    // is dropped next.
    QByteArray line = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

Result<QString> readCodeFile(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // O_NOCTTY keeps a terminal device named as the file from becoming the controlling terminal;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Error{QStringLiteral("The access code file %1 could not be read (%2).")
                         .arg(shown, QString::fromLocal8Bit(std::strerror(errno))),
                     ErrorKind::LocalFile};
    }
    struct stat info {};
    QByteArray bytes;
    QString refusal;
    // The file opened is the file judged: its mode is read from the open descriptor.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal = QStringLiteral("The access code file %1 is no ordinary file.").arg(shown);
    } else if (info.st_uid != ::geteuid()) {
        refusal = QStringLiteral("The access code file %1 belongs to another user; use a file of your own.")
                      .arg(shown);
    } else if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        // The mode is shown as four octal digits with leading zeros, e.g. 0644.
        refusal = QStringLiteral("The access code file %1 may be read or changed by other users (mode %2); "
                                 "make it yours alone: chmod 600 %1")
                      .arg(shown)
                      .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    } else {
        char buffer[512];
        // The loop reads only until a line end arrives or the bytes pass LongestCode, so a large
        // file is never read whole. An interrupted read is retried, and end of file or an error
        // ends the loop with what was read so far.
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            bytes.append(buffer, got);
            if (bytes.size() > LongestCode || bytes.contains('\n'))
                break;
        }
    }
    ::close(fd);
    // Refusals are returned only after the descriptor is closed, so no path leaves it open.
    if (!refusal.isEmpty())
        return Error{refusal, ErrorKind::BadValue};
    const QByteArray line = firstLine(bytes);
    // More than LongestCode bytes with no line end among them means the loop stopped on size.
    if (line.size() > LongestCode)
        return Error{
            QStringLiteral("The access code file %1 holds no code: its first line is too long.").arg(shown),
            ErrorKind::BadValue};
    return QString::fromLocal8Bit(line);
}

// The terminal's settings while the code is typed, put back by a signal that ends the program
// there, so the terminal does not stay without echo.
struct termios SavedTerminal {};
int TerminalFd = -1;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Puts the terminal back, restores the default action and raises the signal again, so the program
// ends as that signal would end it.
extern "C" void restoreTerminalAndEnd(int signal)
{
    if (TerminalFd >= 0)
        ::tcsetattr(TerminalFd, TCSAFLUSH, &SavedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

Result<QString> askOnTerminal(const QString& serverNumber)
{
    // Opening the controlling terminal directly lets standard input and output be redirected. With
    // no terminal, the error names the other two sources.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Error{QStringLiteral("No access code: name a code file with --code-file, set %1, or run "
                                    "tollvex on a terminal to type it.")
                         .arg(QString::fromLatin1(CodeVariable)),
                     ErrorKind::BadValue};
    }
    const QByteArray prompt =
        (QStringLiteral("Server QZ") + serverNumber + QStringLiteral(" Access - Enter your access code: "))
            .toLocal8Bit();
    // A prompt that cannot be shown changes nothing: the code is still read.
    const ssize_t shown = ::write(fd, prompt.constData(), static_cast<size_t>(prompt.size()));
    (void)shown;

    struct termios quiet {};
    struct sigaction before[std::size(EndingSignals)]{};
    // tcgetattr fails when the device is no terminal; echo and the signal actions are then left
    // untouched.
    const bool isTerminal = ::tcgetattr(fd, &SavedTerminal) == 0;
    if (isTerminal) {
        TerminalFd = fd;
        struct sigaction restoring {};
        restoring.sa_handler = restoreTerminalAndEnd;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &restoring, &before[i]);
        quiet = SavedTerminal;
        // ECHO off hides the typed code; ECHONL still echoes the final newline, so later output
        // starts on a new line.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray typed;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of input or an error: with nothing typed, that counts as no code; with something
        // typed, what was typed is used.
        if (got <= 0) {
            ended = typed.isEmpty();
            break;
        }
        if (c == '\n')
            break;
        // At most LongestCode + 1 bytes are kept, so an overlong line is read to its end but the
        // rest is dropped.
        if (typed.size() <= LongestCode)
            typed.append(c);
    }
    // The terminal settings and the earlier signal actions are put back before the descriptor is
    // closed.
    if (isTerminal) {
        ::tcsetattr(fd, TCSAFLUSH, &SavedTerminal);
        TerminalFd = -1;
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &before[i], nullptr);
    }
    ::close(fd);
    if (ended)
        return Error{QStringLiteral("No access code was typed."), ErrorKind::BadValue};
    if (typed.endsWith('\r'))
        typed.chop(1);
    return QString::fromLocal8Bit(typed);
}

} // namespace

// An empty codeFile means none was named. The variable wins whenever it is set, even to an empty
// value.
Result<QString> ReadAccessCode(const QString& codeFile, const QString& serverNumber)
{
    if (!codeFile.isEmpty())
        return readCodeFile(codeFile);
    if (qEnvironmentVariableIsSet(CodeVariable))
        return qEnvironmentVariable(CodeVariable);
    return askOnTerminal(serverNumber);
}

} // namespace tollvex
