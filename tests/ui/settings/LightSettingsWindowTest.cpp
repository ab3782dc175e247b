#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "scenes/favorites/FavoriteColorsStore.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SettingsWindowRig.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/colors/FavoriteColorStrip.h"
#include "ui/devicelist/LightControlOffNotice.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/devicerow/DeviceRowFavorites.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteCollectionViewItem.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/ScreenFit.h"
#include "ui/presentation/LightStatusTexts.h"
#include "ui/scenes/SceneListViewController.h"
#include "ui/settings/DeviceSettingsTabSlot.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"
#include "ui/settings/LightAwayNotice.h"
#include "ui/settings/SettingsNameField.h"
#include "ui/settings/SettingsTabViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A controller of the kind the colours and scenes tabs hold, which may keep the window open.
class VetoingSettingsController final : public DeviceSettingsViewController {
public:
    using DeviceSettingsViewController::DeviceSettingsViewController;

    bool shouldCloseWindow() override
    {
        ++asked;
        return allowsClosing;
    }

    bool allowsClosing = false;
    int asked = 0;
};

class LightSettingsWindowTest : public RigFixture<SettingsWindowRig> {
protected:
    // Runs the action from an event loop, as the program runs its clicks, and `whileOpen` from inside the modal
    // loop of the settings window the action opens; the latter gets that window.
    static void runFromEventLoop(const std::function<void()>& action,
                                 const std::function<void(LightSettingsWindowController&)>& whileOpen)
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            QTimer::singleShot(0, [&whileOpen] {
                auto* window = qobject_cast<LightSettingsWindowController*>(QApplication::activeModalWidget());
                ASSERT_NE(window, nullptr) << "no settings window runs";
                whileOpen(*window);
                window->close();
            });
            action();
            loop.quit();
        });
        loop.exec();
    }

    // A key light, with an image of its firmware shipped with the program.
    LightDevice& bringUpALightWithItsFirmwareShipped()
    {
        m_rig.lights().services().services.firmwareVersionReader = [](const QString&) {
            return std::optional<FirmwareVersionInfo>(FirmwareVersionInfo{QStringLiteral("9.0.0"), 900});
        };
        LightDevice& light = *m_rig.lights().bringUpLights({"Vantor"}).first();
        m_rig.shipFirmware(light, TestFirmwareImage::make(4096, {9, 0, 0}, 900));
        return light;
    }

    // The first row of the popover, whose rows open their lights' settings windows with the services.
    VantorTableCellView* showRowOpeningSettings(const LightSettingsServices& services)
    {
        LumidockMainPopoverController& popover = m_rig.popover().controller();
        const DeviceRowServices rowServices{
            m_rig.interfaceServices(m_rig.alerts()), nullptr,
            [&services, &popover](LightDevice& light, DeviceSettingsTab tab, bool start) {
                LightSettingsWindowController::openDeviceSettings(services, light, &popover, tab, start);
            }};
        popover.setCellMaker(VantorTableCellView::maker(rowServices));
        popover.togglePopover(atTheTopRight);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popover.popover()));
        return qobject_cast<VantorTableCellView*>(popover.contentViewController()->rows().first());
    }
};

TEST_F(LightSettingsWindowTest, OpensFromARowOfThePopoverAfterClosingIt)
{
    DialogAlertPresenter dialogs;
    const LightSettingsServices services = m_rig.settingsServices(dialogs);
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Strano"});
    // The program's rows open settings windows this way.
    VantorTableCellView* row = showRowOpeningSettings(services);
    ASSERT_NE(row, nullptr);
    QPointer<QToolButton> settingsButton = row->widgets().deviceSettingsButton;
    ASSERT_TRUE(settingsButton->isVisibleTo(row));

    bool popoverClosedFirst = false;
    QString title;
    DeviceSettingsTab selected = DeviceSettingsTab::Scenes;
    bool generalFollowsLight = false;
    runFromEventLoop([&settingsButton] { settingsButton->click(); },
                     [&](LightSettingsWindowController& window) {
                         popoverClosedFirst = !m_rig.popover().controller().isShown();
                         title = window.windowTitle();
                         selected = window.settingsTabViewController()->selectedTab();
                         generalFollowsLight = SettingsWindowRig::generalTab(window).lightDevice() == lights.first();
                     });

    EXPECT_TRUE(popoverClosedFirst);
    EXPECT_EQ(title, LightStatusTexts::settingsWindowTitle(lights.first()->typeName()));
    EXPECT_EQ(selected, DeviceSettingsTab::General);
    EXPECT_TRUE(generalFollowsLight);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The program goes on: a new popover lists the light again.
    LightRig::runDeferredDeletes();
    m_rig.popover().controller().togglePopover(atTheTopRight);
    EXPECT_EQ(m_rig.popover().controller().contentViewController()->rows().size(), 1);
}

