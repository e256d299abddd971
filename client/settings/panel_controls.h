#pragma once

#include "client/settings/field_states.h"
#include "client/settings/input_rules.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tollvex {

// A check box with the three states of the game's files. The program may grey it; a click
// of the customer only ever checks or unchecks it (a greyed box becomes checked).
class TriStateBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit TriStateBox(QWidget* parent);

    BoxState state() const;
    void setState(BoxState state);

protected:
    void nextCheckState() override;
};

// A settings text field with a character filter. Typed characters go through the filter;
// pasted, dropped and composed text is reduced to what typing could have entered. Text set
// by the program is taken as it is. A numeric field takes no control key (undo, cut, select
// all...): those type control characters, which its filter drops; paste goes through the filter.
class FilteredLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    FilteredLineEdit(FieldFilter filter, QWidget* parent);

    FieldFilter filter() const { return m_filter; }
    // The most characters typing or pasting can leave in the field. Unlike a line edit's
    // maximum length it never cuts text the program puts in: a loaded value longer than
    // the limit is shown and saved whole.
    void setTypingLimit(int limit) { m_typingLimit = limit; }
    int typingLimit() const { return m_typingLimit; }
    // Inserts text at the cursor as a paste would: filtered and cut to the maximum length.
    void insertFiltered(const QString& text);

Q_SIGNALS:
    // Enter was typed; the panel decides where the focus goes.
    void enterTyped();
    // The focus moved to another control of the window while the field was enabled.
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pasteFiltered();

    qsizetype roomLeft() const;

    FieldFilter m_filter;
    int m_typingLimit = 32767;
};

// A list editor (invite.txt, muzzle.txt): it takes no character the files cannot hold, typed,
// pasted, dropped or composed, so what is saved is what is shown.
class ListEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ListEditor(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// The read-only address field: its selection stays visible when it loses the focus, and
// Ctrl-C asks for the whole text to be copied.
class AddressField final : public QLineEdit {
    Q_OBJECT
public:
    explicit AddressField(QWidget* parent);

Q_SIGNALS:
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tollvex
