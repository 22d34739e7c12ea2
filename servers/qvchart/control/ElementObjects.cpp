/*
 * Wraps the parts of a chart in automation objects: areas, title, legend, axes and series, with
 * their borders, interiors and fonts. An object is made by a getter or by one of the New functions
 * at the end, goes through Hand, and from then on lives by its own reference count. An element
 * object keeps plain pointers to its chart and element plus weak life tokens, which are checked
 * before the pointers are followed, so it may outlive both. Values are written into the element's
 * attribute set or model object; redrawing comes from Announce or from the element's DoUpdate,
 * which Update runs.
 */
#include "servers/qvchart/control/ElementObjects.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"
#include "servers/qvchart/control/ChartBuild.h"
#include "servers/qvchart/control/Module.h"
#include "servers/qvchart/model/ChartAxis.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartGridlines.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/VariantHelpers.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace qvchart {

namespace {

// Attribute ids for IAttributeSet. CQVInterior and CQVChartSeries::put_Interior write the same
// fill ids, so a change here reaches both.
constexpr LONG kFillColor = 385, kFillKind = 384, kFillPattern = 390, kPatternColor = 387, kLineColor = 448,
               kLineStyle = 461, kFontWeight = 1104, kItalic = 1105, kUnderline = 1106, kFontColor = 1114;

// Clears the pointer after the release, so a second call on the same member does nothing;
// CQVChartArea relies on this when it renews its set on each use.
template <class T>
void ReleaseRef(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// A dual interface's object: reference count, IDispatch from the type library, module lock.
template <class I>
class CAutoObject : public I {
public:
    // Find is virtual, so a derived class adds interfaces without repeating the counting here.
    // Find itself does not count; the reference is added once, after a match, and *ppv is null
    // when there is none.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = Find(riid);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0)
            return DISP_E_BADINDEX;
        // ChartTypeLib lends its pointer, so nothing is released here, while the type info is
        // counted and the caller releases it. When the library cannot be loaded, late-bound calls
        // fail with TYPE_E_CANTLOADLIBRARY, but direct calls through the interface still work.
        ITypeLib* lib = ChartTypeLib();
        return lib ? lib->GetTypeInfoOfGuid(qvcom::uuid_of<I>(), ppTInfo) : TYPE_E_CANTLOADLIBRARY;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfo(0, lcid, &info);
        if (FAILED(hr))
            return hr;
        hr = DispGetIDsOfNames(info, names, count, ids);
        info->Release();
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override
    {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfo(0, lcid, &info);
        if (FAILED(hr))
            return hr;
        hr = DispInvoke(static_cast<I*>(this), info, id, flags, params, result, excep, argErr);
        info->Release();
        return hr;
    }

protected:
    CAutoObject() { ModuleLock(); }
    virtual ~CAutoObject() { ModuleUnlock(); }
    virtual void* Find(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qvcom::uuid_of<I>())
            return static_cast<I*>(this);
        return nullptr;
    }

private:
    ULONG m_refs = 0;
};

template <class Obj, class Out>
HRESULT Hand(Obj* made, REFIID riid, Out** out)
{
    // A new object has a count of 0, and made is null when the allocation failed. The count goes
    // to 1 here, to 2 when the interface is found, and back to 1, which is the caller's; if the
    // interface is refused, it falls from 1 to 0 and the object deletes itself.
    if (!made)
        return E_OUTOFMEMORY;
    made->AddRef();
    HRESULT hr = made->QueryInterface(riid, reinterpret_cast<void**>(out));
    made->Release();
    return hr;
}

// A chart reached through a pointer that is not counted: null once the chart is gone.
struct ChartLink {
    CChartBuild* chart = nullptr;
    std::weak_ptr<const char> life;
    explicit ChartLink(CChartBuild* c) : chart(c), life(c ? c->LifeToken() : std::weak_ptr<const char>()) {}
    // The plain pointer is handed out only while the token shows the chart alive. A null chart
    // gives an empty token, which counts as expired.
    CChartBuild* get() const { return chart && !life.expired() ? chart : nullptr; }
    void Announce() const
    {
        // Marks the chart as changed before it redraws; without a live chart it does nothing, so
        // the format objects can call it without a check of their own.
        if (CChartBuild* c = get()) {
            c->SetChanged();
            c->Redraw();
        }
    }
};

// ---- format objects ----

// Border and interior: one attribute each for colour and the rest; a missing set is made
// privately (what is written there shows nowhere).
template <class I>
class CFormatObject : public CAutoObject<I> {
public:
    // The object counts its own reference on the set, so the set stays valid after the element is
    // gone. A null set is accepted.
    CFormatObject(CChartBuild* chart, IAttributeSet* set) : m_chart(chart), m_set(set)
    {
        if (m_set)
            m_set->AddRef();
    }
    ~CFormatObject() override { ReleaseRef(m_set); }

protected:
    IAttributeSet* Set()
    {
        // The reference from NewAttributeSet is kept in m_set and given back by the destructor.
        // With neither a set nor a living chart the result is null, which Read and Write have to
        // handle.
        if (!m_set)
            if (CChartBuild* c = m_chart.get())
                m_set = c->NewAttributeSet();
        return m_set;
    }
    // noSet is the answer when there is no set, and it also picks the answer for a null out:
    // get_Color passes S_OK and so gives E_POINTER, while the line getters pass E_FAIL and give
    // E_FAIL. The value starts from *out, so the caller's number comes back when the set does not
    // fill it in.
    HRESULT Read(LONG id, LONG* out, HRESULT noSet)
    {
        if (!out)
            return noSet == S_OK ? E_POINTER : noSet;
        IAttributeSet* set = Set();
        if (!set)
            return noSet;
        LONG_PTR v = *out;
        set->GetAttribute1(id, &v);
        *out = LONG(v);
        return S_OK;
    }
    // Succeeds even when there is no set to write to, and the chart is announced as changed either
    // way.
    HRESULT Write(LONG id, LONG value)
    {
        if (IAttributeSet* set = Set())
            set->SetAttribute(id, value);
        m_chart.Announce();
        return S_OK;
    }
    ChartLink m_chart;
    IAttributeSet* m_set;
};

class CQVBorder final : public CFormatObject<IQVBorder> {
public:
    using CFormatObject::CFormatObject;
    STDMETHODIMP get_Color(LONG* p) override { return Read(kLineColor, p, S_OK); }
    STDMETHODIMP put_Color(LONG v) override { return Write(kLineColor, v); }
    STDMETHODIMP get_LineStyle(LONG* p) override { return p ? Read(kLineStyle, p, E_FAIL) : E_FAIL; }
    STDMETHODIMP put_LineStyle(LONG v) override { return Write(kLineStyle, v); }
    // The weight's enumeration value is stored as it is.
    STDMETHODIMP get_Weight(LONG* p) override { return p ? Read(kAttrLineWeight, p, E_FAIL) : E_FAIL; }
    STDMETHODIMP put_Weight(LONG v) override { return Write(kAttrLineWeight, v); }
};

class CQVInterior final : public CFormatObject<IQVInterior> {
public:
    using CFormatObject::CFormatObject;
    STDMETHODIMP get_Color(LONG* p) override { return Read(kFillColor, p, S_OK); }
    STDMETHODIMP put_Color(LONG v) override { return Write(kFillColor, v); }
    // The failure is counted on: put_Interior of a series takes it as pattern 0 and copies the
    // colour alone.
    STDMETHODIMP get_Pattern(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Pattern(LONG) override
    {
        Set();
        return E_NOTIMPL;
    }
    STDMETHODIMP get_PatternColor(LONG* p) override { return Read(kPatternColor, p, S_OK); }
    STDMETHODIMP put_PatternColor(LONG v) override { return Write(kPatternColor, v); }
};

// Works on the set alone and knows no chart, so its puts ask for no redraw; the element's Update
// does that. Without a set the working accessors fail with E_FAIL, and no private set is made as
// it is for borders and interiors.
class CQVFont final : public CAutoObject<IQVFont> {
public:
    explicit CQVFont(IAttributeSet* set) : m_set(set)
    {
        if (m_set)
            m_set->AddRef();
    }
    ~CQVFont() override { ReleaseRef(m_set); }
    STDMETHODIMP get_Name(BSTR* p) override
    {
        if (!m_set || !p)
            return E_FAIL;
        LONG_PTR v = 0;
        // The face name is stored as the address of a string and is read with GetAttribute2,
        // unlike the numbers in Get. Both 0 and -1 mean no name and give a null string with S_OK;
        // otherwise the caller gets a copy to free.
        m_set->GetAttribute2(kAttrFaceName, &v);
        *p = v != 0 && v != -1 ? SysAllocString(reinterpret_cast<const char16_t*>(v)) : nullptr;
        return S_OK;
    }
    STDMETHODIMP put_Name(BSTR v) override
    {
        if (!m_set || !v)
            return E_FAIL;
        // Face names live as long as the server, so no set holds a freed name.
        m_set->SetAttribute(kAttrFaceName, LONG_PTR(PersistentFaceName(v)));
        return S_OK;
    }
    STDMETHODIMP get_Bold(LONG* p) override
    {
        LONG w = 0;
        HRESULT hr = Get(kFontWeight, &w);
        // Only the exact weight 700 is bold: a stored 600 reads as 0. put_Bold writes 700 or 300,
        // so its own values read back as 1 and 0.
        if (SUCCEEDED(hr))
            *p = w == 700 ? 1 : 0;
        return hr;
    }
    STDMETHODIMP put_Bold(LONG v) override { return Put(kFontWeight, v ? 700 : 300); }
    STDMETHODIMP get_Italic(LONG* p) override { return Get(kItalic, p); }
    STDMETHODIMP put_Italic(LONG v) override { return Put(kItalic, v); }
    STDMETHODIMP get_UnderlineStyle(LONG* p) override { return Get(kUnderline, p); }
    STDMETHODIMP put_UnderlineStyle(LONG v) override { return Put(kUnderline, v); }
    STDMETHODIMP get_Size(LONG* p) override { return Get(kAttrFontSize, p); }
    STDMETHODIMP put_Size(LONG v) override { return Put(kAttrFontSize, v); }
    STDMETHODIMP get_Color(LONG* p) override { return Get(kFontColor, p); }
    STDMETHODIMP put_Color(LONG v) override { return Put(kFontColor, v); }
    STDMETHODIMP get_Effects(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Effects(LONG) override { return E_NOTIMPL; }

private:
    HRESULT Get(LONG id, LONG* p)
    {
        if (!m_set || !p)
            return E_FAIL;
        LONG_PTR v = 0;
        m_set->GetAttribute1(id, &v);
        *p = LONG(v);
        return S_OK;
    }
    HRESULT Put(LONG id, LONG v)
    {
        if (!m_set)
            return E_FAIL;
        m_set->SetAttribute(id, v);
        return S_OK;
    }
    IAttributeSet* m_set;
};

// ---- property pages of the elements ----

enum class Kind { ChartArea, PlotArea, Title, Legend, Series, ValueAxis, CategoryAxis };

// One property page of an element. Within a table the order values above 0 must run from 1 without
// gap or repeat, because GetPages allocates one slot per such entry and writes to slot order - 1.
// In kChartAreaPages, eight entries with orders 1 to 6 and two zeros give an array of six.
struct PageEntry {
    const CLSID* page;
    int order; // place in GetPages from 1; 0: answered by GetCategoryName only
    UINT caption; // 0: none
};

const PageEntry kChartAreaPages[] = {
    {&CLSID_QVPage93AC49FE, 1, 12003}, {&CLSID_QVPage8AA9810E, 2, 12005}, {&CLSID_QVPage1D6BC7C0, 3, 12007},
    {&CLSID_QVPage4BE2278F, 4, 12004}, {&CLSID_QVPage9F933F30, 5, 12006}, {&CLSID_QVPage957934B8, 6, 12010},
    {&CLSID_QVPage0464289A, 0, 12008}, {&CLSID_QVPage5CC3A53F, 0, 12009}};
const PageEntry kPlotAreaPages[] = {
    {&CLSID_QVPage93AC49FE, 1, 12043}, {&CLSID_QVPage4BE2278F, 2, 12044}, {&CLSID_QVPage8AA9810E, 3, 12045},
    {&CLSID_QVPage9F933F30, 4, 12046}, {&CLSID_QVPage1D6BC7C0, 5, 12047}, {&CLSID_QVPage0464289A, 6, 12048},
    {&CLSID_QVPageE118D40B, 0, 12049}};
const PageEntry kTitlePages[] = {
    {&CLSID_QVPage4EA4B5CE, 1, 12042}, {&CLSID_QVPage93AC49FE, 2, 12034}, {&CLSID_QVPage8AA9810E, 3, 12036},
    {&CLSID_QVPage1D6BC7C0, 4, 12038}, {&CLSID_QVPage4BE2278F, 5, 12035}, {&CLSID_QVPage9F933F30, 6, 12037},
    {&CLSID_QVPage0464289A, 7, 12039}, {&CLSID_QVPage5CC3A53F, 8, 12040}, {&CLSID_QVPage957934B8, 9, 12041}};
const PageEntry kLegendPages[] = {
    {&CLSID_QVPage93AC49FE, 1, 12019}, {&CLSID_QVPage8AA9810E, 2, 12021}, {&CLSID_QVPage1D6BC7C0, 3, 12023},
    {&CLSID_QVPage4BE2278F, 4, 12020}, {&CLSID_QVPage9F933F30, 5, 12022}, {&CLSID_QVPage0464289A, 6, 12024},
    {&CLSID_QVPage5CC3A53F, 7, 12025}, {&CLSID_QVPage957934B8, 8, 12026}};
// The first page has caption 0, so GetPages lists it but GetCategoryName answers E_NOTIMPL for it.
const PageEntry kSeriesPages[] = {
    {&CLSID_QVPage884BC4B5, 1, 0},     {&CLSID_QVPage93AC49FE, 2, 12028}, {&CLSID_QVPage8AA9810E, 3, 12030},
    {&CLSID_QVPage1D6BC7C0, 4, 12032}, {&CLSID_QVPage4BE2278F, 5, 12029}, {&CLSID_QVPage9F933F30, 6, 12031},
    {&CLSID_QVPage0464289A, 7, 12033}};
const PageEntry kValueAxisPages[] = {{&CLSID_QVPage55829A67, 1, 12011},
                                     {&CLSID_QVPageF69476A4, 2, 12012},
                                     {&CLSID_QVPage957934B8, 3, 12013},
                                     {&CLSID_QVPage5CC3A53F, 4, 12014}};
const PageEntry kCategoryAxisPages[] = {{&CLSID_QVPage55829A67, 1, 12015},
                                        {&CLSID_QVPage957934B8, 2, 12017},
                                        {&CLSID_QVPage5CC3A53F, 3, 12018},
                                        {&CLSID_QVPageF69476A4, 0, 12016}};

struct PageList {
    const PageEntry* entries;
    size_t count;
};

PageList PagesOf(Kind k)
{
    switch (k) {
    case Kind::ChartArea:
        return {kChartAreaPages, std::size(kChartAreaPages)};
    case Kind::PlotArea:
        return {kPlotAreaPages, std::size(kPlotAreaPages)};
    case Kind::Title:
        return {kTitlePages, std::size(kTitlePages)};
    case Kind::Legend:
        return {kLegendPages, std::size(kLegendPages)};
    case Kind::Series:
        return {kSeriesPages, std::size(kSeriesPages)};
    case Kind::ValueAxis:
        return {kValueAxisPages, std::size(kValueAxisPages)};
    case Kind::CategoryAxis:
        return {kCategoryAxisPages, std::size(kCategoryAxisPages)};
    }
    return {nullptr, 0};
}

// ---- element objects ----

// What every element object shares: its chart and element (each checked for life), the look
// members, the property pages and the sheet's attribute support.
template <class I>
class CElementObject : public CAutoObject<I>, public ISpecifyPropertyPages, public IQVAttrSupport {
public:
    // The three bases each bring the IUnknown methods, and these overrides stand for all of them,
    // so a reference taken through any interface lands in the one count.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return CAutoObject<I>::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return CAutoObject<I>::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CAutoObject<I>::Release(); }

