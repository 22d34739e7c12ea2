/*
 * Maps names to records of function addresses in a pool entity that a context carries under
 * keys::proc_pool. The pool is found through the context chain, so a caller with a sub-context
 * reaches the one that setup stored at an ancestor's level.
 */
#include "libs/qvo/ctx/LateBinding.h"

#include "libs/qvo/core/EntityRoot.h"

#include <map>
#include <memory>
#include <string>

namespace qvo {

namespace {

class IMP_proc_pool : public O_entity_root, public I_proc_pool {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }

    void* find_proc(ctx::c_ctx, const WCHAR* name) override
    {
        if (!name)
            return nullptr;
        auto it = m_entries.find(std::u16string(name));
        return it == m_entries.end() ? nullptr : it->second->address;
    }
    result32 register_proc(ctx::c_ctx, const proc_desc* desc) override
    {
        if (!desc || !desc->name)
            return failed;
        // The record is copied and the key owns its text, but the name and description pointers
        // inside the copy still refer to the caller's strings.
        m_entries.insert_or_assign(std::u16string(desc->name), std::make_shared<proc_desc>(*desc));
        return ok;
    }
    result32 unregister_proc(ctx::c_ctx, const WCHAR* name) override
    {
        if (!name)
            return failed;
        return m_entries.erase(std::u16string(name)) ? ok : failed;
    }

private:
    // std::u16string orders by code units, a prefix first.
    std::map<std::u16string, std::shared_ptr<proc_desc>> m_entries;
};

} // namespace

TPtr<I_proc_pool> create_proc_pool(ctx::c_ctx ctx)
{
    return create_entity<I_proc_pool, IMP_proc_pool>(ctx);
}

TPtr<I_proc_pool> proc_pool_of(const ctx::c_ctx& ctx)
{
    return ctx.entity<I_proc_pool>(ctx::keys::proc_pool);
}

result32 setup_late_binding(ctx::c_ctx ctx, LONG level)
{
    // This looks through the whole chain, so a setup below an existing pool fails instead of
    // hiding that pool.
    if (proc_pool_of(ctx))
        return failed;
    TPtr<I_proc_pool> pool = create_proc_pool(ctx);
    ctx.put_entity_at(level, ctx::keys::proc_pool, pool);
    return ok;
}

void* late_bind(ctx::c_ctx ctx, const WCHAR* name)
{
    TPtr<I_proc_pool> pool = proc_pool_of(ctx);
    return pool ? pool->find_proc(ctx, name) : nullptr;
}

} // namespace qvo