TEST_F(LightSettingsWindowTest, AddColorOpensTheColoursTabWhichEditsTheLightAndItsFavourites)
{
    DialogAlertPresenter dialogs;
    const LightSettingsServices services = m_rig.settingsServices(dialogs);
    m_rig.installSceneServices();
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    FavoriteColorsStore* favourites = &InterfaceRig::favoriteColors(light);
    // Without favourite colours the row offers to add one.
    while (favourites->colorsCount() > 0) {
        favourites->removeColor(0);
    }
    VantorTableCellView* row = showRowOpeningSettings(services);
    ASSERT_NE(row, nullptr);
    const QPointer<QPushButton> addColor = row->favorites().emptyFavoriteColorsButton();
    ASSERT_TRUE(addColor && addColor->isVisibleTo(row));

    DeviceSettingsTab selected = DeviceSettingsTab::General;
    bool followsLight = false;
    int afterPick = 0;
    int afterFavourite = 0;
    runFromEventLoop(
        [&addColor] { addColor->click(); },
        [&](LightSettingsWindowController& window) {
            SettingsTabViewController& tabs = *window.settingsTabViewController();
            selected = tabs.selectedTab();
            auto* colours = qobject_cast<ColorSelectionViewController*>(tabs.colorsViewController()->controller());
            ASSERT_NE(colours, nullptr);
            followsLight = colours->lightDevice() == &light && colours->isVisible() && colours->needsDeviceUpdates();
            const auto slot = [colours](int index) {
                return colours->favoriteColors()->favoriteColorsCollectionView()->item(index)->favoriteActionView();
            };
            // A colour picked goes to the light; the add slot keeps it as a favourite.
            colours->colorPickerDidChange(colours->colorPicker(), QColor::fromHsv(200, 255, 255));
            afterPick = light.currentLightValues()->hue();
            QTest::mouseClick(slot(0), Qt::LeftButton);
            colours->colorPickerDidChange(colours->colorPicker(), QColor::fromHsv(40, 255, 255));
            // The favourite, clicked, is the light's colour again.
            QTest::mouseClick(slot(0), Qt::LeftButton);
            afterFavourite = light.currentLightValues()->hue();
        });

    EXPECT_EQ(selected, DeviceSettingsTab::Colors);
    EXPECT_TRUE(followsLight);
    EXPECT_EQ(afterPick, 200);
    ASSERT_EQ(favourites->colorsCount(), 1);
    EXPECT_EQ(favourites->color(0)->hsvHue(), 200);
    EXPECT_EQ(afterFavourite, 200);
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "hue", 200));
}

TEST_F(LightSettingsWindowTest, AskedToUpdateItStartsTheUpdateHalfASecondAfterOpening)
{
    DialogAlertPresenter dialogs;
    const LightSettingsServices services = m_rig.settingsServices(dialogs);
    LightDevice& light = bringUpALightWithItsFirmwareShipped();

    qsizetype startsAfter499 = -1;
    qsizetype startsAfter500 = -1;
    runFromEventLoop(
        [&] { LightSettingsWindowController::openDeviceSettings(services, light, nullptr, std::nullopt, true); },
        [&](LightSettingsWindowController&) {
            m_rig.lights().services().clock.advance(std::chrono::milliseconds(499));
            startsAfter499 = m_rig.firmwareFlow().started.size();
            m_rig.lights().services().clock.advance(std::chrono::milliseconds(1));
            startsAfter500 = m_rig.firmwareFlow().started.size();
        });

    EXPECT_EQ(startsAfter499, 0);
    EXPECT_EQ(startsAfter500, 1);
    // Once the window is gone, nothing more starts.
    m_rig.lights().services().clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(m_rig.firmwareFlow().started.size(), 1);
}

