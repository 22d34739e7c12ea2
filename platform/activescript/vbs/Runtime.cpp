/*
 * Evaluates parsed VBScript units by walking their statement and expression trees. AddUnit
 * registers a unit's procedures and top-level variables, and RunUnit or InvokeDispId then builds a
 * Frame and lets an Exec walk the code against the shared Runtime::Impl state. A script error
 * travels as a thrown Fault: ExecBlock gives it a position and either stores it in the Err state
 * and goes on, or lets it pass up to the entry point, which reports it to the host. Loop and
 * procedure exits are not exceptions but Flow values returned from block to block.
 */
#include "platform/activescript/vbs/Runtime.h"

#include "platform/win/WString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>

namespace qvscript::vbs {

// AsVar and the by-reference slots treat a caller's VARIANT as a Var in place, which works only
// while Var adds no data of its own.
static_assert(sizeof(Var) == sizeof(VARIANT) && std::is_standard_layout_v<Var>,
              "a Var stands for the VARIANT it holds");

namespace {

// One fixed locale goes to name lookup, Invoke and the conversions here, so their results do not
// follow the user's regional settings.
constexpr LCID kLcid = 0x0409;
// Run lets 160 procedure calls nest and raises error 28 on the 161st, so runaway recursion ends as
// a script error and not as a native stack overflow.
constexpr int kMaxCallDepth = 160;
// 4,194,304 elements over all dimensions together; NewArray and ReDim Preserve raise error 7 above
// it.
constexpr ULONG kMaxArrayElements = 1u << 22;

Var* AsVar(VARIANT* v) { return reinterpret_cast<Var*>(v); }

// What a block tells the block around it. A value other than Normal stops each enclosing block
// until the matching loop turns it back into Normal; ExitProc passes through the loops up to Run,
// which drops it.
enum class Flow { Normal, ExitFor, ExitDo, ExitProc };

// Array locks taken while an element is passed by reference, released at the end of the call.
class ArrayLocks {
public:
    ArrayLocks() = default;
    ArrayLocks(const ArrayLocks&) = delete;
    ArrayLocks& operator=(const ArrayLocks&) = delete;
    // While a lock is held the array's cLocks is nonzero, and ReDim and Erase answer that with
    // error 10, so the owner must outlive the element pointers it protects.
    ~ArrayLocks()
    {
        for (SAFEARRAY* psa : m_locked)
            SafeArrayUnlock(psa);
    }
    void Add(SAFEARRAY* psa)
    {
        // An array that could not be locked is not recorded, so the destructor's unlocks match the
        // locks taken.
        if (SUCCEEDED(SafeArrayLock(psa)))
            m_locked.push_back(psa);
    }

private:
    std::vector<SAFEARRAY*> m_locked;
};

// The outcome of a name lookup. The kind tells which fields count: var and isConst for Local and
// Global, proc for Proc, index for Builtin and Item. A host member keeps kind None and sets
// member, so callers must test member before they switch on kind.
struct Looked {
    Bound kind = Bound::None;
    Var* var = nullptr;
    bool isConst = false;
    const Proc* proc = nullptr;
    int index = -1;
    bool member = false; // a member of a global-members item
    // A borrowed pointer obtained from the host; Looked does not release it.
    IDispatch* disp = nullptr;
    DISPID dispid = 0;
};

void FreeExcepInfo(EXCEPINFO& ei)
{
    // The deferred callback runs even though the texts are about to be dropped, so that whatever
    // it allocates is released by the lines below.
    if (ei.pfnDeferredFillIn) {
        ei.pfnDeferredFillIn(&ei);
        ei.pfnDeferredFillIn = nullptr;
    }
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    // The reset makes a second call on the same structure harmless, as no freed string pointer
    // stays behind.
    ei = EXCEPINFO{};
}

// Turns a failed COM call into a Fault. It takes over the strings in ei and frees them on the way
// out, so the caller must not touch ei afterwards.
[[noreturn]] void RaiseFromHr(HRESULT hr, EXCEPINFO& ei)
{
    Fault f;
    if (hr == DISP_E_EXCEPTION) {
        if (ei.pfnDeferredFillIn) {
            ei.pfnDeferredFillIn(&ei);
            ei.pfnDeferredFillIn = nullptr;
        }
        // A filled scode wins over wCode, and E_FAIL stands in when both are zero. A wCode of 1004
        // (0x3EC) becomes 0x800403EC.
        SCODE sc = ei.scode ? ei.scode : (ei.wCode ? SCODE(0x80040000u + ei.wCode) : E_FAIL);
        // Codes of the form 0x800Annnn carry a plain script error number in the low word:
        // 0x800A01B6 gives 438. Other codes are kept whole, as number and as scode, so the host
        // gets the original value back.
        if ((ULONG(sc) & 0xFFFF0000u) == 0x800A0000u) {
            f.number = int(ULONG(sc) & 0xFFFF);
        } else {
            f.number = int(sc);
            f.scode = sc;
        }
        if (ei.bstrDescription)
            f.description.assign(ei.bstrDescription, SysStringLen(ei.bstrDescription));
        if (ei.bstrSource)
            f.source.assign(ei.bstrSource, SysStringLen(ei.bstrSource));
        // Freed only after both texts were copied into the fault.
        FreeExcepInfo(ei);
        throw f;
    }
    FreeExcepInfo(ei);
    // The cases need no break because Raise does not return.
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        Raise(438);
    case DISP_E_BADPARAMCOUNT:
    case DISP_E_PARAMNOTOPTIONAL:
    case DISP_E_NONAMEDARGS:
        Raise(450);
    case DISP_E_TYPEMISMATCH:
        Raise(13);
    case DISP_E_OVERFLOW:
        Raise(6);
    case DISP_E_BADINDEX:
        Raise(9);
    case E_INVALIDARG:
        Raise(5);
    case E_OUTOFMEMORY:
        Raise(7);
    default:
        // An HRESULT without a script counterpart becomes the error number itself, so a script can
        // still compare Err.Number with it.
        f.number = int(hr);
        f.scode = hr;
        f.description = u"Automation error";
        throw f;
    }
}

} // namespace

// Sets the number alone. ExecBlock adds unit, line and column of the innermost statement, and
// SetErrFromFault or RecordOf looks up the text when the description is empty.
[[noreturn]] void Raise(int number)
{
    Fault f;
    f.number = number;
    throw f;
}

// For errors whose message names the identifier at fault; the given text takes precedence over the
// standard one for the number.
[[noreturn]] void RaiseText(int number, std::u16string description)
{
    Fault f;
    f.number = number;
    f.description = std::move(description);
    throw f;
}

// The state of one running procedure, or of a unit's global code when proc is null. Names are
// resolved, errors resumed and With objects found through it.
struct Frame {
    const Proc* proc = nullptr;
    const Unit* unit = nullptr;
    // Storage for parameters and locals. It must not be resized once slot is filled, since slot
    // points into it.
    std::vector<Var> own;
    // Code reaches locals through these pointers. An entry points to the matching own value, or
    // straight at the caller's variable for a by-reference parameter.
    std::vector<Var*> slot;
    // Undeclared names assigned inside a procedure. A node-based map keeps its values in place as
    // it grows, so pointers returned by Lookup and CreateVar survive later insertions.
    std::unordered_map<std::u16string, Var> implicit;
    // Belongs to the frame, so On Error Resume Next in a procedure does not alter how its caller
    // treats errors.
    bool resumeNext = false;
    // Enclosing With objects, innermost last; an expression with a leading dot uses the last one.
    std::vector<Var> with;
};

struct Runtime::Impl {
    // Adding a name can move the values, so a pointer into this vector holds only until the next
    // DeclareGlobal that adds one. Indices stay valid and are what gets cached.
    std::vector<Var> globals;
    std::vector<bool> globalConst;
    std::unordered_map<std::u16string, int> globalIndex;
    // Maps a name to its latest definition; an earlier procedure of that name stays in procList.
    std::unordered_map<std::u16string, const Proc*> procs;
    // A procedure's position here, plus one, is its DISPID, so entries are appended and keep their
    // place.
    std::vector<const Proc*> procList;
    std::unordered_map<const Proc*, const Unit*> procUnit;
    // Names found on global-members items, as item index and DISPID, which spares asking the items
    // again.
    std::unordered_map<std::u16string, std::pair<int, DISPID>> members;
    // Set when a unit with Option Explicit is run and not reset, so it then applies to code of
    // other units too.
    bool optionExplicit = false;
    // Nested procedure calls in progress. It lives here and not in Exec, so calls that re-enter
    // through the host count against the same limit.
    int depth = 0;

