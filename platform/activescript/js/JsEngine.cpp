// The JScript engine on duktape: named items and other IDispatch objects appear to scripts
// as proxies whose member reads, writes and calls go through IDispatch; the script's globals
// are reached from outside through GetScriptDispatch.
#include "platform/activescript/internal/Engines.h"

#include "platform/activescript/internal/ScriptDispatch.h"
#include "platform/activescript/internal/Var.h"
#include "platform/win/WString.h"

#include <duktape.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvscript {
namespace {

// US English for every call and conversion, so number and date texts do not change with the user's
// locale.
constexpr LCID kLcid = 0x0409;
// 1899-12-30 (DATE 0) in days before 1970-01-01.
constexpr double kDateEpochOffset = 25569.0;

// Each UTF-16 unit alone (surrogates as CESU-8), as duktape keeps strings.
std::string ToCesu(std::u16string_view s)
{
    // The euro sign U+20AC becomes E2 82 AC. U+1F600 arrives as the units D83D DE00 and becomes
    // two groups of three bytes, ED A0 BD and ED B8 80, not the four bytes of UTF-8.
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string FromCesu(const char* p, size_t n)
{
    // Reads both forms: surrogates stored as three bytes each come out as they are, and four-byte
    // UTF-8 is split into a pair. A stray or cut-off sequence gives U+FFFD and advances one byte,
    // so the loop ends on any input.
    std::u16string out;
    out.reserve(n);
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    size_t i = 0;
    while (i < n) {
        unsigned c = s[i];
        unsigned cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        } else {
            cp = 0xFFFD;
            len = 1;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // F0 9F 98 80 decodes to 0x1F600; less 0x10000 that is 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp > 0xFFFF ? 0xFFFD : cp));
        }
        i += len;
    }
    return out;
}

// Replaces the value at idx by its string form. The duktape call does not throw: if the conversion
// fails, the text of that error is returned instead.
std::u16string GetString(duk_context* ctx, duk_idx_t idx)
{
    duk_size_t n = 0;
    const char* p = duk_safe_to_lstring(ctx, idx, &n);
    return FromCesu(p, n);
}

void PushString(duk_context* ctx, std::u16string_view s)
{
    std::string c = ToCesu(s);
    duk_push_lstring(ctx, c.data(), c.size());
}

class JsEngine;

// Static callbacks get just the context, so the engine is found through the pointer CreateHeap put
// in the global stash, which scripts cannot reach.
JsEngine* EngineOf(duk_context* ctx)
{
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "engine");
    auto* e = static_cast<JsEngine*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return e;
}

void FreeExcepInfo(EXCEPINFO& ei)
{
    if (ei.pfnDeferredFillIn)
        ei.pfnDeferredFillIn(&ei);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    ei = EXCEPINFO{};
}

// Owns one duktape heap and carries values across its border in both directions. A COM object
// enters the script as a proxy, and m_proxies leads from that proxy back to the object; a script
// object leaves as an ObjectDisp that finds it again in the stash. DoParse compiles text into a
// function kept in the stash, which RunUnit takes out and runs, at once or from DoStart. As a
// ScriptDispatch target the engine also serves the script's globals to the host.
class JsEngine final : public EngineBase, private ScriptDispatch::Target {
public:
    JsEngine() { CreateHeap(); }

