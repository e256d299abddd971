/*
 * Builds the confirmation shown before a save. It holds a caption, a ChangeView of the planned
 * changes, and Save and Open or Cancel buttons wired to accept and reject, so Accepted from exec()
 * means go on.
 */
#include "changes_dialog.h"

#include "change_view.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tollvex {

ChangesDialog::ChangesDialog(const QString& serverNumber, const QList<FileChanges>& changes, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangesDialog"));
    setWindowTitle(QStringLiteral("Changes to save on server QZ%1").arg(serverNumber));
    setModal(true);

    auto* view = new ChangeView(this);
    view->setObjectName(QStringLiteral("PlannedChanges"));
    // An empty change list shows this sentence instead of a table.
    view->showChanges(changes, QStringLiteral("Nothing was changed: the files go back as they were loaded."));
    auto* label =
        new QLabel(QStringLiteral("These &changes will be saved on server QZ%1 before it is asked to open:")
                       .arg(serverNumber),
                   this);
    // With the view as buddy, the &c mnemonic in the caption moves focus to the view.
    label->setBuddy(view);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* goOn = buttons->addButton(QStringLiteral("Save and Open"), QDialogButtonBox::AcceptRole);
    goOn->setObjectName(QStringLiteral("SaveAndOpen"));
    // As the default button, Save and Open is triggered by Enter.
    goOn->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelSave"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(view, 1);
    layout->addWidget(buttons);
    resize(720, 460);
}

} // namespace tollvex
