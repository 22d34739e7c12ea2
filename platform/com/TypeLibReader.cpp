// Reader of the compiled type-library form.
#include "platform/com/internal/TypeLibData.h"

#include <cstring>

namespace qvcom::tlb {

namespace {

// Most entries one type description may hold, counting the final non-wrapper type: seven VT_PTR
// entries followed by VT_I4 are accepted, while eight VT_PTR entries fail before a ninth is read.
constexpr int kMaxTypeDepth = 8;

// A cursor over the bytes: a read past the end yields 0 and sets a sticky error.
class Cursor {
public:
    // Holds only a view, so the bytes must outlive the cursor.
    explicit Cursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    bool ok() const { return m_reason == nullptr; }
    size_t offset() const { return m_pos; }
    const char* reason() const { return m_reason; }
    // Cannot wrap below zero, because m_pos advances only after uint() has checked that the whole
    // value fits.
    size_t left() const { return m_bytes.size() - m_pos; }
    void fail(const char* reason)
    {
        // The first failure wins: later ones, often just consequences of the zeros read after it,
        // leave reason and position alone. Only the pointer is stored, and Read hands it on in its
        // result, so pass string literals.
        if (!m_reason) {
            m_reason = reason;
            m_failAt = m_pos;
        }
    }
    size_t failedAt() const { return m_failAt; }

    std::uint64_t uint(int n)
    {
        // A value that doesn't fit whole consumes nothing. Once any error is set, each read
        // returns 0, which lets callers run through many fields and test ok() afterwards.
        if (!ok() || left() < size_t(n)) {
            fail("truncated");
            return 0;
        }
        std::uint64_t v = 0;
        // Least significant byte first, whatever the host's byte order: bytes 34 12 give 0x1234.
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t(m_bytes[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    }
    BYTE u8() { return BYTE(uint(1)); }
    WORD u16() { return WORD(uint(2)); }
    DWORD u32() { return DWORD(uint(4)); }
    GUID guid()
    {
        GUID g{};
        g.Data1 = u32();
        g.Data2 = u16();
        g.Data3 = u16();
        for (BYTE& b : g.Data4)
            b = u8();
        return g;
    }
    std::u16string str()
    {
        DWORD n = u32();
        // A length of 0xFFFFFFFF marks a string with no characters following; it comes back empty
        // and is no error, so callers can't tell it from length 0.
        if (n == 0xFFFFFFFFu || !ok())
            return {};
        // Checked before allocating, so a damaged length can't request a huge string. Dividing
        // avoids overflowing n * 2: with 11 bytes left, 5 characters pass and 6 fail.
        if (n > left() / 2) {
            fail("string longer than the data");
            return {};
        }
        std::u16string s(n, u'\0');
        for (DWORD i = 0; i < n; ++i)
            s[i] = char16_t(u16());
        return s;
    }
    // A count whose elements take at least minSize bytes each.
    size_t count(size_t n, size_t minSize, const char* what)
    {
        // Bounds the resize that follows by the data really present. The caller's read of n has
        // already run, so a truncated count is seen here too, and the 0 returned makes the element
        // loop do nothing.
        if (ok() && n > left() / minSize)
            fail(what);
        return ok() ? n : 0;
    }

private:
    std::span<const BYTE> m_bytes;
    size_t m_pos = 0;
    size_t m_failAt = 0;
    const char* m_reason = nullptr;
};

// Flattens a nested type into a chain, outermost first: a pointer to a user-defined type becomes
// {VT_PTR, VT_USERDEFINED} plus href. Wrappers continue the loop and any other type ends it, so
// href has meaning only when the last entry is VT_USERDEFINED.
void ReadTypeDesc(Cursor& c, TypeDesc& t)
{
    t.chain.clear();
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxTypeDepth) {
            c.fail("type description nested too deeply");
            return;
        }
        VARTYPE vt = c.u16();
        if (!c.ok())
            return;
        t.chain.push_back(vt);
        if (vt == VT_PTR || vt == VT_SAFEARRAY)
            continue;
        if (vt == VT_USERDEFINED)
            t.href = c.u32();
        else if ((vt & ~VT_TYPEMASK) != 0 || vt > VT_CLSID)
            c.fail("unknown type in a type description");
        return;
    }
}

void ReadValue(Cursor& c, Value& v)
{
    v.vt = c.u16();
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        // Sign-extends, so a VT_BOOL stored as 0xFFFF becomes -1, the value of VARIANT_TRUE.
        v.i = std::int16_t(c.u16());
        break;
    case VT_I4:
    case VT_INT:
    case VT_UINT:
    case VT_UI4:
    case VT_ERROR:
        v.i = std::int32_t(c.u32());
        break;
    case VT_R8:
    case VT_DATE: {
        std::uint64_t bits = c.uint(8);
        std::memcpy(&v.d, &bits, sizeof v.d);
        break;
    }
    case VT_R4: {
        std::uint32_t bits = c.u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Widened, so both floating-point sizes end up in v.d; vt still tells which one was
        // stored.
        v.d = f;
        break;
    }
    case VT_UI1:
    case VT_I1:
        v.i = c.u8();
        break;
    case VT_BSTR:
        v.s = c.str();
        break;
    default:
        c.fail("unknown value type");
    }
}

bool ValidRef(HREFTYPE href, const Library& lib)
{
    // These two stand for interfaces outside the library, so they are accepted before href is
    // treated as an index.
    if (href == kRefIUnknown || href == kRefIDispatch)
        return true;
    if (href & kDualInterfaceRef) {
        // With the flag bit removed, the rest is an ordinary index, but it must name a type marked
        // dual. The range test has to come first, as it guards the lookup.
        size_t i = href & ~kDualInterfaceRef;
        return i < lib.types.size() && (lib.types[i].flags & TYPEFLAG_FDUAL);
    }
    return href < lib.types.size();
}

bool ValidDesc(const TypeDesc& t, const Library& lib)
{
    // Looking at the last entry is enough, since only wrappers can precede it.
    return t.chain.empty() || t.chain.back() != VT_USERDEFINED || ValidRef(t.href, lib);
}

} // namespace

