/*
 * Ties container items of the document to slide objects, so that embedded servers, charts and
 * page-effect controls appear on a slide and can be edited there. Add and AddLink build an item
 * and hand it to the factory; Initialize or CloneFor then makes the implementation the item's
 * sink. From there new pictures flow from the item through the image pool to an attribute of the
 * holder, and boxes pass both ways between drawing and item. An implementation owns its item and
 * its counted server interfaces, and the derived destructors release those interfaces before the
 * base destructor deletes the item.
 */
#include "apps/qvshow/doc/OleObject.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/PropertySheet.h"
#include "support/qvshare/ole/OlePropSheet.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/win/Locale.h"
#include "apps/qvshow/ui/ChartGrid.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr CLSID kChartClass = qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B");
// Compared only in Add, where an item of either chart class becomes a chart object; new charts are
// made with kChartClass.
constexpr CLSID kSecondChartClass = qvcom::ParseGuidLiteral("A4DC7027-1772-4CE0-93D9-3FED2730B49B");
constexpr CLSID kPageFXClass = qvcom::ParseGuidLiteral("2A4DD480-1541-4C67-9885-D972A9CF18CD");
constexpr IID kPageFXInterface = qvcom::ParseGuidLiteral("19D764C7-89D7-49FE-9E57-7DF6DE0A4780");
// The page-effect control's dual interface: two methods after IDispatch's.
struct IPageFXControl : IDispatch {
    // The order of these two declarations is the vtable order the control is called through, so
    // they must not be swapped or have anything put between them.
    STDMETHOD(ShowProperties)() PURE;
    STDMETHOD(SetResourceModule)(BSTR path) PURE;
};
constexpr UINT kCmdChartFormat = 40245, kCmdChartData = 40247, kCmdPageFXProperties = 40248;
constexpr UINT kIdsChartFormat = 17340, kIdsChartData = 17322, kFormatPageFlags = 1246;
// The holder's attribute with the pool id of its picture: OnPresentationChanged writes it,
// CopyPictureTo reads it from one holder and sets a new id on another.
constexpr LONG kPictureId = 260;

// Null for a null holder and for one that is on no slide; callers test the result before they
// create an item.
CPDoc* DocumentOf(const CPSlideObject* holder)
{
    CPSlide* slide = holder ? holder->GetSlide() : nullptr;
    return slide ? slide->GetDocument() : nullptr;
}

// The resource text with its number put in for "%d"; the English text when the resources lack it.
std::u16string NumberedLabel(UINT id, const char16_t* fallback, int n)
{
    CString text;
    std::u16string pattern = text.LoadString(id) && !text.IsEmpty() ? std::u16string(text.GetString()) : fallback;
    std::u16string number;
    for (char c : std::to_string(n))
        number.push_back(char16_t(c));
    // The number is spliced in by hand, so the resource text is never used as a format string.
    // Only the first "%d" is replaced: "Series %d" with 2 finds it at 7, keeps "Series ", adds "2"
    // and appends what follows position 9, here nothing. A text without "%d" comes back unchanged.
    const size_t at = pattern.find(u"%d");
    if (at == std::u16string::npos)
        return pattern;
    std::u16string out(pattern, 0, at);
    out += number;
    out.append(pattern, at + 2, std::u16string::npos);
    return out;
}

} // namespace

CPOleObject::CPOleObject(CPSlideObject* holder, CPCntrItem* item) : m_holder(holder), m_item(item) {}

CPOleObject::~CPOleObject()
{
    // OnItemGone clears m_item when the item goes first, so it is not deleted twice. The sink is
    // cleared before Delete because the item must not call back into an object that is being
    // destroyed.
    if (m_item) {
        m_item->SetSink(nullptr);
        m_item->Delete();
    }
}

// The item comes back without a sink. The caller stores it in m_item, which makes the destructor
// responsible for it; until then a failure has to be cleaned up here with Delete.
CPCntrItem* CPOleObject::NewItem(REFCLSID clsid) const
{
    CPDoc* doc = DocumentOf(m_holder);
    if (!doc)
        return nullptr;
    auto* item = new CPCntrItem(doc);
    if (!item->CreateNewItem(clsid)) {
        item->Delete();
        return nullptr;
    }
    return item;
}

// Needs an item, so the kinds that make their own create it first and call this last. For an item
// they have just made, the sink is set only once the server's interfaces are in hand and the
// starting content is written.
bool CPOleObject::Initialize()
{
    if (!m_holder || !m_holder->Drawing() || !m_item)
        return false;
    m_item->SetSink(this);
    SyncItemRect();
    return true;
}

