// The XML reader of the binding: bytes to a parsed tree in the scope's memory, with markup
// compatibility applied and every limit enforced.
#pragma once

#include "support/xmlbind/FlatBatch.h"
#include "support/xmlbind/Limits.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace xmlbind {
class Source;
}

namespace xmlbind::impl {

class CTSCOPE;
class IOSCOPE;
class TreeNode;

// One element under the document element whose children are handed over a batch at a time, so
// that their nodes never all exist at once (a sheet's rows). The batch's nodes live in a scope
// of their own, which open gives and the caller frees after take.
struct batch_hook {
    std::u16string_view local;  // in the document element's namespace
    std::uint32_t size = 1;     // children a batch
    std::uint32_t first = 0;    // children the first batch, each next twice as many up to size; 0: size
    // When the element starts: a node like the document element holding its children so far.
    std::function<bool(TreeNode* head)> begin;
    std::function<CTSCOPE*()> open;
    // A node like the element holding the batch's children, and the line it ends on; false stops
    // the read (with refused_batch(line) as its reason).
    std::function<bool(TreeNode* batch, int line)> take;
    // Optional: a batch whose children are all kept as flat records (see flat_batch) comes here
    // instead of take, with no nodes made for it; a child that cannot be kept so turns the
    // batch's records so far into the nodes the read would have made, and the batch goes to take.
    std::function<bool(std::unique_ptr<sax::flat_batch> batch, int line)> take_flat;
    // With take_flat: threads that parse the batches of a UTF-8 part side by side, each batch's
    // bytes (cut where its children start) on its own, handed over in order; from the first
    // batch that does not come out as flat records of the element's namespace alone, the part
    // is parsed on as without them (0: none).
    std::uint32_t workers = 0;
    std::u16string_view child; // the children's name as written, where the bytes are cut
};

// Batches parsed apart and handed over, in this process.
std::uint64_t batches_parsed_apart();

// Why a read stops when take refuses the batch ending on the line.
std::string refused_batch(int line);

struct reader_options {
    parse_limits limits;
    IOSCOPE* io = nullptr;  // its known namespaces are the understood ones; none: only the core set
    const batch_hook* batch = nullptr;
    // Set when given: whether the read stopped where its source failed (a source read ahead of
    // the parser may fail past bytes the parser refuses: the parser's refusal stands then).
    bool* source_failed = nullptr;
};

// The nodes of a flat batch, as the read would have made them: a node like the batches' element
// holding its children, in the scope their texts were read into (any thread).
TreeNode* flat_nodes(CTSCOPE* in, const sax::flat_batch& batch);

// Sets up the parser's shared state; called on a thread before it starts others that read.
void prepare_reading_threads();

// The document element, or null with the reason in error.
TreeNode* read_tree(CTSCOPE* scope, std::span<const std::uint8_t> bytes, const reader_options& options,
                    std::string& error);
// The same over a source's slices: no more than a slice of the part is held at once. A source
// that fails fails the read with its reason.
TreeNode* read_tree(CTSCOPE* scope, Source& source, const reader_options& options, std::string& error);

} // namespace xmlbind::impl
