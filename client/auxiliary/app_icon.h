#pragma once

#include <QIcon>
#include <QImage>

namespace tollvex {

// The Tollvex picture at `size` x `size` pixels: a white "T" under a chequered flag on a
// dark blue tile. Drawn from shapes only, so it needs no font and no running desktop.
QImage TollvexIconImage(int size);

// The main window's icon, in the sizes desktops ask for.
QIcon TollvexIcon();

// The icon the two dialogs (access code, About) share: the "T" on the tile without the flag,
// so a dialog is told apart from the main window in the task switcher.
QImage TollvexDialogIconImage(int size);
QIcon TollvexDialogIcon();

} // namespace tollvex
