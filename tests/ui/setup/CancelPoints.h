#pragma once

#include "tests/support/setuplight/SimulatedSetupLight.h"
#include "ui/setup/SetupState.h"

#include <QString>
#include <QUuid>

#include <vector>

// Where a person may cancel a set-up, for the flow's and the window's tests alike: each step with how many of the
// person's steps lead there (the search; a light offered; the light chosen; its networks; the join).
struct CancelPoint {
    SetupState step;
    int stepsTaken;
};

inline const std::vector<CancelPoint> cancelPoints{
    {SetupState::searchingForAccessories, 1},   {SetupState::accessories, 2},
    {SetupState::connectingAccessory, 3},       {SetupState::wifiConfiguration, 4},
    {SetupState::connectingAccessoryToWifi, 5},
};

// Takes the person's steps towards the point on the run (a flow run or a window rig), with a light that stays in its
// join; the light, or none where the point comes before one is offered.
template <typename Run> QUuid walkTo(Run& run, const CancelPoint& point, SimulatedSetupLight::Options options)
{
    options.joiningReads = 1000;
    const QUuid light = point.stepsTaken > 1 ? run.addLight(std::move(options)) : QUuid();
    run.search();
    if (point.stepsTaken > 2) {
        run.connectLight(light);
    }
    if (point.stepsTaken > 3) {
        run.prepare();
    }
    if (point.stepsTaken > 4) {
        run.join(QStringLiteral("Home"));
    }
    return light;
}
