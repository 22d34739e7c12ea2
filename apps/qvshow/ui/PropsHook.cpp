#include "apps/qvshow/ui/PropsHook.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/CString.h"
#include "platform/win/SysInfo.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/qvshare/ole/OlePropSheet.h"

#include <bit>
#include <cmath>

namespace {

CPShowPropsHook::SheetRunner& TestRunner()
{
    static CPShowPropsHook::SheetRunner runner;
    return runner;
}

LONG_PTR FloatValue(float v) { return LONG_PTR(std::bit_cast<INT32>(v)); }

// A geometry value of the set: present and not -1.
bool Given(IAttributeSet* set, LONG id, LONG_PTR* value)
{
    return set && set->GetAttribute1(id, value) == S_OK && *value != -1 && INT32(*value) != -1;
}

bool GivenFloat(IAttributeSet* set, LONG id, float* out)
{
    LONG_PTR v = 0;
    if (!Given(set, id, &v))
        return false;
    const float f = std::bit_cast<float>(INT32(v));
    if (!std::isfinite(f))
        return false;
    *out = f;
    return true;
}

bool IsGeometryId(LONG id) { return id >= CPShowPropsHook::kLeft && id <= CPShowPropsHook::kSlideHeight; }

// Values the sets hold as references or owned copies (text art's text and face, geometry
// blocks, the picture): an undo record keeps plain values only.
bool IsOwnedValue(LONG id) { return id == 192 || id == 197 || id == 325 || id == 326 || id == 3001; }

// Objects whose drawing turns: embedded objects keep their pictures upright and connectors
// follow their ends.
bool CanRotate(const CPSlideObject* o)
{
    switch (o->Current()) {
    case CPImplKind::Ole:
    case CPImplKind::Chart:
    case CPImplKind::PageFX:
    case CPImplKind::Connector:
    case CPImplKind::None:
        return false;
    default:
        return true;
    }
}

ISpecifyPropertyPages* PagesOf(IUnknown* drawing)
{
    ISpecifyPropertyPages* pages = nullptr;
    if (!drawing || FAILED(drawing->QueryInterface(qvcom::uuid_of<ISpecifyPropertyPages>(), reinterpret_cast<void**>(&pages))))
        return nullptr;
    return pages;
}

} // namespace

// ---- base ----

CPShowPropsHook::~CPShowPropsHook()
{
    for (auto& [name, value] : m_options)
        VariantClear(&value);
    if (m_source)
        m_source->Release();
    if (m_working)
        m_working->Release();
}

void CPShowPropsHook::SetSheetRunnerForTesting(SheetRunner runner) { TestRunner() = std::move(runner); }

IAttributeSet* CPShowPropsHook::NewSet()
{
    IAttributeSet* set = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, qvcom::uuid_of<IAttributeSet>(), reinterpret_cast<void**>(&set))))
        return nullptr;
    return set;
}

std::vector<std::pair<LONG, LONG_PTR>> CPShowPropsHook::PlainAttributes(IAttributeSet* set)
{
    std::vector<std::pair<LONG, LONG_PTR>> out;
    IUnknown* unknown = nullptr;
    if (!set || FAILED(set->_NewEnum(&unknown)) || !unknown)
        return out;
    IEnumAttributes* ids = nullptr;
    const HRESULT hr = unknown->QueryInterface(qvcom::uuid_of<IEnumAttributes>(), reinterpret_cast<void**>(&ids));
    unknown->Release();
    if (FAILED(hr) || !ids)
        return out;
    LONG id = 0;
    ULONG fetched = 0;
    while (ids->Next(1, &id, &fetched) == S_OK && fetched == 1) {
        LONG_PTR value = 0;
        if (!IsGeometryId(id) && !IsOwnedValue(id) && set->GetAttribute1(id, &value) == S_OK)
            out.emplace_back(id, value);
    }
    ids->Release();
    return out;
}

