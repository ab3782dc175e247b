/*
 * Stacks a busy indicator above a centred, wrapping message label and updates that label when the
 * message changes.
 */
#include "ui/progress/ProgressPanelController.h"

#include "ui/kit/ViewHelpers.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressPanelController::ProgressPanelController(QWidget* parent)
    : QDialog(parent),
      m_progressIndicator(ViewHelpers::busyIndicator(tr("Progress", "accessible name of a busy indicator"), this)),
      m_messageLabel(new QLabel(this))
{
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_messageLabel);
}

ProgressPanelController::~ProgressPanelController() = default;

void ProgressPanelController::setMessage(const QString& message)
{
    // Setting the same text again emits no signal, so a receiver that writes the message back
    // cannot start a loop.
    if (m_message == message) {
        return;
    }
    m_message = message;
    m_messageLabel->setText(message);
    emit messageChanged();
}
