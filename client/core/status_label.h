#pragma once

#include <QLabel>

namespace tollvex {

// The server state text. A state text wider than the label ("Opening...." in the font we have)
// is drawn condensed just enough to show whole. Its accessible name is its text, so a screen
// reader hears every state and every change of it.
class StatusLabel final : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tollvex
