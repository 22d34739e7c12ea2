// Shape definitions from the geometry properties of binary drawings (MS-ODRAW).
#pragma once

#include "servers/qvdraw/preset-engine/Factory.h"

namespace qvo::shp::imp {

struct binary_geometry {
    INT32 left = 0;
    INT32 top = 0;
    INT32 right = 21600;
    INT32 bottom = 21600;
    ref<arg::I_buff> vertices;
    ref<arg::I_buff> segments;
    ref<arg::I_buff> sites; // may be empty
};

// Empty when the blocks are inconsistent (segments wanting more vertices than there are,
// element sizes other than the formats', blocks shorter than their headers say).
TPtr<I_ideal> import_binary_geometry(const binary_geometry& geometry);

} // namespace qvo::shp::imp
