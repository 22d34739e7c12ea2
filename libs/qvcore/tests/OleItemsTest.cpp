// Control items and rectangle items against a control double registered in this process:
// geometry per aspect, properties by dispatch id, events and property notices, ambient
// requests, hit tests, extent updates, handles, copies and the content's references.
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/oleitems/QVControlEventList.h"
#include "platform/com/OleCtl.h"
#include "platform/com/OleFont.h"
#include "platform/com/TypeLib.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/com/ObjBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

#undef TranslateAccelerator
#undef GetClassInfo

namespace {

// Shared by the factory registration, GetUserClassID, GetClassID and the control list test, which
// spells the same id as text in the registry.
const CLSID kControlClsid = qvcom::ParseGuidLiteral("6b1d3e50-2a3b-4c5d-9e6f-102030405060");
const IID kEventsIid = qvcom::ParseGuidLiteral("6b1d3e51-2a3b-4c5d-9e6f-102030405060");

// Holds one reference while set. Null makes GetClassInfo answer E_NOTIMPL, so the item gets no
// event catalogue. The catalogue test sets it just around one CreateOleObject call and puts it
// back to null, so that controls made later are not affected.
ITypeInfo* g_classInfo = nullptr; // what the next controls answer as their class information

// A connection point that keeps its sinks by cookie.
class Point final : public IConnectionPoint {
public:
    // The owner is stored without a reference. A point is a member of its control, so both live
    // equally long, and a counted pointer here would keep the control alive for good.
    Point(IUnknown* owner, const IID& iid) : m_owner(owner), m_iid(iid) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // A point has no count of its own. A client that holds a point holds the whole control, which
    // keeps the sink map valid while that client can still call Unadvise.
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* p) override
    {
        *p = m_iid;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    // The sink must answer the exact interface this point stands for, or it is refused. The
    // pointer from QueryInterface is kept with its reference, which Unadvise gives back. Because
    // stored sinks were asked for m_iid, Fire and Notify can cast them without asking again.
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override
    {
        IUnknown* s = nullptr;
        if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&s))))
            return CONNECT_E_CANNOTCONNECT;
        // The counter is raised before use, so the first cookie is 1 and 0 is free to mean "not
        // connected". The tests rely on this when they check that an item's sink cookies are not
        // 0.
        m_sinks[++m_next] = s;
        *cookie = m_next;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override
    {
        auto it = m_sinks.find(cookie);
        if (it == m_sinks.end())
            return CONNECT_E_NOCONNECTION;
        // Gives back the reference Advise took. It has to happen before the erase, which destroys
        // the map entry the iterator points to.
        it->second->Release();
        m_sinks.erase(it);
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
    // Public so that Fire and Notify can walk it and the tests can check that an item's deletion
    // left it empty.
    std::map<DWORD, IUnknown*> m_sinks;

private:
    IUnknown* m_owner;
    IID m_iid;
    DWORD m_next = 0;
};

// The control double: one property (dispatch id 1, a LONG), an event interface, property
// notices, a cached extent and a hit test that answers HIT on the left half only.
class Control final : public IOleObject,
                      public IPersistStreamInit,
                      public IOleControl,
                      public IDispatch,
                      public IConnectionPointContainer,
                      public IProvideClassInfo2,
                      public IViewObjectEx {
public:
    // Starts at 1 for the creator. Factory::CreateInstance gives that reference up after
    // QueryInterface has added the caller's.
    LONG m_refs = 1;
    LONG value = 0;
    SIZEL extent{0, 0};
    // While false, both GetExtent overloads fail, which is how a test plays a server without a
    // size.
    bool hasExtent = false;
    // Counts the hit tests that reach the control, so a test can tell them from those the item
    // answers alone.
    int hitQueries = 0;
    std::vector<DISPID> ambientChanges;
    // The control inherits IUnknown along several bases, so a plain conversion would be ambiguous.
    // IOleObject is the base QueryInterface also uses for IID_IUnknown. A member of the control
    // may take this pointer during construction because the point just stores it.
    Point events{static_cast<IOleObject*>(this), kEventsIid};
    Point notices{static_cast<IOleObject*>(this), IID_IPropertyNotifySink};
    IOleClientSite* site = nullptr;
    // Starts as VT_EMPTY. Invoke fills it with a default font on the first read of id 10, or with
    // a copy of whatever is put there.
    VARIANT font{};
    // Index 0 holds the text for the false state and index 1 the text for the true state.
    std::u16string checkTexts[2];
    // As the field control: its texts and values by dispatch id, its lookup list and input text.
    std::map<DISPID, VARIANT> fieldProps;
    // Each pair keeps the two arguments of LookupListAdd in their declared order.
    std::vector<std::pair<std::u16string, std::u16string>> lookup;
    std::u16string input;

    // Each interface is its own base subobject with its own address, so every branch needs an
    // explicit cast before the pointer becomes void*. IUnknown must come out the same for every
    // request, because COM compares these pointers to decide whether two objects are one.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        void* p = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            p = static_cast<IOleObject*>(this);
        else if (riid == IID_IPersistStreamInit || riid == IID_IPersist)
            p = static_cast<IPersistStreamInit*>(this);
        else if (riid == IID_IOleControl)
            p = static_cast<IOleControl*>(this);
        else if (riid == IID_IDispatch)
            p = static_cast<IDispatch*>(this);
        else if (riid == IID_IConnectionPointContainer)
            p = static_cast<IConnectionPointContainer*>(this);
        else if (riid == IID_IProvideClassInfo2 || riid == IID_IProvideClassInfo)
            p = static_cast<IProvideClassInfo2*>(this);
        else if (riid == IID_IViewObjectEx || riid == IID_IViewObject2 || riid == IID_IViewObject)
            p = static_cast<IViewObjectEx*>(this);
        *ppv = p;
        if (!p)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is copied first, since m_refs no longer exists once the object has deleted
        // itself.
        LONG n = --m_refs;
        if (n == 0)
            delete this;
        return ULONG(n);
    }
    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* s) override
    {
        // Kept without a reference: the site belongs to the container that holds this control, and
        // counting it would tie the two together in a cycle.
        site = s;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return S_OK; }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* c) override
    {
        *c = kControlClsid;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL* s) override
    {
        if (!hasExtent)
            return E_FAIL;
        *s = extent;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink*, DWORD* c) override
    {
        *c = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* s) override
    {
        *s = OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }
    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* c) override
    {
        *c = kControlClsid;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    // Must read exactly the raw bytes Save writes. Copying an item and reopening a document both
    // carry the value through this pair, so a change to one side needs the same change to the
    // other.
    STDMETHODIMP Load(IStream* s) override
    {
        ULONG got = 0;
        return s->Read(&value, sizeof value, &got);
    }
    STDMETHODIMP Save(IStream* s, BOOL) override { return s->Write(&value, sizeof value, nullptr); }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return S_OK; }
    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* ci) override
    {
        // Writes the flags alone and leaves cb as the caller filled it. The size a test later
        // reads from the item's m_ctlInfo therefore comes from the item.
        ci->dwFlags = CTRLINFO_EATS_RETURN;
        return S_OK;
    }
    STDMETHODIMP OnMnemonic(LPMSG) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID d) override
    {
        // Recorded in order of arrival, so a test can compare the whole sequence.
        ambientChanges.push_back(d);
        return S_OK;
    }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }
    // IDispatch: dispatch id 1 is the value
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Dispatches on the id, with the generic property range after the font, because id 10 lies
    // inside 2 to 19 but needs its own handling. Arguments arrive last first: for
    // SetCheckText(state, text, flag) the state is rgvarg[2], the text rgvarg[1] and the flag
    // rgvarg[0]. Ids without a branch end in DISP_E_MEMBERNOTFOUND, which is what the test with id
    // 99 expects.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        if (id == 10) { // FieldFont
            // A font can be assigned by value or by reference, and both kinds of put store it the
            // same way.
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                VariantClear(&font);
                // VariantCopy adds a reference for an object value, so the stored font outlives
                // the caller's argument. The destructor gives it back.
                VariantCopy(&font, &params->rgvarg[0]);
                return S_OK;
            }
            if (font.vt == VT_EMPTY) { // as the real control, a font from the start
                // A CY counts ten-thousandths, so 100000 is a size of 10 points.
                FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Arial"), {{100000, 0}}, FW_NORMAL,
                              DEFAULT_CHARSET, FALSE, FALSE, FALSE};
                IFontDisp* disp = nullptr;
                if (SUCCEEDED(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&disp)))) {
                    // The reference returned by OleCreateFontIndirect moves into the variant, so
                    // there is no Release here. VariantClear in the destructor or in a later put
                    // does it.
                    font.vt = VT_DISPATCH;
                    font.pdispVal = disp;
                }
            }
            if (result)
                VariantCopy(result, &font);
            return S_OK;
        }
        if (id == 25) { // SetCheckText(state, text, flag)
            // The condition maps any non-zero boolVal to 1. VARIANT_TRUE is -1 and would be a
            // wrong index if used directly.
            checkTexts[params->rgvarg[2].boolVal ? 1 : 0] = params->rgvarg[1].bstrVal;
            return S_OK;
        }
        if (id == 26 && result) { // GetCheckText(state, &flag)
            result->vt = VT_BSTR;
            // A new string that the caller owns and must free, so later changes to checkTexts do
            // not reach it.
            result->bstrVal = SysAllocString(checkTexts[params->rgvarg[1].boolVal ? 1 : 0].c_str());
            return S_OK;
        }
        if ((id >= 2 && id <= 19 && id != 10) || id == DISPID_BACKCOLOR || id == DISPID_FORECOLOR) { // properties
            // The lookup inserts an empty variant for an id not seen before, so reading a property
            // that was never set succeeds and gives VT_EMPTY.
            VARIANT& slot = fieldProps[id];
            if (flags & DISPATCH_PROPERTYPUT) {
                VariantClear(&slot);
                VariantCopy(&slot, &params->rgvarg[0]);
            } else if (result) {
                VariantCopy(result, &slot);
            }
            return S_OK;
        }
        if (id == 21) { // LookupListReset
            lookup.clear();
            return S_OK;
        }
        if (id == 22) { // LookupListAdd(a, b)
            // The first declared argument is rgvarg[1] and the second rgvarg[0], so the pair ends
            // up in declared order: LookupListAdd(a, b) stores {a, b}.
            lookup.emplace_back(params->rgvarg[1].bstrVal, params->rgvarg[0].bstrVal);
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = VARIANT_TRUE;
            }
            return S_OK;
        }
        if (id == 29) { // SendInputText(text, flag)
            // A null BSTR stands for an empty string, but assigning a null pointer to a u16string
            // is undefined, hence the test.
            input = params->rgvarg[1].bstrVal ? params->rgvarg[1].bstrVal : u"";
            return S_OK;
        }
        if (id != 1)
            return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) {
            VARIANT v;
            VariantInit(&v);
            // Accepts any type that converts to a LONG. When the conversion fails, the function
            // leaves before the assignment, so the old value stays and no notice goes out.
            if (FAILED(VariantChangeType(&v, &params->rgvarg[0], 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            value = v.lVal;
            // Sent after the new value is stored, because a sink may read the property back from
            // inside OnChanged. The call is synchronous, so the notice has arrived before the put
            // returns.
            Notify(1);
            return S_OK;
        }
        if (result) {
            result->vt = VT_I4;
            result->lVal = value;
        }
        return S_OK;
    }
    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override
    {
        // Just two interfaces have a point here: the event interface and the property notices. The
        // caller gets a counted pointer, and the count it raises is the control's own.
        Point* p = riid == kEventsIid ? &events : riid == IID_IPropertyNotifySink ? &notices : nullptr;
        *pp = p;
        if (!p)
            return CONNECT_E_NOCONNECTION;
        p->AddRef();
        return S_OK;
    }
    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override
    {
        *ppTI = g_classInfo;
        if (!g_classInfo)
            return E_NOTIMPL;
        // The caller releases what it gets, so each answer needs its own reference besides the one
        // the test holds.
        g_classInfo->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetGUID(DWORD kind, GUID* g) override
    {
        // The default source interface is the single kind answered. An item learns kEventsIid this
        // way even when GetClassInfo has no type information to offer.
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *g = kEventsIid;
        return S_OK;
    }
    // IViewObjectEx
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, void**) override { return E_NOTIMPL; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* s) override
    {
        if (!hasExtent)
            return E_FAIL;
        *s = extent;
        return S_OK;
    }
    STDMETHODIMP GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
    STDMETHODIMP GetViewStatus(DWORD* s) override
    {
        *s = VIEWSTATUS_OPAQUE;
        return S_OK;
    }
    // Splits the bounds at their middle and ignores the vertical position. With bounds from 0 to
    // 100 the middle is 50, so x = 10 is a hit and x = 90 is transparent.
    STDMETHODIMP QueryHitPoint(DWORD, LPCRECT bounds, POINT pt, LONG, DWORD* result) override
    {
        ++hitQueries;
        *result = pt.x < (bounds->left + bounds->right) / 2 ? HITRESULT_HIT : HITRESULT_TRANSPARENT;
        return S_OK;
    }
    STDMETHODIMP QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) override
    {
        return E_NOTIMPL;
    }

    // Fires an event with its arguments (last first, as dispatch passes them): the sink's answer.
    HRESULT Fire(DISPID id, std::vector<VARIANT> args = {})
    {
        HRESULT hr = S_FALSE;
        for (auto& [cookie, sink] : events.m_sinks) {
            // An empty argument list gives a count of 0, so the data pointer is not read then.
            // There are no named arguments.
            DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
            // The cast holds because Advise obtained the pointer for the event interface, and a
            // dispatch event interface is an IDispatch.
            hr = static_cast<IDispatch*>(sink)->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                                        nullptr);
        }
        return hr;
    }
    // Takes the property's dispatch id. The sinks in this map were obtained as
    // IPropertyNotifySink, which makes the cast valid.
    void Notify(DISPID id)
    {
        for (auto& [cookie, sink] : notices.m_sinks)
            static_cast<IPropertyNotifySink*>(sink)->OnChanged(id);
    }

