#include "libs/image/Image.h"

namespace image_detail {

void ReleaseGdiObjects(HPALETTE, HBITMAP)
{
}

} // namespace image_detail
