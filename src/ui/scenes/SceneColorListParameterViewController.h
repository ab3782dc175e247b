#pragma once

#include "ui/scenes/SceneParameterViewController.h"

#include <QStringList>

class SceneColorSlots;

// The editor of a "color_list" parameter: a row of as many slots as the parameter takes colours (at most six). A
// slot shows a colour of the list and opens the colour editor for it; its menu deletes it while the list has more
// colours than its minimum (1 unless the parameter says); the slot after the last colour adds one, and the others
// stay empty. Dragging a colour onto another slot reorders the list. The slots follow the edited scene's parameters
// and spread over the row's width.
class SceneColorListParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneColorListParameterViewController)

public:
    SceneColorListParameterViewController(const SceneParameterConfig& config, const Context& context,
                                          QWidget* parent = nullptr);

    int preferredRowHeight() const override { return 32; }
    bool showsTitle() const override { return false; }

    SceneColorSlots* colorSlots() const { return m_slots; }
    // The list's texts: the scene's, else the parameter's default.
    QStringList colorTexts() const;
    void addColor();
    void deleteColor(qsizetype index);
    // The colour at `from` moves to `to` (behind the last: to the end).
    void moveColor(qsizetype from, qsizetype to);

private:
    void refreshColorItems();
    void showColorPopover(qsizetype index);
    qint64 minimumColors() const;

    SceneColorSlots* m_slots;
};
