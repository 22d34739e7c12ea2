/*
 * Runs the paste special dialog without a screen, through scripted answers, and checks what it
 * reports as chosen. A fake string table is put into a document context, the dialog is created
 * over two clipboard entries that name strings 7 and 8, and each do_modal call then uses the
 * script set just before it. The same dialog object is run three times, so the test also shows
 * that an earlier choice does not survive a cancel.
 */
#include "libs/qvom/clipboard/PasteSpecial.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/EntityRoot.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace qvo;

class FakeStr : public O_entity_root, public rsrc::I_str {
public:
    result32 final_construct(UINT32 id, std::u16string text)
    {
        m_id = id;
        m_text = std::move(text);
        return ok;
    }
    void reload(rsrc::I_mgr*) override {}
    UINT32 id() override { return m_id; }
    const WCHAR* text() override { return m_text.c_str(); }
    // Counts the terminating zero as well: u"Plain text" has 10 characters and gives 11.
    LONG length() override { return static_cast<LONG>(m_text.size() + 1); }
    arg::I_buff* copy() override { return nullptr; }

private:
    UINT32 m_id = 0;
    std::u16string m_text;
};

class FakeStrings : public O_entity_root, public rsrc::I_mgr {
public:
    result32 final_construct() { return ok; }
    result32 last_result() override { return ok; }
    result32 add_resolver(rsrc::I_resolve*) override { return ok; }
    result32 remove_resolver(rsrc::I_resolve*) override { return ok; }
    HMODULE find_module(const WCHAR*, LONG) override { return nullptr; }
    // An unknown id gives null. The pointer returned is borrowed, since m_strings keeps the
    // reference.
    rsrc::I_str* get_str(UINT32 id) override
    {
        auto it = m_strings.find(id);
        return it == m_strings.end() ? nullptr : it->second.get();
    }
    arg::I_buff* load(const WCHAR*) override { return nullptr; }
    void set_lcid(ctx::c_ctx, LONG) override {}
    LONG get_lcid(ctx::c_ctx) override { return 1033; }

    std::map<UINT32, TPtr<rsrc::I_str>> m_strings;
};

TEST(PasteSpecial, HeadlessPickGivesTheSecondEntryAndCancelGivesNone)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    TPtr<I_entity> strings = construct_entity<FakeStrings>();
    auto* table = dynamic_cast<FakeStrings*>(strings.get());
    // One string carries both texts of an entry: the part before the line break is expected back
    // as the name, the part after it as the result text.
    table->m_strings[7] = create_entity<rsrc::I_str, FakeStr>(7u, std::u16string(u"Rich text\nPastes with formats."));
    table->m_strings[8] = create_entity<rsrc::I_str, FakeStr>(8u, std::u16string(u"Plain text\nPastes the text only."));
    doc.put_entity(0x401, strings);

    const clipboard::paste_entry entries[] = {
        {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, 7, 0, 0, 0},
        {{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, 8, 0, 0, 0},
    };
    TPtr<clipboard::I_paste_special_dialog> dialog = clipboard::create_paste_special_dialog(doc, entries, 2);
    ASSERT_TRUE(dialog);
    // The scripted value u"1" has to lead to entries[1], so the list position counts from zero.
    HeadlessScriptSetForTesting({HeadlessAnswer{u"Paste Special", 1, {{1, u"1"}}}});
    ASSERT_TRUE(dialog->do_modal(doc));
    clipboard::paste_entry chosen{};
    ASSERT_TRUE(dialog->selection(&chosen));
    EXPECT_EQ(chosen.format.cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(chosen.name)), u"Plain text");
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(chosen.result_text)), u"Pastes the text only.");

    HeadlessScriptSetForTesting({HeadlessAnswer{u"Paste Special", 2, {}}});
    EXPECT_FALSE(dialog->do_modal(doc));
    EXPECT_FALSE(dialog->selection(&chosen)); // a cancelled dialog chose nothing
    // An empty script also leaves no answer behind for later tests.
    HeadlessScriptSetForTesting({});
    EXPECT_FALSE(dialog->do_modal(doc)); // nobody to answer it
    EXPECT_EQ(dialog->add_formats(doc, entries, 0), 0);
}

} // namespace