// Asks the item and not Kind(), so without an item the answer is true.
bool CPOleObject::CloseOnDeactivate() const { return !m_item || !m_item->IsChart(); }

// Goes through GetItemRect, so a holder without a bounding box gives the item an all-zero
// rectangle.
void CPOleObject::SyncItemRect()
{
    RECT r{};
    GetItemRect(&r);
    if (m_item)
        m_item->SetItemRect(r);
}

bool CPOleObject::Activate(CView* view, LPMSG message)
{
    if (!m_item)
        return false;
    // The drawing may have moved since the last sync; the item needs the current box before the
    // server opens in it.
    SyncItemRect();
    m_item->Activate(OLEIVERB_SHOW, view, message);
    m_editing = true;
    return true;
}

// The editing flag is cleared even when there is no item or it is not active in place, so calling
// this twice does no harm.
void CPOleObject::Deactivate()
{
    if (m_item && m_item->IsInPlaceActive()) {
        if (CloseOnDeactivate())
            m_item->Close(OLECLOSE_SAVEIFDIRTY);
        else
            m_item->Deactivate();
    }
    m_editing = false;
}

std::vector<UINT> CPOleObject::ContextCommands(bool) const { return {}; }

std::vector<UINT> CPChartObject::ContextCommands(bool severalSelected) const
{
    // These literals must equal kCmdChartFormat and kCmdChartData, which RunCommand compares with.
    return severalSelected ? std::vector<UINT>{} : std::vector<UINT>{40245, 40247};
}

bool CPOleObject::RunCommand(UINT) { return false; }

bool CPChartObject::RunCommand(UINT command)
{
    if (!m_chart)
        return false;
    if (command == kCmdChartData) {
        // The data source names the data sheet page; the page edits it with the chart beside.
        CPChartGrid grid(kIdsChartData, m_data, m_chart, nullptr, 0);
        // The dialog's result is not looked at: true tells the caller that the command ran, also
        // when the user cancelled.
        grid.DoModal();
        return true;
    }
    if (command != kCmdChartFormat)
        return false;
    // Every part's pages in one tree sheet; the pages and their titles outlive the sheet.
    const std::vector<FormatPage> wanted = FormatPages();
    std::vector<std::unique_ptr<COlePropPage>> pages;
    std::vector<std::unique_ptr<CString>> titles;
    COlePropSheet sheet(kIdsChartFormat, nullptr);
    sheet.SetTreeViewMode(true, true, false);
    for (const FormatPage& w : wanted) {
        // `wanted` is const and the page takes a non-const array, hence the copy. It adds no
        // references; those held by `wanted` last until the sheet has closed.
        std::vector<IUnknown*> objects = w.objects;
        auto page = std::make_unique<COlePropPage>(w.clsid, ULONG(objects.size()), objects.data(), kFormatPageFlags);
        // A page whose class is not registered here is left out.
        if (!page->IsValid())
            continue;
        if (!w.title.empty()) {
            // pszTitle points into the CString, so each title sits in its own allocation and stays
            // in place while the vector grows.
            titles.push_back(std::make_unique<CString>(w.title.c_str()));
            page->GetPSP().pszTitle = titles.back()->GetString();
            page->GetPSP().dwFlags |= PSP_USETITLE;
        }
        // The sheet gets the plain pointer, which stays valid when the unique_ptr moves into
        // `pages` on the next line.
        sheet.AddPage(page.get());
        pages.push_back(std::move(page));
    }
    sheet.DoModal();
    return true;
}

// The references travel with the vector, without AddRef. Clearing the source leaves its destructor
// nothing to release, which matters each time a vector of pages grows.
CPChartObject::FormatPage::FormatPage(FormatPage&& other) noexcept
    : clsid(other.clsid), objects(std::move(other.objects)), title(std::move(other.title))
{
    other.objects.clear();
}

CPChartObject::FormatPage::~FormatPage()
{
    for (IUnknown* o : objects)
        if (o)
            o->Release();
}

