// A simple-type scope over the library's namespaces, the xsd types and the helpers, for the tests.
#pragma once

#include "ooxml/oxsimple/SimpleTypes.h"
#include "ooxml/oxsimple/helpers/Helpers.h"
#include "oxsimple/oxsimple_types.h"
#include "support/xmlbind/SimpleType.h"

#include <map>
#include <vector>

namespace oxsimple_test {

// Test scope that hands out simple types by id, building one factory per namespace the first time
// that namespace is asked for. The factories are created with this scope as their owner argument
// and kept as raw pointers, so the destructor has to destroy each of them.
class StScope final : public xmlbind::impl::STSCOPE, public xmlbind::impl::IMP_scope_base {
public:
    ~StScope() override
    {
        for (auto& [ns, f] : factories_)
            f->destroy();
    }
    // Deletes the object itself, so only a scope made with new may be destroyed this way.
    void destroy() override { delete this; }
    void adopt(xmlbind::impl::A_auto* object) override { adopt_object(object); }

    xmlbind::impl::A_ST_base* simple_type(std::uint32_t id) override
    {
        // The high 16 bits of an id are its namespace and the low 16 its index: 0x00400003 gives
        // 0x40, which goes to the helpers.
        std::uint32_t ns = id >> 16;
        auto it = factories_.find(ns);
        if (it == factories_.end()) {
            xmlbind::impl::A_ST_blind_factory* f = nullptr;
            if (ns == 2)
                f = xmlbind::xsd::st_blind_factory(this);
            else if (ns == 0x40)
                f = msox::helpers::st_blind_factory(this);
            else
                for (const auto& e : oxsimple::k_exports)
                    if (e.namespace_id == ns)
                        f = e.make(this);
            // An unknown namespace gives null and is not cached, so the next request for it
            // searches again.
            if (!f)
                return nullptr;
            it = factories_.emplace(ns, f).first;
        }
        return it->second->simple_type(id);
    }

    std::vector<std::uint32_t> all_ids() const
    {
        std::vector<std::uint32_t> ids;
        // Only the exported namespaces are listed: one with id 5 and a count of 3 yields
        // 0x00050000 to 0x00050002.
        for (const auto& e : oxsimple::k_exports)
            for (std::uint32_t i = 0; i < e.count; ++i)
                ids.push_back((e.namespace_id << 16) | i);
        return ids;
    }

private:
    std::map<std::uint32_t, xmlbind::impl::A_ST_blind_factory*> factories_;
};

} // namespace oxsimple_test
