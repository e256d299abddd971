// The server list's selection handler.
#include "main_window.h"

#include "link_label.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tollvex {

void Form1::prepareSettingsPanel() {}

void Form1::onListSelection()
{
    if (m_ended)
        return;
    RunLimitPause pause(m_timer1);
    const int position = m_listQZ->currentIndex();
    if (position <= 0) {
        m_label3->hide();
        m_command1->hide();
        m_labelStatus->setText(QString());
        return;
    }
    const ServerEntry& entry = m_directory[static_cast<std::size_t>(position)];
    m_state.CurrentServerNumber = QString::number(entry.number);
    m_state.CurrentSlot = static_cast<std::int16_t>(position);
}

} // namespace tollvex
