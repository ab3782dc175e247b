/*
 * Tests the supporting pieces behind the light devices: upload pauses after failures, delivery
 * state, the poll interval kept in the preferences, service identity, favourite stores and the
 * pairing state. The plain value types are tested on their own, mostly with tables of inputs and
 * expected results. Tests that need more use the fixture's m_rig, which supplies the manager, the
 * preferences, the favourite stores and the simulated lights. Order counts there: a factory,
 * preference or scripted answer is set first, and the light or manager that depends on it is asked
 * afterwards.
 */
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/light/AccessoryInfoPollIntervalManager.h"
#include "devices/light/ChangeDelivery.h"
#include "devices/light/PairingBluetoothInfo.h"
#include "devices/light/UploadBackoff.h"
#include "tests/support/InertFavorites.h"
#include "tests/support/LogCapture.h"

#include <QSet>

#include <algorithm>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Accepts a scene without storing it, so the favourites test can look at how stores are made and
// kept without a real one behind them.
class FakeScenes final : public InertFavoriteScenes {
public:
    bool saveOrAppend(const LightScene&) override { return true; }
};

// Answers red whatever index is asked for, which lets a test recognise that a colour came from the
// store its own factory made.
class FakeColours final : public InertFavoriteColors {
public:
    std::optional<QColor> color(int) override { return QColor(Qt::red); }
    QList<QColor> colors() override { return {Qt::red}; }
};

// Builds the info from JSON text through the real decoder, so a record holding nothing but a
// serial number must stay decodable. The caller owns the result.
std::unique_ptr<AccessoryInfo> accessoryInfo(const QString& serialNumber)
{
    return AccessoryInfo::decode(JsonCoding::dump({{"serialNumber", JsonCoding::toStdString(serialNumber)}}), {})
        .take();
}

using LightSupportTest = LightTestFixture;

// Two things are tracked separately: the pause, which grows with each failure until it stays at
// 30000, and the number of failures that count, which decides about giving up. A failure that does
// not count lengthens the pause but neither adds to that number nor sets it back.
TEST(UploadBackoffTest, DoublesThePauseAndGivesUpAfterFiveFailuresThatCountInARow)
{
    // Times in milliseconds after a start.
    const Clock::TimePoint start{std::chrono::hours(1)};
    const auto at = [&start](qint64 milliseconds) { return start + std::chrono::milliseconds(milliseconds); };
    UploadBackoff backoff;
    EXPECT_FALSE(backoff.isWaiting(at(0)));
    // Each row starts exactly when the pause of the row before ends, e.g. 3000 + 4000 = 7000. The
    // failures at 0, 3000, 7000, 15000 and 61000 count, so the fifth of them gives up; those at
    // 1000 and 31000 do not count. Doubling 16000 would make 32000, which is held at 30000.
    const struct {
        qint64 at;
        bool counts;
        qint64 pause;
        bool givesUp;
    } steps[] = {
        {0, true, 1000, false},
        {1000, false, 2000, false},
        {3000, true, 4000, false},
        {7000, true, 8000, false},
        {15000, true, 16000, false},
        {31000, false, 30000, false},
        {61000, true, 30000, true},
        // An edit kept after that is tried at the pause reached, and given up again after five more.
        {91000, true, 30000, false},
        {121000, true, 30000, false},
        {151000, true, 30000, false},
        {181000, true, 30000, false},
        {211000, true, 30000, true},
    };
    // The rows share one backoff, so a row inserted or removed shifts the pauses and counts
    // expected of the later ones.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        EXPECT_EQ(backoff.recordFailure(at(step.at), step.counts), step.givesUp);
        // The pause is a half-open span: its last millisecond still waits, its end does not.
        EXPECT_TRUE(backoff.isWaiting(at(step.at + step.pause - 1)));
        EXPECT_FALSE(backoff.isWaiting(at(step.at + step.pause)));
    }
    // The failure at 211000 would hold until 241000, so not waiting at 211001 shows that the reset
    // dropped the pause at once.
    backoff.reset();
    EXPECT_FALSE(backoff.isWaiting(at(211001)));
}

