#pragma once

#include "platform/SystemClock.h"
#include "scenes/services/SceneServices.h"
#include "ui/favorites/SceneArtwork.h"

#include <QTemporaryDir>

struct TestDeviceServices;

// The scenes layer as the program installs it at launch, over a test's services: the lights render their script
// scenes with the shipped scene scripts and keep their favourite colours and scenes in stores over the test's user
// defaults, seeded as the program's are; the rows draw the script scenes with the scripts' artwork. No AI palette
// service is configured. Made after the
// test's services and ended before them, after the lights and rows that use it.
class TestSceneServices final {
public:
    // With a user folder, the user's own scene scripts in it join the shipped ones.
    explicit TestSceneServices(TestDeviceServices& services, const QString& userScenesFolder = QString());
    ~TestSceneServices();
    TestSceneServices(const TestSceneServices&) = delete;
    TestSceneServices& operator=(const TestSceneServices&) = delete;
    TestSceneServices(TestSceneServices&&) = delete;
    TestSceneServices& operator=(TestSceneServices&&) = delete;

    SceneArtwork* sceneArtwork() { return &m_sceneArtwork; }
    SceneScriptLibrary& library() { return m_sceneServices.library(); }

private:
    QTemporaryDir m_folder;
    // Renderings run in real time: a script's watchdog must not stop one while a test's clock races ahead.
    SystemClock m_scriptClock;
    SceneServices m_sceneServices;
    LibrarySceneArtwork m_sceneArtwork;
};