private:
    // Private, so the object can end through Release alone and cannot be put on the stack. The
    // variants own strings and references and need an explicit clear, which VARIANT does not do by
    // itself.
    ~Control()
    {
        VariantClear(&font);
        for (auto& [id, v] : fieldProps)
            VariantClear(&v);
    }
};

// The control made most recently, by whatever route. It holds no reference, so it is usable while
// some item keeps that control alive. Copying an item or reopening a document creates another
// control and moves this pointer to it, which several tests use to reach the new one.
Control* g_lastControl = nullptr;

// Lives as a member of the fixture, not on the heap. The count is therefore constant,
// QueryInterface need not raise it, and nothing here deletes the object.
class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The control is born with one reference and QueryInterface adds the caller's. The Release
    // then drops the first, leaving the caller as sole owner.
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        auto* c = new Control;
        g_lastControl = c;
        HRESULT hr = c->QueryInterface(riid, ppv);
        c->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Records the events that reach the item.
class CEventItem : public CQVOleRectItem {
public:
    CEventItem(COleDocument* doc, CQVOleItem* companion) : CQVOleRectItem(doc, companion) {}
    // Pairs of event kind and dispatch id in order of arrival. Property notices and fired events
    // land in the same list, so their relative order can be checked as well.
    std::vector<std::pair<int, DISPID>> seen;
    // Records first and then lets the base class decide, so watching the events does not change
    // the answer the control gets.
    BOOL OnEvent(AFX_EVENT* e, LCID lcid) override
    {
        seen.push_back({e->m_eventKind, e->m_dispid});
        return CQVOleRectItem::OnEvent(e, lcid);
    }
};

// Gives each test a COM apartment, a registered control class and an empty document. Items are
// created on the heap with this document as their container.
class OleItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must precede the class registration, which needs an initialised apartment. TearDown
        // undoes the steps in reverse.
        OleInitialize(nullptr);
        ASSERT_EQ(CoRegisterClassObject(kControlClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &reg), S_OK);
        doc = new CQVDoc;
        // An MFC document normally deletes itself when it is closed or loses its last view. This
        // one is deleted by TearDown, so that must be off, or a test that removes its view would
        // leave a dangling pointer.
        doc->m_bAutoDelete = FALSE;
    }
    void TearDown() override
    {
        // The document goes first, while COM and the class are still available, because its items
        // may still hold controls that have to be released.
        delete doc;
        CoRevokeClassObject(reg);
        OleUninitialize();
    }
    Factory factory;
    DWORD reg = 0;
    CQVDoc* doc = nullptr;
};

} // namespace

TEST_F(OleItems, ANewItemKeepsItsPlaceAndSizesPerAspect)
{
    auto* item = new CQVOleRectItem(doc, nullptr);
    EXPECT_EQ(item->m_ptPos, CPoint(10, -10));
    EXPECT_EQ(item->GetRect(), CRect(10, 10, 210, 210));
    EXPECT_EQ(item->GetSize(), CSize(0, 0));
    // The first item gets 1, although an empty document answers 0 when asked for a new handle. The
    // reopening test looks its first item up under this number.
    EXPECT_EQ(item->GetHandle(), 1u);
    // The aspect chooses which size SetSize writes. As an icon the size goes to m_sizeActive,
    // while the tests in content aspect see it through GetSize.
    item->SetDrawAspect(DVASPECT_ICON);
    item->SetSize(CSize(30, 40));
    EXPECT_EQ(item->m_sizeActive, CSize(30, 40));
    // The device rectangle follows the content size.
    EXPECT_EQ(item->GetRect(), CRect(10, -10, 10, -10));
    // A point outside is outside without asking anyone.
    EXPECT_EQ(item->HitTest(CPoint(500, 500)), HITRESULT_OUTSIDE);
}

TEST_F(OleItems, ControlsTakePropertiesAndHandTheirEventsOn)
{
    auto* item = new CEventItem(doc, nullptr);
    ASSERT_TRUE(item->CreateOleObject(kControlClsid));
    // Creation is synchronous, so right after it the pointer is this item's control. It has to be
    // fetched before anything else creates one.
    Control* control = g_lastControl;
    EXPECT_TRUE(item->IsControl());
    // GetClassInfo answers E_NOTIMPL in this test, so the interface id can come just from the
    // control's GetGUID.
    EXPECT_EQ(item->m_iidEvents, kEventsIid);
    EXPECT_NE(item->m_dwEventSink, 0u);
    EXPECT_NE(item->m_dwPropNotifySink, 0u);
    EXPECT_EQ(item->m_ctlInfo.cb, 16u);
    EXPECT_EQ(item->m_ctlInfo.dwFlags, DWORD(CTRLINFO_EATS_RETURN));
    EXPECT_EQ(item->m_dwViewStatus, DWORD(VIEWSTATUS_OPAQUE));

    // Reaches Control::Invoke as a property put, which stores 42 and sends a notice for id 1. That
    // notice is the first entry in the recorded list below.
    item->SetProperty(1, VT_I4, 42);
    EXPECT_EQ(control->value, 42);
    LONG got = 0;
    item->GetProperty(1, VT_I4, &got);
    EXPECT_EQ(got, 42);
    // Invoke knows no id 99 and answers DISP_E_MEMBERNOTFOUND. The safe variant reports that as
    // FALSE instead of throwing.
    EXPECT_FALSE(item->SafeSetProperty(99, VT_I4, 1));

    // The rectangle item handles every event.
    EXPECT_EQ(control->Fire(7), S_OK);
    // Exactly two entries: the notice from the put of 42, then event 7. Reading the property and
    // the refused put of id 99 leave no trace.
    EXPECT_EQ(item->seen, (std::vector<std::pair<int, DISPID>>{{AFX_EVENT::propChanged, 1}, {AFX_EVENT::event, 7}}));
    item->OnAmbientPropertyChange(DISPID(-701));
    EXPECT_EQ(control->ambientChanges, std::vector<DISPID>{-701});

    // Deleting disconnects both sinks.
    control->AddRef();
    // The reference just taken keeps the control in memory after the item lets go of it. Without
    // it the two sink maps would be read from a deleted object.
    item->Delete(TRUE);
    EXPECT_TRUE(control->events.m_sinks.empty());
    EXPECT_TRUE(control->notices.m_sinks.empty());
    control->Release();
}

