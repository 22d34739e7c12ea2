// Custom geometry from arbitrary geometry properties: records of (16-bit id, 16-bit length,
// bytes) fill ids 320 to 326 and 337 (simple values from four bytes, blocks as given); the shape
// is then built through the older engine's definition and drawn.
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/autoshape/Strategy.h"
#include "servers/qvdraw/preset-engine/BinaryGeometry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qvo::shp::imp;
    binary_geometry g;
    size_t at = 0;
    while (at + 4 <= size) {
        const unsigned id = 320 + (data[at] % 18);
        const size_t len = size_t(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        if (len > size - at)
            break;
        const uint8_t* body = data + at;
        at += len;
        INT32 value = 0;
        if (len >= 4)
            std::memcpy(&value, body, 4);
        switch (id) {
        case 320: g.left = value; break;
        case 321: g.top = value; break;
        case 322: g.right = value; break;
        case 323: g.bottom = value; break;
        case 325: g.vertices = create_owned_buff(body, UINT32(len)); break;
        case 326: g.segments = create_owned_buff(body, UINT32(len)); break;
        case 337: g.sites = create_owned_buff(body, UINT32(len)); break;
        default: break;
        }
    }
    if (!g.vertices || !g.segments)
        return 0;
    qvo::TPtr<qvo::shp::I_ideal> ideal = import_binary_geometry(g);
    auto strategy = qvdraw::CreateLegacyStrategy(ideal);
    if (!strategy)
        return 0;
    strategy->SetBox({0, 0, 200, 100});
    strategy->SetBox({200, 100, 0, 0});
    for (LONG i = 0; i < strategy->GetSiteCount() && i < 64; ++i)
        strategy->GetSite(i);
    for (LONG i = 0; i < strategy->GetHandleCount() && i < 16; ++i)
        strategy->SetHandle(strategy->GetHandle(i), i);
    qvdraw::DrawingPathDataBuilder builder;
    strategy->WritePathData(builder);
    CoTaskMemFree(builder.Finish());
    return 0;
}
