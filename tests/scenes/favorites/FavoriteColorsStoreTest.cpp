/*
 * Runs a light's favourite colours through loading, editing and reloading. A case seeds a raw
 * value under the light's key, then builds a store on the same defaults, edits it and compares the
 * colours it hands out with the value now stored. The fixture's records of writes and of change
 * announcements are checked separately, because an edit that has no effect can still write.
 * Restart cases replace the store, so that the colours must come back from the stored value.
 */
#include "scenes/favorites/FavoriteColorsStore.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/config/DefaultsKeys.h"
#include "tests/scenes/favorites/FavoritesTestFixture.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString serial = QStringLiteral("SN-1");

// Walks the list by index up to colorsCount(). color() yields nothing outside that range, so the
// bound is what makes the dereference valid.
QStringList hexes(FavoriteColorsStore& store)
{
    QStringList texts;
    for (int i = 0; i < store.colorsCount(); ++i) {
        texts.append(ColourHelpers::hexString(*store.color(i)));
    }
    return texts;
}

// The shipped default colours, read the way a reader of the resource file would.
QStringList shippedHexes()
{
    QStringList texts;
    const Json entries = shippedArray("DefaultFavoriteColors.json");
    for (const Json& entry : entries) {
        texts.append(ColourHelpers::hexString(*ColourHelpers::fromVelbrinHsb(
            entry["hue"].get<double>(), entry["saturation"].get<double>(), entry["brightness"].get<double>(), true)));
    }
    return texts;
}

class FavoriteColorsStoreTest : public FavoritesTestFixture {
protected:
    std::unique_ptr<FavoriteColorsStore> makeStore()
    {
        return std::make_unique<FavoriteColorsStore>(serial, *m_defaults, m_notificationCenter);
    }
    // Clears the recorded writes after seeding, so that a later count covers only what the store
    // under test writes.
    void store(const QVariant& value)
    {
        m_defaults->setValue(DefaultsKeys::favoriteColorsKey(serial), value);
        m_writes->clear();
    }
    QVariant stored() const { return m_defaults->value(DefaultsKeys::favoriteColorsKey(serial)); }
};

TEST_F(FavoriteColorsStoreTest, FirstUseShowsTheShippedColoursAndWritesNothingUntilAChange)
{
    const auto colours = makeStore();
    const QStringList shipped = shippedHexes();
    // Without this guard an empty resource would let the comparison pass with two empty lists.
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(hexes(*colours), shipped);
    EXPECT_FALSE(colours->color(-1));
    EXPECT_FALSE(colours->color(colours->colorsCount()));
    EXPECT_EQ(m_writes->count(), 0);
    EXPECT_TRUE(m_changes.isEmpty());
}

TEST_F(FavoriteColorsStoreTest, StoredTextsThatAreNoColoursAreDroppedAndAnythingElseFallsBackToTheDefaults)
{
    // A text that is no colour is dropped alone: "red" goes and its two neighbours stay, in upper
    // case. A single string counts as a list of one. A list holding the number 3, or a plain 42,
    // is given up whole.
    const struct {
        QVariant stored;
        QStringList expected; // empty: the shipped colours
    } cases[] = {
        {QStringList{QStringLiteral("#ff0000"), QStringLiteral("red"), QStringLiteral("#00FF00")},
         {QStringLiteral("#FF0000"), QStringLiteral("#00FF00")}},
        {QStringLiteral("#0000FF"), {QStringLiteral("#0000FF")}},
        {QVariantList{QStringLiteral("#0000FF"), 3}, {}},
        {42, {}},
    };
    for (const auto& c : cases) {
        store(c.stored);
        const auto colours = makeStore();
        EXPECT_EQ(hexes(*colours), c.expected.isEmpty() ? shippedHexes() : c.expected)
            << c.stored.toString().toStdString();
    }
}

TEST_F(FavoriteColorsStoreTest, EachChangeIsAnnouncedOnceAndWrittenAndOutlivesARestart)
{
    store(QStringList{QStringLiteral("#000001"), QStringLiteral("#000002"), QStringLiteral("#000003"),
                      QStringLiteral("#000004")});
    auto colours = makeStore();
    // The list goes from 1, 2, 3, 4 to 2, 3, 1, 4 here, gains ABCDEF at the end, then loses its
    // first entry, which leaves 3, 1, 4, ABCDEF.
    colours->moveColor(0, 2);
    EXPECT_EQ(m_changes, QStringList{serial});
    colours->append(QColor::fromRgb(0xAB, 0xCD, 0xEF));
    colours->removeColor(0);
    EXPECT_EQ(m_changes.size(), 3);
    EXPECT_EQ(stored().toStringList(), (QStringList{QStringLiteral("#000003"), QStringLiteral("#000001"),
                                                    QStringLiteral("#000004"), QStringLiteral("#ABCDEF")}));

    colours.reset();
    restartDefaults();
    colours = makeStore();
    EXPECT_EQ(colours->color(3)->rgb(), QColor::fromRgb(0xAB, 0xCD, 0xEF).rgb());
    EXPECT_EQ(colours->colors().size(), 4);
}

TEST_F(FavoriteColorsStoreTest, MovesAndRemovalsOutsideTheListChangeNothingButWrite)
{
    const QStringList abcd = {QStringLiteral("#00000A"), QStringLiteral("#00000B"), QStringLiteral("#00000C"),
                              QStringLiteral("#00000D")};
    const struct {
        int from;
        int to;
        // The old indexes in their new order: {1, 2, 0, 3} turns A, B, C, D into B, C, A, D.
        QList<int> order;
    } moves[] = {{0, 2, {1, 2, 0, 3}}, {3, 0, {3, 0, 1, 2}}, {2, 2, {0, 1, 2, 3}}, {0, 9, {0, 1, 2, 3}}};
    for (const auto& move : moves) {
        store(abcd);
        m_changes.clear();
        const auto colours = makeStore();
        colours->moveColor(move.from, move.to);
        QStringList expected;
        for (int i : move.order) {
            expected.append(abcd[i]);
        }
        EXPECT_EQ(stored().toStringList(), expected) << move.from << " to " << move.to;
        EXPECT_EQ(m_changes.size(), expected == abcd ? 0 : 1);
    }

    store(abcd);
    m_changes.clear();
    const auto colours = makeStore();
    // One past the last index of four: the unchanged list is written once, and nothing is
    // announced.
    colours->removeColor(4);
    EXPECT_EQ(m_writes->count(), 1);
    EXPECT_TRUE(m_changes.isEmpty());
}

TEST_F(FavoriteColorsStoreTest, AListEmptiedByTheUserStaysEmptyAfterARestart)
{
    store(QStringList{QStringLiteral("#123456")});
    auto colours = makeStore();
    colours->removeColor(0);
    colours.reset();
    restartDefaults();
    // A stored empty list has to be told apart from a missing value, or the shipped colours would
    // return.
    EXPECT_EQ(makeStore()->colorsCount(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
