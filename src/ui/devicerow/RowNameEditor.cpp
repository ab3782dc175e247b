/*
 * Runs one edit at a time from begin() to end(); m_editing decides whether a key or a lost focus
 * still belongs to it.
 */
#include "ui/devicerow/RowNameEditor.h"

#include <QKeyEvent>

RowNameEditor::RowNameEditor(QWidget* parent) : QLineEdit(parent)
{
    hide();
}

void RowNameEditor::begin(const QString& name)
{
    m_editing = true;
    setText(name);
    show();
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void RowNameEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Accepted and kept from the base class, so the key does not travel on to the row's
        // parents.
        event->accept();
        end(true);
        return;
    }
    if (m_editing && event->key() == Qt::Key_Escape) {
        event->accept();
        end(false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RowNameEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_editing) {
        end(true);
    }
}

void RowNameEditor::end(bool commit)
{
    // Hiding moves the focus away, which must not end the edit a second time.
    m_editing = false;
    const QString name = text().trimmed();
    hide();
    if (commit && !name.isEmpty()) {
        // Sent before finished(), so the new name is handed over before the row shows its label
        // again.
        emit committed(name);
    }
    emit finished();
}
