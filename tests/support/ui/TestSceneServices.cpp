/*
 * Sets up the scene services over a test's services, with a temporary folder of their own that is
 * removed with them.
 */
#include "tests/support/ui/TestSceneServices.h"

#include "foundation/config/ProgramConfiguration.h"
#include "tests/support/services/TestDeviceServices.h"

TestSceneServices::TestSceneServices(TestDeviceServices& services, const QString& userScenesFolder)
    : m_sceneServices(services.scenes, m_scriptClock, services.defaults.store(), services.notificationCenter, {},
                      QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes"), userScenesFolder, m_folder.path()),
      m_sceneArtwork(m_sceneServices.library())
{
    // Ends the whole test program, so that no test goes on with an unusable folder.
    if (!m_folder.isValid()) {
        qFatal("no temporary folder for a test's scene services");
    }
}

TestSceneServices::~TestSceneServices() = default;
