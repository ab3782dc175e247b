#pragma once

#include "ui/scenes/SceneParameterViewController.h"

class QLineEdit;

// Shows a "string" parameter's text, which the user does not edit.
class StringParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StringParameterViewController)

public:
    StringParameterViewController(const SceneParameterConfig& config, const Context& context,
                                  QWidget* parent = nullptr);
    QLineEdit* textField() const { return m_textField; }

private:
    QLineEdit* m_textField;
};
