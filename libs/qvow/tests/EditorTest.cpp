// In-place editing of a text box through the rich-text editor window, headless.
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/RefCount.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "platform/win/Module.h"
#include "libs/qvo/tests/CommandsTestSupport.h"
#include "libs/qvo/tools/EditTool.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/text/TextFactories.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/WinUser.h"

namespace {

using namespace qvo;

// Keeps the undo entries it is given.
class RecordingHost : public O_entity_root, public undo::I_host {
public:
    result32 final_construct() { return ok; }
    bool accepts_undo(ctx::c_ctx) override { return true; }
    result32 add_undo(ctx::c_ctx, smart_pointer<undo::I_cmd> entry) override
    {
        entries.push_back(entry);
        return ok;
    }
    std::vector<smart_pointer<undo::I_cmd>> entries;
};

// Finds resources of type 6 in the running program itself, since GetModuleHandleW(nullptr) returns
// the module of the executable; other types get no module.
class OwnStrings : public rsrc::I_resolve {
public:
    HMODULE resolve(const WCHAR*, LONG type) override { return type == 6 ? GetModuleHandleW(nullptr) : nullptr; }
};

class Editor : public qvow_test::ServersTest {
protected:
    // CommandView is itself a test fixture. The empty TestBody makes it a concrete class that can
    // be a member here, with SetUp called by hand.
    struct View : test::CommandView {
        void TestBody() override {}
    };

    void SetUp() override
    {
        // The styles go into the view's context before the command view is set up on it.
        ASSERT_EQ(sty::setup(m_view.v.view), ok);
        m_view.SetUp();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvowEditorTestCanvas";
        // Nothing unregisters the class, so from the second test in a process on it is already
        // there. The result is not looked at; the window created next is what gets asserted.
        RegisterClassExW(&wc);
        m_canvas = CreateWindowExW(0, u"QvowEditorTestCanvas", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_canvas);
        // Makes the canvas known to the view. The editor window then opens as its child, which is
        // how the tests find it.
        ctx().put_value_at(ctx::level_view, 0x8051, static_cast<void*>(m_canvas));
    }
    // Destroying the canvas also destroys an editor window left open in it.
    void TearDown() override { DestroyWindow(m_canvas); }

    const ctx::c_ctx& ctx() { return m_view.v.view; }
    // Reads the text item and not the open editor, so typed text shows here only after the edit
    // has ended.
    std::u16string text_of(const TPtr<zoo::text::I_text_item>& t)
    {
        return zoo::text::buffer_text(t->get_plain_text(ctx()).get());
    }

    View m_view;
    HWND m_canvas = nullptr;
};

TEST_F(Editor, HeadlessEditIsOneUndoStep)
{
    TPtr<I_the_object> box = zoo::create_text_box(ctx(), {20, 20, 220, 80}, u"Hello");
    ASSERT_TRUE(box);
    m_view.root->insert(ctx(), query<I_base_object>(box), -1);
    TPtr<I_entity> decorator = box->find_decorator(ctx(), u"text");
    TPtr<zoo::text::I_text_item> text = query<zoo::text::I_text_item>(decorator);
    auto site = query<I_track_handle_site>(construct_entity<test::FakeTracker>(query<I_trackable>(box), nullptr));
    ASSERT_TRUE(site);
    // The decorator puts its handles into the tracker's m_contents. The loop picks the one whose
    // master is the decorator itself, and that handle takes the actions that begin and end an
    // edit.
    query<I_decorator>(decorator)->add_track_handles(ctx(), site);
    TPtr<I_actions> content;
    for (const auto& h : dynamic_cast<test::FakeTracker*>(site.get())->m_contents)
        if (h->master(ctx()).get() == decorator.get())
            content = query<I_actions>(h);
    ASSERT_TRUE(content);

    ASSERT_EQ(content->do_action(ctx(), tools::action_edit_begin), action_done);
    HWND editor = GetWindow(m_canvas, GW_CHILD);
    ASSERT_TRUE(editor);
    // The caret starts in front of the existing text, so the result is "Hi, " followed by "Hello".
    for (char16_t ch : std::u16string(u"Hi, "))
        SendMessageW(editor, WM_CHAR, ch, 0);
    EXPECT_EQ(text_of(text), u"Hello"); // written back only when the edit ends
    // Ending the edit closes the window and writes the text back, yet the action is answered as
    // unrecognised.
    EXPECT_EQ(content->do_action(ctx(), tools::action_edit_end), action_unrecognised);
    EXPECT_FALSE(GetWindow(m_canvas, GW_CHILD));
    EXPECT_EQ(text_of(text), u"Hi, Hello");

    ASSERT_TRUE(m_view.undo());
    EXPECT_EQ(text_of(text), u"Hello");
    ASSERT_TRUE(m_view.redo());
    EXPECT_EQ(text_of(text), u"Hi, Hello");

    // The step is named by string 19128.
    rsrc::I_mgr* strings = rsrc::setup_mgr(ctx(), ctx::level_document);
    smart_pointer<rsrc::I_resolve> resolver(make_counted<OwnStrings>());
    strings->add_resolver(resolver.get());
    TPtr<I_entity> host = construct_entity<RecordingHost>();
    // Put in place only now, so the undo and redo above went through the view's own history, and
    // entries holds just the step made below.
    ctx().put_entity_at(ctx::level_view, ctx::keys::undo_host, host);
    ASSERT_EQ(content->do_action(ctx(), tools::action_edit_begin), action_done);
    SendMessageW(GetWindow(m_canvas, GW_CHILD), WM_CHAR, u'!', 0);
    content->do_action(ctx(), tools::action_edit_end);
    auto& entries = dynamic_cast<RecordingHost*>(host.get())->entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::u16string(entries[0]->get_name()), u"Edit Text");
}

