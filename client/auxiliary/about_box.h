#pragma once

#include "platform/message_boxes.h"
#include "platform/registry.h"
#include "system_info.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tollvex {

// The About box: title, version and credits, and a button that starts the system
// information program found through the registry. Shown modally; OK, Enter and Esc close it.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    frmAbout(Registry& registry, MessageBoxes& boxes,
             SysInfoLauncher launcher = StartSystemInformationProgram, QWidget* parent = nullptr);

    void StartSysInfo();
    bool GetKeyValue(Registry::Root KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal);

private:
    void buildControls();
    void load();

    Registry& m_registry;
    MessageBoxes& m_boxes;
    SysInfoLauncher m_launcher;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblVersion = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdSysInfo = nullptr;
};

} // namespace tollvex