// Ctrl held with the click that opens the window offers an update although none is due. What no input causes holds
// no key, whatever key Qt last saw held: the window a firmware notification opens (a D-Bus message, then a queued
// call) offers none, and the update it starts later does not ask for an image file. Qt keeps the modifiers of the
// last key until the next: Ctrl+W or Ctrl+Q that closed a window leaves Ctrl held.
TEST_F(LightSettingsWindowTest, OnlyCtrlWithTheInputThatOpensTheWindowOrUpdatesOffersTheChoiceOfImage)
{
    DialogAlertPresenter dialogs;
    const LightSettingsServices services = m_rig.settingsServices(dialogs);
    LightDevice& light = bringUpALightWithItsFirmwareShipped();

    VantorTableCellView* row = showRowOpeningSettings(services);
    ASSERT_NE(row, nullptr);
    QPointer<QToolButton> settingsButton = row->widgets().deviceSettingsButton;
    bool clickedWithCtrlOffers = false;
    runFromEventLoop([&] { QTest::mouseClick(settingsButton, Qt::LeftButton, Qt::ControlModifier); },
                     [&](LightSettingsWindowController& window) {
                         clickedWithCtrlOffers = SettingsWindowRig::generalTab(window).allowForcedFirmwareUpdates();
                     });
    EXPECT_TRUE(clickedWithCtrlOffers);

    QWidget keys;
    keys.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&keys));
    // Ctrl goes down and its release never comes here.
    QTest::keyPress(&keys, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::ControlModifier);
    bool notifiedOffers = true;
    runFromEventLoop(
        [&] { LightSettingsWindowController::openDeviceSettings(services, light, nullptr, std::nullopt, true); },
        [&](LightSettingsWindowController& window) {
            notifiedOffers = SettingsWindowRig::generalTab(window).allowForcedFirmwareUpdates();
            m_rig.lights().services().clock.advance(LightSettingsWindowController::firmwareUpdateDelay);
        });
    QTest::keyRelease(&keys, Qt::Key_Control, Qt::NoModifier);

    EXPECT_FALSE(notifiedOffers);
    // The delayed start updates to the shipped image, as the button without Ctrl does.
    EXPECT_EQ(m_rig.firmwareFlow().started.size(), 1);
    EXPECT_TRUE(m_rig.firmwareFlow().chosen.isEmpty());
}

TEST_F(LightSettingsWindowTest, OnlyALightWithScenesShowsTheTabStrip)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Vantor", "Strano"});
    LightSettingsWindowController& white = m_rig.showSettings(*lights[0]);
    SettingsTabViewController& whiteTabs = *white.settingsTabViewController();
    EXPECT_FALSE(whiteTabs.showsTabStrip());
    EXPECT_EQ(whiteTabs.selectedTab(), DeviceSettingsTab::General);
    EXPECT_EQ(whiteTabs.layout()->contentsMargins().top(), 0);
    // Asked for, the colours tab is selected all the same, still without a strip.
    whiteTabs.selectTab(DeviceSettingsTab::Colors);
    EXPECT_EQ(whiteTabs.selectedTab(), DeviceSettingsTab::Colors);
    EXPECT_FALSE(whiteTabs.showsTabStrip());

    LightSettingsWindowController& strip = m_rig.showSettings(*lights[1]);
    SettingsTabViewController& stripTabs = *strip.settingsTabViewController();
    EXPECT_TRUE(stripTabs.showsTabStrip());
    EXPECT_EQ(stripTabs.selectedTab(), DeviceSettingsTab::General);
    EXPECT_EQ(stripTabs.layout()->contentsMargins().top(), SettingsTabViewController::tabStripTopInset);
    EXPECT_EQ(stripTabs.tabView()->count(), 3);
}

