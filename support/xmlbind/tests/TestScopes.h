// Minimal scopes for testing the binding alone: an arena, the xsd simple types, the generic element
// and a catcher; type ids of other namespaces come from factories the test registers.
#pragma once

#include "support/xmlbind/Catcher.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Generic.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/SimpleType.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace xmlbind_test {

using namespace xmlbind::impl;

class TestCtScope final : public CTSCOPE, public IMP_scope_base {
public:
    std::function<A_CT_base*(CTSCOPE*, std::uint32_t)> factory;

    void destroy() override { delete this; }
    void adopt(A_auto* object) override { adopt_object(object); }
    A_CT_base* create_object(std::uint32_t id) override
    {
        if (id == generic_element_id)
            return ct_blind_factory()->create(this, id);
        return factory ? factory(this, id) : nullptr;
    }
    void* allocate(std::size_t bytes) override { return allocate_aligned(bytes, 1); }
    void* allocate_aligned(std::size_t bytes, std::size_t) override
    {
        blocks_.emplace_back(new std::max_align_t[bytes / sizeof(std::max_align_t) + 1]);
        return blocks_.back().get();
    }
    const qname* intern(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local) override
    {
        auto key = std::make_tuple(std::u16string(uri), std::u16string(prefix), std::u16string(local));
        auto it = names_.find(key);
        if (it == names_.end())
            it = names_.emplace(key, std::make_unique<qname>()).first;
        *it->second = qname{std::get<0>(it->first), std::get<1>(it->first), std::get<2>(it->first)};
        return it->second.get();
    }

private:
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    std::map<std::tuple<std::u16string, std::u16string, std::u16string>, std::unique_ptr<qname>> names_;
};

class TestStScope final : public STSCOPE, public IMP_scope_base {
public:
    TestStScope() : xsd_(xmlbind::xsd::st_blind_factory(this)) {}
    ~TestStScope() override { xsd_->destroy(); }
    void destroy() override { delete this; }
    void adopt(A_auto* object) override { adopt_object(object); }
    A_ST_base* simple_type(std::uint32_t id) override { return (id >> 16) == 2 ? xsd_->simple_type(id) : nullptr; }

private:
    A_ST_blind_factory* xsd_;
};

class TestIoScope final : public IOSCOPE, public IMP_scope_base {
public:
    std::function<A_IO_handler*(IOSCOPE*, std::uint32_t, A_IO_handler*)> handlers;
    std::set<std::u16string> known{u"urn:known"};
    std::map<std::u16string, std::u16string> prefixes;

    // Counts the scopes alive, when set (incremented by the maker).
    int* live = nullptr;

    TestIoScope() : ct_(new TestCtScope), st_(new TestStScope), catcher_(create_catcher()) {}
    ~TestIoScope() override
    {
        if (live)
            --*live;
        ct_->destroy();
        st_->destroy();
        catcher_->release();
    }
    void destroy() override { delete this; }
    void adopt(A_auto* object) override { adopt_object(object); }
    TestCtScope* ct() { return ct_; }
    CTSCOPE* ct_scope() override { return ct_; }
    STSCOPE* st_scope() override { return st_; }
    A_node* create_node(A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                        std::u16string_view local) override
    {
        return xmlbind::impl::create_node(this, parent, uri, prefix, local);
    }
    A_IO_handler* create_handler(std::uint32_t id, A_IO_handler* parent) override
    {
        if (id == generic_element_id)
            return io_blind_factory()->create(this, id, parent);
        return handlers ? handlers(this, id, parent) : nullptr;
    }
    A_CT_base* catch_element(IOCONTEXT* ctx, A_node* element, A_IO_handler* parent) override
    {
        return catcher_->lookup(this, ctx, element, parent);
    }
    bool is_known_namespace(const char16_t* uri) override { return known.count(uri) != 0; }
    const char16_t* customary_prefix(std::u16string_view uri) override
    {
        auto it = prefixes.find(std::u16string(uri));
        return it == prefixes.end() ? nullptr : it->second.c_str();
    }
    A_catcher* catcher() override { return catcher_; }

private:
    TestCtScope* ct_;
    TestStScope* st_;
    A_catcher* catcher_;
};

} // namespace xmlbind_test
