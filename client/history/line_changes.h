#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace tollvex {

// One changed line: removed from the old file or added in the new one.
struct ChangedLine {
    int number = 0;  // 1-based, in the old file for a removed line, in the new file for an added one
    QString text;    // the line without its line end, one character per byte
    QString lineEnd; // "\r\n", "\n", "\r", or empty for a last line without one
    // The part of `text` that differs from the line it replaced (or replaces); the whole line
    // when it has no counterpart.
    int changedFrom = 0;
    int changedLength = 0;
    bool lineEndChanged = false; // its counterpart ends its line differently
};

// A run of changed lines: the old lines removed and the new lines put in their place. The
// lines of a block are paired in order (the first removed with the first added ...).
struct ChangeBlock {
    QList<ChangedLine> removed;
    QList<ChangedLine> added;
};

// The lines that differ between two versions of a file, nothing of the lines that stayed.
// CR LF, LF and a lone CR all end a line, and a line whose line end changed is a changed line.
QList<ChangeBlock> LineChanges(QByteArrayView before, QByteArrayView after);

// A line end as the views of a change show it: "[CR LF]", "[LF]", "[CR]" or "[no line end]".
QString LineEndSign(const QString& lineEnd);

} // namespace tollvex
