#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightValues.h"
#include "tests/support/interfacerig/InterfaceRig.h"
#include "ui/colors/ColorSelectionViewController.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A colour selection over a simulated light on loopback, listed by the program's device manager, whose update tick
// uploads what the selection edits; the lights keep their favourites in the program's stores. Alerts are answered
// as the test scripts them.
class ColorSelectionFixture : public testing::Test {
protected:
    void TearDown() override
    {
        m_view.reset();
        m_rig.release();
    }

    // A shown selection of the light, made with the alerts' presenter; the test chooses what it edits.
    ColorSelectionViewController& showSelection(LightDevice* light, AlertPresenter& alerts)
    {
        m_view = std::make_unique<ColorSelectionViewController>(m_rig.interfaceServices(alerts));
        m_view->setRepresentedObject(light);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }

    ColorSelectionViewController& showSelection(LightDevice* light) { return showSelection(light, m_rig.alerts()); }

    InterfaceRig m_rig{InterfaceRig::Scenes::installed};
    std::unique_ptr<ColorSelectionViewController> m_view;
};
