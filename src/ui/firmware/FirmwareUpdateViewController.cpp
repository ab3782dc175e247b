#include "ui/firmware/FirmwareUpdateViewController.h"

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "ui/firmware/ConfirmUpdateViewController.h"
#include "ui/firmware/FirmwareUpdateDetailViewController.h"
#include "ui/kit/TextContext.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Indicator = FirmwareUpdateDetailViewController::Indicator;

constexpr QSize sheetSize{420, 170};
// The bar follows the pieces at most this often. A bar repaints at once for every value that moves it by a pixel, and
// the pieces come faster than a screen shows them: drawing each would slow the upload it shows.
constexpr std::chrono::milliseconds barRefreshInterval{40};

constexpr TextContext tr{"FirmwareUpdateViewController"};

// The name and version of a light and of an image are outside text: each text is filled in one go, so that none
// of them is read as part of the format.
QString confirmationText(const FirmwareUpdate& image, FirmwareUpdateViewController::ImageOrigin origin,
                         const LightDevice& light, const AccessoryInfo& info)
{
    if (origin == FirmwareUpdateViewController::ImageOrigin::chosenFile) {
        return tr("Firmware %1 from the file \"%2\" will be installed on \"%3\". You have %4.",
                  "Ask for confirmation before installing a firmware file the user chose")
            .arg(image.displayVersion(), image.fileName(), light.name(), info.firmwareDisplayVersion());
    }
    //: FirmwareUpdateWindow_Text_Confirmation
    return tr("Firmware %1 is available for \"%2\". You have %3.",
              "Ask for confirmation before running firmware update")
        .arg(image.displayVersion(), light.name(), info.firmwareDisplayVersion());
}

} // namespace

FirmwareUpdateViewController::FirmwareUpdateViewController(LightDevice& light,
                                                           std::unique_ptr<FirmwareUpdate> firmwareUpdate,
                                                           ImageOrigin origin, QWidget* parent)
    : QDialog(parent), m_flow(new FirmwareUpdateSteps(light, std::move(firmwareUpdate), this)),
      m_barRefresh(new QTimer(this)), m_steps(new QStackedWidget(this)),
      m_confirm(new ConfirmUpdateViewController(m_steps))
{
    setWindowTitle(tr("Firmware Update", "title of the firmware update sheet"));
    m_steps->addWidget(m_confirm);
    m_steps->addWidget(new FirmwareUpdateDetailViewController(Indicator::busy, QString(), m_steps));
    m_steps->addWidget(new FirmwareUpdateDetailViewController(Indicator::determinate, QString(), m_steps));
    m_steps->addWidget(new FirmwareUpdateDetailViewController(Indicator::busy, QString(), m_steps));
    m_steps->addWidget(new FirmwareUpdateDetailViewController(Indicator::none, tr("Done"), m_steps));
    m_steps->addWidget(new FirmwareUpdateDetailViewController(Indicator::none, tr("Close"), m_steps));
    for (int index = 0; index < m_steps->count(); ++index) {
        connect(static_cast<FirmwareUpdateDetailViewController*>(m_steps->widget(index)),
                &FirmwareUpdateDetailViewController::closeSheet, this, &FirmwareUpdateViewController::closeSheet);
    }
    connect(m_confirm, &ConfirmUpdateViewController::beginUpdate, this, &FirmwareUpdateViewController::beginUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_steps);
    resize(sheetSize);
    m_barRefresh->setSingleShot(true);
    m_barRefresh->setInterval(barRefreshInterval);
    connect(m_barRefresh, &QTimer::timeout, this, [this] { progressBar()->setValue(m_flow->uploadProgress()); });
    if (const AccessoryInfo* info = light.currentAccessoryInfo()) {
        setText(Step::confirm, confirmationText(*m_flow->firmwareUpdate(), origin, light, *info));
    }
    // Every step's text is in place before the update begins: a step that changed its wrapped text as it showed
    // would lay the sheet out anew between two pieces of the upload.
    for (int index = 0; index < m_steps->count(); ++index) {
        const auto step = static_cast<Step>(index);
        if (const std::optional<QString> text = nameText(step)) {
            setText(step, *text);
        }
    }
    connect(m_flow, &FirmwareUpdateSteps::beginRefused, this, [this] { m_confirm->beginButton()->setEnabled(false); });
    // Set while the bar is hidden, it is drawn once, with its step, rather than at once and again with the step.
    connect(m_flow, &FirmwareUpdateSteps::uploadBegins, this, [this] {
        progressBar()->setRange(0, m_flow->uploadCount());
        progressBar()->setValue(m_flow->uploadProgress());
    });
    connect(m_flow, &FirmwareUpdateSteps::uploadProgressed, this, [this] {
        if (!m_barRefresh->isActive()) {
            m_barRefresh->start();
        }
    });
    connect(m_flow, &FirmwareUpdateSteps::stepChanged, this, &FirmwareUpdateViewController::showStep);
    showStep(Step::confirm);
}

