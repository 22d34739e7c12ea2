// Binary drawing geometry: the input is cut into the vertex, segment and site blocks (the
// first three bytes give their shares), imported, and the result drawn into a null tape.
#include "servers/qvdraw/preset-engine/BinaryGeometry.h"
#include "servers/qvdraw/tests/fuzz/FuzzSupport.h"

#include <cstdint>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t a = data[0], b = data[1];
    const bool with_sites = data[2] & 1;
    data += 3;
    size -= 3;
    const size_t nv = std::min(a * 4, size);
    const size_t ns = std::min(b * 2, size - nv);
    binary_geometry g;
    g.left = size ? INT32(data[0]) - 100 : 0;
    g.vertices = create_owned_buff(data, UINT32(nv));
    g.segments = create_owned_buff(data + nv, UINT32(ns));
    if (with_sites)
        g.sites = create_owned_buff(data + nv + ns, UINT32(size - nv - ns));
    TPtr<I_ideal> d = import_binary_geometry(g);
    if (!d)
        return 0;
    qvdraw_fuzz::NullShpTape tape;
    d->draw({0, 0, 300, 200}, &tape);
    for (INT32 i = 0; i < d->site_count(); ++i)
        d->site_position(i);
    return 0;
}
