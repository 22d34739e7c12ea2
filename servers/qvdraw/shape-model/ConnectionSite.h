// A point where connectors attach, with an optional direction angle.
#pragma once

#include "servers/qvdraw/shape-model/PointRect.h"

namespace qvo::shapes {

// The angle may be empty (then the site's angle is 0).
TPtr<I_entity> create_connection_site(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_value> angle);

} // namespace qvo::shapes
