// CSWorkbook: the native compound file's streams, their order and the workbook's own stream.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/ObjectsSection.h"
#include "apps/qvcalc/model/workbook/ObjectsStream.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "apps/qvcalc/exchange/native/RWExchange.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StreamBytes.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/OleDoc.h"
#include "support/qvcells/CellManager.h"

#include <algorithm>
#include <set>

namespace {

constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// A stream larger than this is not a workbook's: reading it whole would only exhaust memory.
constexpr ULONGLONG kMaxStream = ULONGLONG(1) << 31;

// The whole stream, or false when the storage has none.
bool ReadWholeStream(IStorage* storage, LPCTSTR name, std::vector<BYTE>& out)
{
    COleStreamFile file;
    CFileException fe;
    if (!file.OpenStream(storage, name, kReadMode, &fe)) {
        if (fe.m_cause == CFileException::fileNotFound)
            return false;
        AfxThrowFileException(fe.m_cause, fe.m_lOsError);
    }
    const ULONGLONG length = file.GetLength();
    if (length > kMaxStream)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // The length is the directory entry's word: the bytes are taken as they arrive.
    const HRESULT hr = qvcom::ReadStreamBytes(file.GetStream(), length, out);
    if (FAILED(hr))
        AfxThrowFileException(CFileException::genericException, LONG(hr));
    if (out.size() != length)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    file.Close();
    return true;
}

void WriteWholeStream(IStorage* storage, LPCTSTR name, const std::vector<BYTE>& bytes)
{
    COleStreamFile file;
    CFileException fe;
    if (!file.CreateStream(storage, name, kCreateMode, &fe)) {
        if (fe.m_cause == CFileException::fileNotFound)
            AfxThrowArchiveException(CArchiveException::badSchema);
        AfxThrowFileException(fe.m_cause, fe.m_lOsError);
    }
    if (!bytes.empty())
        file.Write(bytes.data(), UINT(bytes.size()));
    file.Close();
}

void WriteAttributes(CArchive& ar, const CSDoc* sheet)
{
    ar << DWORD(sheet ? sheet->IsShown() : 1);
    // The own-colour flag says the sheet's tab has a colour of its own; readers apply the
    // colour only then.
    ar << DWORD(sheet && sheet->HasTabColor() ? 1 : 0);
    ar << DWORD(sheet && sheet->HasTabColor() ? sheet->GetTabColor() : CSAppSettings::Get().backgroundColor);
}

} // namespace

void CSWorkbook::ReadWorkbookHeader(CArchive& ar)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE ignored = 0, count = 0;
    ar >> ignored >> count;
    if (count == 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // The names are read and checked before the workbook changes.
    std::vector<std::u16string> names(count);
    std::set<std::u16string> seen;
    for (auto& name : names) {
        CString text;
        ar >> text;
        name = text.GetString();
        std::u16string key = name;
        for (char16_t& ch : key)
            ch = char16_t(ch >= u'a' && ch <= u'z' ? ch - 32 : ch);
        if (name.empty() || !seen.insert(key).second)
            AfxThrowArchiveException(CArchiveException::badIndex);
    }
    for (int i = 0; i < m_sheetCount; ++i)
        m_registry.Remove(m_names[size_t(i)]);
    for (auto& s : m_sheets)
        s.reset();
    m_initialCount = m_sheetCount = count;
    m_active = 0;
    for (int i = 0; i < 256; ++i)
        m_names[size_t(i)] = i < count ? names[size_t(i)] : std::u16string();
    if (m_tabs) {
        while (m_tabs->GetCount() < count)
            m_tabs->InsertTab(0, u"a");
        while (m_tabs->GetCount() > count)
            m_tabs->DeleteTab(0);
        for (int i = 0; i < count; ++i)
            m_tabs->SetLabel(i, names[size_t(i)]);
    }
    for (int i = 0; i < count; ++i)
        m_registry.Register(m_names[size_t(i)]);
    RegisterEngineSheets();
}