TEST_F(OleItems, APlainControlSiteLeavesEventsUnhandledAndAmbientsToTheDocument)
{
    auto* item = new CQVOleControlItem(doc);
    ASSERT_TRUE(item->CreateNewItem(kControlClsid));
    // Here the plain base class is the site and no override claims the event, so the sink answers
    // that it has no such member. The same event on a rectangle item gives S_OK.
    EXPECT_EQ(g_lastControl->Fire(7), DISP_E_MEMBERNOTFOUND);
    // Ambient requests go to the document's automation object; a document without one
    // answers none.
    auto ask = [](CQVOleControlItem* site) {
        IDispatch* ambient = nullptr;
        // ExternalQueryInterface returns a DWORD. The conversion to HRESULT avoids comparing
        // signed with unsigned values.
        EXPECT_EQ(HRESULT(site->ExternalQueryInterface(&IID_IDispatch, reinterpret_cast<void**>(&ambient))), S_OK);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        // Asks as a control would, with a property get and no arguments. The result's content is
        // not looked at; what counts is whether somebody answered.
        HRESULT hr = ambient->Invoke(DISPID(-709), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        VariantClear(&result);
        ambient->Release();
        return hr;
    };
    EXPECT_EQ(ask(item), S_OK);
    COleDocument plain;
    auto* orphan = new CQVOleControlItem(&plain);
    EXPECT_EQ(ask(orphan), DISP_E_MEMBERNOTFOUND);
    // Deleted by hand while its document, a local of this test, still exists.
    orphan->Delete(TRUE);
    // Hits inside go to the control: its left half is hit, the right half transparent.
    item->SetRect(CRect(0, 0, 100, 50));
    EXPECT_EQ(item->HitTest(CPoint(10, 10)), HITRESULT_HIT);
    EXPECT_EQ(item->HitTest(CPoint(90, 10)), HITRESULT_TRANSPARENT);
    EXPECT_EQ(item->HitTest(CPoint(200, 10)), HITRESULT_OUTSIDE);
    // Of the three hit tests two lie inside the rectangle and reach the control. The point at x =
    // 200 is outside, and the item answers it without a query.
    EXPECT_EQ(g_lastControl->hitQueries, 2);
    item->Delete(TRUE);
}

TEST_F(OleItems, UpdateExtentScalesAUserSizeWithTheServer)
{
    auto* item = new CQVOleRectItem(doc, nullptr);
    ASSERT_TRUE(item->CreateOleObject(kControlClsid));
    Control* control = g_lastControl;
    // No extent: nothing changes.
    EXPECT_FALSE(item->UpdateExtent());
    // No base yet: the size is the extent in hundredths of an inch.
    control->hasExtent = true;
    // Extents are in hundredths of a millimetre, so 2540 is one inch. Divided by 25.4 this extent
    // gives 100 by 50 hundredths of an inch, the size expected below.
    control->extent = SIZEL{2540, 1270};
    EXPECT_TRUE(item->UpdateExtent());
    EXPECT_EQ(item->GetSize(), CSize(100, 50));
    EXPECT_EQ(item->GetBaseSize(), CSize(2540, 1270));
    // The same extent again: nothing changes.
    EXPECT_FALSE(item->UpdateExtent());
    // A size the user doubled doubles again with the server's size.
    item->SetSize(CSize(200, 100));
    // The old extent of 2540 by 1270 is 100 by 50 unscaled, so the size of 200 by 100 means a
    // factor of 2. The new extent is 200 by 100 unscaled, and with the same factor the size
    // becomes 400 by 200.
    control->extent = SIZEL{5080, 2540};
    EXPECT_TRUE(item->UpdateExtent());
    EXPECT_EQ(item->GetSize(), CSize(400, 200));
    // Active in place: only the base follows.
    item->SetItemStateForTesting(COleClientItem::activeUIState);
    control->extent = SIZEL{2540, 2540};
    // Still TRUE, because the base did change, even though the visible size stays at 400 by 200.
    // The return value does not tell the two cases apart.
    EXPECT_TRUE(item->UpdateExtent());
    EXPECT_EQ(item->GetSize(), CSize(400, 200));
    EXPECT_EQ(item->GetBaseSize(), CSize(2540, 2540));
    // The state was forced without a real activation, so it is put back before Delete has to deal
    // with the item.
    item->SetItemStateForTesting(COleClientItem::loadedState);
    item->Delete(TRUE);
}

TEST_F(OleItems, HandlesReferencesAndCopies)
{
    // Nothing is in the document yet, so counting starts at 0.
    EXPECT_EQ(doc->GetNewItemHandle(), 0u);
    EXPECT_EQ(doc->GetItem(1), nullptr);
    // Items with handles 0, 1 and 5 give the next one 6.
    for (DWORD h : {0u, 1u, 5u}) {
        auto* it = new CQVOleRectItem(doc, nullptr);
        // Overwrites the handle the constructor chose, to leave gaps at 2, 3 and 4.
        it->m_dwHandle = h;
    }
    auto* item = new CQVOleRectItem(doc, nullptr);
    // One more than the largest handle in use, 5 + 1. Gaps are not filled, so the handle of a
    // deleted item in the middle is not given out again at once.
    EXPECT_EQ(item->GetHandle(), 6u);
    EXPECT_EQ(doc->GetItem(6), item);
    EXPECT_EQ(doc->GetItem(4), nullptr);

    EXPECT_EQ(item->GetDocumentRefs(), CQVOleRectItem::GetInitDocumentContetntRefs());
    // A fresh item does not count as blank although nothing refers to it yet. It turns blank after
    // a reference was added and the last one given back, which is when ReleaseDocumentRef returns
    // 0.
    EXPECT_FALSE(item->IsBlank());
    item->AddDocumentRef();
    EXPECT_EQ(item->ReleaseDocumentRef(), 0);
    EXPECT_TRUE(item->IsBlank());

    ASSERT_TRUE(item->CreateOleObject(kControlClsid));
    g_lastControl->value = 7;
    item->m_ptPos = CPoint(3, 4);
    item->m_size = CSize(50, 60);
    item->m_sizeBase = CSize(500, 600);
    // Creates a second control, so g_lastControl now points to the clone. The check for 7 below
    // reads the clone's value, which started at 0 and can have become 7 through the copied state
    // alone.
    CQVOleRectItem* copy = item->CreateCopyItem(nullptr, nullptr, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetHandle(), 7u);
    EXPECT_EQ(copy->m_ptPos, CPoint(3, 4));
    EXPECT_EQ(copy->m_size, CSize(50, 60));
    EXPECT_EQ(copy->m_sizeBase, CSize(500, 600));
    // The copy starts with the initial count and does not take over the source's, which has
    // dropped to 0 by now.
    EXPECT_EQ(copy->GetDocumentRefs(), CQVOleRectItem::GetInitDocumentContetntRefs());
    EXPECT_EQ(g_lastControl->value, 7); // the clone read the source's state
    EXPECT_NE(copy->GetObjectUnknown(), item->GetObjectUnknown());
    ASSERT_TRUE(copy->GetOleItem());
    // The copy's inner item must point back to the copy. A link that still led to the source would
    // send the clone's calls to the wrong rectangle.
    EXPECT_EQ(copy->GetOleItem()->GetRectItem(), copy);
    doc->DeleteItem(copy);
    EXPECT_EQ(doc->GetItem(7), nullptr);
}

TEST(ControlEventList, SignatureLinesJoinTheParameterNames)
{
    BSTR two[] = {SysAllocString(u"Changed"), SysAllocString(u"value"), SysAllocString(u"text")};
    // The first string is the event's name and the rest are its parameters; the count covers both.
    // So 3 gives a name and two parameters, 1 gives a name with empty brackets, and 0 gives an
    // empty line.
    EXPECT_EQ(CQVControlEventList::SignatureLine(two, 3), u"Changed (value, text)");
    EXPECT_EQ(CQVControlEventList::SignatureLine(two, 1), u"Changed ()");
    EXPECT_EQ(CQVControlEventList::SignatureLine(two, 0), u"");
    for (BSTR b : two)
        SysFreeString(b);
}

TEST_F(OleItems, TheEventCatalogueLogsSwitchedEventsWithTheirArguments)
{
    // Without class information a control has no catalogue, and its events still count.
    auto* bare = new CQVOleRectItem(doc, nullptr);
    ASSERT_TRUE(bare->CreateOleObject(kControlClsid));
    EXPECT_EQ(bare->GetEventList(), nullptr);
    EXPECT_EQ(g_lastControl->Fire(7), S_OK);

    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLib(std::filesystem::path(QV_CONTROL_TLB).u16string().c_str(), &lib), S_OK);
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kControlClsid, &g_classInfo), S_OK);
    auto* item = new CQVOleRectItem(doc, nullptr);
    // The control hands out its class information while it is being created into the item, so
    // g_classInfo must be set before this call. Afterwards it can be cleared, and the item keeps
    // the list it built.
    ASSERT_TRUE(item->CreateOleObject(kControlClsid));
    g_classInfo->Release();
    g_classInfo = nullptr;
    lib->Release();
    CQVControlEventList* list = item->GetEventList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->m_iidEvents, kEventsIid);
    // Signatures and ids are parallel arrays, and the switches used below follow the same order.
    // Id 7 occurs twice on purpose, to show which of two equal entries decides.
    EXPECT_EQ(list->m_eventSignatures, (std::vector<CString>{u"Clicked ()", u"Changed (value, text)", u"Clicked ()"}));
    EXPECT_EQ(list->m_eventIds, (std::vector<WORD>{7, 8, 7}));

    // The list box class must be registered before a window of that class can be created.
    AfxRegisterControlClasses();
    HWND box = ::CreateWindowExW(0, u"ListBox", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(box);
    auto lines = [box] {
        std::vector<std::u16string> out;
        const int n = int(::SendMessageW(box, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char16_t buf[256] = {};
            ::SendMessageW(box, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    };
    // No box yet: nothing is logged.
    list->m_eventSwitches = {0, 1, 1};
    // The entry for id 8 is switched on, so the missing box is the sole reason that no line is
    // written. The event is still answered with S_OK.
    EXPECT_EQ(g_lastControl->Fire(8), S_OK);
    list->m_hLogList = box;
    VARIANT number, text, bad;
    number.vt = VT_I4;
    number.lVal = 5;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"abc");
    bad.vt = VT_DISPATCH;
    bad.pdispVal = nullptr;
    // Arguments go last first, so {text, number} is read as value = 5 and text = abc, and the line
    // is "Changed (5, abc)".
    g_lastControl->Fire(8, {text, number});
    // A null object cannot be turned into text. Its place stays empty while the separator and the
    // second value remain: "Changed (, abc)".
    g_lastControl->Fire(8, {text, bad}); // the first value does not convert
    g_lastControl->Fire(7);              // the first id 7 is switched off; the later one is not asked
    list->m_eventSwitches = {1, 1, 1};
    // Both entries for id 7 are on now, yet one line is added, because the search stops at the
    // first match.
    g_lastControl->Fire(7);
    EXPECT_EQ(lines(), (std::vector<std::u16string>{u"Changed (5, abc)", u"Changed (, abc)", u"Clicked ()"}));
    // One string served two events. Fire does not take it over, so it is freed once, after its
    // last use.
    SysFreeString(text.bstrVal);
    // A destroyed box logs nothing.
    ::DestroyWindow(box);
    g_lastControl->Fire(7);
}

#include "platform/mfcui/GdiObject.h"

namespace {

// The size is in ten-thousandths of a point: 105000 is 10.5 points. It is set through int64
// because CY is a union and this gives the whole value at once.
CQVOleFont MakeFont(LONGLONG size, const char16_t* name)
{
    FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(name), CY{}, 400, 0, FALSE, FALSE, FALSE};
    desc.cySize.int64 = size;
    IDispatch* disp = nullptr;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
    return CQVOleFont(disp);
}

} // namespace

TEST(OleFont, ConvertsToAndFromLogFontsAt96Dpi)
{
    // 10.5 points round up to 11 whole points: -15 pixels.
    CQVOleFont f = MakeFont(105000, u"A face name that is longer than thirty-one characters");
    LOGFONTW lf{};
    OleFontToLogFont(&lf, &f);
    // 11 points * 96 / 72 = 14.67, rounded to 15 pixels. The minus sign marks a character height,
    // not a cell height.
    EXPECT_EQ(lf.lfHeight, -15);
    // lfFaceName has 32 places including the terminator, so a longer name must be cut to 31
    // characters.
    EXPECT_EQ(std::u16string(lf.lfFaceName).size(), 31u);
    EXPECT_EQ(lf.lfWeight, 400);

    LOGFONTW in{};
    in.lfHeight = -13;
    in.lfWeight = 700;
    in.lfItalic = 1;
    std::u16string face = u"Arial";
    // Copies no terminator. The structure was zeroed, so the character after the name already ends
    // it.
    std::copy(face.begin(), face.end(), in.lfFaceName);
    CQVOleFont g = MakeFont(80000, u"X");
    LogFontToOleFont(&g, &in);
    // 13 pixels * 72 / 96 = 9.75 points, rounded to 10 whole points, which is 100000 as a CY.
    EXPECT_EQ(g.GetSize().int64, 100000);
    EXPECT_EQ(g.GetName(), u"Arial");
    EXPECT_TRUE(g.GetItalic());
    in.lfHeight = 13; // a cell height gives the same size
    LogFontToOleFont(&g, &in);
    EXPECT_EQ(g.GetSize().int64, 100000);
}

TEST_F(OleItems, FieldItemsCreateTheirControlAndPassFonts)
{
    DWORD fieldReg = 0;
    // The same factory also serves the field control's class id, so Create ends up with the
    // double. That is why the double answers the field control's dispatch ids too.
    ASSERT_EQ(CoRegisterClassObject(CQVFieldItem::GetClsid(), &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &fieldReg),
              S_OK);
    auto* field = new CQVFieldItem(doc, nullptr);
    ASSERT_TRUE(field->Create());
    CString off, on;
    // The expected texts come from the same string resources, so the comparison does not depend on
    // the language loaded.
    off.LoadString(23442);
    on.LoadString(23480);
    BOOL flag = FALSE;
    EXPECT_EQ(field->GetCheckText(FALSE, &flag), off);
    EXPECT_EQ(field->GetCheckText(TRUE, &flag), on);
    EXPECT_FALSE(field->DoHideMenu());

    // 50 tenths of a millimetre at 96 dpi: 19 pixels, then 14 whole points.
    CFont gdi;
    LOGFONTW desc{};
    desc.lfHeight = 50;
    desc.lfWeight = 400;
    desc.lfFaceName[0] = u'A';
    ASSERT_TRUE(gdi.CreateFontIndirect(&desc));
    field->SetCFont(&gdi, TRUE);
    CQVOleFont given(field->GetFieldFont());
    // 50 tenths of a millimetre are 5 / 25.4 = 0.197 inch, or 18.9 pixels, rounded to 19. Then 19
    // * 72 / 96 = 14.25 points, rounded to 14.
    EXPECT_EQ(given.GetSize().int64, 140000);
    LOGFONTW back{};
    field->GetLogFont(&back, FALSE);
    // Back again, 14 * 96 / 72 = 18.67 pixels rounds to 19, so here the two roundings cancel out.
    EXPECT_EQ(back.lfHeight, -19);

    CQVOleRectItem* copy = field->CreateCopyItem(nullptr, nullptr, nullptr);
    ASSERT_TRUE(copy);
    // The call goes through the base type's pointer, so the cast shows that a field copies itself
    // as a field and not as a plain rectangle item.
    EXPECT_NE(dynamic_cast<CQVFieldItem*>(copy), nullptr);
    // This test made the registration itself; the fixture's TearDown revokes just its own.
    CoRevokeClassObject(fieldReg);
}

#include "platform/win/Path.h"

#include <filesystem>
#include <fstream>

TEST_F(OleItems, ADocumentWithItemsSavesAndReopensWithTheSameRecords)
{
    auto* rect = new CQVOleRectItem(doc, nullptr);
    ASSERT_TRUE(rect->CreateOleObject(kControlClsid));
    g_lastControl->value = 1234;
    rect->m_ptPos = CPoint(-7, 9);
    rect->m_size = CSize(300, 200);
    rect->m_sizeBase = CSize(3000, 2000);
    rect->m_sizeActive = CSize(32, 32);
    auto* cell = new CQVCell;
    doc->AddItem(cell);
    // Set after AddItem and well above the first item's handle, so the document is saved with a
    // gap. After reopening, the next handle must be 5 + 1 = 6.
    cell->m_dwHandle = 5;
    cell->m_strName = u"Total";
    cell->m_bBrowse = 1;
    cell->m_nFieldType = 1;
    cell->m_strDataSourceName = u"/data/shop.db";
    cell->m_strDataSourceType = u"Orders";
    cell->m_strDataSourceItem = u"Amount";

    // The process id in the name keeps test runs at the same time from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qvitems-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "items.qvw").string();
    // The document takes the Windows form of the path. The plain form is kept for the shell
    // command further down.
    const std::u16string path = qvwin::FromLinuxPath(file);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));

    auto* back = new CQVDoc;
    back->m_bAutoDelete = FALSE;
    ASSERT_TRUE(back->OnOpenDocument(path.c_str()));
    CQVOleRectItem* r = back->GetItem(1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_ptPos, CPoint(-7, 9));
    EXPECT_EQ(r->m_size, CSize(300, 200));
    EXPECT_EQ(r->m_sizeBase, CSize(3000, 2000));
    EXPECT_EQ(r->m_sizeActive, CSize(32, 32));
    ASSERT_NE(r->GetObjectUnknown(), nullptr);
    // Reopening made another control, so this pointer no longer means the one saved above. The new
    // one starts at 0, so 1234 must have travelled through Save and Load.
    EXPECT_EQ(g_lastControl->value, 1234); // the control read its state back
    ASSERT_TRUE(r->GetOleItem());
    EXPECT_EQ(r->GetOleItem()->GetRectItem(), r);
    auto* c = dynamic_cast<CQVCell*>(back->GetItem(5));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_strName, u"Total");
    EXPECT_EQ(c->m_bBrowse, 1);
    EXPECT_EQ(c->m_nFieldType, 1);
    EXPECT_EQ(c->m_strDataSourceName, u"/data/shop.db");
    EXPECT_EQ(c->m_strDataSourceItem, u"Amount");
    // A new item after loading takes the next handle.
    EXPECT_EQ(back->GetNewItemHandle(), 6u);
    // Ends the reopened document before another program reads the file.
    delete back;

    // The item storages open in an outside reader of compound files.
    if (!std::filesystem::exists("/usr/bin/python3") ||
        std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) {
        // GTEST_SKIP returns from the test, so the directory has to be removed first.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "/usr/bin/python3 with olefile is not installed";
    }
    const std::string out = (dir / "list.txt").string();
    // Joins the parts of each entry with a slash, prints the sorted names as a Python list and
    // sends them to a file, since std::system hands back a status and no output.
    const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                            "print(sorted('/'.join(e) for e in o.listdir(streams=True, storages=True)))\" '" +
                            file + "' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    const std::string listing((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(listing.find("'Embedding 1'"), std::string::npos) << listing;
    EXPECT_NE(listing.find("'Embedding 1/Contents'"), std::string::npos) << listing;
    // The quotes are part of the search, so whole names must match. Without the leading quote,
    // 'Embedding 1/Contents' would satisfy this check for the top-level stream as well.
    EXPECT_NE(listing.find("'Contents'"), std::string::npos) << listing;
    std::filesystem::remove_all(dir);
}

