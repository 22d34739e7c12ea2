// The content handle of the text and text-art kinds: the mouse, dragging and the in-place
// editor.
#pragma once

#include "libs/qvow/zoo/TextItem.h"

#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo::zoo::text {

// What the content asks of its master decorator beyond the text face.
class I_text_master : public virtual I_text_item {
public:
    // Hides (or shows again) the stored text under the editor; text art shows it always.
    virtual void set_being_edited(ctx::c_ctx ctx, bool on) = 0;
    // Text art edits plain text, without alignment or undo.
    virtual bool is_text_art() = 0;
    // The editor's rectangle in the object's coordinates; empty when not attached.
    virtual bool edit_rect(ctx::c_ctx ctx, DRect& rect) = 0;
};

// Empty when the site or the master is empty.
TPtr<I_content_handle> create_content(ctx::c_ctx ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master);

} // namespace qvo::zoo::text