// The next function gives the following state without needing an object, while handle applies the
// event to a delivery and returns whether its state changed. The table covers both states with
// both events.
TEST(ChangeDeliveryTest, AnUploadWithoutAnswerMarksTheLightUntilItAnswers)
{
    using State = ChangeDelivery::State;
    using Event = ChangeDelivery::Event;
    const struct {
        State from;
        Event event;
        State to;
    } table[] = {
        {State::taken, Event::uploadUnanswered, State::notTaken},
        {State::taken, Event::answered, State::taken},
        {State::notTaken, Event::uploadUnanswered, State::notTaken},
        {State::notTaken, Event::answered, State::taken},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ChangeDelivery::next(row.from, row.event), row.to);
    }
    ChangeDelivery delivery;
    // True here also shows that a new delivery starts as taken, since the same event on notTaken
    // changes nothing.
    EXPECT_TRUE(delivery.handle(Event::uploadUnanswered));
    EXPECT_FALSE(delivery.handle(Event::uploadUnanswered)) << "a change only when the state changes";
    EXPECT_TRUE(delivery.handle(Event::answered));
    EXPECT_EQ(delivery.state(), State::taken);
}

// The preference holds a dictionary with one number per context. Integers and floating-point
// numbers are both accepted, but an absent entry, a text, a negative number or a value that is no
// dictionary gives 10. The text "5" gives 10 as well, although it could be converted to a number.
TEST_F(LightSupportTest, AccessoryInfoIntervalComesFromTheDictionaryEntryOfTheContext)
{
    using Context = AccessoryInfoPollIntervalManager::Context;
    const struct {
        const char* label;
        QVariant stored;
        Context context;
        double expected;
    } cases[] = {
        {"no dictionary", QVariant(), Context::mainTableView, 10},
        {"list entry", QVariantMap{{QStringLiteral("mainTableView"), 30.0}, {QStringLiteral("settings"), 2}},
         Context::mainTableView, 30},
        {"settings entry", QVariantMap{{QStringLiteral("mainTableView"), 30.0}, {QStringLiteral("settings"), 2}},
         Context::settings, 2},
        {"missing entry", QVariantMap{{QStringLiteral("mainTableView"), 30.0}}, Context::settings, 10},
        {"text entry", QVariantMap{{QStringLiteral("settings"), QStringLiteral("5")}}, Context::settings, 10},
        {"negative entry", QVariantMap{{QStringLiteral("settings"), -5.0}}, Context::settings, 10},
        {"not a dictionary", QStringLiteral("fast"), Context::settings, 10},
    };
    // The preference is replaced before each manager is made, and a new manager stays at
    // mainTableView until setContext is called.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        m_rig.setDefault(QStringLiteral("accessoryInfoPollIntervals"), entry.stored);
        AccessoryInfoPollIntervalManager manager;
        EXPECT_EQ(manager.context(), Context::mainTableView);
        manager.setContext(entry.context);
        EXPECT_EQ(manager.interval(m_rig.services().services.preferences).count(), entry.expected);
    }
    EXPECT_EQ(AccessoryInfoPollIntervalManager::contextFromRawValue(QStringLiteral("settings")), Context::settings);
    EXPECT_EQ(AccessoryInfoPollIntervalManager::contextFromRawValue(QStringLiteral("mainTableView")),
              Context::mainTableView);
    // Raw values are matched with their case, and an unknown one gives no context rather than a
    // default.
    EXPECT_EQ(AccessoryInfoPollIntervalManager::contextFromRawValue(QStringLiteral("Settings")), std::nullopt);
}

