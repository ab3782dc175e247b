#include "ui/progress/ProgressPanelController.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressPanelController::ProgressPanelController(QWidget* parent)
    : QDialog(parent), m_progressIndicator(new QProgressBar(this)), m_messageLabel(new QLabel(this))
{
    // No range: the indicator shows that work goes on, not how far it got.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setAccessibleName(tr("Progress", "accessible name of a busy indicator"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_messageLabel);
}

ProgressPanelController::~ProgressPanelController() = default;

void ProgressPanelController::setMessage(const QString& message)
{
    if (m_message == message) {
        return;
    }
    m_message = message;
    m_messageLabel->setText(message);
    emit messageChanged();
}
