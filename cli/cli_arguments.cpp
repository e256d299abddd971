/*
 * Parses a tollvex command line in two steps. First, options are gathered into the CliRequest
 * wherever they appear, taking values after "=" or from the next argument; every other argument is
 * collected as a word. Then the first word is looked up as the command, options are checked
 * against that command, the second word is parsed as the server number, and the words after it are
 * shaped by the command. --help returns at once. CliHelpText holds the usage text printed for it.
 */
#include "cli_arguments.h"

#include <QRegularExpression>

#include <limits>
#include <map>

namespace tollvex {

namespace {

// Keys are the exact command words; lookup is case-sensitive, so "Get" is an unknown command.
const std::map<QString, CliCommand> Commands = {
    {QStringLiteral("servers"), CliCommand::Servers}, {QStringLiteral("status"), CliCommand::Status},
    {QStringLiteral("get"), CliCommand::Get},         {QStringLiteral("set"), CliCommand::Set},
    {QStringLiteral("open"), CliCommand::Open},       {QStringLiteral("close"), CliCommand::Close},
    {QStringLiteral("history"), CliCommand::History}, {QStringLiteral("diff"), CliCommand::Diff},
    {QStringLiteral("restore"), CliCommand::Restore},
};

Error badInput(const QString& what)
{
    // Every parse error is BadValue and ends with a pointer to the help text.
    return Error{what + QStringLiteral(" See tollvex --help."), ErrorKind::BadValue};
}

// "12", "QZ12", "qz 12", "QZ-3": the number as the directory lists it.
Result<std::int16_t> serverNumber(const QString& text)
{
    // An optional QZ prefix in either case with at most one space, then an optional minus and one
    // to six digits: "qz 12" and "QZ-3" match, while "QZ  12" with two spaces does not.
    static const QRegularExpression form(QStringLiteral("^(?:[Qq][Zz] ?)?(-?[0-9]{1,6})$"));
    const QRegularExpressionMatch match = form.match(text);
    bool ok = false;
    // ok stays false when the pattern did not match. Six digits always fit an int, so the range
    // check below decides: "40000" matches but is refused, and "-32768" is kept. Long input is cut
    // to 40 characters in the message.
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok || number < std::numeric_limits<std::int16_t>::min() ||
        number > std::numeric_limits<std::int16_t>::max())
        return badInput(QStringLiteral("\"%1\" is no server number (a whole number such as 12 or QZ12).")
                            .arg(text.left(40)));
    return static_cast<std::int16_t>(number);
}

} // namespace

