// The base interface of every drawing-object entity and the cast-query interface.
#pragma once

#include "libs/qvo/core/Result.h"

#include <functional>
#include <type_traits>

namespace qvo {

class I_entity;

// Declares the interface id of an interface that has one of its own; interfaces without
// one report the default id 0x10000.
#define QVO_INTERFACE_ID(cls, id)    \
    using qvo_iid_owner = cls;       \
    static constexpr LONG qvo_iid = id

template <class I>
constexpr LONG interface_id_of()
{
    if constexpr (requires { typename I::qvo_iid_owner; }) {
        if constexpr (std::is_same_v<typename I::qvo_iid_owner, I>)
            return I::qvo_iid;
        else
            return 0x10000;
    } else {
        return 0x10000;
    }
}

inline constexpr LONG iid_default = 0x10000;
inline constexpr LONG iid_entity = 0x10001;

// A cast query: an (empty) smart pointer that takes the interface it stands for.
class ISmartPtr {
public:
    virtual LONG interface_id() const = 0;
    // Drops what the pointer held, then takes its interface of the entity; failed when the
    // entity is null or lacks that interface.
    virtual result32 assign_entity(I_entity* entity) = 0;

protected:
    ~ISmartPtr() = default;
};

// Every interface of the library derives virtually from I_entity, so one object has one
// primary I_entity whichever interface it is reached through.
class I_entity {
public:
    QVO_INTERFACE_ID(I_entity, 0x10001);
    virtual ~I_entity();
    virtual LONG add_ref() = 0;
    // Destroys the object at zero and answers 0.
    virtual LONG release() = 0;
    virtual result32 cast(ISmartPtr& query) = 0;
    // The object's primary I_entity: equal identities mean the same object.
    virtual I_entity* identity() = 0;
    virtual void notify(LONG value) = 0;
};

// Orders entities by identity (sets of entities are ordered this way; the order itself
// is not fixed between runs).
struct identity_less {
    bool operator()(I_entity* a, I_entity* b) const
    {
        return std::less<I_entity*>()(a ? a->identity() : nullptr, b ? b->identity() : nullptr);
    }
};

} // namespace qvo
