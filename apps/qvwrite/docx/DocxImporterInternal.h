// What the DOCX importer's files share: walking an element's children in document order and
// reading an on/off property.
#pragma once

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Descriptor.h"

#include "oxcomplex/wml_ct.h"

#include <cstdint>
#include <string_view>

namespace docx::importer {

// Calls f(child, local name) for every child object in document order: the base type's members
// first, then the type's own; open content is not walked.
template <class F>
void ForEachChild(xmlbind::impl::A_CT_base* e, F&& f)
{
    using namespace xmlbind::impl;
    const ct_desc* chain[16];
    int n = 0;
    for (const ct_desc* d = e->descriptor(); d && n < 16; d = d->base)
        chain[n++] = d;
    while (n > 0) {
        const ct_desc* d = chain[--n];
        for (std::uint16_t pi = 0; pi < d->particle_count; ++pi) {
            const particle_desc& p = d->particles[pi];
            switch (p.kind) {
            case particle_kind::single:
                if (A_CT_base* c = e->child(p.offset))
                    f(c, d->alts[p.first_alt].local);
                break;
            case particle_kind::list:
                for (std::uint32_t i = 0; i < e->list_count(p.offset); ++i)
                    if (A_CT_base* c = e->list_at(p.offset, i))
                        f(c, d->alts[p.first_alt].local);
                break;
            case particle_kind::choice: {
                const std::uint32_t k = e->choice_kind(p.offset);
                if (k < p.alt_count)
                    if (A_CT_base* c = e->choice_get(p.offset, k))
                        f(c, d->alts[p.first_alt + k].local);
                break;
            }
            case particle_kind::choice_list:
                for (std::uint32_t i = 0; i < e->clist_count(p.offset); ++i) {
                    const std::uint32_t k = e->clist_kind(p.offset, i);
                    if (k < p.alt_count)
                        if (A_CT_base* c = e->clist_at(p.offset, i))
                            f(c, d->alts[p.first_alt + k].local);
                }
                break;
            case particle_kind::wildcard:
                break;
            }
        }
    }
}

inline bool OnOff(const msox::ooxml::wml::_2006::main::C_CT_OnOff* e)
{
    return e && (!e->get_val().has() || e->get_val().value);
}

} // namespace docx::importer
