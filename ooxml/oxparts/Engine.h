// The element-handler engine: one handler class reads and writes every complex type from its
// descriptor. The generated handler classes only name the type.
#pragma once

#include "support/xmlbind/Descriptor.h"
#include "support/xmlbind/Handler.h"

#include <cstdint>

namespace oxparts {

class IMP_io_table : public xmlbind::impl::IMP_io_base {
public:
    // A handler of an extended type builds the base type's handler through the scope.
    IMP_io_table(xmlbind::impl::IOSCOPE* scope, xmlbind::impl::A_IO_handler* parent, const xmlbind::impl::ct_desc* desc);
    ~IMP_io_table() override;

    std::uint32_t type_id() const override { return desc_->id; }
    bool read_attribute(xmlbind::impl::IOCONTEXT* ctx, const xmlbind::impl::A_attribute& attribute) override;
    bool start_child_element(xmlbind::impl::IOCONTEXT* ctx, xmlbind::impl::A_node* element) override;
    bool read_text(xmlbind::impl::IOCONTEXT* ctx) override;
    void write_attributes(xmlbind::impl::IOCONTEXT* ctx, xmlbind::impl::A_attributes& sink) override;
    void write_children(xmlbind::impl::IOCONTEXT* ctx) override;
    void write_text(xmlbind::impl::IOCONTEXT* ctx) override;

    const xmlbind::impl::ct_desc* descriptor() const { return desc_; }
    std::int32_t sequence_position() const { return position_; }

private:
    // The element's name taken once for all particles (is_named compares the same views).
    bool matches(const xmlbind::impl::particle_desc& p, const xmlbind::impl::qname& name, std::uint32_t& alt) const;
    void take(xmlbind::impl::IOCONTEXT* ctx, const xmlbind::impl::particle_desc& p, std::uint32_t alt,
              xmlbind::impl::A_node* element);
    void write_item(xmlbind::impl::IOCONTEXT* ctx, const xmlbind::impl::alt_desc& alt, xmlbind::impl::A_CT_base* item);

    const xmlbind::impl::ct_desc* desc_;
    std::int32_t position_ = 0; // the particle last matched: matching starts there
};

} // namespace oxparts