namespace {

// The pages a part names, titled by the part's own page names after `prefix`.
void AddPartPages(IUnknown* part, IUnknown* second, const std::u16string& prefix,
                  std::vector<CPChartObject::FormatPage>& out)
{
    // A part that is null or does not offer ISpecifyPropertyPages adds no pages.
    ISpecifyPropertyPages* specify = nullptr;
    if (!part || FAILED(part->QueryInterface(qvcom::uuid_of<ISpecifyPropertyPages>(), reinterpret_cast<void**>(&specify))) ||
        !specify)
        return;
    CAUUID ids{};
    const HRESULT hr = specify->GetPages(&ids);
    specify->Release();
    if (FAILED(hr))
        return;
    // Optional: without this interface the pages are still added, only without names from the
    // part.
    IQVAttrSupport* names = nullptr;
    if (FAILED(part->QueryInterface(qvcom::uuid_of<IQVAttrSupport>(), reinterpret_cast<void**>(&names))))
        names = nullptr;
    for (ULONG i = 0; ids.pElems && i < ids.cElems; ++i) {
        CPChartObject::FormatPage page;
        page.clsid = ids.pElems[i];
        // Each page takes its own reference to every object it edits, so callers can release the
        // part as soon as this returns. FormatPage's destructor gives the references back.
        for (IUnknown* o : {part, second})
            if (o) {
                o->AddRef();
                page.objects.push_back(o);
            }
        // Prefix and page name are joined with no separator. If no name can be had, the prefix
        // alone is the title; with no prefix either, the title stays empty and RunCommand leaves
        // the page its own.
        UINT nameId = 0;
        CString name;
        if (names && SUCCEEDED(names->GetCategoryName(page.clsid, &nameId)) && nameId && name.LoadString(nameId))
            page.title = prefix + std::u16string(name.GetString());
        else if (!prefix.empty())
            page.title = prefix;
        out.push_back(std::move(page));
    }
    if (names)
        names->Release();
    // GetPages allocates the id array with the COM task allocator and the caller has to free it.
    CoTaskMemFree(ids.pElems);
}

// Part is deduced from the getter passed in, so one template serves the area, title, legend and
// axes. A getter that fails or yields null, as for a part the chart does not have, adds nothing.
template <class Part>
void AddChartPartPages(IQVChart* chart, HRESULT (STDMETHODCALLTYPE IQVChart::*get)(Part**),
                       std::vector<CPChartObject::FormatPage>& out)
{
    Part* part = nullptr;
    if (FAILED((chart->*get)(&part)) || !part)
        return;
    AddPartPages(part, nullptr, {}, out);
    part->Release();
}

} // namespace

std::vector<CPChartObject::FormatPage> CPChartObject::FormatPages() const
{
    std::vector<FormatPage> out;
    if (!m_chart)
        return out;
    AddPartPages(m_chart, nullptr, {}, out);
    AddChartPartPages(m_chart, &IQVChart::get_ChartArea, out);
    AddChartPartPages(m_chart, &IQVChart::get_PlotArea, out);
    AddChartPartPages(m_chart, &IQVChart::get_ChartTitle, out);
    AddChartPartPages(m_chart, &IQVChart::get_ChartLegend, out);
    AddChartPartPages(m_chart, &IQVChart::get_ValueAxis, out);
    AddChartPartPages(m_chart, &IQVChart::get_CategoryAxis, out);
    // The data's pages edit the data source together with the chart.
    IQVDataSource* data = nullptr;
    if (SUCCEEDED(m_chart->get_Data(&data)) && data) {
        AddPartPages(data, m_chart, {}, out);
        data->Release();
    }
    IQVChartSeriesCollection* series = nullptr;
    if (FAILED(m_chart->get_Series(&series)) || !series)
        return out;
    LONG count = 0;
    // A failed count is treated as no series, so the pages collected so far are still returned and
    // the collection is still released.
    if (FAILED(series->get_Count(&count)))
        count = 0;
    for (LONG i = 0; i < count; ++i) {
        VARIANT index;
        VariantInit(&index);
        // The collection is indexed from 0 but the label counts from 1: the series at index 2, if
        // unnamed, becomes "Series 3".
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* one = nullptr;
        if (FAILED(series->get_Item(index, &one)) || !one)
            continue;
        // The series name in front of each page title; "Series n" when it has none.
        BSTR name = nullptr;
        std::u16string prefix;
        if (SUCCEEDED(one->get_Name(&name)) && name && *name)
            prefix = name;
        else
            prefix = NumberedLabel(12027, u"Series %d", int(i) + 1);
        // `prefix` already holds a copy of the text, and SysFreeString accepts null, so this one
        // call serves both branches.
        SysFreeString(name);
        AddPartPages(one, nullptr, prefix, out);
        one->Release();
    }
    series->Release();
    return out;
}

