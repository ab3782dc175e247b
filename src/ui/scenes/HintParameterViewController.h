#pragma once

#include "ui/scenes/SceneParameterViewController.h"

// A "hint" parameter: its explanation centred across the row.
class HintParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HintParameterViewController)

public:
    HintParameterViewController(const SceneParameterConfig& config, const Context& context, QWidget* parent = nullptr);
    bool showsTitle() const override { return false; }
};
