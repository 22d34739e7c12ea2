// Pictures from the clipboard or a file into the shared image pool, with a display size.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/core/Result.h"

#include <string>

namespace qvo {

// id: the pool's image id (0 none); size: its pixels, reduced to fit half the screen.
// failed without an image pool or when the paste fails (id 0, size untouched).
result32 paste_image(LONG unused, WORD format, LONG& id, TDPoint<double>& size);
// failed without an image pool; ok otherwise, with id 0 when the file is not a picture.
result32 load_image(const std::u16string& path, LONG unused, LONG& id, TDPoint<double>& size);
// Whether the clipboard holds a picture in one of the formats paste_image reads.
bool check_is_image_avail_in_clipboard();

} // namespace qvo