// Fitted into a small screen's available area (800×500 less a panel, as a 1600×1000 screen at twice the scale
// leaves), the window lies inside it, and on the scenes tab, a scene chosen, the list's buttons and Activate lie
// inside the window (they lay below the screen's edge).
TEST_F(LightSettingsWindowTest, FittedIntoASmallScreenItKeepsTheScenesTabsButtonsInReach)
{
    m_rig.installSceneServices();
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    const QRect area(0, 30, 800, 470);
    LightSettingsWindowController& window =
        m_rig.showSettings(m_rig.settingsServicesWithScenes(m_rig.alerts()), light, false, DeviceSettingsTab::Scenes);
    ASSERT_GT(window.height(), area.height());
    ScreenFit::fit(window, area);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "at " << window.frameGeometry().y() << " to " << window.frameGeometry().bottom() << " in " << area.y()
        << " to " << area.bottom();

    SceneListViewController* list = SettingsWindowRig::sceneList(window);
    ASSERT_NE(list, nullptr);
    SettingsWindowRig::pickAnotherScene(*list);
    QApplication::processEvents();
    ASSERT_TRUE(list->activateButton()->isVisible());
    const QList<QAbstractButton*> buttons = list->findChildren<QAbstractButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (const QAbstractButton* button : buttons) {
        if (button->isVisible()) {
            const QRect inWindow(button->mapTo(&window, QPoint()), button->size());
            EXPECT_TRUE(window.rect().contains(inWindow))
                << button->accessibleName().toStdString() << " at " << inWindow.y() << " to " << inWindow.bottom()
                << " in a window " << window.height() << " high";
        }
    }
}

// No tab of the window scrolls sideways at the size it opens with: not with a firmware offer beside its buttons (its
// text widened the general tab past the window, which cut the name field and hid Identify and Force…), nor with a
// long version text, a long name or a larger font. Every section is open, the power-on defaults shown.
TEST_F(LightSettingsWindowTest, NoTabScrollsSidewaysWithAFirmwareOfferLongTextsOrALargerFont)
{
    // The application's font comes back however the test ends.
    const struct KeptFont {
        QFont font = QApplication::font();
        ~KeptFont() { QApplication::setFont(font); }
    } kept;
    const QFont& font = kept.font;
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 1.5);
    const struct {
        const char* name;
        QString offered;
        QString lightName;
        QFont font;
    } cases[] = {
        {"a firmware offer", QStringLiteral("1.0.4"), QStringLiteral("Desk"), font},
        {"a long version text", QStringLiteral("1.0.4-beta.12 nightly build of the eighteenth of December"),
         QStringLiteral("Desk"), font},
        {"a long name", QStringLiteral("1.0.4"),
         QStringLiteral("Living Room Ceiling Key Light Left Side Near the Bay Windows"), font},
        {"a larger font", QStringLiteral("1.0.4"), QStringLiteral("Desk"), larger},
    };
    m_rig.installSceneServices();
    for (const auto& c : cases) {
        QApplication::setFont(c.font);
        m_rig.lights().services().services.firmwareVersionReader = [version = c.offered](const QString&) {
            return std::optional<FirmwareVersionInfo>(FirmwareVersionInfo{version, 900});
        };
        for (const char* product : {"Halvo Vell", "Strano Quen"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + product);
            LightDevice& light = *m_rig.lights().bringUpLights({product}).first();
            m_rig.shipFirmware(light, TestFirmwareImage::make(4096, {1, 0, 4}, 900));
            light.setName(c.lightName);
            LightSettingsWindowController& window =
                m_rig.showSettings(m_rig.settingsServicesWithScenes(m_rig.alerts()), light);
            GeneralDeviceSettingsViewController& general = SettingsWindowRig::generalTab(window);
            for (int section = 0; section < generalSettingsSectionCount; ++section) {
                general.sections().setCollapsed(static_cast<GeneralSettingsSection>(section), false);
            }
            general.widgets().powerOnBehaviorPopUp->activated(1);
            ASSERT_TRUE(general.isFirmwareUpdateAvailable());
            ASSERT_FALSE(general.widgets().availableFirmwareLabel->text().isEmpty());
            SettingsTabViewController& tabs = *window.settingsTabViewController();
            for (const DeviceSettingsTab tab :
                 {DeviceSettingsTab::General, DeviceSettingsTab::Colors, DeviceSettingsTab::Scenes}) {
                if (tab != DeviceSettingsTab::General && !tabs.showsTabStrip()) {
                    continue;
                }
                SCOPED_TRACE(static_cast<int>(tab));
                tabs.selectTab(tab);
                QApplication::processEvents();
                EXPECT_EQ(window.width(), 540);
                for (const QScrollArea* area : tabs.tabView()->currentWidget()->findChildren<QScrollArea*>()) {
                    if (!area->isVisible() || area->widget() == nullptr) {
                        continue;
                    }
                    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << area->accessibleName().toStdString();
                    EXPECT_LE(area->widget()->width(), area->viewport()->width())
                        << area->accessibleName().toStdString();
                }
            }
            m_rig.closeWindows();
        }
    }
}

