#pragma once

#include "platform/message_boxes.h"
#include "platform/result.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tollvex {

// The access-code dialog. It asks for the code of one server and reports through the two
// steps it is given: `tryCode` unlocks the server when the code is right, else says why not;
// `giveUp` returns the server list to its placeholder.
class FormPW : public QDialog {
    Q_OBJECT

public:
    struct Steps {
        std::function<Status(const QString& typed)> tryCode;
        std::function<void()> giveUp;
    };

    FormPW(const QString& serverNumber, MessageBoxes& boxes, Steps steps, QWidget* parent = nullptr);

    QLineEdit* Text1() const { return m_text1; }
    QPushButton* Command1() const { return m_command1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void onOk();
    void finishBy(bool giveUp);

    MessageBoxes& m_boxes;
    Steps m_steps;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QPushButton* m_command1 = nullptr;
    bool m_closingByStep = false;
};

} // namespace tollvex
