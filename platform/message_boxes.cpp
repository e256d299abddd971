/*
 * Shows a message as a modal desktop box parented to the stored widget, maps the message's icon
 * and button set onto that box, and turns the button pressed back into an answer.
 */
#include "message_boxes.h"

#include <QMessageBox>

namespace tollvex {

MessageBoxes::Answer DesktopMessageBoxes::show(const Message& message)
{
    QMessageBox box(m_parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(message.title);
    // Texts quote files and addresses from outside: never read them as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    switch (message.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // Retry-cancel boxes take Retry on Enter and treat Escape as Cancel.
    if (message.buttons == Buttons::RetryCancel) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Any result other than Retry or Cancel, including the lone Ok button, comes back as Ok.
    const int pressed = box.exec();
    if (pressed == QMessageBox::Retry)
        return Answer::Retry;
    if (pressed == QMessageBox::Cancel)
        return Answer::Cancel;
    return Answer::Ok;
}

} // namespace tollvex