namespace {

// Each item of the older form (a CSCntrItem) becomes a drawing object of its sheet at its
// rectangle and leaves the document. An item that cannot be copied or drawn (a class not
// installed here) stays as it was, so a later save still holds it. Drawing objects keep only
// the rectangle: the item's cell anchors and placement mode are not carried over.
int ConvertOlderItems(CSWorkbook& workbook)
{
    std::vector<CQVOleRectItem*> converted;
    for (POSITION pos = workbook.GetStartPosition(); pos;) {
        auto* rect = dynamic_cast<CQVOleRectItem*>(workbook.GetNextItem(pos));
        auto* container = rect ? dynamic_cast<CSCntrItem*>(rect->GetOleItem()) : nullptr;
        if (!container || container->m_sheetIndex >= workbook.GetSheetCount())
            continue;
        CSDoc* sheet = workbook.GetSheet(container->m_sheetIndex);
        STUB_sheet* stub = sheet ? calcdraw::GetSheetStub(*sheet) : nullptr;
        if (!stub)
            continue;
        const qvo::ctx::c_ctx& c = stub->Context();
        auto* item = static_cast<qvo::zoo::ole::IMP_client_item*>(calcdraw::CreateWorkbookClientItem(c));
        if (!item->CreateCloneFrom(rect) || !item->com_object()) {
            calcdraw::DiscardWorkbookClientItem(c, item);
            continue;
        }
        const CRect& r = container->m_rect;
        const qvo::DRect at{double(r.left), double(r.top), double(r.right), double(r.bottom)};
        qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(c, at, item);
        if (!object) {
            calcdraw::DiscardWorkbookClientItem(c, item);
            continue;
        }
        // A refused object still owns its item (the context destroys both); the older one stays.
        if (stub->insert(c, qvo::query<qvo::I_base_object>(object), -1).is_failure())
            continue;
        converted.push_back(rect);
    }
    for (CQVOleRectItem* rect : converted) {
        if (workbook.GetFramingItem() == rect)
            workbook.SetFramingItem(nullptr);
        rect->Delete();
    }
    return int(converted.size());
}

} // namespace

void CSWorkbook::LoadFromStorage()
{
    try {
        LoadStreams();
    } catch (...) {
        ResetToNew();
        throw;
    }
}