#include "libs/qvcore/view/QVView.h"
#include "platform/mfcui/OlePropertyFrame.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

namespace {

class CSiteView : public CQVView {
public:
    // OnDraw is pure virtual in MFC's view class, so a class that can be created needs a body,
    // even an empty one.
    void OnDraw(CDC*) override {}
};

} // namespace

TEST_F(OleItems, TheWindowlessSiteLendsOneDcAndClipsInvalidation)
{
    auto* item = new CQVOleRectItem(doc, nullptr);
    ASSERT_TRUE(item->CreateOleObject(kControlClsid));
    CSiteView view;
    LPCTSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(view.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    doc->AddView(&view);
    // The item needs to know which view it is shown in: the site's device contexts, capture and
    // invalidation all relate to that window.
    item->m_pView = &view;
    item->SetRect(CRect(10, 10, 60, 40));

    IOleInPlaceSiteWindowless* site = nullptr;
    ASSERT_EQ(HRESULT(item->ExternalQueryInterface(&IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site))),
              S_OK);
    // Compared with the document's own answer, so the test holds whichever way that setting
    // stands.
    EXPECT_EQ(site->CanWindowlessActivate(), doc->CanWindowlessActivate() ? S_OK : S_FALSE);
    HDC dc = nullptr, second = nullptr;
    ASSERT_EQ(site->GetDC(nullptr, 0, &dc), S_OK);
    EXPECT_NE(dc, nullptr);
    // One device context is lent at a time. The second request fails until the first has been
    // returned, after which the next one succeeds again.
    EXPECT_EQ(site->GetDC(nullptr, 0, &second), E_FAIL);
    EXPECT_EQ(site->ReleaseDC(dc), S_OK);
    ASSERT_EQ(site->GetDC(nullptr, 0, &second), S_OK);
    site->ReleaseDC(second);
    // Lies wholly outside the item's rectangle of (10, 10, 60, 40), so nothing is left after
    // clipping. That still counts as success.
    RECT outside{200, 150, 250, 190};
    EXPECT_EQ(site->InvalidateRect(&outside, FALSE), S_OK);
    EXPECT_EQ(site->ScrollRect(0, 0, nullptr, nullptr), E_NOTIMPL);

    // Windowless activation makes the item windowless until it is deactivated.
    BOOL noRedraw = FALSE;
    EXPECT_EQ(site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS), S_OK);
    EXPECT_TRUE(item->IsWindowless());
    EXPECT_EQ(item->GetItemState(), COleClientItem::activeState);
    EXPECT_EQ(site->SetCapture(TRUE), S_OK);
    // S_OK means the item has the capture and S_FALSE that it does not. Both are success codes, so
    // a test with SUCCEEDED could not tell them apart.
    EXPECT_EQ(site->GetCapture(), S_OK);
    EXPECT_EQ(site->SetCapture(FALSE), S_OK);
    EXPECT_EQ(site->GetCapture(), S_FALSE);
    EXPECT_EQ(site->OnInPlaceDeactivateEx(TRUE), S_OK);
    EXPECT_FALSE(item->IsWindowless());
    site->Release();

    // No property pages of any kind: no interface.
    IOleControlSite* control = nullptr;
    ASSERT_EQ(HRESULT(item->ExternalQueryInterface(&IID_IOleControlSite, reinterpret_cast<void**>(&control))), S_OK);
    EXPECT_EQ(control->ShowPropertyFrame(), E_NOINTERFACE);
    POINTL him{2540, 2540};
    POINTF cont{};
    EXPECT_EQ(control->TransformCoords(&him, &cont, XFORMCOORDS_HIMETRICTOCONTAINER | XFORMCOORDS_SIZE), S_OK);
    // 2540 hundredths of a millimetre are one inch, or 96 pixels at 96 dpi. The tolerance of one
    // leaves room for rounding.
    EXPECT_NEAR(cont.x, 96.0f, 1.0f);
    // Without a flag that says which way to convert, the request is ambiguous and is refused.
    EXPECT_EQ(control->TransformCoords(&him, &cont, XFORMCOORDS_SIZE), E_INVALIDARG);
    control->Release();
    // The order matters: the item holds a plain pointer to the view and goes first. The view then
    // leaves the document before its window is destroyed.
    item->Delete(TRUE);
    doc->RemoveView(&view);
    view.DestroyWindow();
}

