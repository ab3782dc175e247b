#pragma once

#include "ui/firmware/FirmwareUpdateDetailViewController.h"

// The first step of the firmware update sheet: what is about to be installed on which light, with Update to begin
// and Cancel to leave without contacting the light.
class ConfirmUpdateViewController final : public FirmwareUpdateDetailViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmUpdateViewController)

public:
    explicit ConfirmUpdateViewController(QWidget* parent = nullptr);
    ~ConfirmUpdateViewController() override;

    QPushButton* beginButton() const { return m_beginButton; }

signals:
    void beginUpdate();

private:
    QPushButton* m_beginButton;
};
