/*
 * Checks the input dispatcher, which sits between a driver and a list of handlers. An event sent
 * to it is offered to the handlers in the order they were added until one answers, unless a
 * capture is set, in which case the capturing handler gets it alone. The fake driver and the
 * recorders write short log strings, so a test can compare the exact sequence of calls. Driver and
 * dispatcher hold each other, and the fixture has to break that cycle at the end.
 */
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/input/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace qvo::input {
namespace {

class FakeDriver : public O_entity_root, public I_driver {
public:
    result32 final_construct() { return ok; }
    result32 capture_pointer(ctx::c_ctx, INT32 flags) override
    {
        // The flags are logged too, so "cap4;" shows which value reached the driver.
        log += "cap" + std::to_string(flags) + ";";
        return ok;
    }
    result32 release_pointer(ctx::c_ctx, INT32 flags) override
    {
        log += "rel" + std::to_string(flags) + ";";
        return ok;
    }
    INT32 modifier_flags() override { return 0; }
    result32 set_input(ctx::c_ctx, TPtr<I_input> in) override
    {
        // This is a counted reference, the half of the cycle that ~Fixture resets.
        input = in;
        return ok;
    }
    DPoint pointer_position() override { return {3, 4}; }
    std::string log;
    TPtr<I_input> input;
};

class Recorder : public O_entity_root, public I_handler {
public:
    result32 final_construct(std::string* log, std::string name, result32 answer)
    {
        m_log = log;
        m_name = std::move(name);
        m_answer = answer;
        return ok;
    }
    // The entry is the name followed by the event code in decimal: handler A logs "A257;" for the
    // code 0x101.
    result32 handle(ctx::c_ctx, const DEvent& ev) override
    {
        *m_log += m_name + std::to_string(ev.code) + ";";
        return m_answer;
    }
    std::string* m_log = nullptr;
    std::string m_name;
    result32 m_answer = not_handled;
};

// Members are built in declaration order, and create_input needs both the view and the driver, so
// those must stay above input.
struct Fixture {
    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    ctx::c_ctx view = ctx::c_ctx::sub_of(root, 6);
    TPtr<FakeDriver> driver = query<FakeDriver>(construct_entity<FakeDriver>());
    TPtr<I_input> input = create_input(view, driver);
    std::string log;
    TPtr<I_handler> handler(const char* name, result32 answer = not_handled)
    {
        return create_entity<I_handler, Recorder>(&log, std::string(name), answer);
    }
    // The dispatcher is itself an I_handler, so events enter it by the same call it makes on its
    // handlers.
    result32 send(const DEvent& ev) { return query<I_handler>(input)->handle(view, ev); }
    ~Fixture()
    {
        // The driver keeps the dispatcher; break that link as the host does at shut-down.
        driver->input.reset();
    }
};

TEST(InputDispatcher, CreationStoresAtTheViewAndHandsTheDriverTheDispatcher)
{
    Fixture f;
    ASSERT_TRUE(f.input);
    EXPECT_EQ(f.driver->input.get(), f.input.get());
    EXPECT_EQ(f.view.entity<I_input>(ctx::keys::input).get(), f.input.get());
    // The dispatcher is stored at the view's level, so the document does not see it and each view
    // can have its own.
    EXPECT_FALSE(f.root.entity<I_input>(ctx::keys::input));
    EXPECT_EQ(f.input->pointer_position(), (DPoint{3, 4}));

    ctx::c_ctx other = ctx::c_ctx::sub_of(f.root, 6);
    // Without a driver there is no dispatcher, and the view's key is left unset.
    EXPECT_FALSE(create_input(other, TPtr<I_driver>()));
    EXPECT_EQ(other.get_raw(ctx::keys::input).status(), not_found);
}

TEST(InputDispatcher, OffersEventsInOrderUntilOneAnswers)
{
    Fixture f;
    EXPECT_EQ(f.send(mouse_move), not_handled);
    f.input->add_handler(f.view, f.handler("A"));
    f.input->add_handler(f.view, f.handler("B", handled));
    f.input->add_handler(f.view, f.handler("C"));
    EXPECT_EQ(f.send(mouse_lbdown), handled);
    // B answers handled, so C never sees the event.
    EXPECT_EQ(f.log, "A257;B257;");
}

TEST(InputDispatcher, RemovingTheMiddleKeepsOrderAndReAddingPutsItLast)
{
    Fixture f;
    TPtr<I_handler> a = f.handler("A"), b = f.handler("B"), c = f.handler("C");
    for (auto& h : {a, b, c})
        f.input->add_handler(f.view, h);
    EXPECT_EQ(f.input->remove_handler(f.view, b), ok);
    f.send(key_ESC);
    EXPECT_EQ(f.log, "A27;C27;");
    f.log.clear();
    f.input->add_handler(f.view, b);
    f.send(key_ESC);
    EXPECT_EQ(f.log, "A27;C27;B27;");
    // Removing a handler that was never added is ok, while an empty pointer is refused.
    EXPECT_EQ(f.input->remove_handler(f.view, f.handler("Z")), ok);
    EXPECT_EQ(f.input->remove_handler(f.view, TPtr<I_handler>()), failed);
    EXPECT_EQ(f.input->add_handler(f.view, TPtr<I_handler>()), failed);
}

TEST(InputDispatcher, SameEntityThroughTwoPointersRegistersOnce)
{
    Fixture f;
    TPtr<I_handler> a = f.handler("A");
    TPtr<I_entity> asEntity = query<I_entity>(a);
    f.input->add_handler(f.view, a);
    // Registration goes by entity, not by pointer value, so the second call adds nothing and the
    // event is logged once.
    f.input->add_handler(f.view, query<I_handler>(asEntity));
    f.send(mouse_move);
    EXPECT_EQ(f.log, "A1024;");
}

TEST(InputDispatcher, CaptureTakesEveryEventAndIsExclusive)
{
    Fixture f;
    TPtr<I_handler> a = f.handler("A", handled);
    TPtr<I_handler> cap = f.handler("X");
    f.input->add_handler(f.view, a);
    // The capturing handler was never added to the list; capture does not require that.
    EXPECT_EQ(f.input->set_capture(f.view, query<I_entity>(cap), 4), ok);
    EXPECT_EQ(f.input->set_capture(f.view, query<I_entity>(a), 4), failed);
    // X answers not_handled, yet the dispatcher reports handled: under capture the event counts as
    // consumed whatever the handler says.
    EXPECT_EQ(f.send(mouse_move), handled);
    EXPECT_EQ(f.log, "X1024;");
    EXPECT_EQ(f.input->release_capture(f.view, query<I_entity>(a), 4), failed);
    // Only the current holder can release, and the flags given here go to the driver as they are.
    // They need not match those of the capture, as 4 and then 7 show.
    EXPECT_EQ(f.input->release_capture(f.view, query<I_entity>(cap), 7), ok);
    EXPECT_EQ(f.input->release_capture(f.view, query<I_entity>(cap), 7), failed);
    // The refused calls never reached the driver, so its log has one capture and one release.
    EXPECT_EQ(f.driver->log, "cap4;rel7;");
    f.log.clear();
    f.send(mouse_move);
    EXPECT_EQ(f.log, "A1024;");
    // Something that is no handler cannot capture.
    EXPECT_EQ(f.input->set_capture(f.view, query<I_entity>(f.driver), 4), failed);
    EXPECT_EQ(f.input->set_capture(f.view, TPtr<I_entity>(), 4), failed);
}

TEST(InputEvent, SameEventComparesCodeAndQualifierOnly)
{
    // The shift bits are part of the qualifier here, 1024 + 12 = 1036, so the event differs from a
    // plain key_ESC.
    const DEvent shiftEsc{27, 1024 + modifier_shift, 0};
    EXPECT_EQ(shiftEsc.qualifier, 1036);
    EXPECT_FALSE(shiftEsc == key_ESC);
    // Here shift is in the flags instead, which the comparison ignores, so this still equals
    // mouse_lbdown. Code that cares about modifiers must look at flags itself.
    const DEvent shiftPress{0x101, 1024, modifier_shift};
    EXPECT_TRUE(shiftPress == mouse_lbdown);
    c_variant v = c_variant::make(shiftPress);
    EXPECT_EQ(v.type_tag(), 10);
    // A variant carries the whole event, including the flags that equality leaves out.
    EXPECT_EQ(v.get<DEvent>().flags, modifier_shift);
    EXPECT_EQ(event_none.code, -1);
}

} // namespace
} // namespace qvo::input
