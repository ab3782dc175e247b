#include "app/SceneExportAction.h"
#include "app/StatusItem.h"
#include "app/StatusItemMenu.h"
#include "devices/light/LightDevice.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/SceneElement.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/InterfaceRig.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The application menu's export over simulated lights on loopback, listed by the program's device manager; the
// strips keep their favourites in the program's stores. The test answers the alerts and chooses the file.
class SceneExportTest : public RigFixture<InterfaceRig, InterfaceRig::Scenes::installed> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_chosenPath = m_folder.filePath(QStringLiteral("scenes.json"));
        StatusItemMenu::Services services{m_rig.interfaceServices(m_rig.alerts()), [] { return true; }, [] {}};
        services.chooseExportFile = [this] {
            ++m_choices;
            return m_chosenPath;
        };
        m_menu = std::make_unique<StatusItemMenu>(std::move(services), false);
    }

    void TearDown() override
    {
        m_menu.reset();
        RigFixture::TearDown();
    }

    void exportScenes() { m_menu->exportScenesMenuAction()->trigger(); }

    // The favourites of the light as they are stored.
    Json storedScenes(const char* serialNumber)
    {
        const std::optional<Json> stored =
            JsonCoding::parse(m_rig.lights()
                                  .services()
                                  .defaults.store()
                                  .stringValue(DefaultsKeys::favoriteScenesKey(QString::fromLatin1(serialNumber)))
                                  .toUtf8());
        return stored.value_or(Json());
    }

    QByteArray chosenFile() const
    {
        QFile file(*m_chosenPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything in the test's folder, at any depth.
    QStringList folderEntries() const
    {
        QStringList entries;
        QDirIterator found(m_folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (found.hasNext()) {
            entries.append(found.next());
        }
        entries.sort();
        return entries;
    }

    // Whether every object in the text, at any depth, lists its members in sorted order.
    static bool membersSorted(const nlohmann::ordered_json& json)
    {
        if (json.is_object()) {
            std::string previous;
            for (const auto& [key, value] : json.items()) {
                if (key < previous || !membersSorted(value)) {
                    return false;
                }
                previous = key;
            }
            return true;
        }
        if (json.is_array()) {
            return std::all_of(json.begin(), json.end(), [](const auto& element) { return membersSorted(element); });
        }
        return true;
    }

    QTemporaryDir m_folder;
    std::optional<QString> m_chosenPath;
    int m_choices = 0;
    std::unique_ptr<StatusItemMenu> m_menu;
};

// Two strips, one of classic and one of script scenes, among lights that have none: one file with every favourite
// of the first strip in the user's order, then those of the second, in the stored form, replacing what was there.
TEST_F(SceneExportTest, TheStripsFavouritesGoIntoOneFileFirstStripFirst)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Strano", "Vantor", "Oru Strano", "Strano Quen"});
    FavoriteScenesStore& classic = m_rig.favoriteScenes(*lights.at(0));
    classic.createNewScene();
    classic.moveScene(classic.scenesCount() - 1, 0);
    FavoriteScenesStore& scripts = m_rig.favoriteScenes(*lights.at(3));
    scripts.removeScene(1, lights.at(3));
    ASSERT_GT(classic.scenesCount(), 1);
    ASSERT_GT(scripts.scenesCount(), 1);
    {
        QFile earlier(*m_chosenPath);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(200000, 'x'));
    }

    exportScenes();

    EXPECT_EQ(m_choices, 1);
    EXPECT_TRUE(m_rig.alerts().alerts().isEmpty());
    const QByteArray text = chosenFile();
    const std::optional<Json> written = JsonCoding::parse(text);
    ASSERT_TRUE(written) << "the earlier file is replaced whole";
    Json expected = storedScenes("SN-1");
    for (const Json& scene : storedScenes("SN-4")) {
        expected.push_back(scene);
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(classic.scenesCount() + scripts.scenesCount()));
    EXPECT_EQ(*written, expected);

    EXPECT_TRUE(text.startsWith("[\n  {\n    \"")) << "pretty-printed: " << text.left(40).toStdString();
    EXPECT_TRUE(membersSorted(nlohmann::ordered_json::parse(text.toStdString())));

    // Read back, they are the favourites themselves.
    int index = 0;
    for (FavoriteScenesStore* store : {&classic, &scripts}) {
        for (int position = 0; position < store->scenesCount(); ++position, ++index) {
            Decoded<LightScene> read = LightScene::fromJson(written->at(static_cast<size_t>(index)));
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_TRUE(read->isEqual(*store->scene(position))) << "scene " << index;
        }
    }
}

