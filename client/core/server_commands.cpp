// The Open/Close button: a rename of a flag file on the control site, a wait for the
// hosting side, and a refresh.
#include "main_window.h"

#include "client/settings/settings_panel.h"
#include "client/workflow/server_requests.h"
#include "client/workflow/wait_seconds.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tollvex {

void Form1::onCommand1Clicked()
{
    if (m_ended)
        return;
    // A blank boss or admin password is refused before anything changes, also when the
    // customer left the field by pressing this button and its own check has not run yet.
    if (m_command1->text() == QLatin1String("Open Server")) {
        if (const std::optional<int> blank = BlankRequiredPassword(m_panel->values(), m_loaded.positions)) {
            m_panel->refuseBlankPassword(m_panel->textField(*blank));
            return;
        }
    }
    RunLimitPause pause(m_timer1);
    m_listQZ->setEnabled(false);
    m_command1->setEnabled(false);
    m_command2->setEnabled(false);
    const QString n = m_state.CurrentServerNumber;
    const double wait = m_services.config.commandWaitSeconds;

    if (m_command1->text() == QLatin1String("Open Server")) {
        if (!changesAccepted()) {
            m_command1->setEnabled(true);
            m_command2->setEnabled(true);
            m_listQZ->setEnabled(true);
            return;
        }
        showState(QStringLiteral("Opening...."), QColor(255, 255, 0));
        m_command1->setText(QStringLiteral("Wait 10 sec"));
        LockSettings(*m_panel);
        const Result<QStringList> saved =
            SaveServerSettings(m_inet2, m_panel->values(), m_loaded, m_keys, serverContext());
        if (m_ended)
            return;
        if (!saved) {
            // Nothing is asked of the hosting side; the refresh shows the server as it is.
            m_services.boxes->show({saved.error().message,
                                    QStringLiteral("QZ") + n + QStringLiteral(" ERROR"),
                                    MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
        } else {
            const Status requested = RequestOpen(m_inet1, n, m_panel->chosenSeriesText());
            m_recorder->requestSent(requested);
            if (m_ended)
                return;
            WaitSeconds(wait);
            if (m_ended)
                return;
            showState(StateText(ServerState::Open), QColor(0, 128, 0));
        }
        m_command1->setEnabled(true);
        m_command2->setEnabled(true);
        RefreshServerState();
        if (m_ended)
            return;
        showHistoryWarning();
        // Told once the server is on its way, so that the box does not hold up the request.
        if (saved && !saved.value().isEmpty()) {
            m_services.boxes->show(
                {QStringLiteral("Server QZ %1: %2").arg(n, saved.value().join(QLatin1Char(' '))),
                 QStringLiteral("Caution"), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
        }
    } else if (m_command1->text() == QLatin1String("Close Server")) {
        showState(QStringLiteral("Closing...."), QColor(255, 255, 0));
        m_command1->setText(QStringLiteral("Wait 10 sec"));
        // As for the open request: the refresh shows whether it was taken.
        (void)RequestClose(m_inet1, n);
        if (m_ended)
            return;
        WaitSeconds(wait);
        if (m_ended)
            return;
        showState(StateText(ServerState::Closed), QColor(0, 0, 255));
        m_command1->setEnabled(true);
        m_command2->setEnabled(true);
        RefreshServerState();
    }
    if (m_ended)
        return;
    m_listQZ->setEnabled(true);
}

} // namespace tollvex