    // ---- values between the script and VARIANTs ----
    void PushVariant(duk_context* ctx, const VARIANT& in)
    {
        // VariantCopyInd follows by-reference values, so the switch sees plain types. Every path
        // leaves exactly one value on the duktape stack, which the callers count on.
        Var v;
        if (FAILED(VariantCopyInd(v.p(), &in))) {
            duk_push_undefined(ctx);
            return;
        }
        const VARIANT& x = v.v();
        switch (x.vt) {
        case VT_EMPTY: duk_push_undefined(ctx); return;
        case VT_NULL: duk_push_null(ctx); return;
        case VT_BOOL: duk_push_boolean(ctx, x.boolVal != 0); return;
        case VT_I2: duk_push_int(ctx, x.iVal); return;
        case VT_I4: duk_push_int(ctx, x.lVal); return;
        case VT_UI1: duk_push_int(ctx, x.bVal); return;
        case VT_R4: duk_push_number(ctx, x.fltVal); return;
        case VT_R8: duk_push_number(ctx, x.dblVal); return;
        case VT_BSTR: PushString(ctx, v.StrView()); return;
        case VT_DATE:
            // The DATE is read as UTC: 25570.5 is 1.5 days after 1970-01-01, which is 129600000
            // ms.
            duk_get_global_string(ctx, "Date");
            duk_push_number(ctx, (x.date - kDateEpochOffset) * 86400000.0);
            duk_new(ctx, 1);
            return;
        case VT_DISPATCH:
            if (!x.pdispVal)
                duk_push_null(ctx);
            else
                PushDispatch(ctx, x.pdispVal);
            return;
        default:
            break;
        }
        // One-dimensional arrays become script arrays counted from 0, so bounds 1 to 3 fill
        // indexes 0 to 2. The starting bounds 0 and -1 describe an empty array. Arrays of more
        // dimensions go on to the text conversion below.
        if ((x.vt & VT_ARRAY) && x.parray && SafeArrayGetDim(x.parray) == 1) {
            LONG lb = 0, ub = -1;
            SafeArrayGetLBound(x.parray, 1, &lb);
            SafeArrayGetUBound(x.parray, 1, &ub);
            duk_idx_t arr = duk_push_array(ctx);
            for (LONG i = lb; i <= ub; ++i) {
                Var e;
                if ((x.vt & VT_TYPEMASK) == VT_VARIANT) {
                    SafeArrayGetElement(x.parray, &i, e.p());
                } else {
                    // SafeArrayGetElement writes a bare element here, so it goes into the data
                    // union and the type is set by hand. A failed read sets the type back to
                    // empty, lest the destructor free something that was never stored.
                    e.v().vt = VARTYPE(x.vt & VT_TYPEMASK);
                    if (FAILED(SafeArrayGetElement(x.parray, &i, &e.v().llVal)))
                        e.v().vt = VT_EMPTY;
                }
                PushVariant(ctx, e.v());
                duk_put_prop_index(ctx, arr, duk_uarridx_t(i - lb));
            }
            return;
        }
        // Types without a case of their own, such as VT_CY or VT_UI4, reach the script as text, or
        // as undefined when they have no text form.
        Var conv;
        if (SUCCEEDED(VariantChangeTypeEx(conv.p(), &x, kLcid, 0, VT_BSTR)))
            PushString(ctx, conv.StrView());
        else
            duk_push_undefined(ctx);
    }

