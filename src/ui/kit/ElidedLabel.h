#pragma once

#include <QLabel>

// A one-line label that gives way to its neighbours: where its whole text does not fit, it draws the text cut at the
// end with "…" instead of growing its line or clipping a letter in half. Its text stays whole (text(), and through
// it what a screen reader reads); so does its tool tip, which the owner sets. Plain text only.
class ElidedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ~ElidedLabel() override;

    // The text as it is drawn at the label's width.
    QString elidedText() const;
    bool isElided() const { return elidedText() != text(); }

    // As narrow as "…": the line's other widgets keep their room.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
