// Layouts: the holders of a view's layout areas.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo {

class I_layout_area;
class I_layout_area_site;
class I_layout_site;

class I_layout : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_layout, 0x10022);
    // The first area whose hit test accepts the point (view coordinates), or empty.
    virtual TPtr<I_layout_area> area_at(ctx::c_ctx c, const TDPoint<double>& p) = 0;
};

class I_layout_site : public I_layout {
public:
    QVO_INTERFACE_ID(I_layout_site, 0x10023);
    // Lays every area out again through the host and installs it; 0.
    virtual result32 install(ctx::c_ctx c) = 0;
    virtual result32 uninstall(ctx::c_ctx c) = 0;
    virtual result32 add_area(ctx::c_ctx c, TPtr<I_layout_area_site> area) = 0;
    virtual result32 remove_area(ctx::c_ctx c, TPtr<I_layout_area_site> area) = 0;
};

// The host's callback that binds an area to its root group and filter.
class I_document_layout : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_document_layout, 0x1001f);
    virtual result32 lay_out_area(ctx::c_ctx c, TPtr<I_layout_site> layout, TPtr<I_layout_area_site> area) = 0;
};

class I_sheet_layout : public I_layout_site {
public:
    // The visible rectangle is accepted and not used.
    virtual result32 set_view(ctx::c_ctx c, const TDPoint<double>& origin, double zoom, const TDRect<double>& visible) = 0;
    // Empty while there is no area.
    virtual TPtr<I_layout_area> main_area() = 0;
};

class I_chart_layout : public I_sheet_layout {
public:
    virtual result32 set_area_rects(ctx::c_ctx c, const TDRect<double>& view, const TDRect<double>& document) = 0;
};

// Stores the new layout under key 257 at level 6.
TPtr<I_layout> create_SheetLayout(ctx::c_ctx c, TPtr<I_document_layout> document_layout);

} // namespace qvo