    STDMETHODIMP get_Border(IQVBorder** p) override
    {
        if (!Bound())
            return E_NOTIMPL;
        if (!p)
            return E_POINTER;
        *p = nullptr;
        // Set lends its pointer and the new border counts its own reference, so both work on the
        // same set: a colour put on the border changes the element itself.
        return Hand(new (std::nothrow) CQVBorder(Chart(), Set()), IID_IQVBorder, p);
    }
    // Takes the colour alone: line style and weight of the given border are not copied.
    STDMETHODIMP put_Border(IQVBorder* v) override { return PutColor(v, kLineColor); }
    STDMETHODIMP get_Interior(IQVInterior** p) override
    {
        if (!Bound() || !p)
            return E_POINTER;
        *p = nullptr;
        return Hand(new (std::nothrow) CQVInterior(Chart(), Set()), IID_IQVInterior, p);
    }
    STDMETHODIMP put_Interior(IQVInterior* v) override { return PutColor(v, kFillColor); }
    STDMETHODIMP get_Font(IQVFont** p) override
    {
        if (!Bound() || !p)
            return E_POINTER;
        *p = nullptr;
        return Hand(new (std::nothrow) CQVFont(Set()), IID_IQVFont, p);
    }

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override
    {
        if (!pages)
            return E_POINTER;
        const PageList list = PagesOf(PageKind());
        size_t n = 0;
        for (size_t i = 0; i < list.count; ++i)
            n += list.entries[i].order > 0;
        // The count stays 0 until the array is filled, so a failure leaves nothing to free. The
        // entries are placed by their order and not by table position. The caller frees the array
        // with CoTaskMemFree.
        pages->cElems = 0;
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(n * sizeof(GUID)));
        if (!pages->pElems)
            return E_OUTOFMEMORY;
        for (size_t i = 0; i < list.count; ++i)
            if (list.entries[i].order > 0)
                pages->pElems[list.entries[i].order - 1] = *list.entries[i].page;
        pages->cElems = ULONG(n);
        return S_OK;
    }

