// The History menu: the history of the server being shown, a restore from it, and the
// changes shown before a save when the customer asked for them.
#include "main_window.h"

#include "client/history/changes_dialog.h"
#include "client/history/entry_changes.h"
#include "client/history/history_dialog.h"
#include "client/settings/field_states.h"
#include "client/settings/settings_panel.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tollvex {

namespace {

// The show-changes choice is stored under this application and section, the same pair
// main_window.cpp uses for the list position.
const QString SettingsApplication = QStringLiteral("Brellick Software");
const QString SettingsSection = QStringLiteral("Tollvex_Client");
const QString ShowChangesKey = QStringLiteral("ShowChangesBeforeSaving");

} // namespace

void Form1::buildHistoryMenu()
{
    // The recorder writes saves into the store using the window's key table. It is declared after
    // the store in the class, so it is destroyed first.
    m_historyStore = std::make_unique<HistoryStore>(m_services.historyFolder);
    m_recorder = std::make_unique<SaveRecorder>(*m_historyStore, m_keys);

    m_menuHistory = menuBar()->addMenu(QStringLiteral("History"));
    m_menuHistory->setObjectName(QStringLiteral("menu_history"));
    QAction* view = m_menuHistory->addAction(QStringLiteral("View History..."));
    view->setObjectName(QStringLiteral("menu_history_view"));
    connect(view, &QAction::triggered, this, &Form1::onHistoryClicked);

    m_showChanges = m_menuHistory->addAction(QStringLiteral("Show changes before saving"));
    m_showChanges->setObjectName(QStringLiteral("menu_history_show_changes"));
    m_showChanges->setCheckable(true);
    // Only the stored text "1" checks the option; a missing or other value leaves it off.
    m_showChanges->setChecked(m_services.userSettings->value(SettingsApplication, SettingsSection,
                                                             ShowChangesKey) == QLatin1String("1"));
    // Each toggle writes the choice at once, as "1" or "0".
    connect(m_showChanges, &QAction::toggled, this, [this](bool on) {
        m_services.userSettings->setValue(SettingsApplication, SettingsSection, ShowChangesKey,
                                          on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    // The history holds passwords: it is shown only for a server unlocked by its access code.
    connect(m_menuHistory, &QMenu::aboutToShow, this, [this, view] {
        // This is evaluated on every opening of the menu. It needs a slot above 0 that is also the
        // row chosen in the list and has been unlocked.
        view->setEnabled(m_state.CurrentSlot > 0 && m_listQZ->currentIndex() == m_state.CurrentSlot &&
                         currentEntry().unlocked);
    });
}

void Form1::onHistoryClicked()
{
    // The menu test is repeated at trigger time, since the choice or the client may have changed
    // after the menu opened.
    if (m_ended || m_state.CurrentSlot <= 0 || m_listQZ->currentIndex() != m_state.CurrentSlot ||
        !currentEntry().unlocked)
        return;
    // The dialog gets two callbacks: one reports why a restore would be refused, or nothing, and
    // the other performs it.
    HistoryDialog::Steps steps;
    steps.restoreRefusal = [this] { return RestoreRefusal(restoreConditions()); };
    steps.restore = [this](const HistoryEntry& entry) { return restoreFromHistory(entry); };
    HistoryDialog dialog(*m_historyStore, m_state.CurrentServerNumber, steps, *m_services.boxes, this);
    dialog.exec();
}

RestoreConditions Form1::restoreConditions() const
{
    RestoreConditions conditions;
    conditions.serverNumber = m_state.CurrentServerNumber;
    using State = RestoreConditions::ServerState;
    // The button's caption says what the flags showed; a command under way shows neither.
    const QString caption = m_command1->text();
    // The mapping is: "Open Server" means the server is closed, "Close Server" means it is open,
    // and any other caption, such as "Wait 10 sec", means unknown.
    conditions.state = caption == QLatin1String("Open Server")    ? State::Closed
                       : caption == QLatin1String("Close Server") ? State::Open
                                                                  : State::Unknown;
    // Settings count as unlocked only while the panel holds a complete load.
    conditions.settingsUnlocked = m_loaded.complete && m_panel->settingsUnlocked();
    return conditions;
}

Status Form1::restoreFromHistory(const HistoryEntry& entry)
{
    if (m_ended)
        return Error{QStringLiteral("The client is ending.")};
    // The conditions are checked again here, since they can change while the history dialog is
    // open.
    if (const std::optional<QString> refused = RestoreRefusal(restoreConditions()))
        return Error{*refused};
    // The run-limit timer is stopped until this function returns, and the controls are disabled
    // during the transfer on the second channel.
    RunLimitPause pause(m_timer1);
    m_listQZ->setEnabled(false);
    m_command1->setEnabled(false);
    m_command2->setEnabled(false);
    LockSettings(*m_panel);
    showState(QStringLiteral("Wait...."), QColor(255, 255, 0));

    const RestoreTarget target{m_state.CurrentServerNumber, m_state.TempDir, LoadedFiles(m_loaded)};
    const Status restored = RestoreEntry(m_inet2, target, entry, *m_recorder);
    // When the client ended during the transfer, no widget is touched again.
    if (m_ended)
        return restored;
    // The files on the host are no longer those the panel was loaded from.
    m_loaded.complete = false;
    m_command1->setEnabled(true);
    m_command2->setEnabled(true);
    RefreshServerState();
    showHistoryWarning();
    return restored;
}

bool Form1::changesAccepted()
{
    // With the option off, or without a complete load to compare against, the save goes ahead with
    // no dialog.
    if (!m_showChanges->isChecked() || !m_loaded.complete)
        return true;
    // The files a save would write are built from the panel's values and compared with the files
    // as loaded.
    const ServerFiles planned = PlannedFiles(m_panel->values(), m_loaded, m_keys, serverContext());
    ChangesDialog dialog(m_state.CurrentServerNumber, PlannedChanges(LoadedFiles(m_loaded), planned), this);
    // The changes count as accepted only when the customer confirms and the client did not end
    // while the dialog was open.
    return dialog.exec() == QDialog::Accepted && !m_ended;
}

void Form1::showHistoryWarning()
{
    // The warning is taken before the ended test, so a warning present when the client has ended
    // is taken and not shown.
    const QString warning = m_recorder->takeWarning();
    if (m_ended || warning.isEmpty())
        return;
    m_services.boxes->show({warning,
                            QStringLiteral("QZ") + m_state.CurrentServerNumber + QStringLiteral(" History"),
                            MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
}

} // namespace tollvex
