#include "support/xmlbind/Handler.h"

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Generic.h"
#include "support/xmlbind/Node.h"

#include <cassert>
#include <utility>
#include <vector>

namespace xmlbind::impl {
namespace {

constexpr std::u16string_view k_xml_ns = u"http://www.w3.org/XML/1998/namespace";

// The base chain, deepest base first (the order in which it reads and writes). Made for every
// element read or written: a chain of the usual depth takes no allocation.
class chain_of {
public:
    explicit chain_of(IMP_io_base* handler)
    {
        for (A_IO_handler* b = handler->base_handler(); b; b = static_cast<IMP_io_base*>(b)->base_handler()) {
            if (size_ < k_inline)
                inline_[size_] = b->implementation();
            else {
                if (more_.empty())
                    more_.assign(inline_, inline_ + k_inline);
                more_.push_back(b->implementation());
            }
            ++size_;
        }
        IMP_io_base** first = data();
        for (std::size_t i = 0, j = size_; i + 1 < j; ++i, --j)
            std::swap(first[i], first[j - 1]);
    }
    IMP_io_base** begin() { return data(); }
    IMP_io_base** end() { return data() + size_; }

private:
    static constexpr std::size_t k_inline = 8;
    IMP_io_base** data() { return size_ <= k_inline ? inline_ : more_.data(); }
    IMP_io_base* inline_[k_inline] = {};
    std::vector<IMP_io_base*> more_;
    std::size_t size_ = 0;
};

// Freed handler blocks by size, in steps of k_grain bytes up to k_classes steps; a thread's lists
// go back to the heap when it ends. Address checking builds take every block from the heap, so
// that a handler used after its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define XMLBIND_POOL_HANDLERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XMLBIND_POOL_HANDLERS 0
#endif
#endif
#ifndef XMLBIND_POOL_HANDLERS
#define XMLBIND_POOL_HANDLERS 1
#endif

constexpr std::size_t k_grain = 16;
constexpr std::size_t k_classes = 16;

struct FreeBlock {
    FreeBlock* next;
};

// Plain pointers, read at a fixed offset of the thread (the initial-exec model): no TLS resolver
// call and no guard to test at each handler.
thread_local FreeBlock* t_free_handlers[k_classes] __attribute__((tls_model("initial-exec"))) = {};

// Gives the blocks back to the heap when the thread ends; made when the thread first takes a block
// from the heap, so that only that path pays for a guarded thread object.
struct FreeListsRelease {
    bool armed = false;
    ~FreeListsRelease()
    {
        for (FreeBlock*& head : t_free_handlers)
            while (FreeBlock* b = head) {
                head = b->next;
                ::operator delete(b);
            }
    }
};

thread_local FreeListsRelease t_free_release;

std::size_t size_class(std::size_t size)
{
    return (size + k_grain - 1) / k_grain;
}

std::u16string describe(const A_node* element)
{
    std::u16string line = u"skipped element {";
    line += element->namespace_uri();
    line += u"}";
    line += element->local_name();
    return line;
}

} // namespace

void* IMP_io_base::operator new(std::size_t size)
{
    const std::size_t c = size_class(size);
    if (!XMLBIND_POOL_HANDLERS || c >= k_classes)
        return ::operator new(size);
    if (FreeBlock* b = t_free_handlers[c]) {
        t_free_handlers[c] = b->next;
        return b;
    }
    t_free_release.armed = true;
    return ::operator new(c * k_grain);
}

void IMP_io_base::operator delete(void* block, std::size_t size)
{
    if (!block)
        return;
    const std::size_t c = size_class(size);
    if (!XMLBIND_POOL_HANDLERS || c >= k_classes) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t_free_handlers[c];
    t_free_handlers[c] = b;
}

IMP_io_base::IMP_io_base(IOSCOPE* scope, A_IO_handler* parent)
    : stscope_(scope->st_scope()), ioscope_(scope), parent_(parent ? parent->implementation() : nullptr)
{
}

IMP_io_base::IMP_io_base(IOSCOPE* scope, std::uint32_t base_type_id, A_IO_handler* parent)
    : IMP_io_base(scope, parent)
{
    if (A_IO_handler* base = base_type_id ? scope->create_handler(base_type_id, parent) : nullptr) {
        base_ = base->implementation();
        base_->set_outer_handler(this);
    }
}

IMP_io_base::~IMP_io_base()
{
    if (base_)
        base_->release();
}

void IMP_io_base::release()
{
    delete this;
}

int IMP_io_base::read(IOCONTEXT* ctx, A_node* element, A_CT_base* object)
{
    try {
        read_element(ctx, element, object);
        return 0;
    } catch (...) {
        if (ctx)
            ++ctx->failures;
        return -1;
    }
}

int IMP_io_base::write(IOCONTEXT* ctx, A_CT_base* object, A_node* node)
{
    try {
        write_element(ctx, object, node);
        return 0;
    } catch (...) {
        if (ctx)
            ++ctx->failures;
        return -1;
    }
}

void IMP_io_base::bind_read(IOCONTEXT* ctx, A_CT_base* object, A_node* element)
{
    element_ = element;
    read_object_ = object;
    if (base_)
        base_->bind_read(ctx, object, element);
}

void IMP_io_base::bind_write(IOCONTEXT* ctx, A_CT_base* object, A_node* node)
{
    output_node_ = node;
    write_object_ = object;
    if (base_)
        base_->bind_write(ctx, object, node);
}

void IMP_io_base::unknown_attribute(IOCONTEXT*, const A_attribute&)
{
    // Attributes no handler of the chain takes are dropped.
}

void IMP_io_base::unknown_child_element(IOCONTEXT* ctx, A_node* element)
{
    // Kept by the scope as a generic element; not given to the parent, so not written back.
    if (ctx)
        ctx->note(describe(element));
    A_CT_base* object = ioscope_->ct_scope()->create_object(generic_element_id);
    if (!object)
        return;
    if (A_IO_handler* h = ioscope_->create_handler(object->type_id(), this)) {
        h->read(ctx, element, object);
        h->release();
    }
    link_element_node(element, object);
}

bool IMP_io_base::read_element(IOCONTEXT* ctx, A_node* element, A_CT_base* object)
{
    bind_read(ctx, object, element);
    IMP_io_base* self = implementation();
    if (!base_) {
        // Most types extend none: every attribute and child goes to the handler itself.
        const A_attributes& attrs = element->attributes();
        for (std::uint32_t i = 0; i < attrs.count(); ++i) {
            const A_attribute* a = attrs.item(i);
            if (!self->read_attribute(ctx, *a))
                unknown_attribute(ctx, *a);
        }
        for (std::uint32_t i = 0; i < element->child_count(); ++i) {
            A_node* child = element->child(i);
            if (!self->start_child_element(ctx, child))
                unknown_child_element(ctx, child);
        }
        return self->read_text(ctx);
    }
    chain_of chain(this);
    const A_attributes& attrs = element->attributes();
    for (std::uint32_t i = 0; i < attrs.count(); ++i) {
        const A_attribute* a = attrs.item(i);
        bool taken = false;
        for (IMP_io_base* h : chain)
            if ((taken = h->read_attribute(ctx, *a)))
                break;
        if (!taken && !self->read_attribute(ctx, *a))
            unknown_attribute(ctx, *a);
    }
    for (std::uint32_t i = 0; i < element->child_count(); ++i) {
        A_node* child = element->child(i);
        bool taken = false;
        for (IMP_io_base* h : chain)
            if ((taken = h->start_child_element(ctx, child)))
                break;
        if (!taken && !self->start_child_element(ctx, child))
            unknown_child_element(ctx, child);
    }
    return self->read_text(ctx);
}

void IMP_io_base::write_element(IOCONTEXT* ctx, A_CT_base* object, A_node* node)
{
    bind_write(ctx, object, node);
    A_attributes& sink = node->attributes();
    // The extension chain writes root first: the schema's order of an extended type's members
    // (most types extend none: no chain to make).
    if (base_)
        for (IMP_io_base* h : chain_of(this)) {
            h->write_attributes(ctx, sink);
            h->write_children(ctx);
        }
    IMP_io_base* self = implementation();
    self->write_attributes(ctx, sink);
    if (!outer_ && object->info().has_space())
        sink.add_fixed(k_xml_ns, u"xml", u"space", object->info().space());
    self->write_children(ctx);
    self->write_text(ctx);
}

void IMP_io_base::read_child_element(A_CT_base* child, IMP_io_base* handler, IOCONTEXT* ctx, A_node* element)
{
    if (!child)
        return;
    link_element_node(element, child);
    if (A_IO_handler* h = handler->io_scope()->create_handler(child->type_id(), handler)) {
        h->read(ctx, element, child);
        h->release();
    }
}

bool IMP_io_base::write_child_element(IMP_io_base* handler, std::u16string_view local, A_CT_base* child,
                                      IOCONTEXT* ctx, std::u16string_view uri, std::u16string_view prefix)
{
    if (!child)
        return false;
    A_node* node = handler->io_scope()->create_fixed_node(handler->output_node(), uri, prefix, local);
    A_IO_handler* h = handler->io_scope()->create_handler(child->type_id(), handler);
    assert(h && "every complex type written has a handler");
    if (h) {
        h->write(ctx, child, node);
        h->release();
    }
    return true;
}

void link_element_node(A_node* element, A_CT_base* object)
{
    if (!object || !element)
        return;
    A_CT_info& info = object->info();
    info.name = &element->name();
    info.element = element;
    // Only an xml:space on the element itself is recorded (and written back). A parsed element
    // with no xml:space in force has none of its own: its attributes are not looked through.
    if (!element->is_output() && element->space().empty()) {
        element->link(&info);
        return;
    }
    const A_attributes& attrs = element->attributes();
    for (std::uint32_t i = 0; i < attrs.count(); ++i) {
        const A_attribute* a = attrs.item(i);
        if (a->is_named(k_xml_ns, u"space")) {
            info.space_value = a->value();
            break;
        }
    }
    element->link(&info);
}

} // namespace xmlbind::impl
