// The data-object factory of one namespace: makes the typed object of a complex type id.
#pragma once

#include "support/xmlbind/Catcher.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Descriptor.h"
#include "support/xmlbind/Generic.h"

#include <cstdint>

namespace oxcomplex {

class ct_factory final : public xmlbind::impl::A_CT_blind_factory {
public:
    using make_fn = xmlbind::impl::A_CT_base* (*)(xmlbind::impl::CTSCOPE*);

    ct_factory(const xmlbind::impl::ct_namespace& types, const make_fn* make) : types_(types), make_(make) {}

    // Null for an id outside the namespace's complex types.
    xmlbind::impl::A_CT_base* create(xmlbind::impl::CTSCOPE* scope, std::uint32_t type_id) override;

private:
    const xmlbind::impl::ct_namespace& types_;
    const make_fn* make_;
};

// The descriptor of a complex type id of any namespace, or null.
const xmlbind::impl::ct_desc* descriptor_of(std::uint32_t type_id);

} // namespace oxcomplex
