#include "devices/manager/DeviceManager.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/gallery/GalleryLights.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicerow/VantorTableCellView.h"

#include <memory>

namespace {

// The popover's list over a manager that lists `count` simulated lights of the product, brought up over loopback;
// with `controlled` false, as it shows while "Find and Control Lights" is off.
class PopoverList final : public QWidget {
public:
    PopoverList(const QString& product, int count, bool controlled = true) : m_lights(product, count)
    {
        if (!controlled) {
            m_lights.manager().stop();
        }
        m_popover = std::make_unique<LumidockMainPopoverController>(m_lights.manager());
        auto* list = new LumidockViewController(m_lights.manager(), this);
        m_list = list;
        list->setPopoverController(m_popover.get());
        // The rows the program shows, with the favourites and scene artwork the program gives them.
        list->setCellMaker(VantorTableCellView::maker(DeviceRowServices{
            m_lights.interfaceServices(), m_lights.sceneArtwork(), [](LightDevice&, DeviceSettingsTab, bool) {}}));
        fillSample(*this, *list);
    }

    // The list and its rows follow the manager, its lights and the services: they go first.
    ~PopoverList() override { delete m_list; }

private:
    GalleryLights m_lights;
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
    samples.append({QStringLiteral("popover while light control is off"),
                    [] { return std::make_unique<PopoverList>(QStringLiteral("Halvo"), 2, false); }, QSize()});
    return samples;
}
