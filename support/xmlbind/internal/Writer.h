// Serialises output elements as a UTF-8 XML document: a whole tree, or elements as they are made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xmlbind {
class Stream;
}

namespace xmlbind::impl {

class IOSCOPE;
class OutNode;
class TreeNode;

// Writes the declaration and the tree. Prefixes of namespaces the io scope knows a customary prefix
// for are replaced by it, except on nodes written verbatim; every prefix is declared where needed.
void write_tree(IOSCOPE* io, const TreeNode* root, Stream& out);

// Escaping of text and attribute values; characters XML 1.0 cannot hold are left out.
void append_escaped(std::string& out, std::u16string_view text, bool attribute);

// Writes the same bytes as write_tree without the tree: each element's start tag goes out once its
// attributes are in (when its first child is made, or when it ends), its children as they come, and
// an element's node is reused once a later sibling or an ancestor's later child is made. The
// namespaces the whole tree uses are declared on the document element, so that element's start tag
// is put in front when the output is complete.
//
// Where the handlers do what only a whole tree could write the same (an attribute that needs a
// declaration or replaces one after the start tag is out, text after children, a change to an
// element that has ended, or a namespace declared on the document element after an element chose
// its prefix without it), the emitter gives up: finish answers false and the caller writes a whole
// tree instead. Nothing reaches the stream before finish.
class Emitter {
public:
    explicit Emitter(IOSCOPE* io);
    ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // The document element, made once.
    OutNode* root(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local);
    // Ends every open element and writes the document; false when the emitter gave up.
    bool finish(Stream& out);
    bool gave_up() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace xmlbind::impl
