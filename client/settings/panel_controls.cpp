#include "panel_controls.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace tollvex {

namespace {

bool IsEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A change of the active window or a popup leaves the focus where it was inside the window.
bool LeavesWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Keys that type a control character: Ctrl with a letter (Ctrl-Z is character 26) or with
// Backspace. The key itself is looked at, since some platforms give such a key no text.
bool TypesControlCharacter(const QKeyEvent* event)
{
    const int key = event->key();
    return (event->modifiers() & Qt::ControlModifier) &&
           ((key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Backspace);
}

bool HasUnstorableCharacter(const QString& text)
{
    return StorableText(text) != text;
}

// Passes composed text on with only `kept` committed; the event itself when nothing was dropped.
void CommitKept(QInputMethodEvent* event, const QString& kept,
                const std::function<void(QInputMethodEvent*)>& pass)
{
    if (kept == event->commitString()) {
        pass(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    pass(&filtered);
    event->accept();
}

} // namespace

TriStateBox::TriStateBox(QWidget* parent)
    : QCheckBox(parent)
{
    setTristate(true);
}

BoxState TriStateBox::state() const
{
    switch (checkState()) {
    case Qt::Unchecked:
        return BoxState::Unchecked;
    case Qt::Checked:
        return BoxState::Checked;
    case Qt::PartiallyChecked:
        break;
    }
    return BoxState::Greyed;
}

void TriStateBox::setState(BoxState state)
{
    switch (state) {
    case BoxState::Unchecked:
        setCheckState(Qt::Unchecked);
        return;
    case BoxState::Checked:
        setCheckState(Qt::Checked);
        return;
    case BoxState::Greyed:
        setCheckState(Qt::PartiallyChecked);
        return;
    }
}

void TriStateBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

FilteredLineEdit::FilteredLineEdit(FieldFilter filter, QWidget* parent)
    : QLineEdit(parent)
    , m_filter(filter)
{
    // Dropped text would skip the typing rules; the fields take none.
    setAcceptDrops(false);
    // A line edit cuts any text beyond its maximum length, 32767 unless set, loaded text
    // included, and the save would then write the cut value. Typing has a limit of its own.
    setMaxLength(std::numeric_limits<int>::max());
}

qsizetype FilteredLineEdit::roomLeft() const
{
    return std::max<qsizetype>(0, m_typingLimit - (text().size() - selectedText().size()));
}

void FilteredLineEdit::insertFiltered(const QString& text)
{
    const QString kept = FilterInsertedText(m_filter, text).left(roomLeft());
    if (!kept.isEmpty())
        insert(kept);
}

void FilteredLineEdit::pasteFiltered()
{
    insertFiltered(QGuiApplication::clipboard()->text());
}

void FilteredLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterKey(event)) {
        event->accept();
        Q_EMIT enterTyped();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        if (!isReadOnly())
            pasteFiltered();
        return;
    }
    if (TypesControlCharacter(event)) {
        // An editing key (undo, cut, select all...), never text, whatever text the platform
        // gives it. A numeric field's filter drops it.
        if (m_filter == FieldFilter::Numeric) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Other control characters are editing keys too (Backspace, Delete), handled by the line edit.
    if (!typed.isEmpty() && !HasControlCharacter(typed)) {
        event->accept();
        insertFiltered(typed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilteredLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    CommitKept(event, FilterInsertedText(m_filter, event->commitString()).left(roomLeft()),
               [this](QInputMethodEvent* kept) { QLineEdit::inputMethodEvent(kept); });
}

void FilteredLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The standard Paste entry, known by the line edit's own text for it, pastes through the filter.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (!action->text().startsWith(pasteText))
            continue;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, &FilteredLineEdit::pasteFiltered);
    }
    menu->exec(event->globalPos());
}

void FilteredLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X11 selection; it passes the same filter.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        if (!isReadOnly()) {
            deselect();
            insertFiltered(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilteredLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (LeavesWithinWindow(event->reason()) && isEnabled())
        Q_EMIT focusLeft();
}

ListEditor::ListEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void ListEditor::keyPressEvent(QKeyEvent* event)
{
    if (HasUnstorableCharacter(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ListEditor::inputMethodEvent(QInputMethodEvent* event)
{
    CommitKept(event, StorableText(event->commitString()),
               [this](QInputMethodEvent* kept) { QPlainTextEdit::inputMethodEvent(kept); });
}

void ListEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    insertPlainText(StorableText(source->text()));
}

AddressField::AddressField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

void AddressField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        Q_EMIT copyRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void AddressField::focusOutEvent(QFocusEvent* event)
{
    const int start = selectionStart();
    const int end = selectionEnd();
    const bool cursorAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start < 0)
        return;
    // The line edit drops its selection on leaving; put it back as it was, cursor included.
    if (cursorAtStart)
        setSelection(end, start - end);
    else
        setSelection(start, end - start);
}

} // namespace tollvex
