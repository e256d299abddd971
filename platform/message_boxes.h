#pragma once

#include <QString>

class QWidget;

namespace tollvex {

// Every message the programs show goes through this one seam, so tests can answer it.
class MessageBoxes {
public:
    enum class Icon { None, Information, Warning, Error };
    enum class Buttons { Ok, RetryCancel };
    enum class Answer { Ok, Retry, Cancel };

    struct Message {
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
    };

    virtual ~MessageBoxes() = default;
    // Shows the message modally and returns the button pressed.
    virtual Answer show(const Message& message) = 0;
};

// The real message boxes of the desktop.
class DesktopMessageBoxes final : public MessageBoxes {
public:
    explicit DesktopMessageBoxes(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    Answer show(const Message& message) override;

private:
    QWidget* m_parent;
};

} // namespace tollvex