#include "libs/qvcore/oleitems/QVControlListDlg.h"
#include "platform/com/Guid.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace {

// Creates a key under the classes root, with its parents, and sets its default value. An empty
// value leaves just the bare key, which is enough for a marker such as Control. A failed assertion
// leaves this helper but does not stop the calling test.
void SetDefault(const std::u16string& key, const std::u16string& value)
{
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ is given in bytes and includes the terminator, hence the + 1 and the
    // factor.
    if (!value.empty())
        ::RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD((value.size() + 1) * sizeof(char16_t)));
    ::RegCloseKey(k);
}

} // namespace

TEST(ControlList, ListsRegisteredControlsOncePerProgramId)
{
    const std::u16string clsid = u"{6B1D3E50-2A3B-4C5D-9E6F-102030405060}";
    // Two program ids lead to one class, which must then be listed twice. The class of
    // QvTest.Plain has no Control key and must be missing from the list.
    SetDefault(u"QvTest.Ctl.1\\CLSID", clsid);
    SetDefault(u"QvTest.Ctl.2\\CLSID", clsid);
    SetDefault(u"CLSID\\" + clsid, u"Test Control");
    SetDefault(u"CLSID\\" + clsid + u"\\Control", u"");
    SetDefault(u"QvTest.Plain\\CLSID", u"{6B1D3E5F-2A3B-4C5D-9E6F-102030405060}");
    SetDefault(u"CLSID\\{6B1D3E5F-2A3B-4C5D-9E6F-102030405060}", u"Not a control");
    SetDefault(u".qvtest", u"QvTest.Ctl.1");

    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    ASSERT_NE(language, nullptr);
    HINSTANCE old = AfxGetResourceHandle();
    // The dialog templates live in the language library, so resource lookups are pointed there.
    // The old handle is restored before the library is freed.
    AfxSetResourceHandle(language);
    {
        CQVControlListDlg dlg;
        // Each script entry names a dialog template, the button that ends the step and the
        // controls to set before it. This one ticks the icon box and presses OK.
        HeadlessScriptSetForTesting({{u"#23105", IDOK, {{IDC_QV_CONTROL_ICON, u"1"}}}});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        int ours = 0;
        // Counts just this test's class, because the registry may hold other controls as well.
        for (int i = 0; i < dlg.m_classIds.GetSize(); ++i)
            if (dlg.m_classIds[i] == clsid.c_str())
                ++ours;
        EXPECT_EQ(ours, 2); // once for each program id
        for (int i = 0; i < dlg.m_classIds.GetSize(); ++i)
            EXPECT_NE(dlg.m_classIds[i], u"{6B1D3E5F-2A3B-4C5D-9E6F-102030405060}");
        CLSID first{};
        CLSIDFromString(dlg.m_classIds[0], &first);
        // The script selects nothing, so the answer is the list's first entry, whichever class
        // that is.
        EXPECT_EQ(dlg.GetCLSID(), first);
        EXPECT_TRUE(dlg.IsIconic());
    }
    {
        CQVControlListDlg dlg;
        dlg.ShowIconButton(FALSE);
        HeadlessScriptSetForTesting({{u"#23105", IDCANCEL, {}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.GetCLSID(), GUID_NULL);
    }
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
    AfxSetResourceHandle(old);
    ::FreeLibrary(language);
}

#include "libs/qvcore/app/ModuleState.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Ref.h"

namespace {

// Field cells over the control double registered as the field control.
class FieldCells : public OleItems {
protected:
    void SetUp() override
    {
        OleItems::SetUp();
        // Registered in addition to the class from the base fixture, with the same factory, so
        // every cell made here runs on the double.
        ASSERT_EQ(CoRegisterClassObject(CQVFieldItem::GetClsid(), &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &fieldReg),
                  S_OK);
    }
    void TearDown() override
    {
        CoRevokeClassObject(fieldReg);
        // The directory name stays empty unless MakeDatabase ran, and then there is nothing to
        // remove.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
        OleItems::TearDown();
    }
    // After this call `control` is the new cell's double. A test that makes several cells can
    // therefore reach just the last one's through the helpers below.
    CQVCell* NewCell(const CString& name)
    {
        CQVCell* cell = CQVCell::CreateFor(doc, nullptr, name);
        EXPECT_TRUE(cell);
        control = g_lastControl;
        return cell;
    }
    // Changes the double's property from the inside, as typing by a user would, without telling
    // the cell. A test has to fire an event afterwards. The variant is taken over with its
    // content, so the caller must not free it.
    void Put(DISPID id, VARIANT v)
    {
        VariantClear(&control->fieldProps[id]);
        control->fieldProps[id] = v;
    }
    void PutText(DISPID id, const char16_t* text)
    {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        Put(id, v);
    }
    // Gives an empty string when the property is unset or holds something other than text, so a
    // wrong type shows up as a failed comparison.
    std::u16string Text(DISPID id)
    {
        const VARIANT& v = control->fieldProps[id];
        return v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal) : std::u16string();
    }
    static cells::CTX& Ctx() { return *QVGetModuleState()->m_pCellManager->ctx(); }
    // Applies a fresh format in which just the edit-source attribute has been set.
    static void MakeEditSource(CQVCell* cell)
    {
        CCCellFormat format;
        format.SetEditSource(TRUE);
        cell->GetCCCell()->SetFormat(Ctx(), format);
    }
    // A database file made by the sqlite3 program; false when it is missing.
    bool MakeDatabase(const std::string& sql)
    {
        if (!std::filesystem::exists("/usr/bin/sqlite3"))
            return false;
        dir = std::filesystem::temp_directory_path() / ("qvfields-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "people.db").string();
        // Also false when the program ends with an error, in which case the caller skips its test.
        return Sql(sql).has_value();
    }
    // The statement is put between double quotes for the shell, so it may contain single quotes,
    // but no double quotes, dollar signs or backticks. A statement that prints nothing gives an
    // empty string; a failing one gives no value.
    std::optional<std::string> Sql(const std::string& sql)
    {
        const std::string out = (dir / "out.txt").string();
        const std::string cmd = "/usr/bin/sqlite3 '" + path + "' \"" + sql + "\" > '" + out + "'";
        if (std::system(cmd.c_str()) != 0)
            return std::nullopt;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Widens the path byte by byte, which is right for ASCII paths alone.
    CCRemoteRef Ref(const std::u16string& text) const { return CCRemoteRef(std::u16string(path.begin(), path.end()), text); }

    DWORD fieldReg = 0;
    Control* control = nullptr;
    std::filesystem::path dir;
    std::string path;
};

} // namespace

TEST_F(FieldCells, LiteralLookupListsSplitAtLineBreaks)
{
    CQVCell* cell = NewCell(u"Choice");
    ASSERT_TRUE(cell);
    const struct {
        const char16_t* list;
        std::vector<std::u16string> entries;
    } cases[] = {
        {u"a\r\nb\r\nc", {u"a", u"b", u"c"}},
        {u"a\r\nb\r\n", {u"a", u"b"}},
        {u"a\r\n\r\nc", {u"a"}},
        {u"one", {u"one"}},
    };
    for (const auto& c : cases) {
        cell->SetLookupListValues(c.list);
        std::vector<std::u16string> got;
        for (auto& [a, b] : control->lookup) {
            // A literal entry serves as both halves of the pair, unlike entries from a data
            // source, where the halves come from two fields.
            EXPECT_EQ(a, b);
            got.push_back(a);
        }
        // The table's rules: a line break at the end adds no entry, and an empty line ends the
        // list, so "a", an empty line and "c" give just "a". The length is printed to tell the
        // cases apart.
        EXPECT_EQ(got, c.entries) << std::u16string(c.list).size();
    }
    // The control's own refill request rebuilds the same list; clearing empties it.
    control->lookup.clear();
    // Event 2 is the control's request to fill its list. The last case set "one", so a single
    // entry comes back.
    control->Fire(2);
    EXPECT_EQ(control->lookup.size(), 1u);
    cell->ClearLookupListValues();
    EXPECT_TRUE(control->lookup.empty());
    EXPECT_TRUE(cell->GetLookupListValues().IsEmpty());
}

TEST_F(FieldCells, ControlEditsGoThroughTheEngineAndBack)
{
    CQVCell* cell = NewCell(u"Total");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetFieldType(), 0);
    EXPECT_EQ(cell->GetBrowseEnable(), 0);
    EXPECT_EQ(cell->GetReserved(), 0);

    VARIANT type;
    type.vt = VT_I4;
    type.lVal = 0;
    // Property 8 decides how the cell reads the control. With 0 it takes the text in property 2;
    // with 1, further down, it takes the variant in property 15.
    Put(8, type);
    PutText(2, u"=1+2");
    control->Fire(1);
    // The calculation is deferred to idle time. Before this call the results below are not there
    // yet.
    doc->OnIdle(); // the engine calculates the formula and tells the cell
    EXPECT_EQ(cell->GetCCCell()->GetValue().GetDouble(), 3.0);
    // The cell has written back three things: the displayed text to property 3, the input text
    // through SendInputText and the typed value to property 15.
    EXPECT_EQ(Text(3), u"3");
    EXPECT_EQ(control->input, u"=1+2"); // the formula, since the cell is no edit source
    EXPECT_EQ(control->fieldProps[15].vt, VT_R8);

    // A check box hands over its value as a VARIANT.
    type.lVal = 1;
    Put(8, type);
    VARIANT on;
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    Put(15, on);
    control->Fire(1);
    EXPECT_TRUE(cell->GetCCCell()->GetValue().IsLogical());

    // The read-only question answers the edit-source attribute; the control learns the name.
    auto readOnly = [this] {
        // Starts as true so that the first answer of false proves the cell really wrote it. The
        // cell answers through the pointer in the by-reference variant, not through the event's
        // result.
        VARIANT_BOOL answer = VARIANT_TRUE;
        VARIANT arg;
        arg.vt = VT_BYREF | VT_BOOL;
        arg.pboolVal = &answer;
        control->Fire(4, {arg});
        return answer != VARIANT_FALSE;
    };
    EXPECT_FALSE(readOnly());
    MakeEditSource(cell);
    EXPECT_TRUE(cell->IsEditSource());
    EXPECT_TRUE(readOnly());
    control->Fire(5);
    // Event 5 makes the cell put its name into property 17.
    EXPECT_EQ(Text(17), u"Total");
    control->Fire(7); // ignored
}

TEST_F(FieldCells, NamesAreMadeValidAndCopiesGetFreshOnes)
{
    CQVCell* first = NewCell(u"my field!");
    ASSERT_TRUE(first);
    CString suffix;
    suffix.LoadString(23418);
    // The space and the exclamation mark are dropped, which leaves "myfield", and the suffix from
    // the string resource is added. The valid name "Amount" below is kept unchanged.
    EXPECT_EQ(first->GetName(), CString(u"myfield") + suffix);
    EXPECT_TRUE(first->IsValidName(first->GetName())); // its own name does not count

    CQVCell* second = NewCell(u"Amount");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetName(), CString(u"Amount"));
    CString upper = first->GetName();
    // Names are compared without regard to case, so the other cell's name in capitals is still
    // taken.
    EXPECT_FALSE(second->IsValidName(upper.MakeUpper()));
    // Refused although no cell has it. Blank names and names with a hyphen fail too, while spaces
    // around a valid name do not matter.
    EXPECT_FALSE(second->IsValidName(u"SUM"));
    EXPECT_FALSE(second->IsValidName(u"   "));
    EXPECT_FALSE(second->IsValidName(u"a-b"));
    EXPECT_TRUE(second->IsValidName(u" Net_2 "));
    EXPECT_EQ(second->MakeValidName(u""), CString(u"Amount"));

    {
        // The guard holds the calculation engine while the formula is set. Its block ends before
        // the copy is made, so the engine is free again by then.
        CQVDoc::CCalcEngine guard(doc);
        ASSERT_TRUE(second->GetCCCell()->SetText(Ctx(), u"=2*21"));
    }
    auto* copy = dynamic_cast<CQVCell*>(second->CreateCopyItem(nullptr, nullptr, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetName(), second->GetName());
    EXPECT_FALSE(copy->GetName().IsEmpty());
    EXPECT_NE(copy->GetHandle(), second->GetHandle());
    CQVDoc::CCalcEngine guard(doc);
    EXPECT_EQ(copy->GetCCCell()->GetFormulaString(Ctx()), u"=2*21");
}

TEST_F(FieldCells, MergeCellsBrowseWriteBackAndFillLookupsFromTheSource)
{
    // Big has 500 rows, well above the limit of 200 entries, so the lookup below has to cut it.
    // The recursive query numbers them from 1.
    if (!MakeDatabase("CREATE TABLE People(Name TEXT, Age INTEGER);"
                      "INSERT INTO People VALUES('Ann', 31), ('Bob', 42);"
                      "CREATE TABLE Big(k TEXT, v TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                      "INSERT INTO Big SELECT 'k' || i, 'v' || i FROM n;"))
        GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    CQVCell* cell = NewCell(u"Age");
    ASSERT_TRUE(cell);
    cell->SetBrowseEnable(1);
    cell->SetFieldType(1);
    cell->SetDataSource(Ref(u"People"));
    cell->SetDataSourceItem(u"Age");

    // Activating a browsing cell outside mail merge opens its source; deactivating closes it.
    cell->OnActivateUI();
    // The source was opened by activating the cell, and the first record is current: Ann with 31.
    // Moving on makes Bob with 42 current, which decides the row written below.
    ASSERT_TRUE(doc->IsActiveDataSource());
    EXPECT_EQ(Text(3), u"31");
    ASSERT_TRUE(doc->ActiveDataSourceDoNext());
    EXPECT_EQ(Text(3), u"42");

    // An edit-source cell writes the control's new text into the current record.
    MakeEditSource(cell);
    VARIANT type;
    type.vt = VT_I4;
    type.lVal = 0;
    Put(8, type);
    PutText(2, u"43");
    control->Fire(1);
    // Just Bob's row has changed, since it was the current record when the control reported its
    // new text. Reading through the sqlite3 program shows that the change reached the file.
    EXPECT_EQ(Sql("SELECT Name, Age FROM People ORDER BY Name;"), "Ann|31\nBob|43\n");
    cell->OnDeactivateUI(FALSE);
    EXPECT_FALSE(doc->IsActiveDataSource());

    // A lookup source gives at most 200 entries: the second field's text, then the first's.
    cell->SetLookupDataSource(Ref(u"Big"));
    cell->SetLookupDataSourceItems(u"k", u"v");
    control->Fire(2);
    ASSERT_EQ(control->lookup.size(), 200u);
    // The fields were given as k and v, but the pairs come out as v1, k1: the second field is the
    // shown text.
    EXPECT_EQ(control->lookup[0], std::make_pair(std::u16string(u"v1"), std::u16string(u"k1")));
    // A missing lookup field ends the refill quietly.
    cell->SetLookupDataSourceItems(u"k", u"nope");
    control->Fire(2);
    // Empty rather than the previous 200 entries, because the old list is cleared before the new
    // fields are looked up.
    EXPECT_TRUE(control->lookup.empty());
    cell->ClearLookupDataSource();
    EXPECT_TRUE(cell->GetLookupDataSource().GetName().empty());
    cell->ClearDataSource();
    // Browsing needs a source, so clearing the source also switches back the browse setting made
    // at the start.
    EXPECT_EQ(cell->GetBrowseEnable(), 0);
}

#include "support/qvshare/summary/SummInfo.h"

TEST_F(OleItems, EachNewDocumentGetsItsOwnSummaryAndHandlesStartAtZero)
{
    ASSERT_TRUE(doc->OnNewDocument());
    CXSummInfo* first = doc->GetSummInfo();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->GetCreateDate().IsEmpty());
    EXPECT_EQ(doc->GetNewItemHandle(), 0u);
    // A marker that a new summary would not contain, so finding it after the next OnNewDocument
    // would mean the old summary had been reused.
    first->SetAuthor(u"Someone Else");
    // The next new document starts a summary of its own, filled afresh.
    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_NE(doc->GetSummInfo(), nullptr);
    EXPECT_NE(doc->GetSummInfo()->GetAuthor(), CString(u"Someone Else"));
    EXPECT_EQ(doc->GetItem(3), nullptr);
}

#include "libs/qvcore/fields/QVFieldWizard.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Records the pages the wizard is moved to.
class CRecordingWizard : public CQVFieldWizard {
public:
    using CQVFieldWizard::CQVFieldWizard;
    // Holds the pages moved to, not the one the wizard opens on, so the first entry is the result
    // of the first step.
    std::vector<int> visited;
    BOOL SetPage(int n) override
    {
        visited.push_back(n);
        return CQVFieldWizard::SetPage(n);
    }
};

// A function-local store because the message hook captures nothing and so cannot refer to a
// WizardScope. Each scope empties it when it starts.
std::vector<std::u16string>& Shown()
{
    static std::vector<std::u16string> shown;
    return shown;
}

// The language library's dialogs and a record of the messages shown, for a scope.
class WizardScope {
public:
    // The old resource handle is read in the initialiser list, before the body replaces it. The
    // hook answers every message with OK, so no box waits for a user.
    WizardScope() : m_module(::LoadLibraryW(u"QVEnu.dll")), m_old(AfxGetResourceHandle())
    {
        if (m_module)
            AfxSetResourceHandle(m_module);
        Shown().clear();
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            Shown().push_back(text ? text : u"");
            return IDOK;
        });
    }
    // The hook and the script are removed first, and the resource handle is restored before the
    // library is freed, since resource lookups must not go to an unloaded module.
    ~WizardScope()
    {
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        AfxSetResourceHandle(m_old);
        if (m_module)
            ::FreeLibrary(m_module);
    }
    bool ok() const { return m_module != nullptr; }

private:
    HMODULE m_module;
    HINSTANCE m_old;
};

} // namespace

