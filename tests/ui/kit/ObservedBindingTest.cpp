/*
 * Checks that ObservedBinding reads a list of inputs, each a root object, a property path and an
 * optional transform, and hands all their values together to one function, at once and after each
 * change. The fixture collects those lists in applied, and the tests change TestNode chains and
 * look at the last list or at how many came. The final test covers the ready-made bindings that
 * hide or enable a widget.
 */
#include "ui/kit/ObservedBinding.h"
#include "tests/platform/TestNode.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Input = ObservedBinding::Input;

class ObservedBindingTest : public ::testing::Test {
protected:
    // The binding becomes a child of owner, which deletes it, so the caller must not. The chains
    // are locals of the test body and die before the fixture does, which means a binding made here
    // outlives its roots.
    ObservedBinding* bindRecording(const QList<Input>& inputs)
    {
        return new ObservedBinding(
            inputs, [this](const QVariantList& values) { applied.append(values); }, &owner);
    }

    QObject owner;
    QList<QVariantList> applied;
};

TEST_F(ObservedBindingTest, AppliesOnceAtOnceWithEveryValueThenOnEachChange)
{
    const auto light = makeChain({1, 2});
    const auto other = makeChain({7});
    bindRecording({{light.get(), QStringLiteral("child.value"), {}},
                   {other.get(), QStringLiteral("value"), {}},
                   {light.get(), QStringLiteral("doubled"), {}}});
    ASSERT_EQ(applied.size(), 1);
    // The order is that of the inputs: child.value is 2, the other root's value is 7, and doubled
    // is twice the light's 1.
    EXPECT_EQ(applied.last(), (QVariantList{2, 7, 2}));

    other->setValue(8);
    light->child()->setValue(3);
    // One application at binding and one for each of the two setters; each carries the full list,
    // with the unchanged inputs repeated.
    ASSERT_EQ(applied.size(), 3);
    EXPECT_EQ(applied[1], (QVariantList{2, 8, 2}));
    EXPECT_EQ(applied[2], (QVariantList{3, 8, 2}));
}

TEST_F(ObservedBindingTest, FollowsARecordReplacedWhole)
{
    const auto light = makeChain({1, 2});
    bindRecording({{light.get(), QStringLiteral("child.value"), {}}});
    const std::unique_ptr<TestNode> old = light->swapChild(std::make_unique<TestNode>(5));
    EXPECT_EQ(applied.last(), (QVariantList{5}));

    old->setValue(9);
    light->child()->setValue(6);
    EXPECT_EQ(applied.last(), (QVariantList{6}));
    // Binding gave 2, the swap 5 and the new child 6. The 9 set on the replaced child adds no
    // fourth entry.
    EXPECT_EQ(applied.size(), 3);

    // A missing record reads as absent, which the widget bindings take as false.
    light->setChild(nullptr);
    EXPECT_FALSE(applied.last().first().isValid());
}

TEST_F(ObservedBindingTest, StopsOnRequestAndWithItsOwner)
{
    const auto light = makeChain({1});
    ObservedBinding* binding = bindRecording({{light.get(), QStringLiteral("value"), {}}});
    binding->stop();
    light->setValue(2);
    EXPECT_EQ(applied.size(), 1);

    auto owned = std::make_unique<QObject>();
    int calls = 0;
    QPointer<ObservedBinding> second(new ObservedBinding(
        {{light.get(), QStringLiteral("value"), {}}}, [&calls](const QVariantList&) { ++calls; }, owned.get()));
    // Deleting the parent deletes the binding, which the QPointer shows by turning null. The count
    // then stays at the 1 from binding.
    owned.reset();
    EXPECT_TRUE(second.isNull());
    light->setValue(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ObservedBindingTest, ARootThatDiesKeepsItsLastValueAndTheOthersGoOn)
{
    auto light = makeChain({1});
    const auto other = makeChain({4});
    bindRecording({{light.get(), QStringLiteral("value"), {}}, {other.get(), QStringLiteral("value"), {}}});
    // The dead root's place in the list is kept with its last value, 1, so the next change of the
    // other root delivers 1 and 5.
    light.reset();
    other->setValue(5);
    EXPECT_EQ(applied.last(), (QVariantList{1, 5}));
}

TEST_F(ObservedBindingTest, TransformsEachInputBeforeApplying)
{
    const auto light = makeChain({0});
    bindRecording({{light.get(), QStringLiteral("value"), &ObservedBinding::negateBoolean},
                   {light.get(), QStringLiteral("peer"), &ObservedBinding::isNil},
                   {light.get(), QStringLiteral("peer"), &ObservedBinding::isNotNil},
                   {light.get(), QStringLiteral("noSuchProperty"), &ObservedBinding::isNil}});
    // Value 0 negates to true. The peer is unset, so isNil gives true and isNotNil false, and a
    // property that does not exist counts as nil too.
    EXPECT_EQ(applied.last(), (QVariantList{true, true, false, true}));

    TestNode peer;
    light->setPeer(&peer);
    // Set after the peer, so the last list shows both changes: 2 negates to false, and the peer is
    // no longer nil.
    light->setValue(2);
    EXPECT_EQ(applied.last(), (QVariantList{false, false, true, true}));
}

TEST(ObservedWidgetBindingTest, HiddenWhileAnyInputHoldsAndEnabledWhileAllDo)
{
    const auto light = makeChain({0, 0});
    QWidget window;
    auto* hidden = new QWidget(&window);
    auto* enabled = new QWidget(&window);
    // Numbers are read as booleans, 0 as false and others as true. With 1 and 0, one input holds,
    // so the first widget hides, but not both, so the second stays disabled.
    const QList<Input> inputs{{light.get(), QStringLiteral("value"), {}},
                              {light.get(), QStringLiteral("child.value"), {}}};
    ObservedBinding::bindHidden(hidden, inputs);
    ObservedBinding::bindEnabled(enabled, inputs);
    window.show();

    struct Step {
        int first;
        int second;
        bool hidden;
        bool enabled;
    };
    for (const Step step : {Step{0, 0, false, false}, Step{1, 0, true, false}, Step{1, 1, true, true},
                            Step{0, 1, true, false}, Step{0, 0, false, false}}) {
        light->setValue(step.first);
        light->child()->setValue(step.second);
        EXPECT_EQ(hidden->isHidden(), step.hidden) << step.first << step.second;
        EXPECT_EQ(enabled->isEnabled(), step.enabled) << step.first << step.second;
    }

    // The binding is the widget's: it ends with it.
    delete hidden;
    // The inputs are now 1 and 0. The change still reaches the binding of the enabled widget,
    // which stays disabled as one input is 0, and must not touch the deleted one.
    light->setValue(1);
    EXPECT_FALSE(enabled->isEnabled());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
