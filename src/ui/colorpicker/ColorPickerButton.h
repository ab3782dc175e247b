#pragma once

#include <QToolButton>

// A mode button of the colour picker; the selected one is framed.
class ColorPickerButton final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorPickerButton)

public:
    ColorPickerButton(int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const int m_tag;
    bool m_isSelected = false;
};
