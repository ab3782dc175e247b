/*
 * Checks which lights a DeviceList shows, which one waits when two have the same serial number,
 * and when a light object is deleted. The tests call the list directly, in place of the manager,
 * and its hooks write into m_journal or look a light up in m_found. Deletion is deferred, so
 * released() first runs the pending deletions and then looks at the guard pointer. The table tests
 * share one fixture across their cases and therefore clear the list and m_found each time.
 */
#include "devices/manager/DeviceList.h"

#include "tests/devices/manager/FakeLight.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Whether the light is gone, once the deletions the event loop would run are done.
bool released(const QPointer<LightDevice>& light)
{
    // A deferred deletion is only a posted event; until it is delivered the guard still points to
    // a living light. The null receiver covers the deletions of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return light.isNull();
}

// A list whose owner is a plain object and whose hooks write what they are told into one journal: "about",
// "changed", "connect Name", "disconnect Name". The lights are the owner's children unless a test says otherwise.
class DeviceListTest : public LightTestFixture {
protected:
    // The light is made but not yet given to the list. With an empty serial number it receives no
    // accessory info at all.
    FakeLight* light(const QString& name, const QString& serialNumber, bool reachable = true)
    {
        auto* made = new FakeLight(m_rig.management(), name, &m_owner);
        made->setReachable(reachable);
        if (!serialNumber.isEmpty()) {
            made->receiveAccessoryInfo(serialNumber);
        }
        return made;
    }

    FakeLight* listed(const QString& name, const QString& serialNumber, bool reachable = true)
    {
        // The wanted reachability is not passed on here but set after listing, so even a light
        // meant to be unreachable enters the list as a reachable one.
        FakeLight* made = light(name, serialNumber);
        m_list.deviceInitialized(made);
        made->setReachable(reachable);
        return made;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const LightDevice* device : m_list.devices()) {
            result.push_back(device->name().toStdString());
        }
        return result;
    }

    // The order of these members matters. The list refers to the owner, and its hooks use the
    // journal and the found set, so they are declared before it and outlive it. Lights that are
    // still the owner's children go with the owner, last of all.
    QObject m_owner;
    std::vector<std::string> m_journal;
    QSet<const LightDevice*> m_found;
    DeviceList m_list{
        m_owner,
        {[this] { m_journal.emplace_back("about"); }, [this] { m_journal.emplace_back("changed"); },
         [this](LightDevice* device) { m_journal.push_back("connect " + device->name().toStdString()); },
         [this](LightDevice* device) { m_journal.push_back("disconnect " + device->name().toStdString()); },
         [this](const LightDevice* device) { return m_found.contains(device); }}};
};

