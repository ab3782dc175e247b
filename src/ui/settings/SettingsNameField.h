#pragma once

#include <QLineEdit>

#include <optional>

// The field of the light's name in its settings window. It tells an edit from the name it was shown, whatever made
// the edit: typing, pasting, or a screen reader setting the text (which goes through setText() and so leaves the
// line edit's own modified flag clear). Return or Enter, and the focus leaving (but for a pop-up menu), commit the
// edit; Return is the field's own, so that no button of the window is pressed with it. Escape cancels a pending edit:
// the field shows the light's name again, and nothing is committed; without an edit, Escape is the window's.
class SettingsNameField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsNameField)

public:
    explicit SettingsNameField(QWidget* parent = nullptr);

    // Shows the light's name, unless an edit is pending: a name being typed stays until it is committed.
    void showName(const QString& name);
    bool hasPendingEdit() const { return m_pendingEdit; }
    // The pending edit, trimmed, after which none is pending; nothing when there was none.
    std::optional<QString> takeEdit();

signals:
    // Return, Enter or the focus leaving the field; there may be no edit pending.
    void commitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The light's name as last shown or given while an edit was pending: what Escape brings back.
    QString m_name;
    bool m_showingName = false;
    bool m_pendingEdit = false;
};
