/*
 * Lays out one step of the sheet from top to bottom: text, optional progress bar, free space,
 * button row. The constructor's arguments decide whether the bar and the close button exist, and
 * derived steps append their own buttons afterwards.
 */
#include "ui/firmware/FirmwareUpdateDetailViewController.h"

#include "ui/firmware/StepTextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FirmwareUpdateDetailViewController::FirmwareUpdateDetailViewController(Indicator indicator, const QString& closeTitle,
                                                                       QWidget* parent)
    : QWidget(parent), m_textLabel(new StepTextLabel(this)), m_buttonRow(new QHBoxLayout)
{
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textLabel);
    // Without an indicator the pointer stays null, which is what progressIndicator() then returns.
    if (indicator != Indicator::none) {
        m_progressIndicator = new QProgressBar(this);
        m_progressIndicator->setTextVisible(false);
        m_progressIndicator->setAccessibleName(tr("Progress", "accessible name of the firmware update's progress bar"));
        // A range of nothing makes the bar move by itself for as long as it is shown.
        if (indicator == Indicator::busy) {
            m_progressIndicator->setRange(0, 0);
        }
        layout->addWidget(m_progressIndicator);
    }
    layout->addStretch();
    // Stretch ahead of the buttons pushes them to the far end, including those added later.
    m_buttonRow->addStretch();
    if (!closeTitle.isEmpty()) {
        m_closeButton = new QPushButton(closeTitle, this);
        // Push buttons inside a dialog are auto-default unless told otherwise, and Return could
        // then close the sheet.
        m_closeButton->setAutoDefault(false);
        connect(m_closeButton, &QPushButton::clicked, this, &FirmwareUpdateDetailViewController::closeSheet);
        m_buttonRow->addWidget(m_closeButton);
    }
    layout->addLayout(m_buttonRow);
}

FirmwareUpdateDetailViewController::~FirmwareUpdateDetailViewController() = default;
