#include "libs/qvow/zoo/AttributesWrapper.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/RefCount.h"
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"

namespace qvo {

namespace {

T_com_ptr_0<IAttributeSet> as_set(IUnknown* unk)
{
    T_com_ptr_0<IAttributeSet> set;
    if (unk)
        (void)set.query_from(unk);
    return set;
}

class IMP_attributes_wrapper : public I_attributes_wrapper {
public:
    explicit IMP_attributes_wrapper(T_com_ptr_0<IAttributeSet> set) : m_set(std::move(set)) {}

    TComPtr<IUnknown> get_set() override
    {
        return m_set ? TComPtr<IUnknown>(static_cast<IUnknown*>(m_set.get())) : TComPtr<IUnknown>();
    }
    smart_pointer<I_attributes_wrapper> clone() override
    {
        if (!m_set)
            return {};
        T_com_ptr_0<IAttributeSet> copy;
        if (FAILED(m_set->Clone(copy.put())) || !copy)
            return {};
        return smart_pointer<I_attributes_wrapper>(make_counted<IMP_attributes_wrapper>(std::move(copy)));
    }
    bool has(LONG id, bool look_in_parents) override { return !find(id, look_in_parents).missing; }
    bool has(LONG id) override { return has(id, true); }
    attribute_found find(LONG id, bool look_in_parents) override
    {
        LONG_PTR value = 0;
        // The server answers S_FALSE for an id it does not hold.
        if (m_set && m_set->GetAttribute(id, look_in_parents ? 1 : 0, &value) == S_OK)
            return {value, false};
        return {};
    }
    attribute_found find(LONG id) override { return find(id, true); }
    void set_value(LONG id, LONG_PTR value, bool remove_it) override
    {
        if (!m_set)
            return;
        if (remove_it)
            (void)m_set->RemoveAttribute(id);
        else
            (void)m_set->SetAttribute(id, value);
    }
    void remove(LONG id) override
    {
        if (m_set)
            (void)m_set->RemoveAttribute(id);
    }
    void clear() override
    {
        if (m_set)
            (void)m_set->Clear();
    }
    void combine_from(TComPtr<IUnknown> other, LONG operation) override
    {
        T_com_ptr_0<IAttributeSet> source = as_set(other.get());
        if (m_set && source)
            (void)m_set->Combine(source.get(), operation);
    }
    void combine_from(smart_pointer<I_attributes_wrapper> other, LONG operation) override
    {
        if (other)
            combine_from(other->get_set(), operation);
    }
    void combine_into(smart_pointer<I_attributes_wrapper> other, LONG operation) override
    {
        if (other)
            other->combine_from(smart_pointer<I_attributes_wrapper>(this), operation);
    }
    void combine_into(TComPtr<IUnknown> other, LONG operation) override
    {
        T_com_ptr_0<IAttributeSet> target = as_set(other.get());
        if (m_set && target)
            (void)target->Combine(m_set.get(), operation);
    }

private:
    T_com_ptr_0<IAttributeSet> m_set;
};

} // namespace

smart_pointer<I_attributes_wrapper> shared_create_attributes_wrapper(TComPtr<IUnknown> com)
{
    T_com_ptr_0<IAttributeSet> set = as_set(com.get());
    if (!set)
        (void)CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                               reinterpret_cast<void**>(set.put()));
    if (!set)
        return {};
    return smart_pointer<I_attributes_wrapper>(make_counted<IMP_attributes_wrapper>(std::move(set)));
}

} // namespace qvo