    // Returns the index for an upper-cased name, adding an Empty, writable variable if it is new.
    // A known name keeps its value. The two vectors must grow together because one index serves
    // both.
    int DeclareGlobal(const std::u16string& upper)
    {
        auto it = globalIndex.find(upper);
        if (it != globalIndex.end())
            return it->second;
        int index = int(globals.size());
        globals.emplace_back();
        globalConst.push_back(false);
        globalIndex.emplace(upper, index);
        return index;
    }
};

// The evaluator: one instance per call from outside, with the runtime's state.
struct Exec {
    Runtime& rt;
    Runtime::Impl& im;

    // ---- names ----
    Looked Lookup(const Expr& e, Frame& f)
    {
        Looked r;
        switch (e.bound) {
        case Bound::Local:
            // A Local binding means something only with a procedure's slots at hand; without them
            // the name is searched again.
            if (f.proc) {
                r.kind = Bound::Local;
                r.var = f.slot[size_t(e.slot)];
                r.isConst = f.proc->localConst[size_t(e.slot)];
                return r;
            }
            break;
        case Bound::Global:
            r.kind = Bound::Global;
            r.var = &im.globals[size_t(e.slot)];
            r.isConst = im.globalConst[size_t(e.slot)];
            return r;
        case Bound::Proc:
            r.kind = Bound::Proc;
            r.proc = e.proc;
            return r;
        case Bound::Builtin:
            r.kind = Bound::Builtin;
            r.index = e.slot;
            return r;
        case Bound::Item:
            r.kind = Bound::Item;
            r.index = e.slot;
            return r;
        default:
            break;
        }
        if (f.proc) {
            auto it = f.proc->locals.find(e.upper);
            if (it != f.proc->locals.end()) {
                e.bound = Bound::Local;
                e.slot = it->second;
                return Lookup(e, f);
            }
            // Not stored in the node, because the variable lives in this one frame and another
            // call would have to find its own.
            auto imp = f.implicit.find(e.upper);
            if (imp != f.implicit.end()) {
                r.kind = Bound::Local;
                r.var = &imp->second;
                return r;
            }
        }
        if (auto it = im.globalIndex.find(e.upper); it != im.globalIndex.end()) {
            e.bound = Bound::Global;
            e.slot = it->second;
            return Lookup(e, f);
        }
        if (auto it = im.procs.find(e.upper); it != im.procs.end()) {
            e.bound = Bound::Proc;
            e.proc = it->second;
            return Lookup(e, f);
        }
        // Items come before builtins, so a visible host object hides a builtin function of the
        // same name.
        const auto& items = rt.Host().Items();
        for (size_t i = 0; i < items.size(); ++i) {
            if ((items[i].flags & SCRIPTITEM_ISVISIBLE) && _wcsicmp(items[i].name.c_str(), e.name.c_str()) == 0) {
                e.bound = Bound::Item;
                e.slot = int(i);
                return Lookup(e, f);
            }
        }
        if (const Builtin* b = FindBuiltin(e.upper)) {
            e.bound = Bound::Builtin;
            e.slot = BuiltinIndex(b);
            return Lookup(e, f);
        }
        if (FindMember(e.name, e.upper, r))
            return r;
        return r;
    }

