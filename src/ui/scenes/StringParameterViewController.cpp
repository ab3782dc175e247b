/*
 * Fills a line edit with the scene's text for the parameter when it is constructed and then locks
 * it against input. Without a scene, or when no text is found for the parameter, the field is
 * empty.
 */
#include "ui/scenes/StringParameterViewController.h"

#include "scenes/parameters/SceneParameterValues.h"

#include <QHBoxLayout>
#include <QLineEdit>

StringParameterViewController::StringParameterViewController(const SceneParameterConfig& config, const Context& context,
                                                             QWidget* parent)
    : SceneParameterViewController(config, context, parent), m_textField(new QLineEdit)
{
    const LightScene* edited = scene();
    m_textField->setText(edited != nullptr
                             ? SceneParameterValues::parameterValue<QString>(*edited, config).value_or(QString())
                             : QString());
    m_textField->setReadOnly(true);
    m_textField->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textField);
}