TEST_F(FieldCells, TheWizardStepsThroughTheDatabaseAndCheckBoxPages)
{
    if (!MakeDatabase("CREATE TABLE People(Name TEXT, Age INTEGER); INSERT INTO People VALUES('Ann', 31);"))
        GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    // Declared before the wizard, so it is destroyed after it and the library with the dialog
    // templates outlives the dialog that uses them.
    WizardScope scope;
    ASSERT_TRUE(scope.ok());
    CQVCell* cell = NewCell(u"Field1");
    ASSERT_TRUE(cell);
    const std::u16string file(path.begin(), path.end());
    CRecordingWizard wizard(nullptr, cell, doc);
    constexpr int next = 55050, back = 55051;
    // Each entry handles one page: it sets the listed controls and then presses the given button.
    // Seven entries make six moves and the final OK.
    HeadlessScriptSetForTesting({
        {u"#23122", next, {{55073, u"Total"}, {55107, u"0"}, {55106, u"1"}}},
        {u"#23122", next, {{55077, file}, {55066, u"People"}, {55064, u"Age"}, {55075, u"1"}}},
        {u"#23122", next, {{55091, u"1"}}},
        {u"#23122", next, {{55057, u"2"}}},
        {u"#23122", back, {}},
        {u"#23122", next, {}},
        {u"#23122", IDOK, {{55074, u"1"}}},
    });
    ASSERT_EQ(wizard.DoModal(), IDOK);
    EXPECT_EQ(wizard.visited, (std::vector<int>{CQVFieldWizard::kMailMerge, CQVFieldWizard::kControlType,
                                                CQVFieldWizard::kCheck, CQVFieldWizard::kAttributes,
                                                CQVFieldWizard::kCheck, CQVFieldWizard::kAttributes}));
    EXPECT_TRUE(Shown().empty());
    // A data-source field is named after its column.
    EXPECT_EQ(cell->GetName(), CString(u"Age"));
    EXPECT_EQ(cell->GetFieldType(), 1);
    EXPECT_EQ(cell->m_strDataSourceName, CString(file.c_str()));
    EXPECT_EQ(cell->m_strDataSourceType, CString(u"People"));
    EXPECT_EQ(cell->GetDataSourceItem(), CString(u"Age"));
    EXPECT_EQ(cell->GetBrowseEnable(), 1);
    EXPECT_EQ(cell->GetControlType(), 1);
    EXPECT_EQ(cell->GetCheckType(), 2); // the mirrored combo is not written
    EXPECT_TRUE(cell->IsEditSource());
    EXPECT_EQ(CQVFieldWZPPCheck::Mirror(3), 2);
    EXPECT_EQ(CQVFieldWZPPCheck::Mirror(7), 0);
}

