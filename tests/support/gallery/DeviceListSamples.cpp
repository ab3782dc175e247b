#include "devices/manager/DeviceManager.h"
#include "tests/devices/pinger/FakeEchoClient.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestRowServices.h"
#include "tests/support/ui/TestSceneServices.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicerow/VantorTableCellView.h"

#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The popover's list over a manager that lists `count` simulated lights of the product, brought up over loopback.
class PopoverList final : public QWidget {
public:
    PopoverList(const QString& product, int count)
    {
        m_network.silent = true;
        m_services.defaults.registerTable();
        m_services.services.echoClientFactory = m_network.factory();
        m_manager = std::make_unique<DeviceManager>(m_services.services,
                                                    [] { return std::make_unique<FakeServiceDiscovery>(); });
        const std::optional<SimulatedProduct> simulated = SimulatedProduct::named(product);
        for (int index = 0; index < count && simulated; ++index) {
            auto light = std::make_unique<SimulatedLight>(*simulated, QStringLiteral("GALLERY%1").arg(index));
            if (!light->listen(QHostAddress(QStringLiteral("127.0.0.1")))) {
                return;
            }
            NetService service(QStringLiteral("%1 %2").arg(product).arg(index + 1), QStringLiteral("_vlb._tcp."),
                               QStringLiteral("local."));
            service.setHostName(light->address().toString());
            service.setPort(light->port());
            service.setAddresses({light->address()});
            const QByteArray type = "dt=" + QByteArray::number(simulated->deviceType);
            service.setTxtRecordData(static_cast<char>(type.size()) + type);
            if (m_manager->bonjourBrowserDidAddService(*m_manager->bonjourBrowsers().at(1), service)) {
                m_manager->foundDevice(service)->setReachable(true);
            }
            m_lights.push_back(std::move(light));
        }
        advanceUntil(m_services.clock, [this, count] {
            const QList<LightDevice*> listed = m_manager->devices();
            return listed.size() == count &&
                   std::none_of(listed.begin(), listed.end(), [](const LightDevice* l) { return l->initializing(); });
        });
        m_popover = std::make_unique<LumidockMainPopoverController>(*m_manager);
        auto* list = new LumidockViewController(*m_manager, this);
        m_list = list;
        list->setPopoverController(m_popover.get());
        // The rows the program shows, with the favourites and scene artwork the program gives them.
        list->setCellMaker(
            VantorTableCellView::maker(testRowServices(m_services, m_alerts, m_sceneServices.sceneArtwork())));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
    }

    // The list and its rows follow the manager, its lights and the services: they go first.
    ~PopoverList() override { delete m_list; }

private:
    FakeNetwork m_network;
    TestDeviceServices m_services;
    TestSceneServices m_sceneServices{m_services};
    RecordingAlertPresenter m_alerts;
    std::vector<std::unique_ptr<SimulatedLight>> m_lights;
    std::unique_ptr<DeviceManager> m_manager;
    std::unique_ptr<LumidockMainPopoverController> m_popover;
    LumidockViewController* m_list = nullptr;
};

} // namespace

QList<GallerySample> deviceListSamples()
{
    QList<GallerySample> samples;
    const struct {
        const char* kind;
        const char* product;
    } kinds[] = {{"white lights", "Halvo"}, {"strips", "Oru Strano"}, {"strips with scenes", "Strano"}};
    for (const auto& kind : kinds) {
        for (const int count : {1, 3, 12}) {
            samples.append({QStringLiteral("popover with %1 %2").arg(count).arg(QLatin1String(kind.kind)),
                            [product = QString::fromLatin1(kind.product), count] {
                                return std::make_unique<PopoverList>(product, count);
                            },
                            QSize()});
        }
    }
    samples.append({QStringLiteral("popover without lights"),
                    [] { return std::make_unique<PopoverList>(QString(), 0); }, QSize()});
    return samples;
}
