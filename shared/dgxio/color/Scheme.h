// Colour schemes (a value per scheme slot) and mappings (slot renames over a scheme).
#pragma once

#include "shared/dgxio/color/Color.h"

#include <map>

namespace dgxio::color {

class AScheme : public qvo::I_ref_count {
public:
    // Opaque black for a slot without a value.
    virtual RGBA GetColor(SchemeIndex index) = 0;
    virtual ValueRef GetValue(SchemeIndex index) = 0; // empty when there is none
    virtual void SetValue(SchemeIndex index, const ValueRef& entry) = 0;
    // Mappings only: the target slot; a scheme ignores it.
    virtual void SetTarget(SchemeIndex, SchemeIndex) {}
};

class Scheme : public AScheme {
public:
    // An entry that refers back to its own slot, directly or through others, resolves to opaque
    // black.
    RGBA GetColor(SchemeIndex index) override;
    ValueRef GetValue(SchemeIndex index) override;
    void SetValue(SchemeIndex index, const ValueRef& entry) override;
    const std::map<SchemeIndex, ValueRef>& values() const { return values_; }

private:
    std::map<SchemeIndex, ValueRef> values_;
    std::vector<SchemeIndex> resolving_;
};

class Mapping : public AScheme {
public:
    explicit Mapping(SchemeRef under) : under_(std::move(under)) {}
    RGBA GetColor(SchemeIndex index) override;
    ValueRef GetValue(SchemeIndex index) override;
    // A mapping's entries are slot numbers: SetValue is a no-op, SetTarget maps.
    void SetValue(SchemeIndex, const ValueRef&) override {}
    void SetTarget(SchemeIndex index, SchemeIndex target) override { map_[index] = target; }
    const std::map<SchemeIndex, SchemeIndex>& map() const { return map_; }

private:
    SchemeIndex target(SchemeIndex index) const;
    std::map<SchemeIndex, SchemeIndex> map_;
    SchemeRef under_;
};

} // namespace dgxio::color
