/*
 * Tests the bus that delivers a signal code and parameter to its subscribed listeners.
 * RecordingListener writes each delivery to a log shared by the listeners of a test, so the log
 * shows who was reached and in what order. Delivery follows the identity pointers, which is why
 * tests that depend on order sort their listeners the same way before comparing.
 */
#include "libs/qvo/layout/SignalBus.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace qvo::signals {
namespace {

// The identity is a bare pointer without a reference, kept for comparison only; it may outlive its
// listener.
struct Delivery {
    I_entity* who;
    LONG code;
    LONG_PTR parameter;
};

class RecordingListener : public O_entity_root, public I_listener {
public:
    result32 final_construct(std::vector<Delivery>* log, result32 answer)
    {
        m_log = log;
        m_answer = answer;
        return ok;
    }
    // The delivery is logged before the hook runs, so a listener that unsubscribes itself is still
    // recorded. The answer is read from the object after the hook, so the listener has to survive
    // its own unsubscription.
    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR parameter) override
    {
        m_log->push_back({identity(), code, parameter});
        if (onSignal)
            onSignal(c);
        return m_answer;
    }
    std::function<void(ctx::c_ctx)> onSignal;

private:
    std::vector<Delivery>* m_log = nullptr;
    result32 m_answer = ok;
};

TPtr<I_listener> makeListener(std::vector<Delivery>* log, result32 answer = ok)
{
    return create_entity<I_listener, RecordingListener>(log, answer);
}

TEST(SignalBus, FiringWithoutListenersAnswersZero)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->fire(c, 0x80100, 0), 0);
}

TEST(SignalBus, DeliversInIdentityOrderNotSubscriptionOrder)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    std::vector<Delivery> log;
    std::vector<TPtr<I_listener>> listeners;
    for (int i = 0; i < 5; ++i)
        listeners.push_back(makeListener(&log));
    // Subscribe in reverse identity order.
    std::vector<TPtr<I_listener>> byIdentity = listeners;
    // Allocation order says nothing about address order, hence the explicit sort. std::less gives
    // a total order over unrelated pointers, which the plain operator does not guarantee.
    std::sort(byIdentity.begin(), byIdentity.end(),
              [](const auto& a, const auto& b) { return std::less<I_entity*>()(a->identity(), b->identity()); });
    // Subscribing backwards makes a bus that kept subscription order deliver exactly the reverse
    // of what is expected.
    for (auto it = byIdentity.rbegin(); it != byIdentity.rend(); ++it)
        EXPECT_EQ(bus->subscribe(c, *it), 0);
    EXPECT_EQ(bus->fire(c, 0x80300, 7), 0);
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(log[i].who, byIdentity[i]->identity());
        EXPECT_EQ(log[i].code, 0x80300);
        EXPECT_EQ(log[i].parameter, 7);
    }
}

TEST(SignalBus, SubscribingTwiceDeliversOnceAndOneUnsubscribeRemoves)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    std::vector<Delivery> log;
    auto l = makeListener(&log);
    EXPECT_EQ(bus->subscribe(c, l), 0);
    EXPECT_EQ(bus->subscribe(c, l), 0);
    bus->fire(c, 1, 0);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(bus->unsubscribe(c, l), 0);
    bus->fire(c, 1, 0);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(bus->unsubscribe(c, l), 0); // not subscribed: still 0
}

TEST(SignalBus, EmptyListenerIsRefused)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    EXPECT_EQ(bus->subscribe(c, TPtr<I_listener>()), -1);
    EXPECT_EQ(bus->unsubscribe(c, TPtr<I_listener>()), -1);
}

TEST(SignalBus, FailingListenerDoesNotStopDelivery)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    std::vector<Delivery> log;
    // Both listeners fail, so whichever comes first by identity, the second delivery proves that
    // the walk went on after a failure.
    auto a = makeListener(&log, failed);
    auto b = makeListener(&log, failed);
    bus->subscribe(c, a);
    bus->subscribe(c, b);
    EXPECT_EQ(bus->fire(c, 2, 0), 0);
    EXPECT_EQ(log.size(), 2u);
}

TEST(SignalBus, ListenerMayUnsubscribeItselfAndOthersDuringDelivery)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    std::vector<Delivery> log;
    std::vector<TPtr<I_listener>> ls;
    for (int i = 0; i < 3; ++i) {
        ls.push_back(makeListener(&log));
        bus->subscribe(c, ls.back());
    }
    std::sort(ls.begin(), ls.end(),
              [](const auto& a, const auto& b) { return std::less<I_entity*>()(a->identity(), b->identity()); });
    // The first one removes itself and the last one; then drops its last outside reference.
    auto* first = dynamic_cast<RecordingListener*>(ls[0].get());
    // The hook captures raw pointers because a counted pointer to the listener, stored inside that
    // same listener, would keep it alive for ever.
    I_bus* rawBus = bus.get();
    I_listener* self = ls[0].get();
    I_listener* last = ls[2].get();
    first->onSignal = [rawBus, self, last](ctx::c_ctx cc) {
        rawBus->unsubscribe(cc, TPtr<I_listener>(self));
        rawBus->unsubscribe(cc, TPtr<I_listener>(last));
    };
    // From here the subscription is what keeps the first listener alive, so its unsubscription
    // during delivery puts its lifetime in the bus's hands until the call returns.
    ls[0].reset();
    bus->fire(c, 3, 0);
    // The first and middle listeners are reached; the last was removed before its turn and must be
    // skipped although delivery had already begun. The second fire finds only the middle one.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].who, ls[1]->identity());
    log.clear();
    bus->fire(c, 3, 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST(SignalBus, BusHoldsItsListenersAlive)
{
    auto c = ctx::c_ctx::local();
    auto bus = create_bus(c);
    std::vector<Delivery> log;
    {
        // The block ends the only outside reference, so a delivery afterwards shows that the bus
        // holds its own.
        auto l = makeListener(&log);
        bus->subscribe(c, l);
    }
    bus->fire(c, 4, 0);
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
} // namespace qvo::signals
