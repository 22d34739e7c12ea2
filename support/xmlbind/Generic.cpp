#include "support/xmlbind/Generic.h"

#include "support/xmlbind/internal/Tree.h"

#include <new>

namespace xmlbind::impl {
namespace {

constexpr ct_desc k_generic_desc{generic_element_id, u"generic element", nullptr, nullptr, 0, nullptr, 0, nullptr,
                                 0, value_form::none, 0, 0, ct_generic};

// Copies a parsed element's content into an output element, prefixes and declarations included.
void copy_verbatim(IOSCOPE* io, const TreeNode* from, OutNode* to)
{
    to->set_keep_prefix(true);
    for (const ns_decl& d : from->ns_decls())
        to->add_ns_decl(d.prefix, d.uri);
    for (std::uint32_t i = 0; i < from->count(); ++i) {
        const A_attribute* a = from->item(i);
        to->add(a->name().uri, a->name().prefix, a->name().local, u"", a->value());
    }
    auto child = [&](const A_node* c) {
        const qname& n = c->name();
        copy_verbatim(io, static_cast<const TreeNode*>(c), to->make_child(io, n.uri, n.prefix, n.local));
    };
    if (from->content().count) {
        for (const content_item& c : from->content()) {
            if (c.element)
                child(c.element);
            else
                to->add_text(c.text, true);
        }
    } else {
        if (!from->own_text().empty())
            to->add_text(from->own_text(), true);
        for (std::uint32_t i = 0; i < from->child_count(); ++i)
            child(from->child(i));
    }
}

class GenericHandler final : public IMP_io_base {
public:
    using IMP_io_base::IMP_io_base;
    std::uint32_t type_id() const override { return generic_element_id; }

    // The element is kept whole through its link; nothing below it is read into objects.
    bool read_element(IOCONTEXT* ctx, A_node* element, A_CT_base* object) override
    {
        bind_read(ctx, object, element);
        return true;
    }

    void write_element(IOCONTEXT* ctx, A_CT_base* object, A_node* node) override
    {
        bind_write(ctx, object, node);
        A_node* source = object->info().element;
        if (source && !source->is_output())
            copy_verbatim(io_scope(), static_cast<const TreeNode*>(source), static_cast<OutNode*>(node));
    }
};

class GenericCtFactory final : public A_CT_blind_factory {
public:
    A_CT_base* create(CTSCOPE* scope, std::uint32_t type_id) override
    {
        if (type_id != generic_element_id)
            return nullptr;
        return construct_typed<C_generic_element>(scope, &k_generic_desc);
    }
};

class GenericIoFactory final : public A_IO_blind_factory {
public:
    A_IO_handler* create(IOSCOPE* scope, std::uint32_t type_id, A_IO_handler* parent) override
    {
        if (type_id != generic_element_id)
            return nullptr;
        return new GenericHandler(scope, parent);
    }
};

} // namespace

A_CT_blind_factory* ct_blind_factory()
{
    static GenericCtFactory factory;
    return &factory;
}

A_IO_blind_factory* io_blind_factory()
{
    static GenericIoFactory factory;
    return &factory;
}

A_node* create_node(IOSCOPE* io, A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                    std::u16string_view local)
{
    // An output node makes its children (a streamed one puts out what came before).
    if (parent)
        return static_cast<OutNode*>(parent)->make_child(io, uri, prefix, local);
    return make_output_node(io->ct_scope(), nullptr, uri, prefix, local);
}

A_node* create_fixed_node(IOSCOPE* io, A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                          std::u16string_view local)
{
    if (parent)
        return static_cast<OutNode*>(parent)->make_fixed_child(io, uri, prefix, local);
    return make_output_node(io->ct_scope(), nullptr, uri, prefix, local);
}

void keep_prefixes(A_node* node)
{
    if (node && node->is_output())
        static_cast<OutNode*>(node)->set_keep_prefix(true);
}

} // namespace xmlbind::impl