    // Tries the name on the items flagged for global members, in item order, and takes the first
    // that knows it. Hits are remembered in members; misses are not, so an unknown name asks the
    // items again at each lookup.
    bool FindMember(const std::u16string& name, const std::u16string& upper, Looked& r)
    {
        auto it = im.members.find(upper);
        if (it != im.members.end()) {
            r.member = true;
            r.kind = Bound::None;
            r.index = it->second.first;
            // The object is fetched from the host again each time, as only the item index and
            // DISPID are cached.
            r.disp = rt.Host().ItemObject(size_t(r.index));
            r.dispid = it->second.second;
            return r.disp != nullptr;
        }
        const auto& items = rt.Host().Items();
        for (size_t i = 0; i < items.size(); ++i) {
            if (!(items[i].flags & SCRIPTITEM_GLOBALMEMBERS))
                continue;
            // An item without an object is passed over, and a later item may still supply the
            // name.
            IDispatch* d = rt.Host().ItemObject(i);
            if (!d)
                continue;
            LPOLESTR names[1] = {const_cast<LPOLESTR>(name.c_str())};
            DISPID id = DISPID_UNKNOWN;
            if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, names, 1, kLcid, &id))) {
                im.members.emplace(upper, std::make_pair(int(i), id));
                r.member = true;
                r.index = int(i);
                r.disp = d;
                r.dispid = id;
                return true;
            }
        }
        return false;
    }

    const Unit* UnitOf(const Proc* p) { return im.procUnit[p]; }

    // ---- invoking objects ----
    DISPID IdOf(IDispatch* d, const std::u16string& name)
    {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name.c_str())};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, kLcid, &id);
        if (FAILED(hr))
            RaiseText(438, std::u16string(u"Object doesn't support this property or method: '") + name + u"'");
        return id;
    }

    // Performs a COM call for a read, a method or a property put. A non-null putValue makes it a
    // put: the value is added as the named argument and no result is requested. A null args means
    // no arguments, and a null entry in it is an omitted one.
    Var Invoke(IDispatch* d, DISPID id, WORD flags, const std::vector<ExprP>* args, Frame& f, Var* putValue)
    {
        size_t nargs = args ? args->size() : 0;
        size_t n = nargs + (putValue ? 1 : 0);
        std::vector<VARIANT> rg(n);
        // Owns the evaluated arguments until the call is over. The entries in rg are plain bitwise
        // views of them and must not be cleared themselves.
        std::vector<Var> temps(n);
        ArrayLocks locks;
        for (auto& v : rg)
            VariantInit(&v);
        for (size_t k = 0; k < nargs; ++k) {
            // COM wants arguments last to first, while evaluation runs left to right. For o.p(a,
            // b) = v, n is 3: a goes to rg[2], b to rg[1] and v to rg[0].
            size_t idx = n - 1 - k;
            const Expr* arg = (*args)[k].get();
            if (!arg) {
                rg[idx].vt = VT_ERROR;
                rg[idx].scode = DISP_E_PARAMNOTFOUND;
                continue;
            }
            // Extra parentheses around an argument, as in f((x)), ask for a copy, so no reference
            // is passed.
            if (!arg->paren) {
                if (Var* ref = RefOf(*arg, f, locks)) {
                    // The callee gets the script variable itself and can write to it.
                    rg[idx].vt = VT_BYREF | VT_VARIANT;
                    rg[idx].pvarVal = ref->p();
                    continue;
                }
            }
            temps[idx] = Eval(*arg, f);
            rg[idx] = temps[idx].v();
        }
        // A property put must label its value with this DISPID, and a named argument sits at the
        // front of the array.
        DISPID named = DISPID_PROPERTYPUT;
        if (putValue)
            rg[0] = putValue->v();
        DISPPARAMS dp{n ? rg.data() : nullptr, putValue ? &named : nullptr, UINT(n), putValue ? 1u : 0u};
        Var result;
        EXCEPINFO ei{};
        UINT argErr = 0;
        HRESULT hr = d->Invoke(id, IID_NULL, kLcid, flags, &dp, putValue ? nullptr : result.p(), &ei, &argErr);
        if (FAILED(hr))
            RaiseFromHr(hr, ei);
        // A successful call may have left strings in ei as well.
        FreeExcepInfo(ei);
        return result;
    }

    // Evaluates the object part of a member access. Callers keep the returned Var in a local while
    // they use its pdispVal. Error 424 means the value is no object, 91 that it is Nothing.
    Var ObjectOf(const Expr* e, Frame& f)
    {
        Var v;
        // No expression before the dot means the innermost With object of this frame.
        if (!e) {
            if (f.with.empty())
                Raise(424);
            v = f.with.back();
        } else {
            v = Eval(*e, f);
        }
        // A by-reference VARIANT is followed one level, so that an object behind it is recognised.
        if (v.vt() == (VT_BYREF | VT_VARIANT) && v.v().pvarVal)
            v = Var(*v.v().pvarVal);
        if (v.vt() != VT_DISPATCH)
            Raise(424);
        if (!v.v().pdispVal)
            Raise(91);
        return v;
    }

    // ---- arrays ----
    std::vector<LONG> Indices(const std::vector<ExprP>& args, Frame& f)
    {
        std::vector<LONG> idx;
        idx.reserve(args.size());
        for (const auto& a : args) {
            if (!a)
                Raise(9);
            idx.push_back(ToLong(Eval(*a, f)));
        }
        return idx;
    }
    // Returns the descriptor of a direct or by-reference array. Null means either no array or an
    // array variable without storage, as Dim a() leaves it.
    static SAFEARRAY* ArrayOf(const Var& v)
    {
        if (!(v.vt() & VT_ARRAY))
            return nullptr;
        return (v.vt() & VT_BYREF) ? (v.v().pparray ? *v.v().pparray : nullptr) : v.v().parray;
    }
    // The element of a VARIANT array; null for other element types.
    static VARIANT* ElementPtr(SAFEARRAY* psa, VARTYPE vt, std::vector<LONG>& idx)
    {
        // An array without storage fails here too, so reading an element before the first ReDim
        // raises error 9.
        if (!psa || SafeArrayGetDim(psa) != idx.size())
            Raise(9);
        if ((vt & VT_TYPEMASK) != VT_VARIANT)
            return nullptr;
        void* p = nullptr;
        // SafeArrayPtrOfIndex checks the bounds but leaves no lock behind, so a caller that keeps
        // the pointer while other code runs has to lock the array, as RefOf does.
        if (FAILED(SafeArrayPtrOfIndex(psa, idx.data(), &p)))
            Raise(9);
        return static_cast<VARIANT*>(p);
    }
    // VARIANT elements are read through their address; elements of other types are fetched into a
    // Var that is first given the element type.
    Var ReadElement(const Var& arr, std::vector<LONG>& idx)
    {
        SAFEARRAY* psa = ArrayOf(arr);
        if (VARIANT* p = ElementPtr(psa, arr.vt(), idx))
            return Var(*p);
        Var r;
        r.v().vt = VARTYPE(arr.vt() & VT_TYPEMASK);
        if (FAILED(SafeArrayGetElement(psa, idx.data(), &r.v().llVal))) {
            // The type was set before the fetch, so it goes back to Empty; otherwise the
            // destructor would treat an unfilled value as a real string or object.
            r.v().vt = VT_EMPTY;
            Raise(9);
        }
        return r;
    }
    // Stores into a VARIANT element directly, or converts to the element type first; a value that
    // cannot be converted raises error 13.
    void WriteElement(Var& arr, std::vector<LONG>& idx, Var value)
    {
        SAFEARRAY* psa = ArrayOf(arr);
        if (VARIANT* p = ElementPtr(psa, arr.vt(), idx)) {
            *AsVar(p) = std::move(value);
            return;
        }
        Var conv;
        VARTYPE base = VARTYPE(arr.vt() & VT_TYPEMASK);
        if (FAILED(VariantChangeTypeEx(conv.p(), value.p(), kLcid, 0, base)))
            Raise(13);
        // SafeArrayPutElement expects strings and interface pointers themselves, but the address
        // of the data for other types. It makes its own copy, so conv still frees its value.
        void* pv = (base == VT_BSTR) ? static_cast<void*>(conv.v().bstrVal)
                 : (base == VT_DISPATCH || base == VT_UNKNOWN) ? static_cast<void*>(conv.v().punkVal)
                 : static_cast<void*>(&conv.v().llVal);
        if (FAILED(SafeArrayPutElement(psa, idx.data(), pv)))
            Raise(9);
    }
    // Creates a zero-based VARIANT array from upper bounds: 5 gives six elements, and -1 gives a
    // dimension of length zero. Lower bounds raise error 9.
    static Var NewArray(const std::vector<LONG>& upper)
    {
        std::vector<SAFEARRAYBOUND> b(upper.size());
        unsigned long long total = 1;
        for (size_t i = 0; i < upper.size(); ++i) {
            if (upper[i] < -1)
                Raise(9);
            b[i].cElements = ULONG(upper[i] + 1);
            b[i].lLbound = 0;
            // An empty dimension counts as one, so it does not switch off the limit for those
            // after it. Testing after each factor keeps the product below 2^54, well within 64
            // bits.
            total *= b[i].cElements ? b[i].cElements : 1;
            if (total > kMaxArrayElements)
                Raise(7);
        }
        SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, UINT(b.size()), b.data());
        if (!psa)
            Raise(7);
        return Var::AttachArray(psa);
    }

    // A pointer to the storage an argument names (a variable or an array element), for
    // passing by reference; null for any other expression.
    Var* RefOf(const Expr& e, Frame& f, ArrayLocks& locks)
    {
        if (e.kind == Expr::Name) {
            Looked r = Lookup(e, f);
            // A constant yields null, so the callee receives a copy and cannot change it.
            if ((r.kind == Bound::Local || r.kind == Bound::Global) && !r.isConst)
                return r.var;
            return nullptr;
        }
        // a(i) qualifies only when a names an array of VARIANTs; for a function call or a typed
        // array there is no VARIANT to point at.
        if (e.kind == Expr::Call && e.a->kind == Expr::Name && !e.a->paren) {
            Looked r = Lookup(*e.a, f);
            if ((r.kind != Bound::Local && r.kind != Bound::Global) || !(r.var->vt() & VT_ARRAY) ||
                (r.var->vt() & VT_TYPEMASK) != VT_VARIANT)
                return nullptr;
            auto idx = Indices(e.args, f);
            SAFEARRAY* psa = ArrayOf(*r.var);
            VARIANT* p = ElementPtr(psa, r.var->vt(), idx);
            if (!p)
                return nullptr;
            // Locked so that the callee cannot ReDim or Erase the array while its parameter points
            // into it.
            locks.Add(psa);
            return AsVar(p);
        }
        return nullptr;
    }

    // ---- calls ----
    Var CallProc(const Proc& p, const std::vector<ExprP>* args, Frame& caller)
    {
        size_t nargs = args ? args->size() : 0;
        if (nargs != p.params.size())
            RaiseText(450, std::u16string(u"Wrong number of arguments or invalid property assignment: '") + p.name + u"'");
        Frame f;
        f.proc = &p;
        f.unit = UnitOf(&p);
        f.own.resize(size_t(p.slotCount));
        f.slot.resize(size_t(p.slotCount));
        // Declared outside the loop so that the locks last until Run has returned.
        ArrayLocks locks;
        // Every slot starts at its own storage; by-reference arguments are redirected below.
        for (size_t i = 0; i < size_t(p.slotCount); ++i)
            f.slot[i] = &f.own[i];
        for (size_t i = 0; i < nargs; ++i) {
            const Expr* a = (*args)[i].get();
            if (!a)
                Raise(450);
            // A by-reference parameter shares the caller's variable if the argument names one. For
            // f(x + 1) RefOf returns null and the value goes into the frame's own slot.
            if (!p.params[i].byVal && !a->paren) {
                if (Var* ref = RefOf(*a, caller, locks)) {
                    f.slot[i] = ref;
                    continue;
                }
            }
            f.own[i] = Eval(*a, caller);
        }
        return Run(p, f);
    }

    // Runs the body of a procedure whose frame is already bound, for calls from script and from
    // InvokeDispId alike.
    Var Run(const Proc& p, Frame& f)
    {
        if (++im.depth > kMaxCallDepth) {
            // The guard does not exist yet, so the count is put back by hand before raising.
            --im.depth;
            Raise(28);
        }
        // Restores the depth on a normal return and when a Fault passes through.
        struct Depth {
            int& d;
            ~Depth() { --d; }
        } guard{im.depth};
        ExecBlock(p.body, f);
        // A function's return value is an ordinary local in this slot. It can be moved out because
        // the frame is finished; a negative slot means there is no result and the call yields
        // Empty.
        if (p.resultSlot >= 0)
            return std::move(*f.slot[size_t(p.resultSlot)]);
        return Var();
    }

    // Checks the argument count against the builtin's range and passes values only, never
    // references. An omitted argument arrives as DISP_E_PARAMNOTFOUND, so the builtin can tell it
    // from Empty.
    Var CallBuiltin(const Builtin& b, const std::vector<ExprP>* args, Frame& f)
    {
        std::vector<Var> values;
        size_t n = args ? args->size() : 0;
        if (int(n) < b.minArgs || int(n) > b.maxArgs)
            RaiseText(450, std::u16string(u"Wrong number of arguments or invalid property assignment: '") +
                               b.upper + u"'");
        values.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const Expr* a = (*args)[i].get();
            if (a) {
                Var v = Eval(*a, f);
                values.push_back(v.IsObject() ? std::move(v) : Plain(v));
            } else
                values.push_back(Var::Error(DISP_E_PARAMNOTFOUND));
        }
        return b.fn(rt, values);
    }

    // Applies an argument list to a value: an array gives an element, an object gets its default
    // member invoked, and other values raise error 13.
    Var Index(const Var& v, const std::vector<ExprP>& args, Frame& f)
    {
        if (v.IsArray()) {
            auto idx = Indices(args, f);
            return ReadElement(v, idx);
        }
        if (v.vt() == VT_DISPATCH) {
            if (!v.v().pdispVal)
                Raise(91);
            // v may refer to a script variable that code run by the call can overwrite, so a
            // separate Var holds the object meanwhile.
            Var keep = v;
            return Invoke(keep.v().pdispVal, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &args, f, nullptr);
        }
        Raise(13);
    }

    // Evaluates a name, member or other expression followed by arguments; whether it means
    // indexing or calling is known only now. With want false it is a statement, and host members
    // are then invoked as methods without the property-get flag.
    Var EvalCall(const Expr& e, Frame& f, bool want)
    {
        const Expr& t = *e.a;
        if (t.kind == Expr::Name && !t.paren) {
            Looked r = Lookup(t, f);
            if (r.member)
                return Invoke(r.disp, r.dispid, want ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD,
                              &e.args, f, nullptr);
            switch (r.kind) {
            case Bound::Proc:
                return CallProc(*r.proc, &e.args, f);
            case Bound::Local:
                // Inside a function its own name with arguments calls it again; alone it is
                // the return value.
                if (f.proc && f.proc->resultSlot >= 0 && r.var == f.slot[size_t(f.proc->resultSlot)])
                    return CallProc(*f.proc, &e.args, f);
                return Index(*r.var, e.args, f);
            case Bound::Global:
                return Index(*r.var, e.args, f);
            case Bound::Item: {
                IDispatch* d = rt.Host().ItemObject(size_t(r.index));
                if (!d)
                    Raise(424);
                return Invoke(d, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &e.args, f, nullptr);
            }
            case Bound::Builtin:
                return CallBuiltin(BuiltinAt(r.index), &e.args, f);
            // An unknown name with arguments can be neither a call nor an element, so it is a type
            // mismatch even without Option Explicit.
            default:
                RaiseText(13, std::u16string(u"Type mismatch: '") + t.name + u"'");
            }
        }
        if (t.kind == Expr::Member && !t.paren) {
            Var obj = ObjectOf(t.a.get(), f);
            IDispatch* d = obj.v().pdispVal;
            return Invoke(d, IdOf(d, t.name), want ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD,
                          &e.args, f, nullptr);
        }
        // Other targets are evaluated first and then indexed, so f(1)(2) takes element 2 of what
        // f(1) returned.
        Var v = Eval(t, f);
        return Index(v, e.args, f);
    }

    // Evaluates a bare name. A procedure or builtin is called without arguments, so one that
    // requires some raises error 450 here.
    Var EvalName(const Expr& e, Frame& f)
    {
        Looked r = Lookup(e, f);
        if (r.member)
            return Invoke(r.disp, r.dispid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, f, nullptr);
        switch (r.kind) {
        case Bound::Local:
        case Bound::Global:
            return *r.var;
        case Bound::Proc:
            return CallProc(*r.proc, nullptr, f);
        case Bound::Item:
            return Var::Dispatch(rt.Host().ItemObject(size_t(r.index)));
        case Bound::Builtin:
            return CallBuiltin(BuiltinAt(r.index), nullptr, f);
        default:
            // Reading an unknown name gives Empty and creates no variable; under Option Explicit
            // it raises error 500.
            if (im.optionExplicit || (f.unit && f.unit->optionExplicit))
                RaiseText(500, std::u16string(u"Variable is undefined: '") + e.name + u"'");
            return Var();
        }
    }

    Var Eval(const Expr& e, Frame& f)
    {
        switch (e.kind) {
        case Expr::Literal:
            return e.value;
        case Expr::Nothing:
            // Nothing is a null object pointer of type VT_DISPATCH, which lets Set accept it while
            // ObjectOf rejects it with error 91.
            return Var::Dispatch(nullptr);
        case Expr::Name:
            return EvalName(e, f);
        case Expr::Member: {
            Var obj = ObjectOf(e.a.get(), f);
            IDispatch* d = obj.v().pdispVal;
            return Invoke(d, IdOf(d, e.name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, f, nullptr);
        }
        case Expr::Call:
            return EvalCall(e, f, true);
        case Expr::Unary:
            return UnaryOp(e.op, Eval(*e.a, f));
        case Expr::Binary: {
            // Both operands are evaluated, left first, before the operator is looked at, so And
            // and Or do not short-circuit.
            Var a = Eval(*e.a, f);
            Var b = Eval(*e.b, f);
            switch (e.op) {
            case Op::Eq:
            case Op::Ne:
            case Op::Lt:
            case Op::Gt:
            case Op::Le:
            case Op::Ge:
            case Op::Is:
                return CompareOp(e.op, a, b);
            default:
                return Arith(e.op, a, b);
            }
        }
        default:
            Raise(5);
        }
    }

    bool Condition(const Expr& e, Frame& f)
    {
        Var v = Plain(Eval(e, f));
        // Null counts as false: If takes its Else branch, and a Do Until loop carries on.
        if (v.IsNull())
            return false;
        return ToBool(v);
    }

    // ---- assignment ----
    Var* CreateVar(const std::u16string& upper, Frame& f)
    {
        if (im.optionExplicit || (f.unit && f.unit->optionExplicit))
            Raise(500);
        if (f.proc)
            return &f.implicit[upper];
        return &im.globals[size_t(im.DeclareGlobal(upper))];
    }

    // Stores an already evaluated value in a variable, array element or property. isSet selects
    // the by-reference kind of property put for objects.
    void AssignTo(const Expr& t, Var value, bool isSet, Frame& f)
    {
        WORD put = isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        if (t.kind == Expr::Name) {
            Looked r = Lookup(t, f);
            if (r.member) {
                Invoke(r.disp, r.dispid, put, nullptr, f, &value);
                return;
            }
            switch (r.kind) {
            case Bound::Local:
            // A function's own name resolves to its result slot, so assigning to it sets the
            // return value.
            case Bound::Global:
                if (r.isConst)
                    Raise(501);
                *r.var = std::move(value);
                return;
            case Bound::None:
                *CreateVar(t.upper, f) = std::move(value);
                return;
            // Procedures, builtins and host items cannot be replaced by assignment.
            default:
                Raise(501);
            }
        }
        if (t.kind == Expr::Member) {
            Var obj = ObjectOf(t.a.get(), f);
            IDispatch* d = obj.v().pdispVal;
            Invoke(d, IdOf(d, t.name), put, nullptr, f, &value);
            return;
        }
        if (t.kind == Expr::Call) {
            const Expr& tt = *t.a;
            if (tt.kind == Expr::Name) {
                Looked r = Lookup(tt, f);
                if (r.member) {
                    Invoke(r.disp, r.dispid, put, &t.args, f, &value);
                    return;
                }
                if (r.kind == Bound::Local || r.kind == Bound::Global) {
                    // The variable's current content decides: an array takes the value as an
                    // element, an object as a put to its default member with the arguments, and
                    // other contents raise error 13.
                    if (r.var->IsArray()) {
                        auto idx = Indices(t.args, f);
                        WriteElement(*r.var, idx, std::move(value));
                        return;
                    }
                    if (r.var->vt() == VT_DISPATCH && r.var->v().pdispVal) {
                        Var keep = *r.var;
                        Invoke(keep.v().pdispVal, DISPID_VALUE, put, &t.args, f, &value);
                        return;
                    }
                    Raise(13);
                }
                if (r.kind == Bound::Item) {
                    IDispatch* d = rt.Host().ItemObject(size_t(r.index));
                    if (!d)
                        Raise(424);
                    Invoke(d, DISPID_VALUE, put, &t.args, f, &value);
                    return;
                }
                Raise(501);
            }
            if (tt.kind == Expr::Member) {
                Var obj = ObjectOf(tt.a.get(), f);
                IDispatch* d = obj.v().pdispVal;
                Invoke(d, IdOf(d, tt.name), put, &t.args, f, &value);
                return;
            }
        }
        Raise(501);
    }

    // The variable a loop or ReDim names, created when missing.
    Var* VarFor(const Expr& name, Frame& f)
    {
        Looked r = Lookup(name, f);
        if (r.kind == Bound::Local || r.kind == Bound::Global) {
            if (r.isConst)
                Raise(501);
            return r.var;
        }
        // A name already taken by a procedure, builtin, host item or host member cannot serve as a
        // variable here.
        if (r.kind != Bound::None || r.member)
            Raise(501);
        return CreateVar(name.upper, f);
    }

    // ---- statements ----
    Flow ExecBlock(const Block& block, Frame& f)
    {
        for (const auto& s : block) {
            try {
                Flow flow = ExecStmt(*s, f);
                if (flow != Flow::Normal)
                    return flow;
            } catch (Fault& fault) {
                // Only the innermost block fills in the position; outer blocks find it set and
                // leave it alone.
                if (fault.line < 0) {
                    fault.unit = f.unit;
                    fault.line = s->line;
                    fault.col = s->col;
                }
                // An error in a procedure without Resume Next leaves that procedure. If its
                // caller's frame has it on, the caller continues after the calling statement.
                if (!f.resumeNext)
                    throw;
                rt.SetErrFromFault(fault);
            } catch (const std::bad_alloc&) {
                // Running out of memory is treated as error 7, so scripts can trap it like other
                // errors.
                Fault fault;
                fault.number = 7;
                fault.unit = f.unit;
                fault.line = s->line;
                fault.col = s->col;
                if (!f.resumeNext)
                    throw fault;
                rt.SetErrFromFault(fault);
            }
        }
        return Flow::Normal;
    }

    // Finds or creates a variable in the frame's own scope, by upper-cased name, without looking
    // at outer scopes.
    Var* DeclaredVar(const std::u16string& name, Frame& f)
    {
        std::u16string upper(name);
        for (auto& c : upper)
            c = qvwin::ToUpper(c);
        if (f.proc) {
            auto it = f.proc->locals.find(upper);
            if (it != f.proc->locals.end())
                return f.slot[size_t(it->second)];
            return &f.implicit[upper];
        }
        return &im.globals[size_t(im.DeclareGlobal(upper))];
    }

    Flow ExecStmt(const Stmt& s, Frame& f)
    {
        switch (s.kind) {
        case Stmt::Nop:
            return Flow::Normal;
        case Stmt::Dim:
            for (const auto& v : s.vars) {
                Var* var = DeclaredVar(v.name, f);
                if (v.dynamic) {
                    // An existing array is left as it is, so running the same Dim again, as in a
                    // loop, does not empty it.
                    if (!var->IsArray())
                        *var = Var::AttachArray(nullptr);
                } else if (!v.bounds.empty() && !var->IsArray()) {
                    std::vector<LONG> ub;
                    for (const auto& b : v.bounds)
                        ub.push_back(ToLong(Eval(*b, f)));
                    *var = NewArray(ub);
                    // Marks the array as fixed: ReDim refuses it, and Erase empties its elements
                    // but keeps its bounds. Dim a(5) gives six such elements.
                    var->v().parray->fFeatures |= FADF_FIXEDSIZE;
                }
            }
            return Flow::Normal;
        case Stmt::Const:
            for (const auto& v : s.vars) {
                // For a constant, the first bounds entry carries the value expression.
                Var value = Eval(*v.bounds[0], f);
                std::u16string upper(v.name);
                for (auto& c : upper)
                    c = qvwin::ToUpper(c);
                if (f.proc) {
                    *DeclaredVar(v.name, f) = std::move(value);
                } else {
                    int index = im.DeclareGlobal(upper);
                    im.globals[size_t(index)] = std::move(value);
                    // Marked after the value is stored. In a procedure the flag comes from the
                    // procedure's localConst table instead.
                    im.globalConst[size_t(index)] = true;
                }
            }
            return Flow::Normal;
        case Stmt::ReDim:
            for (const auto& v : s.vars) {
                // The bounds are evaluated before the variable is fetched, since evaluating them
                // can run other code.
                std::vector<LONG> ub;
                for (const auto& b : v.bounds)
                    ub.push_back(ToLong(Eval(*b, f)));
                Var* var = DeclaredVar(v.name, f);
                SAFEARRAY* old = ArrayOf(*var);
                // A locked array has an element passed by reference in a running call, and
                // resizing would leave that reference dangling.
                if (old && (old->cLocks || (old->fFeatures & FADF_FIXEDSIZE)))
                    Raise(10);
                if (s.preserve && old && (var->vt() & VT_TYPEMASK) == VT_VARIANT) {
                    if (SafeArrayGetDim(old) != ub.size())
                        Raise(9);
                    // Preserve may change the last dimension only, as SafeArrayRedim does. From
                    // a(2, 3), a(2, 5) is accepted, while a(4, 3) raises error 9.
                    // SafeArrayGetUBound counts dimensions from 1.
                    for (size_t d = 0; d + 1 < ub.size(); ++d) {
                        LONG u = 0;
                        SafeArrayGetUBound(old, UINT(d + 1), &u);
                        if (u != ub[d])
                            Raise(9);
                    }
                    unsigned long long total = 1;
                    for (size_t d = 0; d + 1 < ub.size(); ++d)
                        total *= ULONG(ub[d] + 1);
                    if (ub.back() < -1 || total * ULONG(ub.back() + 1) > kMaxArrayElements)
                        Raise(ub.back() < -1 ? 9 : 7);
                    SAFEARRAYBOUND nb{ULONG(ub.back() + 1), 0};
                    if (FAILED(SafeArrayRedim(old, &nb)))
                        Raise(7);
                } else {
                    *var = NewArray(ub);
                }
            }
            return Flow::Normal;
        case Stmt::Assign: {
            Var value = Eval(*s.value, f);
            // An object on the right goes through Plain here, whereas Set stores the object
            // itself.
            if (value.vt() == VT_DISPATCH)
                value = Plain(value);
            AssignTo(*s.target, std::move(value), false, f);
            return Flow::Normal;
        }
        case Stmt::Set: {
            Var value = Eval(*s.value, f);
            // Nothing passes this test because it is typed as an object; numbers, strings and
            // Empty raise error 424.
            if (value.vt() != VT_DISPATCH && value.vt() != VT_UNKNOWN)
                Raise(424);
            AssignTo(*s.target, std::move(value), true, f);
            return Flow::Normal;
        }
        case Stmt::Call:
            ExecCall(*s.target, f);
            return Flow::Normal;
        case Stmt::If:
            if (Condition(*s.value, f))
                return ExecBlock(s.body, f);
            for (const auto& [cond, body] : s.elseIfs)
                if (Condition(*cond, f))
                    return ExecBlock(body, f);
            return ExecBlock(s.elseBody, f);
        case Stmt::Select: {
            // The subject is evaluated once, before the cases.
            Var subject = Plain(Eval(*s.value, f));
            for (const auto& c : s.cases) {
                // A case without values is Case Else and matches at once. Cases are tried in order
                // and the first match wins; later values are not evaluated. A comparison that
                // involves Null matches nothing.
                bool match = c.values.empty();
                for (const auto& v : c.values) {
                    bool isNull = false;
                    if (Compare(subject, Eval(*v, f), isNull) == 0 && !isNull) {
                        match = true;
                        break;
                    }
                }
                if (match)
                    return ExecBlock(c.body, f);
            }
            return Flow::Normal;
        }
        case Stmt::For:
            return ExecFor(s, f);
        case Stmt::ForEach:
            return ExecForEach(s, f);
        case Stmt::Do:
            for (;;) {
                // One comparison serves both forms: a While loop has doUntil false and stops on
                // false, an Until loop has it true and stops on true. Without a condition, only an
                // exit or an error ends the loop.
                if (s.doPre && s.value && Condition(*s.value, f) == s.doUntil)
                    return Flow::Normal;
                Flow flow = ExecBlock(s.body, f);
                if (flow == Flow::ExitDo)
                    return Flow::Normal;
                if (flow != Flow::Normal)
                    return flow;
                if (!s.doPre && s.value && Condition(*s.value, f) == s.doUntil)
                    return Flow::Normal;
            }
        case Stmt::While:
            while (Condition(*s.value, f)) {
                Flow flow = ExecBlock(s.body, f);
                // While has no exit statement of its own, so Exit Do or Exit For inside it ends
                // the loop and goes on to the one around it.
                if (flow != Flow::Normal)
                    return flow;
            }
            return Flow::Normal;
        case Stmt::With: {
            Var obj = ObjectOf(s.value.get(), f);
            f.with.push_back(std::move(obj));
            // Removes the object on normal end, on an exit and on an error, so code that resumes
            // outside does not see a stale With object.
            struct Pop {
                std::vector<Var>& w;
                ~Pop() { w.pop_back(); }
            } pop{f.with};
            return ExecBlock(s.body, f);
        }
        case Stmt::ExitFor:
            return Flow::ExitFor;
        case Stmt::ExitDo:
            return Flow::ExitDo;
        case Stmt::ExitSub:
        case Stmt::ExitFunction:
            return Flow::ExitProc;
        case Stmt::OnErrorResume:
            f.resumeNext = true;
            // Both On Error statements also clear Err, so an earlier error is not mistaken for a
            // new one.
            rt.Err() = Runtime::ErrState{};
            return Flow::Normal;
        case Stmt::OnErrorGoto0:
            f.resumeNext = false;
            rt.Err() = Runtime::ErrState{};
            return Flow::Normal;
        case Stmt::Erase:
            for (const auto& v : s.vars) {
                DimVar dv;
                Expr name;
                // A temporary name node lets Erase use the normal scope search, so from a
                // procedure it can reach a global array.
                name.kind = Expr::Name;
                name.name = v.name;
                name.upper = v.name;
                for (auto& c : name.upper)
                    c = qvwin::ToUpper(c);
                Looked r = Lookup(name, f);
                if ((r.kind != Bound::Local && r.kind != Bound::Global) || !r.var->IsArray())
                    Raise(13);
                SAFEARRAY* psa = ArrayOf(*r.var);
                if (psa && psa->cLocks)
                    Raise(10);
                // A fixed array keeps its bounds and has its elements set to Empty; another array
                // loses its storage and needs a new ReDim.
                if (psa && (psa->fFeatures & FADF_FIXEDSIZE) && (r.var->vt() & VT_TYPEMASK) == VT_VARIANT) {
                    void* data = nullptr;
                    if (SUCCEEDED(SafeArrayAccessData(psa, &data))) {
                        ULONG count = 1;
                        for (UINT d = 0; d < psa->cDims; ++d)
                            count *= psa->rgsabound[d].cElements;
                        for (ULONG i = 0; i < count; ++i)
                            VariantClear(static_cast<VARIANT*>(data) + i);
                        SafeArrayUnaccessData(psa);
                    }
                } else {
                    *r.var = Var::AttachArray(nullptr);
                }
            }
            return Flow::Normal;
        case Stmt::Randomize:
            // Without an argument the seed is the time in whole seconds, so two such calls within
            // one second restart the same sequence.
            rt.Seed(s.value ? ToDouble(Eval(*s.value, f)) : double(std::time(nullptr)));
            return Flow::Normal;
        default:
            return Flow::Normal;
        }
    }

    // Runs a call used as a statement and discards the result. A bare name must be a procedure,
    // builtin or host member; a variable standing alone raises error 13.
    void ExecCall(const Expr& t, Frame& f)
    {
        if (t.kind == Expr::Call) {
            EvalCall(t, f, false);
            return;
        }
        if (t.kind == Expr::Name) {
            Looked r = Lookup(t, f);
            if (r.member) {
                Invoke(r.disp, r.dispid, DISPATCH_METHOD, nullptr, f, nullptr);
                return;
            }
            switch (r.kind) {
            case Bound::Proc:
                CallProc(*r.proc, nullptr, f);
                return;
            case Bound::Builtin:
                CallBuiltin(BuiltinAt(r.index), nullptr, f);
                return;
            default:
                RaiseText(13, std::u16string(u"Type mismatch: '") + t.name + u"'");
            }
        }
        if (t.kind == Expr::Member) {
            Var obj = ObjectOf(t.a.get(), f);
            IDispatch* d = obj.v().pdispVal;
            Invoke(d, IdOf(d, t.name), DISPATCH_METHOD, nullptr, f, nullptr);
            return;
        }
        Raise(5);
    }

    // Counts in double and stores each value in the narrowest type that fits. Start, end and step
    // are evaluated once, so changing their variables in the body does not alter the limits.
    Flow ExecFor(const Stmt& s, Frame& f)
    {
        Var start = Plain(Eval(*s.value, f));
        Var end = Plain(Eval(*s.to, f));
        Var step = s.step ? Plain(Eval(*s.step, f)) : Var::I2(1);
        auto integral = [](const Var& v) {
            return v.vt() == VT_I2 || v.vt() == VT_I4 || v.vt() == VT_UI1 || v.vt() == VT_BOOL || v.vt() == VT_EMPTY;
        };
        bool ints = integral(start) && integral(end) && integral(step);
        // With a Long among the three the counter is a Long from the start; otherwise it begins as
        // Integer and widens on demand. For i = 32766 To 32767 ends with i as the Long 32768.
        bool wide = start.vt() == VT_I4 || end.vt() == VT_I4 || step.vt() == VT_I4;
        double from = ToDouble(start), to = ToDouble(end), by = ToDouble(step);
        Var* ctl = VarFor(*s.target, f);
        double i = from;
        for (;;) {
            // The counter takes every value, the one past the end included: after the loop
            // it holds that value.
            if (ints && !wide && i >= -32768 && i <= 32767)
                *ctl = Var::I2(SHORT(i));
            else if (ints && i >= -2147483648.0 && i <= 2147483647.0)
                *ctl = Var::I4(LONG(i));
            else
                *ctl = Var::R8(i);
            // The test follows the assignment, so a loop that never runs still leaves the start
            // value in the counter. A step of zero is tested as an upward loop.
            if (by >= 0 ? i > to : i < to)
                return Flow::Normal;
            Flow flow = ExecBlock(s.body, f);
            if (flow == Flow::ExitFor)
                return Flow::Normal;
            if (flow != Flow::Normal)
                return flow;
            // The body may have assigned the counter, and new globals may have moved it, so it is
            // looked up again and the next value is built on what it holds now.
            ctl = VarFor(*s.target, f);
            i = ToDouble(*ctl) + by;
        }
    }

    // Walks an array's elements in memory order or an object's enumerator. An array without
    // storage runs the body zero times; a value that is neither array nor object raises error 451.
    Flow ExecForEach(const Stmt& s, Frame& f)
    {
        Var coll = Eval(*s.value, f);
        if (coll.IsArray()) {
            Var copy = coll;
            SAFEARRAY* psa = ArrayOf(copy);
            if (!psa)
                return Flow::Normal;
            // The dimensions are walked as one flat run in which the first subscript changes
            // fastest: for a(1, 1) the order is (0,0), (1,0), (0,1), (1,1).
            ULONG count = 1;
            for (UINT d = 0; d < psa->cDims; ++d)
                count *= psa->rgsabound[d].cElements;
            VARTYPE base = VARTYPE(copy.vt() & VT_TYPEMASK);
            for (ULONG i = 0; i < count; ++i) {
                Var item;
                void* data = nullptr;
                // The data is held only while one element is read, so the body runs without this
                // lock.
                if (FAILED(SafeArrayAccessData(psa, &data)))
                    Raise(9);
                if (base == VT_VARIANT) {
                    item = Var(static_cast<VARIANT*>(data)[i]);
                } else {
                    VARIANT tmp;
                    VariantInit(&tmp);
                    tmp.vt = base;
                    // Copies the raw element bytes into the union, at most eight. tmp is not
                    // cleared, because the array still owns any string or object it points to.
                    std::memcpy(&tmp.llVal, static_cast<BYTE*>(data) + size_t(i) * psa->cbElements,
                                std::min<size_t>(psa->cbElements, sizeof tmp.llVal));
                    item = Var(tmp);
                }
                SafeArrayUnaccessData(psa);
                *VarFor(*s.target, f) = std::move(item);
                Flow flow = ExecBlock(s.body, f);
                if (flow == Flow::ExitFor)
                    return Flow::Normal;
                if (flow != Flow::Normal)
                    return flow;
            }
            return Flow::Normal;
        }
        if (coll.vt() != VT_DISPATCH || !coll.v().pdispVal)
            Raise(451);
        DISPPARAMS none{};
        Var enumVar;
        EXCEPINFO ei{};
        HRESULT hr = coll.v().pdispVal->Invoke(DISPID_NEWENUM, IID_NULL, kLcid, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                               &none, enumVar.p(), &ei, nullptr);
        // Details of a failed request are dropped; the script sees a plain error 451 whatever the
        // object reported.
        FreeExcepInfo(ei);
        if (FAILED(hr) || (enumVar.vt() != VT_UNKNOWN && enumVar.vt() != VT_DISPATCH) || !enumVar.v().punkVal)
            Raise(451);
        IEnumVARIANT* en = nullptr;
        if (FAILED(enumVar.v().punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en))) || !en)
            Raise(451);
        // Releases the enumerator on each way out, including an exit or an error in the body.
        struct Rel {
            IEnumVARIANT* p;
            ~Rel() { p->Release(); }
        } rel{en};
        for (;;) {
            Var item;
            ULONG fetched = 0;
            // Anything other than one delivered item ends the loop quietly, failure codes
            // included.
            if (en->Next(1, item.p(), &fetched) != S_OK || fetched != 1)
                return Flow::Normal;
            *VarFor(*s.target, f) = std::move(item);
            Flow flow = ExecBlock(s.body, f);
            if (flow == Flow::ExitFor)
                return Flow::Normal;
            if (flow != Flow::Normal)
                return flow;
        }
    }
};