    Var ToVariant(duk_context* ctx, duk_idx_t idx)
    {
        // A negative index counts from the top and would drift with the pushes below.
        idx = duk_normalize_index(ctx, idx);
        switch (duk_get_type(ctx, idx)) {
        case DUK_TYPE_UNDEFINED: return Var();
        case DUK_TYPE_NULL: return Var::Null();
        case DUK_TYPE_BOOLEAN: return Var::Bool(duk_get_boolean(ctx, idx) != 0);
        case DUK_TYPE_NUMBER: {
            double d = duk_get_number(ctx, idx);
            // Whole numbers in the 32-bit range become VT_I4 and the rest VT_R8: 3.0 gives the
            // integer 3, 2147483648 stays a double. NaN fails the first test and infinity the
            // range test.
            if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0)
                return Var::I4(LONG(d));
            return Var::R8(d);
        }
        case DUK_TYPE_STRING: return Var::Str(GetString(ctx, idx));
        case DUK_TYPE_OBJECT: {
            // Comes before the other object tests because a proxy is an object too. The host gets
            // its own COM object back, not a wrapper around the proxy.
            auto it = m_proxies.find(duk_get_heapptr(ctx, idx));
            if (it != m_proxies.end())
                return Var::Dispatch(it->second);
            duk_get_global_string(ctx, "Date");
            bool isDate = duk_instanceof(ctx, idx, -1) != 0;
            duk_pop(ctx);
            if (isDate) {
                duk_get_prop_string(ctx, idx, "getTime");
                duk_dup(ctx, idx);
                // The protected call keeps an error in getTime, which a script can replace, from
                // escaping; the date is then 1970-01-01. Otherwise this undoes PushVariant:
                // 129600000 ms gives 25570.5.
                double ms = duk_pcall_method(ctx, 0) == DUK_EXEC_SUCCESS ? duk_get_number(ctx, -1) : 0;
                duk_pop(ctx);
                return Var::Date(ms / 86400000.0 + kDateEpochOffset);
            }
            if (duk_is_array(ctx, idx)) {
                // Arrays go out as a copy, so later changes on one side are not seen on the other.
                // SafeArrayPutElement copies each element, which leaves e to clear its own.
                duk_size_t n = duk_get_length(ctx, idx);
                SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(n));
                if (!psa)
                    return Var();
                for (duk_size_t i = 0; i < n; ++i) {
                    duk_get_prop_index(ctx, idx, duk_uarridx_t(i));
                    Var e = ToVariant(ctx, -1);
                    duk_pop(ctx);
                    LONG li = LONG(i);
                    SafeArrayPutElement(psa, &li, e.p());
                }
                return Var::AttachArray(psa);
            }
            if (duk_is_function(ctx, idx) || duk_is_object(ctx, idx)) {
                // A script object handed out: the host can read its members and call it.
                IDispatch* d = ObjectDispatch(ctx, idx);
                // The new object already counts one reference, which the Var takes over.
                return Var::AttachDispatch(d);
            }
            return Var();
        }
        default:
            return Var();
        }
    }

    // A proxy for an IDispatch object; the same object gives a new proxy each time.
    void PushDispatch(duk_context* ctx, IDispatch* disp)
    {
        duk_push_c_function(ctx, &JsEngine::Noop, DUK_VARARGS); // target: callable
        // This reference belongs to the target, under a key hidden from scripts, and
        // FinalizeTarget gives it back.
        disp->AddRef();
        duk_push_pointer(ctx, disp);
        duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("disp"));
        duk_push_c_function(ctx, &JsEngine::FinalizeTarget, 1);
        duk_set_finalizer(ctx, -2);
        duk_push_object(ctx);
        duk_push_c_function(ctx, &JsEngine::TrapGet, 3);
        duk_put_prop_string(ctx, -2, "get");
        duk_push_c_function(ctx, &JsEngine::TrapSet, 4);
        duk_put_prop_string(ctx, -2, "set");
        duk_push_c_function(ctx, &JsEngine::TrapApply, 3);
        duk_put_prop_string(ctx, -2, "apply");
        duk_push_c_function(ctx, &JsEngine::TrapHas, 2);
        duk_put_prop_string(ctx, -2, "has");
        // [target handler] -> the proxy; the target stays reachable from it.
        duk_dup(ctx, -2);
        // The stack goes from [target handler target] to [target target handler], and
        // duk_push_proxy then replaces the upper two by the proxy, leaving [target proxy].
        duk_insert(ctx, -3);
        duk_push_proxy(ctx, 0);
        void* proxy = duk_get_heapptr(ctx, -1);
        // With the target on top, the proxy's address is stored on it for FinalizeTarget. Storing
        // it through the proxy would run the set trap instead.
        duk_swap_top(ctx, -2);
        duk_push_pointer(ctx, proxy);
        duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("proxy"));
        duk_pop(ctx);
        // The map holds no reference; the one on the target keeps the object alive.
        m_proxies[proxy] = disp;
    }

    // Adds no reference, and gives null once FinalizeTarget has cleared the pointer.
    static IDispatch* DispOfTarget(duk_context* ctx, duk_idx_t target)
    {
        duk_get_prop_string(ctx, target, DUK_HIDDEN_SYMBOL("disp"));
        auto* d = static_cast<IDispatch*>(duk_get_pointer(ctx, -1));
        duk_pop(ctx);
        return d;
    }

    // Calls into an object; a failure becomes a script error.
    static duk_ret_t InvokeAndPush(duk_context* ctx, IDispatch* d, DISPID id, WORD flags, duk_idx_t firstArg,
                                   duk_idx_t argCount, duk_idx_t putValue, bool* notFound = nullptr)
    {
        // The return value follows duktape's rule for C functions: the number of results on the
        // stack, here 1 for a read or call and 0 for a write or when notFound is set.
        JsEngine* e = EngineOf(ctx);
        size_t n = size_t(argCount) + (putValue >= 0 ? 1 : 0);
        std::vector<Var> args(n);
        // IDispatch takes arguments last first: for (10, 20) slot 1 gets 10 and slot 0 gets 20. In
        // a write n is one larger, which keeps slot 0 free for the new value.
        for (duk_idx_t i = 0; i < argCount; ++i)
            args[n - 1 - size_t(i)] = e->ToVariant(ctx, firstArg + i);
        if (putValue >= 0)
            args[0] = e->ToVariant(ctx, putValue);
        // These are bitwise copies that args still owns, so args has to outlive the call and rg
        // must not be cleared.
        std::vector<VARIANT> rg(n);
        for (size_t i = 0; i < n; ++i)
            rg[i] = args[i].v();
        // A property write needs its value passed as a named argument with this id.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp{n ? rg.data() : nullptr, putValue >= 0 ? &named : nullptr, UINT(n), putValue >= 0 ? 1u : 0u};
        Var result;
        EXCEPINFO ei{};
        UINT argErr = 0;
        HRESULT hr = d->Invoke(id, IID_NULL, kLcid, flags, &dp, putValue >= 0 ? nullptr : result.p(), &ei, &argErr);
        if (FAILED(hr)) {
            // A caller that passes notFound is probing: these codes then mean that the member is
            // no property readable without arguments, and no script error is raised.
            if (notFound && (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT ||
                             hr == DISP_E_PARAMNOTOPTIONAL || hr == DISP_E_TYPEMISMATCH)) {
                FreeExcepInfo(ei);
                *notFound = true;
                return 0;
            }
            std::u16string desc;
            if (hr == DISP_E_EXCEPTION && ei.pfnDeferredFillIn)
                ei.pfnDeferredFillIn(&ei);
            if (ei.bstrDescription)
                desc.assign(ei.bstrDescription, SysStringLen(ei.bstrDescription));
            // Done before duk_error, which does not come back here.
            FreeExcepInfo(ei);
            if (desc.empty())
                desc = hr == DISP_E_MEMBERNOTFOUND ? u"Object doesn't support this property or method"
                                                   : u"Automation error";
            std::string msg = ToCesu(desc);
            // The "%s" keeps percent signs in the object's message from being read as format
            // directives.
            return duk_error(ctx, DUK_ERR_ERROR, "%s", msg.c_str());
        }
        FreeExcepInfo(ei);
        if (putValue >= 0)
            return 0;
        e->PushVariant(ctx, result.v());
        return 1;
    }

    // Gives the proxy a callable target. Calls through the proxy go to the apply trap.
    static duk_ret_t Noop(duk_context*) { return 0; }

    static duk_ret_t FinalizeTarget(duk_context* ctx)
    {
        // Runs when the target is collected or the heap destroyed.
        JsEngine* e = EngineOf(ctx);
        IDispatch* d = DispOfTarget(ctx, 0);
        duk_get_prop_string(ctx, 0, DUK_HIDDEN_SYMBOL("proxy"));
        void* proxy = duk_get_pointer(ctx, -1);
        duk_pop(ctx);
        // Heap addresses are reused, so a stale entry could make ToVariant take a new script
        // object for this COM object.
        if (e && proxy)
            e->m_proxies.erase(proxy);
        if (d) {
            // Cleared before the release, because duktape may run a finalizer again.
            duk_push_pointer(ctx, nullptr);
            duk_put_prop_string(ctx, 0, DUK_HIDDEN_SYMBOL("disp"));
            d->Release();
        }
        return 0;
    }

    static bool MemberId(duk_context* ctx, IDispatch* d, duk_idx_t key, DISPID* id)
    {
        // Symbols and other keys that are not plain strings have no counterpart in IDispatch and
        // count as unknown.
        if (!duk_is_string(ctx, key) || duk_is_symbol(ctx, key))
            return false;
        std::u16string name = GetString(ctx, key);
        LPOLESTR names[1] = {name.data()};
        return SUCCEEDED(d->GetIDsOfNames(IID_NULL, names, 1, kLcid, id));
    }

    static duk_ret_t CallMethod(duk_context* ctx)
    {
        // TrapGet stored the object and the id on the function itself, so the method still works
        // when a script keeps it in a variable and calls it without the object.
        duk_push_current_function(ctx);
        duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("disp"));
        auto* d = static_cast<IDispatch*>(duk_get_pointer(ctx, -1));
        duk_get_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("id"));
        DISPID id = DISPID(duk_get_int(ctx, -1));
        // Leaves just the script's arguments, so that duk_get_top below is their count.
        duk_pop_3(ctx);
        if (!d)
            return duk_error(ctx, DUK_ERR_TYPE_ERROR, "object released");
        return InvokeAndPush(ctx, d, id, DISPATCH_METHOD, 0, duk_get_top(ctx), -1);
    }
    static duk_ret_t DefaultString(duk_context* ctx)
    {
        // Serves toString and valueOf. The result is the default property with its own type, so a
        // numeric one can take part in arithmetic; an object without a readable default gives
        // "[object]".
        duk_push_this(ctx);
        JsEngine* e = EngineOf(ctx);
        auto it = e->m_proxies.find(duk_get_heapptr(ctx, -1));
        duk_pop(ctx);
        if (it == e->m_proxies.end())
            return 0;
        duk_idx_t top = duk_get_top(ctx);
        bool missing = false;
        duk_ret_t r = InvokeAndPush(ctx, it->second, DISPID_VALUE, DISPATCH_PROPERTYGET, top, 0, -1, &missing);
        if (missing || !r)
            duk_push_string(ctx, "[object]");
        return 1;
    }

    // get (target, key, receiver)
    static duk_ret_t TrapGet(duk_context* ctx)
    {
        IDispatch* d = DispOfTarget(ctx, 0);
        if (!d)
            return 0;
        if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
            const char* k = duk_get_string(ctx, 1);
            // Answered before the object is asked, so members of its own with exactly these names
            // cannot be read by a script.
            if (std::string(k) == "toString" || std::string(k) == "valueOf") {
                duk_push_c_function(ctx, &JsEngine::DefaultString, 0);
                return 1;
            }
        }
        DISPID id = DISPID_UNKNOWN;
        // An unknown name reads as undefined, which lets a script test for a member. TrapSet
        // raises an error instead.
        if (!MemberId(ctx, d, 1, &id))
            return 0; // undefined
        bool method = false;
        // IDispatch does not tell properties from methods up front, so the read is tried first. A
        // property that needs arguments ends up as a function as well.
        duk_ret_t r = InvokeAndPush(ctx, d, id, DISPATCH_PROPERTYGET, 0, 0, -1, &method);
        if (!method)
            return r;
        // Not a property: a method, called later with its arguments.
        duk_push_c_function(ctx, &JsEngine::CallMethod, DUK_VARARGS);
        // The bare pointer has no reference of its own and relies on the owner entry below.
        duk_push_pointer(ctx, d);
        duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("disp"));
        duk_push_int(ctx, id);
        duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("id"));
        // Keep the object alive as long as the method value.
        duk_dup(ctx, 0);
        duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("owner"));
        return 1;
    }
    // set (target, key, value, receiver)
    static duk_ret_t TrapSet(duk_context* ctx)
    {
        IDispatch* d = DispOfTarget(ctx, 0);
        DISPID id = DISPID_UNKNOWN;
        if (!d || !MemberId(ctx, d, 1, &id))
            return duk_error(ctx, DUK_ERR_TYPE_ERROR, "Object doesn't support this property or method");
        JsEngine* e = EngineOf(ctx);
        // COM objects are assigned by reference and all other values, script objects included, by
        // value. For a value off the heap the pointer is null, which is not in the map.
        bool isObject = e->m_proxies.count(duk_get_heapptr(ctx, 2)) != 0;
        InvokeAndPush(ctx, d, id, isObject ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, 0, 0, 2);
        // The set trap has to answer true, or strict mode code gets a TypeError.
        duk_push_true(ctx);
        return 1;
    }
    // apply (target, this, args): calling the object calls its default member.
    static duk_ret_t TrapApply(duk_context* ctx)
    {
        IDispatch* d = DispOfTarget(ctx, 0);
        if (!d)
            return 0;
        duk_size_t n = duk_get_length(ctx, 2);
        // The arguments arrive as one array and are spread out above the trap's three parameters,
        // so first is 3.
        duk_idx_t first = duk_get_top(ctx);
        for (duk_size_t i = 0; i < n; ++i)
            duk_get_prop_index(ctx, 2, duk_uarridx_t(i));
        // Both flags are given because the default member may be a method or a property with
        // parameters.
        return InvokeAndPush(ctx, d, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, first, duk_idx_t(n), -1);
    }
    static duk_ret_t TrapHas(duk_context* ctx)
    {
        IDispatch* d = DispOfTarget(ctx, 0);
        DISPID id = DISPID_UNKNOWN;
        duk_push_boolean(ctx, d && MemberId(ctx, d, 1, &id));
        return 1;
    }

    // ---- script objects seen from outside ----
    IDispatch* ObjectDispatch(duk_context* ctx, duk_idx_t idx);

    static void FatalHandler(void*, const char* msg)
    {
        // Duktape does not allow its fatal handler to return, so the process ends here.
        std::fprintf(stderr, "JScript engine: fatal error: %s\n", msg ? msg : "");
        std::abort();
    }