    // IQVAttrSupport
    STDMETHODIMP GetAttributtes(IUnknown** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        IAttributeSet* set = Bound() ? Set() : nullptr;
        if (!set)
            return E_POINTER;
        // QueryInterface adds the caller's reference; the pointer from Set is only lent.
        return set->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }
    STDMETHODIMP GetCategoryName(REFIID page, UINT* name) override
    {
        if (!name)
            return E_POINTER;
        *name = 0;
        if (!Bound())
            return E_NOTIMPL;
        const PageList list = PagesOf(PageKind());
        // Looks through the whole table, so pages with order 0, which GetPages leaves out, still
        // get a caption here.
        for (size_t i = 0; i < list.count; ++i)
            if (*list.entries[i].page == page) {
                *name = list.entries[i].caption;
                return *name ? S_OK : E_NOTIMPL;
            }
        return E_NOTIMPL;
    }
    STDMETHODIMP Update() override
    {
        // DoUpdate is called only behind this check, so the overrides use Chart() and their
        // element without testing for null.
        if (Bound())
            DoUpdate();
        return S_OK;
    }
    STDMETHODIMP TranslateColor(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }

protected:
    explicit CElementObject(CChartBuild& chart) : m_chart(&chart) {}

    void* Find(REFIID riid) override
    {
        // Each cast picks the right base subobject; the address goes out as void* and must already
        // be that of the interface asked for.
        if (riid == IID_ISpecifyPropertyPages)
            return static_cast<ISpecifyPropertyPages*>(this);
        if (riid == IID_IQVAttrSupport)
            return static_cast<IQVAttrSupport*>(this);
        return CAutoObject<I>::Find(riid);
    }
    CChartBuild* Chart() const { return m_chart.get(); }
    // False when unbound or when the element or the chart is gone.
    virtual bool Bound() const = 0;
    // The element's attribute set (borrowed).
    virtual IAttributeSet* Set() const = 0;
    virtual Kind PageKind() const = 0;
    virtual void DoUpdate() = 0;
    void Announce() const { m_chart.Announce(); }

    HRESULT PutColor(IDispatch* format, LONG id)
    {
        if (!format || !Bound())
            return E_POINTER;
        // The colour starts at 0, so a format object that answers neither interface sets colour 0.
        // The format is read through its interfaces, which lets it come from another element or
        // chart.
        LONG color = 0;
        ReadColor(format, color);
        if (IAttributeSet* set = Set())
            set->SetAttribute(id, color);
        Announce();
        return S_OK;
    }
    // Asks for a border first and an interior second, whichever put called it, so an object with
    // both gives its border colour.
    static void ReadColor(IDispatch* format, LONG& color)
    {
        IQVBorder* border = nullptr;
        IQVInterior* interior = nullptr;
        if (SUCCEEDED(format->QueryInterface(IID_IQVBorder, reinterpret_cast<void**>(&border))) && border) {
            border->get_Color(&color);
            border->Release();
        } else if (SUCCEEDED(format->QueryInterface(IID_IQVInterior, reinterpret_cast<void**>(&interior))) &&
                   interior) {
            interior->get_Color(&color);
            interior->Release();
        }
    }

    ChartLink m_chart;
};

// An element object over one CChartBaseObject, checked through its life token.
template <class I>
class CBoundElement : public CElementObject<I> {
protected:
    CBoundElement(CChartBuild& chart, CChartBaseObject* element)
        : CElementObject<I>(chart), m_element(element),
          m_life(element ? element->LifeToken() : std::weak_ptr<const char>())
    {
    }
    // Needs three things: a pointer, an unexpired element token and a living chart. The address of
    // a destroyed element is thus never followed.
    CChartBaseObject* Element() const
    {
        return m_element && !m_life.expired() && this->Chart() ? m_element : nullptr;
    }
    bool Bound() const override { return Element() != nullptr; }
    IAttributeSet* Set() const override
    {
        CChartBaseObject* e = Element();
        return e ? e->Attributes() : nullptr;
    }

public:
    // Position and size in points; a put rebuilds the element and updates as the sheet does.
    STDMETHODIMP get_Left(float* p) override { return Box(p, [](CChartBaseObject& e) { return e.left; }); }
    STDMETHODIMP get_Top(float* p) override { return Box(p, [](CChartBaseObject& e) { return e.top; }); }
    STDMETHODIMP get_Width(float* p) override
    {
        return Box(p, [](CChartBaseObject& e) { return e.right - e.left; });
    }
    STDMETHODIMP get_Height(float* p) override
    {
        return Box(p, [](CChartBaseObject& e) { return e.bottom - e.top; });
    }
    // The box is left, top, right, bottom, so b[0] moves only the left edge. From left 10 and
    // right 110, put_Left(30) asks for a width of 80, while put_Width(50) asks for right 60 and
    // leaves the left edge alone.
    STDMETHODIMP put_Left(float v) override { return Move([v](float b[4]) { b[0] = v; }); }
    STDMETHODIMP put_Top(float v) override { return Move([v](float b[4]) { b[1] = v; }); }
    STDMETHODIMP put_Width(float v) override { return Move([v](float b[4]) { b[2] = b[0] + v; }); }
    STDMETHODIMP put_Height(float v) override { return Move([v](float b[4]) { b[3] = b[1] + v; }); }

private:
    template <class F>
    HRESULT Box(float* p, F f)
    {
        CChartBaseObject* e = Element();
        if (!e || !p)
            return E_POINTER;
        *p = f(*e);
        return S_OK;
    }
    template <class F>
    HRESULT Move(F f)
    {
        CChartBaseObject* e = Element();
        if (!e)
            return E_POINTER;
        // The lambda edits a copy of the box, and the chart applies it through SetElementBox. Only
        // then is the element rebuilt, so that the rebuild comes after the new box, and Update
        // adds the work that belongs to its kind.
        float b[4] = {e->left, e->top, e->right, e->bottom};
        f(b);
        this->Chart()->SetElementBox(*e, b[0], b[1], b[2], b[3]);
        e->Rebuild();
        this->Update();
        return S_OK;
    }

