// The compiled type-library form and its reader. Internal to platform_com.
//
// Layout (little-endian; tools/qvtlb.py writes it):
//   "QVTYPLIB", u16 format 1, u16 0, guid, u16 major, u16 minor, u32 lcid, u16 flags,
//   u16 syskind, str name, str doc, str help file, u32 help context, u32 type count, types.
//   type:  u8 kind, u16 flags, guid, str name, str doc, u32 help context, u16 major, u16 minor,
//          u16 vtable slots, tdesc alias, u16 n + n × (u32 href, u32 flags) implemented types,
//          u16 n + n functions, u16 n + n variables
//   func:  i32 memid, u8 invkind, u8 funckind, u16 vtable slot, u16 flags, str name, str doc,
//          u32 help context, tdesc result, u16 n + n × (str name, tdesc, u16 flags,
//          value default when flags carry PARAMFLAG_FHASDEFAULT)
//   var:   i32 memid, str name, str doc, u8 varkind, u16 flags, tdesc, value when VAR_CONST
//   tdesc: u16 vt; VT_PTR and VT_SAFEARRAY: the element's tdesc; VT_USERDEFINED: u32 href
//   value: u16 vt, then i16 (I2 BOOL UI2), i32 (I4 INT UINT UI4 ERROR), f64 (R8 DATE), f32 (R4),
//          u8 (UI1 I1), str (BSTR), nothing (EMPTY NULL)
//   str:   u32 count of UTF-16 units (0xFFFFFFFF: none), the units
// A href is the index of a type of the library, kDualInterfaceRef | index for the vtable
// view of a dual interface, or one of the two standard interfaces below.
#pragma once

#include "platform/com/TypeLib.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvcom::tlb {

inline constexpr HREFTYPE kRefIUnknown = 0xFFFFFFF0u;
inline constexpr HREFTYPE kRefIDispatch = 0xFFFFFFF1u;
inline constexpr HREFTYPE kDualInterfaceRef = 0x40000000u;

struct TypeDesc {
    std::vector<VARTYPE> chain; // outermost first; the last is never VT_PTR or VT_SAFEARRAY
    HREFTYPE href = 0;          // of a final VT_USERDEFINED
};

struct Value {
    VARTYPE vt = VT_EMPTY;
    std::int64_t i = 0;
    double d = 0;
    std::u16string s;
};

struct Param {
    std::u16string name;
    TypeDesc type;
    USHORT flags = 0;
    Value def;
};

struct Func {
    MEMBERID memid = 0;
    INVOKEKIND invkind = INVOKE_FUNC;
    FUNCKIND funckind = FUNC_DISPATCH;
    WORD slot = 0;
    WORD flags = 0;
    std::u16string name, doc;
    DWORD helpContext = 0;
    TypeDesc result;
    std::vector<Param> params;
};

struct Var {
    MEMBERID memid = 0;
    std::u16string name, doc;
    VARKIND kind = VAR_CONST;
    WORD flags = 0;
    TypeDesc type;
    Value value;
};

struct Impl {
    HREFTYPE href = 0;
    INT flags = 0;
};

struct Type {
    TYPEKIND kind = TKIND_ENUM;
    WORD flags = 0;
    GUID guid{};
    std::u16string name, doc;
    DWORD helpContext = 0;
    WORD major = 0, minor = 0;
    WORD vtableSlots = 0;
    TypeDesc alias;
    std::vector<Impl> impls;
    std::vector<Func> funcs;
    std::vector<Var> vars;
};

struct Library {
    GUID guid{};
    WORD major = 0, minor = 0;
    LCID lcid = 0;
    WORD flags = 0;
    SYSKIND syskind = SYS_WIN32;
    std::u16string name, doc, helpFile;
    DWORD helpContext = 0;
    std::vector<Type> types;
};

struct ReadResult {
    bool ok = false;
    const char* reason = nullptr;
    size_t offset = 0;
};

// Reads and checks a compiled library (every count against the bytes left, every href against
// the types, nesting of type descriptions at most 8); out is complete only when ok.
[[nodiscard]] ReadResult Read(std::span<const BYTE> bytes, Library& out);

} // namespace qvcom::tlb