TEST_F(LightSettingsWindowTest, EveryTabIsInTheWindowsColour)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    SettingsTabViewController& tabs = *window.settingsTabViewController();
    const QColor windowColour = window.palette().color(QPalette::Window);
    for (const DeviceSettingsTab tab :
         {DeviceSettingsTab::General, DeviceSettingsTab::Colors, DeviceSettingsTab::Scenes}) {
        SCOPED_TRACE(static_cast<int>(tab));
        tabs.selectTab(tab);
        // A corner of the page that no tab puts a control in.
        const QWidget& page = *tabs.tabView()->currentWidget();
        const QPoint corner = page.mapTo(&window, QPoint(4, page.height() - 4));
        EXPECT_EQ(window.grab().toImage().pixelColor(corner), windowColour);
    }
}

TEST_F(LightSettingsWindowTest, ATabsContentGetsTheLightWhenItsTabIsSelected)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    SettingsTabViewController& tabs = *window.settingsTabViewController();
    auto* colours = new VetoingSettingsController(m_rig.lights().manager());
    tabs.colorsViewController()->setController(colours);
    EXPECT_EQ(colours->representedObject(), nullptr);

    tabs.selectTab(DeviceSettingsTab::Colors);
    EXPECT_EQ(colours->representedObject(), &light);
    EXPECT_TRUE(colours->needsDeviceUpdates());
    // The general tab asks for polling as long as its window shows, also behind another tab.
    EXPECT_TRUE(SettingsWindowRig::generalTab(window).needsDeviceUpdates());
    window.hide();
    EXPECT_FALSE(colours->needsDeviceUpdates());
    EXPECT_FALSE(SettingsWindowRig::generalTab(window).needsDeviceUpdates());
}

TEST_F(LightSettingsWindowTest, TheScenesTabMayKeepTheWindowOpen)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    auto* scenes = new VetoingSettingsController(m_rig.lights().manager());
    window.settingsTabViewController()->scenesViewController()->setController(scenes);

    window.close();
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(scenes->asked, 2);
    EXPECT_EQ(SettingsWindowRig::generalTab(window).lightDevice(), &light);

    scenes->allowsClosing = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(SettingsWindowRig::generalTab(window).lightDevice(), nullptr);
}

TEST_F(LightSettingsWindowTest, EveryWayOfClosingPollsTheLightAtTheListsPaceAgain)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Strano Quen", "Strano Quen"});
    LightSettingsWindowController& closed = m_rig.showSettings(*lights[0]);
    EXPECT_EQ(lights[0]->accessoryInfoPollIntervalManager().context(),
              AccessoryInfoPollIntervalManager::Context::settings);
    closed.close();
    EXPECT_EQ(lights[0]->accessoryInfoPollIntervalManager().context(),
              AccessoryInfoPollIntervalManager::Context::mainTableView);

    m_rig.showSettings(*lights[1]);
    m_rig.closeWindows();
    EXPECT_EQ(lights[1]->accessoryInfoPollIntervalManager().context(),
              AccessoryInfoPollIntervalManager::Context::mainTableView);
}

// However its modal run ends, closed or cut short by the program's end (this presenter returns with the window still
// open, as the loop's end does), the window lets go of its light as the run returns; the window itself goes only once
// the keys held for it are answered, by when its light and the manager may be gone.
TEST_F(LightSettingsWindowTest, ItLetsGoOfItsLightAsItsRunReturnsAndGoesOnceItsKeysAreAnswered)
{
    std::vector<std::function<void()>> unanswered;
    ModalSession::setKeyAnswers(
        [&unanswered](QObject&, std::function<void()> then) { unanswered.push_back(std::move(then)); });
    const LightSettingsServices services = m_rig.settingsServices(m_rig.alerts());
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    LightSettingsWindowController::openDeviceSettings(services, light, nullptr, DeviceSettingsTab::Colors, false);

    ASSERT_EQ(m_rig.alerts().modalRuns().size(), 1);
    const QPointer<LightSettingsWindowController> window(
        qobject_cast<LightSettingsWindowController*>(m_rig.alerts().modalRuns().first()));
    ASSERT_FALSE(window.isNull()) << "destroyed as its run returned";
    EXPECT_EQ(light.accessoryInfoPollIntervalManager().context(),
              AccessoryInfoPollIntervalManager::Context::mainTableView);
    EXPECT_EQ(SettingsWindowRig::generalTab(*window).lightDevice(), nullptr);
    EXPECT_EQ(window->settingsTabViewController()->colorsViewController()->controller()->representedObject(), nullptr);
    ASSERT_EQ(unanswered.size(), 1U);

    m_rig.popover().release();
    m_rig.lights().releaseManager();
    unanswered.front()();
    LightRig::runDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    ModalSession::setKeyAnswers({});
}