FirmwareUpdateViewController::~FirmwareUpdateViewController() = default;

void FirmwareUpdateViewController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The steps are laid out while the sheet waits for the user, not when the first shows during the upload: its
    // wrapped text would be measured between two pieces, while the light waits for the next. Each is also painted
    // once where nobody sees it, which lays out its text for drawing as well.
    for (int index = 0; index < m_steps->count(); ++index) {
        QWidget* step = m_steps->widget(index);
        step->resize(m_steps->size());
        step->layout()->activate();
        step->grab();
    }
}

FirmwareUpdateDetailViewController* FirmwareUpdateViewController::stepView(Step step) const
{
    return static_cast<FirmwareUpdateDetailViewController*>(m_steps->widget(static_cast<int>(step)));
}

QProgressBar* FirmwareUpdateViewController::progressBar() const
{
    return stepView(Step::uploading)->progressIndicator();
}

void FirmwareUpdateViewController::showStep(Step step)
{
    if (step == Step::restarting) {
        m_barRefresh->stop();
    }
    if (step == Step::success) {
        //: FirmwareUpdateWindow_Text_Success
        setText(Step::success, tr("\"%1\" was successfully updated to version %2", "Firmware update was successful")
                                   .arg(m_flow->updatedName(), m_flow->updatedVersion()));
    }
    m_steps->setCurrentIndex(static_cast<int>(step));
    FirmwareUpdateDetailViewController* view = stepView(step);
    if (const std::optional<QString> text = nameText(step)) {
        view->textLabel()->setText(*text);
    }
    // The step's own button takes the keyboard, and a screen reader reads the step's text.
    if (step == Step::confirm) {
        m_confirm->beginButton()->setFocus();
    } else if (view->closeButton() != nullptr) {
        view->closeButton()->setDefault(true);
        view->closeButton()->setFocus();
    } else {
        view->textLabel()->setFocus();
    }
    if (step == Step::restarting) {
        // The full bar is not drawn: its step has just made way for the next.
        progressBar()->setValue(progressBar()->maximum());
    }
}

void FirmwareUpdateViewController::beginUpdate()
{
    m_flow->begin();
}

void FirmwareUpdateViewController::closeSheet()
{
    const QPointer<QWidget> settingsWindow = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const bool failed = step() == Step::failed;
    done(step() == Step::success ? Accepted : Rejected);
    // The window's own close: it may still ask the scene editor, and its teardown runs whatever the answer.
    if (failed && settingsWindow) {
        settingsWindow->close();
    }
}

void FirmwareUpdateViewController::reject()
{
    if (!m_flow->isUnderWay()) {
        closeSheet();
    }
}

std::optional<QString> FirmwareUpdateViewController::nameText(Step step) const
{
    const LightDevice* light = m_flow->light();
    const QString name = light != nullptr ? light->name() : tr("Unknown", "Name for unknown device");
    switch (step) {
    case Step::preparing:
        //: FirmwareUpdateWindow_Text_Preparing
        return tr("Please do not switch \"%1\" off while the update is in progress.",
                  "Device is preparing for firmware update")
            .arg(name);
    case Step::uploading:
        //: FirmwareUpdateWindow_Text_Progress
        return tr("Please do not switch \"%1\" off while the update is in progress.",
                  "Firmware is uploaded to the device")
            .arg(name);
    case Step::restarting:
        //: FirmwareUpdateWindow_Text_Reboot
        return tr("\"%1\" is restarting and will be available soon.",
                  "Firmware upload successful, wait for device to restart")
            .arg(name);
    case Step::failed:
        //: FirmwareUpdateWindow_Text_Error
        return tr("\"%1\" failed to update firmware. Please restart the accessory and try to update again.",
                  "Firmware update failed, should restart device")
            .arg(name);
    case Step::confirm:
    case Step::success:
        break;
    }
    return std::nullopt;
}

void FirmwareUpdateViewController::setText(Step step, const QString& text)
{
    stepView(step)->textLabel()->setText(text);
}
