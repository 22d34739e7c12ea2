/*
 * Loads strings by id from the modules that resolvers supply, and caches each one as a string
 * object. A request goes from get_str to the cache and, on a miss, to a new IMP_str, which calls
 * back into the manager's load to find a module and copy the text. load leaves its outcome in
 * m_last, which last_result reports, so the result must be read before the next request. Cached
 * strings keep their text until reload is called on them.
 */
#include "libs/qvow/rsrc/ResourceStrings.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "platform/win/Locale.h"
#include "platform/win/Resource.h"

#include <cstring>
#include <map>

namespace qvo::rsrc {

namespace {

// Size of the shared load buffer in 16-bit units, terminator included; LoadStringW cuts longer
// text to 4095 units.
constexpr int scratch_units = 4096;
constexpr LONG resource_string = 6;

// The text a string falls back to when its id loads nothing; not owned by any string.
const char16_t empty_block[2] = {0, 0};

size_t units(const WCHAR* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

class IMP_str : public O_entity_root, public I_str {
public:
    // Fails when the id loads nothing, so the manager gets no object and caches nothing for that
    // id.
    result32 final_construct(I_mgr* mgr, UINT32 id)
    {
        m_id = id;
        arg::I_buff* text = mgr->load(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(id)));
        if (!text)
            return failed;
        m_text = smart_pointer<arg::I_buff>(text);
        return m_text->data() ? ok : failed;
    }

    // Replaces the text inside the same object, so holders of the string see the new text. A
    // pointer taken from text() belongs to the old buffer and must be fetched again.
    void reload(I_mgr* mgr) override
    {
        arg::I_buff* text = mgr ? mgr->load(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(m_id))) : nullptr;
        if (text && text->data()) {
            m_text = smart_pointer<arg::I_buff>(text);
            return;
        }
        // Takes charge of a buffer that came back without data, so that it is let go when the
        // function ends.
        smart_pointer<arg::I_buff> drop(text);
        m_text = smart_pointer<arg::I_buff>(
            arg::create_buff(const_cast<char16_t*>(empty_block), sizeof empty_block, false));
    }
    UINT32 id() override { return m_id; }
    const WCHAR* text() override { return static_cast<const WCHAR*>(m_text->data()); }
    // Counts the whole buffer in 16-bit units; the buffers load makes include the terminating
    // zero.
    LONG length() override { return static_cast<LONG>(m_text->size() / 2); }
    arg::I_buff* copy() override { return m_text->clone(); }

private:
    smart_pointer<arg::I_buff> m_text;
    UINT32 m_id = 0;
};

class IMP_mgr : public O_entity_root, public I_mgr {
public:
    result32 final_construct(ctx::c_ctx)
    {
        m_scratch = smart_pointer<arg::I_buff>(arg::create_zeroed_buff(scratch_units * 2));
        m_lcid = static_cast<LONG>(GetUserDefaultLCID());
        return m_scratch ? ok : failed;
    }

    result32 last_result() override { return m_last; }
    result32 add_resolver(I_resolve* resolver) override
    {
        // Null and already known resolvers are ignored, and the answer is still ok.
        if (resolver && !m_resolvers.count(resolver))
            m_resolvers.emplace(resolver, smart_pointer<I_resolve>(resolver));
        return ok;
    }
    result32 remove_resolver(I_resolve* resolver) override
    {
        m_resolvers.erase(resolver);
        return ok;
    }
    HMODULE find_module(const WCHAR* name, LONG type) override
    {
        for (auto& [key, resolver] : m_resolvers)
            if (HMODULE m = resolver->resolve(name, type)) {
                m_last = ok;
                return m;
            }
        m_last = failed;
        return nullptr;
    }
    I_str* get_str(UINT32 id) override
    {
        m_last = ok;
        // Larger values would be read as text addresses: string-table ids are 16-bit.
        if (id == 0 || id > 0xFFFF) {
            m_last = failed;
            return nullptr;
        }
        // A hit does not ask the resolvers again, so adding or removing one does not change a
        // string that is already cached.
        auto it = m_strings.find(id);
        if (it != m_strings.end())
            return it->second.get();
        TPtr<I_str> s = create_entity<I_str, IMP_str>(static_cast<I_mgr*>(this), id);
        if (!s) {
            m_last = failed;
            return nullptr;
        }
        I_str* raw = s.get();
        // Only successes are cached, so a failed id is tried afresh next time. The returned
        // pointer is borrowed from the cache, which drops no entry while the manager lives.
        m_strings.emplace(id, std::move(s));
        return raw;
    }
    arg::I_buff* load(const WCHAR* value) override
    {
        const auto n = reinterpret_cast<UINT_PTR>(value);
        if (n == 0) {
            m_last = failed;
            return nullptr;
        }
        // The argument is either an id packed into a pointer (up to 0xFFFF) or the address of real
        // text. Real text is simply copied with its terminator: "ab" takes (2 + 1) * 2 = 6 bytes.
        if (n > 0xFFFF) {
            const size_t bytes = (units(value) + 1) * 2;
            arg::I_buff* copy = arg::create_buff(nullptr, static_cast<UINT32>(bytes), true);
            std::memcpy(copy->data(), value, bytes);
            return copy;
        }
        m_last = failed;
        HMODULE module = find_module(value, resource_string);
        // find_module sets ok when it finds a module, so failure is set again here: a module that
        // lacks the string must not leave a success behind.
        m_last = failed;
        if (!module)
            return nullptr;
        auto* scratch = static_cast<WCHAR*>(m_scratch->data());
        const int count = LoadStringW(module, static_cast<UINT>(n), scratch, scratch_units);
        if (count <= 0)
            return nullptr;
        // LoadStringW does not count the terminator: 5 units need 5 * 2 + 2 = 12 bytes, and the
        // zero is written separately below.
        arg::I_buff* text = arg::create_buff(nullptr, static_cast<UINT32>(count) * 2 + 2, true);
        auto* out = static_cast<WCHAR*>(text->data());
        std::memcpy(out, scratch, static_cast<size_t>(count) * 2);
        out[count] = 0;
        m_last = ok;
        return text;
    }
    void set_lcid(ctx::c_ctx, LONG lcid) override { m_lcid = lcid; }
    LONG get_lcid(ctx::c_ctx) override { return m_lcid; }

private:
    result32 m_last = ok;
    // Reused by each id load, so load copies the text out before it returns.
    smart_pointer<arg::I_buff> m_scratch;
    // Ordered by identity: with two resolvers that know an id, the first in this order answers.
    std::map<I_resolve*, smart_pointer<I_resolve>> m_resolvers;
    std::map<UINT32, TPtr<I_str>> m_strings;
    LONG m_lcid = 0;
};

} // namespace

I_mgr* create_mgr(ctx::c_ctx ctx)
{
    TPtr<I_mgr> mgr = create_entity<I_mgr, IMP_mgr>(ctx);
    if (!mgr)
        return nullptr;
    I_mgr* raw = mgr.get();
    // Adds the caller's reference before the local pointer lets go of its own; without it the
    // manager would be gone on return.
    raw->add_ref();
    return raw;
}

I_mgr* setup_mgr(ctx::c_ctx ctx, LONG level)
{
    TPtr<I_mgr> mgr = create_entity<I_mgr, IMP_mgr>(ctx);
    if (!mgr)
        return nullptr;
    ctx.put_entity_at(level, key_manager, mgr);
    // With no container at that level nothing holds the manager: hand out no dangling pointer.
    if (ctx.entity<I_mgr>(key_manager).get() != mgr.get())
        return nullptr;
    return mgr.get();
}

} // namespace qvo::rsrc
