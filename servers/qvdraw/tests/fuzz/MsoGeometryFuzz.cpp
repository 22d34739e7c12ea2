// The MS-ODRAW geometry decoder over arbitrary bytes: a 16-bit vertex count, then the vertices,
// then the segment entries; decoded, encoded again and freed.
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/paths/MsoGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t vertices = size_t(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    if (vertices * 4 > size)
        vertices = size / 4;
    const size_t rest = size - vertices * 4;
    std::vector<qvdraw::SSubpath*> out;
    qvdraw::DecodeMsoGeometry(LONG(vertices), data, LONG(rest / 2), data + vertices * 4, out);
    BYTE* v = nullptr;
    BYTE* s = nullptr;
    if (qvdraw::EncodeMsoGeometry(out, 0, 0, &v, &s)) {
        CoTaskMemFree(v);
        CoTaskMemFree(s);
    }
    qvdraw::ClearSubpaths(out);
    return 0;
}
