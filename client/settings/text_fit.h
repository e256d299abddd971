#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QRadioButton;

namespace tollvex {

// The layout was drawn for a dialog font narrower than the ones we can count on, so texts that
// would run under a field or past their box are condensed or moved just enough to stay clear.

// Where a field lies over a text, in pixels from the text's left edge.
struct FieldSpan {
    int left;
    int right; // first pixel behind the field
};

// One run of words of a text, where it is drawn and how condensed (100: as designed).
struct TextPiece {
    QString text;
    int x;
    int stretch;
};

// Width of a text at a font stretch (percent).
using TextAdvance = std::function<int(const QString& text, int stretch)>;

// Width of a text in a font at a stretch.
TextAdvance AdvanceIn(const QFont& font);

// Splits the text at its gaps (runs of three or more spaces) and places its runs of words:
// the run before the n-th field ends before that field, the run behind it starts past it, and
// the last run ends within the width; a run that does not fit where it starts is condensed.
QList<TextPiece> PlaceAroundFields(const QString& text, const QList<FieldSpan>& fields, int width,
                                   const TextAdvance& advance);

// The largest stretch, down to a readable limit, at which the text fits the width.
int FittingStretch(const QString& text, int width, const TextAdvance& advance);

// A label that draws its text clear of the fields laid over it and within its own box.
class FittedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent);

    // The fields placed over this label; their places are read when the label is drawn.
    void keepClearOf(const QList<QWidget*>& fields);
    // Where the runs of the text go, in pixels from the label's left edge.
    QList<TextPiece> pieces() const;
    // The fields this label keeps clear of, in pixels from its left edge.
    QList<FieldSpan> fieldSpans() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointer<QWidget>> m_fields;
};

// Condenses an option's caption when it would run into the control to its right.
void FitOptionText(QRadioButton* option, int rightLimit);

} // namespace tollvex