TEST(NetServiceTest, IsIdentifiedByNameTypeAndDomainAndReadsItsTxtRecord)
{
    // The type is given without its trailing dot and comes back with it, so both spellings name
    // the same service.
    NetService service(QStringLiteral("Light A"), QStringLiteral("_vlb._tcp"), QStringLiteral("local."));
    EXPECT_EQ(service.type(), QStringLiteral("_vlb._tcp."));
    // Each entry is a length byte followed by that many characters: 5 for dt=53, 9 for md=Vantor.
    // The literal is split after \x05 because the following d is a hex digit and would be read as
    // part of the escape.
    service.setTxtRecordData(QByteArrayLiteral("\x05"
                                               "dt=53"
                                               "\x09"
                                               "md=Vantor"));
    EXPECT_EQ(service.txtRecordValue(QStringLiteral("md")), QStringLiteral("Vantor"));
    EXPECT_EQ(service.txtRecordValue(QStringLiteral("id")), std::nullopt);

    NetService resolvedAgain(QStringLiteral("Light A"), QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
    // Port, host name and TXT record differ between the two objects and must stay out of both
    // equality and the hash. If the hash took them in, equal services could sit in a QSet twice.
    resolvedAgain.setPort(9123);
    resolvedAgain.setHostName(QStringLiteral("light-a.local"));
    EXPECT_EQ(service, resolvedAgain);
    EXPECT_EQ(qHash(service), qHash(resolvedAgain));
    EXPECT_FALSE(service ==
                 NetService(QStringLiteral("Light A"), QStringLiteral("_hap._tcp."), QStringLiteral("local.")));
    EXPECT_FALSE(service ==
                 NetService(QStringLiteral("Light B"), QStringLiteral("_vlb._tcp."), QStringLiteral("local.")));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((QSet<NetService>{service, resolvedAgain}).size(), 1);
}

// A store is made at the first lookup that finds a serial number, and later lookups return the
// same one. A lookup that fails before that must not call the factory, or made would hold more
// than one entry at the end.
TEST_F(LightSupportTest, FavouriteStoresAreMadeOncePerSerialNumberForLightsThatCanUseThem)
{
    QStringList made;
    // The factory writes to made by reference, so lookups have to end before the test body does.
    m_rig.services().scenes.favoriteScenes().setFactory([&made](const QString& serialNumber, bool useJavascriptScenes) {
        made.append(serialNumber + (useJavascriptScenes ? QStringLiteral(" scripts") : QString()));
        return std::make_unique<FakeScenes>();
    });
    m_rig.services().scenes.favoriteColors().setFactory(
        [](const QString&) -> std::unique_ptr<FavoriteColorsManager> { return std::make_unique<FakeColours>(); });

    NetService service(QStringLiteral("Strip"), QStringLiteral("_vlb._tcp."));
    TestLight withoutScenes(m_rig.management(), service);
    TestLight strip(m_rig.management(), service, {.supportsScenes = true, .useJavascriptScenes = true});
    LogCapture capture;

    // A null light and a light without scenes give null quietly. The strip supports scenes but has
    // no serial number yet, so its lookup leaves a line; the three scene lookups together
    // therefore log just one.
    EXPECT_EQ(FavoriteScenesManager::manager(nullptr), nullptr);
    EXPECT_EQ(FavoriteScenesManager::manager(&withoutScenes), nullptr);
    EXPECT_EQ(FavoriteColorsManager::manager(&strip), nullptr);
    EXPECT_EQ(FavoriteScenesManager::manager(&strip), nullptr);
    // Each said once, as it stands (no location before it), at the default level in the general category.
    for (const QString& text : {QStringLiteral("Could not load FavoriteColorsManager, no serial"),
                                QStringLiteral("Could not load FavoriteScenesManager, no serial")}) {
        const auto lines = capture.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&text](const LogCapture::Line& line) {
                                    return line.message == text && line.level == LogLevel::Default &&
                                           line.category == LogCategory::General;
                                }),
                  1)
            << text.toStdString();
    }

    // This brings the serial number that the earlier lookups on the same light lacked.
    strip.applyAccessoryInfo(accessoryInfo(QStringLiteral("SN1")));
    EXPECT_NE(FavoriteColorsManager::manager(&strip), nullptr);
    EXPECT_EQ(FavoriteColorsManager::manager(&strip)->color(0), QColor(Qt::red));
    FavoriteScenesManager* scenes = FavoriteScenesManager::manager(&strip);
    EXPECT_NE(scenes, nullptr);
    EXPECT_EQ(FavoriteScenesManager::manager(&strip), scenes);
    // Two successful scene lookups made one store, and the suffix shows that the light's
    // useJavascriptScenes reached the factory.
    EXPECT_EQ(made, QStringList{QStringLiteral("SN1 scripts")});
}

