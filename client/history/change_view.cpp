/*
 * Builds the rich text for a set of file changes and shows it in a read-only browser. For each
 * file, ChangesHtml writes a bold name, an italic note when there is one, and a table in which
 * lineRow renders the removed and then the added lines of each block, with a row of vertical dots
 * between blocks. shown escapes each piece of text before it goes into the markup. ChangeView
 * either sets that HTML or shows plain text for messages.
 */
#include "change_view.h"

namespace tollvex {

namespace {

const char* const RemovedLine = "#fdeaea";
const char* const RemovedPart = "#f2a0a0";
const char* const AddedLine = "#e8f6e8";
const char* const AddedPart = "#8fd18f";

// Text for rich text: markup characters escaped, control characters as their visible signs.
QString shown(QStringView text)
{
    QString out;
    // Escapes <, > and & so that file text cannot turn into markup. A tab stays literal, other
    // codes below 0x20 move into the Unicode Control Pictures block (0x0A becomes 0x240A), and DEL
    // becomes 0x2421.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'<')
            out += QStringLiteral("&lt;");
        else if (u == u'>')
            out += QStringLiteral("&gt;");
        else if (u == u'&')
            out += QStringLiteral("&amp;");
        else if (u == u'\t')
            out += c;
        else if (u < 0x20)
            out += QChar(static_cast<char16_t>(0x2400 + u));
        else if (u == 0x7F)
            out += QChar(0x2421);
        else
            out += c;
    }
    return out;
}

QString lineRow(const ChangedLine& line, bool removed)
{
    const char* rowColour = removed ? RemovedLine : AddedLine;
    const char* partColour = removed ? RemovedPart : AddedPart;
    const QStringView text(line.text);
    // The line is cut in three: for "abcdefghij" with changedFrom 4 and changedLength 3, the cell
    // is "abcd", then a highlighted "efg", then "hij". Each part is escaped on its own so the span
    // tags stay intact.
    QString cell = shown(text.left(line.changedFrom));
    // A zero length puts no empty highlighted span in the cell.
    if (line.changedLength > 0) {
        cell += QStringLiteral("<span style=\"background-color:%1; font-weight:bold\">%2</span>")
                    .arg(QLatin1String(partColour), shown(text.mid(line.changedFrom, line.changedLength)));
    }
    cell += shown(text.mid(line.changedFrom + line.changedLength));
    if (line.lineEndChanged) {
        cell += QStringLiteral(" <span style=\"background-color:%1; font-weight:bold\">%2</span>")
                    .arg(QLatin1String(partColour), LineEndSign(line.lineEnd));
    }
    // All three cells share the row colour: the sign, the line number padded by a non-breaking
    // space, and the content, which white-space:pre keeps on one line with its spaces.
    return QStringLiteral("<tr><td bgcolor=\"%1\">%2</td><td bgcolor=\"%1\" align=\"right\">%3&nbsp;</td>"
                          "<td bgcolor=\"%1\" style=\"white-space:pre\">%4</td></tr>")
        .arg(QLatin1String(rowColour), removed ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(line.number)
        .arg(cell);
}

} // namespace

QString ChangesHtml(const QList<FileChanges>& changes, const QString& empty)
{
    // With no files, only the caller's placeholder is shown, escaped like any other text.
    if (changes.isEmpty())
        return QStringLiteral("<p>%1</p>").arg(shown(empty));
    QString html;
    for (const FileChanges& file : changes) {
        html += QStringLiteral("<p><b>%1</b></p>").arg(ServerFileName(file.file));
        if (!file.note.isEmpty())
            html += QStringLiteral("<p><i>%1</i></p>").arg(shown(file.note));
        // A file with a note but no blocks gets its heading and note and no table.
        if (file.blocks.isEmpty())
            continue;
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\" style=\"font-family:monospace\">");
        for (qsizetype b = 0; b < file.blocks.size(); ++b) {
            if (b > 0)
                html += QStringLiteral("<tr><td></td><td align=\"right\">&#8942;</td><td></td></tr>");
            for (const ChangedLine& line : file.blocks[b].removed)
                html += lineRow(line, true);
            for (const ChangedLine& line : file.blocks[b].added)
                html += lineRow(line, false);
        }
        html += QStringLiteral("</table>");
    }
    return html;
}

ChangeView::ChangeView(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    // NoWrap keeps each changed line on one row, matching the pre cells.
    setLineWrapMode(QTextEdit::NoWrap);
}

void ChangeView::showChanges(const QList<FileChanges>& changes, const QString& empty)
{
    setHtml(ChangesHtml(changes, empty));
}

void ChangeView::showText(const QString& text)
{
    setPlainText(text);
}

} // namespace tollvex
