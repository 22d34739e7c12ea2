// Automation of CCmdTarget: dispatch maps, interface maps, connection maps and the errors that
// reach automation clients.
#include "platform/mfc/Dispatch.h"

#include "platform/com/ComImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct IPinger : IUnknown {
    STDMETHOD(Ping)(LONG* count) PURE;
};
QV_DECLARE_INTERFACE_IID(IPinger, "1b2c3d4e-0000-4000-8000-000000000001");
// Identifies the events only; there is no C++ interface behind it, and Sink answers it with its
// IDispatch.
inline constexpr IID IID_ITestEvents = qvcom::ParseGuidLiteral("1b2c3d4e-0000-4000-8000-000000000002");

namespace {

// Test object that lives on the heap and is ended by its reference count: new leaves the creator
// one reference, and ExternalRelease gives it up. Clients reach its members by name or id through
// the dispatch map below.
class CAutoThing : public CCmdTarget {
public:
    CAutoThing()
    {
        EnableAutomation();
        EnableConnections();
    }
    ~CAutoThing() override { ++destroyed; }
    // Not reset between tests, so it keeps counting; the interface map test therefore compares
    // with a value read shortly before the last releases.
    static int destroyed;

    LONG m_count = 3;
    CString m_label{u"start"};
    BOOL m_flag = FALSE;
    int notified = 0;
    short m_width = 1;
    CString items[3] = {u"a", u"b", u"c"};

    LONG Add(LONG a, LONG b) { return a + b; }
    BSTR Echo(LPCTSTR text) { return SysAllocString(text); }
    // Picks the kind of failure: 1 a dispatch exception with code and text, 2 out of memory,
    // anything else an OLE exception. No else is needed because the throwing calls do not return.
    void Throw(LONG how)
    {
        if (how == 1)
            AfxThrowOleDispatchException(5, u"bad thing");
        if (how == 2)
            AfxThrowMemoryException();
        AfxThrowOleException(E_ACCESSDENIED);
    }
    VARIANT Pass(const VARIANT& v)
    {
        VARIANT r;
        VariantInit(&r);
        // A deep copy, because Call clears the arguments after Invoke; a result sharing the BSTR
        // of v would then point to freed memory.
        VariantCopy(&r, &v);
        return r;
    }
    void Negate(LONG* p) { *p = -*p; }
    void OnFlagChanged() { ++notified; }
    // Getter of both Width and ReadOnly, which is why ReadOnly reads 7 once Width has been set to
    // 7.
    short GetWidth() { return m_width; }
    void SetWidth(short w) { m_width = w; }
    BSTR GetItem(LONG i) { return items[i].AllocSysString(); }
    void SetItem(LONG i, LPCTSTR v) { items[i] = v; }

    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_CONNECTION_MAP()
public:
    // Declares a nested object with its own vtable inside CAutoThing. Its methods run with this
    // set to the part, and METHOD_PROLOGUE recovers the enclosing object as pThis.
    BEGIN_INTERFACE_PART(Pinger, IPinger)
        STDMETHOD(Ping)(LONG* count) override;
    END_INTERFACE_PART(Pinger)

    BEGIN_CONNECTION_PART(CAutoThing, Events)
        CONNECTION_IID(IID_ITestEvents)
    END_CONNECTION_PART(Events)
};

int CAutoThing::destroyed = 0;

// Entries without an id of their own are numbered from 1 by position, Add being 1 and Count 6, so
// putting a new one before them shifts the ids that clients may hold. Label has the fixed id -702.
BEGIN_DISPATCH_MAP(CAutoThing, CCmdTarget)
    DISP_FUNCTION(CAutoThing, "Add", Add, VT_I4, VTS_I4 VTS_I4)
    DISP_FUNCTION(CAutoThing, "Echo", Echo, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CAutoThing, "Throw", Throw, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CAutoThing, "Pass", Pass, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CAutoThing, "Negate", Negate, VT_EMPTY, VTS_PI4)
    DISP_PROPERTY(CAutoThing, "Count", m_count, VT_I4)
    DISP_PROPERTY_ID(CAutoThing, "Label", -702, m_label, VT_BSTR)
    DISP_PROPERTY_NOTIFY(CAutoThing, "Flag", m_flag, OnFlagChanged, VT_BOOL)
    DISP_PROPERTY_EX(CAutoThing, "Width", GetWidth, SetWidth, VT_I2)
    DISP_PROPERTY_EX(CAutoThing, "ReadOnly", GetWidth, SetNotSupported, VT_I2)
    DISP_PROPERTY_PARAM(CAutoThing, "Item", GetItem, SetItem, VT_BSTR, VTS_I4)
    DISP_DEFVALUE(CAutoThing, "Item")
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CAutoThing, CCmdTarget)
    INTERFACE_PART(CAutoThing, IID_IPinger, Pinger)
