#pragma once

#include <QIcon>
#include <QImage>

namespace tollvex {

// The Tollvex picture at `size` x `size` pixels: a white "T" under a chequered flag on a
// dark blue tile. Drawn from shapes only, so it needs no font and no running desktop.
QImage TollvexIconImage(int size);

// The windows' icon, in the sizes desktops ask for.
QIcon TollvexIcon();

} // namespace tollvex
