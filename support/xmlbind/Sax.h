// Loading a part into a tree of data objects and saving one back, through the handlers of an io scope.
#pragma once

#include "support/xmlbind/FlatBatch.h"
#include "support/xmlbind/Scopes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xmlbind {
class Source;
class Stream;
}

namespace xmlbind::impl {
class A_CT_base;
class A_node;
struct qname;
}

namespace xmlbind::sax {

// Reads the stream's XML into the root the caller made by type id. False when the XML is not
// well-formed or refused (DOCTYPE, limits, an unsupported encoding, markup that must be understood),
// when the document element is not the root's element, or when an element failed to read; what was
// read stays in the root. The parsed tree stays linked to the objects for the scope's life.
bool load_element_here(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream, impl::A_CT_base* root);

// A part one of whose elements holds very many children (a sheet's rows), read so that only one
// batch of them is in memory at a time: each batch is read into an object of its own scope,
// handed to take and freed; the element itself stays in the root without those children.
struct batches {
    std::u16string_view local;   // an element under the document element, in its namespace
    std::uint32_t type_id = 0;   // the element's type
    std::uint32_t size = 256;    // children a batch
    // Children the first batch, each next twice as many up to size (0: size): with ahead, the
    // calling thread starts on a small first batch while the reading threads go on.
    std::uint32_t first = 0;
    // Batches read ahead: with more than 0, the part is parsed on a thread of its own and each
    // batch read into its objects on another, up to this many waiting, while take runs on the
    // calling thread (begin too, the reading threads waiting). take must then use neither the io
    // scope of the load nor what the source reads from; scope is called and batch scopes
    // destroyed on the parsing thread. The calls of begin and take, the batches and the outcome are those of
    // a read on one thread, which is also what a thread that cannot be made gives.
    std::uint32_t ahead = 0;
    // When the element starts: the document element read up to it, an object of the root's type.
    std::function<bool(impl::A_CT_base* head)> begin;
    // A fresh io scope for a batch (destroyed once the batch is taken).
    std::function<impl::IOSCOPE*()> scope;
    // The batch: an object of type_id holding its children, in the batch's scope; false stops the
    // read. An exception from begin or take ends the read and reaches the caller.
    std::function<bool(impl::A_CT_base* batch)> take;
    // Optional, both or neither: plain says of a batch's parsed element (holding its children)
    // whether the caller reads it as those nodes, without data objects (content simple enough
    // that the objects would add nothing); it runs where batches are read into objects, so it
    // only looks at the nodes. A batch it takes goes to take_plain instead of take, in the same
    // order and on the same thread; the other batches are read into objects as before.
    std::function<bool(const impl::A_node* batch)> plain;
    std::function<bool(const impl::A_node* batch)> take_plain;
    // Optional, with plain and take_plain: the batch's children are kept as flat records where
    // they can be (see flat_batch), and a batch of only such children is judged by plain_flat
    // instead, where batches are read into objects. One it takes goes to take_plain with null
    // nodes; the others are made into the nodes a read without it makes, and go on as any batch.
    std::function<bool(const flat_batch& batch)> plain_flat;
    // Optional, with plain_flat and ahead: the children's name as written (unprefixed), so that
    // on a machine with processors to spare a UTF-8 part's batches may be parsed side by side,
    // cut where their children start; the read comes out as without it.
    std::u16string_view children;
};
// As load_element_here; the batches taken before a failure stay taken.
bool load_element_here(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream, impl::A_CT_base* root,
                       const batches& in_batches);
// The same over a source's slices, so that the part's bytes never all exist at once either; a
// source that fails (a damaged or too large part) fails the read with its reason.
bool load_element_here(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Source& source, impl::A_CT_base* root,
                       const batches& in_batches);
// Loads in batches with ahead then stay on the calling thread, as when no thread can be made.
void set_thread_failure_for_testing(bool fail);
// Threads that parse a read ahead's batches apart (see batch_hook::workers), whatever the
// processors; -1: as many as the processors make worth it.
void set_split_workers_for_testing(int workers);
// Batches parsed side by side and handed over so far, in this process.
std::uint64_t batches_parsed_apart_for_testing();
// Reads the stream and makes the root from the document element's name; null on failure.
impl::A_CT_base* load_element(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream);
// Writes the tree as an XML document under the root's element name (or the name given).
bool save_element(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, const impl::qname* name, impl::A_CT_base* root,
                  Stream& stream);

// How this thread's saves were written: as the handlers made the elements, or (where only a whole
// tree gives the same bytes) again from a whole tree.
struct save_counts {
    std::uint64_t streamed = 0;
    std::uint64_t rebuilt = 0;
};
const save_counts& saves();

// Text or an attribute value appended as the writer escapes it (as UTF-8; characters XML 1.0
// cannot hold are left out), for callers that write a large, regular element's content
// themselves.
void append_escaped_text(std::string& out, std::u16string_view text, bool attribute = false);

// The parsed tree without data objects; null on failure.
impl::A_node* load_node_tree(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream);
// The same for VML parts (no leniency: a part that is not well-formed is refused like any other).
impl::A_node* vml_load_node_tree(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream);
bool vml_save_node_tree(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, impl::A_node* root, Stream& stream);

// Why the last load on this thread failed (empty after a success).
const std::string& last_error();
// Whether the last load on this thread stopped where its source failed (a source may have been
// read past bytes the parser refused, and failed there: the refusal is the load's outcome then).
bool last_source_failed();

} // namespace xmlbind::sax
