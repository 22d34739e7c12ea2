/*
 * Checks that the signal senders find the right bus from a context, pass the right code and hand
 * per-call values along. The fixture puts a view bus in the view context and a document bus in the
 * root context above it, with one listener on each that stores what it hears. The first three
 * tests call the senders with the view context, then read what was heard. The last one shows that
 * a sender returns failed when its bus can't be found.
 */
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/signals/Signals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvo::signals {
namespace {

struct Heard {
    LONG code;
    LONG_PTR parameter;
    ctx::c_ctx ctx;
};

class Listener : public O_entity_root, public I_listener {
public:
    result32 final_construct(std::vector<Heard>* heard)
    {
        m_heard = heard;
        return ok;
    }
    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR parameter) override
    {
        // The parameter is the address of the sender's rectangle, to be relied on while the call
        // runs, so the value is copied here and not looked up later.
        if (code == code_view_change && parameter)
            rect = *reinterpret_cast<const DRect*>(parameter);
        m_heard->push_back({code, parameter, c});
        return failed; // ignored by the bus
    }
    std::vector<Heard>* m_heard = nullptr;
    DRect rect{};
};

struct Fixture {
    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    ctx::c_ctx view = ctx::c_ctx::sub_of(root, 6);
    std::vector<Heard> viewHeard, docHeard;
    TPtr<Listener> viewListener = query<Listener>(construct_entity<Listener>(&viewHeard));
    TPtr<Listener> docListener = query<Listener>(construct_entity<Listener>(&docHeard));
    Fixture()
    {
        // Both buses are created for the view; what makes one of them the document bus is the key
        // and context it is stored under. Senders given f.view have to look past it to root to
        // reach that one.
        TPtr<I_bus> vb = create_bus(view), db = create_bus(view);
        vb->subscribe(view, viewListener);
        db->subscribe(view, docListener);
        view.put_entity(ctx::keys::view_bus, vb);
        root.put_entity(ctx::keys::document_bus, db);
    }
};

TEST(SignalSenders, EachGoesToItsBusWithItsCode)
{
    Fixture f;
    EXPECT_EQ(fire_view(f.view, code_tracking_started), ok);
    EXPECT_EQ(fire_view_change(f.view), ok);
    EXPECT_EQ(fire_cursor_change(f.view), ok);
    EXPECT_EQ(fire_doc_change_objects_pose(f.view, TPtr<I_entity>()), ok);
    EXPECT_EQ(fire_doc_change(f.view), ok);
    std::vector<LONG> codes;
    for (auto& h : f.viewHeard)
        codes.push_back(h.code);
    // fire_doc_change_objects_pose lands here as 0x80301, on the view bus; of the five calls,
    // fire_doc_change alone reaches the document bus.
    EXPECT_EQ(codes, (std::vector<LONG>{0x88000, 0x80100, 0x80101, 0x80301}));
    ASSERT_EQ(f.docHeard.size(), 1u);
    EXPECT_EQ(f.docHeard[0].code, 0x80300);
}

TEST(SignalSenders, RectangleTravelsByAddressDuringTheCall)
{
    Fixture f;
    const DRect r{1, 2, 3, 4};
    EXPECT_EQ(fire_view_change(f.view, r), ok);
    EXPECT_EQ(f.viewListener->rect, r);
    EXPECT_NE(f.viewHeard[0].parameter, 0);
}

TEST(SignalSenders, PerCallValuesStayOutOfTheCallersContext)
{
    Fixture f;
    TPtr<I_entity> obj = query<I_entity>(f.viewListener);
    EXPECT_EQ(fire_insert_object(f.view, {5, 6, 7, 8}, obj), ok);
    EXPECT_EQ(f.view.get_raw(ctx::keys::signal_arg).status(), not_found);
    EXPECT_EQ(f.view.get_raw(ctx::keys::signal_object).status(), not_found);
    // A reference into viewHeard. The next sender appends to that vector and may move its
    // elements, so heard must not be used after that.
    const ctx::c_ctx& heard = f.viewHeard.back().ctx;
    EXPECT_EQ(heard.get<DRect>(ctx::keys::signal_arg), (DRect{5, 6, 7, 8}));
    EXPECT_EQ(heard.entity<I_entity>(ctx::keys::signal_object)->identity(), obj->identity());

    EXPECT_EQ(fire_show_context_menu(f.view), ok);
    EXPECT_NE(f.viewHeard.back().ctx.container(), f.view.container());
    EXPECT_EQ(f.viewHeard.back().ctx.level(), -1);

    EXPECT_EQ(fire_signal_change_sel_root(f.view, obj), ok);
    EXPECT_EQ(f.viewHeard.back().code, 0x80500);
    EXPECT_EQ(f.viewHeard.back().ctx.entity<I_entity>(ctx::keys::signal_arg)->identity(), obj->identity());
    f.viewHeard.clear(); // the heard contexts hold the listener through key 593
}

TEST(SignalSenders, WithoutABusNothingIsSent)
{
    ctx::c_ctx lone = ctx::c_ctx::local();
    EXPECT_EQ(fire_view(lone, 1), failed);
    EXPECT_EQ(fire_view_change(lone), failed);
    EXPECT_EQ(fire_view_change(lone, DRect{}), failed);
    EXPECT_EQ(fire_cursor_change(lone), failed);
    EXPECT_EQ(fire_doc_change(lone), failed);
    EXPECT_EQ(fire_doc_change_objects_pose(lone, TPtr<I_entity>()), failed);
    EXPECT_EQ(fire_show_context_menu(lone), failed);
    EXPECT_EQ(fire_insert_object(lone, {}, TPtr<I_entity>()), failed);
    EXPECT_EQ(fire_signal_change_sel_root(lone, TPtr<I_entity>()), failed);
    // A view bus missing but a document bus present: only the document sender works.
    ctx::c_ctx doc = ctx::c_ctx::root_at(3);
    // This bus has no listener, and sending still returns ok: the result tells that a bus was
    // found, not that someone heard.
    doc.put_entity(ctx::keys::document_bus, create_bus(doc));
    EXPECT_EQ(fire_doc_change(doc), ok);
    EXPECT_EQ(fire_view(doc, 1), failed);
}

} // namespace
} // namespace qvo::signals
