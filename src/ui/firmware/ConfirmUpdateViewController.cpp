/*
 * Adds an Update button to the step's button row and passes its click on as beginUpdate.
 */
#include "ui/firmware/ConfirmUpdateViewController.h"

#include <QBoxLayout>
#include <QPushButton>

ConfirmUpdateViewController::ConfirmUpdateViewController(QWidget* parent)
    : FirmwareUpdateDetailViewController(Indicator::none, tr("Cancel"), parent),
      m_beginButton(new QPushButton(tr("Update", "button that begins a firmware update"), this))
{
    m_beginButton->setDefault(true);
    connect(m_beginButton, &QPushButton::clicked, this, &ConfirmUpdateViewController::beginUpdate);
    // The base constructor has already placed Cancel, so this button comes last.
    buttonRow()->addWidget(m_beginButton);
}

ConfirmUpdateViewController::~ConfirmUpdateViewController() = default;
