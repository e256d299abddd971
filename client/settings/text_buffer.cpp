/*
 * Moves the game's 8-bit files between disk and text in which each byte is one character.
 * readFileBytes and writeFileBytes do the file work and name the path in any error, while
 * TextFromFileBytes and FileBytesFromText convert between bytes and characters. TextBuffer keeps a
 * whole file with a selection that Find, Select and ReplaceSelection use in turn for in-place
 * edits. ListFileText keeps the loaded bytes beside the editor's view, so an unchanged list goes
 * back byte for byte.
 */
#include "text_buffer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace tollvex {

namespace {

// A failure to open and a read error after opening give the same message, with the path in the
// platform's separators and Qt's error text.
Result<QByteArray> readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("Could not read the file \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString())};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error{QStringLiteral("Could not read the file \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString())};
    return bytes;
}

Status writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The last buffered bytes reach the disk at the flush. commit() does not report a flush
    // that failed (a full disk) and would put a short file in place, so the flush comes first
    // and a failed one leaves the old file.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    // The && chain stops at the first failing step, so commit never runs and QSaveFile discards
    // its temporary file, leaving any existing file as it was.
    if (!written)
        return Error{QStringLiteral("Could not write the file \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString())};
    return {};
}

// Only ASCII A-Z is folded, so Find treats Latin-1 letters such as U+00C4 and U+00E4 as different.
char16_t foldAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The line end that the text uses most: CR LF, then LF, then CR win a tie; CR LF when there is none.
QByteArray usualLineEnd(const QByteArray& bytes)
{
    qsizetype crLf = 0, lf = 0, cr = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A CR directly followed by LF counts once, as CR LF, and the LF is skipped. For example,
        // "a\r\nb\n" gives crLf 1 and lf 1, and the tie goes to CR LF.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++crLf;
            ++i;
        } else if (bytes[i] == '\r') {
            ++cr;
        } else if (bytes[i] == '\n') {
            ++lf;
        }
    }
    // With no line ends all three counts are 0, so this test holds and CR LF is returned.
    if (crLf >= lf && crLf >= cr)
        return QByteArrayLiteral("\r\n");
    return lf >= cr ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r");
}

} // namespace

QString TextFromFileBytes(QByteArrayView bytes)
{
    // fromLatin1 maps byte b to U+00b, so every byte value becomes exactly one character.
    return QString::fromLatin1(bytes);
}

QByteArray FileBytesFromText(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Characters up to U+00FF go back as the same byte, so a loaded text round-trips
        // unchanged.
        if (c <= 0xFF) {
            bytes.append(static_cast<char>(c));
            continue;
        }
        bytes.append('?');
        // Skipping the low half makes a surrogate pair (one character beyond U+FFFF) a single "?"
        // rather than two.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

void TextBuffer::Clear()
{
    m_text.clear();
    m_selectionStart = 0;
    m_selectionLength = 0;
}

TextBuffer TextBuffer::FromFileBytes(QByteArrayView bytes)
{
    TextBuffer buffer;
    buffer.m_text = TextFromFileBytes(bytes);
    return buffer;
}

Status TextBuffer::LoadFile(const QString& path)
{
    Result<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        return bytes.error();
    // The text is replaced only after a successful read. The selection goes back to the start
    // because old positions may lie past the new text.
    m_text = TextFromFileBytes(bytes.value());
    m_selectionStart = 0;
    m_selectionLength = 0;
    return {};
}

Status TextBuffer::SaveFile(const QString& path) const
{
    return writeFileBytes(path, FileBytesFromText(m_text));
}

int TextBuffer::Find(const QString& text, int start) const
{
    const qsizetype wanted = text.size();
    if (wanted == 0)
        return -1;
    // A negative start counts as 0. The scan stops once fewer than `wanted` characters remain, so
    // a search text longer than the buffer gives -1.
    for (qsizetype at = std::max(start, 0); at + wanted <= m_text.size(); ++at) {
        qsizetype matched = 0;
        while (matched < wanted &&
               foldAsciiLetter(m_text[at + matched].unicode()) == foldAsciiLetter(text[matched].unicode()))
            ++matched;
        if (matched == wanted)
            return static_cast<int>(at);
    }
    return -1;
}

void TextBuffer::Select(int start, int length)
{
    const int size = static_cast<int>(m_text.size());
    // On a 10-character text, Select(8, 5) gives start 8 and length 2.
    m_selectionStart = std::clamp(start, 0, size);
    m_selectionLength = std::clamp(length, 0, size - m_selectionStart);
}

QString TextBuffer::SelectedText() const
{
    return m_text.mid(m_selectionStart, m_selectionLength);
}

void TextBuffer::ReplaceSelection(QStringView text)
{
    // Storing the text as it will be saved keeps the buffer equal to the file, so later positions
    // stay true.
    const QString stored = TextFromFileBytes(FileBytesFromText(text));
    m_text.replace(m_selectionStart, m_selectionLength, stored);
    // Placing the empty selection after the new text lets repeated Find and ReplaceSelection calls
    // work forward without matching it again.
    m_selectionStart += static_cast<int>(stored.size());
    m_selectionLength = 0;
}

void ListFileText::clear()
{
    *this = ListFileText();
}

Status ListFileText::load(const QString& path)
{
    Result<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        return bytes.error();
    m_loadedBytes = std::move(bytes).value();
    m_displayText = TextFromFileBytes(m_loadedBytes);
    // CR LF is replaced first; replacing each lone CR first would turn every CR LF into two line
    // breaks.
    m_displayText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // What the editor hands back for the untouched text: it reports a no-break space as a space.
    m_editorText = m_displayText;
    m_editorText.replace(QChar::Nbsp, u' ');
    // The line end is counted in the raw bytes, because the display text now holds only "\n".
    m_lineEnd = usualLineEnd(m_loadedBytes);
    return {};
}

QByteArray ListFileText::bytesFor(const QString& editorText) const
{
    // Either form counts as unchanged, and the loaded bytes keep their own line ends and no-break
    // spaces.
    if (editorText == m_editorText || editorText == m_displayText)
        return m_loadedBytes;
    // An edited "a\nb" from a CR LF file saves as "a\r\nb".
    return FileBytesFromText(editorText).replace('\n', m_lineEnd);
}

Status ListFileText::save(const QString& path, const QString& editorText) const
{
    return writeFileBytes(path, bytesFor(editorText));
}

} // namespace tollvex
