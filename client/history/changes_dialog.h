#pragma once

#include "entry_changes.h"

#include <QDialog>

namespace tollvex {

// Shown before a save when the customer asked for it: what the save is about to change, and
// whether to go on. Accepted means go on.
class ChangesDialog final : public QDialog {
    Q_OBJECT
public:
    ChangesDialog(const QString& serverNumber, const QList<FileChanges>& changes, QWidget* parent = nullptr);
};

} // namespace tollvex
