#pragma once

#include <QLineEdit>

// The in-place editor of a light's name in its row. Return (or leaving the field) commits the trimmed text, Escape
// gives up; either way the editor hides itself and the row shows the name again. An empty text commits nothing.
class RowNameEditor final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowNameEditor)

public:
    explicit RowNameEditor(QWidget* parent = nullptr);

    // Shows the editor with the name selected and takes the keyboard focus.
    void begin(const QString& name);
    bool isEditing() const { return m_editing; }

signals:
    void committed(const QString& name);
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void end(bool commit);

    bool m_editing = false;
};
