/*
 * Compares two file contents line by line and groups the differing lines into blocks for display.
 * Both sides are decoded and split into lines that keep their line ending; the common leading and
 * trailing lines are cut off, and the middle is aligned with a longest-common-subsequence table.
 * Each run of removed and added lines between kept lines forms one ChangeBlock. The k-th removed
 * line is paired with the k-th added one, and the highlight of each pair is narrowed to the
 * characters that differ. Line numbers are 1-based on each side.
 */
#include "line_changes.h"

#include "client/settings/text_buffer.h"

#include <algorithm>
#include <vector>

namespace tollvex {

namespace {

// Beyond this many cells the comparison table would cost too much memory; the lines between
// the common beginning and end are then shown as replaced as a whole.
constexpr qsizetype MaxTableCells = 4'000'000;

// Two lines match only if both text and ending match, so a changed line ending shows as a changed
// line.
struct Line {
    QString text;
    QString lineEnd;
    bool operator==(const Line&) const = default;
};

QList<Line> splitLines(QByteArrayView bytes)
{
    const QString text = TextFromFileBytes(bytes);
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        // CR LF counts as one two-character ending; a lone CR or LF counts as one character.
        const qsizetype endLength = (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        lines.append({text.mid(start, i - start), text.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    // Text after the last ending becomes a final line with an empty ending; a text that ends with
    // a newline gets no empty last line.
    if (start < text.size())
        lines.append({text.mid(start), QString()});
    return lines;
}

ChangedLine changedLine(const Line& line, int number)
{
    // At first the whole text is highlighted; markDifference narrows it for paired lines.
    return {number, line.text, line.lineEnd, 0, static_cast<int>(line.text.size()), false};
}

// Narrows the highlighted parts of a pair to what differs between them.
void markDifference(ChangedLine& removed, ChangedLine& added)
{
    const QString& a = removed.text;
    const QString& b = added.text;
    qsizetype prefix = 0;
    // Example: "port=80" against "port=8080" gives prefix 7 and suffix 0, so the removed line
    // highlights nothing and the added one highlights "80" from position 7.
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix is bounded by what the prefix left, so the two never overlap.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    removed.changedFrom = added.changedFrom = static_cast<int>(prefix);
    removed.changedLength = static_cast<int>(a.size() - prefix - suffix);
    added.changedLength = static_cast<int>(b.size() - prefix - suffix);
    removed.lineEndChanged = added.lineEndChanged = removed.lineEnd != added.lineEnd;
}

enum class Step { Same, Remove, Add };

// The steps that turn `a` into `b` with the most lines kept (longest common subsequence).
QList<Step> steps(const QList<Line>& a, const QList<Line>& b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    QList<Step> out;
    // Beyond the limit, every line of a is removed and every line of b added.
    if (n * m > MaxTableCells) {
        out.fill(Step::Remove, n);
        out.append(QList<Step>(m, Step::Add));
        return out;
    }
    // kept[i][j]: lines kept between a[i..] and b[j..].
    std::vector<int> kept(static_cast<std::size_t>((n + 1) * (m + 1)), 0);
    const auto at = [m](qsizetype i, qsizetype j) { return static_cast<std::size_t>(i * (m + 1) + j); };
    // Filled from the end, so each cell's lower and right neighbours are ready when it is
    // computed.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            kept[at(i, j)] =
                a[i] == b[j] ? kept[at(i + 1, j + 1)] + 1 : std::max(kept[at(i + 1, j)], kept[at(i, j + 1)]);
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            out.append(Step::Same);
            ++i;
            ++j;
        } else if (j == m || (i < n && kept[at(i + 1, j)] >= kept[at(i, j + 1)])) {
            out.append(Step::Remove);
            ++i;
        } else {
            out.append(Step::Add);
            ++j;
        }
    }
    return out;
}

} // namespace

QList<ChangeBlock> LineChanges(QByteArrayView before, QByteArrayView after)
{
    const QList<Line> a = splitLines(before);
    const QList<Line> b = splitLines(after);
    // The common beginning and end need no table.
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;

    QList<ChangeBlock> blocks;
    ChangeBlock block;
    // Pairs only as many lines as both sides have; any extra lines keep their whole-line
    // highlight.
    const auto close = [&] {
        const qsizetype pairs = std::min(block.removed.size(), block.added.size());
        for (qsizetype k = 0; k < pairs; ++k)
            markDifference(block.removed[k], block.added[k]);
        if (!block.removed.isEmpty() || !block.added.isEmpty())
            blocks.append(block);
        block = ChangeBlock();
    };
    qsizetype i = head;
    qsizetype j = head;
    // i and j start at head so that line numbers refer to the whole files; lines between two Same
    // steps gather into one block.
    for (const Step step : steps(a.mid(head, a.size() - head - tail), b.mid(head, b.size() - head - tail))) {
        if (step == Step::Same) {
            close();
            ++i;
            ++j;
        } else if (step == Step::Remove) {
            block.removed.append(changedLine(a[i], static_cast<int>(i + 1)));
            ++i;
        } else {
            block.added.append(changedLine(b[j], static_cast<int>(j + 1)));
            ++j;
        }
    }
    close();
    return blocks;
}

// The label shown for a line ending; an empty ending reads as having none.
QString LineEndSign(const QString& lineEnd)
{
    if (lineEnd == QLatin1String("\r\n"))
        return QStringLiteral("[CR LF]");
    if (lineEnd == QLatin1String("\n"))
        return QStringLiteral("[LF]");
    if (lineEnd == QLatin1String("\r"))
        return QStringLiteral("[CR]");
    return QStringLiteral("[no line end]");
}

} // namespace tollvex
