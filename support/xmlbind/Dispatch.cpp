#include "support/xmlbind/Dispatch.h"

namespace xmlbind::utils {

namespace {

void collect(const impl::A_CT_base* object, const impl::ct_desc* desc, std::vector<child_ref>& out)
{
    if (!desc)
        return;
    collect(object, desc->base, out);
    auto* base = const_cast<impl::A_CT_base*>(object);
    for (std::uint16_t p = 0; p < desc->particle_count; ++p) {
        const impl::particle_desc& part = desc->particles[p];
        const impl::alt_desc* alts = desc->alts + part.first_alt;
        switch (part.kind) {
        case impl::particle_kind::single:
            if (impl::A_CT_base* c = base->child(part.offset))
                out.push_back({alts[0].local, c});
            break;
        case impl::particle_kind::list:
            for (std::uint32_t i = 0, n = base->list_count(part.offset); i < n; ++i)
                out.push_back({alts[0].local, base->list_at(part.offset, i)});
            break;
        case impl::particle_kind::choice: {
            std::uint32_t kind = base->choice_kind(part.offset);
            if (kind < part.alt_count)
                if (impl::A_CT_base* c = base->choice_get(part.offset, kind))
                    out.push_back({alts[kind].local, c});
            break;
        }
        case impl::particle_kind::choice_list:
            for (std::uint32_t i = 0, n = base->clist_count(part.offset); i < n; ++i) {
                std::uint32_t kind = base->clist_kind(part.offset, i);
                if (kind < part.alt_count)
                    out.push_back({alts[kind].local, base->clist_at(part.offset, i)});
            }
            break;
        case impl::particle_kind::wildcard:
            for (std::uint32_t i = 0, n = base->list_count(part.offset); i < n; ++i)
                if (impl::A_CT_base* c = base->list_at(part.offset, i))
                    out.push_back({c->info().local_name(), c});
            break;
        }
    }
}

} // namespace

std::vector<child_ref> children_of(const impl::A_CT_base* object)
{
    std::vector<child_ref> out;
    if (object)
        collect(object, object->descriptor(), out);
    return out;
}

} // namespace xmlbind::utils