// Fills lib in stream order, then checks references. On failure lib may be left partly filled, so
// use it only when the result reports success.
ReadResult Read(std::span<const BYTE> bytes, Library& lib)
{
    lib = Library{};
    Cursor c(bytes);
    static const char kMagic[8] = {'Q', 'V', 'T', 'Y', 'P', 'L', 'I', 'B'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0)
        return {false, "not a type library", 0};
    c.uint(8);
    // Data that ends right after the signature also lands here, because the failed read yields 0.
    if (c.u16() != 1)
        return {false, "unknown format version", 8};
    // Two bytes are skipped and their value ignored; dropping this read would shift all later
    // fields.
    c.u16();
    lib.guid = c.guid();
    lib.major = c.u16();
    lib.minor = c.u16();
    lib.lcid = c.u32();
    lib.flags = c.u16();
    lib.syskind = SYSKIND(c.u16());
    lib.name = c.str();
    lib.doc = c.str();
    lib.helpFile = c.str();
    lib.helpContext = c.u32();
    // A type takes at least 40 bytes, a function 26, a parameter 8, a variable 17.
    size_t nTypes = c.count(c.u32(), 40, "more types than data");
    lib.types.resize(nTypes);
    for (Type& t : lib.types) {
        BYTE kind = c.u8();
        if (kind >= TKIND_MAX)
            c.fail("unknown type kind");
        t.kind = TYPEKIND(kind);
        t.flags = c.u16();
        t.guid = c.guid();
        t.name = c.str();
        t.doc = c.str();
        t.helpContext = c.u32();
        t.major = c.u16();
        t.minor = c.u16();
        t.vtableSlots = c.u16();
        ReadTypeDesc(c, t.alias);
        t.impls.resize(c.count(c.u16(), 8, "more implemented types than data"));
        for (Impl& im : t.impls) {
            im.href = c.u32();
            im.flags = INT(c.u32());
        }
        // The 26 is a function with empty strings and no parameters: 4+1+1+2+2 up to the flags,
        // 4+4+4 for name, doc and help context, 2 for the result type and 2 for the parameter
        // count.
        t.funcs.resize(c.count(c.u16(), 26, "more functions than data"));
        for (Func& f : t.funcs) {
            f.memid = MEMBERID(c.u32());
            BYTE inv = c.u8();
            if (inv != INVOKE_FUNC && inv != INVOKE_PROPERTYGET && inv != INVOKE_PROPERTYPUT && inv != INVOKE_PROPERTYPUTREF)
                c.fail("unknown invoke kind");
            f.invkind = INVOKEKIND(inv);
            BYTE fk = c.u8();
            if (fk > FUNC_DISPATCH)
                c.fail("unknown function kind");
            f.funckind = FUNCKIND(fk);
            f.slot = c.u16();
            f.flags = c.u16();
            f.name = c.str();
            f.doc = c.str();
            f.helpContext = c.u32();
            ReadTypeDesc(c, f.result);
            f.params.resize(c.count(c.u16(), 8, "more parameters than data"));
            for (Param& p : f.params) {
                p.name = c.str();
                ReadTypeDesc(c, p.type);
                p.flags = c.u16();
                // The default value is present in the stream only when this flag is set, so the
                // flags must be read first.
                if (p.flags & PARAMFLAG_FHASDEFAULT)
                    ReadValue(c, p.def);
            }
            if (c.ok() && f.name.empty())
                c.fail("function without a name");
        }
        t.vars.resize(c.count(c.u16(), 17, "more variables than data"));
        for (Var& v : t.vars) {
            v.memid = MEMBERID(c.u32());
            v.name = c.str();
            v.doc = c.str();
            BYTE vk = c.u8();
            if (vk > VAR_DISPATCH)
                c.fail("unknown variable kind");
            v.kind = VARKIND(vk);
            v.flags = c.u16();
            ReadTypeDesc(c, v.type);
            // Likewise, only constants carry a value in the stream.
            if (v.kind == VAR_CONST)
                ReadValue(c, v.value);
        }
        if (c.ok() && t.name.empty())
            c.fail("type without a name");
        // Stops at the first bad type; otherwise the loop would go on filling the remaining
        // entries with zeros.
        if (!c.ok())
            break;
    }
    if (!c.ok())
        return {false, c.reason(), c.failedAt()};
    // References point at types that exist.
    for (const Type& t : lib.types) {
        bool ok = ValidDesc(t.alias, lib);
        for (const Impl& im : t.impls)
            ok = ok && ValidRef(im.href, lib);
        for (const Func& f : t.funcs) {
            ok = ok && ValidDesc(f.result, lib);
            for (const Param& p : f.params)
                ok = ok && ValidDesc(p.type, lib);
        }
        for (const Var& v : t.vars)
            ok = ok && ValidDesc(v.type, lib);
        if (!ok)
            return {false, "reference to a type that is not in the library", c.offset()};
    }
    // The offset tells how many bytes were consumed; extra bytes after the last type are not an
    // error.
    return {true, nullptr, c.offset()};
}

} // namespace qvcom::tlb