END_INTERFACE_MAP()

BEGIN_CONNECTION_MAP(CAutoThing, CCmdTarget)
    CONNECTION_PART(CAutoThing, IID_ITestEvents, Events)
END_CONNECTION_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CAutoThing, Pinger)

STDMETHODIMP CAutoThing::XPinger::Ping(LONG* count)
{
    METHOD_PROLOGUE(CAutoThing, Pinger)
    *count = pThis->m_count;
    return S_OK;
}

VARIANT V(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

// Allocates a BSTR that the receiver must free; Call does so for the arguments it is given.
VARIANT S(const char16_t* s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}

DISPID Id(IDispatch* d, const char16_t* name)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << std::string(name, name + 4);
    return id;
}

// Invokes a member with arguments written in their natural order and takes over what they own. The
// result in r stays with the caller, who clears it when it holds a string.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* r, EXCEPINFO* e = nullptr)
{
    // DISPPARAMS holds arguments last first. For Item the list {1, B} becomes {B, 1}, which also
    // puts the new value at index 0, where the one named argument, DISPID_PROPERTYPUT, applies to
    // it.
    std::vector<VARIANT> rev(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{rev.data(), nullptr, UINT(rev.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        dp.rgdispidNamedArgs = &put;
        dp.cNamedArgs = 1;
    }
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &dp, r, e, nullptr);
    // rev is a bitwise copy of args, so only one of the two may be cleared. By-reference values
    // stay out, as they point to storage of the caller.
    for (VARIANT& v : rev)
        if (!(v.vt & VT_BYREF))
            VariantClear(&v);
    return hr;
}

} // namespace

TEST(DispatchMap, MembersGetIdsByPositionOrTheirOwn)
{
    auto* t = new CAutoThing;
    // FALSE asks for the pointer without adding a reference, so the single ExternalRelease at the
    // end destroys the object.
    IDispatch* d = t->GetIDispatch(FALSE);
    ASSERT_TRUE(d);
    EXPECT_EQ(CCmdTarget::FromIDispatch(d), t);
    EXPECT_EQ(Id(d, u"add"), 1);
    EXPECT_EQ(Id(d, u"Count"), 6);
    EXPECT_EQ(Id(d, u"LABEL"), -702);
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Nothing")};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    t->ExternalRelease();
    EXPECT_EQ(CAutoThing::destroyed, 1);
}

