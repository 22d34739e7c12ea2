#include "libs/qvo/core/EntityRoot.h"

namespace qvo {

I_entity::~I_entity() = default;
I_ref_count::~I_ref_count() = default;

O_entity_root::~O_entity_root() = default;
O_entity_root::XInner::~XInner() = default;

result32 O_entity_root::cast_impl(ISmartPtr& query)
{
    return query.assign_entity(self_entity());
}

void O_entity_root::on_notify(LONG) {}

LONG O_entity_root::XInner::add_ref()
{
    return m_owner->inner_add_ref();
}

LONG O_entity_root::XInner::release()
{
    return m_owner->inner_release();
}

result32 O_entity_root::XInner::cast(ISmartPtr& query)
{
    if (query.interface_id() == iid_entity)
        return query.assign_entity(this);
    return m_owner->cast_impl(query);
}

I_entity* O_entity_root::XInner::identity()
{
    return m_owner->self_entity();
}

void O_entity_root::XInner::notify(LONG value)
{
    m_owner->on_notify(value);
}

} // namespace qvo
