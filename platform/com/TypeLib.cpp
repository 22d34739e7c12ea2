// ITypeLib and ITypeInfo over a read library; loading from files and modules.
#include "platform/com/TypeLib.h"

#include "platform/com/ComImpl.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/internal/TypeLibData.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/WString.h"

#include <deque>
#include <memory>
#include <vector>

using namespace qvcom::tlb;

namespace {

// The comparison ignores case, and a null name matches nothing.
bool SameName(const std::u16string& a, LPCOLESTR b)
{
    return b && lstrcmpiW(a.c_str(), b) == 0;
}

// The length is passed explicitly, so embedded zero units survive. The receiver owns the string
// and must free it.
BSTR Bstr(const std::u16string& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// The IUnknown and IDispatch types that every library refers to.
const Library& StandardLibrary()
{
    // Built on the first call and shared afterwards; initialization of a local static runs once
    // even with several threads.
    static const Library lib = [] {
        Library l;
        l.guid = qvcom::ParseGuidLiteral("00020430-0000-0000-C000-000000000046");
        l.major = 2;
        l.name = u"stdole";
        auto method = [](const char16_t* name, WORD slot, std::vector<Param> params, VARTYPE result) {
            Func f;
            // Member ids follow the slot, so GetTypeInfoCount in slot 3 gets 0x60000003.
            f.memid = MEMBERID(0x60000000 + slot);
            f.funckind = FUNC_PUREVIRTUAL;
            f.slot = slot;
            f.flags = FUNCFLAG_FRESTRICTED;
            f.name = name;
            f.result.chain = {result};
            f.params = std::move(params);
            return f;
        };
        auto param = [](const char16_t* name, std::vector<VARTYPE> chain, USHORT flags) {
            Param p;
            p.name = name;
            p.type.chain = std::move(chain);
            p.flags = flags;
            return p;
        };
        Type unk;
        unk.kind = TKIND_INTERFACE;
        unk.guid = IID_IUnknown;
        unk.name = u"IUnknown";
        unk.flags = TYPEFLAG_FHIDDEN;
        unk.vtableSlots = 3;
        unk.funcs = {method(u"QueryInterface", 0, {param(u"riid", {VT_PTR, VT_CLSID}, PARAMFLAG_FIN),
                                                    param(u"ppvObj", {VT_PTR, VT_PTR, VT_VOID}, PARAMFLAG_FOUT)},
                            VT_HRESULT),
                     method(u"AddRef", 1, {}, VT_UI4), method(u"Release", 2, {}, VT_UI4)};
        Type disp;
        disp.kind = TKIND_INTERFACE;
        disp.guid = IID_IDispatch;
        disp.name = u"IDispatch";
        disp.flags = TYPEFLAG_FHIDDEN;
        // Three slots inherited from IUnknown plus the four functions listed below, which
        // therefore start at slot 3.
        disp.vtableSlots = 7;
        // The base type is given by its index in this library: entry 0, IUnknown.
        disp.impls = {{0, 0}};
        disp.funcs = {method(u"GetTypeInfoCount", 3, {param(u"pctinfo", {VT_PTR, VT_UINT}, PARAMFLAG_FOUT)}, VT_HRESULT),
                      method(u"GetTypeInfo", 4, {}, VT_HRESULT), method(u"GetIDsOfNames", 5, {}, VT_HRESULT),
                      method(u"Invoke", 6, {}, VT_HRESULT)};
        // The order is fixed: the base reference above and GetRefTypeInfo both rely on IUnknown
        // being 0 and IDispatch being 1.
        l.types = {unk, disp};
        return l;
    }();
    return lib;
}

class TypeLibImpl;
// Declared ahead because the library creates type infos, while their class needs the complete
// library class.
HRESULT MakeTypeInfo(TypeLibImpl* lib, size_t index, bool vtableView, ITypeInfo** out);

// Presents one parsed library. The data is not changed after construction, so type infos can refer
// to entries by index and hold references into it for as long as they hold the library.
class TypeLibImpl final : public qvcom::ComImpl<ITypeLib> {
public:
    explicit TypeLibImpl(Library lib) : m_lib(std::move(lib)) {}
    const Library& data() const { return m_lib; }
    // Type infos of any library reach the shared IUnknown and IDispatch descriptions through this
    // single object.
    static TypeLibImpl* Standard()
    {
        static TypeLibImpl* std = [] {
            auto* l = new TypeLibImpl(StandardLibrary()); // lives as long as the process
            return l;
        }();
        return std;
    }

    STDMETHODIMP_(UINT) GetTypeInfoCount() override { return UINT(m_lib.types.size()); }
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= m_lib.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        return MakeTypeInfo(this, index, false, pp);
    }
    STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* pk) override
    {
        if (!pk)
            return E_INVALIDARG;
        if (index >= m_lib.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pk = m_lib.types[index].kind;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        // The search is linear, and the first type wins when two carry the same GUID.
        for (size_t i = 0; i < m_lib.types.size(); ++i)
            if (m_lib.types[i].guid == guid)
                return MakeTypeInfo(this, i, false, pp);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetLibAttr(TLIBATTR** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        // The block is allocated with new and must come back through ReleaseTLibAttr, which
        // deletes it.
        auto* a = new TLIBATTR{};
        a->guid = m_lib.guid;
        a->lcid = m_lib.lcid;
        a->syskind = m_lib.syskind;
        a->wMajorVerNum = m_lib.major;
        a->wMinorVerNum = m_lib.minor;
        a->wLibFlags = m_lib.flags;
        *pp = a;
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override
    {
        // A negative index describes the library itself, so its own texts are the starting values
        // and an index from 0 up replaces them. The help file is the library's in both cases.
        const std::u16string* n = &m_lib.name;
        const std::u16string* d = &m_lib.doc;
        DWORD c = m_lib.helpContext;
        if (index >= 0) {
            if (size_t(index) >= m_lib.types.size())
                return TYPE_E_ELEMENTNOTFOUND;
            const Type& t = m_lib.types[index];
            n = &t.name;
            d = &t.doc;
            c = t.helpContext;
        }
        if (name)
            *name = Bstr(*n);
        // A missing description is returned as a null string, whereas the name is allocated even
        // when empty.
        if (doc)
            *doc = d->empty() ? nullptr : Bstr(*d);
        if (ctx)
            *ctx = c;
        if (file)
            *file = m_lib.helpFile.empty() ? nullptr : Bstr(m_lib.helpFile);
        return S_OK;
    }
    // Looks at the names of types, functions and variables, but not at parameter names. The hash
    // argument is ignored.
    STDMETHODIMP IsName(LPOLESTR name, ULONG, BOOL* found) override
    {
        if (!name || !found)
            return E_INVALIDARG;
        *found = FALSE;
        for (const Type& t : m_lib.types) {
            if (SameName(t.name, name))
                *found = TRUE;
            for (const Func& f : t.funcs)
                if (SameName(f.name, name))
                    *found = TRUE;
            for (const Var& v : t.vars)
                if (SameName(v.name, name))
                    *found = TRUE;
        }
        return S_OK;
    }
    // On entry pcFound holds the room in the arrays, on return the number filled. Each type gives
    // at most one entry, so with room for 2 and three matching types the first two are reported.
    STDMETHODIMP FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids, USHORT* pcFound) override
    {
        if (!name || !pcFound)
            return E_INVALIDARG;
        USHORT found = 0;
        for (size_t i = 0; i < m_lib.types.size() && found < *pcFound; ++i) {
            const Type& t = m_lib.types[i];
            MEMBERID id = MEMBERID_NIL;
            // The type's own name takes precedence and leaves the id at MEMBERID_NIL; otherwise
            // the first matching function counts, then the first matching variable.
            bool match = SameName(t.name, name);
            for (const Func& f : t.funcs)
                if (!match && SameName(f.name, name)) {
                    match = true;
                    id = f.memid;
                }
            for (const Var& v : t.vars)
                if (!match && SameName(v.name, name)) {
                    match = true;
                    id = v.memid;
                }
            if (!match)
                continue;
            // Each entry stored here carries a reference that the caller must release.
            if (infos)
                MakeTypeInfo(this, i, false, &infos[found]);
            if (ids)
                ids[found] = id;
            ++found;
        }
        *pcFound = found;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* a) override { delete a; }

private:
    Library m_lib;
};

// Descriptions handed out by GetFuncDesc/GetVarDesc: the structure first, the nodes it points
// at after it, freed in one piece.
struct FuncDescBlock {
    // Must stay the first member: callers get only the address of this structure, and
    // ReleaseFuncDesc casts it back to the whole block.
    FUNCDESC fd{};
    std::vector<ELEMDESC> params;
    // A deque keeps its elements in place when it grows at the end. The descriptions point at one
    // another, so a vector that moved them would leave dangling pointers.
    std::deque<TYPEDESC> nodes;
    std::deque<PARAMDESCEX> defaults;
};
struct VarDescBlock {
    // First for the same reason as in FuncDescBlock; ReleaseVarDesc casts back from it.
    VARDESC vd{};
    std::deque<TYPEDESC> nodes;
    // Lives in the block because lpvarValue points here for constants. For other variables it
    // stays empty.
    VARIANT value{};
};

// Builds a VARIANT from a library value, whose integers are in i, floating-point numbers in d and
// text in s. The output is initialized without being cleared, so it must own nothing on entry; a
// string result is a new allocation that the receiver has to clear.
void ToVariant(const Value& v, VARIANT& out)
{
    VariantInit(&out);
    out.vt = v.vt;
    switch (v.vt) {
    case VT_I2:
    case VT_UI2:
        // Signed and unsigned members share storage, so a VT_UI2 value of 65535 is written as -1
        // here and reads back as 65535 through the unsigned member.
        out.iVal = SHORT(v.i);
        break;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a stored 1 must be translated, not copied.
        out.boolVal = v.i ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_I4:
    case VT_INT:
    case VT_UINT:
    case VT_UI4:
    case VT_ERROR:
        out.lVal = LONG(v.i);
        break;
    case VT_R8:
    case VT_DATE:
        out.dblVal = v.d;
        break;
    case VT_R4:
        out.fltVal = FLOAT(v.d);
        break;
    case VT_UI1:
    case VT_I1:
        out.bVal = BYTE(v.i);
        break;
    case VT_BSTR:
        out.bstrVal = Bstr(v.s);
        break;
    default:
        break;
    }
}

// Turns the flat chain into the linked form callers expect. The chain VT_PTR, VT_PTR, VT_VOID puts
// the first VT_PTR in out and the other two in nodes, each pointer link leading to the next. An
// empty chain means void. The nodes container must live as long as out is used.
void BuildTypeDesc(const TypeDesc& t, TYPEDESC& out, std::deque<TYPEDESC>& nodes)
{
    TYPEDESC* cur = &out;
    if (t.chain.empty()) {
        out = TYPEDESC{};
        out.vt = VT_VOID;
        return;
    }
    for (size_t i = 0; i < t.chain.size(); ++i) {
        *cur = TYPEDESC{};
        cur->vt = t.chain[i];
        // The reference and the pointer to the next description share a union, so the type code
        // tells which of them is valid.
        if (cur->vt == VT_USERDEFINED)
            cur->hreftype = t.href;
        if ((cur->vt == VT_PTR || cur->vt == VT_SAFEARRAY) && i + 1 < t.chain.size()) {
            nodes.emplace_back();
            cur->lptdesc = &nodes.back();
            cur = cur->lptdesc;
        }
    }
}

// Describes one type of a library and calls its functions on live objects. It keeps only the
// library, the index and the view, and looks the rest up on demand. A dual interface can be seen
// in two ways, as a dispatch interface or as its vtable interface, and the methods below adapt
// what they report to the view chosen at construction.
class TypeInfoImpl final : public qvcom::ComImpl<ITypeInfo> {
public:
    TypeInfoImpl(TypeLibImpl* lib, size_t index, bool vtableView) : m_lib(lib), m_index(index), m_vtable(vtableView)
    {
        // The type's data lies inside the library, so this reference keeps it alive after the
        // client has released the library.
        m_lib->AddRef();
    }
    ~TypeInfoImpl() override { m_lib->Release(); }

    // The index is not checked here; whoever creates the object has to check it first.
    const Type& type() const { return m_lib->data().types[m_index]; }
    bool dual() const { return type().kind == TKIND_DISPATCH && (type().flags & TYPEFLAG_FDUAL); }
    // The functions are kept in their vtable form; the dispatch view of a dual interface hides
    // the retval parameter and returns its type.
    bool dispatchView() const { return dual() && !m_vtable; }
    // A dual interface is stored as TKIND_DISPATCH, and just its vtable view reports
    // TKIND_INTERFACE. Other types report their stored kind in either view.
    TYPEKIND kind() const { return dual() && m_vtable ? TKIND_INTERFACE : type().kind; }

    STDMETHODIMP GetTypeAttr(TYPEATTR** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        const Type& t = type();
        auto* a = new TYPEATTR{};
        a->guid = t.guid;
        a->lcid = m_lib->data().lcid;
        a->memidConstructor = a->memidDestructor = MEMBERID_NIL;
        a->typekind = kind();
        a->cFuncs = WORD(t.funcs.size());
        a->cVars = WORD(t.vars.size());
        a->cImplTypes = WORD(t.impls.size());
        // The dispatch view of a dual interface shows the seven IDispatch slots whatever the real
        // table holds: 56 bytes with 8-byte pointers.
        a->cbSizeVft = WORD((dispatchView() ? 7 : t.vtableSlots) * sizeof(void*));
        a->cbAlignment = sizeof(void*);
        a->cbSizeInstance = t.kind == TKIND_ENUM ? 4 : sizeof(void*);
        a->wTypeFlags = t.flags;
        a->wMajorVerNum = t.major;
        a->wMinorVerNum = t.minor;
        std::deque<TYPEDESC> unused;
        // Only an alias of a single link can be described here. A longer chain needs extra nodes,
        // and these would die with the local deque while the attribute block lives on.
        if (t.kind == TKIND_ALIAS && t.alias.chain.size() == 1)
            BuildTypeDesc(t.alias, a->tdescAlias, unused);
        *pp = a;
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= type().funcs.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const Func& f = type().funcs[index];
        auto* b = new FuncDescBlock;
        FUNCDESC& fd = b->fd;
        fd.memid = f.memid;
        fd.invkind = f.invkind;
        fd.callconv = CC_STDCALL;
        fd.wFuncFlags = f.flags;
        fd.funckind = dispatchView() ? FUNC_DISPATCH : f.funckind;
        // The offset is in bytes: slot 7 gives 56 with 8-byte pointers. The dispatch view reports
        // 0.
        fd.oVft = dispatchView() ? 0 : SHORT(f.slot * sizeof(void*));
        const Param* retval = nullptr;
        for (const Param& p : f.params) {
            // Left out of the parameter list here and turned into the function's result below.
            if (dispatchView() && (p.flags & PARAMFLAG_FRETVAL)) {
                retval = &p;
                continue;
            }
            ELEMDESC e{};
            BuildTypeDesc(p.type, e.tdesc, b->nodes);
            e.paramdesc.wParamFlags = p.flags;
            if (p.flags & PARAMFLAG_FHASDEFAULT) {
                // The default is kept in the block, since the parameter holds just a pointer to
                // it. The deque keeps earlier defaults in place as more are added.
                b->defaults.emplace_back();
                b->defaults.back().cBytes = sizeof(PARAMDESCEX);
                ToVariant(p.def, b->defaults.back().varDefaultValue);
                e.paramdesc.pparamdescex = &b->defaults.back();
            }
            if (p.flags & PARAMFLAG_FOPT)
                ++fd.cParamsOpt;
            b->params.push_back(e);
        }
        // The retval parameter is a pointer to the result, so its first link is dropped: VT_PTR,
        // VT_BSTR becomes a function returning VT_BSTR. A dispatch view without a retval returns
        // void, and the vtable view keeps the declared result.
        if (retval && retval->type.chain.size() > 1) {
            TypeDesc inner;
            inner.chain.assign(retval->type.chain.begin() + 1, retval->type.chain.end());
            inner.href = retval->type.href;
            BuildTypeDesc(inner, fd.elemdescFunc.tdesc, b->nodes);
        } else if (dispatchView()) {
            fd.elemdescFunc.tdesc.vt = VT_VOID;
        } else {
            BuildTypeDesc(f.result, fd.elemdescFunc.tdesc, b->nodes);
        }
        fd.cParams = SHORT(b->params.size());
        // Taken after the last push_back, because the vector may move its elements while it grows.
        fd.lprgelemdescParam = b->params.empty() ? nullptr : b->params.data();
        *pp = &b->fd;
        return S_OK;
    }
    STDMETHODIMP GetVarDesc(UINT index, VARDESC** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= type().vars.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const Var& v = type().vars[index];
        auto* b = new VarDescBlock;
        b->vd.memid = v.memid;
        b->vd.varkind = v.kind;
        b->vd.wVarFlags = v.flags;
        BuildTypeDesc(v.type, b->vd.elemdescVar.tdesc, b->nodes);
        if (v.kind == VAR_CONST) {
            ToVariant(v.value, b->value);
            b->vd.lpvarValue = &b->value;
        }
        *pp = &b->vd;
        return S_OK;
    }
    // Puts the member's name first and its parameter names after it, stopping at cMax: with room
    // for 2, a function of three parameters gives its own name and the first parameter's. Where
    // several functions share an id, such as the accessors of a property, the first one answers.
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pc) override
    {
        if (!names || !pc)
            return E_INVALIDARG;
        *pc = 0;
        for (const Func& f : type().funcs) {
            if (f.memid != memid)
                continue;
            if (cMax > 0)
                names[(*pc)++] = Bstr(f.name);
            for (const Param& p : f.params)
                if (*pc < cMax && !(dispatchView() && (p.flags & PARAMFLAG_FRETVAL)))
                    names[(*pc)++] = Bstr(p.name);
            return S_OK;
        }
        for (const Var& v : type().vars)
            if (v.memid == memid) {
                if (cMax > 0)
                    names[(*pc)++] = Bstr(v.name);
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* p) override
    {
        if (!p)
            return E_INVALIDARG;
        // This special index asks for the vtable twin of a dual interface. The answer is the
        // type's own index marked with a flag, which GetRefTypeInfo removes again to open the same
        // entry in its vtable view.
        if (index == UINT(-1)) {
            if (!dual() || m_vtable)
                return TYPE_E_ELEMENTNOTFOUND;
            *p = kDualInterfaceRef | HREFTYPE(m_index);
            return S_OK;
        }
        if (index >= type().impls.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *p = type().impls[index].href;
        return S_OK;
    }
    STDMETHODIMP GetImplTypeFlags(UINT index, INT* p) override
    {
        if (!p)
            return E_INVALIDARG;
        if (index >= type().impls.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *p = type().impls[index].flags;
        return S_OK;
    }
    // The first name is the member, the others are its parameters. A parameter's id is its
    // position, which is what ArgumentAt compares named arguments with.
    STDMETHODIMP GetIDsOfNames(LPOLESTR* names, UINT cNames, MEMBERID* ids) override
    {
        if (!names || !ids || cNames == 0)
            return E_INVALIDARG;
        // Filled in before the search, so names that are not found are marked even when the call
        // fails.
        for (UINT i = 0; i < cNames; ++i)
            ids[i] = MEMBERID_NIL;
        const Func* found = nullptr;
        for (const Func& f : type().funcs)
            if (SameName(f.name, names[0])) {
                found = &f;
                break;
            }
        if (!found) {
            for (const Var& v : type().vars)
                if (SameName(v.name, names[0])) {
                    ids[0] = v.memid;
                    // A variable has no parameters, so further names cannot be resolved, though
                    // the variable's own id has been stored.
                    return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
                }
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = found->memid;
        HRESULT hr = S_OK;
        for (UINT i = 1; i < cNames; ++i) {
            MEMBERID pos = 0;
            bool matched = false;
            for (const Param& p : found->params) {
                // Callers do not pass the retval, so it takes up no position.
                if (p.flags & PARAMFLAG_FRETVAL)
                    continue;
                if (SameName(p.name, names[i])) {
                    ids[i] = pos;
                    matched = true;
                    break;
                }
                ++pos;
            }
            // The loop goes on after a miss, so the remaining names still get their ids.
            if (!matched)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(PVOID instance, MEMBERID memid, WORD wFlags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override;
    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override
    {
        const std::u16string* n = nullptr;
        const std::u16string* d = nullptr;
        DWORD c = 0;
        if (memid == MEMBERID_NIL) {
            n = &type().name;
            d = &type().doc;
            c = type().helpContext;
        }
        // Functions are searched before variables, and the test of n keeps the first match. A
        // variable leaves the help context at 0.
        for (const Func& f : type().funcs)
            if (!n && f.memid == memid) {
                n = &f.name;
                d = &f.doc;
                c = f.helpContext;
            }
        for (const Var& v : type().vars)
            if (!n && v.memid == memid) {
                n = &v.name;
                d = &v.doc;
            }
        if (!n)
            return TYPE_E_ELEMENTNOTFOUND;
        if (name)
            *name = Bstr(*n);
        if (doc)
            *doc = d->empty() ? nullptr : Bstr(*d);
        if (ctx)
            *ctx = c;
        if (file)
            *file = m_lib->data().helpFile.empty() ? nullptr : Bstr(m_lib->data().helpFile);
        return S_OK;
    }
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return TYPE_E_BADMODULEKIND; }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE href, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        // These two reserved references do not index this library, so they are handled before any
        // range check and open the standard library's types.
        if (href == kRefIUnknown || href == kRefIDispatch)
            return MakeTypeInfo(TypeLibImpl::Standard(), href == kRefIUnknown ? 0 : 1, false, pp);
        const size_t n = m_lib->data().types.size();
        if (href & kDualInterfaceRef) {
            // With the flag removed, the rest is an ordinary index and needs the same range check
            // as an unflagged one.
            size_t i = href & ~kDualInterfaceRef;
            if (i >= n)
                return TYPE_E_ELEMENTNOTFOUND;
            return MakeTypeInfo(m_lib, i, true, pp);
        }
        if (href >= n)
            return TYPE_E_ELEMENTNOTFOUND;
        return MakeTypeInfo(m_lib, href, false, pp);
    }
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return TYPE_E_BADMODULEKIND;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, PVOID* ppv) override
    {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        // A coclass is the one kind that names something to create; its GUID serves as the class
        // id.
        if (type().kind != TKIND_COCLASS)
            return TYPE_E_BADMODULEKIND;
        return CoCreateInstance(type().guid, outer, CLSCTX_ALL, riid, ppv);
    }
    STDMETHODIMP GetMops(MEMBERID, BSTR* p) override
    {
        if (p)
            *p = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** pp, UINT* index) override
    {
        if (pp) {
            *pp = m_lib;
            // The pointer handed out carries its own reference, separate from the one this object
            // holds.
            m_lib->AddRef();
        }
        if (index)
            *index = UINT(m_index);
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* a) override { delete a; }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* fd) override
    {
        // Valid only for pointers that came from GetFuncDesc, where the description is the start
        // of its block.
        auto* b = reinterpret_cast<FuncDescBlock*>(fd);
        // Default values may own strings, and deleting the block would not free them.
        for (auto& d : b->defaults)
            VariantClear(&d.varDefaultValue);
        delete b;
    }
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC* vd) override
    {
        auto* b = reinterpret_cast<VarDescBlock*>(vd);
        VariantClear(&b->value);
        delete b;
    }

private:
    // The basic type a parameter of type t is passed as: enumerations are 32-bit integers,
    // aliases their type, interfaces IDispatch or IUnknown pointers.
    VARTYPE Underlying(const TypeDesc& t, size_t from, GUID* iid) const;
    // Accessors of a property share one member id, so the call flags are needed to tell them
    // apart.
    const Func* FindFunc(MEMBERID memid, WORD wFlags) const;

    TypeLibImpl* m_lib;
    size_t m_index;
    bool m_vtable;
};

// The result is new, and its first reference belongs to the caller. No range check is made on the
// index.
HRESULT MakeTypeInfo(TypeLibImpl* lib, size_t index, bool vtableView, ITypeInfo** out)
{
    *out = new TypeInfoImpl(lib, index, vtableView);
    return S_OK;
}

// Reduces a chain, starting at link from, to the type a value is passed as. For VT_PTR, VT_I4 the
// answer is VT_PTR at 0 and VT_I4 at 1. For a pointer to a dispatch interface it is VT_DISPATCH
// already at 0, so Invoke does not mistake an interface argument for an output parameter. VT_EMPTY
// means that no type could be found, and iid is set only for interfaces and coclasses.
VARTYPE TypeInfoImpl::Underlying(const TypeDesc& t, size_t from, GUID* iid) const
{
    if (from >= t.chain.size())
        return VT_EMPTY;
    VARTYPE vt = t.chain[from];
    // Only the last pointer before a named type qualifies. With two pointers before an interface,
    // link 0 remains a plain reference and link 1 becomes the interface.
    const bool pointer = vt == VT_PTR && from + 2 == t.chain.size() && t.chain[from + 1] == VT_USERDEFINED;
    if (vt != VT_USERDEFINED && !pointer)
        return vt;
    const Library& lib = m_lib->data();
    HREFTYPE href = t.href;
    if (pointer && (href == kRefIUnknown || href == kRefIDispatch))
        return Underlying(t, from + 1, iid);
    if (pointer) {
        // A pointer to an interface is the interface; to anything else, a reference.
        TYPEKIND k = lib.types[href & ~kDualInterfaceRef].kind;
        if (k == TKIND_DISPATCH || k == TKIND_INTERFACE || k == TKIND_COCLASS)
            return Underlying(t, from + 1, iid);
        return VT_PTR;
    }
    if (href == kRefIUnknown) {
        if (iid)
            *iid = IID_IUnknown;
        return VT_UNKNOWN;
    }
    if (href == kRefIDispatch) {
        if (iid)
            *iid = IID_IDispatch;
        return VT_DISPATCH;
    }
    const Type& ref = lib.types[href & ~kDualInterfaceRef];
    switch (ref.kind) {
    case TKIND_ENUM:
        return VT_I4;
    case TKIND_ALIAS:
        // Aliases are followed one step, to a built-in type; an alias of another named type or of
        // a longer chain gives VT_EMPTY.
        return ref.alias.chain.size() == 1 && ref.alias.chain[0] != VT_USERDEFINED ? ref.alias.chain[0] : VARTYPE(VT_EMPTY);
    case TKIND_DISPATCH:
    case TKIND_INTERFACE:
    case TKIND_COCLASS:
        if (iid)
            *iid = ref.guid;
        // Dispatch interfaces and types with the dual flag travel as IDispatch pointers, the rest
        // as IUnknown pointers.
        return ref.kind == TKIND_DISPATCH || (ref.flags & TYPEFLAG_FDUAL) ? VARTYPE(VT_DISPATCH) : VARTYPE(VT_UNKNOWN);
    default:
        return VT_EMPTY;
    }
}

// Returns the first function in library order whose kind is among the flags. When a caller sets
// both the method and the property-get flag, the list order decides, not the order of the tests
// below.
const Func* TypeInfoImpl::FindFunc(MEMBERID memid, WORD wFlags) const
{
    for (const Func& f : type().funcs) {
        if (f.memid != memid)
            continue;
        if ((wFlags & DISPATCH_PROPERTYPUT) && f.invkind == INVOKE_PROPERTYPUT)
            return &f;
        if ((wFlags & DISPATCH_PROPERTYPUTREF) && f.invkind == INVOKE_PROPERTYPUTREF)
            return &f;
        if ((wFlags & DISPATCH_METHOD) && f.invkind == INVOKE_FUNC)
            return &f;
        if ((wFlags & DISPATCH_PROPERTYGET) && f.invkind == INVOKE_PROPERTYGET)
            return &f;
    }
    return nullptr;
}

// The source argument of parameter `pos` of the call, or null when the caller left it out.
VARIANT* ArgumentAt(DISPPARAMS* dp, UINT pos, bool isPutValue)
{
    // Named arguments occupy the front of rgvarg, in the same order as their ids. The value of a
    // put is matched by DISPID_PROPERTYPUT, any other parameter by its position.
    for (UINT i = 0; i < dp->cNamedArgs && dp->rgdispidNamedArgs; ++i) {
        DISPID id = dp->rgdispidNamedArgs[i];
        if ((isPutValue && id == DISPID_PROPERTYPUT) || (!isPutValue && id == DISPID(pos)))
            return &dp->rgvarg[i];
    }
    UINT positional = dp->cArgs - dp->cNamedArgs;
    if (isPutValue && positional > 0 && dp->cNamedArgs == 0)
        return &dp->rgvarg[0]; // the value of a put given without its name comes last
    // Positional arguments are stored in reverse after the named ones. With three arguments of
    // which one is named, position 0 is rgvarg[2], position 1 is rgvarg[1], and position 2 was not
    // given by position.
    if (pos < positional)
        return &dp->rgvarg[dp->cArgs - 1 - pos];
    return nullptr;
}

// Calls a vtable function with dispatch-style arguments in four stages: find the function by id
// and flags, build one typed slot per parameter, call through the slot number, then pass on the
// result or the error. Instance must point to the interface this type describes, because the
// function is reached through its table.
STDMETHODIMP TypeInfoImpl::Invoke(PVOID instance, MEMBERID memid, WORD wFlags, DISPPARAMS* dp, VARIANT* result,
                                  EXCEPINFO* excep, UINT* argErr)
{
    if (!instance)
        return E_INVALIDARG;
    DISPPARAMS none{};
    if (!dp)
        dp = &none;
    // More named arguments than arguments would make the unsigned subtraction in ArgumentAt wrap
    // around.
    if (dp->cArgs < dp->cNamedArgs || (dp->cArgs && !dp->rgvarg))
        return E_INVALIDARG;
    const TYPEKIND k = kind();
    // The call goes through the vtable, so the type must be an interface or a dual. A pure
    // dispatch interface describes no such table and is refused.
    if (!(k == TKIND_INTERFACE || dispatchView()))
        return DISP_E_MEMBERNOTFOUND;
    const Func* f = FindFunc(memid, wFlags);
    if (!f)
        return DISP_E_MEMBERNOTFOUND;

    const bool put = f->invkind == INVOKE_PROPERTYPUT || f->invkind == INVOKE_PROPERTYPUTREF;
    std::vector<const Param*> inParams;
    const Param* retval = nullptr;
    // The caller supplies neither the retval nor the locale parameter, so both are kept out of the
    // count the arguments are checked against.
    for (const Param& p : f->params) {
        if (p.flags & PARAMFLAG_FRETVAL)
            retval = &p;
        else if (!(p.flags & PARAMFLAG_FLCID))
            inParams.push_back(&p);
    }
    if (dp->cArgs > inParams.size())
        return DISP_E_BADPARAMCOUNT;

    // One slot per parameter of the vtable function: its type and the VARIANT holding the value.
    const size_t n = f->params.size();
    // Sized for all parameters at once, because ptrs and the by-reference slots hold addresses
    // that must not move.
    std::vector<VARIANT> store(n);
    std::vector<VARTYPE> vts(n);
    std::vector<VARIANTARG*> ptrs(n);
    for (VARIANT& v : store)
        VariantInit(&v);
    // Kept apart from store, so cleanup does not clear it; each exit after the call either clears
    // it or gives it to the caller.
    VARIANT retvalValue;
    VariantInit(&retvalValue);
    auto cleanup = [&] {
        for (VARIANT& v : store)
            VariantClear(&v);
    };
    UINT inIndex = 0;
    for (size_t i = 0; i < n; ++i) {
        const Param& p = f->params[i];
        ptrs[i] = &store[i];
        if (&p == retval) {
            // The retval's storage is a VARIANT of the pointee type; its value is passed by
            // reference.
            GUID iid{};
            // Link 1 is what the retval pointer points to: for VT_PTR, VT_BSTR the function
            // returns a VT_BSTR.
            VARTYPE inner = Underlying(p.type, 1, &iid);
            if (inner == VT_EMPTY) {
                cleanup();
                return DISP_E_BADVARTYPE;
            }
            retvalValue.vt = inner == VT_VARIANT ? VARTYPE(VT_EMPTY) : inner;
            vts[i] = inner == VT_VARIANT ? VARTYPE(VT_BYREF | VT_VARIANT) : VARTYPE(VT_BYREF | inner);
            store[i].vt = vts[i];
            // The payload members share one address, so the function writes straight into
            // retvalValue, whose type code was set above. For a VARIANT result the function gets
            // the whole structure and sets the type itself.
            store[i].byref = inner == VT_VARIANT ? static_cast<void*>(&retvalValue) : static_cast<void*>(&retvalValue.llVal);
            continue;
        }
        if (p.flags & PARAMFLAG_FLCID) {
            // The locale is passed as 0 and uses up no caller argument, so inIndex stays where it
            // is.
            vts[i] = VT_I4;
            store[i].vt = VT_I4;
            store[i].lVal = 0;
            continue;
        }
        // Counts caller-visible parameters only: after a leading locale parameter, the next one
        // has slot 1 but position 0.
        const UINT pos = inIndex++;
        // The new value is the last input of a property put; any inputs before it are indexes.
        const bool isPutValue = put && pos + 1 == inParams.size();
        VARIANT* src = ArgumentAt(dp, pos, isPutValue);
        const bool byRefParam = Underlying(p.type, 0, nullptr) == VT_PTR;
        if (!src) {
            // An omitted argument takes its declared default. Without one, an optional VARIANT
            // receives the conventional "parameter not found" error value, and anything else fails
            // the call.
            if (p.flags & PARAMFLAG_FHASDEFAULT) {
                ToVariant(p.def, store[i]);
            } else if ((p.flags & PARAMFLAG_FOPT) && Underlying(p.type, 0, nullptr) == VT_VARIANT) {
                store[i].vt = VT_ERROR;
                store[i].scode = DISP_E_PARAMNOTFOUND;
            } else {
                cleanup();
                return DISP_E_PARAMNOTOPTIONAL;
            }
            vts[i] = Underlying(p.type, 0, nullptr);
            if (vts[i] == VT_VARIANT)
                continue;
            // The default may be stored in another type than the parameter takes: a VT_I2 default
            // for an enumeration is converted to VT_I4 here.
            HRESULT hr = VariantChangeType(&store[i], &store[i], 0, vts[i]);
            if (FAILED(hr)) {
                cleanup();
                return DISP_E_TYPEMISMATCH;
            }
            continue;
        }
        if (byRefParam) {
            // An out or in-out parameter: the caller's by-reference argument of the same type.
            VARTYPE inner = Underlying(p.type, 1, nullptr);
            VARTYPE want = VARTYPE(VT_BYREF | inner);
            // No conversion is possible, since the function writes through the caller's own
            // pointer. For VT_PTR, VT_I4 the argument must be exactly VT_BYREF with VT_I4; a plain
            // VT_I4 is a mismatch.
            if (src->vt != want) {
                // The index counts in the reversed order of rgvarg: the first of three positional
                // arguments is reported as 2.
                if (argErr)
                    *argErr = dp->cArgs - 1 - pos;
                cleanup();
                return DISP_E_TYPEMISMATCH;
            }
            vts[i] = want;
            store[i].vt = want;
            // The address is borrowed from the caller, so this slot must not free what it points
            // at.
            store[i].byref = src->byref;
            continue;
        }
        GUID iid{};
        VARTYPE vt = Underlying(p.type, 0, &iid);
        const VARIANT* value = src;
        // A reference to a VARIANT is followed one level, so that the conversion works on the
        // value inside.
        if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
            value = value->pvarVal;
        vts[i] = vt;
        if (vt == VT_VARIANT) {
            // Makes a copy the slot owns and follows references, so clearing the slot later leaves
            // the caller's argument alone.
            HRESULT hr = VariantCopyInd(&store[i], value);
            if (FAILED(hr)) {
                cleanup();
                return hr;
            }
            continue;
        }
        // Converts into the slot and leaves the source as it was: the string "12" arrives at a
        // VT_I4 parameter as the number 12.
        HRESULT hr = VariantChangeType(&store[i], value, 0, vt == VT_EMPTY ? VARTYPE(VT_I4) : vt);
        // A null interface pointer is passed on as null, and a type without a GUID gives nothing
        // to query for.
        if (SUCCEEDED(hr) && (vt == VT_DISPATCH || vt == VT_UNKNOWN) && store[i].punkVal && iid != GUID_NULL) {
            // An interface parameter gets the interface its type names.
            IUnknown* wanted = nullptr;
            hr = store[i].punkVal->QueryInterface(iid, reinterpret_cast<void**>(&wanted));
            if (SUCCEEDED(hr)) {
                // The old reference is dropped only now, because the query above still needed it.
                // The slot then owns the queried pointer instead.
                VariantClear(&store[i]);
                store[i].vt = vt;
                store[i].punkVal = wanted;
            }
        }
        if (FAILED(hr)) {
            if (argErr)
                *argErr = dp->cArgs - 1 - pos;
            cleanup();
            // Overflow keeps its own code, while other failures, an unsupported interface among
            // them, are reported as a type mismatch.
            return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
    }

    VARIANT ret;
    VariantInit(&ret);
    // Two results come back: hr tells whether the call could be made, and ret holds the HRESULT
    // the function itself returned, which is why the return type is VT_ERROR.
    HRESULT hr = DispCallFunc(instance, f->slot * sizeof(void*), CC_STDCALL, VT_ERROR, UINT(n), vts.data(), ptrs.data(), &ret);
    // The by-reference slots point at the caller's or our storage: clear only what we own.
    for (size_t i = 0; i < n; ++i)
        if (store[i].vt & VT_BYREF)
            store[i].vt = VT_EMPTY;
    cleanup();
    if (FAILED(hr)) {
        // The function may have been given this storage to write to, so it is cleared on failure
        // as well.
        VariantClear(&retvalValue);
        return hr;
    }
    HRESULT callResult = ret.scode;
    if (FAILED(callResult)) {
        VariantClear(&retvalValue);
        // Without a place for details the caller gets the function's own code. Otherwise that code
        // goes into scode, and DISP_E_EXCEPTION tells the caller to look there.
        if (!excep)
            return callResult;
        *excep = EXCEPINFO{};
        excep->scode = callResult;
        IErrorInfo* info = nullptr;
        // This takes the thread's current error object, so the texts can be fetched once. The
        // strings placed in excep belong to the caller from here on.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            info->GetSource(&excep->bstrSource);
            info->GetDescription(&excep->bstrDescription);
            info->GetHelpFile(&excep->bstrHelpFile);
            info->GetHelpContext(&excep->dwHelpContext);
            info->Release();
        }
        return DISP_E_EXCEPTION;
    }
    if (result) {
        // Initialized without being cleared, so an earlier value in result is not released here.
        VariantInit(result);
        if (retval)
            *result = retvalValue; // ownership moves to the caller
        else
            VariantClear(&retvalValue);
    } else {
        // The caller did not want the value, but a returned string or interface still has to be
        // freed.
        VariantClear(&retvalValue);
    }
    return S_OK;
}

constexpr char kTypeLibMagic[8] = {'Q', 'V', 'T', 'Y', 'P', 'L', 'I', 'B'};

// The size is tested first, so the comparison cannot run past the end of a short buffer.
bool IsTypeLibBytes(const std::vector<BYTE>& b) { return b.size() >= 8 && std::equal(b.begin(), b.begin() + 8, kTypeLibMagic); }

// A type library file's bytes; empty for any other file (a module, whose library is a
// resource): its first bytes decide, so a program's own image is not read whole for them.
std::vector<BYTE> ReadTypeLibFile(const std::u16string& path, bool& found)
{
    std::vector<BYTE> bytes;
    found = false;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    // Set once the file opens, whatever it contains. LoadTypeLib needs to tell an existing file
    // that is no library from a path that does not open, as only the latter may end in a resource
    // number.
    found = true;
    DWORD high = 0;
    DWORD size = GetFileSize(h, &high);
    // A file too short for the signature, or of 64 MiB and more, is not read and gives empty
    // bytes.
    if (high == 0 && size != INVALID_FILE_SIZE && size >= sizeof kTypeLibMagic && size < (64u << 20)) {
        bytes.resize(sizeof kTypeLibMagic);
        DWORD got = 0;
        if (!ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr) || got != bytes.size() ||
            !IsTypeLibBytes(bytes)) {
            bytes.clear();
        } else {
            // Resizing keeps the signature already read, and the second read continues in the file
            // right after it.
            bytes.resize(size);
            const DWORD rest = size - DWORD(sizeof kTypeLibMagic);
            // A partial read is dropped whole, so the caller never parses a truncated library.
            if (!ReadFile(h, bytes.data() + sizeof kTypeLibMagic, rest, &got, nullptr) || got != rest)
                bytes.clear();
        }
    }
    CloseHandle(h);
    return bytes;
}

// Parses first and creates the object only on success, so on failure the output pointer is left
// untouched; callers set it to null beforehand.
HRESULT FromBytes(std::span<const BYTE> bytes, ITypeLib** pp)
{
    Library lib;
    if (!Read(bytes, lib).ok)
        return TYPE_E_INVDATAREAD;
    *pp = new TypeLibImpl(std::move(lib));
    return S_OK;
}

} // namespace

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!pptlib || !szFile)
        return E_INVALIDARG;
    *pptlib = nullptr;
    std::u16string path = szFile;
    bool found = false;
    std::vector<BYTE> bytes = ReadTypeLibFile(path, found);
    if (found && IsTypeLibBytes(bytes))
        return FromBytes(bytes, pptlib);
    // A module: its TYPELIB resource, 1 unless the name ends in "\<number>".
    WORD resource = 1;
    if (!found) {
        size_t slash = path.find_last_of(u"\\/");
        // For example, "app.exe\2" asks for resource 2 of app.exe. The part after the last slash
        // must be digits only, otherwise the whole path is taken as the module.
        if (slash != std::u16string::npos && slash + 1 < path.size() &&
            path.find_first_not_of(u"0123456789", slash + 1) == std::u16string::npos) {
            unsigned long n = 0;
            // Stops once the number passes 16 bits, so a long run of digits cannot overflow: 70000
            // ends the loop and is then refused, as is 0.
            for (size_t i = slash + 1; i < path.size() && n < 0x10000; ++i)
                n = n * 10 + unsigned(path[i] - u'0');
            if (n == 0 || n > 0xFFFF)
                return TYPE_E_CANTLOADLIBRARY;
            resource = WORD(n);
            path.resize(slash);
        }
    }
    // Loading as a data file is enough to reach the resources and does not run the module's
    // start-up code.
    HMODULE h = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!h)
        return TYPE_E_CANTLOADLIBRARY;
    // Remains the answer when the module has no such resource.
    HRESULT hr = TYPE_E_CANTLOADLIBRARY;
    if (HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(resource), u"TYPELIB")) {
        HGLOBAL g = LoadResource(h, r);
        const auto* data = static_cast<const BYTE*>(LockResource(g));
        DWORD size = SizeofResource(h, r);
        if (data)
            hr = FromBytes(std::span<const BYTE>(data, size), pptlib);
    }
    // Must come after FromBytes, because data points into the loaded module.
    FreeLibrary(h);
    return hr;
}

