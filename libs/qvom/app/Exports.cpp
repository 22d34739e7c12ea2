#include "libs/qvom/app/Exports.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvom/clipboard/PasteSpecial.h"
#include "libs/qvom/item/ClientItem.h"
#include "platform/mfc/AfxResource.h"

namespace qvo {

namespace {

constexpr LONG key_host_document = 32851;
constexpr LONG resource_string = 6;

const proc_desc exports[] = {
    {names::shared_create_ole_client_item, u"creates ole client item",
     reinterpret_cast<void*>(&zoo::ole::shared_create_client_item)},
    {names::create_paste_special_dialog, names::create_paste_special_dialog,
     reinterpret_cast<void*>(&clipboard::create_paste_special_dialog)},
};

class IMP_mfc_app_resolve final : public rsrc::I_resolve {
public:
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HMODULE resolve(const WCHAR* name_or_id, LONG type) override
    {
        if (type == resource_string)
            return AfxFindStringResourceHandle(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name_or_id)));
        return AfxFindResourceHandle(name_or_id, reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(type)));
    }

private:
    LONG m_refs = 0;
};

} // namespace

result32 qvom_setup_late_binded_exports(ctx::c_ctx ctx)
{
    TPtr<I_proc_pool> pool = ctx.entity<I_proc_pool>(ctx::keys::proc_pool);
    if (!pool)
        return failed;
    for (const proc_desc& d : exports)
        (void)pool->register_proc(ctx, &d);
    return ok;
}

namespace zoo::ole {

I_client_item* shared_create_client_item(ctx::c_ctx ctx)
{
    auto* document = static_cast<COleDocument*>(ctx.get<void*>(key_host_document, nullptr));
    return new IMP_client_item(document);
}

} // namespace zoo::ole

namespace rsrc {

I_resolve* create_mfc_app_resolve()
{
    I_resolve* r = new IMP_mfc_app_resolve();
    r->add_ref();
    return r;
}

} // namespace rsrc

} // namespace qvo