private:
    ~JsEngine() override
    {
        // The host may still hold the dispatch, so it is cut off before the heap goes. The heap is
        // destroyed in the body, while m_proxies still exists for the finalizers.
        DropDispatch();
        DestroyHeap();
    }

    void CreateHeap()
    {
        m_ctx = duk_create_heap(nullptr, nullptr, nullptr, nullptr, &JsEngine::FatalHandler);
        duk_push_global_stash(m_ctx);
        duk_push_pointer(m_ctx, this);
        duk_put_prop_string(m_ctx, -2, "engine");
        duk_pop(m_ctx);
        // A new heap has none of the globals, so DefineItems has to set them all again.
        m_itemsDefined.clear();
    }
    void DestroyHeap()
    {
        if (!m_ctx)
            return;
        duk_destroy_heap(m_ctx); // runs the finalizers: every proxy releases its object
        // ObjectDisp tests for this null before it touches the heap.
        m_ctx = nullptr;
        m_proxies.clear();
        m_stashed.clear();
    }

    const char16_t* LanguageName() const override { return u"JScript"; }

    void DefineItems()
    {
        // Called before each unit, so items added since the last one become visible to it.
        const auto& items = Items();
        if (m_itemsDefined.size() < items.size())
            m_itemsDefined.resize(items.size(), false);
        for (size_t i = 0; i < items.size(); ++i) {
            if (m_itemsDefined[i] || !(items[i].flags & SCRIPTITEM_ISVISIBLE))
                continue;
            IDispatch* d = ItemObject(i);
            // The item stays unmarked, so it is asked for again before the next unit.
            if (!d)
                continue;
            m_itemsDefined[i] = true;
            duk_push_global_object(m_ctx);
            PushString(m_ctx, items[i].name);
            PushDispatch(m_ctx, d);
            duk_put_prop(m_ctx, -3);
            duk_pop(m_ctx);
        }
    }

    HRESULT ReportJsError(duk_context* ctx, const std::u16string& code, ULONG startLine, DWORD_PTR context,
                          bool compile, EXCEPINFO* pexcepinfo)
    {
        // The error value stays on the stack for the caller to pop.
        ErrorRecord r;
        r.context = context;
        std::u16string name, message;
        int line = 0;
        if (duk_is_error(ctx, -1)) {
            duk_get_prop_string(ctx, -1, "name");
            name = GetString(ctx, -1);
            duk_pop(ctx);
            duk_get_prop_string(ctx, -1, "message");
            message = GetString(ctx, -1);
            duk_pop(ctx);
            duk_get_prop_string(ctx, -1, "lineNumber");
            line = duk_get_int(ctx, -1);
            duk_pop(ctx);
        } else {
            // A script can throw any value; it is reported by its text, on the first line.
            message = GetString(ctx, -1);
        }
        // A compile failure is 1002 whatever the error's name, which ScriptScode turns into
        // 0x800A03EA. Names not listed give 5022.
        int number = compile || name == u"SyntaxError" ? 1002 : name == u"TypeError" ? 5007
                   : name == u"ReferenceError" ? 5009 : name == u"RangeError" ? 5029 : 5022;
        r.scode = ScriptScode(number);
        r.source = compile ? u"JScript compilation error" : u"JScript runtime error";
        r.description = message.empty() ? name : message;
        int line0 = line > 0 ? line - 1 : 0;
        r.line = startLine + ULONG(line0);
        // Walks to the start of the failing line. In "a\nb" with line0 1, b becomes 2 and the text
        // is "b". Past the last line b exceeds the size, and the line text stays empty.
        size_t b = 0;
        for (int i = 0; i < line0 && b <= code.size(); ++i) {
            size_t e = code.find(u'\n', b);
            b = e == std::u16string::npos ? code.size() + 1 : e + 1;
        }
        if (b <= code.size()) {
            size_t e = code.find_first_of(u"\r\n", b);
            r.lineText = code.substr(b, e == std::u16string::npos ? std::u16string::npos : e - b);
        }
        return ReportError(r, pexcepinfo);
    }

    // Keeps the source text beside the compiled function, because a runtime error has to quote the
    // failing line.
    struct Unit {
        std::u16string code;
        ULONG startLine;
        DWORD_PTR context;
        bool expression;
        std::string key; // the compiled function in the stash
    };

    HRESULT RunUnit(Unit& u, VARIANT* result, EXCEPINFO* pexcepinfo)
    {
        // Done at the run and not at the parse, so a pending unit sees items added after it was
        // parsed.
        DefineItems();
        duk_push_global_stash(m_ctx);
        duk_get_prop_string(m_ctx, -1, u.key.c_str());
        // Taking the function out of the stash lets it be collected after the run; a unit
        // therefore runs once.
        duk_del_prop_string(m_ctx, -2, u.key.c_str());
        duk_remove(m_ctx, -2);
        if (duk_pcall(m_ctx, 0) != DUK_EXEC_SUCCESS) {
            HRESULT hr = ReportJsError(m_ctx, u.code, u.startLine, u.context, false, pexcepinfo);
            duk_pop(m_ctx);
            return hr;
        }
        // Statements leave the caller's result as it was. For an expression the VARIANT is
        // overwritten without being cleared.
        if (result && u.expression) {
            Var v = ToVariant(m_ctx, -1);
            *result = v.Detach();
        }
        duk_pop(m_ctx);
        return S_OK;
    }

    HRESULT DoParse(std::u16string_view code, DWORD_PTR context, ULONG startLine, DWORD flags, VARIANT* result,
                    EXCEPINFO* pexcepinfo) override
    {
        Unit u{std::u16string(code), startLine, context, (flags & SCRIPTTEXT_ISEXPRESSION) != 0,
               "unit" + std::to_string(m_nextUnit++)};
        std::string src = ToCesu(code);
        // The file name for the compiler, which removes it and leaves the function or the error
        // object in its place.
        duk_push_string(m_ctx, "script");
        // The eval flag makes the function return the expression's value, which RunUnit hands out.
        if (duk_pcompile_lstring_filename(m_ctx, u.expression ? DUK_COMPILE_EVAL : 0, src.data(), src.size()) != 0) {
            HRESULT hr = ReportJsError(m_ctx, u.code, startLine, context, true, pexcepinfo);
            duk_pop(m_ctx);
            return hr;
        }
        duk_push_global_stash(m_ctx);
        // Puts the function above the stash, as the store needs it: [function stash] becomes
        // [stash function].
        duk_swap_top(m_ctx, -2);
        duk_put_prop_string(m_ctx, -2, u.key.c_str());
        duk_pop(m_ctx);
        if (Started())
            return RunUnit(u, result, pexcepinfo);
        // A unit that waits for the start has its result dropped, since DoStart passes none on.
        m_pending.push_back(std::move(u));
        return S_OK;
    }

    void DoStart() override
    {
        // Emptied by a swap first, so that a parse made while these units run cannot change the
        // vector being walked. A unit that fails is reported and the next one still runs.
        std::vector<Unit> pending;
        pending.swap(m_pending);
        for (auto& u : pending)
            RunUnit(u, nullptr, nullptr);
    }

    HRESULT DoGetScriptDispatch(IDispatch** ppdisp) override
    {
        // Made on first request and then shared. The engine keeps one reference and each caller
        // gets another.
        if (!m_dispatch)
            m_dispatch = new ScriptDispatch(this);
        m_dispatch->AddRef();
        *ppdisp = m_dispatch;
        return S_OK;
    }

    void DropDispatch()
    {
        if (m_dispatch) {
            m_dispatch->Detach();
            m_dispatch->Release();
            m_dispatch = nullptr;
        }
    }

    void DoReset() override
    {
        // The old dispatch is cut off before the names and the heap it relies on. Ids given out
        // earlier end with it, as numbering starts again at 1.
        DropDispatch();
        m_pending.clear();
        m_names.clear();
        DestroyHeap();
        CreateHeap();
    }

    // ---- the global scope from outside ----
    HRESULT GetDispId(const std::u16string& name, DISPID* id) override
    {
        duk_push_global_object(m_ctx);
        PushString(m_ctx, name);
        // Removes the name it tested, so one pop is left. A name gets an id just when the global
        // exists at this moment.
        bool has = duk_has_prop(m_ctx, -2);
        duk_pop(m_ctx);
        if (!has) {
            *id = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        // An id is the place in m_names plus one, which keeps 0 (DISPID_VALUE) free. The first
        // name gets 1, the second 2, and asking for the first again gives 1.
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name) {
                *id = DISPID(i + 1);
                return S_OK;
            }
        }
        m_names.push_back(name);
        *id = DISPID(m_names.size());
        return S_OK;
    }

    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* pexcepinfo) override
    {
        // Refuses DISPID_VALUE too: the global scope has no default member.
        if (id < 1 || size_t(id) > m_names.size())
            return DISP_E_MEMBERNOTFOUND;
        duk_push_global_object(m_ctx);
        return InvokeOn(-1, m_names[size_t(id - 1)], flags, params, result, pexcepinfo, true);
    }

