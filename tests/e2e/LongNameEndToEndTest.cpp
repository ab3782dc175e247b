// A light renamed, as a person renames it, to a name longer than a row has room for: every row keeps every control
// inside the window that lists the lights, as the screen reader finds them there.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Query = AccessibilityClient::Query;

const QString longName = QStringLiteral("Living Room Ceiling Key Light Left Side Near the Bay Windows");
const QString keyLight = QStringLiteral("Desk Light");
const QString strip = QStringLiteral("Shelf Strip");

class LongNameEndToEndTest : public DesktopEndToEndTest {
protected:
    // Renames the light through its row's menu and the name field that opens in the row.
    ::testing::AssertionResult rename(const QString& name, const QString& newName)
    {
        const std::optional<AccessibleObject> button =
            m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("More actions for %1").arg(name)});
        // The menu runs inside the action: its answer comes once the menu closed.
        if (!button || !button->startAction(QStringLiteral("ShowMenu")) || !m_program->waitForMenu() ||
            !m_program->enterMenu() || !m_program->chooseMenuItem(QStringLiteral("Rename\u2026"))) {
            return ::testing::AssertionFailure()
                   << "no Rename\u2026 in the row's menu: " << m_program->errorString().toStdString();
        }
        const std::optional<AccessibleObject> editor =
            m_program->waitForFocus({std::nullopt, QStringLiteral("Name of %1").arg(name)});
        if (!editor || !editor->setText(newName) || !m_program->input().pressKey(QStringLiteral("Return"))) {
            return ::testing::AssertionFailure() << "the name field did not take the name";
        }
        if (!m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(newName)})) {
            return ::testing::AssertionFailure() << "no row took the new name";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(LongNameEndToEndTest, EveryControlOfEveryRowStaysInsideTheWindow)
{
    ASSERT_EQ(longName.size(), 60);
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), keyLight));
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano"), strip));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    for (const QString& name : {keyLight, strip}) {
        ASSERT_TRUE(waitUntil(
            [&] {
                return m_program->find({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(name)}).has_value();
            },
            EndToEndTimes::programTimeout))
            << "no row for " << name.toStdString() << "; the program wrote:\n"
            << m_program->output().toStdString();
    }

    ASSERT_TRUE(rename(keyLight, longName));
    const std::optional<AccessibleObject> window = m_program->openLights();
    ASSERT_TRUE(window) << m_program->errorString().toStdString();
    const std::optional<QRect> windowExtents = window->screenExtents();
    ASSERT_TRUE(windowExtents);

    // Every control, label and icon of both rows names its light.
    for (const QString& name : {longName, strip}) {
        SCOPED_TRACE(name.toStdString());
        QStringList checked;
        for (const AccessibleObject& object : AccessibilityClient::findAll(*window, {})) {
            const QString objectName = object.name().value_or(QString());
            if (!objectName.contains(name)) {
                continue;
            }
            const std::optional<QRect> extents = object.screenExtents();
            ASSERT_TRUE(extents) << object.describe().toStdString();
            // Across, that is: the main window keeps the size it was given and its list scrolls, so a row that
            // connected after the window opened may lie below its bottom edge.
            EXPECT_TRUE(extents->left() >= windowExtents->left() && extents->right() <= windowExtents->right())
                << object.describe().toStdString() << " at " << extents->x() << ".." << extents->right()
                << " in the window at " << windowExtents->x() << ".." << windowExtents->right();
            checked.append(objectName);
        }
        for (const QString& control : {QStringLiteral("Power of %1"), QStringLiteral("Brightness of %1"),
                                       QStringLiteral("Brighter %1"), QStringLiteral("More actions for %1")}) {
            EXPECT_TRUE(checked.contains(control.arg(name))) << checked.join(u',').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, LongNameEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
