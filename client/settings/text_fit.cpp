/*
 * Draws a label's text clear of the fields placed over it, and within its box, by narrowing the
 * font stretch. SplitAtGaps cuts the text into runs at gaps of three or more spaces.
 * PlaceAroundFields then places run k after field k-1 and before field k. FittingStretch lowers
 * each run's stretch one percent at a time until the run fits its room. FittedLabel reads its
 * fields' places at each paint, and FitOptionText applies the same measure once to a radio
 * button's font.
 */
#include "text_fit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace tollvex {

namespace {

// Below this stretch a run is not narrowed further, even if it still overruns its limit.
constexpr int MinimumStretch = 75;
constexpr int GapSpaces = 3;
// Pixels kept free between a run and each neighbouring field edge.
constexpr int Clearance = 2;

struct Run {
    QString words;
    QString gapAfter;
};

QList<Run> SplitAtGaps(const QString& text)
{
    QList<Run> runs;
    Run current;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype spaces = 0;
        while (i + spaces < text.size() && text[i + spaces] == u' ')
            ++spaces;
        // With a gap, "Max   players" gives run "Max" (gap "   ") and run "players"; shorter space
        // runs stay inside the words.
        if (spaces >= GapSpaces) {
            current.gapAfter = QString(spaces, u' ');
            runs.append(current);
            current = Run{};
            i += spaces;
            continue;
        }
        if (spaces > 0) {
            current.words += QString(spaces, u' ');
            i += spaces;
            continue;
        }
        current.words += text[i];
        ++i;
    }
    // A text ending in a gap has already appended its last run here; a leading gap yields a first
    // run with empty words.
    if (!current.words.isEmpty())
        runs.append(current);
    return runs;
}

} // namespace

TextAdvance AdvanceIn(const QFont& font)
{
    return [font](const QString& text, int stretch) {
        QFont condensed = font;
        condensed.setStretch(stretch);
        return QFontMetrics(condensed).horizontalAdvance(text);
    };
}

int FittingStretch(const QString& text, int width, const TextAdvance& advance)
{
    int stretch = 100;
    while (stretch > MinimumStretch && advance(text, stretch) > width)
        --stretch;
    return stretch;
}

QList<TextPiece> PlaceAroundFields(const QString& text, const QList<FieldSpan>& fields, int width,
                                   const TextAdvance& advance)
{
    QList<TextPiece> pieces;
    int cursor = 0;
    const QList<Run> runs = SplitAtGaps(text);
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const Run& run = runs[k];
        int start = cursor;
        // The run starts past the previous field, or at the cursor if the previous run already
        // reaches further.
        if (k >= 1 && k - 1 < fields.size())
            start = std::max(start, fields[k - 1].right + Clearance);
        // With one field at 50-80 and width 200, run 0 gets limit 48, and run 1 starts at 82 with
        // limit 198.
        const int limit = k < fields.size() ? fields[k].left - Clearance : width;
        const int stretch = run.words.isEmpty() ? 100 : FittingStretch(run.words, limit - start, advance);
        if (!run.words.isEmpty())
            pieces.append({run.words, start, stretch});
        // The gap is measured at the run's stretch, so the next run keeps at least that distance
        // even without a field between.
        cursor = start + advance(run.words + run.gapAfter, stretch);
    }
    return pieces;
}

FittedLabel::FittedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // A label never takes a click meant for a field drawn over or beside it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FittedLabel::keepClearOf(const QList<QWidget*>& fields)
{
    m_fields.clear();
    for (QWidget* field : fields)
        m_fields.append(field);
}

QList<FieldSpan> FittedLabel::fieldSpans() const
{
    QList<FieldSpan> spans;
    for (const QPointer<QWidget>& field : m_fields) {
        // Fields deleted since keepClearOf (null pointers) and hidden fields are skipped.
        if (field && field->isVisibleTo(parentWidget()))
            spans.append({field->x() - x(), field->x() + field->width() - x()});
    }
    // Sorting makes the k-th span the k-th field from the left, which PlaceAroundFields pairs with
    // the k-th gap.
    std::sort(spans.begin(), spans.end(),
              [](const FieldSpan& a, const FieldSpan& b) { return a.left < b.left; });
    return spans;
}

QList<TextPiece> FittedLabel::pieces() const
{
    const QList<FieldSpan> spans = fieldSpans();
    const TextAdvance advance = AdvanceIn(font());
    QList<TextPiece> placed = PlaceAroundFields(text(), spans, width(), advance);
    if (placed.size() == 1 && spans.isEmpty()) {
        // A lone run without fields honours alignment. In a 200-pixel label, a 120-pixel run is
        // drawn at x 80 when right-aligned and at x 40 when centred.
        const int used = advance(placed[0].text, placed[0].stretch);
        if (alignment() & Qt::AlignRight)
            placed[0].x = width() - used;
        else if (alignment() & Qt::AlignHCenter)
            placed[0].x = (width() - used) / 2;
    }
    return placed;
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // All pieces share the unstretched font's baseline, so condensed runs stay level.
    const int baseline = QFontMetrics(font()).ascent();
    for (const TextPiece& piece : pieces()) {
        QFont condensed = font();
        condensed.setStretch(piece.stretch);
        painter.setFont(condensed);
        painter.drawText(piece.x, baseline, piece.text);
    }
}

void FitOptionText(QRadioButton* option, int rightLimit)
{
    QStyleOptionButton style;
    style.initFrom(option);
    // The caption's offset inside the button, behind the round indicator.
    const int textLeft =
        option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option).left();
    // Options keep a wider berth: the next option's round indicator follows right behind.
    const int width = std::min(option->width(), rightLimit - option->x()) - textLeft - 2 * Clearance;
    const int stretch = FittingStretch(option->text(), width, AdvanceIn(option->font()));
    // At stretch 100 the caption fits, so the font is left as it is.
    if (stretch == 100)
        return;
    QFont condensed = option->font();
    condensed.setStretch(stretch);
    option->setFont(condensed);
}

} // namespace tollvex
