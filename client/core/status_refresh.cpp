// The server's open or closed state, read from the flag files on its control site.
#include "main_window.h"

#include "client/settings/field_states.h"
#include "client/settings/settings_panel.h"
#include "client/workflow/flag_refresh.h"
#include "platform/scratch_folder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tollvex {

namespace {
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor DarkGreen(0, 128, 0);
const QColor Red(255, 0, 0);
} // namespace

void Form1::showState(const QString& text, const QColor& colour)
{
    QPalette palette = m_labelStatus->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_labelStatus->setPalette(palette);
    m_labelStatus->setText(text);
}

ServerContext Form1::serverContext() const
{
    const ServerEntry& entry = m_directory[static_cast<std::size_t>(m_state.CurrentSlot)];
    return {m_state.CurrentServerNumber, m_state.TempDir, entry.maxPlayersPrivate, entry.maxPlayersPublic,
            m_recorder.get()};
}

void Form1::showLoadFailure(const Error& error)
{
    showState(QStringLiteral("Error!"), Red);
    m_command1->hide();
    m_command2->setEnabled(true);
    m_command2->show();
    LockSettings(*m_panel);
    m_services.boxes->show({error.message,
                            QStringLiteral("QZ") + m_state.CurrentServerNumber + QStringLiteral(" ERROR"),
                            MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
}

void Form1::RefreshServerState()
{
    if (m_ended)
        return;
    const QString n = m_state.CurrentServerNumber;
    const QString& temp = m_state.TempDir;

    m_listQZ->setEnabled(false);
    m_state.QuitAllowed = false;
    m_command2->setFocus();
    m_panel->clearSeriesChoice();
    m_command1->setEnabled(false);
    m_command1->setText(QStringLiteral("Wait"));
    showState(QStringLiteral("Wait...."), Yellow);

    const auto finish = [this] {
        m_listQZ->setEnabled(true);
        m_state.QuitAllowed = true;
    };

    // The scratch folder may have gone while the client ran (a cleaner of temporary files);
    // it is made again, private as at start-up, or the customer is told why it cannot be.
    if (const Status scratch = m_scratch->Ensure(); !scratch) {
        showLoadFailure(scratch.error());
        finish();
        return;
    }
    // The control site's flags are fetched on the control channel while the settings load
    // runs on the settings channel; what they found is shown once both have ended, in the
    // order of a refresh that fetches one after the other.
    FlagRefresh flags(m_inet1, n, temp);
    if (const Status begun = flags.begin(); !begun) {
        showLoadFailure(begun.error());
        finish();
        return;
    }
    m_panel->beginLoad();
    const Result<ServerSettings> loaded =
        LoadServerSettings(m_inet2, m_loaded, m_listing, m_keys, serverContext(), *m_services.boxes);
    if (!loaded)
        m_panel->showLoadFailed();
    else if (!m_ended)
        m_panel->show(loaded.value(), m_loaded.seriesCatalogue());
    if (m_ended)
        return;
    const Result<FlagReading> reading = flags.end();
    if (m_ended)
        return;
    // Without a trusted control site no state can be read; say why rather than "Problem with server".
    // It failed first, so it is the failure reported, and what the load showed goes again.
    if (!reading) {
        ClearSettings(*m_panel);
        showLoadFailure(reading.error());
        finish();
        return;
    }
    if (!loaded) {
        showLoadFailure(loaded.error());
        finish();
        return;
    }

    if (reading.value().noFlag) {
        m_services.boxes->show({OpenCloseDisabledMessage(), QStringLiteral("Tollvex Client"),
                                MessageBoxes::Icon::Information, MessageBoxes::Buttons::Ok});
        DisableOpenClose(currentEntry());
    }

    if (reading.value().state == ServerState::Closed) {
        m_command1->setEnabled(true);
        showState(StateText(ServerState::Closed), Blue);
        m_command1->setText(QStringLiteral("Open Server"));
        m_command2->show();
        m_panel->focusSeriesList();
    } else {
        CheckServerOpen(reading.value().state);
    }

    if (OpenCloseDisabled(currentEntry())) {
        m_command1->hide();
        LockSettings(*m_panel);
    }
    finish();
}

void Form1::CheckServerOpen(ServerState state)
{
    LockSettings(*m_panel);
    // The open flag was fetched with the other flags, since no wait flag came.
    if (state == ServerState::Open) {
        m_command1->setEnabled(true);
        showState(StateText(ServerState::Open), DarkGreen);
        m_command1->setText(QStringLiteral("Close Server"));
        m_command2->show();
    } else {
        showState(StateText(ServerState::Error), Red);
        m_command1->hide();
        m_command2->setEnabled(true);
        m_command2->show();
        m_services.boxes->show({ServerProblemMessage(),
                                QStringLiteral("QZ") + m_state.CurrentServerNumber + QStringLiteral(" ERROR"),
                                MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok});
    }
    if (OpenCloseDisabled(currentEntry())) {
        m_command1->hide();
        LockSettings(*m_panel);
    }
}

} // namespace tollvex