public:
    // Reads, writes or calls a member of the object at idx (popped afterwards).
    HRESULT InvokeOn(duk_idx_t idx, const std::u16string& name, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* pexcepinfo, bool global)
    {
        duk_context* ctx = m_ctx;
        // The object must be on top of the stack, because the exits pop it from there. An empty
        // name stands for the object itself.
        idx = duk_normalize_index(ctx, idx);
        UINT argc = params ? params->cArgs : 0;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (argc < 1) {
                duk_pop(ctx);
                return DISP_E_BADPARAMCOUNT;
            }
            if (!name.empty())
                PushString(ctx, name);
            // In a write the first slot of rgvarg holds the new value.
            PushVariant(ctx, params->rgvarg[0]);
            if (!name.empty())
                duk_put_prop(ctx, idx);
            else
                duk_pop(ctx);
            duk_pop(ctx);
            return S_OK;
        }
        if (!name.empty()) {
            PushString(ctx, name);
            duk_get_prop(ctx, idx);
        } else {
            duk_dup(ctx, idx);
        }
        // Hosts often pass the method and property flags together: a function is then called and
        // anything else is read. With the method flag alone, a member that is no function counts
        // as not found.
        if ((flags & DISPATCH_METHOD) && duk_is_function(ctx, -1)) {
            // The stack is [object function this arguments]; the call leaves [object result] or
            // [object error], so two pops clear it either way.
            duk_dup(ctx, idx); // this
            // The host's arguments come last first: f(1, 2) arrives as {2, 1}.
            for (UINT i = 0; i < argc; ++i)
                PushVariant(ctx, params->rgvarg[argc - 1 - i]);
            EnterScript();
            // A protected call returns here even after an error, so LeaveScript always matches
            // EnterScript.
            duk_int_t rc = duk_pcall_method(ctx, duk_idx_t(argc));
            LeaveScript();
            if (rc != DUK_EXEC_SUCCESS) {
                // The source text is not at hand, so the record has a line number counted from the
                // start of the unit and no line text.
                HRESULT hr = ReportJsError(ctx, {}, 0, 0, false, pexcepinfo);
                duk_pop_2(ctx);
                // A global answers what ReportError gave, SCRIPT_E_REPORTED when the site took the
                // error. A script object answers DISP_E_EXCEPTION in both cases.
                return global ? hr : DISP_E_EXCEPTION;
            }
        } else if (!(flags & DISPATCH_PROPERTYGET)) {
            duk_pop_2(ctx);
            return DISP_E_MEMBERNOTFOUND;
        }
        if (result) {
            Var v = ToVariant(ctx, -1);
            *result = v.Detach();
        }
        duk_pop_2(ctx);
        return S_OK;
    }

    duk_context* Ctx() { return m_ctx; }
    // Keyed by the proxy's heap address, which stays the same for as long as the proxy lives.
    std::unordered_map<void*, IDispatch*> m_proxies;
    std::unordered_map<int, int> m_stashed;
    // Not reset with the heap, so an ObjectDisp from before a reset finds nothing under its key
    // rather than a newer object.
    int m_nextStash = 0;

