#pragma once

#include "tests/devices/manager/DeviceManagerFixture.h"

#include <QCoreApplication>
#include <QList>

#include <cmath>
#include <vector>

// A device manager over test services with simulated lights on loopback addresses of their own, the ground of the
// list's, the popover's and the status item's tests.
class DeviceListFixture : public DeviceManagerFixture {
protected:
    // Simulated lights of the products, listed by the manager in this order and initialised; each with the
    // serial number "SN-<n>" and the name "Light <n>", counting on from the lights before.
    QList<LightDevice*> bringUpLights(const std::vector<const char*>& products)
    {
        QList<LightDevice*> lights;
        for (const char* product : products) {
            const int number = ++m_lightCount;
            SimulatedLight& simulated = simulate(QString::fromLatin1(product), QStringLiteral("SN-%1").arg(number),
                                                 QStringLiteral("127.0.0.%1").arg(number + 1));
            m_simulations.append(&simulated);
            lights.append(addLight(manager(), simulated, QStringLiteral("Light %1").arg(number)));
            if (!untilListed(manager(), m_lightCount)) {
                ADD_FAILURE() << "light " << number << " was not listed";
            }
        }
        return lights;
    }

    // The list shows the lights in name order, and the lights' own names need not follow the order they were brought
    // up in: renames them "Light 1", "Light 2", … in the order given, which the list then follows.
    static void nameInListOrder(const QList<LightDevice*>& lights)
    {
        for (qsizetype index = 0; index < lights.size(); ++index) {
            lights.at(index)->setName(QStringLiteral("Light %1").arg(index + 1));
        }
    }

    // Until the simulated light of the light with the index (in the order brought up) reports the value, as the
    // manager's ticks upload it.
    bool untilTheLightHas(int index, const char* field, double value)
    {
        const SimulatedLight* simulated = m_simulations.at(index);
        return advanceUntil([simulated, field, value] {
            Json lights = simulated->state(LightDocument::Lights);
            const Json& reported = lights["lights"][0][field];
            return reported.is_number() && std::abs(reported.get<double>() - value) < 0.5;
        });
    }

    // Runs the deletions the event loop would run.
    static void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // In the order of the lights, owned by the fixture.
    QList<SimulatedLight*> m_simulations;
    int m_lightCount = 0;
};
