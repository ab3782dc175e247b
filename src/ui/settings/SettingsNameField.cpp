#include "ui/settings/SettingsNameField.h"

#include <QKeyEvent>

SettingsNameField::SettingsNameField(QWidget* parent) : QLineEdit(parent)
{
    // textChanged, not textEdited: a screen reader's text arrives through setText(), which textEdited never reports.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_showingName) {
            m_pendingEdit = true;
        }
    });
}

void SettingsNameField::showName(const QString& name)
{
    m_name = name;
    if (m_pendingEdit) {
        return;
    }
    m_showingName = true;
    setText(name);
    m_showingName = false;
}

std::optional<QString> SettingsNameField::takeEdit()
{
    if (!m_pendingEdit) {
        return std::nullopt;
    }
    m_pendingEdit = false;
    return text().trimmed();
}

void SettingsNameField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here: passed on, the dialog would press its default button.
        event->accept();
        emit commitRequested();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_pendingEdit) {
        // Taken here: passed on, the window would close and its end commit the edit.
        event->accept();
        m_pendingEdit = false;
        showName(m_name);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SettingsNameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The field's own context menu (Paste) takes the focus for a moment; the edit goes on.
    if (event->reason() != Qt::PopupFocusReason) {
        emit commitRequested();
    }
}
