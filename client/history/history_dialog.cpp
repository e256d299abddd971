/*
 * Runs the modal history dialog for one server. reload fills m_entries and the list from the store
 * and selects the first row. Each change of row calls showChosen, which reads the full entry and
 * shows its changes. updateRestore enables Restore from the restoreRefusal step and the chosen
 * entry. onRestore runs the restore step and then reloads.
 */
#include "history_dialog.h"

#include "change_view.h"
#include "entry_changes.h"
#include "history_restore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tollvex {

namespace {

// Column indexes, in the order of the header labels.
enum Column { DateColumn, WhatColumn, KeysColumn, RequestColumn };

// A caption that names the control below it, also for screen readers: a list does not take
// its name from its buddy by itself.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    // The accessible name drops the mnemonic marker, so "&Saves:" is read as "Saves:".
    buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return label;
}

} // namespace

HistoryDialog::HistoryDialog(HistoryStore& store, const QString& serverNumber, Steps steps,
                             MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_serverNumber(serverNumber)
    , m_steps(std::move(steps))
    , m_boxes(boxes)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("History of server QZ%1").arg(serverNumber));
    setModal(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("HistoryList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Entry"), QStringLiteral("Keys changed"),
                             QStringLiteral("Request sent")});
    m_list->header()->setStretchLastSection(false);
    // Only the keys column stretches; reload sizes the other three to their contents.
    m_list->header()->setSectionResizeMode(KeysColumn, QHeaderView::Stretch);

    m_changes = new ChangeView(this);
    m_changes->setObjectName(QStringLiteral("HistoryChanges"));

    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("RestoreReason"));
    m_reason->setWordWrap(true);
    m_restore = new QPushButton(QStringLiteral("Restore"), this);
    m_restore->setObjectName(QStringLiteral("RestoreButton"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(m_reason, 1);
    restoreRow->addWidget(m_restore);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption(QStringLiteral("&Saves:"), m_list, this));
    layout->addWidget(m_list, 2);
    layout->addWidget(caption(QStringLiteral("&Changes of the chosen save:"), m_changes, this));
    layout->addWidget(m_changes, 3);
    layout->addLayout(restoreRow);
    layout->addWidget(buttons);
    resize(760, 560);

    connect(m_list, &QTreeWidget::currentItemChanged, this, &HistoryDialog::showChosen);
    connect(m_restore, &QPushButton::clicked, this, &HistoryDialog::onRestore);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    reload();
}

void HistoryDialog::reload()
{
    m_list->clear();
    m_chosen.reset();
    const Result<QList<HistoryEntry>> listed = m_store.list(m_serverNumber);
    // A failed listing shows as an empty list, and its error text appears in the change view
    // below.
    m_entries = listed ? listed.value() : QList<HistoryEntry>();
    for (const HistoryEntry& entry : m_entries) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(DateColumn, entry.damage.isEmpty() ? EntryDateText(entry) : entry.id);
        item->setText(WhatColumn, EntryWhatText(entry, m_entries));
        item->setText(KeysColumn, EntryKeysText(entry));
        // The keys text is also a tooltip, since it may be wider than its column.
        item->setToolTip(KeysColumn, EntryKeysText(entry));
        item->setText(RequestColumn, entry.damage.isEmpty() ? EntryRequestText(entry) : QString());
    }
    for (int column : {DateColumn, WhatColumn, RequestColumn})
        m_list->resizeColumnToContents(column);
    if (!listed)
        m_changes->showText(listed.error().message);
    else if (m_entries.isEmpty())
        m_changes->showText(
            QStringLiteral("No save of server QZ%1 is in the history yet.").arg(m_serverNumber));
    // Setting the first row fires currentItemChanged, so showChosen has read that entry before
    // updateRestore runs here.
    if (!m_entries.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateRestore();
}

void HistoryDialog::showChosen()
{
    m_chosen.reset();
    m_chosenDamage.clear();
    // With no current item the row is -1, so nothing is shown and only the button state is
    // updated.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row >= 0 && row < m_entries.size()) {
        const HistoryEntry& listed = m_entries[row];
        // An entry listed as damaged is not read again; its damage text becomes the error that is
        // shown.
        Result<HistoryEntry> read = listed.damage.isEmpty() ? m_store.read(m_serverNumber, listed.id)
                                                            : Result<HistoryEntry>(Error{listed.damage});
        if (read) {
            m_chosen = std::move(read).value();
            m_changes->showChanges(EntryChanges(*m_chosen), QStringLiteral("This save changed nothing."));
        } else {
            m_chosenDamage = read.error().message;
            m_changes->showText(m_chosenDamage);
        }
    }
    updateRestore();
}

void HistoryDialog::updateRestore()
{
    // A refusal from the step takes precedence, and a damaged choice gives its own reason. The
    // reason line shows the reason, or else m_done, the outcome of the last restore.
    std::optional<QString> reason = m_steps.restoreRefusal ? m_steps.restoreRefusal() : std::nullopt;
    if (!reason && !m_chosenDamage.isEmpty())
        reason = QStringLiteral("This entry cannot be restored.");
    m_restore->setEnabled(!reason && m_chosen.has_value());
    m_reason->setText(reason ? *reason : m_done);
}

void HistoryDialog::onRestore()
{
    if (!m_chosen || !m_steps.restore)
        return;
    // The refusal is asked again at the click. If it refuses, nothing is restored and only the
    // button and reason line are refreshed.
    if (const std::optional<QString> refused =
            m_steps.restoreRefusal ? m_steps.restoreRefusal() : std::nullopt) {
        updateRestore();
        return;
    }
    // Copied, because reload below resets m_chosen while the entry is still needed for the
    // message.
    const HistoryEntry entry = *m_chosen;
    m_restore->setEnabled(false);
    const Status restored = m_steps.restore(entry);
    if (!restored) {
        // A failed restore clears m_done so the reason line no longer reports an earlier success.
        m_done.clear();
        m_boxes.show({restored.error().message, QStringLiteral("QZ%1 ERROR").arg(m_serverNumber),
                      MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
    } else {
        m_done = QStringLiteral("The files of %1 are back on server QZ%2.")
                     .arg(EntryDateText(entry), m_serverNumber);
    }
    // Rereads the listing, which selects the first row again and shows m_done unless a refusal
    // takes its place.
    reload();
}

} // namespace tollvex
