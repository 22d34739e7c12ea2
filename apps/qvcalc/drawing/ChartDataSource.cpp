#include "apps/qvcalc/drawing/ChartDataSource.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CellListener.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/ranges/RangeMap.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/automation/AutoObject.h"
#include "apps/qvcalc/automation/EventPoint.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/CodePage.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

enum : BYTE { kTranspose = 1, kMergeVertical = 2, kLabelColumns = 4, kLabelRows = 8, kReserved = 16 };

// The chart server's form of a cell's error value.
SCODE ErrorValueCode(BYTE kind)
{
    switch (kind) {
    case EK_NULL: return QVErrorValueBase + qvErrNull;
    case EK_DIV0: return QVErrorValueBase + qvErrDiv0;
    case EK_VALUE: return QVErrorValueBase + qvErrValue;
    case EK_REF: return QVErrorValueBase + qvErrRef;
    case EK_NAME: return QVErrorValueBase + qvErrName;
    case EK_NUM: return QVErrorValueBase + qvErrNum;
    default: return QVErrorValueBase + qvErrNA;
    }
}

// The property page of the chart server that edits a data source.
constexpr CLSID kSourcePage = qvcom::ParseGuidLiteral("F2D22FF6-0259-4FA5-A41C-181902CF07D0");
constexpr CLSID kSecondPage = qvcom::ParseGuidLiteral("AEACF2AB-23FD-477F-B365-8D58D9DC3211");
constexpr IID IID_DataSourceEvents = qvcom::ParseGuidLiteral("3FB4836E-8A96-434B-A93C-A7A4EBCD5F79");
// A sink that keeps changing cells from its CellChanged cannot keep the source firing forever.
constexpr int kMaxEventRounds = 64;

class CSDataSource;

// The cell listener of a data source: it hears every change of a cell its source tracks.
class CSDSCellListener final : public CSCellListener {
public:
    explicit CSDSCellListener(CSDataSource* source) : source(source) {}
    ~CSDSCellListener() override;
    bool OnCellChanged(CSCellContainer* sheet, CSCell* cell) override;
    CSDataSource* source;
};

// The listeners registered now, told by the sheets of every cell change.
std::vector<CSDSCellListener*>& Listening()
{
    static std::vector<CSDSCellListener*> listeners;
    return listeners;
}

