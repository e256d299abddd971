/*
 * Paints the copy icon into a 24 by 23 pixmap. The back page is drawn first, so the front page,
 * drawn second, covers where they overlap.
 */
#include "copy_icon.h"

#include <QPainter>
#include <QPixmap>

namespace tollvex {

namespace {

const QColor LightGrey(192, 192, 192);
const QColor DarkBlue(0, 0, 128);
const QColor BackOutline(96, 96, 96);
const QColor TextLine(64, 64, 64);

// A page with its top-left corner at (x, y): white, outlined, with lines of text.
void DrawPage(QPainter& painter, int x, int y, const QColor& outline)
{
    constexpr int Width = 12;
    constexpr int Height = 15;
    painter.fillRect(x, y, Width, Height, Qt::white);
    painter.setPen(outline);
    // drawRect with a one-pixel pen covers width + 1 pixels, hence Width - 1 to stay inside the 12
    // by 15 fill.
    painter.drawRect(x, y, Width - 1, Height - 1);
    painter.setPen(TextLine);
    for (int line = 0; line < 5; ++line) {
        const int rowY = y + 3 + line * 2;
        const int length = line % 2 == 0 ? 7 : 5;
        painter.drawLine(x + 2, rowY, x + 2 + length, rowY);
    }
}

QPixmap CopyPixmap(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(LightGrey);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawPage(painter, 3, 2, BackOutline);
    // The front page spans x 9 to 20 and y 7 to 21, which stays inside the pixmap.
    DrawPage(painter, 9, 7, DarkBlue);
    return pixmap;
}

} // namespace

QSize CopyIconSize()
{
    return {24, 23};
}

QIcon CopyIcon()
{
    return QIcon(CopyPixmap(CopyIconSize()));
}

} // namespace tollvex
