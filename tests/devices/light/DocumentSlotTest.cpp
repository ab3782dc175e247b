/*
 * Checks a slot that holds a working and a confirmed copy of one document, with a small record in
 * place of a real one. The tests cover when the two copies count as different, that copying one
 * into the other leaves two separate objects, and when the next poll is due. Times are passed in,
 * so nothing waits.
 */
#include "devices/light/DocumentSlot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The least a document needs to sit in a slot.
struct Record {
    int value = 0;

    bool isEqual(const Record& other) const { return value == other.value; }
    std::unique_ptr<Record> copy() const { return std::make_unique<Record>(*this); }
};

// No value gives a null pointer, which is how a row says that the slot lacks that copy.
std::unique_ptr<Record> record(std::optional<int> value)
{
    return value ? std::make_unique<Record>(Record{*value}) : nullptr;
}

TEST(DocumentSlotTest, DiffersWhenOneCopyIsMissingOrTheyAreNotEqual)
{
    const struct {
        const char* name;
        std::optional<int> working;
        std::optional<int> confirmed;
        bool differs;
    } cases[] = {
        {"neither", std::nullopt, std::nullopt, false},
        {"only working", 1, std::nullopt, true},
        {"only confirmed", std::nullopt, 1, true},
        {"equal", 1, 1, false},
        {"edited", 2, 1, true},
    };
    for (const auto& c : cases) {
        DocumentSlot<Record> slot;
        slot.setWorking(record(c.working));
        slot.setConfirmed(record(c.confirmed));
        EXPECT_EQ(slot.differs(), c.differs) << c.name;
    }
}

TEST(DocumentSlotTest, ComparesAndCopiesWithoutSharingRecords)
{
    DocumentSlot<Record> slot;
    // An empty slot matches no record and has nothing to copy, so the answers are false and null.
    EXPECT_FALSE(slot.isConfirmed(Record{1}));
    EXPECT_EQ(slot.confirmedCopy(), nullptr);

    slot.setConfirmed(record(1));
    slot.setWorking(record(2));
    EXPECT_TRUE(slot.isConfirmed(Record{1}));
    EXPECT_TRUE(slot.isWorking(Record{2}));
    EXPECT_FALSE(slot.isWorking(Record{1}));

    // Putting the working copy back must not hand out the confirmed record itself.
    slot.setWorking(slot.confirmedCopy());
    ASSERT_NE(slot.working(), nullptr);
    // Compares addresses, not values: both records hold 1 here.
    EXPECT_NE(slot.working(), slot.confirmed());
    slot.working()->value = 3;
    EXPECT_EQ(slot.confirmed()->value, 1);
}

TEST(DocumentSlotTest, PollIsDueOnceTheWholeIntervalHasPassed)
{
    DocumentSlot<Record> slot;
    const Clock::TimePoint polled{std::chrono::seconds(10)};
    slot.setLastPollTime(polled);
    // With the last poll at 10 s, the next is not yet due at 12.499 s and is due at exactly 12.5
    // s.
    const std::chrono::duration<double> interval(2.5);
    EXPECT_FALSE(slot.isPollDue(polled + std::chrono::milliseconds(2499), interval));
    EXPECT_TRUE(slot.isPollDue(polled + std::chrono::milliseconds(2500), interval));
    // A time before the last poll never makes a poll due.
    EXPECT_FALSE(slot.isPollDue(polled - std::chrono::seconds(1), interval));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
