// The body of the part fuzz targets: arbitrary bytes read as a part of one root type through the
// real scopes (unknown and open content through the catcher), written, and read once more. It
// must refuse or read, never crash.
#pragma once

#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oxparts_fuzz {

inline void read_write_read(const std::uint8_t* data, std::size_t size, std::uint32_t root_type)
{
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::Stream in(std::vector<std::uint8_t>(data, data + size));
    xmlbind::impl::A_CT_base* root = io->ct_scope()->create_object(root_type);
    if (root && xmlbind::sax::load_element_here(io, &ctx, in, root)) {
        xmlbind::Stream out;
        if (xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) {
            xmlbind::impl::IOSCOPE* again = msox::create_ioscope();
            xmlbind::Stream back(std::vector<std::uint8_t>(out.content().begin(), out.content().end()));
            xmlbind::impl::A_CT_base* second = again->ct_scope()->create_object(root_type);
            xmlbind::sax::load_element_here(again, nullptr, back, second);
            again->destroy();
        }
    }
    io->destroy();
}

} // namespace oxparts_fuzz
