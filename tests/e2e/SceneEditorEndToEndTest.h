#pragma once

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

// The cases that drive a strip's scene editor as a screen-reader user drives it: the scenes tab of the strip's
// settings window, opened from the strip's row, with a scene chosen in its list. A case adds its strip and starts
// the program first.
class SceneEditorEndToEndTest : public DesktopEndToEndTest {
protected:
    // Until a change made in the program shows in it or has reached the simulated strip.
    static constexpr std::chrono::milliseconds sceneEditorLimit{10000};
    // How long an unactivated scene is watched for not reaching the strip.
    static constexpr std::chrono::milliseconds heldBackSpell{2000};
    // A scene the program offers every strip of script scenes: its script takes a palette of at most four colours,
    // and its speed is the time of its 16 frames.
    static inline const QString flowScene = QStringLiteral("Flow");
    static constexpr int flowSceneFrames = 16;

    // The time of one pass of the Flow scene the strip plays; 0 while it plays no script scene.
    static int flowSpeedMs(const SimulatedLight& strip)
    {
        const std::optional<SceneEffect> effect = strip.sceneEffect();
        return effect ? effect->frameMs * flowSceneFrames : 0;
    }

    // Opens the scenes tab of the strip's settings window from the strip's row; the settings window is then
    // m_settingsWindow.
    void openScenesTab(const QString& strip)
    {
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        const std::optional<AccessibleObject> settings =
            m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(strip)});
        ASSERT_TRUE(settings) << "no row for the strip; the program wrote:\n" << m_program->output().toStdString();
        // The window runs until it is closed: the button's action is not waited for.
        ASSERT_TRUE(settings->startAction(QStringLiteral("Press")));

        const std::optional<AccessibleObject> tab =
            m_program->waitFor({AccessibleRole::PageTab, QStringLiteral("Scenes")});
        ASSERT_TRUE(tab) << m_program->output().toStdString();
        ASSERT_TRUE(tab->doAction(QStringLiteral("Press")));
        m_settingsWindow = AccessibilityClient::windowOf(*tab);
        ASSERT_TRUE(m_settingsWindow);
    }

    // The row of the scene in the open scenes tab, once it shows.
    std::optional<AccessibleObject> sceneRow(const QString& scene) const
    {
        return m_program->waitFor({AccessibleRole::ListItem, scene});
    }

    // Opens the scenes tab and chooses the scene in the list, which the strip did not play. What the strip received
    // until the scene is chosen is forgotten.
    void chooseScene(const QString& strip, const QString& scene)
    {
        ASSERT_NO_FATAL_FAILURE(openScenesTab(strip));
        const std::optional<AccessibleObject> chosen = sceneRow(scene);
        ASSERT_TRUE(chosen);
        ASSERT_FALSE(chosen->hasState(AccessibleState::Selected));
        simulated(0).clearRequests();
        ASSERT_TRUE(chosen->doAction(QStringLiteral("Toggle")));
        ASSERT_TRUE(waitUntil([&] { return chosen->hasState(AccessibleState::Selected); }, sceneEditorLimit));
    }

    // Closes the settings window as a person does, with the window manager's Alt+F4 while the focus is in it.
    void closeSettingsWindow() const
    {
        const std::optional<AccessibleObject> control =
            waitForEditor({AccessibleRole::PushButton, QStringLiteral("Scene Actions")});
        ASSERT_TRUE(control && control->grabFocus());
        ASSERT_TRUE(m_program->waitForFocus({AccessibleRole::PushButton, QStringLiteral("Scene Actions")}));
        ASSERT_TRUE(m_program->closeActiveWindow({std::nullopt, m_settingsWindow->name()}))
            << m_program->errorString().toStdString();
    }

    // Chooses the entry of the scene list's action menu ("Scene Actions"), which acts on the selected scene.
    void chooseSceneAction(const QString& entry) const
    {
        const std::optional<AccessibleObject> button =
            waitForEditor({AccessibleRole::PushButton, QStringLiteral("Scene Actions")});
        ASSERT_TRUE(button);
        // The menu runs inside the action: it is not waited for.
        ASSERT_TRUE(button->startAction(QStringLiteral("Press")));
        ASSERT_TRUE(m_program->waitForMenu()) << "no menu opened";
        ASSERT_TRUE(m_program->enterMenu()) << m_program->errorString().toStdString();
        ASSERT_TRUE(m_program->chooseMenuItem(entry)) << m_program->errorString().toStdString();
    }

    // The control of the settings window that matches, once it shows (a scene's editors come after it is chosen,
    // and are made anew when its parameters are replaced); nothing when none shows in time.
    std::optional<AccessibleObject> waitForEditor(const AccessibilityClient::Query& query) const
    {
        std::optional<AccessibleObject> editor;
        waitUntil(
            [&] {
                editor = AccessibilityClient::findBelow(*m_settingsWindow, query);
                return editor && editor->hasState(AccessibleState::Showing);
            },
            sceneEditorLimit);
        return editor && editor->hasState(AccessibleState::Showing) ? editor : std::nullopt;
    }

    // Presses the Activate button of the scene editor.
    void activate() const
    {
        const std::optional<AccessibleObject> button =
            waitForEditor({AccessibleRole::PushButton, QStringLiteral("Activate")});
        ASSERT_TRUE(button) << "no Activate button shows";
        ASSERT_TRUE(button->doAction(QStringLiteral("Press")));
    }

    // Whether the strip has received no scene or value upload for the spell: an unactivated scene stays held back.
    bool stripReceivesNothing() const
    {
        waitUntil([] { return false; }, heldBackSpell);
        return simulated(0).requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty();
    }

    std::optional<AccessibleObject> m_settingsWindow;
};
