// The commands that act on the open rich-text editor while a text is edited in place.
#include "libs/qvow/text/TextFactories.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/objects/OleItem.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"

#include <cstring>
#include <map>

namespace qvo::text {

namespace {

// An id added here also needs an entry in HANDLER_edit's list, or no command is created for it,
// and a case in CMD_base::execute, or running it returns failed.
constexpr LONG cmd_char = 0xA0007;
constexpr LONG cmd_para = 0xA0008;
constexpr LONG cmd_paste = 0xA001F;
constexpr LONG cmd_paste_special = 0xA002B;
constexpr LONG cmd_copy = 0xA0020;
constexpr LONG cmd_cut = 0xA0021;
constexpr LONG cmd_undo = 0xA0022;
constexpr LONG cmd_redo = 0xA0023;
constexpr LONG cmd_valign = 0xA002C;
constexpr LONG cmd_change_case = 0xA002F;
// A paste special the user cancelled.
constexpr result32 cancelled{2};

// The data of the paste commands: two pointer-sized words, the second the data object
// (null: the clipboard).
IDataObject* data_object(void* data)
{
    if (!data)
        return nullptr;
    IDataObject* words[2] = {};
    // Both words are read, so a non-null data must point to at least two pointers' worth of
    // memory, 16 bytes on 64-bit. The copy makes no demand on its alignment.
    std::memcpy(words, data, sizeof words);
    return words[1];
}

// The formats offered by paste special, built once.
const clipboard::paste_entry* paste_entries()
{
    // The rich text format has no fixed number; it is registered at run time, on the first call.
    // The order here is the one passed to the dialog.
    static const clipboard::paste_entry entries[] = {
        {{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"Rich Text Format")), nullptr, DVASPECT_CONTENT, -1,
          TYMED_HGLOBAL},
         14966, 0, 0, 0},
        {{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, 15004, 0, 0, 0},
        {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, 14970, 0, 0, 0},
    };
    return entries;
}

// One class serves all the editor commands, and the id stored at construction selects the
// behaviour in each switch. What data points to depends on the id: a format structure, an INT, or
// the two words of the paste commands.
class CMD_base : public O_entity_root, public cmd::I_command {
public:
    result32 final_construct(ctx::c_ctx, LONG id, I_editor_x* editor)
    {
        m_id = id;
        m_editor = editor;
        return ok;
    }
    LONG id() override { return m_id; }
    LONG reserved() override { return 0; }

    // For alignment and change of case a null data does nothing and still returns ok. The
    // clipboard and undo commands pass on the editor's own result.
    result32 execute(ctx::c_ctx c, void* data) override
    {
        switch (m_id) {
        case cmd_char: m_editor->set_char_format(c, static_cast<const CHARFORMAT2W*>(data)); return ok;
        case cmd_para: m_editor->set_para_format(c, static_cast<const PARAFORMAT2*>(data)); return ok;
        case cmd_paste: return m_editor->paste(c, data_object(data), 0);
        case cmd_paste_special: return paste_special(c, data_object(data));
        case cmd_copy: return m_editor->copy(c);
        case cmd_cut: return m_editor->cut(c);
        case cmd_undo: return m_editor->undo(c);
        case cmd_redo: return m_editor->redo(c);
        case cmd_valign:
            if (data)
                m_editor->set_valign(c, *static_cast<const INT*>(data));
            return ok;
        case cmd_change_case:
            if (data)
                m_editor->change_case(c, *static_cast<const INT*>(data));
            return ok;
        default: return failed;
        }
    }
    // For formats and alignment this writes the current state into the caller's data and returns
    // true. For the other ids nothing is written, and the answer is whether the command can run
    // now.
    bool query(ctx::c_ctx c, void* data) override
    {
        switch (m_id) {
        case cmd_char: m_editor->get_char_format(c, static_cast<CHARFORMAT2W*>(data)); return true;
        case cmd_para: m_editor->get_para_format(c, static_cast<PARAFORMAT2*>(data)); return true;
        case cmd_valign:
            if (data)
                *static_cast<INT*>(data) = m_editor->get_valign(c);
            return true;
        default: return can_execute(c, data);
        }
    }
    // Only the clipboard commands depend on the editor's state: pasting on the data offered, copy
    // and cut on a selection. Undo and redo report true even if there is nothing to undo.
    bool can_execute(ctx::c_ctx c, void* data) override
    {
        switch (m_id) {
        case cmd_paste:
        case cmd_paste_special: return m_editor->can_paste(c, data_object(data), 0);
        case cmd_copy:
        case cmd_cut: return m_editor->has_selection(c);
        default: return true;
        }
    }

private:
    // Without a dialog factory a plain paste; a cancelled dialog pastes nothing.
    result32 paste_special(const ctx::c_ctx& c, IDataObject* data)
    {
        // The dialog is looked up by name in the context, so the editor also works where none has
        // been registered.
        auto* create = late_bind_as<clipboard::create_paste_special_dialog_fn>(c, names::create_paste_special_dialog);
        if (!create) {
            m_editor->paste(c, data, 0);
            return ok;
        }
        // The count must match the number of entries in paste_entries; a new format there means
        // changing the 3 here.
        TPtr<clipboard::I_paste_special_dialog> dialog = create(c, paste_entries(), 3);
        clipboard::paste_entry chosen{};
        // The order matters: the selection is read only after the dialog has been confirmed. A
        // dialog that could not be created counts as cancelled too.
        if (!dialog || !dialog->do_modal(c) || !dialog->selection(&chosen))
            return cancelled;
        // Passes the chosen clipboard format on to the editor, where the plain paste gives 0 to
        // ask for none in particular.
        m_editor->paste(c, data, chosen.format.cfFormat);
        return ok;
    }

    LONG m_id = 0;
    // The editor owns its handler and so these commands: no counted link back.
    I_editor_x* m_editor = nullptr;
};

// Creates every command up front and hands out the same objects on each request. They all keep a
// plain pointer to the editor, so a command someone still holds must not be run once the editor is
// gone.
class HANDLER_edit : public O_entity_root, public cmd::I_handler {
public:
    result32 final_construct(ctx::c_ctx c, I_editor_x* editor)
    {
        for (LONG id : {cmd_char, cmd_para, cmd_paste, cmd_paste_special, cmd_copy, cmd_cut, cmd_undo, cmd_redo,
                        cmd_valign, cmd_change_case})
            m_commands[id] = create_entity<cmd::I_command, CMD_base>(c, id, editor);
        return ok;
    }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        // Uses find because operator[] would add an empty entry for each unknown id. Such ids get
        // an empty pointer.
        auto it = m_commands.find(id);
        return it == m_commands.end() ? TPtr<cmd::I_command>() : it->second;
    }
    // No input event maps to a command here; these commands are reached by id alone.
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }

private:
    std::map<LONG, TPtr<cmd::I_command>> m_commands;
};

} // namespace

// Without an editor there is no handler at all, since the commands use their editor pointer
// without checking it.
TPtr<cmd::I_handler> create_edit_handler(ctx::c_ctx ctx, I_editor_x* editor)
{
    if (!editor)
        return {};
    return create_entity<cmd::I_handler, HANDLER_edit>(ctx, editor);
}

} // namespace qvo::text