    CChartBaseObject* m_element;
    std::weak_ptr<const char> m_life;
};

class CQVChartArea final : public CElementObject<IChartArea> {
public:
    explicit CQVChartArea(CChartBuild& chart) : CElementObject(chart) {}
    ~CQVChartArea() override { ReleaseRef(m_set); }
    STDMETHODIMP get_Left(float*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Left(float) override { return E_NOTIMPL; }
    STDMETHODIMP get_Width(float*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Width(float) override { return E_NOTIMPL; }
    STDMETHODIMP get_Top(float*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Top(float) override { return E_NOTIMPL; }
    STDMETHODIMP get_Height(float*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Height(float) override { return E_NOTIMPL; }

protected:
    // The chart area is the chart itself.
    bool Bound() const override { return Chart() != nullptr; }
    IAttributeSet* Set() const override
    {
        // GetElementAttributes returns a counted set while Set promises a lent one, so the
        // reference is parked in m_set until the next call or the destructor. The set is asked for
        // again each time, so a pointer from an earlier call may no longer be valid after a later
        // one.
        ReleaseRef(m_set);
        if (CChartBuild* c = Chart())
            m_set = GetElementAttributes(*c, 1);
        return m_set;
    }
    Kind PageKind() const override { return Kind::ChartArea; }
    void DoUpdate() override { Announce(); }

private:
    mutable IAttributeSet* m_set = nullptr; // the root drawing's set of the last use
};

class CQVPlotArea final : public CBoundElement<IQVPlotArea> {
public:
    CQVPlotArea(CChartBuild& chart, CChartBaseObject* plot) : CBoundElement(chart, plot) {}
    STDMETHODIMP get_FillFormat(IQVFillFormat** p) override
    {
        if (p)
            *p = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP put_FillFormat(IQVFillFormat*) override { return E_NOTIMPL; }

protected:
    Kind PageKind() const override { return Kind::PlotArea; }
    void DoUpdate() override { Announce(); }
};

class CQVChartTitle final : public CBoundElement<IQVChartTitle> {
public:
    // The typed pointer repeats the one in the base class; it must be used only after Element()
    // has confirmed that the title is alive.
    CQVChartTitle(CChartBuild& chart, CChartTitle* title) : CBoundElement(chart, title), m_title(title) {}
    STDMETHODIMP get_Text(BSTR* p) override
    {
        if (!Element() || !p)
            return E_POINTER;
        const char16_t* text = m_title->Text();
        *p = nullptr;
        if (text && !(*p = SysAllocString(text)))
            return E_OUTOFMEMORY;
        return S_OK;
    }
    STDMETHODIMP put_Text(BSTR v) override
    {
        if (!v)
            return E_FAIL;
        if (!Element())
            return E_POINTER;
        // A text of several lines, or one that had them, moves the plot area: it is laid out again.
        auto lines = [](const char16_t* t) {
            return t && std::u16string_view(t).find_first_of(u"\r\n") != std::u16string_view::npos;
        };
        // Both texts are looked at before the new one replaces the old. Going from one line to two
        // needs a layout, and so does the way back; replacing "Sales" by "Costs" only refreshes
        // the title.
        const bool relayout = lines(m_title->Text()) || lines(v);
        m_title->SetTitleText(v);
        if (relayout && Chart()->Title(0) == m_title) {
            Chart()->RelayoutChart();
        } else {
            m_title->Refresh();
            Chart()->RebuildDrawing();
        }
        Chart()->Redraw();
        return S_OK;
    }

protected:
    Kind PageKind() const override { return Kind::Title; }
    void DoUpdate() override
    {
        CChartBuild* c = Chart();
        c->SetChanged();
        // The title is rebuilt before the chart is refreshed and the drawing rebuilt, so both come
        // after its new state; the redraw is last.
        m_title->Rebuild();
        c->RefreshChart();
        c->RebuildDrawing();
        c->Redraw();
    }

private:
    CChartTitle* m_title;
};

class CQVChartLegend final : public CBoundElement<IQVChartLegend> {
public:
    CQVChartLegend(CChartBuild& chart, CChartLegend* legend) : CBoundElement(chart, legend), m_legend(legend) {}

protected:
    Kind PageKind() const override { return Kind::Legend; }
    void DoUpdate() override
    {
        CChartBuild* c = Chart();
        m_legend->Rebuild();
        c->SetChanged();
        c->RebuildDrawing();
        c->Redraw();
    }

private:
    CChartLegend* m_legend;
};

class CQVChartAxis final : public CElementObject<IQVChartAxis> {
public:
    // Guards the axis with its own token, as CBoundElement does for other elements, but offers no
    // position or size. Many of the puts below return S_OK without doing anything once the axis is
    // gone.
    CQVChartAxis(CChartBuild& chart, CChartAxis* axis)
        : CElementObject(chart), m_axis(axis), m_life(axis ? axis->LifeToken() : std::weak_ptr<const char>())
    {
    }
    STDMETHODIMP get_MajorUnit(float* p) override
    {
        if (!p)
            return E_POINTER;
        CChartAxis* v = ScaledAxis();
        *p = v ? v->Scale().majorUnit : 0.0f;
        return S_OK;
    }
    STDMETHODIMP put_MajorUnit(float value) override
    {
        if (CChartAxis* v = ScaledAxis())
            v->Scale().majorUnit = value;
        return S_OK;
    }
    STDMETHODIMP get_MinorUnit(float* p) override
    {
        if (!p)
            return E_POINTER;
        // n minor ticks cut a major step into n + 1 parts: a major unit of 10 with 4 minor ticks
        // gives 10 / 5 = 2, and with no minor ticks the minor unit equals the major one.
        CChartAxis* v = ValueAxis();
        *p = v ? v->Scale().majorUnit / (v->Scale().minorTickCount + 1.0f) : 0.0f;
        return S_OK;
    }
    // The value is kept as the number of minor ticks between two major ticks.
    STDMETHODIMP put_MinorUnit(float value) override
    {
        if (CChartAxis* v = ValueAxis())
            v->Scale().minorTickCount = value;
        return S_OK;
    }
    STDMETHODIMP get_HasMajorGridlines(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        // With no axis *p is left as it came in and the result is S_OK. The tick mark and crosses
        // getters work the same way, so a caller needs a starting value of its own.
        if (CChartAxis* a = Axis())
            *p = a->MajorGridlines() ? 1 : 0;
        return S_OK;
    }
    STDMETHODIMP put_HasMajorGridlines(LONG v) override
    {
        if (CChartAxis* a = Axis())
            a->SetHasMajorGridlines(v != 0);
        return S_OK;
    }
    STDMETHODIMP get_HasMinorGridlines(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        if (CChartAxis* a = Axis())
            *p = a->MinorGridlines() ? 1 : 0;
        return S_OK;
    }
    STDMETHODIMP put_HasMinorGridlines(LONG v) override
    {
        if (CChartAxis* a = Axis())
            a->SetHasMinorGridlines(v != 0);
        return S_OK;
    }
    STDMETHODIMP get_HasTitle(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasTitle(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_MajorTickMarks(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        if (CChartAxis* a = Axis())
            *p = a->Scale().majorTickMark;
        return S_OK;
    }
    STDMETHODIMP put_MajorTickMarks(LONG v) override
    {
        if (CChartAxis* a = Axis())
            a->SetMajorTickMark(v);
        return S_OK;
    }
    STDMETHODIMP get_MinorTickMarks(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        if (CChartAxis* a = Axis())
            *p = a->Scale().minorTickMark;
        return S_OK;
    }
    STDMETHODIMP put_MinorTickMarks(LONG v) override
    {
        if (CChartAxis* a = Axis())
            a->SetMinorTickMark(v);
        return S_OK;
    }
    STDMETHODIMP get_Crosses(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        if (CChartAxis* v = ValueAxis())
            *p = v->Scale().crosses;
        return S_OK;
    }
    STDMETHODIMP put_Crosses(LONG value) override
    {
        if (CChartAxis* v = ValueAxis())
            v->SetCrosses(value);
        return S_OK;
    }
    STDMETHODIMP get_MinValue(double* p) override
    {
        if (!p)
            return E_POINTER;
        CChartAxis* v = ScaledAxis();
        *p = v ? v->Scale().minimum : 0.0;
        return S_OK;
    }
    STDMETHODIMP put_MinValue(double value) override
    {
        // The limit is stored and the chart refreshed at once. The automatic flag is not touched
        // here; it has its own put_MinValueIsAuto.
        if (CChartAxis* v = ScaledAxis()) {
            v->Scale().minimum = value;
            Chart()->RefreshChart();
        }
        return S_OK;
    }
    STDMETHODIMP get_MaxValue(double* p) override
    {
        if (!p)
            return E_POINTER;
        CChartAxis* v = ScaledAxis();
        *p = v ? v->Scale().maximum : 0.0;
        return S_OK;
    }
    STDMETHODIMP put_MaxValue(double value) override
    {
        if (CChartAxis* v = ScaledAxis()) {
            v->Scale().maximum = value;
            Chart()->RefreshChart();
        }
        return S_OK;
    }
    STDMETHODIMP get_MinValueIsAuto(LONG* p) override { return GetFlag(p, &CAxisScale::minimumIsAuto); }
    STDMETHODIMP put_MinValueIsAuto(LONG v) override { return PutFlag(v, &CAxisScale::minimumIsAuto); }
    STDMETHODIMP get_MaxValueIsAuto(LONG* p) override { return GetFlag(p, &CAxisScale::maximumIsAuto); }
    STDMETHODIMP put_MaxValueIsAuto(LONG v) override { return PutFlag(v, &CAxisScale::maximumIsAuto); }
    STDMETHODIMP get_MajorUnitIsAuto(LONG* p) override { return GetFlag(p, &CAxisScale::majorUnitIsAuto); }
    STDMETHODIMP put_MajorUnitIsAuto(LONG v) override { return PutFlag(v, &CAxisScale::majorUnitIsAuto); }
    STDMETHODIMP get_MinorUnitIsAuto(LONG* p) override { return GetFlag(p, &CAxisScale::minorUnitIsAuto); }
    STDMETHODIMP put_MinorUnitIsAuto(LONG v) override { return PutFlag(v, &CAxisScale::minorUnitIsAuto); }
    STDMETHODIMP get_WorkbookScaling(LONG* p) override { return GetFlag(p, &CAxisScale::workbookRule); }
    // This flag also opens other puts for a category axis: until it is set, put_MinValue,
    // put_MaxValue, put_MajorUnit and put_CrossesAt ignore that axis and still return S_OK. It
    // therefore has to be put first.
    STDMETHODIMP put_WorkbookScaling(LONG v) override { return PutFlag(v, &CAxisScale::workbookRule); }
    STDMETHODIMP get_Reversed(LONG* p) override { return GetFlag(p, &CAxisScale::reversed); }
    // A category axis ignores the flag with S_OK, as does an axis that is gone, where PutFlag
    // alone would give E_POINTER.
    STDMETHODIMP put_Reversed(LONG v) override { return ValueAxis() ? PutFlag(v, &CAxisScale::reversed) : S_OK; }
    STDMETHODIMP get_NumberFormat(BSTR* p) override
    {
        if (!p)
            return E_POINTER;
        const std::u16string* code = nullptr;
        // The format is read through the concrete axis class, found by cast. A null axis fails
        // both casts, which gives a null string and S_OK.
        if (auto* v = dynamic_cast<CChartValueAxis*>(Axis()))
            code = &v->NumberFormat();
        else if (auto* c = dynamic_cast<CChartCategoryAxis*>(Axis()))
            code = &c->NumberFormat();
        *p = code ? SysAllocStringLen(code->data(), UINT(code->size())) : nullptr;
        return S_OK;
    }
    // The category axis takes it for the labels of its numeric scale (scatter and bubble X).
    STDMETHODIMP put_NumberFormat(BSTR value) override
    {
        // A null string counts as the empty code. The text is copied by its BSTR length, and the
        // copy is then moved into the axis.
        std::u16string code = value ? std::u16string(value, SysStringLen(value)) : std::u16string();
        if (auto* v = dynamic_cast<CChartValueAxis*>(Axis()))
            v->SetNumberFormat(std::move(code));
        else if (auto* c = dynamic_cast<CChartCategoryAxis*>(Axis()))
            c->SetNumberFormat(std::move(code));
        return S_OK;
    }
    STDMETHODIMP get_Type(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        CChartAxis* a = Axis();
        *p = !a ? QVAxisTypeUnknown : a->IsValueAxis() ? QVAxisTypeValue : QVAxisTypeCategory;
        return S_OK;
    }
    STDMETHODIMP GetGridlineAttributes(LONG kind, IUnknown** p) override
    {
        if (!p)
            return E_POINTER;
        *p = nullptr;
        CChartAxis* a = Axis();
        if (!a)
            return E_FAIL;
        // Kinds 1 and 2 are the known gridlines: for these a missing look is E_FAIL, while another
        // kind without a look, say 3, is E_INVALIDARG. GridlineLook lends its pointer, so the
        // caller's reference is added here.
        IAttributeSet* look = a->GridlineLook(int(kind));
        if (!look)
            return kind == 1 || kind == 2 ? E_FAIL : E_INVALIDARG;
        look->AddRef();
        *p = look;
        return S_OK;
    }
    STDMETHODIMP put_Title(BSTR v) override
    {
        CChartAxis* a = Axis();
        if (!a)
            return S_OK;
        // The old state is read before SetTitle changes it. The chart is laid out again only when
        // a title appears where there was none; a changed or removed title does not ask for it
        // here.
        const bool had = a->HasTitle();
        a->SetTitle(v);
        if (!had && a->HasTitle())
            Chart()->RelayoutChart();
        return S_OK;
    }
    STDMETHODIMP get_Title(BSTR* p) override
    {
        if (!p)
            return E_POINTER;
        CChartAxis* a = Axis();
        if (!a)
            return E_FAIL;
        *p = a->HasTitle() ? SysAllocString(a->Title().c_str()) : nullptr;
        return S_OK;
    }

protected:
    bool Bound() const override { return Axis() != nullptr; }
    IAttributeSet* Set() const override { return Axis() ? Axis()->Attributes() : nullptr; }
    Kind PageKind() const override
    {
        // GetPages does not test Bound, so an axis that is gone still lists pages: those of a
        // category axis.
        CChartAxis* a = Axis();
        return a && a->IsValueAxis() ? Kind::ValueAxis : Kind::CategoryAxis;
    }
    void DoUpdate() override
    {
        CChartBuild* c = Chart();
        c->RefreshChart();
        c->SetChanged();
        c->Redraw();
    }

    // Adds one group to the category axis. A null text is the signal to clear all groups, whatever
    // level and start say, so an empty label must be a real empty string. Levels run from 1 to 8
    // and starts from 0 to 1000000; longer texts are cut to 1023 characters. Though declared
    // protected here, the method is reached through the IQVChartAxis pointer.
    STDMETHODIMP put_CategoryGroup(LONG level, LONG start, BSTR text) override
    {
        auto* a = dynamic_cast<CChartCategoryAxis*>(Axis());
        if (!a)
            return S_OK;
        if (!text) {
            a->ClearCategoryGroups();
            return S_OK;
        }
        if (level < 1 || level > 8 || start < 0 || start > 1000000)
            return E_INVALIDARG;
        a->AddCategoryGroup(int(level), int(start), std::u16string(text, SysStringLen(text)).substr(0, 1023));
        return S_OK;
    }
    STDMETHODIMP get_CategoryGroup(LONG level, LONG index, LONG* start, BSTR* text) override
    {
        if (!start || !text)
            return E_POINTER;
        auto* a = dynamic_cast<CChartCategoryAxis*>(Axis());
        int first = 0;
        std::u16string label;
        // Groups can be read by counting index up from 0 until S_FALSE, which also answers a
        // negative index or a value axis; start and text are then left unset.
        if (!a || index < 0 || !a->CategoryGroupAt(int(level), size_t(index), first, label))
            return S_FALSE;
        *start = LONG(first);
        *text = SysAllocStringLen(label.data(), UINT(label.size()));
        return S_OK;
    }
    STDMETHODIMP put_CrossesAt(LONG kind, double value) override
    {
        auto* a = dynamic_cast<CChartCategoryAxis*>(Axis());
        // On an axis without the workbook rule the crossing is dropped with S_OK, even for an
        // unknown kind, as the kinds are checked only after this test. A value that is not finite
        // is stored as 0.
        if (!a || !a->Scale().workbookRule)
            return S_OK;
        if (kind != QVAxisCrossesAutomatic && kind != QVAxisCrossesMinimum && kind != QVAxisCrossesMaximum &&
            kind != QVAxisCrossesCustom)
            return E_INVALIDARG;
        a->SetCrossing(int(kind), std::isfinite(value) ? value : 0.0);
        return S_OK;
    }

    STDMETHODIMP get_CrossesAt(LONG* kind, double* value) override
    {
        if (!kind || !value)
            return E_INVALIDARG;
        auto* a = dynamic_cast<CChartCategoryAxis*>(Axis());
        *kind = a ? LONG(a->Crossing()) : LONG(QVAxisCrossesAutomatic);
        *value = a ? a->CrossingValue() : 0.0;
        return S_OK;
    }
    STDMETHODIMP put_DateAxis(LONG on, LONG base, double major, LONG majorUnit, double minor, LONG minorUnit) override
    {
        auto* a = dynamic_cast<CChartCategoryAxis*>(Axis());
        if (!a)
            return S_OK;
        // Odd input is replaced and not refused: a unit outside 0 to 2 becomes -1, and a step that
        // is not finite and positive becomes 0. put_DateAxis(1, 5, -2.0, 1, NaN, 2) stores base
        // -1, major step 0 with unit 1, and minor step 0 with unit 2.
        auto unit = [](LONG u) { return u >= 0 && u <= 2 ? int(u) : -1; };
        auto step = [](double d) { return std::isfinite(d) && d > 0 ? d : 0.0; };
        // With on at 0 the scale keeps its default values, so turning the date axis off also
        // forgets the steps and units.
        CChartCategoryAxis::DateScale scale;
        if (on) {
            scale = {true, unit(base), step(major), unit(majorUnit), step(minor), unit(minorUnit)};
        }
        a->SetDateScale(scale);
        return S_OK;
    }
    STDMETHODIMP get_DateAxis(LONG* on, LONG* base, double* major, LONG* majorUnit, double* minor, LONG* minorUnit) override
    {
        if (!on || !base || !major || !majorUnit || !minor || !minorUnit)
            return E_INVALIDARG;
        auto* a = dynamic_cast<CChartCategoryAxis*>(Axis());
        const CChartCategoryAxis::DateScale scale = a ? a->GetDateScale() : CChartCategoryAxis::DateScale{};
        *on = scale.on ? 1 : 0;
        *base = scale.base;
        *major = scale.major;
        *majorUnit = scale.majorUnit;
        *minor = scale.minor;
        *minorUnit = scale.minorUnit;
        return S_OK;
    }

private:
    CChartAxis* Axis() const { return m_axis && !m_life.expired() && Chart() ? m_axis : nullptr; }
    CChartAxis* ValueAxis() const
    {
        CChartAxis* a = Axis();
        return a && a->IsValueAxis() ? a : nullptr;
    }
    // The axis whose limits and major unit are set: the value axis, or the category axis of a
    // chart read from a file, whose X values (scatter and bubble charts) take the file's fixed
    // limits; charts made here ignore them on the category axis.
    CChartAxis* ScaledAxis() const
    {
        CChartAxis* a = Axis();
        return a && (a->IsValueAxis() || a->Scale().workbookRule) ? a : nullptr;
    }
    // One reader and one writer serve the boolean settings through a pointer to member. They give
    // E_POINTER for an axis that is gone, unlike the puts above that return S_OK.
    HRESULT GetFlag(LONG* p, bool CAxisScale::*flag)
    {
        CChartAxis* a = Axis();
        if (!a || !p)
            return E_POINTER;
        *p = a->Scale().*flag ? 1 : 0;
        return S_OK;
    }
    HRESULT PutFlag(LONG v, bool CAxisScale::*flag)
    {
        CChartAxis* a = Axis();
        if (!a)
            return E_POINTER;
        a->Scale().*flag = v != 0;
        return S_OK;
    }

    CChartAxis* m_axis;
    std::weak_ptr<const char> m_life;
};

// Holds the chart's identity while it lives.
struct OwnerRef {
    IUnknown* owner;
    explicit OwnerRef(IUnknown* o) : owner(o)
    {
        if (owner)
            owner->AddRef();
    }
    ~OwnerRef()
    {
        if (owner)
            owner->Release();
    }
    // A copied guard would release the owner a second time.
    OwnerRef(const OwnerRef&) = delete;
    OwnerRef& operator=(const OwnerRef&) = delete;
};

class CQVChartSeries final : public CElementObject<IQVChartSeries> {
public:
    // Holding the owner keeps the chart's identity alive for as long as a caller keeps a series
    // object. The series itself may still go before that, so its own token is checked as well.
    CQVChartSeries(IUnknown* owner, CChartBuild& chart, CChartGroup* series)
        : CElementObject(chart), m_owner(owner), m_series(series),
          m_life(series ? series->LifeToken() : std::weak_ptr<const char>())
    {
    }
    STDMETHODIMP put_Interior(IQVInterior* v) override
    {
        CChartGroup* s = Series();
        if (!v || !s)
            return E_POINTER;
        LONG color = 0, pattern = 0, patternColor = 0;
        v->get_Color(&color);
        IAttributeSet* set = s->Attributes();
        if (set)
            set->SetAttribute(kFillColor, color);
        // The colour has been copied whatever the pattern is. A failed get_Pattern, as CQVInterior
        // gives, counts as 0, and then the fill kind, pattern and pattern colour stay as they
        // were.
        if (FAILED(v->get_Pattern(&pattern)))
            pattern = 0;
        if (pattern != 0 && set) {
            set->SetAttribute(kFillKind, 1);
            set->SetAttribute(kFillPattern, pattern);
            v->get_PatternColor(&patternColor);
            set->SetAttribute(kPatternColor, patternColor);
        }
        Announce();
        return S_OK;
    }
    STDMETHODIMP get_Name(BSTR* p) override { return GetRange(kSeriesName, p); }
    STDMETHODIMP put_Name(BSTR v) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        CChartBuild* c = Chart();
        // First v is offered to the present name source as a data range, and only an exact S_OK
        // counts. Otherwise v is taken as the name itself: a new table gets it in cell 0, 0 and
        // replaces the source. CDataSource refuses ranges, so a name held in one goes the second
        // way.
        if (IQVDataSource* name = s->Source(kSeriesName); name && name->put_DataRange(v) == S_OK) {
            c->PlaceLegend();
            Update();
            return S_OK;
        }
        IQVDataSource* fresh = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                      reinterpret_cast<void**>(&fresh));
        if (FAILED(hr) || !fresh)
            return FAILED(hr) ? hr : E_FAIL;
        VARIANT text;
        VariantInit(&text);
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(v ? v : u"");
        fresh->SetValue(0, 0, text);
        VariantClear(&text);
        s->SetSource(kSeriesName, fresh);
        // Drops the reference from CoCreateInstance; the series has to hold its own from
        // SetSource.
        fresh->Release();
        c->RefreshLegendEntries();
        Update();
        return hr;
    }
    STDMETHODIMP get_Values(BSTR* p) override { return GetRange(kSeriesValues, p); }
    STDMETHODIMP put_Values(BSTR v) override
    {
        CChartGroup* s = Series();
        IQVDataSource* values = s ? s->Source(kSeriesValues) : nullptr;
        // The chart is laid out anew only if the source took the range; a refusal, a missing
        // source or a series that is gone all end in S_OK.
        if (values && SUCCEEDED(values->put_DataRange(v))) {
            CChartBuild* c = Chart();
            if (CChartPlotArea* plot = c->PlotAreaObject())
                plot->LayoutAsColumns();
            c->SetChanged();
            c->RebuildDrawing();
        }
        return S_OK;
    }
    STDMETHODIMP get_XValues(BSTR* p) override { return GetRange(kSeriesXValues, p); }
    STDMETHODIMP put_XValues(BSTR v) override { return PutRange(kSeriesXValues, v); }
    STDMETHODIMP get_Data(int which, IQVDataSource** p) override
    {
        CChartGroup* s = Series();
        if (!p || !s)
            return E_POINTER;
        *p = which >= 0 && which <= 3 ? s->Source(which) : nullptr;
        // Source lends its pointer, so the caller's reference is added here. An index outside 0 to
        // 3 gives null with S_OK.
        if (*p)
            (*p)->AddRef();
        return S_OK;
    }
    STDMETHODIMP put_Data(int which, IQVDataSource* v) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        // An index outside 0 to 3 is ignored without an error. This method asks for no redraw;
        // Update does that once the sources are in place.
        if (which >= 0 && which <= 3)
            s->SetSource(which, v);
        return S_OK;
    }
    STDMETHODIMP get_ChartType(LONG* p) override
    {
        CChartGroup* s = Series();
        if (!p || !s)
            return E_POINTER;
        *p = s->Layout().type;
        return S_OK;
    }
    STDMETHODIMP put_ChartType(LONG v) override
    {
        CChartGroup* s = Series();
        if (!s || !Chart()->PlotAreaObject())
            return E_POINTER;
        // A type the series does not take gives S_FALSE, which is a success code, so a caller has
        // to compare with S_OK to notice.
        if (s->SetChartType(v) != 0)
            return S_FALSE;
        Chart()->RebuildDrawing();
        return S_OK;
    }
    STDMETHODIMP get_ChartSubType(LONG* p) override
    {
        CChartGroup* s = Series();
        if (!p || !s)
            return E_POINTER;
        *p = s->Layout().subtype;
        return S_OK;
    }
    STDMETHODIMP put_ChartSubType(LONG v) override
    {
        CChartGroup* s = Series();
        if (!s || !Chart()->PlotAreaObject())
            return E_POINTER;
        return s->SetSubType(v) != 0 ? S_FALSE : S_OK;
    }
    STDMETHODIMP get_BSizes(BSTR* p) override { return GetRange(kSeriesSizes, p); }
    STDMETHODIMP put_BSizes(BSTR v) override { return PutRange(kSeriesSizes, v); }
    STDMETHODIMP put_ValueLabels(LONG on, LONG position, BSTR numberFormat) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        s->SetValueLabels(on != 0, int(position),
                          numberFormat ? std::u16string(numberFormat, SysStringLen(numberFormat)) : std::u16string());
        return S_OK;
    }
    STDMETHODIMP get_ValueLabels(LONG* on, LONG* position, BSTR* numberFormat) override
    {
        CChartGroup* s = Series();
        if (!on || !position || !numberFormat)
            return E_INVALIDARG;
        if (!s)
            return E_POINTER;
        *on = s->ValueLabels() ? 1 : 0;
        *position = s->ValueLabelPosition();
        const std::u16string& code = s->ValueLabelFormat();
        *numberFormat = code.empty() ? nullptr : SysAllocStringLen(code.data(), UINT(code.size()));
        return S_OK;
    }
    STDMETHODIMP get_LabelContents(LONG* parts, BSTR* separator) override
    {
        CChartGroup* s = Series();
        if (!parts || !separator)
            return E_INVALIDARG;
        if (!s)
            return E_POINTER;
        *parts = s->LabelParts();
        const std::u16string& between = s->LabelSeparator();
        *separator = between.empty() ? nullptr : SysAllocStringLen(between.data(), UINT(between.size()));
        return S_OK;
    }
    STDMETHODIMP GetPointLabel(LONG after, LONG* index, LONG* parts, BSTR* text, LONG* position, float* dx, float* dy,
                               LONG* size, LONG* bold) override
    {
        CChartGroup* s = Series();
        if (!index || !parts || !text || !position || !dx || !dy || !size || !bold)
            return E_INVALIDARG;
        *index = -1;
        *text = nullptr;
        if (!s)
            return E_POINTER;
        const auto& points = s->PointLabels();
        // Walks the labels in index order: start with after at -1 and pass the last index back
        // each time. With labels on points 2 and 5 the calls give 2, then 5, then S_FALSE with
        // *index at -1. upper_bound finds the next greater index, so the point given need not have
        // a label itself.
        const auto it = after < 0 ? points.begin() : points.upper_bound(size_t(after));
        if (it == points.end())
            return S_FALSE;
        *index = LONG(it->first);
        *parts = it->second.parts;
        *text = it->second.text.empty() ? nullptr : SysAllocStringLen(it->second.text.data(), UINT(it->second.text.size()));
        *position = it->second.position;
        *dx = it->second.dx;
        *dy = it->second.dy;
        *size = it->second.size;
        *bold = it->second.bold;
        return S_OK;
    }
    STDMETHODIMP put_LabelContents(LONG parts, BSTR separator) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        // Four low bits are kept, so 0x13 is stored as 3. A null separator becomes an empty one,
        // which get_LabelContents returns as null.
        s->SetLabelContents(int(parts & 0xF), separator ? std::u16string(separator, SysStringLen(separator)) : std::u16string());
        return S_OK;
    }
    STDMETHODIMP put_PointColor(LONG index, LONG color) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        if (index < 0 || index > 1000000)
            return E_INVALIDARG;
        // Keeping 24 bits drops the top byte, so a colour put here never reads back as -1, the
        // value get_PointColor uses for a point without its own colour.
        s->SetPointColour(int(index), COLORREF(color) & 0xFFFFFF);
        return S_OK;
    }
    STDMETHODIMP get_PointColor(LONG index, LONG* color) override
    {
        CChartGroup* s = Series();
        if (!s || !color)
            return E_POINTER;
        const std::optional<COLORREF> own = index >= 0 ? s->OwnPointColour(size_t(index)) : std::nullopt;
        *color = own ? LONG(*own) : -1;
        return own ? S_OK : S_FALSE;
    }
    STDMETHODIMP put_MarkerStyle(LONG style, float size) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        // Written as !(size >= 0) the test also refuses a size that is not a number, which size <
        // 0 would let through. Sizes above 72 are cut to 72.
        if (style < -1 || style > 9 || !(size >= 0))
            return E_INVALIDARG;
        s->SetOwnMarker(int(style), std::min(size, 72.0f));
        return S_OK;
    }
    STDMETHODIMP get_AxisGroup(LONG* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        *pVal = s->Secondary() ? 2 : 1;
        return S_OK;
    }
    STDMETHODIMP put_AxisGroup(LONG v) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        if (v != 1 && v != 2)
            return E_INVALIDARG;
        s->SetSecondary(v == 2);
        // The axis is there for the layouts to come.
        if (v == 2 && Chart()->PlotAreaObject())
            Chart()->PlotAreaObject()->SecondaryValueAxis();
        return S_OK;
    }
    STDMETHODIMP put_PointLabel(LONG index, LONG parts, BSTR text) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        if (index < 0 || index > 1000000)
            return E_INVALIDARG;
        // A negative parts value is stored as -1, and others keep their four low bits: -5 gives -1
        // and 0x12 gives 2. The text is cut to 1023 characters, and a null text counts as an empty
        // one.
        s->SetPointLabel(int(index), parts < 0 ? -1 : int(parts & 0xF),
                         text ? std::u16string(text, SysStringLen(text)).substr(0, 1023) : std::u16string());
        return S_OK;
    }
    STDMETHODIMP put_PointLabelPlace(LONG index, LONG position, float dx, float dy) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        if (index < 0 || index > 1000000 || position < -1 || position > kLabelRight)
            return E_INVALIDARG;
        s->SetPointLabelPlace(int(index), int(position), dx, dy);
        return S_OK;
    }
    STDMETHODIMP put_PointLabelFont(LONG index, LONG size, LONG bold) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        // The whole call is refused when one value is out of range, so size and bold are passed on
        // together or not at all.
        if (index < 0 || index > 1000000 || size < 0 || size > 400 || bold < -1 || bold > 1)
            return E_INVALIDARG;
        s->SetPointLabelLook(int(index), int(size), int(bold));
        return S_OK;
    }
    STDMETHODIMP get_FirstSliceAngle(LONG* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        CChartGroup* s = Series();
        *pVal = s ? s->FirstSliceAngle() : 0;
        return s ? S_OK : E_POINTER;
    }
    STDMETHODIMP put_FirstSliceAngle(LONG newVal) override
    {
        CChartGroup* s = Series();
        if (!s)
            return E_POINTER;
        // The remainder keeps the sign of newVal: 450 gives 90 and -450 gives -90, so the series
        // gets an angle between -359 and 359.
        s->SetFirstSliceAngle(int(newVal % 360));
        return S_OK;
    }

