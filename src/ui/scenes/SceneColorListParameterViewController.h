#pragma once

#include "ui/scenes/SceneParameterViewController.h"

#include <QList>

class QHBoxLayout;
class QToolButton;

// The editor of a "color_list" parameter: a row of as many slots as the parameter takes colours (at most six). A
// slot shows a colour of the list and opens the colour editor for it; its menu deletes it while the list has more
// colours than its minimum (1 unless the parameter says); the slot after the last colour adds one, and the others
// stay empty. The slots follow the edited scene's parameters and spread over the row's width.
class SceneColorListParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneColorListParameterViewController)

public:
    static constexpr int slotSize = 32;
    static constexpr int sideMargin = 16;

    SceneColorListParameterViewController(const SceneParameterConfig& config, const Context& context,
                                          QWidget* parent = nullptr);

    int preferredRowHeight() const override { return 32; }
    bool showsTitle() const override { return false; }

    // The space between two of `slotCount` slots that fill the width; none for a single slot, which has no
    // neighbour.
    static int slotSpacing(int width, qint64 slotCount);

    const QList<QToolButton*>& slotButtons() const { return m_slots; }
    // The list's texts: the scene's, else the parameter's default.
    QStringList colorTexts() const;
    void addColor();
    void deleteColor(qsizetype index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshColorItems();
    void showColorPopover(qsizetype index);
    qint64 minimumColors() const;

    QHBoxLayout* m_layout;
    QList<QToolButton*> m_slots;
};