TEST(DispatchMap, InvokesMethodsAndProperties)
{
    auto* t = new CAutoThing;
    IDispatch* d = t->GetIDispatch(FALSE);
    VARIANT r;
    VariantInit(&r);
    // The string 40 is converted to the declared VT_I4 before the call, so 2 + 40 gives 42.
    EXPECT_EQ(Call(d, Id(d, u"Add"), DISPATCH_METHOD, {V(2), S(u"40")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 42);
    EXPECT_EQ(Call(d, Id(d, u"Echo"), DISPATCH_METHOD, {S(u"hello")}, &r), S_OK);
    EXPECT_EQ(std::u16string(r.bstrVal), u"hello");
    VariantClear(&r);
    EXPECT_EQ(Call(d, Id(d, u"Pass"), DISPATCH_METHOD, {S(u"v")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BSTR);
    VariantClear(&r);
    LONG x = 9;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &x;
    EXPECT_EQ(Call(d, Id(d, u"Negate"), DISPATCH_METHOD, {ref}, nullptr), S_OK);
    EXPECT_EQ(x, -9);
    // A plain value cannot stand in for VTS_PI4: there is no variable to write the result to.
    EXPECT_EQ(Call(d, Id(d, u"Negate"), DISPATCH_METHOD, {V(1)}, nullptr), DISP_E_TYPEMISMATCH);

    EXPECT_EQ(Call(d, Id(d, u"Count"), DISPATCH_PROPERTYPUT, {S(u"12")}, nullptr), S_OK);
    EXPECT_EQ(t->m_count, 12);
    EXPECT_EQ(Call(d, -702, DISPATCH_PROPERTYPUT, {S(u"new")}, nullptr), S_OK);
    EXPECT_EQ(t->m_label, u"new");
    EXPECT_EQ(Call(d, -702, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(std::u16string(r.bstrVal), u"new");
    VariantClear(&r);
    EXPECT_EQ(Call(d, Id(d, u"Flag"), DISPATCH_PROPERTYPUT, {V(1)}, nullptr), S_OK);
    EXPECT_TRUE(t->m_flag);
    EXPECT_EQ(t->notified, 1);
    EXPECT_EQ(Call(d, Id(d, u"Flag"), DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    // The member is a BOOL set from 1, but the client gets VARIANT_TRUE, which is -1.
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(d, Id(d, u"Width"), DISPATCH_PROPERTYPUT, {V(7)}, nullptr), S_OK);
    EXPECT_EQ(t->m_width, 7);
    EXPECT_EQ(Call(d, Id(d, u"ReadOnly"), DISPATCH_PROPERTYPUT, {V(7)}, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(d, Id(d, u"ReadOnly"), DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.iVal, 7);

    // Indexed property, also as the default member.
    EXPECT_EQ(Call(d, Id(d, u"Item"), DISPATCH_PROPERTYPUT, {V(1), S(u"B")}, nullptr), S_OK);
    EXPECT_EQ(t->items[1], u"B");
    EXPECT_EQ(Call(d, DISPID_VALUE, DISPATCH_PROPERTYGET, {V(1)}, &r), S_OK);
    EXPECT_EQ(std::u16string(r.bstrVal), u"B");
    VariantClear(&r);

    EXPECT_EQ(Call(d, Id(d, u"Add"), DISPATCH_METHOD, {V(1)}, &r), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(Call(d, Id(d, u"Add"), DISPATCH_METHOD, {V(1), V(2), V(3)}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(d, 999, DISPATCH_METHOD, {}, &r), DISP_E_MEMBERNOTFOUND);
    t->ExternalRelease();
}

TEST(DispatchMap, ExceptionsBecomeErrorsForTheClient)
{
    auto* t = new CAutoThing;
    IDispatch* d = t->GetIDispatch(FALSE);
    DISPID id = Id(d, u"Throw");
    EXCEPINFO e{};
    EXPECT_EQ(Call(d, id, DISPATCH_METHOD, {V(1)}, nullptr, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.wCode, 5);
    EXPECT_EQ(std::u16string(e.bstrDescription), u"bad thing");
    SysFreeString(e.bstrDescription);
    EXPECT_EQ(Call(d, id, DISPATCH_METHOD, {V(2)}, nullptr, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, E_OUTOFMEMORY);
    SysFreeString(e.bstrDescription);
    // An OLE exception returns its own HRESULT from Invoke, while the two cases above return
    // DISP_E_EXCEPTION and put the details in e.
    EXPECT_EQ(Call(d, id, DISPATCH_METHOD, {V(3)}, nullptr, &e), E_ACCESSDENIED);
    t->ExternalRelease();
}

namespace {

class Sink final : public qvcom::ComImpl<IDispatch> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The connection point is declared with this IID, so the sink has to answer it; the
        // pointer handed out carries a reference of its own.
        if (riid == IID_ITestEvents) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return qvcom::ComImpl<IDispatch>::QueryInterface(riid, ppv);
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
};

} // namespace

TEST(InterfaceMap, PartsAndConnectionPointsShareTheObjectsCount)
{
    auto* t = new CAutoThing;
    IUnknown* unk = nullptr;
    ASSERT_EQ(HRESULT(t->ExternalQueryInterface(&IID_IUnknown, reinterpret_cast<void**>(&unk))), S_OK);
    IPinger* pinger = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IPinger, reinterpret_cast<void**>(&pinger)), S_OK);
    LONG count = 0;
    pinger->Ping(&count);
    EXPECT_EQ(count, 3);
    IUnknown* again = nullptr;
    pinger->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
    EXPECT_EQ(again, unk); // one identity
    again->Release();
    // One reference each for the creator, unk and pinger. The part adds to the object's count and
    // keeps none of its own, or this would be 2.
    EXPECT_EQ(t->m_dwRef, 3);

    IConnectionPointContainer* cpc = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
    IConnectionPoint* cp = nullptr;
    ASSERT_EQ(cpc->FindConnectionPoint(IID_ITestEvents, &cp), S_OK);
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IPinger, &cp), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(IID_ITestEvents, &cp), S_OK);
    auto* sink = new Sink;
    DWORD cookie = 0;
    ASSERT_EQ(cp->Advise(sink, &cookie), S_OK);
    EXPECT_EQ(t->m_xEvents.GetConnectionCount(), 1);
    POSITION pos = t->m_xEvents.GetStartPosition();
    EXPECT_EQ(t->m_xEvents.GetNextConnection(pos), static_cast<IUnknown*>(static_cast<IDispatch*>(sink)));
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(cp->Unadvise(cookie), S_OK);
    EXPECT_EQ(cp->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    sink->Release();
    // Two successful FindConnectionPoint calls for the events each gave a reference, hence two
    // releases.
    cp->Release();
    cp->Release();
    cpc->Release();
    pinger->Release();
    int before = CAutoThing::destroyed;
    unk->Release();
    EXPECT_EQ(CAutoThing::destroyed, before);
    t->ExternalRelease(); // the creator's reference
    EXPECT_EQ(CAutoThing::destroyed, before + 1);
}
