#pragma once

#include "history_store.h"
#include "platform/message_boxes.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tollvex {

class ChangeView;

// The history of one server: its saves newest first (date, what, keys changed, request sent),
// the changed lines of the chosen one, and Restore, which puts that save's loaded files back.
// While a restore may not run, the button is disabled and the reason is shown beside it.
class HistoryDialog final : public QDialog {
    Q_OBJECT
public:
    struct Steps {
        // Why a restore may not run now; nothing when it may.
        std::function<std::optional<QString>()> restoreRefusal;
        // Restores the entry (read with its bytes) and reloads the server.
        std::function<Status(const HistoryEntry&)> restore;
    };

    HistoryDialog(HistoryStore& store, const QString& serverNumber, Steps steps, MessageBoxes& boxes,
                  QWidget* parent = nullptr);

    // Reads the listing again and chooses the newest entry.
    void reload();

private:
    void showChosen();
    void updateRestore();
    void onRestore();

    HistoryStore& m_store;
    QString m_serverNumber;
    Steps m_steps;
    MessageBoxes& m_boxes;
    QList<HistoryEntry> m_entries;
    std::optional<HistoryEntry> m_chosen; // with its bytes, when it could be read
    QString m_chosenDamage;
    QString m_done; // what the last restore did

    QTreeWidget* m_list = nullptr;
    ChangeView* m_changes = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_restore = nullptr;
};

} // namespace tollvex
