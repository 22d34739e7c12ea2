// Element nodes: the parsed elements a handler reads and the output elements it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xmlbind::impl {

class A_CT_base;
struct A_CT_info;
class IOSCOPE;

// Equality of names and URIs: the binding compares names for every element and attribute, most
// of them a few units long (an attribute is matched against each of its type's names in turn),
// so short ones compare in line, from the first unit, and only long ones (URIs) call memcmp.
inline bool same_text(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char16_t* p = a.data();
    const char16_t* q = b.data();
    if (p == q)
        return true;
    if (n > 16)
        return __builtin_memcmp(p, q, n * sizeof(char16_t)) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// A qualified name, interned by the complex-type scope: its views stay valid for the scope's life.
struct qname {
    std::u16string_view uri;
    std::u16string_view prefix;
    std::u16string_view local;
};

class A_attribute {
public:
    // Exact comparison; the prefix plays no part; an unqualified attribute has the empty URI.
    virtual bool is_named(std::u16string_view uri, std::u16string_view local) const = 0;
    virtual std::u16string_view value() const = 0;
    virtual const qname& name() const = 0;

protected:
    ~A_attribute() = default;
};

class A_attributes {
public:
    virtual std::uint32_t count() const = 0;
    virtual const A_attribute* item(std::uint32_t index) const = 0; // null past the end
    // Output nodes only: adds an attribute, replacing one of the same URI and local name.
    // The fourth argument (a type text) is accepted and ignored, as every caller passes it empty.
    virtual void add(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                     std::u16string_view type, std::u16string_view value) = 0;
    // As add, for a name whose views hold the same text at the same place for the whole write (the
    // handlers' descriptor tables, literals): a writer may know the name by where it points.
    virtual void add_fixed(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                           std::u16string_view value)
    {
        add(uri, prefix, local, u"", value);
    }

protected:
    ~A_attributes() = default;
};

// An element: parsed (read side) or made by create_node (write side). Both answer the same reads.
class A_node {
public:
    virtual bool is_named(std::u16string_view uri, std::u16string_view local) const = 0;
    virtual const qname& name() const = 0;
    std::u16string_view local_name() const { return name().local; }
    std::u16string_view prefix() const { return name().prefix; }
    std::u16string_view namespace_uri() const { return name().uri; }

    virtual std::uint32_t child_count() const = 0;
    virtual A_node* child(std::uint32_t index) const = 0; // document order; null past the end
    virtual A_attributes& attributes() = 0;
    virtual const A_attributes& attributes() const = 0;
    // Parsed nodes: the character data directly inside the element, in order.
    virtual std::u16string text() const = 0;
    // The same text without a copy; valid while the node is unchanged.
    virtual std::u16string_view text_view() const = 0;
    // Output nodes: the text content (replaces what was set before). Parsed nodes ignore it.
    virtual void set_text(std::u16string_view text) = 0;

    // The data object read from this element (parsed nodes) or written into it (output nodes).
    virtual void link(A_CT_info* record) = 0;
    virtual A_CT_info* linked() const = 0;

    // The xml:space value in force on this element ("preserve", "default") or empty.
    virtual std::u16string_view space() const = 0;
    virtual bool is_output() const = 0;

protected:
    ~A_node() = default;
};

// A new output element under the parent (null: a root), kept by the io scope's complex-type scope.
A_node* create_node(IOSCOPE* io, A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                    std::u16string_view local);
// The same for a name whose views hold the same text at the same place for the whole write.
A_node* create_fixed_node(IOSCOPE* io, A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                          std::u16string_view local);
// Marks an output element (and what is later made under it) as written with the prefixes given to
// it, not the customary ones: open content keeps the prefixes it was read with.
void keep_prefixes(A_node* node);

} // namespace xmlbind::impl
