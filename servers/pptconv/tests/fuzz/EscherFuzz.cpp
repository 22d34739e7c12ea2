// Drawing records over arbitrary bytes: the drawing group container (property table, colours,
// clusters) then drawing containers, read without a host and written back.
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <cstddef>
#include <cstdint>

using namespace pptconv::escher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClipboardContext ctx;
    DrawingGroupContainer dgg(ctx);
    ctx.container = &dgg;
    ReadState state;
    EscherReader r(std::span<const BYTE>(data, size), 0, state);
    dgg.Read(r);
    std::vector<std::unique_ptr<DrawingContainer>> drawings;
    while (!r.AtEnd()) {
        auto d = std::make_unique<DrawingContainer>(ctx);
        if (!d->Read(r))
            break;
        drawings.push_back(std::move(d));
    }
    pptconv::RecordOutStream out;
    dgg.Write(out);
    for (const auto& d : drawings)
        d->Write(out);
    for (const Property& p : dgg.opt.Entries())
        if (p.IsComplex())
            (void)PropertyTable::View(p.data);
    return 0;
}