// The program's end cuts a settings window's run short: the loop's end returns from it with the window open. The
// window lets go of its light then, before the program stops its lights as the loop ends (aboutToQuit), and is gone
// once the loop has returned, before the program lets go of its lights.
TEST_F(LightSettingsWindowTest, TheProgramsEndTearsTheWindowDownBeforeTheLightsStop)
{
    DialogAlertPresenter dialogs;
    const LightSettingsServices services = m_rig.settingsServices(dialogs);
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    QPointer<QWidget> window;
    bool ran = false;
    std::optional<AccessoryInfoPollIntervalManager::Context> contextAtQuit;
    const QMetaObject::Connection atQuit = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
        contextAtQuit = light.accessoryInfoPollIntervalManager().context();
    });
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&window, &ran] {
            window = QApplication::activeModalWidget();
            ran = window != nullptr;
            QCoreApplication::exit();
        });
        LightSettingsWindowController::openDeviceSettings(services, light, nullptr, std::nullopt, false);
    });
    QApplication::exec();
    QObject::disconnect(atQuit);

    ASSERT_TRUE(ran) << "no settings window ran";
    EXPECT_EQ(contextAtQuit, AccessoryInfoPollIntervalManager::Context::mainTableView);
    EXPECT_TRUE(window.isNull()) << "the window outlived the loop";
}

// A window left open while light control is switched off says so, as the list of lights does: a name typed in it
// meanwhile is dropped with every other change once the lights are controlled again, and never reaches the light.
TEST_F(LightSettingsWindowTest, WhileLightControlIsOffItSaysSoAndARenameNeverGoesOut)
{
    using namespace std::chrono_literals;
    LightDevice& light = *m_rig.lights().bringUpLights({"Vantor Vell"}).first();
    const QString ownName = light.name();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    const auto* notice = window.findChild<LightControlOffNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    m_rig.lights().manager().stop();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->accessibleName(),
              QStringLiteral("Light control is off. Turn on \u201cFind and Control Lights\u201d "
                             "in the menu to change your lights."));
    SettingsNameField* field = SettingsWindowRig::generalTab(window).widgets().nameTextField;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Desk"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(light.name(), QStringLiteral("Desk"));

    m_rig.lights().manager().start();
    EXPECT_FALSE(notice->isVisible());
    m_rig.lights().settleUntilDelivered({&light}, 3s);
    EXPECT_TRUE(
        m_rig.lights().simulations().first()->requestsTo("PUT", QStringLiteral("/velbrin/accessory-info")).isEmpty());
    EXPECT_EQ(light.name(), ownName);
    EXPECT_EQ(field->text(), ownName);
}

