#pragma once

#include <QLabel>
#include <QString>

// A value to read and copy (an address, a version) that Tab reaches, which a selectable label's own click focus would
// not let it: its text selectable by mouse and keyboard, and the keyboard's focus marked around it as on every other
// stop (a label draws no mark of its own).
class SelectableText final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectableText)

public:
    explicit SelectableText(const QString& text = QString(), QWidget* parent = nullptr);
    ~SelectableText() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
