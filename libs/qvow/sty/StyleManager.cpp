/*
 * Builds one attribute set for each entry of a constant style table and hands the sets out by
 * style id. setup() creates the manager, whose construction fills the sets, and stores it in the
 * document context, where manager_of() finds it. Derived styles get their base's values written in
 * first and then their own over them. The sets are not linked to each other, so a later change to
 * a base's set does not reach the styles derived from it.
 */
#include "libs/qvow/sty/StyleManager.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"

#include <bit>
#include <map>
#include <span>

namespace qvo::sty {

namespace {

struct Assignment {
    LONG id;
    LONG_PTR value;
};

// Carries a float in an integer attribute value as its bit pattern, not converted: f(2.5f) is
// 0x40200000, not 2. Going through UINT32 keeps the upper half of a 64-bit value zero.
constexpr LONG_PTR f(float v)
{
    return static_cast<LONG_PTR>(std::bit_cast<UINT32>(v));
}

struct StyleDef {
    LONG id;
    LONG base; // filled into the set first; 0 for none
    std::span<const Assignment> values;
};

constexpr Assignment shape[] = {{0x1BB, 1}, {0x181, 0xFFCC99}, {0x183, 0xFFFFFF}, {0x180, 0},
                                {0x1FC, 1}, {0x1C0, 0x663300}, {0x1CB, f(2.5f)}, {0x200, 0},
                                {0x201, 0x808080}, {0x205, f(3.0f)}, {0x206, f(3.0f)}};
constexpr Assignment curve[] = {{0x1BB, 0}};
constexpr Assignment feedback[] = {{0x1BB, 1}, {0x182, 0x8000}, {0x181, 0xC80000}, {0x180, 0},
                                   {0x1FC, 1}, {0x1C0, 0}, {0x1CB, f(0.8f)}};
constexpr Assignment picture[] = {{0x1BB, 0}, {0x1BF, 1}, {0x181, 0xFFFFFF}, {0x180, 0}, {0x1FC, 0},
                                  {0x1C0, 0}, {0x1CB, f(0.25f)}, {0x78, 1}};
constexpr Assignment framed[] = {{0x1FC, 1}};
constexpr Assignment panel[] = {{0x1BB, 1}, {0x181, 0xF0F0F0}, {0x183, 0}, {0x18B, 0xFF790000}, {0x18C, 50},
                                {0x18D, 0}, {0x18F, 0x10000}, {0x18E, 0}, {0x190, 0}, {0x180, 7},
                                {0x1FC, 1}, {0x1C0, 0}, {0x1CB, f(1.0f)}};
constexpr Assignment yellow[] = {{0x1BB, 1}, {0x181, 0x00FFFF}, {0x180, 0}, {0x1FC, 1}, {0x1C0, 0}, {0x1CB, f(1.0f)}};
constexpr Assignment outline[] = {{0x1BB, 0}, {0x1FC, 1}, {0x1C0, 0xC8FFC8}, {0x1CB, f(2.0f)}};
constexpr Assignment text_box[] = {{0x1BB, 1}, {0x1BF, 1}, {0x181, 0xFFFFFF}, {0x180, 0},
                                   {0x1FC, 1}, {0x1C0, 0}, {0x1CB, f(0.25f)}};
// Only the difference from the base is listed: the base 0xB0001 sets 0x1CB to 2.5, this replaces
// it with 1.0, and the other values stay.
constexpr Assignment text_art[] = {{0x1CB, f(1.0f)}};
constexpr Assignment shaded_panel[] = {{0x181, 0xFFF0F0}, {0x183, 0xFA0000}, {0x23E, 1},
                                       {0x200, 0}, {0x205, f(3.0f)}, {0x206, f(3.0f)}};

// In building order; a base always comes before the styles derived from it.
constexpr StyleDef styles[] = {
    {0xB0001, 0, shape},          {0xB0009, 0xB0001, curve},   {0xB0002, 0, feedback},
    {0xB0003, 0xB0001, picture},  {0xB0004, 0xB0003, framed},  {0xB0005, 0, panel},
    {0xB0006, 0, yellow},         {0xB0007, 0, outline},       {0xB0008, 0xB0001, text_box},
    {0xB000A, 0xB0001, text_art}, {0xB000B, 0xB0005, shaded_panel},
};

// Writes the style's whole chain of bases into the set, the outermost base first. For 0xB0004 that
// is 0xB0001, 0xB0003, then 0xB0004, so 0x1FC goes 1, 0, 1 and ends as 1. An id outside the table
// leaves the set as it was. The recursion ends at a base of 0, so a style must not lead back to
// itself.
void fill(IAttributeSet* set, LONG id)
{
    for (const StyleDef& d : styles) {
        if (d.id != id)
            continue;
        if (d.base)
            fill(set, d.base);
        for (const Assignment& a : d.values)
            (void)set->SetAttribute(a.id, a.value);
        return;
    }
}

class IMP_mgr : public O_entity_root, public I_mgr {
public:
    result32 final_construct(ctx::c_ctx)
    {
        for (const StyleDef& d : styles) {
            T_com_ptr_0<IAttributeSet> set;
            // A set that cannot be made leaves its id out: lookups then find no style.
            if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_INPROC_SERVER, IID_IAttributeSet,
                                        reinterpret_cast<void**>(set.put()))) ||
                !set)
                continue;
            fill(set.get(), d.id);
            m_sets[d.id] = std::move(set);
        }
        return ok;
    }

    c_variant lookup(ctx::c_ctx, LONG style) override
    {
        // Uses find() rather than the index operator, which would add an empty entry for an
        // unknown id.
        auto it = m_sets.find(style);
        if (it == m_sets.end())
            return c_variant();
        // Refers to the manager's own set, not a clone, so a change made through it shows in later
        // lookups.
        return c_variant::make(TComPtr<IUnknown>(static_cast<IUnknown*>(it->second.get())));
    }

private:
    std::map<LONG, T_com_ptr_0<IAttributeSet>> m_sets;
};

} // namespace

result32 setup(ctx::c_ctx ctx)
{
    TPtr<I_mgr> mgr = create_entity<I_mgr, IMP_mgr>(ctx);
    if (!mgr)
        return failed;
    ctx.put_entity_at(ctx::level_document, key_style_manager, mgr);
    return ok;
}

TPtr<I_mgr> manager_of(const ctx::c_ctx& ctx)
{
    return ctx.entity<I_mgr>(key_style_manager);
}

} // namespace qvo::sty
