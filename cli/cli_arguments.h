#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

namespace tollvex {

enum class CliCommand { Help, Servers, Status, Get, Set, Open, Close, History, Diff, Restore };

// One command line of `tollvex`, read but not yet checked against the directory.
struct CliRequest {
    CliCommand command = CliCommand::Help;
    std::int16_t server = 0; // the server's number, for every command but servers and help
    bool json = false;
    QString codeFile; // --code-file: where the access code is read; empty: elsewhere
    QString entry;    // diff, restore: the history entry, as the history lists it
    QStringList keys; // get: the settings asked for; empty: all of them
    QList<std::pair<QString, QString>> assignments; // set: each setting and its new text
    bool showPasswords = false;                     // get: passwords are shown, not left out
    bool hasSeries = false;
    QString series; // open --series: the series the server is to run, by code or name
};

// Reads the arguments after the program's name. An error (BadValue) says what is wrong in
// the words of the help text.
Result<CliRequest> ParseCliArguments(const QStringList& arguments);

// The --help text, also the README's.
QString CliHelpText();

} // namespace tollvex
