#pragma once

#include <QAccessible>
#include <QString>

namespace tollvex::testing {

// What a screen reader announces a control as: its accessible name, read through the
// accessibility interface as assistive technology reads it.
inline QString SpokenName(QObject* control)
{
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
    return spoken ? spoken->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}

} // namespace tollvex::testing
