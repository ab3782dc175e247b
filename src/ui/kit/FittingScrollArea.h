#pragma once

#include <QScrollArea>

// A scroll area whose content keeps the height it asks for: as wide as the view (or its least width) and as tall as
// its layout wants at that width, or the view's height when that is more. A plain resizable scroll area gives the
// content the view's size down to the content's least size, which squeezes controls that can shrink (a colour
// picker, wrapped text) before it scrolls; this one scrolls first.
class FittingScrollArea final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittingScrollArea)

public:
    explicit FittingScrollArea(QWidget* parent = nullptr);
    ~FittingScrollArea() override;

    // Takes the content, as setWidget() does, and fits it from then on.
    void setContent(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitContent();
    int preferredHeight(int width) const;
};
