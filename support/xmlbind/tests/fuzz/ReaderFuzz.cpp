// Feeds arbitrary bytes to the XML reader (markup compatibility and limits included) and reads the
// result into a generic element through the catcher: it must refuse or read, never crash.
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/tests/TestScopes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* io = new xmlbind_test::TestIoScope();
    xmlbind::Stream stream(std::vector<std::uint8_t>(data, data + size));
    if (xmlbind::impl::A_node* tree = xmlbind::sax::load_node_tree(io, nullptr, stream)) {
        xmlbind::impl::IOCONTEXT ctx;
        if (xmlbind::impl::A_CT_base* object = io->catch_element(&ctx, tree, nullptr)) {
            xmlbind::Stream out;
            xmlbind::sax::save_element(io, &ctx, &tree->name(), object, out);
        }
    }
    xmlbind::Stream vml(std::vector<std::uint8_t>(data, data + size));
    xmlbind::sax::vml_load_node_tree(io, nullptr, vml);
    io->destroy();
    return 0;
}
