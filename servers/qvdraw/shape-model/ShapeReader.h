// Reads one DrawingML preset definition element (a preset shape or a text warp).
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "servers/qvdraw/shape-model/Dom.h"
#include "servers/qvdraw/shape-model/PointRect.h"

#include <string>

namespace qvo::shapes {

// The parts of one definition as the reader hands them over.
struct IDEAL_parts {
    static constexpr INT32 max_handles = 10;
    static constexpr INT32 max_sites = 20;

    TPtr<I_values> values;
    TPtr<I_names> names;
    INT32 handle_count = 0;
    TPtr<I_adjh> handles[max_handles];
    INT32 site_count = 0;
    TPtr<I_connection_site> sites[max_sites];
    TPtr<I_path_list> paths;
    std::u16string name;
    TPtr<C_rect> text_rect;
};

namespace xml {

// Fails (record unchanged) when the element cannot be read; more than 10 handles or 20 sites
// keep the first 10 and 20.
result32 read_definition(const ctx::c_ctx& context, TPtr<qvo::xml::dom::I_node> element, IDEAL_parts& record);

// Fill mode of a path's "fill" text (4, "norm", for any other text).
INT32 fill_mode_of(std::u16string_view text);
// 1 to 6 for "moveTo" to "close", -1 for any other name.
INT32 path_command_of(std::u16string_view name);

} // namespace xml
} // namespace qvo::shapes
