// The scope classes behind the exports (callers hold only the interfaces).
#pragma once

#include "support/xmlbind/Scopes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xmlbind::impl {
class A_ST_blind_factory;
class A_catcher;
}

namespace msox {

// The namespaces with simple types, in the order of the factory cache.
inline constexpr std::array<std::uint32_t, 24> k_st_namespaces = {2,  32, 34, 35, 64, 80, 81, 82, 83, 84, 85, 88,
                                                                   90, 91, 92, 93, 94, 97, 98, 99, 101, 102, 103, 104};

class C_stscope final : public xmlbind::impl::IMP_scope_base, public xmlbind::impl::STSCOPE {
public:
    C_stscope() = default;
    void destroy() override;
    void adopt(xmlbind::impl::A_auto* object) override { adopt_object(object); }
    xmlbind::impl::A_ST_base* simple_type(std::uint32_t type_id) override;
    // The blind factory a namespace's first request made, or null.
    xmlbind::impl::A_ST_blind_factory* cached_factory(std::uint32_t namespace_id) const;

private:
    ~C_stscope() override; // the cached factories, then the adopted types
    xmlbind::impl::A_ST_base* find_simple_type(std::uint32_t type_id);

    std::array<xmlbind::impl::A_ST_blind_factory*, k_st_namespaces.size()> cache_{};
    // The types found, by id: asked for every attribute and value a part reads or writes. A type
    // lives as long as the scope that adopted it.
    struct found_type {
        std::uint32_t id = 0;
        xmlbind::impl::A_ST_base* type = nullptr;
    };
    std::array<found_type, 512> found_{};
};

class C_ctscope final : public xmlbind::impl::IMP_scope_base, public xmlbind::impl::CTSCOPE {
public:
    static constexpr std::size_t block_size = 1 << 20;

    struct block {
        unsigned char* start;
        unsigned char* next;
        std::size_t capacity;
        std::size_t used;
    };

    C_ctscope();
    void destroy() override;
    void adopt(xmlbind::impl::A_auto* object) override { adopt_object(object); }
    xmlbind::impl::A_CT_base* create_object(std::uint32_t type_id) override;
    void* allocate(std::size_t bytes) override;
    void* allocate_aligned(std::size_t bytes, std::size_t align) override;
    const xmlbind::impl::qname* intern(std::u16string_view uri, std::u16string_view prefix,
                                       std::u16string_view local) override;
    const std::vector<block>& blocks() const { return blocks_; }

private:
    ~C_ctscope() override; // the adopted objects, then the memory

    bool add_block();

    std::vector<block> blocks_;
    std::vector<std::unique_ptr<unsigned char[]>> large_; // requests too big for a block
    // Keyed by views of the interned copies; a lookup's key views the caller's text.
    struct name_hash {
        std::size_t operator()(const xmlbind::impl::qname& n) const noexcept;
    };
    struct name_equal {
        bool operator()(const xmlbind::impl::qname& a, const xmlbind::impl::qname& b) const noexcept;
    };
    std::unordered_map<xmlbind::impl::qname, const xmlbind::impl::qname*, name_hash, name_equal> names_;
};

class C_ioscope final : public xmlbind::impl::IMP_scope_base, public xmlbind::impl::IOSCOPE {
public:
    C_ioscope(xmlbind::impl::CTSCOPE* ct, xmlbind::impl::STSCOPE* st, xmlbind::impl::A_catcher* catcher);
    void destroy() override;
    void adopt(xmlbind::impl::A_auto* object) override { adopt_object(object); }
    xmlbind::impl::CTSCOPE* ct_scope() override { return ct_; }
    xmlbind::impl::STSCOPE* st_scope() override { return st_; }
    xmlbind::impl::A_node* create_node(xmlbind::impl::A_node* parent, std::u16string_view uri,
                                       std::u16string_view prefix, std::u16string_view local) override;
    xmlbind::impl::A_node* create_fixed_node(xmlbind::impl::A_node* parent, std::u16string_view uri,
                                             std::u16string_view prefix, std::u16string_view local) override;
    xmlbind::impl::A_IO_handler* create_handler(std::uint32_t type_id, xmlbind::impl::A_IO_handler* parent) override;
    xmlbind::impl::A_CT_base* catch_element(xmlbind::impl::IOCONTEXT* ctx, xmlbind::impl::A_node* element,
                                            xmlbind::impl::A_IO_handler* parent) override;
    bool is_known_namespace(const char16_t* uri) override;
    const char16_t* customary_prefix(std::u16string_view uri) override;
    xmlbind::impl::A_catcher* catcher() override { return catcher_; }

private:
    ~C_ioscope() override; // the complex-type scope, the simple-type scope, the catcher, then its own

    xmlbind::impl::CTSCOPE* ct_;
    xmlbind::impl::STSCOPE* st_;
    xmlbind::impl::A_catcher* catcher_;
};

} // namespace msox