// A light that stops answering while its window is open: the window says so and offers nothing that needs the light at
// once (Identify, Activate, a firmware update) until it answers again. A name given meanwhile reaches the light as it
// comes back, the window still open.
TEST_F(LightSettingsWindowTest, WhileItsLightIsAwayItSaysSoAndANameGivenMeanwhileReachesItOnItsReturn)
{
    using namespace std::chrono_literals;
    m_rig.installSceneServices();
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations().first();
    LightSettingsWindowController& window =
        m_rig.showSettings(m_rig.settingsServicesWithScenes(m_rig.alerts()), light, true, DeviceSettingsTab::Scenes);
    SettingsTabViewController& tabs = *window.settingsTabViewController();
    SceneListViewController* list = SettingsWindowRig::sceneList(window);
    ASSERT_NE(list, nullptr);
    // A scene picked and not activated: Activate is offered.
    SettingsWindowRig::pickAnotherScene(*list);
    const GeneralSettingsWidgets& widgets = SettingsWindowRig::generalTab(window).widgets();
    const auto offered = [&] {
        return std::vector<bool>{widgets.identifyButton->isEnabled(), widgets.updateFirmwareButton->isEnabled(),
                                 widgets.forceFirmwareUpdateButton->isEnabled(), list->activateButton()->isEnabled()};
    };
    const std::vector<bool> all(4, true);
    const std::vector<bool> none(4, false);
    const auto* notice = window.findChild<LightAwayNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(offered(), all);

    // As its pinger does once the light has missed its echo requests.
    light.setReachable(false);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->accessibleName(),
              QStringLiteral("This light can\u2019t be reached. Identify, Activate and firmware updates wait until "
                             "it answers again."));
    EXPECT_EQ(offered(), none);

    tabs.selectTab(DeviceSettingsTab::General);
    SettingsNameField* field = widgets.nameTextField;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Desk"));
    QTest::keyClick(field, Qt::Key_Return);
    simulated.clearRequests();
    m_rig.lights().settleUntilDelivered({&light}, 3s);
    EXPECT_TRUE(simulated.requests().isEmpty()) << "nothing goes to a light that is away";

    light.setReachable(true);
    EXPECT_TRUE(m_rig.untilDocument(simulated, LightDocument::AccessoryInfo, [](const Json& info) {
        return info.value("displayName", std::string()) == "Desk";
    })) << "the name given while the light was away did not reach it";
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(offered(), all);
    EXPECT_EQ(light.name(), QStringLiteral("Desk"));
    EXPECT_EQ(field->text(), QStringLiteral("Desk"));
}

// A light whose service goes is let go of by the manager, and found again as a new object when it is back. A name
// confirmed in the window meanwhile goes to that object and from it to the light, the window still open; the window
// says that the light is away while it has no object of it.
TEST_F(LightSettingsWindowTest, ANameGivenWhileTheLightsObjectIsGoneReachesTheLightWhenItIsFoundAgain)
{
    m_rig.installSceneServices();
    QPointer<LightDevice> light = m_rig.lights().bringUpLights({"Strano Quen"}).first();
    const SimulatedLight& simulated = *m_rig.lights().simulations().first();
    const QString serviceName = light->bonjourService()->name();
    LightSettingsWindowController& window =
        m_rig.showSettings(m_rig.settingsServicesWithScenes(m_rig.alerts()), *light, false, DeviceSettingsTab::Scenes);
    SceneListViewController* list = SettingsWindowRig::sceneList(window);
    ASSERT_NE(list, nullptr);
    SettingsWindowRig::pickAnotherScene(*list);
    ASSERT_TRUE(list->activateButton()->isEnabled());
    GeneralDeviceSettingsViewController& general = SettingsWindowRig::generalTab(window);
    const auto* notice = window.findChild<LightAwayNotice*>();
    ASSERT_NE(notice, nullptr);

    DeviceManager& manager = m_rig.lights().manager();
    manager.bonjourBrowserDidRemoveService(m_rig.lights().vlbBrowser(), LightRig::serviceFor(simulated, serviceName));
    LightRig::runDeferredDeletes();
    ASSERT_TRUE(light.isNull()) << "the manager kept the light";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(general.widgets().identifyButton->isEnabled());
    EXPECT_FALSE(list->activateButton()->isEnabled());

    window.settingsTabViewController()->selectTab(DeviceSettingsTab::General);
    SettingsNameField* field = general.widgets().nameTextField;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Desk"));
    QTest::keyClick(field, Qt::Key_Return);

    LightDevice* again = LightRig::addLight(manager, simulated, serviceName);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(m_rig.lights().untilListed(manager, 1));
    EXPECT_EQ(general.lightDevice(), again);
    EXPECT_TRUE(m_rig.untilDocument(simulated, LightDocument::AccessoryInfo, [](const Json& info) {
        return info.value("displayName", std::string()) == "Desk";
    })) << "the name given while the light was gone did not reach it";
    EXPECT_EQ(again->name(), QStringLiteral("Desk"));
    EXPECT_EQ(field->text(), QStringLiteral("Desk"));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(general.widgets().identifyButton->isEnabled());
}