private:
    duk_context* m_ctx = nullptr;
    std::vector<Unit> m_pending;
    // Runs parallel to Items().
    std::vector<bool> m_itemsDefined;
    std::vector<std::u16string> m_names;
    ScriptDispatch* m_dispatch = nullptr;
    unsigned m_nextUnit = 0;
};

// A script object (a function handed to the host as an event handler, an object literal):
// member reads, writes and calls; calling it (DISPID_VALUE) calls the function.
class ObjectDisp final : public IDispatch, private ScriptDispatch::Target {
public:
    // The COM methods pass through m_disp, which calls back into the private Target methods below.
    // The engine reference keeps the engine alive for as long as the host holds this object.
    ObjectDisp(JsEngine* engine, int key) : m_engine(engine), m_key(key), m_disp(new ScriptDispatch(this))
    {
        m_engine->AddRef();
    }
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
    STDMETHODIMP GetTypeInfoCount(UINT* p) override { return m_disp->GetTypeInfoCount(p); }
    STDMETHODIMP GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override { return m_disp->GetTypeInfo(i, l, pp); }
    STDMETHODIMP GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* ids) override
    {
        return m_disp->GetIDsOfNames(r, n, c, l, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* res, EXCEPINFO* e, UINT* a) override
    {
        return m_disp->Invoke(id, r, l, f, p, res, e, a);
    }

private:
    ~ObjectDisp()
    {
        m_disp->Detach();
        m_disp->Release();
        if (duk_context* ctx = m_engine->Ctx()) {
            duk_push_global_stash(ctx);
            // Removing the entry lets the script object be collected.
            duk_del_prop_string(ctx, -1, Key().c_str());
            duk_pop(ctx);
        }
        // Comes last because it may destroy the engine, whose heap was used just above.
        m_engine->Release();
    }
    std::string Key() const { return "obj" + std::to_string(m_key); }
    // Leaves the script object on the stack only when it answers true. After a reset the key is
    // missing from the new heap, and calls then answer E_UNEXPECTED.
    bool Push()
    {
        duk_context* ctx = m_engine->Ctx();
        if (!ctx)
            return false;
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, Key().c_str());
        duk_remove(ctx, -2);
        if (duk_is_undefined(ctx, -1)) {
            duk_pop(ctx);
            return false;
        }
        return true;
    }
    HRESULT GetDispId(const std::u16string& name, DISPID* id) override
    {
        // Unlike the engine's version, this gives any name an id without looking it up. A member
        // that does not exist reads as undefined, and one added later works under the same id.
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) {
                *id = DISPID(i + 1);
                return S_OK;
            }
        m_names.push_back(name);
        *id = DISPID(m_names.size());
        return S_OK;
    }
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* pexcepinfo) override
    {
        if (!Push())
            return E_UNEXPECTED;
        // The empty name makes InvokeOn act on the object itself, which is how the host calls a
        // handler function.
        if (id == DISPID_VALUE)
            return m_engine->InvokeOn(-1, {}, flags, params, result, pexcepinfo, false);
        if (id < 1 || size_t(id) > m_names.size()) {
            // InvokeOn, which would pop the object, is not reached on this path.
            duk_pop(m_engine->Ctx());
            return DISP_E_MEMBERNOTFOUND;
        }
        return m_engine->InvokeOn(-1, m_names[size_t(id - 1)], flags, params, result, pexcepinfo, false);
    }

    JsEngine* m_engine;
    int m_key;
    ScriptDispatch* m_disp;
    ULONG m_refs = 1;
    std::vector<std::u16string> m_names;
};

IDispatch* JsEngine::ObjectDispatch(duk_context* ctx, duk_idx_t idx)
{
    // Each hand-out gets a new key and a new wrapper, so the same script object passed twice looks
    // like two COM objects to the host.
    int key = m_nextStash++;
    duk_push_global_stash(ctx);
    duk_dup(ctx, idx);
    duk_put_prop_string(ctx, -2, ("obj" + std::to_string(key)).c_str());
    duk_pop(ctx);
    return new ObjectDisp(this, key);
}

} // namespace

IActiveScript* CreateJsEngine() { return new JsEngine(); }

} // namespace qvscript
