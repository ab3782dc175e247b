#pragma once

#include "ui/scenes/SceneParameterViewController.h"

class QLabel;

// The title column of a parameter's row: the title followed by a colon.
class SceneParameterTitleViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneParameterTitleViewController)

public:
    SceneParameterTitleViewController(const SceneParameterConfig& config, const Context& context,
                                      QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }

private:
    QLabel* m_titleLabel;
};
