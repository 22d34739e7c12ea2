// Factories of the text renderer and the rich-text editor, also reached by name.
#pragma once

#include "libs/qvo/text/Renderer.h"

namespace qvo::arg {
class I_buff;
}

namespace qvo::text {

// The in-place rich-text editor of a text object.
class I_editor_x : public virtual I_entity {
public:
    ~I_editor_x() override;
    // 0 top, 1 middle, 2 bottom; other codes place the window as middle.
    virtual void set_valign(LONG code) = 0;
    virtual LONG get_valign() = 0;
    // rect in view coordinates; zoom per axis. failed when the window cannot be made.
    virtual result32 start_rtf(ctx::c_ctx ctx, const DRect& rect, const DPoint& zoom,
                               smart_pointer<arg::I_buff> rtf) = 0;
    virtual result32 start_text(ctx::c_ctx ctx, const DRect& rect, const DPoint& zoom,
                                smart_pointer<arg::I_buff> text) = 0;
    // The edited text as RTF; null before a start.
    virtual smart_pointer<arg::I_buff> get_rtf() = 0;
    // The edited plain text, zero-terminated.
    virtual smart_pointer<arg::I_buff> get_text() = 0;
    virtual bool is_modified() = 0;
};

// Empty when the text services cannot be created.
TPtr<I_renderer> create_renderer(ctx::c_ctx ctx);
// A renderer for the view (key 0x104 at the view level); failed when none can be made.
result32 setup_renderer(ctx::c_ctx ctx);
// Empty when the text services cannot be created.
TPtr<I_editor_x> create_editor(ctx::c_ctx ctx);

} // namespace qvo::text
