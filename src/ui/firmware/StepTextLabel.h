#pragma once

#include <QHash>
#include <QLabel>
#include <QString>

// The wrapped plain text of a firmware sheet step. A wrapped label measures its text afresh for every height the
// layouts ask of it, and a step shown or hidden makes them ask dozens of times, between two pieces of an upload the
// light waits for. This one remembers the heights of its text at the widths asked, until the text or its font
// changes.
class StepTextLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepTextLabel)

public:
    explicit StepTextLabel(QWidget* parent = nullptr);
    ~StepTextLabel() override;

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The text the heights were measured for, and the height at each width.
    mutable QString m_measuredText;
    mutable QHash<int, int> m_heights;
};
