#include "ui/scenes/SceneElementEditor.h"
#include "foundation/lightvalues/SceneElement.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SceneListRig.h"
#include "tests/support/ui/DesktopDrag.h"
#include "ui/scenes/SceneColorSlots.h"
#include "ui/sliders/IntegerSlider.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// The classic step editor of a strip's scene list, over a simulated strip that plays every change at once.
class SceneElementEditorTest : public RigFixture<SceneListRig> {
protected:
    // A stored scene of red, green and blue steps, selected in the shown list of a classic strip.
    SceneElementEditor& showPrimaries()
    {
        m_light = m_rig.lights().bringUpLights({"Strano"}).first();
        SceneListViewController& list = m_rig.showSceneList(*m_light);
        SceneElement::List steps;
        for (const QColor& colour : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)}) {
            steps.push_back(SceneElement::fromColor(colour));
        }
        const LightScene primaries(QStringLiteral("primaries"), QStringLiteral("Primaries"), std::move(steps));
        m_rig.favoriteScenes(*m_light).append(primaries);
        list.reloadScenes();
        m_rig.clickRow(list, *list.scenesModel()->row(primaries.id()));
        QCoreApplication::processEvents();
        EXPECT_EQ(list.selectedTabIdentifier(), QStringLiteral("legacy"));
        // What the selection sent the strip is behind it.
        m_rig.lights().settle(2s);
        m_rig.lights().simulations()[0]->clearRequests();
        return *list.elementEditor();
    }

    std::unique_ptr<LightScene> stored() const
    {
        return m_rig.favoriteScenes(*m_light).scene(QStringLiteral("primaries"));
    }

    // The hue of each step, in light units.
    static QList<int> hues(const LightScene& scene)
    {
        QList<int> hues;
        for (const SceneElement* step : scene.scene()) {
            hues.append(static_cast<int>(step->hue()));
        }
        return hues;
    }

    LightDevice* m_light = nullptr;
};

TEST_F(SceneElementEditorTest, TheSlotsShowTheStepsAndTheirLimits)
{
    SceneElementEditor& editor = showPrimaries();
    const QList<QToolButton*>& shown = editor.colorSlots()->slotButtons();
    ASSERT_EQ(shown.size(), LightScene::maxSceneColors);
    EXPECT_EQ(editor.colorSlots()->colorCount(), 3);
    EXPECT_EQ(shown[3]->accessibleName(), QStringLiteral("Add Color"));
    EXPECT_TRUE(shown[3]->isEnabled());
    EXPECT_FALSE(shown[4]->isEnabled() || shown[5]->isEnabled()) << "the slots behind the add slot stay empty";
    EXPECT_TRUE(shown[0]->actions().first()->isEnabled()) << "a step can go while another remains";
    EXPECT_TRUE(editor.transitionTypeRowHidden()) << "a classic strip only crossfades";
    EXPECT_EQ(editor.transitionSpeedPopup()->count(), 4);
    EXPECT_EQ(editor.transitionTypePopup()->count(), 2);

    // Filled up to six, the scene has no add slot; down to one, its last step cannot be deleted.
    for (int added = 0; added < 3; ++added) {
        editor.addColor();
        QApplication::activePopupWidget()->close();
    }
    EXPECT_EQ(stored()->count(), LightScene::maxSceneColors);
    editor.addColor();
    EXPECT_EQ(stored()->count(), LightScene::maxSceneColors) << "no seventh step";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(shown[5]->accessibleName(), QStringLiteral("Add Color"));
    m_rig.lights().services().services.preferences.setValue(DefaultsKey::hideDeleteColorAlert, true);
    for (int deleted = 0; deleted < LightScene::maxSceneColors; ++deleted) {
        editor.deleteColor(0);
    }
    EXPECT_EQ(stored()->count(), 1);
    EXPECT_FALSE(shown[0]->actions().first()->isEnabled());
}

