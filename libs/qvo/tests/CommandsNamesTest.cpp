#include "libs/qvo/commands/Arrange.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/layout/UndoHelp.h"

#include "libs/qvo/tests/CommandsTestSupport.h"

#include <cstring>
#include <string>

namespace qvo {
namespace {

using namespace test;

class NameString : public O_entity_root, public rsrc::I_str {
public:
    result32 final_construct(std::u16string text)
    {
        m_text = std::move(text);
        return ok;
    }
    void reload(rsrc::I_mgr*) override {}
    UINT32 id() override { return 1; }
    const WCHAR* text() override { return m_text.c_str(); }
    LONG length() override { return static_cast<LONG>(m_text.size() + 1); }
    arg::I_buff* copy() override
    {
        const UINT32 bytes = static_cast<UINT32>((m_text.size() + 1) * sizeof(WCHAR));
        arg::I_buff* b = arg::create_buff(nullptr, bytes, true);
        std::memcpy(b->data(), m_text.c_str(), bytes);
        return b;
    }

private:
    std::u16string m_text;
};

class StringManager : public O_entity_root, public rsrc::I_mgr {
public:
    result32 final_construct() { return ok; }
    TPtr<rsrc::I_str> known = query<rsrc::I_str>(construct_entity<NameString>(std::u16string(u"Move")));
    result32 last_result() override { return ok; }
    result32 add_resolver(rsrc::I_resolve*) override { return ok; }
    result32 remove_resolver(rsrc::I_resolve*) override { return ok; }
    HMODULE find_module(const WCHAR*, LONG) override { return nullptr; }
    rsrc::I_str* get_str(UINT32 id) override { return id == 19111 ? known.get() : nullptr; }
    arg::I_buff* load(const WCHAR*) override { return nullptr; }
    void set_lcid(ctx::c_ctx, LONG) override {}
    LONG get_lcid(ctx::c_ctx) override { return 0; }
};

// Keeps the entries it is given, so their names can be read.
class KeepingHost : public O_entity_root, public undo::I_host {
public:
    result32 final_construct() { return ok; }
    std::vector<smart_pointer<undo::I_cmd>> entries;
    bool accepts_undo(ctx::c_ctx) override { return true; }
    result32 add_undo(ctx::c_ctx, smart_pointer<undo::I_cmd> e) override
    {
        entries.push_back(e);
        return ok;
    }
};

TEST(CommandNames, EntriesAreNamedAfterTheNameObjectOrTheResourceString)
{
    ViewContext v;
    cmd::setup_commands_manager(v.view);
    auto host = construct_entity<KeepingHost>();
    v.view.put_entity_at(6, ctx::keys::undo_host, host);
    auto* keep = dynamic_cast<KeepingHost*>(host.get());
    create_selection(v.view, 6);
    auto root = create_root_group(v.view);
    auto o = make_object({0, 0, 10, 10}, "o");
    root->insert(v.view, o, -1);
    v.view.entity<I_selection>(ctx::keys::selection)->add(v.view, construct_entity<FakeTracker>(query<I_trackable>(o), nullptr));

    auto name = query<rsrc::I_str>(construct_entity<NameString>(std::u16string(u"Nudge")));
    setup_cmd_nudge(v.view, name.get());
    EXPECT_TRUE(cmd::fire(v.view, cmd::kind_execute, cmd_nudge_up, nullptr));
    ASSERT_EQ(keep->entries.size(), 1u);
    EXPECT_EQ(std::u16string(keep->entries[0]->get_name()), u"Nudge");
    EXPECT_EQ(keep->entries[0]->get_id(), cmd_nudge_up);
    EXPECT_TRUE(keep->entries[0]->get_command());

    v.view.put_entity(ctx::keys::host_entity, construct_entity<StringManager>());
    auto tape = undo::create_tape(v.view);
    undo::help::pack_and_pass_rsrc(v.view, reinterpret_cast<const WCHAR*>(19111), {}, tape);
    undo::help::pack_and_pass_rsrc(v.view, reinterpret_cast<const WCHAR*>(4), {}, tape);
    ASSERT_EQ(keep->entries.size(), 3u);
    EXPECT_EQ(std::u16string(keep->entries[1]->get_name()), u"Move");
    EXPECT_EQ(std::u16string(keep->entries[2]->get_name()), u"") << "an unknown id gives an empty name";
    EXPECT_EQ(keep->entries[2]->get_id(), -1);
    EXPECT_FALSE(keep->entries[2]->get_command());
    v.view.entity<I_selection>(ctx::keys::selection)->clear(v.view);
}

} // namespace
} // namespace qvo
