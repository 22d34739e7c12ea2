#include "support/xmlbind/Sax.h"

#include "support/xmlbind/Catcher.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Limits.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/internal/Reader.h"
#include "support/xmlbind/internal/Tree.h"
#include "support/xmlbind/internal/Writer.h"

#include "platform/win/Utf.h"

#include <exception>
#include <optional>

namespace xmlbind::sax {
namespace {

using namespace impl;

thread_local std::string t_error;
thread_local save_counts t_counts;

std::string utf8(std::u16string_view text)
{
    return qvwin::ToUtf8(text);
}

TreeNode* parse(IOSCOPE* io, Source& source, const batch_hook* batch = nullptr)
{
    reader_options options;
    options.limits = default_parse_limits();
    options.io = io;
    options.batch = batch;
    return read_tree(io->ct_scope(), source, options, t_error);
}

TreeNode* parse(IOSCOPE* io, Stream& stream, const batch_hook* batch = nullptr)
{
    reader_options options;
    options.limits = default_parse_limits();
    options.io = io;
    options.batch = batch;
    return read_tree(io->ct_scope(), stream.content(), options, t_error);
}

// Whether the document element may be read into the root: a document element of another type
// (another vocabulary's part, say), one registered for another type or of a namespace nothing here
// knows is refused, not read as empty.
bool accepts(IOSCOPE* io, const A_node* tree, const A_CT_base* root)
{
    std::uint32_t registered = io->catcher() ? io->catcher()->find(tree->name().uri, tree->name().local) : 0;
    std::u16string uri(tree->name().uri);
    bool known = io->is_known_namespace(uri.c_str());
    if (registered ? !root->is_a(registered) : !known) {
        // Said in the user's words: the schema's type names mean nothing to them.
        t_error = "its content (a " + utf8(tree->name().local) + " element of " + utf8(tree->name().uri) +
                  ") is of a format this program does not read";
        return false;
    }
    return true;
}

// Reads the tree into the root with the handler of its type; false when an element failed.
bool read_into(IOSCOPE* io, IOCONTEXT* ctx, TreeNode* tree, A_CT_base* root)
{
    IOCONTEXT local;
    IOCONTEXT* c = ctx ? ctx : &local;
    std::uint32_t before = c->failures;
    A_IO_handler* h = io->create_handler(root->type_id(), nullptr);
    if (!h) {
        t_error = "no handler for the type of the root";
        return false;
    }
    link_element_node(tree, root);
    int result = h->read(c, tree, root);
    h->release();
    if (result != 0 || c->failures != before) {
        t_error = "an element could not be read";
        return false;
    }
    return true;
}

} // namespace

const std::string& last_error()
{
    return t_error;
}

bool load_element_here(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream, A_CT_base* root)
{
    t_error.clear();
    if (!io || !root)
        return false;
    TreeNode* tree = parse(io, stream);
    if (!tree || !accepts(io, tree, root))
        return false;
    return read_into(io, ctx, tree, root);
}

bool load_element_here(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream, A_CT_base* root, const batches& in_batches)
{
    StreamSource source(std::shared_ptr<Stream>(std::shared_ptr<Stream>(), &stream));
    return load_element_here(io, ctx, source, root, in_batches);
}

bool load_element_here(IOSCOPE* io, IOCONTEXT* ctx, Source& stream, A_CT_base* root, const batches& in_batches)
{
    t_error.clear();
    if (!io || !root || !in_batches.scope || !in_batches.take || !in_batches.size)
        return false;
    IOCONTEXT own;
    IOCONTEXT* c = ctx ? ctx : &own;
    IOSCOPE* batch_io = nullptr; // the scope of the batch being read
    std::exception_ptr thrown;
    std::string why; // a batch's own failure, which the reader's error would hide
    auto free_batch = [&] {
        if (batch_io)
            batch_io->destroy();
        batch_io = nullptr;
    };
    batch_hook hook;
    hook.local = in_batches.local;
    hook.size = in_batches.size;
    hook.begin = [&](TreeNode* head) {
        try {
            if (!accepts(io, head, root)) {
                why = t_error;
                return false;
            }
            A_CT_base* object = io->ct_scope()->create_object(root->type_id());
            if (!object)
                return false;
            (void)read_into(io, c, head, object);
            return !in_batches.begin || in_batches.begin(object);
        } catch (...) {
            thrown = std::current_exception();
            return false;
        }
    };
    hook.open = [&]() -> CTSCOPE* {
        free_batch();
        try {
            batch_io = in_batches.scope();
        } catch (...) {
            thrown = std::current_exception();
        }
        return batch_io ? batch_io->ct_scope() : nullptr;
    };
    hook.take = [&](TreeNode* batch) {
        bool ok = false;
        try {
            A_CT_base* object = batch_io->ct_scope()->create_object(in_batches.type_id);
            if (!object)
                why = "no type for the batches' element";
            else if (!read_into(batch_io, c, batch, object))
                why = t_error;
            // A batch with an element that failed is taken all the same, as a whole part's
            // elements are kept; the failure is reported at the end.
            ok = object && in_batches.take(object);
        } catch (...) {
            thrown = std::current_exception();
        }
        free_batch();
        return ok;
    };
    TreeNode* tree = parse(io, stream, &hook);
    free_batch();
    if (thrown)
        std::rethrow_exception(thrown);
    if (!tree || !accepts(io, tree, root)) {
        if (!why.empty())
            t_error = why;
        return false;
    }
    const std::uint32_t before = c->failures;
    bool read = read_into(io, c, tree, root);
    if (read && !why.empty())
        t_error = why;
    return read && why.empty() && c->failures == before;
}

A_CT_base* load_element(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream)
{
    t_error.clear();
    if (!io)
        return nullptr;
    TreeNode* tree = parse(io, stream);
    if (!tree)
        return nullptr;
    std::uint32_t id = io->catcher() ? io->catcher()->find(tree->name().uri, tree->name().local) : 0;
    A_CT_base* root = id ? io->ct_scope()->create_object(id) : nullptr;
    if (!root) {
        t_error = "no type is known for the document element {" + utf8(tree->name().uri) + "}" + utf8(tree->name().local);
        return nullptr;
    }
    return read_into(io, ctx, tree, root) ? root : nullptr;
}

bool save_element(IOSCOPE* io, IOCONTEXT* ctx, const qname* name, A_CT_base* root, Stream& stream)
{
    t_error.clear();
    if (!io || !root)
        return false;
    std::u16string_view uri, prefix, local;
    if (!name)
        name = root->info().name;
    if (name) {
        uri = name->uri;
        prefix = name->prefix;
        local = name->local;
    } else if (!io->catcher() || !io->catcher()->element_of(root->type_id(), uri, local)) {
        t_error = "the root has no element name";
        return false;
    }
    IOCONTEXT own;
    IOCONTEXT* c = ctx ? ctx : &own;
    const IOCONTEXT saved = *c;
    // The elements go out as the handlers make them; only where that cannot give the same bytes
    // is the part written again from a whole tree (the handlers write the same for the same objects).
    for (bool whole : {false, true}) {
        std::uint32_t before = c->failures;
        std::optional<Emitter> emitter;
        A_node* node;
        if (whole) {
            node = create_node(io, nullptr, uri, prefix, local);
        } else {
            emitter.emplace(io);
            node = emitter->root(uri, prefix, local);
        }
        A_IO_handler* h = io->create_handler(root->type_id(), nullptr);
        if (!h) {
            t_error = "no handler for the type of the root";
            return false;
        }
        int result = h->write(c, root, node);
        h->release();
        if (result != 0 || c->failures != before) {
            t_error = "an element could not be written";
            return false;
        }
        if (whole) {
            write_tree(io, static_cast<TreeNode*>(node), stream);
            ++t_counts.rebuilt;
            return true;
        }
        if (emitter->finish(stream)) {
            ++t_counts.streamed;
            return true;
        }
        *c = saved;
    }
    return false;
}

const save_counts& saves()
{
    return t_counts;
}

void append_escaped_text(std::string& out, std::u16string_view text, bool attribute)
{
    append_escaped(out, text, attribute);
}

A_node* load_node_tree(IOSCOPE* io, IOCONTEXT*, Stream& stream)
{
    t_error.clear();
    return io ? parse(io, stream) : nullptr;
}

A_node* vml_load_node_tree(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream)
{
    return load_node_tree(io, ctx, stream);
}

bool vml_save_node_tree(IOSCOPE* io, IOCONTEXT*, A_node* root, Stream& stream)
{
    t_error.clear();
    if (!io || !root || !root->is_output())
        return false;
    write_tree(io, static_cast<TreeNode*>(root), stream);
    return true;
}

} // namespace xmlbind::sax