bool CPShowPropsHook::Init()
{
    m_working = NewSet();
    if (!m_working)
        return false;
    m_nothingApplied = true;
    m_source = MakeSourceSet();
    if (!m_source)
        return false;
    FillGeometry(m_source);
    ISpecifyPropertyPages* specify = GetSelectionPages();
    if (!specify)
        return false;
    CAUUID pages{};
    const HRESULT hr = specify->GetPages(&pages);
    specify->Release();
    if (FAILED(hr))
        return false;
    for (ULONG i = 0; i < pages.cElems && pages.pElems; ++i)
        m_pages.push_back(pages.pElems[i]);
    CoTaskMemFree(pages.pElems);

    for (auto& [name, value] : m_options)
        VariantClear(&value);
    m_options.clear();
    // The unit the pages show lengths in follows the user's locale (1 U.S., 0 metric).
    WCHAR measure[4] = {};
    const bool inches = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) <= 0 || measure[0] != u'0';
    CString unit;
    if (!unit.LoadString(inches ? kUnitInches : kUnitCentimetres))
        unit = inches ? u"\"" : u" cm";
    VARIANT name{};
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(unit.GetString());
    SetOption(u"UnitName", name);
    VariantClear(&name);
    VARIANT factor{};
    factor.vt = VT_R8;
    factor.dblVal = inches ? 1.0 / 72.0 : 2.54 / 72.0;
    SetOption(u"Pt2Unit", factor);
    return true;
}

void CPShowPropsHook::SetOption(const std::u16string& name, const VARIANT& value)
{
    VARIANT& slot = m_options[name];
    VariantClear(&slot);
    VariantCopy(&slot, &value);
}