TEST_F(FieldCells, TheWizardRefusesBadNamesAndCancelsWithoutChanges)
{
    WizardScope scope;
    ASSERT_TRUE(scope.ok());
    // This state belongs to the module and survives from one test to the next. Emptying it keeps
    // the result independent of the order of the tests.
    QVGetModuleState()->m_strLastMergeSourceName.Empty(); // no last database to list
    QVGetModuleState()->m_strLastMergeSourceType.Empty();
    CQVCell* other = NewCell(u"Taken");
    CQVCell* cell = NewCell(u"Field1");
    ASSERT_TRUE(other && cell);
    CRecordingWizard wizard(nullptr, cell, doc);
    constexpr int next = 55050, back = 55051;
    // The first three names are refused for a space, a name taken in another case and a function's
    // name. The wizard stays on its page each time. " Sum_1 " passes, and the formula, control
    // type and attribute pages follow before Back and Cancel.
    HeadlessScriptSetForTesting({
        {u"#23122", next, {{55073, u"a b"}}},
        {u"#23122", next, {{55073, u"TAKEN"}}},
        {u"#23122", next, {{55073, u"SUM"}}},
        {u"#23122", next, {{55073, u" Sum_1 "}}},
        {u"#23122", next, {{55079, u"=1+1"}}},
        {u"#23122", next, {{55091, u"0"}}},
        {u"#23122", back, {}},
        {u"#23122", IDCANCEL, {}},
    });
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    // Control type 0 skips the list and check pages, and Back from the attributes returns.
    EXPECT_EQ(wizard.visited, (std::vector<int>{CQVFieldWizard::kFormula, CQVFieldWizard::kControlType,
                                                CQVFieldWizard::kAttributes, CQVFieldWizard::kControlType}));
    CString refused;
    refused.LoadString(23402);
    // One message for each refused name and none for the others.
    EXPECT_EQ(Shown(), std::vector<std::u16string>(3, refused.GetString()));
    EXPECT_EQ(cell->GetName(), CString(u"Field1"));
    CQVDoc::CCalcEngine guard(doc);
    // Neither the name nor the formula "=1+1" typed on the second page has reached the cell: the
    // pages' input is not applied when the wizard is cancelled.
    EXPECT_TRUE(cell->GetCCCell()->GetFormulaString(Ctx()).empty());
}

#include "libs/qvcore/fields/QVFieldPages.h"
#include "libs/qvcore/prop/QVPropSheet.h"

