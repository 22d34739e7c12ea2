// Element handlers: a handler reads one parsed element into a data object, or writes a data object
// as one output element. The io scope creates one per element; whoever asked for it releases it.
#pragma once

#include "support/xmlbind/Scopes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xmlbind::impl {

class A_node;
class A_attribute;
class A_attributes;
class A_CT_base;
class IMP_io_base;

class A_IO_handler {
public:
    virtual void release() = 0;
    virtual std::uint32_t type_id() const = 0;
    virtual IMP_io_base* implementation() = 0;
    // Guarded drivers: 0, or -1 when an exception left the element (counted in the context).
    virtual int read(IOCONTEXT* ctx, A_node* element, A_CT_base* object) = 0;
    virtual int write(IOCONTEXT* ctx, A_CT_base* object, A_node* node) = 0;

protected:
    virtual ~A_IO_handler() = default;
};

class A_IO_handler_detail : public A_IO_handler {
public:
    virtual A_IO_handler* base_handler() const = 0;
    virtual void set_outer_handler(IMP_io_base* outer) = 0;
    virtual void bind_read(IOCONTEXT* ctx, A_CT_base* object, A_node* element) = 0;
    virtual void bind_write(IOCONTEXT* ctx, A_CT_base* object, A_node* node) = 0;
    virtual void unknown_attribute(IOCONTEXT* ctx, const A_attribute& attribute) = 0;
    virtual void unknown_child_element(IOCONTEXT* ctx, A_node* element) = 0;
    virtual bool read_attribute(IOCONTEXT* ctx, const A_attribute& attribute) = 0;
    virtual bool start_child_element(IOCONTEXT* ctx, A_node* element) = 0;
    virtual bool read_text(IOCONTEXT* ctx) = 0;
    virtual void write_attributes(IOCONTEXT* ctx, A_attributes& sink) = 0;
    virtual void write_children(IOCONTEXT* ctx) = 0;
    virtual void write_text(IOCONTEXT* ctx) = 0;
};

// The base of every element handler: the scopes, the base-type chain and the element and object of
// the current read or write.
class IMP_io_base : public A_IO_handler_detail {
public:
    void release() override;
    IMP_io_base* implementation() override { return this; }
    int read(IOCONTEXT* ctx, A_node* element, A_CT_base* object) override;
    int write(IOCONTEXT* ctx, A_CT_base* object, A_node* node) override;
    A_IO_handler* base_handler() const override { return base_; }
    void set_outer_handler(IMP_io_base* outer) override { outer_ = outer; }
    void bind_read(IOCONTEXT* ctx, A_CT_base* object, A_node* element) override;
    void bind_write(IOCONTEXT* ctx, A_CT_base* object, A_node* node) override;
    void unknown_attribute(IOCONTEXT* ctx, const A_attribute& attribute) override;
    void unknown_child_element(IOCONTEXT* ctx, A_node* element) override;
    bool read_attribute(IOCONTEXT*, const A_attribute&) override { return false; }
    bool start_child_element(IOCONTEXT*, A_node*) override { return false; }
    bool read_text(IOCONTEXT*) override { return false; }
    void write_attributes(IOCONTEXT*, A_attributes&) override {}
    void write_children(IOCONTEXT*) override {}
    void write_text(IOCONTEXT*) override {}
    ~IMP_io_base() override; // releases the base handler
    virtual bool read_element(IOCONTEXT* ctx, A_node* element, A_CT_base* object);
    virtual void write_element(IOCONTEXT* ctx, A_CT_base* object, A_node* node);
    virtual IMP_io_base* handler() { return this; }

    STSCOPE* st_scope() const { return stscope_; }
    IOSCOPE* io_scope() const { return ioscope_; }
    IMP_io_base* outer_handler() const { return outer_; }
    IMP_io_base* parent() const { return parent_; }
    A_node* element() const { return element_; }
    A_CT_base* read_object() const { return read_object_; }
    A_node* output_node() const { return output_node_; }
    A_CT_base* write_object() const { return write_object_; }

    // Reads one child element into a child object with the handler of the object's type id;
    // a null object does nothing.
    static void read_child_element(A_CT_base* child, IMP_io_base* handler, IOCONTEXT* ctx, A_node* element);
    // Opens the element under the handler's output node and writes the child into it with the
    // handler of the child's type id; false (nothing written) for a null child. The name's views
    // hold the same text at the same place for the whole write (a descriptor table's).
    static bool write_child_element(IMP_io_base* handler, std::u16string_view local, A_CT_base* child,
                                    IOCONTEXT* ctx, std::u16string_view uri, std::u16string_view prefix);

    // A handler lives for one element and handlers nest no deeper than the tree: each comes from
    // a list of freed blocks of its size kept by the thread (the heap's own bookkeeping cost as
    // much as the element's writing), the heap only for a size not seen freed yet.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    // A plain type's handler. The parent may be null (a root).
    IMP_io_base(IOSCOPE* scope, A_IO_handler* parent);
    // A handler of a type that extends another: builds the base type's handler through the scope
    // (none for base type id 0).
    IMP_io_base(IOSCOPE* scope, std::uint32_t base_type_id, A_IO_handler* parent);

private:
    STSCOPE* stscope_ = nullptr;
    IOSCOPE* ioscope_ = nullptr;
    IMP_io_base* base_ = nullptr; // owned
    IMP_io_base* outer_ = nullptr;
    IMP_io_base* parent_ = nullptr;
    A_node* element_ = nullptr;
    A_CT_base* read_object_ = nullptr;
    A_node* output_node_ = nullptr;
    A_CT_base* write_object_ = nullptr;
};

class A_IO_factory_base {
protected:
    ~A_IO_factory_base() = default;
};

class A_IO_blind_factory {
public:
    // A new handler for a complex type id of the namespace, owned by the caller; null for any other id.
    virtual A_IO_handler* create(IOSCOPE* scope, std::uint32_t type_id, A_IO_handler* parent) = 0;

protected:
    ~A_IO_blind_factory() = default;
};

// Links a parsed element and a data object: the object takes the element's name and xml:space
// value, and each refers to the other. A null object does nothing.
void link_element_node(A_node* element, A_CT_base* object);

} // namespace xmlbind::impl