Result<CliRequest> ParseCliArguments(const QStringList& arguments)
{
    CliRequest request;
    QStringList words;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A negative server number after "--" is no option.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            words << argument;
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        // Takes the text after '=' when there is one, or else consumes the next argument and
        // advances i so the loop skips it; "--series x" and "--series=x" therefore give the same
        // result. It is called only by options that take a value.
        const auto value = [&]() -> Result<QString> {
            if (equals >= 0)
                return argument.mid(equals + 1);
            if (i + 1 >= arguments.size())
                return badInput(QStringLiteral("%1 needs a value.").arg(name));
            return arguments[++i];
        };
        if (name == QLatin1String("--")) {
            // From here on, every argument is a word, including ones that start with '-'.
            optionsEnded = true;
        } else if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            // Help ignores every later argument; an unknown option or missing value before it has
            // already failed.
            request.command = CliCommand::Help;
            return request;
        } else if (name == QLatin1String("--json")) {
            request.json = true;
        } else if (name == QLatin1String("--code-file")) {
            Result<QString> file = value();
            if (!file)
                return file.error();
            // "--code-file=" with nothing after it is refused rather than read as no file, since
            // an empty codeFile means another source.
            if (file.value().isEmpty())
                return badInput(QStringLiteral("--code-file needs the name of a file."));
            request.codeFile = file.value();
        } else if (name == QLatin1String("--show-passwords")) {
            request.showPasswords = true;
        } else if (name == QLatin1String("--series")) {
            Result<QString> series = value();
            if (!series)
                return series.error();
            // hasSeries tells an empty series name apart from no --series at all.
            request.hasSeries = true;
            request.series = series.value();
        } else {
            return badInput(QStringLiteral("Unknown option %1.").arg(name.left(40)));
        }
    }

    // An options-only line such as "--json" has no command.
    if (words.isEmpty())
        return badInput(QStringLiteral("No command given."));
    const auto command = Commands.find(words.first());
    if (command == Commands.end())
        return badInput(QStringLiteral("Unknown command \"%1\".").arg(words.first().left(40)));
    request.command = command->second;
    // Option-command pairs can be checked only here, since options may appear before the command
    // word.
    if (request.hasSeries && request.command != CliCommand::Open)
        return badInput(QStringLiteral("--series belongs to the open command."));
    if (request.showPasswords && request.command != CliCommand::Get)
        return badInput(QStringLiteral("--show-passwords belongs to the get command."));

    if (request.command == CliCommand::Servers) {
        if (words.size() > 1)
            return badInput(QStringLiteral("The servers command takes no server or value."));
        return request;
    }
    // For every command but servers, words[1] is the server number, whatever follows it.
    if (words.size() < 2)
        return badInput(QStringLiteral("The %1 command needs a server number.").arg(words.first()));
    Result<std::int16_t> number = serverNumber(words[1]);
    if (!number)
        return number.error();
    request.server = number.value();
    if (request.command == CliCommand::Get) {
        // get: every further word is a key, and none means all keys.
        request.keys = words.mid(2);
        return request;
    }
    if (request.command == CliCommand::Set) {
        if (words.size() < 3)
            return badInput(QStringLiteral("The set command needs at least one KEY=VALUE."));
        for (const QString& assignment : words.mid(2)) {
            const qsizetype equals = assignment.indexOf(QLatin1Char('='));
            // equals <= 0 refuses both a missing '=' and an empty key such as "=5". The value may
            // be empty or hold more '=': "a=b=c" sets a to "b=c".
            if (equals <= 0)
                return badInput(
                    QStringLiteral("\"%1\" is not of the form KEY=VALUE.").arg(assignment.left(40)));
            request.assignments.append({assignment.left(equals), assignment.mid(equals + 1)});
        }
        return request;
    }
    if (request.command == CliCommand::Diff || request.command == CliCommand::Restore) {
        // diff and restore need exactly the command, the server and one entry.
        if (words.size() != 3)
            return badInput(
                QStringLiteral("The %1 command needs a server and one history entry.").arg(words.first()));
        request.entry = words[2];
        return request;
    }
    // The rest (status, open, close, history) take the server and nothing else.
    if (words.size() > 2)
        return badInput(
            QStringLiteral("The %1 command takes one server and nothing more.").arg(words.first()));
    return request;
}

QString CliHelpText()
{
    // In this raw string, "\n" prints as the two characters, as the get entry describes for the
    // invite and muzzle lists.
    return QStringLiteral(R"(Usage: tollvex COMMAND [SERVER] [OPTIONS]

Looks after the racing servers you host with Tollvex from a terminal, a script or a
timer: the same settings file (Tollvex.conf), sites and rules as the Tollvex Client.

Commands:
  servers               the servers of the directory, one line each: the number,
                        whether it may be opened and closed, whether its open-server
                        options may be changed
  status QZ             the server's state as the client shows it: Open, Close or Error!
  get QZ [KEY...]       the server's settings as the client's panel shows them, one
                        KEY=VALUE line each (all of them, or the keys named); the key
                        names are those of player.ini and core.ini without the "=",
                        invite and muzzle are the two lists ("\n" between their lines)
  set QZ KEY=VALUE...   changes the settings named, under the panel's rules, and
                        uploads the files as the client's "Open Server" does; every
                        other byte stays. A value the panel would not take is refused
                        with the key and the rule, and nothing is uploaded. The
                        server must be closed.
  open QZ [--series NAME]
                        asks the hosting side to open the server, waits as the client
                        does, and shows the new state; with --series the series (its
                        name or folder code) is saved first
  close QZ              asks the hosting side to close the server, waits, and shows the
                        new state
  history QZ            the saves of the server kept on this computer, newest first:
                        entry, date, what, keys changed, request sent
  diff QZ ENTRY         the lines a save changed, file by file
  restore QZ ENTRY      puts the files back on the game host as that save found them,
                        as the client's Restore does; the server must be closed
QZ is the server's number, e.g. 12 or QZ12.

Options:
  --json                the outcome as one JSON object on standard output
  --show-passwords      get: show the passwords too (left out otherwise)
  --code-file FILE      read the access code from the first line of FILE, which only
                        you may read (chmod 600)
  -h, --help            this text

The access code: from --code-file, else from the environment variable
TOLLVEX_ACCESS_CODE, else asked on the terminal without echo. A wrong code fetches
nothing from the server's sites.

Exit status:
  0  done: for open and close, the server reached the state asked for
  1  a site or a file failed, or the server did not reach the state
  2  bad input: an unknown command, option or setting, a server not in the
     directory, no access code, a code file others may read, a value the
     panel would refuse, a setting changed while the server is not closed
  3  wrong access code

Messages go to standard error in the client's words; results to standard output.
)");
}

} // namespace tollvex
