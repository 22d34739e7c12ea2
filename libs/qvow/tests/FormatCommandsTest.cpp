/*
 * Runs the formatting commands against a view with two autoshapes and checks what they leave in
 * the shapes' attributes, rectangles and texts, and what undo gives back. The fixture sets up the
 * styles, the view and the shared command handlers before it adds the shapes; the property sheet
 * and text tests register their own handlers first. Each test selects objects by index, fires a
 * command and reads the result from the objects themselves. The property sheet is replaced by a
 * function that plays the user and passes the width it saw back through a global.
 */
#include "libs/qvow/cmd/FormatCommands.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "libs/qvow/sheet/PropertySheet.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/tests/CommandsTestSupport.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/ShapeStub.h"

#include <bit>

namespace {

using namespace qvo;

class FormatCommands : public qvow_test::ServersTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sty::setup(m_view.v.view), ok);
        m_view.SetUp();
        ASSERT_EQ(setup_cmd_format(m_view.v.view, nullptr), ok);
        ASSERT_EQ(setup_cmd_shadow_nudge(m_view.v.view, nullptr), ok);
        ASSERT_EQ(setup_cmd_object_defaults(m_view.v.view, nullptr), ok);
        // Shape 0 gets 0x0000FF and shape 1 gets 0x00FF00 under attribute 0x181. The tests count
        // on these indexes and on the two values being different.
        for (LONG fill : {0x0000FF, 0x00FF00}) {
            T_com_ptr_0<IAttributeSet> set = new_set();
            set->SetAttribute(0x181, fill);
            set->SetAttribute(0x1C0, 0x123456); // shared by both
            TPtr<I_the_object> o =
                zoo::create_autoshape(ctx(), {0, 0, 10, 10}, 1, TComPtr<IUnknown>(static_cast<IUnknown*>(set.get())));
            ASSERT_TRUE(o);
            // The position in objs is the index that select() and attribute() take, so later
            // objects must be added at the end.
            m_view.objs.push_back(query<I_base_object>(o));
            m_view.root->insert(ctx(), m_view.objs.back(), -1);
        }
    }

    struct View : test::CommandView {
        // The empty body makes this test class concrete, so it can be a plain member. The
        // framework does not run it, which is why the fixture calls its SetUp by hand.
        void TestBody() override {}
    };

    const ctx::c_ctx& ctx() { return m_view.v.view; }
    static T_com_ptr_0<IAttributeSet> new_set()
    {
        T_com_ptr_0<IAttributeSet> s;
        CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(s.put()));
        return s;
    }
    // The object's own set, looking in its parents (the style).
    LONG_PTR attribute(size_t i, LONG id)
    {
        // A missing attribute comes back as -1, so a stored -1 could not be told from a missing
        // one.
        attribute_found f = query<I_drawing_stub>(m_view.objs[i]->get_shape(ctx()))->get_attributes()->find(id, true);
        return f.missing ? -1 : f.value;
    }

    View m_view;
};

TEST_F(FormatCommands, PainterCopiesCommonAttributesAndUndoesExactly)
{
    // Nothing is selected yet, so there is nothing to format.
    EXPECT_FALSE(m_view.enabled(cmd_format));
    m_view.select({0, 1});
    T_com_ptr_0<IAttributeSet> common = new_set();
    // The command takes the address of an interface pointer. The checks read through common, so
    // the query has to fill the set it was given, not put another in its place.
    TComPtr<IAttributeSet> holder(common.get());
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_query, cmd_format, &holder));
    LONG_PTR v = 0;
    EXPECT_NE(common->GetAttribute1(0x181, &v), S_OK); // the fills differ
    ASSERT_EQ(common->GetAttribute1(0x1C0, &v), S_OK);
    EXPECT_EQ(v, 0x123456);

    T_com_ptr_0<IAttributeSet> paint = new_set();
    // The painted set holds this one attribute, and both shapes must take it although their old
    // values differ.
    paint->SetAttribute(0x181, 0xABCDEF);
    TComPtr<IAttributeSet> paint_holder(paint.get());
    ASSERT_TRUE(m_view.fire(cmd_format, &paint_holder));
    EXPECT_EQ(attribute(0, 0x181), 0xABCDEF);
    EXPECT_EQ(attribute(1, 0x181), 0xABCDEF);
    // The second round shows that a redo leaves the step ready to be undone again, with each shape
    // getting back its own old value and not a shared one.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m_view.undo());
        EXPECT_EQ(attribute(0, 0x181), 0x0000FF);
        EXPECT_EQ(attribute(1, 0x181), 0x00FF00);
        ASSERT_TRUE(m_view.redo());
        EXPECT_EQ(attribute(0, 0x181), 0xABCDEF);
    }
}

