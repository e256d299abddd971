#pragma once

#include "entry_changes.h"

#include <QTextBrowser>

namespace tollvex {

// The changes as rich text: per file its name, its note, and its changed lines, removed lines
// marked "-" on red, added lines "+" on green, the changed part of each line darker. A line
// end that changed is shown by a sign (CR LF, LF, CR). `empty` is shown when nothing changed.
QString ChangesHtml(const QList<FileChanges>& changes, const QString& empty);

// A read-only view of changes. It takes its accessible name from the caption whose buddy it is.
class ChangeView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit ChangeView(QWidget* parent = nullptr);
    void showChanges(const QList<FileChanges>& changes, const QString& empty);
    void showText(const QString& text);
};

} // namespace tollvex