void StopListening(CSDSCellListener* listener)
{
    auto& all = Listening();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

CSDSCellListener::~CSDSCellListener() { StopListening(this); }

// Ranges, each on its sheet (the sheet itself, so that a range follows its sheet when sheets
// are inserted or removed before it; sheets that go stay alive on the workbook's deleted list).
using SheetRanges = std::vector<std::pair<CSCellContainer*, CSRange>>;

class CSDataSource final : public IQVDataSource,
                           public IPersistStreamInit,
                           public IConnectionPointContainer,
                           public IConnectionPoint,
                           public ISpecifyPropertyPages,
                           public IQVAttrSupport {
public:
    // Like every COM object of the program, a living source keeps the program running.
    explicit CSDataSource(CSWorkbook* workbook) : m_workbook(workbook) { calcauto::LockModule(); }
    ~CSDataSource()
    {
        Unregister();
        for (const Sink& s : m_sinks)
            s.sink->Release();
        calcauto::UnlockModule();
    }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IQVDataSource)
            *pp = static_cast<IQVDataSource*>(this);
        else if (iid == IID_IPersistStreamInit || iid == IID_IPersist)
            *pp = static_cast<IPersistStreamInit*>(this);
        else if (iid == IID_IConnectionPointContainer)
            *pp = static_cast<IConnectionPointContainer*>(this);
        else if (iid == IID_ISpecifyPropertyPages)
            *pp = static_cast<ISpecifyPropertyPages*>(this);
        else if (iid == IID_IQVAttrSupport)
            *pp = static_cast<IQVAttrSupport*>(this);
        else
            *pp = nullptr;
        if (!*pp)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return ULONG(n);
    }

    void SetShownTexts(bool on) { m_shownTexts = on; }
    void SetTextFormat(const CCNumberFormat& format) { m_textFormat = std::make_unique<CCNumberFormat>(format); }
    // The number format text of the first cell read (empty without one).
    std::u16string FirstFormatText()
    {
        CSCellContainer* doc = nullptr;
        int col = 0, row = 0;
        if (!m_bound || !MapCell(0, 0, doc, col, row) || !doc || !doc->ctx())
            return {};
        const CSCell* cell = doc->FindCell(WORD(row), BYTE(col));
        if (!cell)
            return {};
        CSFormat format;
        cell->GetDisplayFormat(format, false);
        return format.GetNumberFormatText(*doc->ctx());
    }

    // ---- binding ----
    // The ranges of one sheet: the orientation from the first range's shape (`orient`), the
    // layout by MergeVertical, then the labels.
    bool Bind(int sheet, const std::vector<CSRange>& ranges, bool orient)
    {
        if (!m_workbook || sheet < 0 || sheet >= m_workbook->GetSheetCount() || ranges.empty())
            return false;
        for (const CSRange& r : ranges)
            if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top || r.right > 255 || r.bottom > 65535)
                return false;
        Unregister();
        if (orient) {
            // Wider than tall: the series run along rows.
            const CSRange& f = ranges.front();
            if (f.bottom - f.top < f.right - f.left)
                m_flags |= kTranspose | kMergeVertical;
            else
                m_flags &= BYTE(~(kTranspose | kMergeVertical));
        }
        CSCellContainer* doc = m_workbook->GetSheetChecked(sheet);
        SheetRanges areas;
        for (const CSRange& r : ranges)
            areas.emplace_back(doc, r);
        Layout(areas);
        Register();
        DetectLabels();
        return true;
    }
    // Sheet-link references ("?Sheet" and a range text) with the orientation kept; false when
    // none names a range of a sheet of the workbook.
    bool BindRefs(const std::vector<const CCRef*>& refs) { return BindRefs(m_workbook, refs); }
    bool BindRefs(CSWorkbook* workbook, const std::vector<const CCRef*>& refs)
    {
        if (!workbook || refs.empty())
            return false;
        Unregister();
        m_workbook = workbook;
        m_record.InitRangeMap(m_workbook);
        m_record.SetTransposed(m_flags & kTranspose);
        if (m_flags & kMergeVertical)
            m_record.BuildStackedFromRefs(refs, m_workbook);
        else
            m_record.BuildSideBySideFromRefs(refs, m_workbook);
        m_bound = !m_record.GetSegments().empty();
        if (!m_bound)
            return false;
        Register();
        DetectLabels();
        return true;
    }
    void SetVersion(DWORD v) { m_version = v; }
    // One series' cells: a column is stacked and transposed, so that its rows count along the
    // table's columns as a row's cells do; no label row or column.
    bool BindSeries(int sheet, const CSRange& range)
    {
        const bool column = range.bottom - range.top > range.right - range.left;
        m_flags = column ? BYTE(m_flags | kTranspose | kMergeVertical) : BYTE(m_flags & ~(kTranspose | kMergeVertical));
        if (!Bind(sheet, {range}, false))
            return false;
        m_flags = BYTE(m_flags & ~(kLabelRows | kLabelColumns));
        return true;
    }
    // Whether the source tracks the cell of that sheet.
    bool Tracks(CSCellContainer* sheet, int col, int row) const { return TracksAny(sheet, CSRange{col, row, col, row}); }
    // Whether it tracks any cell of the area (left <= right, top <= bottom) of that sheet.
    bool TracksAny(CSCellContainer* sheet, const CSRange& area) const
    {
        if (!m_bound || !m_workbook)
            return false;
        auto* table = dynamic_cast<CSDataTable*>(sheet);
        if (!table || table->GetWorkbookDocument() != m_workbook)
            return false;
        for (const CSRangeMap::Segment& s : m_record.GetSegments())
            if (s.sheet == sheet && area.left <= s.area.right && area.right >= s.area.left &&
                area.top <= s.area.bottom && area.bottom >= s.area.top)
                return true;
        return false;
    }
    // A watched cell changed: the sinks re-read the whole table. A change made by a sink while
    // it is being told gives one more notice after it returns, never a nested one.
    void OnWatchedCellChanged()
    {
        if (m_firing) {
            m_pendingChange = true;
            return;
        }
        m_firing = true;
        AddRef();
        int rounds = 0;
        do {
            m_pendingChange = false;
            std::vector<VARIANT> args(4);
            for (VARIANT& v : args)
                VariantInit(&v);
            args[0].vt = VT_I4;
            args[0].lVal = -1;
            args[1].vt = VT_I4;
            args[1].lVal = -1;
            Fire(2, args);
        } while (m_pendingChange && ++rounds < kMaxEventRounds);
        m_pendingChange = false;
        m_firing = false;
        Release();
    }

    // ---- IQVDataSource ----
    STDMETHODIMP ColumnCount(LONG* pVal) override
    {
        if (!pVal || !m_bound)
            return E_POINTER;
        *pVal = (OneOfTwo() ? m_record.GetExtent() : LastIndex()) + ((m_flags & kLabelColumns) ? 0 : 1);
        return S_OK;
    }
    STDMETHODIMP RowCount(LONG* pVal) override
    {
        if (!pVal || !m_bound)
            return E_POINTER;
        *pVal = (OneOfTwo() ? LastIndex() : m_record.GetExtent()) + ((m_flags & kLabelRows) ? 0 : 1);
        return S_OK;
    }
    STDMETHODIMP ValueOf(LONG nCol, LONG nRow, VARIANT* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        VariantInit(pVal);
        if (!m_bound)
            return E_POINTER;
        CSCellContainer* doc = nullptr;
        int col = 0, row = 0;
        if (!MapCell(nCol, nRow, doc, col, row))
            return S_OK;
        CSCell* cell = doc->FindCell(WORD(row), BYTE(col));
        if (!cell)
            return S_OK;
        if (cell->IsValueNumber() && !m_shownTexts) {
            pVal->vt = VT_R8;
            pVal->dblVal = cell->GetValue().GetDouble();
        } else if (cell->GetValue().IsError() && !m_shownTexts) {
            // An error is no number: given as its text, one error turned a scatter chart's
            // whole X axis into text.
            pVal->vt = VT_ERROR;
            pVal->scode = ErrorValueCode(cell->GetValue().GetError());
        } else if (m_textFormat && cell->IsValueNumber() && !cell->GetValue().IsLogical()) {
            const std::u16string text = m_textFormat->PrintNumber(cell->GetValue().GetDouble(), &doc->ctx()->GetLCTX(), 0, nullptr,
                                                                   nullptr, doc->ctx()->IsDate1904());
            pVal->vt = VT_BSTR;
            pVal->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        } else if (!cell->IsValueEmpty()) {
            const std::u16string text = cell->GetValueString(*doc->ctx());
            pVal->vt = VT_BSTR;
            pVal->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        }
        return S_OK;
    }
    STDMETHODIMP SetValue(LONG, LONG, VARIANT) override { return E_POINTER; }
    STDMETHODIMP InsertRow(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP InsertColumn(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteColumn(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteRow(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP IntValueOf(LONG nCol, LONG nRow, VARIANT* pVal) override { return ValueOf(nCol, nRow, pVal); }
    STDMETHODIMP get_DataRange(BSTR* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = nullptr;
        if (!m_bound)
            return E_NOTIMPL;
        const std::u16string text = Text();
        *pVal = SysAllocStringLen(text.data(), UINT(text.size()));
        return S_OK;
    }
    STDMETHODIMP put_DataRange(BSTR newVal) override
    {
        if (!newVal)
            return E_POINTER;
        Unregister();
        SheetRanges areas;
        if (!m_workbook || !ParseText(std::u16string_view(newVal, SysStringLen(newVal)), areas))
            return E_FAIL;
        Layout(areas);
        Register();
        Fire(3, {});
        return S_OK;
    }
    STDMETHODIMP get_Transpose(LONG* pVal) override { return Flag(pVal, kTranspose); }
    STDMETHODIMP put_Transpose(LONG v) override { return SetFlag(kTranspose, v == 1); }
    STDMETHODIMP get_LabelRows(int* pVal) override { return FlagInt(pVal, kLabelRows); }
    STDMETHODIMP put_LabelRows(int v) override { return SetFlag(kLabelRows, v > 0); }
    STDMETHODIMP get_LabelColumns(int* pVal) override { return FlagInt(pVal, kLabelColumns); }
    STDMETHODIMP put_LabelColumns(int v) override { return SetFlag(kLabelColumns, v > 0); }
    STDMETHODIMP get_MergeVertical(LONG* pVal) override { return Flag(pVal, kMergeVertical); }
    STDMETHODIMP put_MergeVertical(LONG v) override { return SetFlag(kMergeVertical, v == 1); }
    STDMETHODIMP SubRange(LONG beginCol, LONG beginRow, LONG width, LONG height, IQVDataSource** pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = nullptr;
        if (!m_bound)
            return E_POINTER;
        width = std::max<LONG>(width, 1);
        height = std::max<LONG>(height, 1);
        // The record's references of the block: a table column runs along the record's
        // virtual index unless the ranges are stacked, where a table row does.
        const bool byRows = m_record.IsByRows();
        const LONG lastCol = beginCol + width - 1, lastRow = beginRow + height - 1;
        const auto owned = byRows ? m_record.GetRefs(int(beginRow), int(lastRow), int(beginCol), int(lastCol))
                                  : m_record.GetRefs(int(beginCol), int(lastCol), int(beginRow), int(lastRow));
        std::vector<const CCRef*> refs;
        for (const auto& r : owned)
            refs.push_back(r.get());
        auto* sub = new (std::nothrow) CSDataSource(m_workbook);
        if (!sub)
            return E_OUTOFMEMORY;
        sub->AddRef();
        sub->m_flags = BYTE(m_flags ^ kTranspose);
        sub->m_shownTexts = m_shownTexts;
        if (m_textFormat)
            sub->m_textFormat = std::make_unique<CCNumberFormat>(*m_textFormat);
        sub->m_version = m_version;
        if (refs.empty() || !sub->BindRefs(refs)) {
            sub->Release();
            return E_FAIL;
        }
        *pVal = sub;
        return S_OK;
    }
    STDMETHODIMP get_CLSID(CLSID* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = CLSID_CSDataSource;
        return S_OK;
    }
    STDMETHODIMP ToExcelFormula(BSTR*) override { return E_FAIL; }
    STDMETHODIMP FromExcelFormula(BSTR) override { return S_OK; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP FreezeEvents(LONG) override { return E_NOTIMPL; }

    // ---- IQVAttrSupport ----
    STDMETHODIMP GetAttributtes(IUnknown** ppSet) override
    {
        if (ppSet)
            *ppSet = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetCategoryName(REFCLSID page, UINT* pId) override
    {
        if (!pId)
            return E_POINTER;
        *pId = page == kSourcePage ? 12001 : page == kSecondPage ? 12002 : 0;
        return *pId ? S_OK : E_NOTIMPL;
    }
    STDMETHODIMP Update() override
    {
        if (!m_bound)
            return E_POINTER;
        Unregister();
        SheetRanges areas;
        for (const CSRangeMap::Segment& seg : m_record.GetSegments())
            areas.emplace_back(seg.sheet, seg.area);
        Layout(areas);
        Register();
        Fire(3, {});
        return S_OK;
    }
    STDMETHODIMP TranslateColor(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }

    // ---- ISpecifyPropertyPages ----
    STDMETHODIMP GetPages(CAUUID* pPages) override
    {
        if (!pPages)
            return E_POINTER;
        pPages->cElems = 1;
        pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
        if (!pPages->pElems) {
            pPages->cElems = 0;
            return E_OUTOFMEMORY;
        }
        pPages->pElems[0] = kSourcePage;
        return S_OK;
    }

    // ---- IConnectionPointContainer and its one point ----
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        auto* points = new (std::nothrow) calcauto::CSPointEnum(static_cast<IConnectionPoint*>(this));
        *ppEnum = points;
        if (!points)
            return E_OUTOFMEMORY;
        points->AddRef();
        return S_OK;
    }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        if (riid != IID_DataSourceEvents)
            return CONNECT_E_NOCONNECTION;
        *ppCP = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = IID_DataSourceEvents;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override
    {
        if (!ppCPC)
            return E_POINTER;
        *ppCPC = static_cast<IConnectionPointContainer*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pdwCookie || !pUnkSink)
            return E_POINTER;
        *pdwCookie = 0;
        IDispatch* sink = nullptr;
        if (FAILED(pUnkSink->QueryInterface(IID_DataSourceEvents, reinterpret_cast<void**>(&sink))) &&
            FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
            return CONNECT_E_CANNOTCONNECT;
        *pdwCookie = m_nextCookie++;
        m_sinks.push_back({*pdwCookie, sink});
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD dwCookie) override
    {
        auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Sink& s) { return s.cookie == dwCookie; });
        if (it == m_sinks.end())
            return CONNECT_E_NOCONNECTION;
        IDispatch* sink = it->sink;
        m_sinks.erase(it);
        sink->Release();
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }

    // ---- IPersistStreamInit ----
    STDMETHODIMP GetClassID(CLSID* pClassID) override { return get_CLSID(pClassID); }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(LPSTREAM pStm) override
    {
        if (!pStm)
            return E_POINTER;
        DWORD length = 0;
        BYTE lengthBytes[4];
        if (!ReadAll(pStm, lengthBytes, 4))
            return E_FAIL;
        length = DWORD(lengthBytes[0]) | DWORD(lengthBytes[1]) << 8 | DWORD(lengthBytes[2]) << 16 |
                 DWORD(lengthBytes[3]) << 24;
        // The text and the five flag bytes must be in the stream: a length beyond what is left
        // is damage, never a reason to allocate.
        const unsigned long long unit = m_version == 4 ? 1 : 2;
        const unsigned long long need = unit * length + 5;
        const unsigned long long left = BytesLeft(pStm);
        if (need > left)
            return E_FAIL;
        std::u16string text;
        std::vector<BYTE> raw(size_t(unit * length));
        if (length && !ReadAll(pStm, raw.data(), ULONG(raw.size())))
            return E_FAIL;
        if (unit == 1) {
            // The older stream's text is in the ANSI code page.
            if (length) {
                const auto* narrow = reinterpret_cast<LPCSTR>(raw.data());
                const int wide = MultiByteToWideChar(CP_ACP, 0, narrow, int(length), nullptr, 0);
                if (wide <= 0)
                    return E_FAIL;
                text.resize(size_t(wide));
                MultiByteToWideChar(CP_ACP, 0, narrow, int(length), reinterpret_cast<LPWSTR>(text.data()), wide);
            }
        } else {
            text.resize(length);
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
        }
        BYTE flags[5];
        if (!ReadAll(pStm, flags, 5))
            return E_FAIL;
        const BYTE bits[5] = {kTranspose, kMergeVertical, kLabelColumns, kLabelRows, kReserved};
        for (int i = 0; i < 5; ++i)
            SetFlag(bits[i], flags[i] & 1);
        // A source saved without a range stays unbound.
        if (text.empty())
            return S_OK;
        BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
        const HRESULT hr = put_DataRange(b);
        SysFreeString(b);
        return hr;
    }
    STDMETHODIMP Save(LPSTREAM pStm, BOOL) override
    {
        if (!pStm)
            return E_POINTER;
        const std::u16string text = m_bound ? Text() : std::u16string();
        std::vector<BYTE> out;
        const DWORD n = DWORD(text.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(n >> (8 * i)));
        for (char16_t ch : text) {
            out.push_back(BYTE(ch));
            out.push_back(BYTE(ch >> 8));
        }
        for (BYTE bit : {kTranspose, kMergeVertical, kLabelColumns, kLabelRows, kReserved})
            out.push_back((m_flags & bit) ? 1 : 0);
        ULONG written = 0;
        const HRESULT hr = pStm->Write(out.data(), ULONG(out.size()), &written);
        return FAILED(hr) ? hr : written == out.size() ? S_OK : STG_E_WRITEFAULT;
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return S_OK; }

private:
    struct Sink {
        DWORD cookie;
        IDispatch* sink;
    };

    // Exactly one of the series-direction and transposition bytes is set.
    bool OneOfTwo() const { return m_record.IsByRows() != m_record.IsTransposed(); }
    LONG LastIndex() const { return m_record.GetSegments().empty() ? 0 : m_record.GetSegments().back().last; }

    // The record laid out again: the ranges stacked (their rows one after another) when
    // MergeVertical is set, else side by side; transposed by bit 0.
    void Layout(const SheetRanges& areas)
    {
        m_record.InitRangeMap(m_workbook);
        m_record.SetTransposed(m_flags & kTranspose);
        m_bound = true;
        if (areas.empty())
            return;
        CSRangeNode list(areas.front().first, areas.front().second);
        for (size_t i = 1; i < areas.size(); ++i)
            list.Append(areas[i].first, areas[i].second);
        if (m_flags & kMergeVertical)
            m_record.BuildStacked(list, m_workbook);
        else
            m_record.BuildSideBySide(list, m_workbook);
    }
    // The cell of a table position (labels included): false outside the tracked ranges.
    bool MapCell(LONG nCol, LONG nRow, CSCellContainer*& sheet, int& col, int& row)
    {
        if (nCol < 0 || nRow < 0)
            return false;
        // a runs along sheet columns, b along sheet rows.
        const LONG a = m_record.IsTransposed() ? nRow : nCol, b = m_record.IsTransposed() ? nCol : nRow;
        const LONG index = m_record.IsByRows() ? b : a, offset = m_record.IsByRows() ? a : b;
        return m_record.MapIndex(int(index), int(offset), sheet, col, row);
    }
    // Each range as "Sheet!A1:C4", joined by commas (the form charts and the exchanges store).
    std::u16string Text() const
    {
        std::u16string text;
        for (const CSRangeMap::Segment& seg : m_record.GetSegments()) {
            if (!text.empty())
                text += u',';
            const std::u16string name = seg.sheet ? seg.sheet->GetSheetName() : std::u16string();
            text += calcdraw::RangeText(name, seg.area.left, seg.area.top, seg.area.right, seg.area.bottom);
        }
        return text;
    }
    // "Sheet!A1:B4" references joined by commas, all on one sheet of the workbook.
    bool ParseText(std::u16string_view text, SheetRanges& areas) const
    {
        int sheet = -1;
        std::vector<CSRange> ranges;
        while (!text.empty()) {
            const size_t comma = text.find(u',');
            const std::u16string_view one = text.substr(0, comma);
            std::u16string name;
            CSRange r;
            if (!calcdraw::ParseRangeText(one, name, r.left, r.top, r.right, r.bottom))
                return false;
            const int s = m_workbook->FindSheetByName(name);
            if (s < 0 || (sheet >= 0 && s != sheet))
                return false;
            sheet = s;
            ranges.push_back(r);
            text = comma == std::u16string_view::npos ? std::u16string_view() : text.substr(comma + 1);
        }
        if (ranges.empty())
            return false;
        CSCellContainer* doc = m_workbook->GetSheetChecked(sheet);
        for (const CSRange& r : ranges)
            areas.emplace_back(doc, r);
        return doc != nullptr;
    }
    void Register()
    {
        if (!m_listener)
            m_listener = std::make_unique<CSDSCellListener>(this);
        auto& all = Listening();
        if (std::find(all.begin(), all.end(), m_listener.get()) == all.end())
            all.push_back(m_listener.get());
    }
    void Unregister()
    {
        if (m_listener)
            StopListening(m_listener.get());
    }
    void DetectLabels()
    {
        auto mostlyText = [&](bool firstRow) {
            LONG n = 0;
            firstRow ? ColumnCountAll(n) : RowCountAll(n);
            int text = 0, other = 0;
            for (LONG i = 0; i < n; ++i) {
                VARIANT v;
                IntValueOf(firstRow ? i : 0, firstRow ? 0 : i, &v);
                (v.vt == VT_BSTR ? text : other)++;
                VariantClear(&v);
            }
            return text > other;
        };
        // Counted as ColumnCount and RowCount answer them now, before the labels change.
        const bool rows = mostlyText(true), cols = mostlyText(false);
        SetFlag(kLabelRows, rows);
        SetFlag(kLabelColumns, cols);
    }
    void ColumnCountAll(LONG& n) { ColumnCount(&n); }
    void RowCountAll(LONG& n) { RowCount(&n); }
    HRESULT Fire(DISPID id, std::vector<VARIANT> args)
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
        std::vector<Sink> sinks = m_sinks;
        for (const Sink& s : sinks)
            s.sink->AddRef();
        HRESULT last = S_OK;
        for (const Sink& s : sinks) {
            last = s.sink->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            s.sink->Release();
        }
        return last;
    }
    static bool ReadAll(IStream* s, void* to, ULONG n)
    {
        ULONG got = 0;
        return SUCCEEDED(s->Read(to, n, &got)) && got == n;
    }
    // What the stream holds after its position; a stream that cannot say counts as holding
    // a little more than any reference text.
    static unsigned long long BytesLeft(IStream* s)
    {
        STATSTG stat{};
        LARGE_INTEGER zero{};
        ULARGE_INTEGER pos{};
        if (FAILED(s->Stat(&stat, STATFLAG_NONAME)) || FAILED(s->Seek(zero, STREAM_SEEK_CUR, &pos)))
            return 2 * 4096 + 5;
        return stat.cbSize.QuadPart >= pos.QuadPart ? stat.cbSize.QuadPart - pos.QuadPart : 0;
    }
    HRESULT Flag(LONG* p, BYTE bit) const
    {
        if (!p)
            return E_POINTER;
        *p = (m_flags & bit) ? 1 : 0;
        return S_OK;
    }
    HRESULT FlagInt(int* p, BYTE bit) const
    {
        if (!p)
            return E_POINTER;
        *p = (m_flags & bit) ? 1 : 0;
        return S_OK;
    }
    HRESULT SetFlag(BYTE bit, bool on)
    {
        m_flags = on ? BYTE(m_flags | bit) : BYTE(m_flags & ~bit);
        return S_OK;
    }

    LONG m_refs = 0;
    std::vector<Sink> m_sinks;
    DWORD m_nextCookie = 1;
    CSWorkbook* m_workbook;
    BYTE m_flags = kMergeVertical;
    DWORD m_version = 5;
    bool m_bound = false;
    bool m_shownTexts = false; // numbers as their cells show them
    std::unique_ptr<CCNumberFormat> m_textFormat; // with shown texts: numbers in this format instead
    // What the table reads: the ranges laid end to end, their cells by virtual index.
    CSRangeMap m_record;
    std::unique_ptr<CSDSCellListener> m_listener;
    bool m_firing = false;
    bool m_pendingChange = false;
};

bool CSDSCellListener::OnCellChanged(CSCellContainer* sheet, CSCell* cell)
{
    if (!CSCellListener::OnCellChanged(sheet, cell))
        return false;
    source->OnWatchedCellChanged();
    return true;
}

int ColumnFromLetters(std::u16string_view s, size_t& i)
{
    int col = 0, n = 0;
    while (i < s.size() && ((s[i] >= u'A' && s[i] <= u'Z') || (s[i] >= u'a' && s[i] <= u'z')) && n < 3) {
        col = col * 26 + ((s[i] | 0x20) - u'a' + 1);
        ++i;
        ++n;
    }
    return n ? col - 1 : -1;
}

int RowFromDigits(std::u16string_view s, size_t& i)
{
    long row = 0;
    int n = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && n < 6) {
        row = row * 10 + (s[i] - u'0');
        ++i;
        ++n;
    }
    return n && row >= 1 ? int(row - 1) : -1;
}