bool CPPageFXObject::RunCommand(UINT command)
{
    if (command != kCmdPageFXProperties || !m_control)
        return false;
    // The cast holds only because m_control was filled by a QueryInterface for kPageFXInterface;
    // storing any other interface there would call through the wrong vtable.
    return SUCCEEDED(static_cast<IPageFXControl*>(m_control)->ShowProperties());
}

std::vector<UINT> CPPageFXObject::ContextCommands(bool severalSelected) const
{
    return severalSelected ? std::vector<UINT>{} : std::vector<UINT>{40248};
}

int CPOleObject::OnClick(int kind, int hit, CView* view)
{
    if (kind != 2 || hit != 9)
        return 1;
    Activate(view, nullptr);
    return 0;
}

void CPOleObject::OnPresentationChanged(HENHMETAFILE picture)
{
    if (!picture)
        return;
    // Pool and attribute set are both needed to keep a picture, so they are tested before a
    // metafile object is created. If any step fails, attribute 260 keeps its old id and the holder
    // goes on showing the previous picture.
    CPDoc* doc = DocumentOf(m_holder);
    IImageSource* pool = doc ? doc->ImagePool() : nullptr;
    IAttributeSet* set = m_holder ? m_holder->GetAttributeSet() : nullptr;
    IMetaFile* metafile = nullptr;
    if (pool && set &&
        SUCCEEDED(CoCreateInstance(CLSID_QVMetaFile, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<IMetaFile>(),
                                   reinterpret_cast<void**>(&metafile))) &&
        metafile && SUCCEEDED(metafile->AttachHandle(picture))) {
        // Each picture is a new image of the pool: a copy of this object elsewhere keeps its own.
        LONG id = 0;
        if (SUCCEEDED(pool->AddMetaFileImage(nullptr, metafile, &id)) && id > 0)
            set->SetAttribute(kPictureId, id);
    }
    if (metafile)
        metafile->Release();
    // GetAttributeSet hands out a counted reference, released here as in CopyPictureTo.
    if (set)
        set->Release();
    // Every path past the null check ends here, so the handle is freed even when no image was
    // added; callers must not use it afterwards.
    DeleteEnhMetaFile(picture);
}

void CPOleObject::GetItemRect(RECT* rect)
{
    if (!rect)
        return;
    *rect = RECT{};
    // lround goes to the nearest unit with halves away from zero: 99.6 becomes 100 and -10.5
    // becomes -11. Without a holder or a box the caller gets the zero rectangle set above.
    RectF box{};
    if (m_holder && m_holder->GetBoundingRect(box))
        *rect = RECT{LONG(std::lround(box.left)), LONG(std::lround(box.top)), LONG(std::lround(box.right)),
                     LONG(std::lround(box.bottom))};
}

// The way back from the server: a new place chosen there moves the drawing. The item's own
// rectangle is not touched.
void CPOleObject::SetItemRect(const RECT* rect)
{
    if (rect && m_holder)
        m_holder->SetBounds(RectF{float(rect->left), float(rect->top), float(rect->right), float(rect->bottom)});
}

void CPOleObject::CopyPictureTo(CPSlideObject* target) const
{
    CPDoc* doc = DocumentOf(m_holder);
    IImageSource* pool = doc ? doc->ImagePool() : nullptr;
    IAttributeSet* from = m_holder ? m_holder->GetAttributeSet() : nullptr;
    IAttributeSet* to = target ? target->GetAttributeSet() : nullptr;
    LONG_PTR id = 0;
    LONG copy = 0;
    // Only S_OK counts as having a picture; S_FALSE, though a success code, is turned away by the
    // exact comparison. When nothing is copied the target's attribute stays as it was, and
    // CloneFor still succeeds.
    if (pool && from && to && from->GetAttribute1(kPictureId, &id) == S_OK &&
        SUCCEEDED(pool->CloneImage(LONG(id), nullptr, 0, &copy)) && copy > 0)
        to->SetAttribute(kPictureId, copy);
    if (from)
        from->Release();
    if (to)
        to->Release();
}

std::unique_ptr<CPOleObject> CPOleObject::CloneFor(CPSlideObject* holder) const
{
    CPDoc* doc = DocumentOf(holder);
    if (!doc || !m_item)
        return nullptr;
    auto* item = new CPCntrItem(doc);
    if (!item->CreateCloneFrom(m_item)) {
        item->Delete();
        return nullptr;
    }
    // From here the clone owns the item. Initialize is not called, so the sink and the rectangle
    // are set directly below.
    auto clone = std::make_unique<CPOleObject>(holder, item);
    item->SetSink(clone.get());
    clone->SyncItemRect();
    CopyPictureTo(holder);
    return clone;
}

