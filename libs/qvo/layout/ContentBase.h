// The base of content handles: the link to the tracker and the master, and the shared work
// of hit tests, hover highlight, repaint and click selection.
#pragma once

#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo {

class I_trackable;
class I_anchor;

class IMP_content_base {
public:
    struct IMPL;

protected:
    IMP_content_base();
    ~IMP_content_base();
    IMP_content_base(const IMP_content_base&) = delete;
    IMP_content_base& operator=(const IMP_content_base&) = delete;

    // -1 (nothing stored) when either pointer is empty.
    result32 imp_final_construct(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master);
    // Empty before the final construction.
    TPtr<I_track_handle_site> imp_tracker() const;
    TPtr<I_entity> tracker_obj() const;
    TPtr<I_entity> imp_master() const;
    TPtr<I_trackable> imp_object(ctx::c_ctx c) const;
    // Empty for an object without anchor.
    TPtr<I_anchor> imp_anchor(ctx::c_ctx c) const;
    TPtr<I_layout_area> imp_layout_area(ctx::c_ctx c) const;
    // False for a master without hit test.
    bool imp_is_hit(ctx::c_ctx c, const TDPoint<double>& p) const;
    TDRect<double> imp_get_aabounds(ctx::c_ctx c) const;
    // The anchor rectangle in the area's view coordinates.
    TDRect<double> imp_get_rect(ctx::c_ctx c) const;
    // Repaints the object's turned bounds widened by 40 units.
    result32 imp_fire_view_change(ctx::c_ctx c);
    result32 imp_create_hint(ctx::c_ctx c);
    result32 imp_destroy_hint(ctx::c_ctx c);
    // Click selection: Control adds, or marks a member of a multiple selection for
    // deselection on release (key 118); without Control the item becomes the selection.
    result32 imp_update_selection_on_click(ctx::c_ctx c);
    LONG imp_cmd_activate() const;
    void imp_cmd_activate(LONG id);

private:
    IMPL* m_impl;
};

} // namespace qvo
