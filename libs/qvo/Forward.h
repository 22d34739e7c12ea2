// Forward declarations of the drawing-object library's main types.
#pragma once

namespace qvo {
}