// With the same serial number, reachability decides. If Old is unreachable and no longer found, a
// reachable New takes its place, the journal reads about, changed, connect New, and Old is
// deleted. If New is unreachable too, it still takes the place but "connect New" is missing. A
// newcomer that is appended is announced even when unreachable, as the case without serial number
// shows.
TEST_F(DeviceListTest, AnInitialisedLightIsListedWaitsOrTakesThePlaceOfItsSerialNumber)
{
    enum class Newcomer { sameObject, sameSerialNumber, otherSerialNumber, noSerialNumber };
    const struct {
        const char* label;
        bool oldReachable;
        bool oldFound;
        Newcomer newcomer;
        bool newReachable;
        std::vector<std::string> listed;
        std::vector<std::string> journal;
        bool oldReleased;
    } cases[] = {
        {"another serial number is appended",
         true,
         true,
         Newcomer::otherSerialNumber,
         true,
         {"Old", "New"},
         {"about", "changed", "connect New"},
         false},
        {"a light without serial number is appended",
         true,
         true,
         Newcomer::noSerialNumber,
         false,
         {"Old", "New"},
         {"about", "changed", "connect New"},
         false},
        {"the same object keeps its place and is announced again",
         true,
         true,
         Newcomer::sameObject,
         true,
         {"Old"},
         {"about", "changed", "connect Old"},
         false},
        {"the same object, unreachable, is announced again too",
         false,
         true,
         Newcomer::sameObject,
         false,
         {"Old"},
         {"about", "changed", "connect Old"},
         false},
        {"a reachable listed light keeps its place", true, false, Newcomer::sameSerialNumber, true, {"Old"}, {}, false},
        {"an unreachable listed light gives way and goes",
         false,
         false,
         Newcomer::sameSerialNumber,
         true,
         {"New"},
         {"about", "changed", "connect New"},
         true},
        {"an unreachable newcomer takes the place unannounced",
         false,
         false,
         Newcomer::sameSerialNumber,
         false,
         {"New"},
         {"about", "changed"},
         true},
        {"a replaced light that is still found stays",
         false,
         true,
         Newcomer::sameSerialNumber,
         true,
         {"New"},
         {"about", "changed", "connect New"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_list.clear();
        // A guard pointer, because some cases delete this light before the last check asks about
        // it.
        const QPointer<LightDevice> old = listed(QStringLiteral("Old"), QStringLiteral("SN-1"), c.oldReachable);
        if (c.oldFound) {
            m_found.insert(old);
        }
        const QString serial = c.newcomer == Newcomer::otherSerialNumber ? QStringLiteral("SN-2")
                               : c.newcomer == Newcomer::noSerialNumber  ? QString()
                                                                         : QStringLiteral("SN-1");
        LightDevice* newcomer =
            c.newcomer == Newcomer::sameObject ? old.data() : light(QStringLiteral("New"), serial, c.newReachable);
        // Setting up the case writes to the journal as well; only the call below is to be judged.
        m_journal.clear();

        m_list.deviceInitialized(newcomer);

        EXPECT_EQ(names(), c.listed);
        EXPECT_EQ(m_journal, c.journal);
        EXPECT_EQ(released(old), c.oldReleased);
        // The set holds bare addresses. A light of a later case could be made at the address of a
        // deleted one and would then wrongly count as found.
        m_found.clear();
    }
}

// Moved has the serial number of the reachable Old, so it waits unlisted. It moves up in either
// case, but only a forgotten Old gets a "disconnect" line and is deleted.
TEST_F(DeviceListTest, AWaitingLightTakesThePlaceOnceTheListedOneIsUnreachableOrForgotten)
{
    const struct {
        const char* label;
        bool forget;
        std::vector<std::string> journal;
        bool oldReleased;
    } cases[] = {
        // The owner announces an unreachable light itself; the list only moves the waiting one up.
        {"unreachable", false, {"about", "changed", "connect Moved"}, false},
        {"forgotten", true, {"about", "changed", "disconnect Old", "about", "changed", "connect Moved"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_list.clear();
        FakeLight* old = listed(QStringLiteral("Old"), QStringLiteral("SN-1"));
        const QPointer<LightDevice> oldGuard = old;
        FakeLight* moved = light(QStringLiteral("Moved"), QStringLiteral("SN-1"));
        m_list.deviceInitialized(moved);
        m_found = {old, moved};
        // This makes sure that Moved is really waiting; otherwise the checks below could pass
        // without any move.
        ASSERT_EQ(names(), std::vector<std::string>{"Old"});
        m_journal.clear();

        if (c.forget) {
            // Old has to leave the found set first, since a light that is still found is not
            // released.
            m_found.remove(old);
            m_list.forget(old);
        } else {
            old->setReachable(false);
            // Here Old is still in the found set, so it loses its place in the list but stays
            // alive.
            m_list.deviceBecameUnreachable(old);
        }

        EXPECT_EQ(names(), std::vector<std::string>{"Moved"});
        EXPECT_EQ(m_journal, c.journal);
        EXPECT_EQ(released(oldGuard), c.oldReleased);
        m_found.clear();
    }
}

// The journal ends after "disconnect Old": with no light waiting any more, there is no second
// round of "about" and "changed" and the list stays empty.
TEST_F(DeviceListTest, AWaitingLightThatBecomesUnreachableWaitsNoLonger)
{
    FakeLight* old = listed(QStringLiteral("Old"), QStringLiteral("SN-1"));
    FakeLight* moved = light(QStringLiteral("Moved"), QStringLiteral("SN-1"));
    m_list.deviceInitialized(moved);
    moved->setReachable(false);
    m_list.deviceBecameUnreachable(moved);
    m_journal.clear();

    m_list.forget(old);

    EXPECT_TRUE(m_list.devices().isEmpty());
    EXPECT_EQ(m_journal, (std::vector<std::string>{"about", "changed", "disconnect Old"}));
}

// Release needs three things at once: the owner is the parent, the list does not show the light,
// and it is not found. Each case after the first breaks exactly one of them.
TEST_F(DeviceListTest, OnlyAnUnusedLightOfTheOwnerIsReleased)
{
    const struct {
        const char* label;
        bool ownersChild;
        bool listed;
        bool found;
        bool released;
    } cases[] = {
        {"unused", true, false, false, true},
        {"made by someone else", false, false, false, false},
        {"still listed", true, true, false, false},
        {"still found", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_list.clear();
        FakeLight* made = c.listed ? listed(QStringLiteral("Light"), QStringLiteral("SN-1"))
                                   : light(QStringLiteral("Light"), QStringLiteral("SN-1"));
        std::unique_ptr<FakeLight> foreign;
        if (!c.ownersChild) {
            // The light leaves the owner before the unique_ptr takes it, so that it has one owner
            // and is deleted once, at the end of this pass.
            made->setParent(nullptr);
            foreign.reset(made);
        }
        if (c.found) {
            m_found.insert(made);
        }

        m_list.releaseIfUnused(made);

        // The guard is made from the plain pointer in this very call. That is valid because the
        // release has only posted the deletion, which runs inside released().
        EXPECT_EQ(released(made), c.released);
        m_found.clear();
    }
}

// A release asked for during the wait is put off, not dropped: when the wait ends the light is
// judged again, and it goes only if it is still unused.
TEST_F(DeviceListTest, ALightAwaitedAfterItsRestartIsReleasedOnlyOnceTheWaitEnds)
{
    FakeLight* made = light(QStringLiteral("Updating"), QStringLiteral("SN-1"));
    made->setAwaitingRestart(true);

    m_list.releaseIfUnused(made);
    // An assertion that ends the test, because the following lines use the light and must not
    // touch a deleted one.
    ASSERT_FALSE(released(made));

    // Found again meanwhile: the end of the wait does not release it either.
    m_found.insert(made);
    made->setAwaitingRestart(false);
    ASSERT_FALSE(released(made));

    // Gone for good while waiting once more.
    made->setAwaitingRestart(true);
    m_found.clear();
    m_list.releaseIfUnused(made);
    // No further call to the list is needed: the end of the wait itself brings about the release
    // asked for above.
    made->setAwaitingRestart(false);
    EXPECT_TRUE(released(made));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