TEST_F(SceneElementEditorTest, EveryEditIsStoredAndPlayedByTheStrip)
{
    SceneElementEditor& editor = showPrimaries();
    const QList<int> before = hues(*stored());

    // Added: a step of the last colour, opened in the colour editor.
    editor.addColor();
    auto* popover = QApplication::activePopupWidget();
    ASSERT_NE(popover, nullptr) << "the new step opens in the colour editor";
    popover->close();
    EXPECT_EQ(hues(*stored()), before + QList<int>{before[2]});

    // Deleted only once the user confirms.
    editor.deleteColor(3);
    EXPECT_EQ(m_rig.alerts().alerts().last().alert.messageText, QStringLiteral("Delete the Color from the Scene?"));
    EXPECT_EQ(stored()->count(), 4) << "cancelled";
    m_rig.alerts().answerNextAlert({0, false});
    editor.deleteColor(3);
    EXPECT_EQ(stored()->count(), 3);

    // The duration, speed and type reach every step.
    editor.durationSlider()->setDoubleValueByUser(10);
    const int slow = editor.transitionSpeedPopup()->findData(5000);
    editor.transitionSpeedPopup()->setCurrentIndex(slow);
    emit editor.transitionSpeedPopup()->activated(slow);
    // The stored copy is kept while its steps are read: a temporary would go before the loop's first step.
    const std::unique_ptr<LightScene> edited = stored();
    for (const SceneElement* step : edited->scene()) {
        EXPECT_EQ(step->durationMs(), 10000.0);
        EXPECT_EQ(step->transitionMs(), 5000.0);
    }
    EXPECT_EQ(editor.durationLabel()->text(), QStringLiteral("10s"));
    EXPECT_TRUE(m_light->currentLightValues()->scene()->isEqual(*stored()));
    ASSERT_TRUE(m_rig.lights().advanceUntil([this] { return !m_rig.lightUploads(0).isEmpty(); }))
        << "a classic strip plays edits at once";
}

TEST_F(SceneElementEditorTest, AColourDraggedOntoAnotherSlotMovesThereOnTheStripToo)
{
    SceneElementEditor& editor = showPrimaries();
    SceneColorSlots& row = *editor.colorSlots();
    const QList<QToolButton*>& buttons = row.slotButtons();
    const QList<int> before = hues(*stored());
    const QList<int> rotated{before[1], before[2], before[0]};

    // The first colour, dragged by the user onto the add slot, lands last.
    auto* drag = new QDrag(&row);
    drag->setMimeData(row.dragData(0));
    const QPoint addSlot = buttons[3]->geometry().center();
    EXPECT_EQ(DesktopDrag::carry(*drag, row, {buttons[0]->geometry().center(), addSlot}), Qt::MoveAction);
    EXPECT_EQ(hues(*stored()), rotated);
    EXPECT_EQ(hues(*m_light->currentLightValues()->scene()), hues(*stored())) << "the strip plays the new order";

    // A colour dragged from another row, or an index from another program, is refused.
    SceneColorSlots other(LightScene::maxSceneColors);
    auto* fromOtherRow = new QDrag(&other);
    fromOtherRow->setMimeData(other.dragData(0));
    auto* fromElsewhere = new QDrag(&other);
    fromElsewhere->setMimeData(new QMimeData);
    fromElsewhere->mimeData()->setData(SceneColorSlots::indexType, "0");
    for (QDrag* foreign : {fromOtherRow, fromElsewhere}) {
        EXPECT_EQ(DesktopDrag::carry(*foreign, row, {addSlot, buttons[1]->geometry().center()}), Qt::IgnoreAction);
    }
    EXPECT_EQ(hues(*stored()), rotated);
}

TEST(SceneColorSlotsTest, ADropMovesOneColourInsideTheList)
{
    struct Case {
        QByteArray data;
        qsizetype slot;
        qsizetype count;
        std::optional<std::pair<qsizetype, qsizetype>> move;
    };
    for (const Case& c : {Case{"0", 2, 3, std::pair<qsizetype, qsizetype>(0, 2)},
                          Case{"0", 5, 3, std::pair<qsizetype, qsizetype>(0, 2)},
                          Case{"2", 0, 3, std::pair<qsizetype, qsizetype>(2, 0)}, Case{"3", 0, 3, std::nullopt},
                          Case{"-1", 0, 3, std::nullopt}, Case{"0 1", 0, 3, std::nullopt},
                          Case{"red", 0, 3, std::nullopt}, Case{"0", 0, 0, std::nullopt}}) {
        QMimeData data;
        data.setData(SceneColorSlots::indexType, c.data);
        EXPECT_EQ(SceneColorSlots::droppedMove(data, c.slot, c.count), c.move) << c.data.constData() << " " << c.slot;
    }
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    EXPECT_EQ(SceneColorSlots::moved(abc, 0, 2), (QStringList{abc[1], abc[2], abc[0]}));
    EXPECT_EQ(SceneColorSlots::moved(abc, 2, 0), (QStringList{abc[2], abc[0], abc[1]}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
