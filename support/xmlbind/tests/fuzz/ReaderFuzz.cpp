// Feeds arbitrary bytes to the XML reader (markup compatibility and limits included) and reads the
// result into a generic element through the catcher: it must refuse or read, never crash. The
// children of a "list" element are also read in batches, kept as flat records where they can be
// and as nodes: both must give the same batches, outcome and reason.
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/tests/TestScopes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace xmlbind::impl;

std::string dump(const A_node* n, int depth = 0)
{
    std::string out(depth * 2, ' ');
    out.append(n->local_name().begin(), n->local_name().end());
    for (std::uint32_t i = 0; i < n->attributes().count(); ++i) {
        const A_attribute* a = n->attributes().item(i);
        out += " ";
        out.append(a->name().uri.begin(), a->name().uri.end());
        out += ":";
        out.append(a->name().local.begin(), a->name().local.end());
        out += "=";
        out.append(a->value().begin(), a->value().end());
    }
    out += " '";
    out.append(n->text_view().begin(), n->text_view().end());
    out += "' " + std::string(n->space().begin(), n->space().end()) + "\n";
    for (std::uint32_t i = 0; i < n->child_count(); ++i)
        out += dump(n->child(i), depth + 1);
    return out;
}

// The batches, the outcome and the reason of a read of the list's children in batches of two.
std::string in_batches(const uint8_t* data, size_t size, bool flat)
{
    auto* io = new xmlbind_test::TestIoScope();
    std::string out;
    xmlbind::sax::batches in;
    in.local = u"list";
    in.type_id = generic_element_id;
    in.size = 2;
    in.scope = [] { return new xmlbind_test::TestIoScope(); };
    in.take = [&out](A_CT_base* batch) {
        out += dump(static_cast<C_generic_element*>(batch)->source());
        return true;
    };
    if (flat) {
        in.plain = [](const A_node*) { return false; };
        in.plain_flat = [](const xmlbind::sax::flat_batch&) { return false; };
        in.take_plain = [](const A_node*) { return false; };
    }
    A_CT_base* root = io->ct_scope()->create_object(generic_element_id);
    xmlbind::Stream stream(std::vector<std::uint8_t>(data, data + size));
    const bool loaded = xmlbind::sax::load_element_here(io, nullptr, stream, root, in);
    out += loaded ? "loaded\n" : "failed: " + xmlbind::sax::last_error() + "\n";
    io->destroy();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (in_batches(data, size, false) != in_batches(data, size, true))
        std::abort();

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