TEST_F(FormatCommands, ShadowTogglesAndNudgesAsOneUndoStep)
{
    m_view.select({0});
    ASSERT_TRUE(m_view.enabled(cmd_shadow_toggle));
    // May be -1 when neither the shape nor its parents hold the attribute; the check after the
    // toggle counts that as shadow off.
    const LONG_PTR before = attribute(0, 574);
    ASSERT_TRUE(m_view.fire(cmd_shadow_toggle));

    // The shadow flag as read through the parents flips.
    EXPECT_EQ(attribute(0, 574) & 1, (before == -1 || !(before & 1)) ? 1 : 0);
    ASSERT_TRUE(m_view.undo());
    EXPECT_EQ(attribute(0, 574), before);
    // The toggle has just been undone, so this nudge also has to switch the shadow on.
    ASSERT_TRUE(m_view.fire(cmd_shadow_right));
    EXPECT_EQ(attribute(0, 574), 1);
    const LONG_PTR dx = attribute(0, 517);
    ASSERT_TRUE(m_view.fire(cmd_shadow_right));
    // The offset is a float kept as its bit pattern in an integer attribute, so the bits are
    // turned back before adding: an offset of 2.0 has to become 7.0.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(static_cast<INT32>(attribute(0, 517))),
                    std::bit_cast<float>(static_cast<INT32>(dx)) + 5.0f);
    // Takes back the second nudge alone; the offset returns to what the first one left.
    ASSERT_TRUE(m_view.undo());
    EXPECT_EQ(attribute(0, 517), dx);
}

TEST_F(FormatCommands, DefaultsNeedExactlyOneStyledObject)
{
    m_view.select({0, 1});
    EXPECT_FALSE(m_view.enabled(cmd_object_defaults));
    m_view.sel->clear(ctx());
    m_view.select({0});
    EXPECT_TRUE(m_view.enabled(cmd_object_defaults));
    EXPECT_TRUE(m_view.fire(cmd_object_defaults));
    // The shape style now fills new shapes red.
    TPtr<I_the_object> fresh = zoo::create_autoshape(ctx(), {0, 0, 5, 5}, 1, {});
    // The new shape was made without attributes of its own, so this fill can only come from its
    // parents.
    EXPECT_EQ(query<I_drawing_stub>(fresh->get_shape2(ctx()))->effective_attributes()->find(0x181, true).value,
              0x0000FF);
}

// The sheet as the pages would use it: it reads the shown width, then writes a new width and
// a fill into the catcher and confirms.
float g_shown_width = 0;
// Expects two faces: the first gives the current attributes, the second collects the changes.
// Returning 1 confirms the sheet; 0 is the answer to any other count.
int fake_sheet(const WCHAR*, int, LONG_PTR, int count, IUnknown** faces)
{
    if (count != 2)
        return 0;
    IQVAttrSupport* stub = nullptr;
    IQVAttrSupport* catcher = nullptr;
    faces[0]->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&stub));
    faces[1]->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&catcher));
    IUnknown* shown = nullptr;
    IUnknown* caught = nullptr;
    stub->GetAttributtes(&shown);
    catcher->GetAttributtes(&caught);
    IAttributeSet* current = nullptr;
    IAttributeSet* changes = nullptr;
    shown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&current));
    caught->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&changes));
    LONG_PTR v = 0;
    current->GetAttribute1(10005, &v);
    // Widths travel as float bits in the low 32 bits of the value, here when read and below when
    // written.
    g_shown_width = std::bit_cast<float>(static_cast<INT32>(v));
    changes->SetAttribute(10005, std::bit_cast<INT32>(100.0f));
    changes->SetAttribute(0x181, 0x00FF00);
    for (IUnknown* p : {static_cast<IUnknown*>(current), static_cast<IUnknown*>(changes), shown, caught})
        p->Release();
    return 1;
}

