// The picture store over arbitrary bytes, with pictures inline and apart, and the metafile
// inflater with a stated size taken from the data.
#include "servers/pptconv/escher/BlipStore.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Shapes.h"

#include <cstddef>
#include <cstdint>

using namespace pptconv::escher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const BYTE> bytes(data, size);
    {
        ClipboardContext ctx;
        DrawingGroupContainer dgg(ctx);
        ctx.container = &dgg;
        ReadState state;
        EscherReader r(bytes, 0, state);
        BlipStore store;
        store.Read(r, ctx);
    }
    {
        PPTIOContext ctx(bytes);
        DrawingGroupContainer dgg(ctx);
        ctx.container = &dgg;
        ReadState state;
        EscherReader r(bytes, 0, state);
        BlipStore store;
        store.Read(r, ctx);
        for (LONG i = 0; i <= static_cast<LONG>(store.Count()) + 1; ++i)
            (void)store.GetImageId(i, ctx);
    }
    if (size >= 4) {
        bool ok = false;
        size_t stated = static_cast<size_t>(data[0] | data[1] << 8 | data[2] << 16);
        (void)BlipStore::Inflate(bytes.subspan(4), stated, ok);
    }
    return 0;
}
