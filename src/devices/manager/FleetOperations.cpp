#include "devices/manager/FleetOperations.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/light/LightDevice.h"
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Counts the lights of one all-off run down and calls the handler when the last one is done. A light's share
// counts as done when its completion runs, or when the completion is dropped without running (the light went away
// with its upload in flight), so the handler is called exactly once whatever happens to the lights.
class AllOffCountdown final {
public:
    AllOffCountdown(qsizetype pending, std::function<void()> handler)
        : m_pending(pending), m_handler(std::move(handler))
    {
    }

    void countDown()
    {
        if (--m_pending == 0 && m_handler) {
            std::exchange(m_handler, nullptr)();
        }
    }

    // The completion of one light.
    static std::function<void()> completion(const std::shared_ptr<AllOffCountdown>& countdown)
    {
        auto share = std::make_shared<Share>(countdown);
        return [share] { share->done(); };
    }

private:
    // One light's part of the countdown: counted once, when done or else when dropped.
    class Share final {
    public:
        explicit Share(std::shared_ptr<AllOffCountdown> countdown) : m_countdown(std::move(countdown)) {}
        ~Share() { done(); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share(Share&&) = delete;
        Share& operator=(Share&&) = delete;

        void done()
        {
            if (!std::exchange(m_done, true)) {
                m_countdown->countDown();
            }
        }

    private:
        std::shared_ptr<AllOffCountdown> m_countdown;
        bool m_done = false;
    };

    qsizetype m_pending;
    std::function<void()> m_handler;
};

} // namespace

void FleetOperations::togglePower(const QList<LightDevice*>& lights, NotificationCenter& notificationCenter)
{
    const bool target = shouldTurnAllLightsOn(lights);
    QList<LightDevice*> switching = lights;
    switching.removeIf([target](const LightDevice* device) { return device->powerOn() == target; });
    for (LightDevice* device : switching) {
        device->setPowerOn(target);
        notificationCenter.post(DeviceNotifications::lightsDidSwitch, device);
    }
}

bool FleetOperations::shouldTurnAllLightsOn(const QList<LightDevice*>& lights)
{
    const auto lit = std::count_if(lights.begin(), lights.end(), [](const LightDevice* d) { return d->powerOn(); });
    return lights.size() / 2 >= lit;
}

void FleetOperations::turnAllOff(const QList<LightDevice*>& lights, std::function<void()> completionHandler)
{
    if (lights.isEmpty()) {
        completionHandler();
        return;
    }
    const auto countdown = std::make_shared<AllOffCountdown>(lights.size(), std::move(completionHandler));
    for (LightDevice* light : lights) {
        if (light->powerOn()) {
            light->setPowerOn(false);
            light->requestSetLightValues(AllOffCountdown::completion(countdown));
        } else {
            countdown->countDown();
        }
    }
}
