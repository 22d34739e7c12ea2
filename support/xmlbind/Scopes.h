// The scope interfaces of the binding: every request names a type by its type id (namespace id << 16
// | index); the io scope creates handlers and output nodes and owns the other two scopes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xmlbind::impl {

class A_node;
class A_CT_base;
class A_ST_base;
class A_IO_handler;
class A_catcher;
struct qname;

// Something a scope can own: destroy frees it.
class A_auto {
public:
    virtual void destroy() = 0;

protected:
    virtual ~A_auto() = default;
};

class A_auto_scope : public A_auto {};

// The adopted objects of a scope, destroyed in order of adoption with the scope.
class IMP_scope_base {
public:
    void adopt_object(A_auto* object); // null is ignored
    std::size_t adopted_count() const { return adopted_.size(); }

protected:
    IMP_scope_base() = default;
    ~IMP_scope_base(); // destroys the adopted objects, first-adopted first
    void destroy_adopted(); // the same, earlier: for a scope that frees memory they may use
    IMP_scope_base(const IMP_scope_base&) = delete;
    IMP_scope_base& operator=(const IMP_scope_base&) = delete;

private:
    std::vector<A_auto*> adopted_;
};

// The reading or writing context handed through every handler. Callers may pass null; the load
// and save operations then use one of their own. Handlers never look into it.
struct IOCONTEXT {
    std::uint32_t failures = 0;      // elements whose read or write ended in an exception
    std::uint32_t dropped_values = 0; // attribute texts their simple type rejected
    std::vector<std::u16string> trace; // one line per skipped element or dropped value (capped)
    // The tree being read lives as long as the objects read from it (a part's own load): string
    // values are kept as views of its text instead of copies.
    bool shares_text = false;

    void note(std::u16string line);
};

class STSCOPE : public A_auto_scope {
public:
    virtual void adopt(A_auto* object) = 0;
    virtual A_ST_base* simple_type(std::uint32_t type_id) = 0; // null for an unknown id
};

class CTSCOPE : public A_auto_scope {
public:
    virtual void adopt(A_auto* object) = 0;
    virtual A_CT_base* create_object(std::uint32_t type_id) = 0; // null for an unknown id
    // Memory from the scope's arena, freed with the scope; null for 1 MiB or more.
    virtual void* allocate(std::size_t bytes) = 0;
    // Aligned memory of any size, freed with the scope; throws std::bad_alloc when none is left.
    virtual void* allocate_aligned(std::size_t bytes, std::size_t align) = 0;
    // A qualified name kept for the scope's life; one object per distinct name.
    virtual const qname* intern(std::u16string_view uri, std::u16string_view prefix,
                                std::u16string_view local) = 0;
};

class IOSCOPE : public A_auto_scope {
public:
    virtual void adopt(A_auto* object) = 0;
    virtual CTSCOPE* ct_scope() = 0;
    virtual STSCOPE* st_scope() = 0;
    virtual A_node* create_node(A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                                std::u16string_view local) = 0;
    // As create_node, for a name whose views hold the same text at the same place for the whole
    // write (the handlers' descriptor tables): the writer may know it by where it points.
    virtual A_node* create_fixed_node(A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                                      std::u16string_view local)
    {
        return create_node(parent, uri, prefix, local);
    }
    virtual A_IO_handler* create_handler(std::uint32_t type_id, A_IO_handler* parent) = 0;
    virtual A_CT_base* catch_element(IOCONTEXT* ctx, A_node* element, A_IO_handler* parent) = 0;
    virtual bool is_known_namespace(const char16_t* uri) = 0;
    // The prefix the writer puts in the output for a namespace ("" = the default namespace);
    // null when the namespace has none, and the prefix handed to it is kept.
    virtual const char16_t* customary_prefix(std::u16string_view uri) = 0;
    // The catcher the scope was built with (one reference held by the scope).
    virtual A_catcher* catcher() = 0;
};

// Copies text into memory of the scope (not terminated); empty text gives an empty view.
std::u16string_view scope_copy(CTSCOPE* scope, std::u16string_view text);

} // namespace xmlbind::impl
