#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>

namespace tollvex {

// Window layouts are given in twips, 1440 to the inch; at 96 dots an inch that is 15
// twips a logical pixel, and Qt scales logical pixels with the screen's scale factor.
constexpr int TwipsPerPixel = 15;

constexpr int Twips(int twips)
{
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                      : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}

inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// The layouts were drawn for "MS Sans Serif", which this desktop does not have; Liberation Sans
// keeps the metrics of the usual sans-serif dialog fonts, and the others stand in where it is
// missing. Texts that come out wider are fitted where they are drawn.
inline QFont DialogFont(qreal points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace tollvex
