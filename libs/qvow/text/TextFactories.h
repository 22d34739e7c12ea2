// Factories of the text renderer and the rich-text editor, also reached by name.
#pragma once

#include "libs/qvo/text/Renderer.h"

struct CHARFORMAT2W;
struct PARAFORMAT2;
struct IDataObject;

namespace qvo::arg {
class I_buff;
}

namespace qvo::cmd {
class I_handler;
}

namespace qvo::text {

// The in-place rich-text editor of a text object: a child window of the canvas (key 0x8051)
// over the object, hosting windowless text services.
class I_editor_x : public virtual I_entity {
public:
    ~I_editor_x() override;
    // The text captured when the window closed; null when no window was open. Closing also
    // takes the editor's command handler off the command manager.
    virtual smart_pointer<arg::I_buff> end_text(ctx::c_ctx ctx) = 0;
    virtual smart_pointer<arg::I_buff> end_rtf(ctx::c_ctx ctx) = 0;
    // rect in device units (any orientation); scale in device units per point. false when
    // the window cannot be made (the text stays loaded).
    virtual bool begin_text(ctx::c_ctx ctx, const DRect& rect, double scale, const arg::I_buff* text) = 0;
    virtual bool begin_rtf(ctx::c_ctx ctx, const DRect& rect, double scale, const arg::I_buff* rtf) = 0;
    // Changed since the window opened.
    virtual bool is_modified(ctx::c_ctx ctx) = 0;
    // 0 top, 1 middle, 2 bottom; an open window moves at once.
    virtual void set_valign(ctx::c_ctx ctx, LONG code) = 0;
    virtual LONG get_valign(ctx::c_ctx ctx) = 0;
    virtual smart_pointer<arg::I_buff> get_rtf(ctx::c_ctx ctx) = 0;
    virtual smart_pointer<arg::I_buff> get_text(ctx::c_ctx ctx) = 0;
    virtual void get_para_format(ctx::c_ctx ctx, PARAFORMAT2* pf) = 0;
    virtual void set_para_format(ctx::c_ctx ctx, const PARAFORMAT2* pf) = 0;
    virtual void get_char_format(ctx::c_ctx ctx, CHARFORMAT2W* cf) = 0;
    virtual void set_char_format(ctx::c_ctx ctx, const CHARFORMAT2W* cf) = 0;
    virtual bool can_undo(ctx::c_ctx ctx) = 0;
    virtual result32 undo(ctx::c_ctx ctx) = 0;
    virtual result32 redo(ctx::c_ctx ctx) = 0;
    // 0 lower, 1 upper, 2 title, 4 sentence, 5 toggle.
    virtual void change_case(ctx::c_ctx ctx, LONG type) = 0;
    // A null data object stands for the clipboard; clipboard format 0 lets the services choose.
    virtual bool can_paste(ctx::c_ctx ctx, IDataObject* data, WORD format) = 0;
    virtual bool has_selection(ctx::c_ctx ctx) = 0;
    virtual result32 paste(ctx::c_ctx ctx, IDataObject* data, WORD format) = 0;
    virtual result32 copy(ctx::c_ctx ctx) = 0;
    virtual result32 cut(ctx::c_ctx ctx) = 0;
    // The editing window; null while closed.
    virtual HWND window() = 0;
};

// Empty when the text services cannot be created.
TPtr<I_renderer> create_renderer(ctx::c_ctx ctx);
// A renderer for the view (key 0x104 at the view level); failed when none can be made.
result32 setup_renderer(ctx::c_ctx ctx);
// Empty when the text services cannot be created.
TPtr<I_editor_x> create_editor(ctx::c_ctx ctx);
// The editor's command handler (character and paragraph format, clipboard, undo, alignment,
// case). The commands reach the editor without a counted reference: the editor owns them.
TPtr<cmd::I_handler> create_edit_handler(ctx::c_ctx ctx, I_editor_x* editor);

} // namespace qvo::text
