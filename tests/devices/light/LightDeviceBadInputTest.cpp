/*
 * Feeds a light damaged, missing or oversized answers and checks that the user's unsent or
 * unconfirmed edit survives. The shared fixture brings a light up and edits its brightness from
 * the confirmed 20 to 40. Poll tests then spoil one GET, upload tests spoil one PUT, and both
 * compare the working values with the confirmed ones afterwards. An upload whose connection broke
 * is sent again, whereas one answered with an unreadable body counts as taken.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/http/HTTPDeviceConnection.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

struct BadInputCase {
    // Becomes the suffix of the test's name, so it must be unique in its table and hold only
    // letters, digits or underscores.
    const char* label;
    Fault fault;
};

// This is well-formed JSON with status 200, so it gets past the parser and fails only on its
// types: a string for the count and an object where the light's document has an array.
Fault wrongTypes()
{
    return Fault::withStatus(200, QByteArrayLiteral("{\"numberOfLights\":\"one\",\"lights\":{\"on\":true}}"));
}

// The oversized answer asks for one more than maximumReplySize, the smallest size beyond the
// limit.
const BadInputCase badAnswers[] = {
    {"truncated", Fault::truncated()}, {"garbage", Fault::garbage()},
    {"wrongTypes", wrongTypes()},      {"oversized", Fault::oversized(HTTPDeviceConnection::maximumReplySize + 1)},
    {"reset", Fault::reset()},         {"silence", Fault::silence()},
};

// Answers that leave open whether the light took an upload: the transport failed before an answer arrived.
const BadInputCase brokenConnections[] = {
    {"oversized", Fault::oversized(HTTPDeviceConnection::maximumReplySize + 1)},
    {"reset", Fault::reset()},
    {"silence", Fault::silence()},
};

std::string caseName(const testing::TestParamInfo<BadInputCase>& info)
{
    return info.param.label;
}

// The fixture also serves a plain TEST_F, which has no parameter, so SetUp() must not call
// GetParam().
class BadInputTest : public LightTestFixture, public testing::WithParamInterface<BadInputCase> {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        m_simulated = &m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
        m_light = m_rig.makeLight(*m_simulated, QStringLiteral("Light A"));
        m_rig.bringUp(*m_light);
        // Forgets the requests of the bring-up, so that later counts cover just the test's own
        // traffic.
        m_simulated->clearRequests();
        // The user's edit that no bad answer may take away.
        workingValues(*m_light).setBrightness(40);
    }

    // Not owned here; it points at the light returned by reference from the rig.
    SimulatedLight* m_simulated = nullptr;
    std::unique_ptr<TestLight> m_light;
};

class BadPollAnswerTest : public BadInputTest {};

TEST_P(BadPollAnswerTest, ChangesNothingAndTheDocumentCanBeFetchedAgain)
{
    // Added without FaultScript::always, the fault spoils one request and the second fetch gets a
    // proper answer.
    m_simulated->faults().add(RequestMatch::to("GET", QStringLiteral("/velbrin/lights")), GetParam().fault);
    std::optional<bool> result;
    m_light->requestGetLightValues([&result](bool success) { result = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&result] { return result.has_value(); }, 3s));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(m_light->updatingLightValues());
    // The edit and the confirmed value are checked apart: a bad answer may neither undo the 40 nor
    // replace the 20.
    EXPECT_EQ(m_light->currentLightValues()->brightness(), 40);
    EXPECT_EQ(m_light->originalLightValues()->brightness(), 20);

    // Without this the second wait would end at once on the first request's result.
    result.reset();
    m_light->requestGetLightValues([&result](bool success) { result = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&result] { return result.has_value(); }, 3s));
    EXPECT_TRUE(*result) << "the next request reads the document";
    EXPECT_EQ(m_light->currentLightValues()->brightness(), 40) << "the light's state did not change, the edit stays";
}

INSTANTIATE_TEST_SUITE_P(Answers, BadPollAnswerTest, testing::ValuesIn(badAnswers), caseName);

class BrokenUploadTest : public BadInputTest {};

TEST_P(BrokenUploadTest, KeepsTheEditAndSendsItAgain)
{
    m_simulated->faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), GetParam().fault);
    // Starts the upload of the pending 40 directly, without waiting for a tick.
    m_light->sendDataToDevicesIfNeeded();
    ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_light->updatingLightValues(); }, 3s));
    EXPECT_EQ(m_light->currentLightValues()->brightness(), 40);
    EXPECT_EQ(m_light->originalLightValues()->brightness(), 20);

    ASSERT_TRUE(m_rig.tickUntil(*m_light, [this] { return m_light->originalLightValues()->brightness() == 40; }));
    // One PUT that failed and one that was confirmed; a third would mean that the edit went out
    // again after its confirmation.
    EXPECT_EQ(m_simulated->requestsTo("PUT", QStringLiteral("/velbrin/lights")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, BrokenUploadTest, testing::ValuesIn(brokenConnections), caseName);

TEST_F(BadInputTest, AnUploadAnsweredWithAnUnreadableBodyConfirmsWhatWasSent)
{
    // The edits build on each other, 40 to 45, then 50, then 55, so each round has something new
    // to upload.
    for (const Fault& fault : {Fault::truncated(), Fault::garbage(), wrongTypes()}) {
        workingValues(*m_light).setBrightness(m_light->currentLightValues()->brightness() + 5);
        // Kept before the upload starts, because the answer could change the current values and
        // the comparison would then prove nothing.
        const double sent = m_light->currentLightValues()->brightness();
        m_simulated->faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), fault);
        m_light->sendDataToDevicesIfNeeded();
        ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_light->updatingLightValues(); }, 3s));
        // The confirmed value can only come from what was sent, as the answer's body holds no
        // usable brightness.
        EXPECT_EQ(m_light->originalLightValues()->brightness(), sent);
        EXPECT_EQ(m_light->currentLightValues()->brightness(), sent);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
