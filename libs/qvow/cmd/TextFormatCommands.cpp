/*
 * Formats the text of the selected objects as a whole and keeps the formats of the first one ready
 * for queries. The handler owns one shared state and four commands that point to it: execute goes
 * through the state to the text items inside an undo recording, while query reads what the last
 * refresh stored. A refresh follows each format change and each selection or document signal, so
 * queries do not have to parse rich text. For character, paragraph and case changes the text is
 * loaded into a helper, changed there and written back.
 */
#include "libs/qvow/cmd/TextFormatCommands.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"

#include <map>
#include <memory>
#include <vector>

namespace qvo {

namespace {

using namespace commands;

constexpr LONG kind_para = 1;
constexpr LONG kind_char = 2;
constexpr LONG kind_valign = 4;

// The text items of the selected objects, groups looked into, in selection order.
std::vector<TPtr<zoo::text::I_text_item>> selected_text(const ctx::c_ctx& c)
{
    // Built anew at each call, so it follows the current selection; without one the list is empty.
    std::vector<TPtr<zoo::text::I_text_item>> items;
    TPtr<I_objects> objects = selected_objects(c);
    for (LONG i = 0; objects && i < objects->count(); ++i) {
        TPtr<I_base_object> o = objects->at(c, static_cast<UINT32>(i));
        std::vector<TPtr<I_base_object>> leaves;
        // A group is replaced by the objects within it, so a text of the group object itself is
        // not looked for.
        if (TPtr<I_base_object_holder> holder = qvo::query<I_base_object_holder>(o)) {
            std::unique_ptr<object_iterator> it(iterate_deep(holder, true));
            for (; it && !it->is_done(); it->next())
                leaves.push_back(it->current());
        } else {
            leaves.push_back(o);
        }
        for (const auto& leaf : leaves)
            if (TPtr<I_the_object> shell = qvo::query<I_the_object>(leaf))
                if (auto item = qvo::query<zoo::text::I_text_item>(shell->find_decorator(c, u"text")))
                    items.push_back(item);
    }
    return items;
}

// The format state the four commands share: the first selected text object's formats.
class CMD_text_format_shared {
public:
    // The rich edit structures carry their own size, which tells the control which version it is
    // given; zero masks mean that no format is named yet.
    CMD_text_format_shared()
    {
        m_char = CHARFORMAT2W{};
        m_char.cbSize = sizeof m_char;
        m_para = PARAFORMAT2{};
        m_para.cbSize = sizeof m_para;
    }
    virtual ~CMD_text_format_shared() = default;

    virtual result32 apply_format(const ctx::c_ctx& c, LONG kind, void* data)
    {
        TPtr<rtf::I_helper> helper = rtf::create_helper(c);
        for (const auto& item : selected_text(c)) {
            // Vertical alignment belongs to the item and not to its rich text, so it needs no
            // helper and works even when none could be created.
            if (kind == kind_valign) {
                if (data)
                    item->set_valign(c, *static_cast<const INT*>(data));
                continue;
            }
            // Null data leaves the item as it is.
            if (!helper || !data)
                continue;
            // Text that was never formatted has no rich form, so the plain text is loaded instead
            // and the item gets rich text from here on. One helper serves the whole loop, since
            // each item loads its own text over the last.
            smart_pointer<arg::I_buff> rtf = item->get_rich_text(c);
            if (rtf)
                helper->set_rtf(rtf.get());
            else
                helper->set_text(item->get_plain_text(c).get());
            if (kind == kind_para)
                helper->set_para_format_all(static_cast<const PARAFORMAT2*>(data));
            else
                helper->set_char_format_all(static_cast<const CHARFORMAT2W*>(data));
            item->set_rich_text(c, helper->get_rtf());
        }
        return ok;
    }
    virtual bool is_valid(const ctx::c_ctx&) { return m_valid; }
    // Copies the stored format even when it is not valid, so the caller must look at the result
    // before using it. Null out just asks whether there is selected text.
    bool get(void* out, LONG kind)
    {
        if (out && kind == kind_para)
            *static_cast<PARAFORMAT2*>(out) = m_para;
        else if (out && kind == kind_char)
            *static_cast<CHARFORMAT2W*>(out) = m_char;
        else if (out && kind == kind_valign)
            *static_cast<INT*>(out) = m_valign;
        return m_valid;
    }
    // The refresh has to come second, so that the next query shows the new format and not the one
    // from before.
    result32 set(const ctx::c_ctx& c, LONG kind, void* data)
    {
        apply_format(c, kind, data);
        refresh(c);
        return ok;
    }
    virtual result32 change_case(const ctx::c_ctx& c, void* data)
    {
        TPtr<rtf::I_helper> helper = rtf::create_helper(c);
        if (!helper || !data)
            return ok;
        for (const auto& item : selected_text(c)) {
            smart_pointer<arg::I_buff> rtf = item->get_rich_text(c);
            if (rtf)
                helper->set_rtf(rtf.get());
            else
                helper->set_text(item->get_plain_text(c).get());
            // The data is an INT that picks the kind of change.
            helper->change_case_all(*static_cast<const INT*>(data));
            item->set_rich_text(c, helper->get_rtf());
        }
        return ok;
    }
    virtual void refresh(const ctx::c_ctx& c)
    {
        std::vector<TPtr<zoo::text::I_text_item>> items = selected_text(c);
        // Set before the helper is needed, so the commands are enabled by the mere presence of
        // text. Without text the old formats stay stored, but get answers false.
        m_valid = !items.empty();
        TPtr<rtf::I_helper> helper = rtf::create_helper(c);
        if (!m_valid || !helper)
            return;
        // A selection with mixed formats is described by its first text item; the others are not
        // compared.
        smart_pointer<arg::I_buff> rtf = items.front()->get_rich_text(c);
        if (rtf)
            helper->set_rtf(rtf.get());
        else
            helper->set_text(items.front()->get_plain_text(c).get());
        helper->get_para_format_all(&m_para);
        helper->get_char_format_all(&m_char);
        m_valign = items.front()->get_valign(c);
    }