// The name confirmed while the light's object is gone outlives the window: closed before the light is found again,
// the window hands the name to nothing, and the light still takes it on its return, uploaded as any rename.
TEST_F(LightSettingsWindowTest, ANameGivenWhileTheLightsObjectIsGoneReachesTheLightAfterTheWindowClosed)
{
    QPointer<LightDevice> light = m_rig.lights().bringUpLights({"Vantor"}).first();
    const SimulatedLight& simulated = *m_rig.lights().simulations().first();
    const QString serviceName = light->bonjourService()->name();
    LightSettingsWindowController& window = m_rig.showSettings(*light);

    DeviceManager& manager = m_rig.lights().manager();
    manager.bonjourBrowserDidRemoveService(m_rig.lights().vlbBrowser(), LightRig::serviceFor(simulated, serviceName));
    LightRig::runDeferredDeletes();
    ASSERT_TRUE(light.isNull()) << "the manager kept the light";

    SettingsNameField* field = SettingsWindowRig::generalTab(window).widgets().nameTextField;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Desk"));
    QTest::keyClick(field, Qt::Key_Return);
    window.close();
    ASSERT_FALSE(window.isVisible());

    LightDevice* again = LightRig::addLight(manager, simulated, serviceName);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(m_rig.lights().untilListed(manager, 1));
    EXPECT_EQ(again->name(), QStringLiteral("Desk"));
    EXPECT_TRUE(m_rig.untilDocument(simulated, LightDocument::AccessoryInfo, [](const Json& info) {
        return info.value("displayName", std::string()) == "Desk";
    })) << "the name given while the light was gone did not reach it";
}

TEST_F(LightSettingsWindowTest, ANewObjectOfTheSameLightTakesTheOldOnesPlace)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Vantor", "Vantor"});
    GeneralDeviceSettingsViewController& tab = m_rig.showGeneralTab(*lights[0]);
    // Another light connecting changes nothing.
    m_rig.lights().manager().report(DeviceEvent::deviceDidConnect, lights[1]);
    EXPECT_EQ(tab.lightDevice(), lights[0]);

    // A new object for the same light, as the manager makes when the light is found again.
    std::unique_ptr<TestLight> again =
        m_rig.lights().makeLight(*m_rig.lights().simulations()[0], QStringLiteral("Light 1"));
    m_rig.lights().bringUp(*again);
    ASSERT_EQ(again->currentAccessoryInfo()->serialNumber(), lights[0]->currentAccessoryInfo()->serialNumber());
    m_rig.lights().manager().report(DeviceEvent::deviceDidConnect, again.get());
    EXPECT_EQ(tab.lightDevice(), again.get());
    tab.widgets().increaseBrightnessButton->click();
    EXPECT_EQ(again->currentLightSettings()->powerOnBrightness(), 30);
    EXPECT_EQ(lights[0]->currentLightSettings()->powerOnBrightness(), 20);
}

// The colours and scenes tabs are handed the light each time they are selected: after the light was found again,
// that is the new object, also for a tab selected before.
TEST_F(LightSettingsWindowTest, TabsSelectedAgainAfterTheLightWasReplacedEditTheNewObject)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    SettingsTabViewController& tabs = *window.settingsTabViewController();
    const struct {
        DeviceSettingsTab tab;
        DeviceSettingsTabSlot* slot;
    } contents[] = {{DeviceSettingsTab::Colors, tabs.colorsViewController()},
                    {DeviceSettingsTab::Scenes, tabs.scenesViewController()}};
    for (const auto& content : contents) {
        auto* controller = new VetoingSettingsController(m_rig.lights().manager());
        controller->allowsClosing = true;
        content.slot->setController(controller);
        tabs.selectTab(content.tab);
        ASSERT_EQ(controller->representedObject(), &light);
    }
    tabs.selectTab(DeviceSettingsTab::General);

    std::unique_ptr<TestLight> again =
        m_rig.lights().makeLight(*m_rig.lights().simulations()[0], QStringLiteral("Light 1"));
    m_rig.lights().bringUp(*again);
    m_rig.lights().manager().report(DeviceEvent::deviceDidConnect, again.get());
    EXPECT_EQ(tabs.representedObject(), again.get());
    for (const auto& content : contents) {
        tabs.selectTab(content.tab);
        EXPECT_EQ(content.slot->controller()->representedObject(), again.get()) << static_cast<int>(content.tab);
    }
    tabs.selectTab(DeviceSettingsTab::General);
    EXPECT_EQ(SettingsWindowRig::generalTab(window).lightDevice(), again.get());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
