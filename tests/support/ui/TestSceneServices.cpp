#include "tests/support/ui/TestSceneServices.h"

#include "tests/support/services/TestDeviceServices.h"

TestSceneServices::TestSceneServices(TestDeviceServices& services)
    : m_sceneServices(services.scenes, m_scriptClock, services.defaults.store(), services.notificationCenter,
                      QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes"), QString(), m_folder.path()),
      m_sceneArtwork(m_sceneServices.library())
{
    if (!m_folder.isValid()) {
        qFatal("no temporary folder for a test's scene services");
    }
}

TestSceneServices::~TestSceneServices() = default;