HRESULT LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib)
{
    HRESULT hr = LoadTypeLib(szFile, pptlib);
    // Only an explicit request registers the library. If that fails, the loaded library is
    // released and the pointer set to null, so the caller never holds a library along with an
    // error.
    if (SUCCEEDED(hr) && regkind == REGKIND_REGISTER) {
        HRESULT reg = RegisterTypeLib(*pptlib, szFile, nullptr);
        if (FAILED(reg)) {
            (*pptlib)->Release();
            *pptlib = nullptr;
            return reg;
        }
    }
    return hr;
}

// Lets an object implement IDispatch by passing its names on to a type info.
HRESULT DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames, DISPID* rgdispid)
{
    if (!ptinfo)
        return E_INVALIDARG;
    return ptinfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}

// The object pointer must be the interface that ptinfo describes, since Invoke calls through its
// vtable.
HRESULT DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags, DISPPARAMS* pparams,
                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr)
{
    if (!ptinfo)
        return E_INVALIDARG;
    return ptinfo->Invoke(_this, dispidMember, wFlags, pparams, pvarResult, pexcepinfo, puArgErr);
}

HRESULT qvcom::LoadTypeLibFromMemory(const void* data, size_t size, ITypeLib** pptlib)
{
    // Null data is accepted with size 0; the empty range then goes to the reader, which decides
    // the result.
    if (!pptlib || (!data && size))
        return E_INVALIDARG;
    *pptlib = nullptr;
    return FromBytes(std::span<const BYTE>(static_cast<const BYTE*>(data), size), pptlib);
}
