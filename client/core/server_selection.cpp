// The server list's selection handler and the access-code dialog it opens.
#include "main_window.h"

#include "access_dialog.h"
#include "client/settings/field_states.h"
#include "client/workflow/server_access.h"
#include "client/workflow/site_connections.h"
#include "link_label.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tollvex {

void Form1::prepareSettingsPanel()
{
    ClearSettings(*m_panel);
    LockSettings(*m_panel);
}

void Form1::onListSelection()
{
    if (m_ended)
        return;
    RunLimitPause pause(m_timer1);
    ClearSettings(*m_panel);

    const int position = m_listQZ->currentIndex();
    if (position <= 0) {
        m_label3->hide();
        m_command1->hide();
        m_labelStatus->setText(QString());
        return;
    }

    ServerEntry& entry = m_directory[static_cast<std::size_t>(position)];
    m_state.CurrentServerNumber = ServerNumberText(entry);
    m_state.CurrentSlot = static_cast<std::int16_t>(position);

    if (entry.unlocked) {
        m_command1->show();
        m_label3->show();
        m_label3->setText(QStringLiteral("Open QZ") + m_state.CurrentServerNumber +
                          QStringLiteral(" folder"));
        // A log-in begun while the access code was typed ends before the refresh uses the channel.
        WaitUntilIdle(m_inet1);
        WaitUntilIdle(m_inet2);
        if (m_ended)
            return;
        PointAtServerSites(entry, m_inet1, m_inet2);
        // A certificate refused before is asked about again when the server is chosen anew.
        m_trust.forgetRefusals();
        RefreshServerState();
        return;
    }

    m_state.PendingSlot = static_cast<std::int16_t>(position);
    OpenServerSites(m_inet1, m_inet2, entry.controlUrl, entry.settingsUrl);
    FormPW::Steps steps;
    steps.tryCode = [this](const QString& typed) {
        Status unlocked = UnlockServer(currentEntry(), typed);
        if (unlocked)
            setListPosition(m_state.PendingSlot);
        return unlocked;
    };
    steps.giveUp = [this] { setListPosition(0); };
    {
        FormPW dialog(m_state.CurrentServerNumber, *m_services.boxes, steps, this);
        dialog.exec();
    }
    if (m_ended)
        return;
    if (!entry.unlocked)
        CloseServerSites(m_inet1, m_inet2);
    // Whatever the dialog did, the list now shows what is to be refreshed.
    onListSelection();
}

} // namespace tollvex