    TPtr<rsrc::I_str> m_name;

private:
    bool m_valid = false;
    CHARFORMAT2W m_char;
    PARAFORMAT2 m_para;
    INT m_valign = 1;
};

class CMD_text_format_base : public CommandBase {
public:
    result32 final_construct(ctx::c_ctx, LONG id, CMD_text_format_shared* shared)
    {
        m_id = id;
        m_shared = shared;
        // Copied once, so the shared name must be set before the commands are created.
        m_name = shared->m_name;
        return ok;
    }

    bool query(ctx::c_ctx, void* data) override
    {
        switch (m_id) {
        case cmd_text_char_format: return m_shared->get(data, kind_char);
        case cmd_text_para_format: return m_shared->get(data, kind_para);
        case cmd_text_valign: return m_shared->get(data, kind_valign);
        // Change of case has no stored format to give back; can_execute is what ties it to
        // selected text.
        default: return true;
        }
    }
    // Reads the stored flag and not the selection, so the commands stay disabled until a first
    // refresh has found text.
    bool can_execute(ctx::c_ctx c, void*) override { return m_shared->is_valid(c); }

    result32 execute(ctx::c_ctx c, void* data) override
    {
        // Recording encloses the changes to every item, so one undo takes back the whole
        // selection.
        undo::help::record_on(c);
        result32 r = ok;
        switch (m_id) {
        case cmd_text_char_format: r = m_shared->set(c, kind_char, data); break;
        case cmd_text_para_format: r = m_shared->set(c, kind_para, data); break;
        case cmd_text_valign: r = m_shared->set(c, kind_valign, data); break;
        default: r = m_shared->change_case(c, data); break;
        }
        TPtr<undo::I_tape> tape = undo::help::record_off(c);
        undo::help::pack_and_pass(c, u"", TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)), tape);
        signals::fire_view_change(c);
        return r;
    }

private:
    // The handler outlives its commands.
    CMD_text_format_shared* m_shared = nullptr;
};

class HANDLER_text_format : public O_entity_root, public cmd::I_handler, public signals::I_listener {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<rsrc::I_str> name)
    {
        // Has to precede the loop, as each command takes its name from the shared state.
        m_shared.m_name = name;
        for (LONG id : {cmd_text_char_format, cmd_text_para_format, cmd_text_valign, cmd_text_change_case})
            m_commands[id] = create_entity<cmd::I_command, CMD_text_format_base>(c, id, &m_shared);
        // Without a bus the handler still works, but its state is then refreshed only by its own
        // format changes.
        if (TPtr<signals::I_bus> bus = c.entity<signals::I_bus>(ctx::keys::view_bus))
            bus->subscribe(c, TPtr<signals::I_listener>(static_cast<signals::I_listener*>(this)));
        return ok;
    }

    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        auto it = m_commands.find(id);
        return it == m_commands.end() ? TPtr<cmd::I_command>() : it->second;
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }

    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR) override
    {
        // Other signals are ignored, because a refresh walks the selection and loads the first
        // text.
        if (code == signals::code_change_sel_root || code == signals::code_doc_change)
            m_shared.refresh(c);
        return ok;
    }

private:
    // Declared before the commands that point to it, so it is destroyed after the map has let go
    // of them.
    CMD_text_format_shared m_shared;
    std::map<LONG, TPtr<cmd::I_command>> m_commands;
};

} // namespace

result32 setup_cmd_format_text(ctx::c_ctx ctx, rsrc::I_str* name)
{
    return setup_family<HANDLER_text_format>(ctx, TPtr<rsrc::I_str>(name));
}

} // namespace qvo
