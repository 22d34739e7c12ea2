/*
 * Compares the built-in styles, value by value, with tables written out here, and checks that
 * changing a style default can be undone and redone. Styles are set up on a document context and
 * looked up from there or from a view below it. A default change is bracketed:
 * begin_default_change comes before the set is edited, and end_default_change takes over the
 * operation afterwards.
 */
#include "libs/qvow/sty/DefaultUndo.h"
#include "libs/qvow/sty/StyleManager.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "servers/qvdraw/public/Drawings.h"

#include <bit>
#include <map>

namespace {

using namespace qvo;
using Styles = qvow_test::ServersTest;
using Values = std::map<LONG, LONG_PTR>;

// Float attributes travel as their raw bits in an integer. Going through UINT32 keeps the upper
// half zero on 64-bit: 2.5f becomes 0x40200000.
LONG_PTR f(float v)
{
    return static_cast<LONG_PTR>(std::bit_cast<UINT32>(v));
}

// Returns an empty pointer when the lookup gives no object, so callers assert on the result before
// using it.
T_com_ptr_0<IAttributeSet> style_set(const ctx::c_ctx& c, LONG id)
{
    T_com_ptr_0<IAttributeSet> set;
    c_variant v = sty::manager_of(c)->lookup(c, id);
    if (v.has<TComPtr<IUnknown>>())
        (void)set.query_from(v.get<TComPtr<IUnknown>>().get());
    return set;
}

// Every id the set itself holds (the built-in ids all lie below 0x300).
Values own_values(IAttributeSet* set)
{
    Values out;
    for (LONG id = 0; id < 0x300; ++id) {
        LONG_PTR v = 0;
        if (set->GetAttribute1(id, &v) == S_OK)
            out[id] = v;
    }
    return out;
}

TEST_F(Styles, DerivedStylesHoldTheirBaseAndTheirOwnValues)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(sty::setup(doc), ok);
    ctx::c_ctx view = ctx::c_ctx::sub_of(doc, ctx::level_view);

    const Values shape = {{0x1BB, 1}, {0x181, 0xFFCC99}, {0x183, 0xFFFFFF}, {0x180, 0},
                          {0x1FC, 1}, {0x1C0, 0x663300}, {0x1CB, f(2.5f)}, {0x200, 0},
                          {0x201, 0x808080}, {0x205, f(3.0f)}, {0x206, f(3.0f)}};
    // Built as the style itself is: start with the base's values, then overwrite. 0x183 stays
    // 0xFFFFFF from shape, 0x181 changes to 0xFFFFFF, and 0x78 is new.
    Values picture = shape;
    for (auto [id, v] : Values{{0x1BB, 0}, {0x1BF, 1}, {0x181, 0xFFFFFF}, {0x180, 0}, {0x1FC, 0},
                               {0x1C0, 0}, {0x1CB, f(0.25f)}, {0x78, 1}})
        picture[id] = v;
    Values framed = picture;
    framed[0x1FC] = 1;
    Values shaded = {{0x1BB, 1}, {0x181, 0xFFF0F0}, {0x183, 0xFA0000}, {0x18B, 0xFF790000}, {0x18C, 50},
                     {0x18D, 0}, {0x18F, 0x10000}, {0x18E, 0}, {0x190, 0}, {0x180, 7},
                     {0x1FC, 1}, {0x1C0, 0}, {0x1CB, f(1.0f)}, {0x23E, 1}, {0x200, 0},
                     {0x205, f(3.0f)}, {0x206, f(3.0f)}};
    const struct {
        LONG id;
        Values values;
    } cases[] = {{0xB0001, shape}, {0xB0003, picture}, {0xB0004, framed}, {0xB000B, shaded}};
    for (const auto& c : cases) {
        T_com_ptr_0<IAttributeSet> set = style_set(view, c.id);
        ASSERT_TRUE(set) << std::hex << c.id;
        EXPECT_EQ(own_values(set.get()), c.values) << std::hex << c.id;
    }
    for (LONG id = 0xB0001; id <= 0xB000B; ++id)
        EXPECT_TRUE(style_set(view, id)) << std::hex << id;
    // The ids just outside the range 0xB0001 to 0xB000B must give an empty variant, as must 0 and
    // -1.
    for (LONG id : {0L, 0xB0000L, 0xB000CL, -1L})
        EXPECT_TRUE(sty::manager_of(view)->lookup(view, static_cast<LONG>(id)).is_empty());
    EXPECT_FALSE(sty::manager_of(ctx::c_ctx::local()));
}

TEST_F(Styles, ADefaultChangeIsOneUndoableStepOnlyWhileRecording)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(sty::setup(doc), ok);
    T_com_ptr_0<IAttributeSet> set = style_set(doc, 0xB0001);
    ASSERT_TRUE(set);
    const Values table = own_values(set.get());

    // With no tape in the context there is nothing to record on, and begin returns null.
    EXPECT_FALSE(sty::begin_default_change(doc, set.get()));

    TPtr<undo::I_tape> tape = undo::create_tape(doc);
    doc.put_entity(ctx::keys::undo_tape, tape);
    std::unique_ptr<undo::I_op> op = sty::begin_default_change(doc, set.get());
    ASSERT_TRUE(op);
    // Clearing first makes the undo harder: it must bring back every value that was removed, not
    // just the one overwritten below.
    ASSERT_EQ(set->Clear(), S_OK);
    ASSERT_EQ(set->SetAttribute(0x181, 0x0000FF), S_OK);
    const Values saved = own_values(set.get());
    // Ownership of the operation passes on here, and the tape is not used for undo until this has
    // happened.
    sty::end_default_change(doc, std::move(op));

    EXPECT_EQ(tape->undo(doc), ok);
    EXPECT_EQ(own_values(set.get()), table);
    EXPECT_EQ(tape->redo(doc), ok);
    EXPECT_EQ(own_values(set.get()), saved);
}

} // namespace
