/*
 * Installs the scene renderer and destroys the previous one, so earlier generator() pointers
 * dangle.
 */
#include "devices/light/LightSceneServices.h"

#include "platform/MainThread.h"

void LightSceneServices::setGenerator(std::unique_ptr<SceneGenerator> generator)
{
    MainThread::assertMainThread("LightSceneServices::setGenerator");
    m_generator = std::move(generator);
}