// ---- charts ----

CPChartObject::~CPChartObject()
{
    // Must come first: the item still exists here, and the base destructor deletes it only after
    // this body has run. The data source and the chart are then released before that deletion.
    Deactivate();
    if (m_data)
        m_data->Release();
    if (m_chart)
        m_chart->Release();
}

// On failure m_chart may already be set; the destructor releases it, so callers only have to drop
// the object.
bool CPChartObject::TakeInterfaces()
{
    if (!m_item)
        return false;
    m_chart = m_item->GetChart();
    if (!m_chart)
        return false;
    m_chart->SetLocaleID(GetUserDefaultLCID());
    return SUCCEEDED(m_chart->get_Data(&m_data));
}

bool CPChartObject::Initialize()
{
    // Noted before NewItem fills m_item, since afterwards a new chart and a given one look alike.
    // A chart that came with an item must keep its own data and skip InitNewChart.
    const bool created = !m_item;
    if (created && !(m_item = NewItem(kChartClass)))
        return false;
    if (!TakeInterfaces())
        return false;
    if (created && !InitNewChart())
        return false;
    return CPOleObject::Initialize();
}

bool CPChartObject::InitNewChart()
{
    if (!m_chart || !m_data)
        return false;
    // Events stay frozen over all fifteen SetValue calls, six labels and nine numbers, and are let
    // go before the chart is given the data.
    m_data->FreezeEvents(1);
    // One label row and one label column: index 0 holds the names and the numbers start at 1.
    // SetValue takes the column first, so (0, 2) names the second series and (2, 0) the second
    // category.
    m_data->put_LabelRows(1);
    m_data->put_LabelColumns(1);
    auto label = [&](LONG column, LONG row, const std::u16string& text) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text.c_str());
        m_data->SetValue(column, row, v);
        // Frees the string allocated above. The numbers below are VT_R8 and own nothing, so they
        // need no clearing.
        VariantClear(&v);
    };
    for (int row = 1; row <= 3; ++row)
        label(0, row, NumberedLabel(17342, u"Series %d", row));
    for (int column = 1; column <= 3; ++column)
        label(column, 0, NumberedLabel(17341, u"Category %d", column));
    static constexpr double kValues[3][3] = {{4, 5, 6}, {4, 5, 6}, {7, 8, 9}};
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_R8;
            // The table is indexed by row first and from 0: row 3, column 1 reads kValues[2][0],
            // which is 7.
            v.dblVal = kValues[row - 1][column - 1];
            m_data->SetValue(column, row, v);
        }
    m_data->FreezeEvents(0);
    m_chart->put_Data(m_data);
    m_chart->CreateColumnChart();
    return true;
}

std::unique_ptr<CPOleObject> CPChartObject::CloneFor(CPSlideObject* holder) const
{
    CPDoc* doc = DocumentOf(holder);
    if (!doc || !m_item)
        return nullptr;
    auto* item = new CPCntrItem(doc);
    if (!item->CreateCloneFrom(m_item)) {
        item->Delete();
        return nullptr;
    }
    auto clone = std::make_unique<CPChartObject>(holder, item);
    // No item->Delete() here, unlike above: the clone already owns the item, and its destructor
    // deletes it along with any interface taken so far.
    if (!clone->TakeInterfaces())
        return nullptr;
    item->SetSink(clone.get());
    clone->SyncItemRect();
    CopyPictureTo(holder);
    return clone;
}

// ---- page effects ----

CPPageFXObject::~CPPageFXObject()
{
    // Done here while the item still exists; the control is released next, and the base destructor
    // then deletes the item.
    if (m_item && m_item->IsInPlaceActive())
        m_item->Deactivate();
    if (m_control)
        m_control->Release();
}

bool CPPageFXObject::Initialize()
{
    if (!m_item && !(m_item = NewItem(kPageFXClass)))
        return false;
    // This pointer is borrowed and not released; only the interface asked for below is counted.
    IOleObject* object = m_item->GetOleObject();
    if (!object || FAILED(object->QueryInterface(kPageFXInterface, reinterpret_cast<void**>(&m_control))))
        return false;
    return CPOleObject::Initialize();
}