TEST_F(Editor, WindowFollowsTheAlignmentAndClosesOnce)
{
    TPtr<text::I_editor_x> e = text::create_editor(ctx());
    ASSERT_TRUE(e);
    smart_pointer<arg::I_buff> hello = zoo::text::text_buffer(u"Hello");
    // A mirrored rectangle opens the same window as the normalised one.
    ASSERT_TRUE(e->begin_text(ctx(), {220, 200, 20, 20}, 1.0, hello.get()));
    EXPECT_FALSE(e->is_modified(ctx()));
    RECT top{}, bottom{};
    e->set_valign(ctx(), 0);
    GetWindowRect(e->window(), &top);
    e->set_valign(ctx(), 2);
    GetWindowRect(e->window(), &bottom);
    EXPECT_EQ(top.left, bottom.left);
    // The corners are swapped into order, so the width is 220 - 20 = 200, and changing the
    // vertical alignment leaves it alone.
    EXPECT_EQ(top.right - top.left, 200);
    EXPECT_LT(top.top, bottom.top); // the short text sits at the top, then at the bottom
    SendMessageW(e->window(), WM_CHAR, u'x', 0);
    EXPECT_TRUE(e->is_modified(ctx()));
    smart_pointer<arg::I_buff> first = e->end_text(ctx());
    ASSERT_TRUE(first);
    EXPECT_EQ(zoo::text::buffer_text(first.get()), u"xHello");
    // The first end closes the edit, so a second one has nothing to return, neither as plain nor
    // as rich text.
    EXPECT_FALSE(e->end_text(ctx()));
    EXPECT_FALSE(e->end_rtf(ctx()));
}

TEST_F(Editor, CommandsReachTheOpenEditorOnly)
{
    TPtr<text::I_editor_x> e = text::create_editor(ctx());
    ASSERT_TRUE(e);
    constexpr LONG char_format = 0xA0007, valign = 0xA002C, copy = 0xA0020, change_case = 0xA002F;
    // Before begin_text there is no open editor to take commands, so nothing answers.
    EXPECT_FALSE(cmd::fire(ctx(), cmd::kind_can_execute, char_format, nullptr));
    smart_pointer<arg::I_buff> text = zoo::text::text_buffer(u"mixed words");
    ASSERT_TRUE(e->begin_text(ctx(), {0, 0, 200, 40}, 1.0, text.get()));

    INT where = -1;
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_query, valign, &where));
    // Alignment is 1 until it is set; 0 and 2 are top and bottom.
    EXPECT_EQ(where, 1);
    INT bottom = 2;
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_execute, valign, &bottom));
    EXPECT_EQ(e->get_valign(ctx()), 2);
    EXPECT_TRUE(cmd::fire(ctx(), cmd::kind_can_execute, copy, nullptr)); // even with an empty selection

    // 0 to -1 selects the whole text, so the format and the case change below cover both words.
    SendMessageW(e->window(), EM_SETSEL, 0, -1);
    CHARFORMAT2W bold{};
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_execute, char_format, &bold));
    CHARFORMAT2W now{};
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_query, char_format, &now));
    EXPECT_TRUE(now.dwEffects & CFE_BOLD);
    INT upper = 1;
    ASSERT_TRUE(cmd::fire(ctx(), cmd::kind_execute, change_case, &upper));
    EXPECT_EQ(zoo::text::buffer_text(e->get_text(ctx()).get()), u"MIXED WORDS");

    // Ending the edit as rich text also takes the editor out of the command route.
    e->end_rtf(ctx());
    EXPECT_FALSE(cmd::fire(ctx(), cmd::kind_can_execute, char_format, nullptr));
}

} // namespace