protected:
    bool Bound() const override { return Series() != nullptr; }
    IAttributeSet* Set() const override { return Series() ? Series()->Attributes() : nullptr; }
    Kind PageKind() const override { return Kind::Series; }
    void DoUpdate() override { Announce(); }

private:
    CChartGroup* Series() const { return m_series && !m_life.expired() && Chart() ? m_series : nullptr; }
    HRESULT GetRange(int which, BSTR* p)
    {
        if (!p)
            return E_POINTER;
        *p = nullptr;
        // A missing source is no error: the result is S_OK with a null string. Otherwise the
        // source's own answer is returned, which for CDataSource is E_NOTIMPL.
        CChartGroup* s = Series();
        IQVDataSource* source = s ? s->Source(which) : nullptr;
        return source ? source->get_DataRange(p) : S_OK;
    }
    HRESULT PutRange(int which, BSTR v)
    {
        CChartGroup* s = Series();
        // The source's answer is dropped, so the caller gets S_OK even when the range was refused.
        if (IQVDataSource* source = s ? s->Source(which) : nullptr)
            source->put_DataRange(v);
        return S_OK;
    }

    OwnerRef m_owner;
    CChartGroup* m_series;
    std::weak_ptr<const char> m_life;
};

class CQVSeriesCollection final : public CAutoObject<IQVChartSeriesCollection> {
public:
    // The collection holds the owner and hands it on to the series objects it makes, so each of
    // them keeps the chart's identity by itself.
    CQVSeriesCollection(IUnknown* owner, CChartBuild& chart) : m_owner(owner), m_chart(&chart) {}
    STDMETHODIMP get_Count(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        CChartBuild* c = m_chart.get();
        if (!c)
            return OLE_E_BLANK;
        *p = c->PlotAreaObject() ? c->PlotAreaObject()->SeriesCount() : 0;
        return S_OK;
    }
    STDMETHODIMP get__NewEnum(IUnknown** p) override
    {
        if (p)
            *p = nullptr;
        return m_chart.get() ? E_NOTIMPL : OLE_E_BLANK;
    }
    STDMETHODIMP get_Item(VARIANT index, IQVChartSeries** p) override { return Get(index, p, false); }
    STDMETHODIMP AppendSeries(IQVChartSeries** p) override
    {
        CChartBuild* c = m_chart.get();
        CChartPlotArea* plot = c ? c->PlotAreaObject() : nullptr;
        if (!plot)
            return E_FAIL;
        CChartGroup* s = plot->AddSeries();
        if (!p)
            return E_POINTER;
        *p = nullptr;
        HRESULT hr = Hand(new (std::nothrow) CQVChartSeries(m_owner.owner, *c, s), IID_IQVChartSeries, p);
        return FAILED(hr) ? E_FAIL : hr;
    }
    STDMETHODIMP DoGetSeries(VARIANT index, IQVChartSeries** p) override { return Get(index, p, true); }

private:
    // Serves get_Item and DoGetSeries. Without make, an index past the end still returns an
    // object, but one bound to no series. With make, the cursor is cut to the series count, so
    // with 3 series index 10 asks for position 3, and a series may be created there.
    HRESULT Get(const VARIANT& index, IQVChartSeries** p, bool make)
    {
        if (!p)
            return E_POINTER;
        *p = nullptr;
        CChartBuild* c = m_chart.get();
        if (!c)
            return OLE_E_BLANK;
        LONG i = 0;
        if (!VariantToIndex(index, i))
            return E_NOTIMPL;
        CChartPlotArea* plot = c->PlotAreaObject();
        CChartGroup* s = nullptr;
        if (plot && make && i >= 0) {
            size_t cursor = size_t(i) < size_t(plot->SeriesCount()) ? size_t(i) : size_t(plot->SeriesCount());
            bool created = false;
            s = plot->NextSeriesForLoading(cursor, created);
            if (s && created) {
                // A series created here gets its attributes at once. The parent set is needed by
                // this method only for that call, so its reference is dropped after it.
                IAttributeSet* parent = c->NewAttributeSet();
                c->CreateElementAttributes(*s, parent, false);
                if (parent)
                    parent->Release();
            }
        } else if (plot && i >= 0 && i < plot->SeriesCount()) {
            s = plot->Series(int(i));
        }
        return Hand(new (std::nothrow) CQVChartSeries(m_owner.owner, *c, s), IID_IQVChartSeries, p);
    }

