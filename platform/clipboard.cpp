/*
 * Puts plain text on the desktop clipboard, or returns an error when the application has no
 * clipboard.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tollvex {

Status DesktopClipboard::setText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return Error{QStringLiteral("The clipboard is not available.")};
    clipboard->clear();
    clipboard->setText(text);
    return {};
}

} // namespace tollvex