TEST_F(FieldCells, TheGeneralPageMovesEveryFieldOfTheOldDatabase)
{
    WizardScope scope;
    ASSERT_TRUE(scope.ok());
    CQVCell* cell = NewCell(u"Amount");
    CQVCell* sibling = NewCell(u"Name");
    CQVCell* elsewhere = NewCell(u"Other");
    ASSERT_TRUE(cell && sibling && elsewhere);
    cell->SetFieldType(1);
    // Three cells cover the cases: this one is edited, the sibling names the same file in capitals
    // and must follow, and the third uses another file and must stay.
    cell->SetDataSource(CCRemoteRef(u"\\data\\old.sdb", u"Orders"));
    cell->SetDataSourceItem(u"Amount");
    sibling->SetFieldType(1);
    sibling->SetDataSource(CCRemoteRef(u"\\DATA\\OLD.sdb", u"Customers!Name!!"));
    elsewhere->SetFieldType(1);
    elsewhere->SetDataSource(CCRemoteRef(u"\\data\\other.sdb", u"Orders"));
    {
        CQVPropSheet sheet(nullptr, cell, doc, 0);
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {{55077, u"\\data\\new.sdb"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(cell->m_strDataSourceName, CString(u"\\data\\new.sdb"));
    EXPECT_EQ(cell->GetDataSourceItem(), CString(u"Amount"));
    // The other field of the old file (named in another case) follows with its own source.
    EXPECT_EQ(sibling->m_strDataSourceName, CString(u"\\data\\new.sdb"));
    EXPECT_EQ(sibling->m_strDataSourceType, CString(u"Customers!Name!!"));
    EXPECT_EQ(elsewhere->m_strDataSourceName, CString(u"\\data\\other.sdb"));
    // The old file's tables could not be listed when the sheet opened.
    CString unread;
    unread.LoadString(23404);
    EXPECT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().front(), std::u16string(unread.GetString()));

    // A name another field has keeps the sheet open.
    Shown().clear();
    {
        CQVPropSheet sheet(nullptr, cell, doc, 0);
        // "name" differs from the sibling's "Name" in case alone, so OK is refused and the sheet
        // stays open. The second entry is needed to close it.
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {{55073, u"name"}}}, {u"#23110", IDCANCEL, {}}});
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
    CString refused;
    refused.LoadString(23402);
    // Searches the whole record, since other messages may have been shown when the sheet opened.
    EXPECT_NE(std::find(Shown().begin(), Shown().end(), std::u16string(refused.GetString())), Shown().end());
    EXPECT_EQ(cell->GetName(), CString(u"Amount"));
}

TEST(FieldAlignment, APreviewClickChoosesByThirds)
{
    const CRect rect(0, 0, 90, 60);
    const struct {
        CPoint at;
        int h, v;
    } cases[] = {{{30, 20}, 0, 0}, {{31, 21}, 1, 1}, {{59, 39}, 1, 1}, {{60, 40}, 2, 2}, {{0, 59}, 0, 2}};
    // The thirds of 90 by 60 end at 30 and 60 across and at 20 and 40 down. A point on the first
    // border still belongs to the first third, and one on the second border already to the last:
    // 30 gives 0, 31 and 59 give 1, 60 gives 2.
    for (const auto& c : cases) {
        // -1 is no valid answer, so a value that was not written would fail the comparison.
        int h = -1, v = -1;
        CQVFieldPSPPAlignment::AlignmentAt(rect, c.at, h, v);
        EXPECT_EQ(h, c.h) << c.at.x;
        EXPECT_EQ(v, c.v) << c.at.y;
    }
}

#include "platform/gdi/GdiSurface.h"

TEST_F(FieldCells, TheAppearancePagesStoreBorderLineAndPattern)
{
    WizardScope scope;
    ASSERT_TRUE(scope.ok());
    CQVCell* cell = NewCell(u"Look");
    ASSERT_TRUE(cell);
    {
        // The border page is shown: the font page has controls of the same numbers.
        CQVPropSheet sheet(nullptr, cell, doc, 3);
        HeadlessScriptSetForTesting(
            {{u"#23110", IDOK, {{55101, u"0"}, {55103, u"1"}, {55056, u"3"}, {55058, u"5"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(cell->GetFieldBorderStyle(), 2);
    EXPECT_EQ(cell->GetPatternStyle(), 3);
    EXPECT_EQ(cell->GetLineStyle(), 5);

    // The colour and font pages of the shared library, each shown in turn.
    cell->SetBackColor(LONG(RGB(255, 0, 0)));
    // Both colours are set beforehand, so that the test can see the one that is changed and the
    // one that must survive.
    cell->SetForeColor(LONG(RGB(0, 0, 128)));
    {
        CQVPropSheet sheet(nullptr, cell, doc, 1);
        ASSERT_TRUE(sheet.GetRolePage(CQVPropSheet::kColor));
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {{XS_IDC_COLOR_LIST, u"12"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(COLORREF(cell->GetBackColor()), RGB(0, 0, 255));
    EXPECT_EQ(COLORREF(cell->GetForeColor()), RGB(0, 0, 128)); // the font page kept it
    LOGFONTW before{};
    // Taken before the sheet opens, as the reference for what the font page may change and what it
    // must keep.
    cell->GetLogFont(&before, FALSE);
    {
        CQVPropSheet sheet(nullptr, cell, doc, 2);
        HeadlessScriptSetForTesting(
            {{u"#23110", IDOK, {{XS_IDC_FONT_SIZE, u"20"}, {XS_IDC_FONT_UNDERLINE, u"1"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    LOGFONTW after{};
    cell->GetLogFont(&after, FALSE);
    EXPECT_EQ(std::u16string(after.lfFaceName), std::u16string(before.lfFaceName));
    EXPECT_LT(after.lfHeight, before.lfHeight); // taller: heights are negative
    EXPECT_TRUE(after.lfUnderline);
    // Confirming the font page must not disturb the colour chosen on the colour page.
    EXPECT_EQ(COLORREF(cell->GetBackColor()), RGB(0, 0, 255));
}

TEST_F(FieldCells, TheNumberFormatPageGivesTheCellItsFormat)
{
    WizardScope scope;
    ASSERT_TRUE(scope.ok());
    CQVCell* cell = NewCell(u"Rate");
    ASSERT_TRUE(cell && cell->GetCCCell());
    {
        // The engine is held just for this block, so it is free again before the sheet opens and
        // works with the cell itself.
        CQVDoc::CCalcEngine guard(doc);
        cell->GetCCCell()->SetText(Ctx(), CString(u"0.125"), 0);
    }
    // Start page 8 names the last page of a sheet without a control-type page.
    {
        CQVPropSheet sheet(nullptr, cell, doc, 8);
        ASSERT_TRUE(sheet.GetRolePage(CQVPropSheet::kNumberFormat));
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {{IDC_CC_NFCATEGORIES, u"Percentage"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    const CCCellFormat& chosen = cell->GetCCCell()->GetFormat();
    EXPECT_TRUE(chosen.IsNumberFormat());
    EXPECT_EQ(chosen.GetNumberFormat().getType(), NFT_PERCENT);
    // 0.125 is 12.5 percent. Without decimals this prints as 13%, so the half is rounded up.
    EXPECT_EQ(chosen.GetNumberFormat().PrintNumber(0.125, &cells::invariant_LCTX, 0), u"13%");

    // Cancel keeps the format the cell has.
    {
        CQVPropSheet sheet(nullptr, cell, doc, 8);
        HeadlessScriptSetForTesting({{u"#23110", IDCANCEL, {{IDC_CC_NFCATEGORIES, u"Number"}}}});
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
    // The script chose "Number" before it cancelled, so the format still being a percentage shows
    // that the choice was dropped.
    EXPECT_EQ(cell->GetCCCell()->GetFormat().GetNumberFormat().getType(), NFT_PERCENT);
}

TEST(FieldAppearance, ListEntriesPreviewTheirBrushAndPen)
{
    constexpr int kWidth = 160, kRow = 18;
    HDC screen = ::CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made compatible with the screen and not with the memory context, which starts out with a
    // monochrome bitmap and would give a monochrome copy.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth * 2, kRow * 9);
    // The previous bitmap is kept because the new one has to be selected out of the context before
    // it can be deleted.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, kWidth * 2, kRow * 9};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    for (int column = 0; column < 2; ++column) {
        const int id = column == 0 ? 55056 : 55058;
        // The left column shows 8 pattern entries and the right one 9 line entries. The bitmap is
        // 9 rows high to fit the longer list.
        for (int i = 0; i < (column == 0 ? 8 : 9); ++i) {
            DRAWITEMSTRUCT item{};
            item.CtlID = UINT(id);
            item.itemID = UINT(i);
            item.itemAction = ODA_DRAWENTIRE;
            item.hDC = dc;
            item.rcItem = RECT{column * kWidth, i * kRow, column * kWidth + kWidth, i * kRow + kRow};
            // Called directly with a filled structure, as a list would on a draw request, so no
            // window is needed.
            CQVFieldWZPPLinePatternStyle::DrawEntry(id, item, u"Entry");
        }
    }
    // The swatch of entry 0 is empty in both lists; line entries 1 and 2 are one pixel wide.
    auto blackInSwatch = [&](int column, int row) {
        int n = 0;
        // Stays 4 pixels inside the row above and below, so the frame is not counted. That leaves
        // 10 rows of 30 pixels, 300 in all, which puts the limits below in proportion: a solid
        // fill passes 200, and a line one pixel high gives about 30.
        for (int y = row * kRow + 4; y < row * kRow + kRow - 4; ++y)
            for (int x = column * kWidth + 4; x < column * kWidth + 3 + 31; ++x)
                n += ::GetPixel(dc, x, y) == RGB(0, 0, 0);
        return n;
    };
    EXPECT_EQ(blackInSwatch(0, 0), 0);
    EXPECT_EQ(blackInSwatch(1, 0), 0);
    EXPECT_GT(blackInSwatch(0, 1), 200); // solid
    const int thin = blackInSwatch(1, 1), one = blackInSwatch(1, 2), thick = blackInSwatch(1, 4);
    EXPECT_EQ(thin, one);
    EXPECT_GT(thin, 20);
    EXPECT_GT(thick, thin);
    const std::string png = (std::filesystem::temp_directory_path() / "qvcore-field-styles.png").string();
    EXPECT_TRUE(GdiSaveDCPng(dc, png.c_str()));
    // A rough check that the file holds an image and not just an empty shell. It is removed
    // afterwards.
    EXPECT_GT(std::filesystem::file_size(png), 100u);
    std::filesystem::remove(png);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::DeleteDC(screen);
}
