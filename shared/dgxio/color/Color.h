// Colour values: a base colour (stored channels, a scheme slot or a system colour) with an
// ordered list of DrawingML modifiers, kept unresolved until a scheme is in force.
#pragma once

#include "libs/qvo/core/RefCount.h"
#include "libs/qvo/core/TPtr.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dgxio::color {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const RGBA&) const = default;
};

struct HSL {
    float h = 0, s = 0, l = 0;
};

using SchemeIndex = std::int32_t;
inline constexpr SchemeIndex k_placeholder = 12; // phClr

class AValue;
class AMod;
class AScheme;
using ValueRef = qvo::smart_pointer<AValue>;
using ModRef = qvo::smart_pointer<AMod>;
using SchemeRef = qvo::smart_pointer<AScheme>;

class AApply {
public:
    virtual void Apply(RGBA& colour) const = 0;

protected:
    ~AApply() = default;
};

class AMod : public qvo::I_ref_count {
public:
    virtual AMod* Self() = 0;
    // The canonical kind name: the modifier table's own string ("null" for an unknown kind).
    virtual const char* Name() const = 0;
    virtual std::int32_t Arity() const = 0;
    virtual void SetValue(float value) = 0;
    virtual float Value() const = 0;
};

class AModVisitor {
public:
    virtual void VisitMod(ModRef mod) = 0;

protected:
    ~AModVisitor() = default;
};

// An ordered, shared list of modifiers: copies share the list and raise its use count; a value
// appends through copy on write.
class C_mod_list : public AApply {
public:
    C_mod_list();
    C_mod_list(const C_mod_list& other);
    C_mod_list& operator=(const C_mod_list& other);
    ~C_mod_list();

    void Apply(RGBA& colour) const override;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    AMod* at(std::size_t i) const;
    std::int32_t use_count() const;
    // Appends in place when unshared; a shared list is copied first.
    void append(ModRef mod);
    static void ForEach(const C_mod_list& list, AModVisitor& visitor);

private:
    struct Impl;
    Impl* impl_;
};

class AValueVisitor {
public:
    virtual void VisitSchemeEntry(SchemeIndex index, C_mod_list mods) = 0;
    virtual void VisitRGB(const RGBA* stored, C_mod_list mods) = 0;
    virtual void VisitSystemColor(std::int32_t index, C_mod_list mods) = 0;

protected:
    ~AValueVisitor() = default;
};

class AValue : public qvo::I_ref_count {
public:
    virtual void Accept(AValueVisitor& visitor) const = 0;
    virtual C_mod_list GetMods() const = 0;
    // Always gives channels within 0..1.
    virtual RGBA Resolve(const SchemeRef& scheme, const ValueRef& placeholder) const = 0;
    virtual RGBA Resolve(const SchemeRef& scheme) const = 0;
    virtual void SetMods(const C_mod_list& mods) = 0;
    virtual void AddMod(const ModRef& mod) = 0;
};

class BaseValue : public AValue {
public:
    explicit BaseValue(C_mod_list mods) : mods_(std::move(mods)) {}
    C_mod_list GetMods() const override { return mods_; }
    void SetMods(const C_mod_list& mods) override { mods_ = mods; }
    void AddMod(const ModRef& mod) override;

protected:
    RGBA finish(RGBA working) const;
    C_mod_list mods_;
};

class RGBConstant : public BaseValue {
public:
    RGBConstant(const RGBA& colour, C_mod_list mods) : BaseValue(std::move(mods)), colour_(colour) {}
    void Accept(AValueVisitor& visitor) const override;
    RGBA Resolve(const SchemeRef& scheme, const ValueRef& placeholder) const override;
    RGBA Resolve(const SchemeRef& scheme) const override;
    const RGBA& stored() const { return colour_; }

private:
    RGBA colour_;
};

class SchemeEntry : public BaseValue {
public:
    SchemeEntry(SchemeIndex index, C_mod_list mods) : BaseValue(std::move(mods)), index_(index) {}
    void Accept(AValueVisitor& visitor) const override;
    RGBA Resolve(const SchemeRef& scheme, const ValueRef& placeholder) const override;
    RGBA Resolve(const SchemeRef& scheme) const override;
    SchemeIndex index() const { return index_; }

private:
    SchemeIndex index_;
};

class SystemColor : public BaseValue {
public:
    SystemColor(std::int32_t index, C_mod_list mods) : BaseValue(std::move(mods)), index_(index) {}
    void Accept(AValueVisitor& visitor) const override;
    // The live system setting at the time of the call.
    RGBA Resolve(const SchemeRef& scheme, const ValueRef& placeholder) const override;
    RGBA Resolve(const SchemeRef& scheme) const override;
    std::int32_t index() const { return index_; }

private:
    std::int32_t index_;
};

using ModOperation = void (*)(RGBA& colour, float value);

class BMod : public AMod {
public:
    AMod* Self() override { return this; }
    std::int32_t Arity() const override { return 1; }
};

class Mod : public BMod, public AApply {
public:
    Mod(const char* name, ModOperation operation, float value) : name_(name), op_(operation), value_(value) {}
    const char* Name() const override { return name_; }
    void SetValue(float value) override { value_ = value; }
    float Value() const override { return value_; }
    void Apply(RGBA& colour) const override { op_(colour, value_); }

private:
    const char* name_;
    ModOperation op_;
    float value_;
};

struct ModEntry {
    const char* name;
    ModOperation operation;
};

// The 28 modifier kinds; the entry of an unknown name has the name "null" and changes nothing.
struct ModTable {
    static std::span<const ModEntry> entries();
    static const ModEntry& find(std::string_view name);
};

// A new modifier of the named kind.
ModRef make_mod(std::string_view name, float value);

RGBA rgba_from_colorref(std::uint32_t colorref);
void clamp_rgba(RGBA& colour);
HSL rgb_to_hsl(float r, float g, float b);
RGBA hsl_to_rgb(float h, float s, float l); // alpha 1
float log_f(float x);
float exp_f(float x);
float magnitude_f(float x);

} // namespace dgxio::color