void CSWorkbook::LoadStreams()
{
    MakeFormatTablesCurrent();
    m_loading = true;
    struct LoadingEnd {
        CSWorkbook* wb;
        ~LoadingEnd() { wb->m_loading = false; }
    } loadingEnd{this};

    std::vector<BYTE> objects;
    const bool hasObjects = ReadWholeStream(m_lpRootStg, u"Objects", objects);

    std::vector<BYTE> workbook;
    const bool hasWorkbook = ReadWholeStream(m_lpRootStg, u"Workbook", workbook);
    CMemFile workbookFile(workbook.data(), UINT(workbook.size()));
    CArchive ar(&workbookFile, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    if (hasWorkbook) {
        ReadWorkbookHeader(ar);
        CreateSheetAt(0);
        UpdateProgressRange();
    }
    for (int b = 1; b < m_sheetCount; ++b)
        if (!m_sheets[size_t(b)])
            CreateSheetAt(b);
    // The sheets queue nothing while they fill (each read cell had taken an entry, and each
    // sheet's end a run over them): every formula is calculated once when every sheet is in, so
    // one reading a sheet read after its own sees that sheet's cells. A sheet whose stream sets
    // it to calculate by hand keeps its formulas waiting for the user's calculation.
    CCLoad load;
    for (int b = 0; b < m_sheetCount; ++b)
        load.Add(*GetSheet(b));

    // "Objects", first pass: the framing must hold; the format tables are taken before the
    // sheets' cells intern their formats, so their order survives a load and a save.
    CSObjectsScan scan;
    if (hasObjects) {
        ScanObjectsStream(objects, m_sheetCount, scan);
        LoadFormatTables(scan.content);
    }
    // Before any formula is calculated: the date functions count in the file's system.
    SetDate1904(scan.content.date1904);

    // The framework's streams; a file another writer made may lack them.
    {
        COleStreamFile probe;
        if (probe.OpenStream(m_lpRootStg, u"Contents", kReadMode, nullptr)) {
            probe.Close();
            CQVDoc::LoadFromStorage();
        }
    }

    if (hasWorkbook) {
        auto readAttributes = [&](CSDoc* sheet) {
            DWORD shown = 1, ownColor = 0, color = 0;
            ar >> shown >> ownColor >> color;
            sheet->SetShown(shown != 0);
            if (ownColor != 0)
                sheet->SetTabColor(color);
        };
        for (int b = 1; b < m_sheetCount; ++b) {
            readAttributes(GetSheet(b - 1));
            CSDoc* sheet = GetSheet(b);
            sheet->SetSheetName(m_names[size_t(b)]);
            // The command stream, or the archive form earlier versions wrote.
            ar.Flush();
            const size_t at = size_t(workbookFile.GetPosition());
            if (at <= workbook.size() && IsSheetCommandStream(std::span<const BYTE>(workbook).subspan(at)))
                ReadSheetCommandStream(ar, *sheet);
            else
                sheet->Read(ar);
            // Sheet 0 is read last, from its own stream: the display grows one slice a sheet.
            SetSheetProgress(b - 1, 100);
        }
        readAttributes(GetSheet(m_sheetCount - 1));
        if (m_tabs)
            for (int i = m_sheetCount - 1; i >= 0; --i)
                if (!GetSheet(i)->IsShown())
                    m_tabs->DeleteTab(i);
        SetModifiedFlag();
    }

    GetSheet(0)->LoadSheetStream(m_lpRootStg);
    load.Finish();
    SetSheetProgress(m_sheetCount - 1, 100);
    // Shown breaks and page formulas read the layout at once; an embedded workbook prints
    // through its container.
    if (CSDoc* first = GetSheet(0); first->IsPaginationNeeded() && !IsEmbedded()) {
        first->RecomputeAllBreaks();
        first->GetAreaPageCount();
    }

    // "Objects", second pass: the chart data-source runs name their sheets.
    if (hasObjects) {
        for (size_t i = 0; i < scan.chartSheets.size() && i < scan.chartRecords.size(); ++i)
            calcdraw::ReadChartDataSourceRecords(*GetSheet(int(scan.chartSheets[i])), scan.chartRecords[i]);
        for (const CSObjectsMerge& m : scan.content.merged)
            GetSheet(m.sheet)->LoadMergedRegion({m.left, m.top, m.right, m.bottom});
        for (const auto& [sheet, values] : scan.content.scaling)
            GetSheet(sheet)->SetScaling(values);
        for (int sheet : scan.content.chartSheets)
            GetSheet(sheet)->SetChartSheet(true);
        std::vector<CSDoc*> sheets;
        for (int i = 0; i < m_sheetCount; ++i)
            sheets.push_back(GetSheet(i));
        for (const auto& [type, body] : scan.content.sheetRecordsRead)
            if (type == 265)
                ApplyNamedConditionalRecord(body, m_namedConditional);
            else
                ApplySheetObjectRecord(type, body, sheets);
        if (scan.content.activeSheet >= 0 && GetSheet(scan.content.activeSheet)->IsShown())
            m_active = BYTE(scan.content.activeSheet);
    }
    std::vector<BYTE> pivots;
    if (ReadWholeStream(m_lpRootStg, u"Pivots", pivots)) {
        CSPivotList read;
        ReadPivots(
            read, pivots,
            [](void* wb, int index) {
                auto* self = static_cast<CSWorkbook*>(wb);
                return index >= 0 && index < self->GetSheetCount() ? std::u16string(self->GetSheetName(index).GetString())
                                                                   : std::u16string();
            },
            this);
        for (auto& t : read)
            m_pivots.push_back(std::move(t));
    }
    ConvertOlderItems(*this);
    // The sheets' drawings; the chart records read above bind to their charts here.
    std::vector<BYTE> drawings;
    ReadWholeStream(m_lpRootStg, u"DGS", drawings);
    calcdraw::LoadDrawings(*this, drawings);
    ApplyPendingProtection();
}

void CSWorkbook::LoadFormatTables(const CSObjectsContent& content)
{
    // A stored entry equal to one the table holds already lands on it: indexes are mapped.
    std::vector<int> numberFormats{0}, cellFormats{0}, attributes{0};
    for (const CCNumberFormat& f : content.numberFormats)
        numberFormats.push_back(m_numberFormats.Add(f));
    for (CCCellFormat f : content.cellFormats) {
        f.PutNFmt(m_numberFormats.Get(numberFormats[size_t(f.GetNumberFormatIndex())]));
        cellFormats.push_back(m_cellFormats.Add(f));
    }
    for (const CSCellFormat& a : content.attributes)
        attributes.push_back(m_records.FindOrAdd(a));
    for (const CSObjectsStyle& s : content.styles) {
        auto style = std::make_unique<CSFormat>();
        style->Engine().Set(m_cellFormats.Get(cellFormats[size_t(s.cellFormat)]));
        style->Record() = m_records.GetAt(s.attributes < 0 ? 0 : attributes[size_t(s.attributes)]);
        style->Record().extra = s.extra;
        style->SetName(s.name);
        m_styles.Add(std::move(style));
    }
}

void CSWorkbook::SaveFormatTables(CSObjectsContent& content)
{
    // Each named style's parts are interned first, so the tables hold what the styles name.
    for (int i = 0; i < m_styles.GetSize(); ++i) {
        const CSFormat* style = m_styles.GetAt(i);
        if (!style || !style->GetName())
            continue;
        CSObjectsStyle s;
        s.numberFormat = style->Engine().GetNumberFormatIndex();
        s.cellFormat = m_cellFormats.Add(style->Engine());
        s.attributes = m_records.FindOrAdd(style->Record());
        s.extra = style->Record().extra;
        s.name = *style->GetName();
        content.styles.push_back(std::move(s));
    }
    for (int i = 1; i < m_numberFormats.GetSize(); ++i)
        content.numberFormats.push_back(m_numberFormats.Get(i));
    for (int i = 1; i < m_cellFormats.GetSize(); ++i)
        content.cellFormats.push_back(m_cellFormats.Get(i));
    for (int i = 1; i < m_records.GetSize(); ++i)
        content.attributes.push_back(m_records.GetAt(i));
}

void CSWorkbook::SaveWorkbookStream()
{
    CMemFile file(4096);
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        ar << m_initialCount << m_sheetCount;
        for (int i = 0; i < m_sheetCount; ++i)
            ar << CString(m_names[size_t(i)].c_str());
        for (int b = 1; b < m_sheetCount; ++b) {
            WriteAttributes(ar, m_sheets[size_t(b) - 1].get());
            WriteSheetCommandStream(ar, *GetSheet(b), 0);
            SetSheetProgress(b, 100);
        }
        WriteAttributes(ar, m_sheets[size_t(m_sheetCount) - 1].get());
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    WriteWholeStream(m_lpRootStg, u"Workbook", bytes);
}

void CSWorkbook::SaveToStorage(CObject* pObject)
{
    MakeFormatTablesCurrent();
    // The file keeps colour indices without the palette they name.
    const CSStoredPaletteScope storedColours;
    CQVDoc::SaveToStorage(pObject);
    GetSheet(0)->SaveSheetStream(m_lpRootStg, 0);
    SetSheetProgress(0, 100);
    SaveWorkbookStream();
    std::vector<int> existing;
    for (int i = 0; i < m_sheetCount; ++i)
        if (m_sheets[size_t(i)])
            existing.push_back(i);
    const std::vector<BYTE> drawings = calcdraw::SaveDrawings(*this);
    CSObjectsContent content;
    content.sheetRecords = BuildNamedConditionalRecord(m_namedConditional);
    SaveFormatTables(content);
    for (int i : existing) {
        CSDoc* sheet = GetSheet(i);
        for (const CSRange& r : sheet->GetMergedRegions())
            content.merged.push_back({i, r.left, r.top, r.right, r.bottom});
        content.scaling.emplace_back(i, sheet->GetScaling());
        if (sheet->IsChartSheet())
            content.chartSheets.push_back(i);
        const std::vector<BYTE> records = BuildSheetObjectRecords(*sheet, i);
        content.sheetRecords.insert(content.sheetRecords.end(), records.begin(), records.end());
    }
    content.activeSheet = m_active;
    content.date1904 = IsDate1904();
    WriteWholeStream(m_lpRootStg, u"Objects", BuildObjectsStream(existing, [this](int sheet) {
                         return calcdraw::WriteChartDataSourceRecords(*GetSheet(sheet));
                     }, &content));
    WriteWholeStream(m_lpRootStg, u"Pivots", WritePivots(m_pivots));
    WriteWholeStream(m_lpRootStg, u"DGS", drawings);
    if (m_lpRootStg) {
        const HRESULT hr = m_lpRootStg->Commit(STGC_ONLYIFCURRENT);
        if (FAILED(hr))
            AfxThrowOleException(hr);
    }
    // The stream reflects the workbook now; the framework clears the flag after the rename.
}