// Key lights have no scenes, and neither has a strip that does not play them: the user is told, and asked nothing.
TEST_F(SceneExportTest, WithoutStripScenesTheUserIsToldAndAskedNothing)
{
    m_rig.lights().bringUpLights({"Vantor", "Vantor Vell", "Oru Strano"});

    exportScenes();

    ASSERT_EQ(m_rig.alerts().alerts().size(), 1);
    const AlertPresenter::Alert& alert = m_rig.alerts().alerts().first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("No Scenes Found for Saving."));
    EXPECT_EQ(alert.buttonTitles, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(m_choices, 0);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(SceneExportTest, ACancelledChoiceWritesNothing)
{
    m_rig.lights().bringUpLights({"Strano"});
    m_chosenPath.reset();

    exportScenes();

    EXPECT_EQ(m_choices, 1);
    EXPECT_TRUE(m_rig.alerts().alerts().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

// Without the test's chooser the desktop's save dialog asks, and suggests a name that the user can take as it is. It
// opens in the home folder, never the program's working folder, and later in the folder of the file last chosen.
TEST_F(SceneExportTest, TheSaveDialogSuggestsAFileNameInTheLastFolderChosenElseTheHomeFolder)
{
    // Records what each save dialog offers, then cancels it, or chooses the file when one is given.
    class SaveDialogAnswers final : public AlertPresenter {
    public:
        Response runAlert(const Alert& alert, QWidget* parent) override { return recorded.runAlert(alert, parent); }
        int runModal(QDialog& dialog) override
        {
            auto* chooser = qobject_cast<QFileDialog*>(&dialog);
            if (chooser == nullptr) {
                return QDialog::Rejected;
            }
            suggested.append(chooser->selectedFiles());
            folders.append(chooser->directory().absolutePath());
            if (!choose) {
                return QDialog::Rejected;
            }
            chooser->selectFile(*choose);
            return QDialog::Accepted;
        }
        void beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion) override
        {
            recorded.beginSheet(std::move(sheet), std::move(completion));
        }

        RecordingAlertPresenter recorded;
        QStringList suggested;
        QStringList folders;
        std::optional<QString> choose;
    };
    ASSERT_NE(QDir::currentPath(), QDir::homePath()) << "the test cannot tell the two folders apart";
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Strano"});
    SaveDialogAnswers answers;
    const SceneExportAction action(answers, {});

    action.run(lights);
    ASSERT_EQ(answers.suggested.size(), 1);
    EXPECT_EQ(QFileInfo(answers.suggested.first()).fileName(), QStringLiteral("Scenes.json"));
    EXPECT_EQ(answers.folders.last(), QDir::homePath());
    EXPECT_TRUE(answers.recorded.alerts().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());

    answers.choose = *m_chosenPath;
    action.run(lights);
    ASSERT_TRUE(QFileInfo::exists(*m_chosenPath));
    answers.choose.reset();
    action.run(lights);
    EXPECT_EQ(answers.folders.last(), QFileInfo(*m_chosenPath).absolutePath());
}

// A file that cannot be written, or a scene that cannot: the error alert names the file, and the folder stays as it
// was, without a half-written file or a temporary one.
TEST_F(SceneExportTest, AFailedExportShowsTheErrorAndLeavesTheFolderAsItWas)
{
    struct Case {
        const char* name;
        // Prepares the failure; the file's path.
        std::function<QString(const QTemporaryDir& folder, LightDevice& light)> prepare;
    };
    const std::vector<Case> cases = {
        {"a folder holds the name",
         [](const QTemporaryDir& folder, LightDevice&) {
             const QString path = folder.filePath(QStringLiteral("held/scenes.json"));
             QDir().mkpath(path);
             return path;
         }},
        {"the folder is a file",
         [](const QTemporaryDir& folder, LightDevice&) {
             QFile file(folder.filePath(QStringLiteral("plain")));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return folder.filePath(QStringLiteral("plain/scenes.json"));
         }},
        {"a scene with a step of no finite length",
         [](const QTemporaryDir& folder, LightDevice& light) {
             FavoriteScenesStore& store = InterfaceRig::favoriteScenes(light);
             SceneElement::List steps;
             steps.push_back(std::make_unique<SceneElement>());
             steps.back()->setDurationMs(std::nan(""));
             // Kept in memory only, as a dragged control keeps it until the drag ends.
             store.keep(
                 LightScene(store.favoriteSceneIdentifiers().first(), QStringLiteral("Broken"), std::move(steps)));
             return folder.filePath(QStringLiteral("scenes.json"));
         }},
    };
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.name);
        const qsizetype alertsBefore = m_rig.alerts().alerts().size();
        m_chosenPath = failure.prepare(m_folder, light);
        const QStringList before = folderEntries();

        exportScenes();

        ASSERT_EQ(m_rig.alerts().alerts().size(), alertsBefore + 1);
        const AlertPresenter::Alert& alert = m_rig.alerts().alerts().last().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("The file \u201cscenes.json\u201d couldn\u2019t be saved."));
        EXPECT_FALSE(alert.informativeText.isEmpty());
        EXPECT_EQ(folderEntries(), before);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