CSDataSource* AsSheetSource(IQVDataSource* source)
{
    CLSID clsid{};
    if (!source || FAILED(source->get_CLSID(&clsid)) || clsid != CLSID_CSDataSource)
        return nullptr;
    return static_cast<CSDataSource*>(source);
}

} // namespace

namespace calcdraw {

IQVDataSource* CreateSheetDataSource(CSWorkbook* workbook)
{
    auto* s = new CSDataSource(workbook);
    s->AddRef();
    return s;
}

bool SetSourceRange(IQVDataSource* source, int sheet, int left, int top, int right, int bottom)
{
    return SetSourceRanges(source, sheet, {CSRange{left, top, right, bottom}});
}

bool SetSourceRanges(IQVDataSource* source, int sheet, const std::vector<CSRange>& ranges)
{
    CSDataSource* s = AsSheetSource(source);
    return s && s->Bind(sheet, ranges, true);
}

bool SetSourceRefList(IQVDataSource* source, const CCRefList* list, CSWorkbook* workbook)
{
    CSDataSource* s = AsSheetSource(source);
    if (!s || !list || !workbook)
        return false;
    std::vector<const CCRef*> refs;
    for (const CCRefList* node = list; node; node = node->next)
        if (node->ref)
            refs.push_back(node->ref);
    return s->BindRefs(workbook, refs);
}

bool SetSeriesRange(IQVDataSource* source, int sheet, int left, int top, int right, int bottom)
{
    CSDataSource* s = AsSheetSource(source);
    return s && s->BindSeries(sheet, CSRange{left, top, right, bottom});
}

void SetSourceShownTexts(IQVDataSource* source, bool on)
{
    if (CSDataSource* s = AsSheetSource(source))
        s->SetShownTexts(on);
}

void SetSourceTextFormat(IQVDataSource* source, const CCNumberFormat& format)
{
    if (CSDataSource* s = AsSheetSource(source))
        s->SetTextFormat(format);
}

std::u16string SourceFirstFormat(IQVDataSource* source)
{
    CSDataSource* s = AsSheetSource(source);
    return s ? s->FirstFormatText() : std::u16string();
}

void SetStreamVersion(IQVDataSource* source, DWORD version)
{
    if (CSDataSource* s = AsSheetSource(source))
        s->SetVersion(version);
}

namespace {

// Told in registration order; a source that goes or comes while one is told is skipped.
template <class Tracks>
void TellListeners(CSCellContainer* sheet, CSCell* cell, Tracks&& tracks)
{
    // Most changes have no chart to tell: no copy then.
    if (Listening().empty())
        return;
    const std::vector<CSDSCellListener*> listeners = Listening();
    for (CSDSCellListener* l : listeners) {
        const auto& now = Listening();
        if (std::find(now.begin(), now.end(), l) == now.end())
            continue;
        if (tracks(*l->source))
            l->OnCellChanged(sheet, cell);
    }
}

} // namespace

void NotifyCellChanged(CSCellContainer* sheet, CSCell* cell, int col, int row)
{
    TellListeners(sheet, cell, [&](const CSDataSource& s) { return s.Tracks(sheet, col, row); });
}

void NotifyAreaChanged(CSCellContainer* sheet, const CSRange& area)
{
    TellListeners(sheet, nullptr, [&](const CSDataSource& s) { return s.TracksAny(sheet, area); });
}

std::u16string RangeText(std::u16string_view sheet, int left, int top, int right, int bottom)
{
    auto cell = [](int col, int row) {
        std::u16string s;
        if (col >= 26)
            s += char16_t(u'A' + col / 26 - 1);
        s += char16_t(u'A' + col % 26);
        for (char c : std::to_string(row + 1))
            s += char16_t(c);
        return s;
    };
    return std::u16string(sheet) + u"!" + cell(left, top) + u":" + cell(right, bottom);
}

bool ParseRangeText(std::u16string_view text, std::u16string& sheet, int& left, int& top, int& right, int& bottom)
{
    const size_t bang = text.rfind(u'!');
    if (bang == std::u16string_view::npos || bang == 0)
        return false;
    sheet = std::u16string(text.substr(0, bang));
    size_t i = bang + 1;
    left = ColumnFromLetters(text, i);
    top = RowFromDigits(text, i);
    if (i >= text.size() || text[i] != u':')
        return false;
    ++i;
    right = ColumnFromLetters(text, i);
    bottom = RowFromDigits(text, i);
    return i == text.size() && left >= 0 && top >= 0 && right >= left && bottom >= top && right <= 255 &&
           bottom <= 65535;
}

} // namespace calcdraw