TEST_F(FormatCommands, PropertySheetAppliesSizesInViewUnitsAndKeepsTheAngle)
{
    ASSERT_EQ(setup_cmd_props(ctx(), nullptr), ok);
    ctx().put_value_at(ctx::level_view, ctx::keys::view_scale, 2.0);
    TPtr<I_anchor> a = query<I_anchor>(m_view.objs[0]);
    a->set_rect(ctx(), 10, 10, 50, 30);
    a->set_angle(ctx(), 0.25f);
    m_view.select({0});
    // Has to be in place before the command fires, because the sheet runs inside that call.
    set_prop_sheet_function_for_testing(&fake_sheet);
    ASSERT_TRUE(m_view.fire(cmd_object_properties));
    set_prop_sheet_function_for_testing(nullptr);
    EXPECT_FLOAT_EQ(g_shown_width, 20.0f); // 40 units at 2 units a point
    // The sheet asked for 100 points, which is 200 units at this scale, so the right edge moves to
    // 10 + 200 = 210. The height was not among the changes and stays 20.
    EXPECT_EQ(a->get_rect(ctx()), (DRect{10, 10, 210, 30}));
    EXPECT_FLOAT_EQ(a->get_angle(ctx()), 0.25f);
    EXPECT_EQ(attribute(0, 0x181), 0x00FF00);
    // One undo takes back the size and the fill together.
    ASSERT_TRUE(m_view.undo());
    EXPECT_EQ(a->get_rect(ctx()), (DRect{10, 10, 50, 30}));
    EXPECT_EQ(attribute(0, 0x181), 0x0000FF);
}

TEST_F(FormatCommands, TextFormatsEverySelectedBoxAndQueriesTheFirst)
{
    ASSERT_EQ(setup_cmd_format_text(ctx(), nullptr), ok);
    std::vector<TPtr<zoo::text::I_text_item>> texts;
    for (const char16_t* t : {u"first box", u"second box"}) {
        TPtr<I_the_object> box = zoo::create_text_box(ctx(), {0, 0, 50, 20}, t);
        m_view.objs.push_back(query<I_base_object>(box));
        m_view.root->insert(ctx(), m_view.objs.back(), -1);
        texts.push_back(query<zoo::text::I_text_item>(box->find_decorator(ctx(), u"text")));
    }
    // The two autoshapes from SetUp hold indexes 0 and 1, so the text boxes are 2 and 3.
    m_view.select({2, 3});
    signals::fire_signal_change_sel_root(ctx(), {});
    ASSERT_TRUE(m_view.enabled(cmd_text_valign));

    CHARFORMAT2W bold{};
    bold.cbSize = sizeof bold;
    // Rich edit applies just the properties named in the mask; without this bit the effect below
    // would be ignored.
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    ASSERT_TRUE(m_view.fire(cmd_text_char_format, &bold));
    // Starts zeroed, so a bold bit found afterwards must come from the query.
    CHARFORMAT2W now{};
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_query, cmd_text_char_format, &now));
    EXPECT_TRUE(now.dwEffects & CFE_BOLD);

    INT bottom = 2;
    ASSERT_TRUE(m_view.fire(cmd_text_valign, &bottom));
    EXPECT_EQ(texts[0]->get_valign(ctx()), 2);
    EXPECT_EQ(texts[1]->get_valign(ctx()), 2);
    INT got = 0;
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_query, cmd_text_valign, &got));
    EXPECT_EQ(got, 2);

    INT upper = 1;
    ASSERT_TRUE(m_view.fire(cmd_text_change_case, &upper));
    EXPECT_EQ(zoo::text::buffer_text(texts[1]->get_plain_text(ctx()).get()), u"SECOND BOX");
    // The case change is a step of its own, so one undo brings back the exact old letters.
    ASSERT_TRUE(m_view.undo());
    EXPECT_EQ(zoo::text::buffer_text(texts[1]->get_plain_text(ctx()).get()), u"second box");
}

} // namespace
