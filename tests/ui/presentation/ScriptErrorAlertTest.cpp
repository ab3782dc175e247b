/*
 * Runs a script that throws on purpose and checks which alerts reach the user. The script is
 * written to a temporary folder, a SceneScriptLibrary loads it, and ScriptErrorAlert::install
 * links the library's failures to a recording presenter. A colour look-up and a toggle request
 * then fail in turn. Alerts arrive later through the event loop, so the test waits for them before
 * it counts.
 */
#include "ui/presentation/ScriptErrorAlert.h"

#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/support/ui/RecordingAlertPresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Its colours fail on the main thread, its on/off request on the render thread.
const QByteArray failingScript = R"(
function getName() { return "Failing"; }
function getIdentifier() { return "failing"; }
function getParameters() { return []; }
function getColors() { throw new Error("no colours"); }
function toggleSceneOnRequest(sceneID, lightsOn) { throw new Error("no toggle"); }
)";

// The alert text is this prefix followed by the thrown error as JavaScript converts it to a
// string, for example "Error: no colours".
const QString prefix = QStringLiteral("Error while evaluating javascript for scene: ");

TEST(ScriptErrorAlertTest, EachFailureOfAScriptIsShownOnceAfterTheCallThatFailed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(QDir(folder.path()).filePath(QStringLiteral("failing.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(failingScript);
    // Closing flushes the script to disk before the library's folders are searched.
    file.close();
    ManualClock clock;
    SceneScriptLibrary library(SceneScriptFolders::find(folder.path(), QString()), clock);
    RecordingAlertPresenter presenter;
    ScriptErrorAlert::install(library, presenter);

    EXPECT_EQ(library.colors(QStringLiteral("failing"), std::nullopt), std::nullopt);
    // Not inside the lookup, which may be a paint.
    EXPECT_TRUE(presenter.alerts().isEmpty());
    ASSERT_TRUE(waitUntil([&presenter] { return !presenter.alerts().isEmpty(); }));
    // The same failure a second time. It must add no alert, or the count of 2 expected below would
    // become 3.
    EXPECT_EQ(library.colors(QStringLiteral("failing"), std::nullopt), std::nullopt);

    SceneGenerator::SceneRequestInfo toggle;
    toggle.identifier = QStringLiteral("favourite");
    toggle.toggleOnly = true;
    toggle.parameters = {{QStringLiteral("scene"), QStringLiteral("failing")}};
    bool rendered = false;
    // The callback writes to a local variable by reference, so the test has to wait for it before
    // leaving this scope.
    library.generateSceneRequest(QStringLiteral("failing"), toggle,
                                 [&rendered](const std::optional<QByteArray>&) { rendered = true; });
    ASSERT_TRUE(waitUntil([&] { return rendered && presenter.alerts().size() == 2; }));
    // One more pass of the event loop gives a surplus alert that is already queued the chance to
    // show up in the count.
    QCoreApplication::processEvents();

    ASSERT_EQ(presenter.alerts().size(), 2);
    EXPECT_EQ(presenter.alerts()[0].alert.messageText, prefix + QStringLiteral("Error: no colours"));
    EXPECT_EQ(presenter.alerts()[1].alert.messageText, prefix + QStringLiteral("Error: no toggle"));
    for (const RecordingAlertPresenter::ShownAlert& shown : presenter.alerts()) {
        // The standard error alert: one "OK", no check box.
        EXPECT_TRUE(shown.alert.buttonTitles.isEmpty());
        EXPECT_FALSE(shown.alert.showsSuppressionButton);
        EXPECT_EQ(shown.alert.style, AlertPresenter::Style::Warning);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
