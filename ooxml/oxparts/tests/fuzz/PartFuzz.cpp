// Feeds arbitrary bytes to the part reader of the real scopes: the document element picks its type
// through the catcher, the handlers read it, and what was read is written and read once more. It
// must refuse or read, never crash.
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::Stream in(std::vector<std::uint8_t>(data, data + size));
    if (xmlbind::impl::A_CT_base* root = xmlbind::sax::load_element(io, &ctx, in)) {
        xmlbind::Stream out;
        if (xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) {
            xmlbind::impl::IOSCOPE* again = msox::create_ioscope();
            xmlbind::Stream back(std::vector<std::uint8_t>(out.content().begin(), out.content().end()));
            xmlbind::sax::load_element(again, nullptr, back);
            again->destroy();
        }
    }
    io->destroy();
    return 0;
}
