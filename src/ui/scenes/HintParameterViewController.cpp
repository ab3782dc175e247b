/*
 * Shows a parameter's localized title as centred, wrapping text without margins; the label is
 * created without a parent and gets this widget as its owner through the layout.
 */
#include "ui/scenes/HintParameterViewController.h"

#include <QHBoxLayout>
#include <QLabel>

HintParameterViewController::HintParameterViewController(const SceneParameterConfig& config, const Context& context,
                                                         QWidget* parent)
    : SceneParameterViewController(config, context, parent)
{
    auto* label = new QLabel(localizedTitle(config.title()));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
}
