// The program at twice the scale on a small screen (1600×1000, 800×500 points to the program), as a person with a
// dense display and larger controls runs it: a strip's settings window, which asks for more height than that, opens
// inside the screen, and its scenes tab keeps the list's buttons and Activate inside the window (they lay below the
// screen's edge).

#include "tests/e2e/SceneEditorEndToEndTest.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

constexpr QSize smallScreen{1600, 1000};
constexpr int scaleFactor = 2;
const QString stripName = QStringLiteral("Window Strip");

class SmallScreenEndToEndTest : public SceneEditorEndToEndTest {
public:
    static void SetUpTestSuite() { startSuiteDesktop(smallScreen); }
};

TEST_P(SmallScreenEndToEndTest, ASettingsWindowAtTwiceTheScaleOpensInsideTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), stripName));
    ASSERT_NO_FATAL_FAILURE(prepareProgram());
    m_program->process().setEnvironmentValue(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scaleFactor));
    ASSERT_TRUE(m_program->start()) << m_program->errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseScene(stripName, flowScene));
    const std::optional<AccessibleObject> activateButton =
        waitForEditor({AccessibleRole::PushButton, QStringLiteral("Activate")});
    ASSERT_TRUE(activateButton) << "no Activate button shows";

    // The program tells its windows' places in its own points.
    const QRect screen(QPoint(), smallScreen / scaleFactor);
    const std::optional<AccessibleObject> window = AccessibilityClient::windowOf(*activateButton);
    ASSERT_TRUE(window);
    std::optional<QRect> extents;
    EXPECT_TRUE(waitUntil(
        [&] {
            extents = window->screenExtents();
            return extents && screen.contains(*extents);
        },
        sceneEditorLimit))
        << "the window lies at " << (extents ? extents->y() : 0) << " to " << (extents ? extents->bottom() : 0)
        << " of " << screen.height() << " points, " << (extents ? extents->x() : 0) << " to "
        << (extents ? extents->right() : 0) << " of " << screen.width();
    ASSERT_TRUE(extents);
    for (const QString& name : {QStringLiteral("Activate"), QStringLiteral("Scene Actions")}) {
        const std::optional<AccessibleObject> button = waitForEditor({AccessibleRole::PushButton, name});
        ASSERT_TRUE(button) << name.toStdString();
        const std::optional<QRect> place = button->screenExtents();
        ASSERT_TRUE(place) << name.toStdString();
        EXPECT_TRUE(extents->contains(*place))
            << name.toStdString() << " at " << place->y() << " to " << place->bottom() << " in the window at "
            << extents->y() << " to " << extents->bottom();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, SmallScreenEndToEndTest, ::testing::Values(DesktopKind::MainWindow),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
