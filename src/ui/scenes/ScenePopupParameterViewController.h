#pragma once

#include "ui/scenes/SceneParameterViewController.h"

class QComboBox;

// The editor of an "int_enum" parameter: a pop-up of its named choices, ordered by their numbers.
class ScenePopupParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScenePopupParameterViewController)

public:
    ScenePopupParameterViewController(const SceneParameterConfig& config, const Context& context,
                                      QWidget* parent = nullptr);

    // Only a whole number selects a choice.
    void update(const std::optional<SceneValue>& value) override;
    QComboBox* popupButton() const { return m_popup; }

private:
    QComboBox* m_popup;
};
