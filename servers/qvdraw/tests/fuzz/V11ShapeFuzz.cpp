// Version-11 definitions: the block grammar with its inner grammars, then a draw into a null
// tape at three frames with every handle and site asked.
#include "servers/qvdraw/preset-engine/V11Shape.h"
#include "servers/qvdraw/tests/fuzz/FuzzSupport.h"

#include <cstdint>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPtr<I_ideal> d;
    try {
        d = v11::parse_shape(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const parse_exception&) {
        return 0;
    }
    qvdraw_fuzz::NullShpTape tape;
    for (TDRect<double> frame : {TDRect<double>{0, 0, 21600, 21600}, {0, 0, 200, 100}, {0, 0, 0, 50}}) {
        d->draw(frame, &tape);
        for (INT32 i = 0; i < d->handle_count(); ++i)
            d->set_handle_position(i, d->handle_position(i));
        for (INT32 i = 0; i < d->site_count(); ++i)
            d->site_position(i);
    }
    return 0;
}
