/*
 * Makes, fills and frees holders of drawing attribute sets; failures of the server are ignored, so
 * callers find them only as a null or unchanged set.
 */
#include "shared/dgxio/items/AttributeSets.h"

#include "servers/qvdraw/public/Drawings.h"

#include "platform/com/ObjBase.h"

#include <new>

namespace dgxio {

AttributeSetHolder* create_attribute_set()
{
    auto* holder = new (std::nothrow) AttributeSetHolder();
    if (holder)
        (void)CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, AttributeSetHolder::iid(),
                               reinterpret_cast<void**>(holder->put()));
    return holder;
}

void release_attribute_set(AttributeSetHolder* holder)
{
    if (!holder)
        return;
    holder->reset();
    delete holder;
}

void copy_attribute_set(IAttributeSet* set, AttributeSetHolder* holder)
{
    // A set is never combined with itself or made to take its own parent again.
    if (!set || !holder || !*holder || set == holder->get())
        return;
    (void)(*holder)->Combine(set, 0);
    // The parent comes without an added reference; the holder's set takes its own.
    IAttributeSet* parent = nullptr;
    if (SUCCEEDED(set->GetParentSet(&parent)))
        (void)(*holder)->SetParentSet(parent);
}

void copy_attribute_set(IUnknown* drawing_object, AttributeSetHolder* holder)
{
    // Owns the queried reference until the copy is done, then releases it on return.
    AttributeSetHolder own;
    if (!drawing_object || FAILED(own.query_from(drawing_object)) || !own)
        return;
    copy_attribute_set(own.get(), holder);
}

} // namespace dgxio