// ---- the Err object ----
namespace {

// The COM face of the runtime's error state. It stores nothing itself but reads and writes
// Runtime::Err directly, so changes show at once on both sides. The count starts at one for the
// reference the Runtime keeps.
class ErrObject final : public IDispatch {
public:
    explicit ErrObject(Runtime& rt) : m_rt(rt) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (p)
            *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    // A name's position in the table is its DISPID, so the table order and the cases in Invoke
    // must change together. Number has 0, which is DISPID_VALUE, and is therefore the default
    // member. Names after the first, which would be named arguments, are reported as unknown.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override
    {
        static const char16_t* const kNames[] = {u"Number", u"Description", u"Source", u"HelpFile", u"HelpContext",
                                                 u"Clear", u"Raise"};
        HRESULT hr = S_OK;
        for (UINT i = 0; i < n; ++i) {
            ids[i] = DISPID_UNKNOWN;
            if (i == 0) {
                for (int k = 0; k < 7; ++k)
                    if (_wcsicmp(names[0], kNames[k]) == 0)
                        ids[0] = k;
            }
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                        UINT*) override
    {
        auto& e = m_rt.Err();
        UINT argc = dp ? dp->cArgs : 0;
        auto arg = [&](UINT i) -> Var {
            // Arguments arrive last to first, so with three of them arg(0) reads rgvarg[2].
            const VARIANT& v = dp->rgvarg[argc - 1 - i];
            return Plain(Var(v));
        };
        try {
            bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
            Var r;
            switch (id) {
            case 0:
                if (put)
                    e.number = ToLong(Var(dp->rgvarg[0]));
                else
                    r = Var::I4(e.number);
                break;
            case 1:
                if (put)
                    e.description = ToStr(Var(dp->rgvarg[0]));
                else
                    r = Var::Str(e.description);
                break;
            case 2:
                if (put)
                    e.source = ToStr(Var(dp->rgvarg[0]));
                else
                    r = Var::Str(e.source);
                break;
            case 3:
                if (put)
                    e.helpFile = ToStr(Var(dp->rgvarg[0]));
                else
                    r = Var::Str(e.helpFile);
                break;
            case 4:
                if (put)
                    e.helpContext = ToLong(Var(dp->rgvarg[0]));
                else
                    r = Var::I4(e.helpContext);
                break;
            case 5:
                e = Runtime::ErrState{};
                break;
            // Raise fills ei and returns DISP_E_EXCEPTION; Exec::Invoke hands both to RaiseFromHr,
            // which throws the Fault in the calling script.
            case 6: {
                if (argc < 1)
                    return DISP_E_BADPARAMCOUNT;
                LONG number = ToLong(arg(0));
                // An omitted argument arrives as a VT_ERROR value and counts as an empty text.
                std::u16string source = argc > 1 && arg(1).vt() != VT_ERROR ? ToStr(arg(1)) : u"";
                std::u16string desc = argc > 2 && arg(2).vt() != VT_ERROR ? ToStr(arg(2)) : u"";
                if (ei) {
                    *ei = EXCEPINFO{};
                    // Numbers from 1 to 65535 are script errors and get their scode from
                    // ScriptScode; others are taken as complete codes.
                    ei->scode = (number > 0 && number <= 0xFFFF) ? ScriptScode(number) : SCODE(number);
                    if (desc.empty() && number > 0 && number <= 0xFFFF)
                        desc = ErrorText(number);
                    ei->bstrDescription = SysAllocStringLen(desc.data(), UINT(desc.size()));
                    ei->bstrSource = SysAllocStringLen(source.data(), UINT(source.size()));
                }
                return DISP_E_EXCEPTION;
            }
            default:
                return DISP_E_MEMBERNOTFOUND;
            }
            if (result)
                *result = r.Detach();
            return S_OK;
        } catch (const Fault&) {
            return DISP_E_TYPEMISMATCH;
        }
    }

private:
    // Private, so the object can only end through Release.
    ~ErrObject() = default;
    Runtime& m_rt;
    ULONG m_refs = 1;
};

} // namespace

Runtime::Runtime(EngineBase& host) : m_impl(std::make_unique<Impl>()), m_host(host) {}

Runtime::~Runtime()
{
    // Gives up the Runtime's own reference; others may still hold theirs.
    if (m_errObject)
        m_errObject->Release();
}

// Creates the object on first use and returns it without adding a reference, so a caller that
// keeps the pointer must call AddRef.
IDispatch* Runtime::ErrObject()
{
    if (!m_errObject)
        m_errObject = new class ErrObject(*this);
    return m_errObject;
}

// Makes a trapped fault visible to the script as Err, replacing the earlier contents entirely.
// Missing texts are filled with the standard message and source.
void Runtime::SetErrFromFault(const Fault& f)
{
    m_err.number = f.number;
    m_err.description = f.description.empty() ? std::u16string(ErrorText(f.number)) : f.description;
    m_err.source = f.source.empty() ? std::u16string(u"VBScript runtime error") : f.source;
    m_err.helpFile.clear();
    m_err.helpContext = 0;
}

// Zero repeats the last number, a negative argument restarts the sequence from its own bits, and a
// positive one takes the next step. The same negative argument therefore gives the same number
// each time.
float Runtime::NextRandom(float arg)
{
    if (arg == 0)
        return m_lastRnd;
    if (arg < 0) {
        float bits = arg;
        unsigned u = 0;
        std::memcpy(&u, &bits, sizeof u);
        // Folds the top byte into the low 24 bits: -1.0 is 0xBF800000, and adding 0xBF leaves
        // 0x8000BF.
        m_rnd = (u + (u >> 24)) & 0xFFFFFFu;
    }
    // A 24-bit linear congruential step. Wrapping at 32 bits does no harm because only the low 24
    // bits are kept, and dividing by 2^24 gives a result from 0 to just below 1.
    m_rnd = (m_rnd * 1140671485u + 12820163u) & 0xFFFFFFu;
    m_lastRnd = float(m_rnd) / 16777216.0f;
    return m_lastRnd;
}

void Runtime::Seed(double seed)
{
    unsigned long long bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    // Small whole doubles have zeros in their low half, so the high half is mixed in; otherwise
    // they would all give the same state. A seed of 1.0 yields 0xF00000.
    m_rnd = unsigned((bits ^ (bits >> 32)) & 0xFFFFFFu);
}

// Takes ownership of a parsed unit, registers its names and returns the index for RunUnit; no
// script code runs here.
size_t Runtime::AddUnit(std::unique_ptr<Unit> unit)
{
    Impl& im = *m_impl;
    for (auto& p : unit->procs) {
        // A later procedure of the same name replaces the earlier one for new lookups.
        im.procs[p->upper] = p.get();
        im.procUnit[p.get()] = unit.get();
        im.procList.push_back(p.get());
    }
    // Global variables exist from the parse on, so procedures may use them before the
    // global code ran.
    for (const auto& s : unit->code) {
        // Only top-level statements are scanned; a Dim inside a block declares its variable when
        // it is executed.
        if (s->kind == Stmt::Dim || s->kind == Stmt::Const)
            for (const auto& v : s->vars) {
                std::u16string upper(v.name);
                for (auto& c : upper)
                    c = qvwin::ToUpper(c);
                im.DeclareGlobal(upper);
            }
    }
    // Moving the pointer leaves the Unit where it is, so the raw Unit and Proc pointers registered
    // above remain valid.
    m_units.push_back(std::move(unit));
    return m_units.size() - 1;
}

namespace {

// Builds the host's error record from a fault, with the same default texts as SetErrFromFault.
ErrorRecord RecordOf(const Fault& f, const Unit* unit)
{
    ErrorRecord r;
    r.scode = f.scode ? f.scode : ScriptScode(f.number);
    r.source = f.source.empty() ? std::u16string(u"VBScript runtime error") : f.source;
    r.description = f.description.empty() ? std::u16string(ErrorText(f.number)) : f.description;
    // The fault's own unit goes first, since the failing procedure may come from a different unit
    // than the one being run.
    const Unit* u = f.unit ? f.unit : unit;
    if (u) {
        r.context = u->context;
        int line = std::max(f.line, 0);
        r.line = u->startLine + ULONG(line);
        r.column = f.col;
        if (size_t(line) < u->lines.size())
            r.lineText = u->lines[size_t(line)];
    }
    return r;
}

} // namespace

// Runs a unit's global code, or evaluates it if it is an expression, and converts script errors to
// the host's HRESULT. The frame has no procedure, so new variables become globals.
HRESULT Runtime::RunUnit(size_t index, VARIANT* result, EXCEPINFO* pexcepinfo)
{
    if (index >= m_units.size())
        return E_INVALIDARG;
    const Unit& unit = *m_units[index];
    if (unit.optionExplicit)
        m_impl->optionExplicit = true;
    Exec ex{*this, *m_impl};
    Frame f;
    f.unit = &unit;
    try {
        if (unit.expression) {
            Var v = ex.Eval(*unit.expr, f);
            if (result)
                *result = v.Detach();
        } else {
            ex.ExecBlock(unit.code, f);
        }
        return S_OK;
    } catch (const Fault& fault) {
        Fault located = fault;
        // An expression unit is evaluated outside ExecBlock, so its faults may arrive without a
        // position and get the expression's line.
        if (located.line < 0) {
            located.unit = &unit;
            located.line = unit.expr ? unit.expr->line : 0;
        }
        return m_host.ReportError(RecordOf(located, &unit), pexcepinfo);
    } catch (const std::bad_alloc&) {
        Fault fault;
        fault.number = 7;
        return m_host.ReportError(RecordOf(fault, &unit), pexcepinfo);
    }
}

// Gives the host a number for a script name. Procedures come first and use 1 plus their position,
// globals 0x10000 plus their index: the third procedure is 3, and the global at index 2 is
// 0x10002.
HRESULT Runtime::GetDispId(const std::u16string& name, DISPID* id)
{
    std::u16string upper(name);
    for (auto& c : upper)
        c = qvwin::ToUpper(c);
    Impl& im = *m_impl;
    for (size_t i = 0; i < im.procList.size(); ++i) {
        // Skips a definition that a later one of the same name has replaced.
        if (im.procList[i]->upper == upper && im.procs[upper] == im.procList[i]) {
            *id = DISPID(1 + i);
            return S_OK;
        }
    }
    auto it = im.globalIndex.find(upper);
    if (it != im.globalIndex.end()) {
        *id = DISPID(0x10000 + it->second);
        return S_OK;
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Entry point for calls from the host by the ids GetDispId hands out: reads or writes a global, or
// runs a procedure with COM arguments bound to its slots.
HRESULT Runtime::InvokeDispId(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* pexcepinfo)
{
    Impl& im = *m_impl;
    UINT argc = params ? params->cArgs : 0;
    if (id >= 0x10000) {
        size_t index = size_t(id - 0x10000);
        if (index >= im.globals.size())
            return DISP_E_MEMBERNOTFOUND;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (argc != 1)
                return DISP_E_BADPARAMCOUNT;
            if (im.globalConst[index])
                return DISP_E_EXCEPTION;
            Var v;
            // Follows a by-reference argument, so the global holds a value of its own and no
            // pointer into the caller's memory.
            if (FAILED(VariantCopyInd(v.p(), &params->rgvarg[0])))
                return DISP_E_TYPEMISMATCH;
            im.globals[index] = std::move(v);
            return S_OK;
        }
        if (result)
            VariantCopy(result, im.globals[index].p());
        return S_OK;
    }
    if (id < 1 || size_t(id - 1) >= im.procList.size())
        return DISP_E_MEMBERNOTFOUND;
    const Proc& p = *im.procList[size_t(id - 1)];
    if (argc != p.params.size())
        return DISP_E_BADPARAMCOUNT;
    if (params && params->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    Exec ex{*this, im};
    Frame f;
    f.proc = &p;
    f.unit = im.procUnit[&p];
    f.own.resize(size_t(p.slotCount));
    f.slot.resize(size_t(p.slotCount));
    for (size_t i = 0; i < size_t(p.slotCount); ++i)
        f.slot[i] = &f.own[i];
    // By-reference arguments of other types are copied in and converted back afterwards.
    std::vector<std::pair<VARIANT*, size_t>> writeBack;
    for (UINT i = 0; i < argc; ++i) {
        VARIANT& a = params->rgvarg[argc - 1 - i];
        // A by-reference VARIANT can serve directly as the parameter's storage, so the script's
        // writes reach the caller at once and need no copying back.
        if (a.vt == (VT_BYREF | VT_VARIANT) && a.pvarVal && !(a.pvarVal->vt & VT_BYREF) && !p.params[i].byVal) {
            f.slot[i] = AsVar(a.pvarVal);
        } else if (a.vt & VT_BYREF) {
            if (FAILED(VariantCopyInd(f.own[i].p(), &a)))
                return DISP_E_TYPEMISMATCH;
            // Remembered so that the parameter's final value can be converted to the caller's type
            // after the run.
            if (!p.params[i].byVal)
                writeBack.emplace_back(&a, i);
        } else if (a.vt == VT_ERROR && a.scode == DISP_E_PARAMNOTFOUND) {
            return DISP_E_PARAMNOTOPTIONAL;
        } else {
            if (FAILED(VariantCopy(f.own[i].p(), &a)))
                return DISP_E_TYPEMISMATCH;
        }
    }
    m_host.EnterScript();
    // Pairs LeaveScript with EnterScript on every way out, errors included.
    struct Leave {
        EngineBase& h;
        ~Leave() { h.LeaveScript(); }
    } leave{m_host};
    try {
        Var r = ex.Run(p, f);
        // Reached only after a successful run; a fault leaves these caller variables as they were.
        // A caller's VT_I4 whose parameter ends up as the string "7" receives the number 7, and a
        // value that cannot be converted is not written.
        for (auto [dst, i] : writeBack) {
            VARTYPE base = VARTYPE(dst->vt & ~VT_BYREF);
            Var conv;
            if (SUCCEEDED(VariantChangeTypeEx(conv.p(), f.own[i].p(), kLcid, 0, base))) {
                VARIANT tmp = conv.Detach();
                switch (base) {
                case VT_I2: *dst->piVal = tmp.iVal; break;
                case VT_I4: *dst->plVal = tmp.lVal; break;
                case VT_R8: *dst->pdblVal = tmp.dblVal; break;
                case VT_R4: *dst->pfltVal = tmp.fltVal; break;
                case VT_BOOL: *dst->pboolVal = tmp.boolVal; break;
                case VT_DATE: *dst->pdate = tmp.date; break;
                case VT_UI1: *dst->pbVal = tmp.bVal; break;
                case VT_BSTR:
                    // The caller's old string is freed before its pointer is replaced.
                    SysFreeString(*dst->pbstrVal);
                    *dst->pbstrVal = tmp.bstrVal;
                    // The string now belongs to the caller, so the VariantClear below must not
                    // free it.
                    tmp.vt = VT_EMPTY;
                    break;
                default: break;
                }
                VariantClear(&tmp);
            }
        }
        if (result)
            *result = r.Detach();
        return S_OK;
    } catch (const Fault& fault) {
        return m_host.ReportError(RecordOf(fault, f.unit), pexcepinfo);
    } catch (const std::bad_alloc&) {
        Fault fault;
        fault.number = 7;
        return m_host.ReportError(RecordOf(fault, f.unit), pexcepinfo);
    }
}

} // namespace qvscript::vbs