    OwnerRef m_owner;
    ChartLink m_chart;
};

} // namespace

// Returns a lent pointer that callers must not release; the static holder keeps the library and
// releases it when statics are destroyed. The result is null while neither the registry nor the
// server's own file yields the library.
ITypeLib* ChartTypeLib()
{
    struct Holder {
        ITypeLib* lib = nullptr;
        ~Holder()
        {
            if (lib)
                lib->Release();
        }
    };
    static Holder holder;
    // Read again while it cannot be read (the server may be registered later).
    if (!holder.lib && FAILED(LoadRegTypeLib(LIBID_QVCHARTLib, 5, 0, 1033, &holder.lib))) {
        holder.lib = nullptr;
        // The registered library, version 5.0 with language 1033, could not be loaded, so the
        // library is read from the file of the loaded qvchart module.
        char16_t path[4096] = {};
        if (HMODULE server = GetModuleHandleW(u"qvchart"); server && GetModuleFileNameW(server, path, 4096))
            if (FAILED(LoadTypeLib(path, &holder.lib)))
                holder.lib = nullptr;
    }
    return holder.lib;
}

// Maps a number to an element: 1 is the root drawing, 2 the plot area, 3 the title, 4 and 5 the
// value and category axes, 6 the major gridlines of the category axis, 7 the legend, and 100 and
// up the series. So 102 is the series at position 2, and null comes back if there are only two.
// The caller owns a reference to the set it gets.
IAttributeSet* GetElementAttributes(CChartBuild& chart, int index)
{
    IAttributeSet* set = nullptr;
    CChartPlotArea* plot = chart.PlotAreaObject();
    CChartBaseObject* element = nullptr;
    switch (index) {
    case 1:
        if (IDrawing* root = chart.RootDrawing())
            root->GetAttributes(&set);
        // The root drawing fills in a set that the caller releases, as CQVChartArea does, so the
        // AddRef below is skipped.
        return set;
    case 2:
        element = plot;
        break;
    case 3:
        element = chart.Title(0);
        break;
    case 4:
        element = plot ? plot->ValueAxis() : nullptr;
        break;
    case 5:
        element = plot ? plot->CategoryAxis() : nullptr;
        break;
    case 6:
        element = plot && plot->CategoryAxis() ? plot->CategoryAxis()->MajorGridlines() : nullptr;
        break;
    case 7:
        element = chart.Legend();
        break;
    default:
        if (index >= 100 && plot && index - 100 < plot->SeriesCount())
            element = plot->Series(index - 100);
        break;
    }
    if (element && (set = element->Attributes()))
        set->AddRef();
    return set;
}

