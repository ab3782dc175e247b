#pragma once

#include <QHash>
#include <QLabel>
#include <QString>

// The wrapped plain text of a firmware sheet step. A wrapped label measures its text afresh for every height the
// layouts ask of it, and a step shown or hidden makes them ask dozens of times, between two pieces of an upload the
// light waits for. This one remembers the heights of its text at the widths asked, until the text or its font
// changes.
// A step shown gives its text the keyboard, so that a screen reader reads it. A selectable label hands every focus
// change to its selection machinery, which lays out and shapes the whole text to repaint a selection: this one does so
// only when there is a selection, or when a click that may start one brings the focus.
class StepTextLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepTextLabel)

public:
    explicit StepTextLabel(QWidget* parent = nullptr);
    ~StepTextLabel() override;

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text the heights were measured for, and the height at each width.
    mutable QString m_measuredText;
    mutable QHash<int, int> m_heights;
};
