/*
 * Builds a right-aligned label from the parameter's title, translated once in the constructor,
 * plus a colon; it overrides no update(), so a change of the parameter's value does not touch it.
 */
#include "ui/scenes/SceneParameterTitleViewController.h"

#include <QHBoxLayout>
#include <QLabel>

SceneParameterTitleViewController::SceneParameterTitleViewController(const SceneParameterConfig& config,
                                                                     const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent),
      m_titleLabel(new QLabel(localizedTitle(config.title()) + QLatin1Char(':')))
{
    m_titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
}
