#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tollvex {

// The game's files are 8-bit text. Our texts hold them as Latin-1: byte b is the character
// U+00b, so each byte is one character, all 256 byte values come back from a load and a save,
// and a value read from a file goes into a field and back unchanged. A field's text therefore
// needs no conversion on its way out of a buffer; on its way in, FileBytesFromText decides.
QString TextFromFileBytes(QByteArrayView bytes);

// The bytes of a text. A character that one byte cannot hold (beyond U+00FF, typed by the
// customer) becomes one "?", so every character stays one byte and positions stay true.
QByteArray FileBytesFromText(QStringView text);

// A plain-text buffer holding a whole configuration file (player.ini or core.ini) for in-place
// editing. Positions are character positions counted from 0; one character is one file byte.
class TextBuffer {
public:
    void Clear();

    // A buffer holding these bytes, as LoadFile would hold them from a file.
    static TextBuffer FromFileBytes(QByteArrayView bytes);

    // Replaces the text with the file's bytes. On failure the text stays as it was and the error
    // names the file.
    Status LoadFile(const QString& path);

    // Writes the text as the file's bytes, creating or replacing it. The file is replaced only once
    // the new content is complete, so a failed write never leaves half a file.
    Status SaveFile(const QString& path) const;

    const QString& WholeText() const { return m_text; }

    // Position of the first occurrence of `text` that begins at or behind `start`, or -1. The
    // letters A-Z match a-z; the occurrence may lie inside a longer word or key. An empty text is
    // never found.
    int Find(const QString& text, int start) const;

    // Selects `length` characters from `start`, cut at the end of the text.
    void Select(int start, int length);
    QString SelectedText() const;

    // Puts `text` (as FileBytesFromText would store it) in place of the selection; what follows
    // moves by the difference in length. Afterwards the selection is empty, right behind the new
    // text.
    void ReplaceSelection(QStringView text);

private:
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionLength = 0;
};

// The text of a list file (invite.txt, muzzle.txt) for a plain-text editor, and the bytes to save.
// A plain-text editor turns CR LF and a lone CR into its own line breaks (and a no-break space
// into a space), so the loaded bytes are kept and saved untouched unless the customer changed
// the text; an edited text is saved with the line end that the loaded file used most.
class ListFileText {
public:
    void clear();

    // Keeps the file's bytes. On failure nothing changes and the error names the file.
    Status load(const QString& path);

    // The bytes as loaded.
    const QByteArray& loadedBytes() const { return m_loadedBytes; }

    // What the editor is given: the loaded text with every line end as "\n".
    QString displayText() const { return m_displayText; }

    // The bytes for what the editor now holds: the loaded bytes when the customer did not change
    // the text, otherwise `editorText` with "\n" turned into the loaded file's usual line end
    // (CR LF when it had none).
    QByteArray bytesFor(const QString& editorText) const;

    // Writes bytesFor(editorText) to `path`, replacing the file only once the write is complete.
    Status save(const QString& path, const QString& editorText) const;

private:
    QByteArray m_loadedBytes;
    QString m_displayText;
    QString m_editorText;
    QByteArray m_lineEnd = QByteArrayLiteral("\r\n");
};

} // namespace tollvex