std::unique_ptr<CPOleObject> CPPageFXObject::CloneFor(CPSlideObject* holder) const
{
    CPDoc* doc = DocumentOf(holder);
    if (!doc || !m_item)
        return nullptr;
    auto* item = new CPCntrItem(doc);
    if (!item->CreateCloneFrom(m_item)) {
        item->Delete();
        return nullptr;
    }
    auto clone = std::make_unique<CPPageFXObject>(holder, item);
    IOleObject* object = item->GetOleObject();
    // The interface goes straight into the clone's member, so the clone's destructor releases it
    // whatever happens next.
    if (!object || FAILED(object->QueryInterface(kPageFXInterface, reinterpret_cast<void**>(&clone->m_control))))
        return nullptr;
    item->SetSink(clone.get());
    clone->SyncItemRect();
    CopyPictureTo(holder);
    return clone;
}

// ---- objects from files and the clipboard ----

HRESULT qvshow::embedded::Add(CPSlideObject* holder, CPObjectFactory* factory, const CLSID* clsid, ULONG flags,
                              IStorage* storage)
{
    if (!holder)
        return E_INVALIDARG;
    CPDoc* doc = DocumentOf(holder);
    const CLSID cls = clsid ? *clsid : CLSID{};
    // All refusals come before an item is created, so there is nothing to clean up and the holder
    // keeps its picture.
    if (!doc || !factory || !CPCntrItem::IsTrustedClass(cls) || (flags & 3) == 2)
        return S_FALSE;
    auto* item = new CPCntrItem(doc);
    BOOL made = TRUE;
    if ((flags & 3) == 0)
        made = item->CreateFromStorage(cls, storage);
    else if ((flags & 3) == 1)
        made = item->LoadFromSourceStorage(cls, storage);
    if (!made) {
        item->Delete();
        return S_FALSE;
    }
    item->SetDrawAspect(DVASPECT(flags & 0xF));
    // The implementation is chosen by the class the finished item reports, not by the `clsid`
    // passed in.
    CLSID made_class{};
    item->GetClassID(&made_class);
    // The factory takes the item over and deletes it when it fails, so a Delete here would be a
    // second one.
    bool ok;
    if (made_class == kChartClass || made_class == kSecondChartClass)
        ok = factory->MakeChartObject(holder, item);
    else if (made_class == kPageFXClass)
        ok = factory->MakePageFXObject(holder, item);
    else
        ok = factory->MakeOleObject(holder, item);
    return ok ? S_OK : S_FALSE;
}

HRESULT qvshow::embedded::AddLink(CPSlideObject* holder, CPObjectFactory* factory, const std::u16string& source,
                                  const CLSID* clsid, const std::u16string& progId)
{
    if (!holder)
        return E_INVALIDARG;
    CPDoc* doc = DocumentOf(holder);
    if (!doc || !factory || source.empty())
        return S_FALSE;
    auto* item = new CPCntrItem(doc);
    // An item without an OLE object counts as a failure too, because the code below calls through
    // that pointer.
    if (!item->CreateLinkFromFile(source.c_str(), OLERENDER_DRAW) || !item->GetOleObject()) {
        item->Delete();
        return S_FALSE;
    }
    if (clsid) {
        IOleLink* link = nullptr;
        if (SUCCEEDED(item->GetOleObject()->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link))) && link) {
            link->SetSourceMoniker(nullptr, *clsid);
            link->Release();
        }
    } else {
        item->SetLinkProgId(progId);
    }
    // A link is set up as a plain embedded object whatever its class, with none of the chart or
    // page-effect choice made in Add.
    return factory->MakeOleObject(holder, item) ? S_OK : S_FALSE;
}

HRESULT qvshow::embedded::Get(CPSlideObject* holder, CLSID* clsid, ULONG* flags, IOleObject** object)
{
    if (!flags || !object)
        return E_INVALIDARG;
    *object = nullptr;
    if (clsid)
        *clsid = CLSID{};
    if (!holder)
        return E_INVALIDARG;
    CPCntrItem* item = holder->GetOleItem();
    if (!item || !item->GetOleObject())
        return S_FALSE;
    // Pending edits are saved before the object is handed out, so the caller stores its current
    // state. `flags` is written only on the S_OK path.
    item->SaveIfDirty();
    if (clsid)
        item->GetClassID(clsid);
    *flags = ULONG(item->GetDrawAspect());
    *object = item->GetOleObject();
    (*object)->AddRef();
    return S_OK;
}