STDMETHODIMP CPShowPropsHook::QueryInterface(REFIID iid, void** pp)
{
    if (!pp)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IQVAttrSupport>() || iid == qvcom::uuid_of<IQVAttrSupport2>())
        *pp = static_cast<IQVAttrSupport2*>(this);
    else if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        *pp = static_cast<ISpecifyPropertyPages*>(this);
    else {
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP CPShowPropsHook::GetAttributtes(IUnknown** ppSet)
{
    if (!ppSet)
        return E_INVALIDARG;
    if (!m_source)
        return E_FAIL;
    m_source->AddRef();
    *ppSet = m_source;
    return S_OK;
}

STDMETHODIMP CPShowPropsHook::TranslateColor(DWORD flags, LONG propertyId, DWORD color, DWORD* pColor)
{
    if (!pColor)
        return E_INVALIDARG;
    *pColor = TranslateColorFor(flags, propertyId ? propertyId : 385, color);
    return S_OK;
}

HRESULT CPShowPropsHook::HasOption(BSTR name)
{
    auto it = name ? m_options.find(name) : m_options.end();
    return it != m_options.end() && it->second.vt != VT_EMPTY ? S_OK : S_FALSE;
}

HRESULT CPShowPropsHook::IsBoolOption(BSTR name)
{
    auto it = name ? m_options.find(name) : m_options.end();
    return it != m_options.end() && it->second.vt == VT_BOOL ? S_OK : E_INVALIDARG;
}

HRESULT CPShowPropsHook::GetOption(BSTR name, VARIANT* value)
{
    auto it = name ? m_options.find(name) : m_options.end();
    if (!value || it == m_options.end() || it->second.vt == VT_EMPTY)
        return E_INVALIDARG;
    return VariantCopy(value, &it->second);
}

STDMETHODIMP CPShowPropsHook::GetPages(CAUUID* pPages)
{
    if (!pPages || m_pages.empty())
        return E_FAIL;
    auto* ids = static_cast<GUID*>(CoTaskMemAlloc(m_pages.size() * sizeof(GUID)));
    if (!ids)
        return E_FAIL;
    std::copy(m_pages.begin(), m_pages.end(), ids);
    pPages->cElems = ULONG(m_pages.size());
    pPages->pElems = ids;
    return S_OK;
}

void CPShowPropsHook::ApplyAsOneStep()
{
    CPDoc* doc = m_selection->GetDocument();
    CPUndoCommandData* group = doc->AddUndoCommand(m_selection, 0, kUndoGroup, 1);
    ApplyAttributes(m_working);
    ApplyGeometry(m_working);
    if (group)
        group->End();
}

void CPShowPropsHook::ApplyNow()
{
    CPDoc* doc = m_selection->GetDocument();
    if (!m_nothingApplied && doc->UndoStack().UndoCount() > m_stepsBefore)
        doc->Undo(0);
    if (m_nothingApplied)
        m_stepsBefore = doc->UndoStack().UndoCount();
    m_nothingApplied = false;
    ApplyAsOneStep();
    doc->UpdateAllViews(nullptr, kHintObjectsChanged);
}

INT_PTR CPShowPropsHook::RunSheet(CWnd* parent, UINT firstPage)
{
    IUnknown* objects[2] = {static_cast<IQVAttrSupport2*>(this), static_cast<IQVAttrSupport2*>(&m_catcher)};
    INT_PTR result = IDCANCEL;
    if (const SheetRunner& runner = TestRunner()) {
        result = runner(2, objects, firstPage);
    } else {
        COlePropSheet sheet(UINT(kCaption), parent, firstPage);
        sheet.SetObjects(2, objects);
        // A sheet without a page that could be made has nothing to show.
        if (sheet.CreatePages() > 0)
            result = sheet.DoModal();
    }
    CPDoc* doc = m_selection->GetDocument();
    // What the sheet applied is taken back; OK applies it once more as the sheet's one step.
    if (!m_nothingApplied && doc->UndoStack().UndoCount() > m_stepsBefore)
        doc->Undo(0);
    m_nothingApplied = true;
    if (result == IDOK)
        ApplyAsOneStep();
    return result;
}

STDMETHODIMP CPShowPropsHook::XAttributeCatcher::QueryInterface(REFIID iid, void** pp)
{
    if (!pp)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IQVAttrSupport>() || iid == qvcom::uuid_of<IQVAttrSupport2>()) {
        *pp = static_cast<IQVAttrSupport2*>(this);
        AddRef();
        return S_OK;
    }
    *pp = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CPShowPropsHook::XAttributeCatcher::GetAttributtes(IUnknown** ppSet)
{
    if (!ppSet)
        return E_INVALIDARG;
    if (!m_hook->m_working)
        return E_FAIL;
    m_hook->m_working->AddRef();
    *ppSet = m_hook->m_working;
    return S_OK;
}

STDMETHODIMP CPShowPropsHook::XAttributeCatcher::Update()
{
    m_hook->ApplyNow();
    return S_OK;
}

// ---- factories ----

CPShowPropsHook* CPShowPropsHook::CreateObjectPropsHook(CPSelection* selection)
{
    if (!selection || selection->GetObjectCount() == 0)
        return nullptr;
    auto* hook = new CPShowObjectPropsHook(selection);
    if (!hook->Init()) {
        hook->Delete();
        return nullptr;
    }
    return hook;
}

CPShowPropsHook* CPShowPropsHook::CreateSlidePropsHook(CPSelection* selection)
{
    if (!selection || !selection->GetCurrentSlide())
        return nullptr;
    auto* hook = new CPShowSlidePropsHook(selection);
    if (!hook->Init()) {
        hook->Delete();
        return nullptr;
    }
    return hook;
}

// ---- objects ----

CPSlideObject* CPShowObjectPropsHook::First() const
{
    const std::vector<CPSlideObject*> objects = m_selection->Objects();
    return objects.empty() ? nullptr : objects.front();
}

DWORD CPShowObjectPropsHook::TranslateColorFor(DWORD flags, LONG propertyId, DWORD color)
{
    CPSlideObject* first = First();
    CPSlide* slide = first ? first->GetSlide() : nullptr;
    if (!slide)
        return color;
    if (flags)
        return slide->EncodeSchemeColor(color, propertyId);
    IAttributeSet* own = first->GetAttributeSet();
    const DWORD rgb = slide->TranslateColor(color, propertyId, own);
    if (own)
        own->Release();
    return rgb;
}

ISpecifyPropertyPages* CPShowObjectPropsHook::GetSelectionPages()
{
    CPSlideObject* first = First();
    return first ? PagesOf(first->Drawing()) : nullptr;
}

IAttributeSet* CPShowObjectPropsHook::MakeSourceSet()
{
    IAttributeSet* set = NewSet();
    CPSlideObject* first = First();
    if (!set || !first)
        return set;
    if (IAttributeSet* own = first->GetAttributeSet()) {
        set->Combine(own, 0);
        // Inherited values show through the same parent.
        IAttributeSet* parent = nullptr;
        if (SUCCEEDED(own->GetParentSet(&parent)) && parent)
            set->SetParentSet(parent);
        own->Release();
    }
    return set;
}

void CPShowObjectPropsHook::FillGeometry(IAttributeSet* set)
{
    CPSlideObject* first = First();
    RectF box{};
    if (!set || !first || !first->GetBoundingRect(box))
        return;
    m_left = box.left;
    m_top = box.top;
    m_right = box.right;
    m_bottom = box.bottom;
    m_rotation = first->GetRotation();
    // Every slide, notes pages included, measures by the document's page setup.
    const CPPageSetupSettings& page = m_selection->GetDocument()->Settings().pageSetup;
    set->SetAttribute(kLeft, FloatValue(m_left));
    set->SetAttribute(kRight, FloatValue(m_right));
    set->SetAttribute(kTop, FloatValue(m_top));
    set->SetAttribute(kBottom, FloatValue(m_bottom));
    set->SetAttribute(kRotation, FloatValue(m_rotation));
    set->SetAttribute(kWidth, FloatValue(std::fabs(m_right - m_left)));
    set->SetAttribute(kHeight, FloatValue(std::fabs(m_bottom - m_top)));
    set->SetAttribute(kSlideWidth, FloatValue(float(page.width)));
    set->SetAttribute(kSlideHeight, FloatValue(float(page.height)));
}

void CPShowObjectPropsHook::ApplyAttributes(IAttributeSet* set)
{
    const auto values = PlainAttributes(set);
    if (values.empty())
        return;
    for (CPSlideObject* o : m_selection->Objects())
        for (const auto& [id, value] : values)
            o->SetAttribute(id, value);
}

void CPShowObjectPropsHook::ApplyGeometry(IAttributeSet* set)
{
    const std::vector<CPSlideObject*> objects = m_selection->Objects();
    if (objects.empty())
        return;
    float left = 0, right = 0, top = 0, bottom = 0;
    if (GivenFloat(set, kLeft, &left) && GivenFloat(set, kRight, &right) && GivenFloat(set, kTop, &top) &&
        GivenFloat(set, kBottom, &bottom) && (left != m_left || top != m_top)) {
        // The selection moves as a whole: the first object's corner goes to (left, top).
        const float dx = left - m_left, dy = top - m_top;
        for (CPSlideObject* o : objects) {
            RectF b{};
            if (o->GetBoundingRect(b))
                o->MoveTo(PointF{b.left + dx, b.top + dy});
        }
    }
    float rotation = 0;
    if (GivenFloat(set, kRotation, &rotation) && rotation != m_rotation)
        for (CPSlideObject* o : objects)
            if (CanRotate(o))
                o->SetRotationWithUndo(rotation);
    float width = 0, height = 0;
    // Sizes below a point are refused, as the size boxes refuse them.
    if (GivenFloat(set, kWidth, &width) && width >= 1 && width != std::fabs(m_right - m_left))
        for (CPSlideObject* o : objects)
            o->SetWidth(width, true);
    if (GivenFloat(set, kHeight, &height) && height >= 1 && height != std::fabs(m_bottom - m_top))
        for (CPSlideObject* o : objects)
            o->SetHeight(height, true);
    LONG_PTR scaleX = 0, scaleY = 0;
    const bool sx = Given(set, kScaleX, &scaleX) && INT32(scaleX) > 0 && INT32(scaleX) != 100;
    const bool sy = Given(set, kScaleY, &scaleY) && INT32(scaleY) > 0 && INT32(scaleY) != 100;
    for (CPSlideObject* o : objects) {
        RectF b{};
        if ((!sx && !sy) || !o->GetBoundingRect(b))
            continue;
        if (sx)
            o->SetWidth(std::fabs(b.right - b.left) * float(INT32(scaleX)) / 100.0f, true);
        if (sy)
            o->SetHeight(std::fabs(b.bottom - b.top) * float(INT32(scaleY)) / 100.0f, true);
    }
}

// ---- slides ----

DWORD CPShowSlidePropsHook::TranslateColorFor(DWORD flags, LONG propertyId, DWORD color)
{
    CPSlide* slide = m_selection->GetCurrentSlide();
    if (!slide)
        return color;
    if (flags)
        return slide->EncodeSchemeColor(color, propertyId);
    return slide->TranslateColor(color, propertyId, slide->Background());
}

ISpecifyPropertyPages* CPShowSlidePropsHook::GetSelectionPages()
{
    CPSlide* slide = m_selection->GetCurrentSlide();
    return slide ? PagesOf(slide->RootDrawing()) : nullptr;
}

IAttributeSet* CPShowSlidePropsHook::MakeSourceSet()
{
    IAttributeSet* set = NewSet();
    CPSlide* slide = m_selection->GetCurrentSlide();
    IAttributeSet* background = slide ? slide->Background() : nullptr;
    if (!set || !background)
        return set;
    set->Combine(background, 0);
    IAttributeSet* parent = nullptr;
    if (SUCCEEDED(background->GetParentSet(&parent)) && parent)
        set->SetParentSet(parent);
    return set;
}

void CPShowSlidePropsHook::ApplyAttributes(IAttributeSet* set)
{
    const auto values = PlainAttributes(set);
    if (values.empty())
        return;
    CPDoc* doc = m_selection->GetDocument();
    CPUndoCommandData* group = doc->AddUndoCommand(m_selection, 0, kUndoGroup, 1);
    // A background of its own: the slide no longer follows its master's.
    for (const auto& slide : m_selection->GetSlides()->Elements())
        slide->SetBackground(values, false);
    if (group)
        group->End();
    doc->UpdateAllViews(nullptr, kHintSlidesChanged);
}
