/*
 * Holds the one scene generator shared by its users, null until one is installed, behind
 * main-thread checks.
 */
#include "devices/light/SceneGenerator.h"

#include "platform/MainThread.h"

namespace {

std::unique_ptr<SceneGenerator>& sharedGenerator()
{
    static std::unique_ptr<SceneGenerator> generator;
    return generator;
}

} // namespace

SceneGenerator* SceneGenerator::shared()
{
    MainThread::assertMainThread("SceneGenerator::shared");
    return sharedGenerator().get();
}

void SceneGenerator::setShared(std::unique_ptr<SceneGenerator> generator)
{
    MainThread::assertMainThread("SceneGenerator::setShared");
    // Destroys the previous generator, so pointers obtained earlier from shared() become invalid.
    sharedGenerator() = std::move(generator);
}
