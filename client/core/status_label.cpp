/*
 * Draws the label's text itself, with the font's stretch set by FittingStretch from the text, the
 * contents width and the font's advance, so that wider text is condensed to fit.
 */
#include "status_label.h"

#include "client/settings/text_fit.h"

#include <QPainter>

namespace tollvex {

StatusLabel::StatusLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void StatusLabel::paintEvent(QPaintEvent*)
{
    const QRect box = contentsRect();
    QFont fitted = font();
    fitted.setStretch(FittingStretch(text(), box.width(), AdvanceIn(font())));
    QPainter painter(this);
    painter.setFont(fitted);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(box, alignment().toInt(), text());
}

} // namespace tollvex