// Makes a border over a set that need not belong to an element. The factories below follow the
// same pattern: *out is nulled first, and Hand turns a failed allocation into E_OUTOFMEMORY.
HRESULT NewBorder(CChartBuild* chart, IAttributeSet* set, IQVBorder** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVBorder(chart, set), IID_IQVBorder, out);
}

HRESULT NewInterior(CChartBuild* chart, IAttributeSet* set, IQVInterior** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVInterior(chart, set), IID_IQVInterior, out);
}

HRESULT NewFont(IAttributeSet* set, IQVFont** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVFont(set), IID_IQVFont, out);
}

HRESULT NewChartAreaObject(CChartBuild& chart, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVChartArea(chart), riid, out);
}

// A chart without a plot area still gives an object; it is unbound, and Element() returns null in
// it. Title and legend work the same way.
HRESULT NewPlotAreaObject(CChartBuild& chart, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVPlotArea(chart, chart.PlotAreaObject()), riid, out);
}

// Binds to the title present now. If that title is destroyed later, this object counts as unbound
// and does not move on to a new one.
HRESULT NewTitleObject(CChartBuild& chart, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVChartTitle(chart, chart.Title(0)), riid, out);
}

HRESULT NewLegendObject(CChartBuild& chart, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVChartLegend(chart, chart.Legend()), riid, out);
}

// The caller picks the axis; the object asks it each time whether it is a value or a category
// axis.
HRESULT NewAxisObject(CChartBuild& chart, CChartAxis* axis, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVChartAxis(chart, axis), riid, out);
}

HRESULT NewSeriesObject(IUnknown* owner, CChartBuild& chart, CChartGroup* series, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVChartSeries(owner, chart, series), riid, out);
}

// As for a series, the owner is held, while the chart itself is only linked: it can go first, and
// get_Count then gives OLE_E_BLANK.
HRESULT NewSeriesCollection(IUnknown* owner, CChartBuild& chart, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return Hand(new (std::nothrow) CQVSeriesCollection(owner, chart), riid, out);
}

} // namespace qvchart