// Only the bt-info object itself is required. Inside it a null, absent or wrongly typed value
// reads as no value and decoding still succeeds, while a missing bt-info, an array in its place, a
// top-level array or cut-off JSON fails the decode.
TEST(PairingBluetoothInfoTest, ReadsThePairingStateUnderBtInfo)
{
    const struct {
        QByteArray body;
        bool decodes;
        std::optional<qint64> pairing;
        std::optional<qint64> pairingStatus;
    } cases[] = {
        {QByteArrayLiteral("{\"bt-info\":{\"pairing\":1,\"pairingStatus\":2}}"), true, 1, 2},
        {QByteArrayLiteral("{\"bt-info\":{\"pairing\":null}}"), true, std::nullopt, std::nullopt},
        {QByteArrayLiteral("{\"bt-info\":{\"pairingStatus\":\"x\"}}"), true, std::nullopt, std::nullopt},
        {QByteArrayLiteral("{\"pairing\":1}"), false, std::nullopt, std::nullopt},
        {QByteArrayLiteral("{\"bt-info\":[]}"), false, std::nullopt, std::nullopt},
        {QByteArrayLiteral("[1]"), false, std::nullopt, std::nullopt},
        {QByteArrayLiteral("{\"bt-info\":"), false, std::nullopt, std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.body.toStdString());
        Decoded<PairingBluetoothInfo> decoded = PairingBluetoothInfo::decode(entry.body, {});
        // A mismatch ends the test here and prints the decoder's error; the values are read only
        // from a successful decode.
        ASSERT_EQ(static_cast<bool>(decoded), entry.decodes) << decoded.error().toStdString();
        if (decoded) {
            EXPECT_EQ(decoded->pairing(), entry.pairing);
            EXPECT_EQ(decoded->pairingStatus(), entry.pairingStatus);
        }
    }
}

TEST_F(LightSupportTest, ThePairingStateIsFetchedWithTheAccessoryInfoWhenTheManagerAsks)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Rix"), QStringLiteral("SN1"));
    // The accessory info says "not pairing"; the pairing resource says otherwise and wins.
    simulated.faults().add(RequestMatch::to("GET", QStringLiteral("/velbrin/ble/pairing")),
                           Fault::withStatus(200, QByteArrayLiteral("{\"bt-info\":{\"pairingStatus\":1}}")));
    m_rig.management().setDownloadsPairing(true);
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"), {.supportsRemoteControl = true});
    bool result = false;
    // The callback must wait for both answers: when it has run, the request list already holds the
    // pairing request at index 1, after the accessory info request.
    light->requestGetAccessoryInfo([&result](bool success) { result = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&result] { return result; }));
    EXPECT_EQ(simulated.requests().size(), 2);
    EXPECT_EQ(simulated.requests().at(1).path, QStringLiteral("/velbrin/ble/pairing"));
    ASSERT_NE(light->currentAccessoryInfo(), nullptr);
    ASSERT_NE(light->currentAccessoryInfo()->bluetoothInfo(), nullptr);
    // The scripted pairingStatus of 1 reads as Pairing, so the second answer has been merged into
    // the light's current info.
    EXPECT_EQ(light->currentAccessoryInfo()->bluetoothInfo()->pairing(), BluetoothInfo::PairingState::Pairing);

    m_rig.management().setDownloadsPairing(false);
    // Both the request list and the flag are put back before the second fetch. Otherwise the count
    // would include the first two requests, and the wait would end at once on the old true.
    simulated.clearRequests();
    result = false;
    light->requestGetAccessoryInfo([&result](bool success) { result = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&result] { return result; }));
    EXPECT_EQ(simulated.requests().size(), 1) << "no pairing request unless the manager asks for it";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
