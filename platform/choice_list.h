#pragma once

#include <QComboBox>

namespace tollvex {

// A drop-down list, pick only, that assistive technology can also give the keyboard focus
// (a screen reader's "grab focus"), as it can any other enabled control. Otherwise it reads
// as a combo box does: its name is the chosen entry, its caption comes from a buddy label.
class ChoiceList final : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);
};

} // namespace tollvex
