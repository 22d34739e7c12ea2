/*
 * Turns a complex type id into a new typed object through a make table parallel to the ids.
 */
#include "support/oxcomplex/Factory.h"

namespace oxcomplex {

xmlbind::impl::A_CT_base* ct_factory::create(xmlbind::impl::CTSCOPE* scope, std::uint32_t type_id)
{
    std::uint32_t index = type_id - types_.first_id;
    if (type_id < types_.first_id || index >= types_.count)
        return nullptr;
    return make_[index](scope);
}

} // namespace oxcomplex
