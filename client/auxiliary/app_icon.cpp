#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace tollvex {

namespace {

// The picture at `size` x `size` pixels, with or without the flag across the top.
QImage DrawIcon(int size, bool flag)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0); // drawn on a 64 x 64 grid

    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 11, 11);
    painter.fillPath(tile, QColor(23, 52, 102));

    if (flag) {
        // Two rows of a chequered flag across the top of the tile.
        painter.setClipPath(tile);
        constexpr double square = 7.5;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 8; ++column) {
                const QColor colour = (row + column) % 2 == 0 ? QColor(255, 255, 255) : QColor(20, 20, 20);
                painter.fillRect(QRectF(2 + column * square, 6 + row * square, square, square), colour);
            }
        }
        painter.setClipping(false);
    }

    const QColor white(255, 255, 255);
    painter.fillRect(QRectF(13, 27, 38, 8), white);               // the bar of the T
    painter.fillRect(QRectF(13, 35, 38, 2), QColor(214, 40, 40)); // a red stripe under the bar
    painter.fillRect(QRectF(28, 27, 8, 29), white);               // the stem
    return image;
}

QIcon IconOf(QImage (*draw)(int))
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(draw(size)));
    return icon;
}

} // namespace

QImage TollvexIconImage(int size)
{
    return DrawIcon(size, true);
}

QIcon TollvexIcon()
{
    return IconOf(TollvexIconImage);
}

QImage TollvexDialogIconImage(int size)
{
    return DrawIcon(size, false);
}

QIcon TollvexDialogIcon()
{
    return IconOf(TollvexDialogIconImage);
}

} // namespace tollvex
