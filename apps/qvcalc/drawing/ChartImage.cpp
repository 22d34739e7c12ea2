#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace calcdraw {

namespace {

constexpr WORD kSeriesList = 1036, kSeries = 1037, kRangeRecord = 1038, kValuesRecord = 1039;
constexpr DWORD kMaxCells = 1u << 24;
constexpr UINT kIdsChartImageUnreadable = 10635; // an image that opens neither in memory nor as a file

template <class T>
struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T** put() { return &p; }
    void reset()
    {
        if (p)
            p->Release();
        p = nullptr;
    }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

class Out {
public:
    void U16(WORD v)
    {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
    }
    void U32(DWORD v)
    {
        U16(WORD(v));
        U16(WORD(v >> 16));
    }
    void F64(double d)
    {
        BYTE raw[8];
        std::memcpy(raw, &d, 8);
        b.insert(b.end(), raw, raw + 8);
    }
    void Text(const char16_t* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            U16(s[i]);
    }
    // Header: (instance << 4) | version, type, length patched by End.
    size_t Begin(WORD type, WORD version, WORD instance)
    {
        U16(WORD((instance << 4) | (version & 0xF)));
        U16(type);
        U32(0);
        return b.size();
    }
    void End(size_t start)
    {
        const DWORD n = DWORD(b.size() - start);
        for (int i = 0; i < 4; ++i)
            b[start - 4 + size_t(i)] = BYTE(n >> (8 * i));
    }
    std::vector<BYTE> b;
};

bool WriteAll(IStream* s, const void* data, ULONG n)
{
    ULONG written = 0;
    return n == 0 || (SUCCEEDED(s->Write(data, n, &written)) && written == n);
}

bool ReadAll(IStream* s, void* data, ULONG n)
{
    ULONG got = 0;
    return n == 0 || (SUCCEEDED(s->Read(data, n, &got)) && got == n);
}

ULONGLONG Position(IStream* s)
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    s->Seek(zero, STREAM_SEEK_CUR, &at);
    return at.QuadPart;
}

void SeekTo(IStream* s, ULONGLONG to)
{
    LARGE_INTEGER at{};
    at.QuadPart = LONGLONG(to);
    s->Seek(at, STREAM_SEEK_SET, nullptr);
}

ULONGLONG Size(IStream* s)
{
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    return st.cbSize.QuadPart;
}

struct Header {
    WORD instance = 0, version = 0, type = 0;
    DWORD length = 0;
};

bool PeekHeader(IStream* s, Header& h)
{
    const ULONGLONG at = Position(s);
    BYTE raw[8];
    const bool ok = ReadAll(s, raw, 8);
    SeekTo(s, at);
    if (!ok)
        return false;
    const WORD vi = WORD(raw[0] | (raw[1] << 8));
    h.version = vi & 0xF;
    h.instance = vi >> 4;
    h.type = WORD(raw[2] | (raw[3] << 8));
    h.length = DWORD(raw[4]) | DWORD(raw[5]) << 8 | DWORD(raw[6]) << 16 | DWORD(raw[7]) << 24;
    return true;
}

void WriteValues(Out& o, IQVDataSource* ds, WORD which)
{
    const size_t rec = o.Begin(kValuesRecord, 4, which);
    LONG cols = 0, rows = 0;
    int labelCols = 0, labelRows = 0;
    ds->ColumnCount(&cols);
    ds->RowCount(&rows);
    ds->get_LabelColumns(&labelCols);
    ds->get_LabelRows(&labelRows);
    const DWORD c = DWORD(std::max<LONG>(0, cols + labelCols)), r = DWORD(std::max<LONG>(0, rows + labelRows));
    o.U32(c);
    o.U32(r);
    for (DWORD x = 0; x < c; ++x)
        for (DWORD y = 0; y < r; ++y) {
            VARIANT v;
            VariantInit(&v);
            ds->ValueOf(LONG(x), LONG(y), &v);
            if (v.vt == VT_BSTR) {
                const UINT n = v.bstrVal ? SysStringLen(v.bstrVal) : 0;
                o.U32(2);
                o.U32(n);
                o.Text(v.bstrVal, n);
            } else if (v.vt == VT_EMPTY) {
                o.U32(0);
            } else {
                VARIANT d;
                VariantInit(&d);
                if (SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8))) {
                    o.U32(1);
                    o.F64(d.dblVal);
                } else {
                    o.U32(0);
                }
                VariantClear(&d);
            }
            VariantClear(&v);
        }
    o.End(rec);
}

// One series data-source record at the stream's place; null for another type or damage.
IQVDataSource* ReadSeriesDataSource(IStream* s, ULONGLONG end, CSWorkbook* workbook, DWORD flags, bool& damaged)
{
    Header h;
    if (!PeekHeader(s, h))
        return nullptr;
    const ULONGLONG body = Position(s) + 8;
    if (h.length > end - std::min(end, body)) {
        damaged = true;
        return nullptr;
    }
    SeekTo(s, body);
    if (h.type == kRangeRecord) {
        std::vector<BYTE> raw(h.length);
        if (!ReadAll(s, raw.data(), h.length)) {
            damaged = true;
            return nullptr;
        }
        std::u16string text(h.length / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
        IQVDataSource* ds = CreateSheetDataSource(workbook);
        ds->put_MergeVertical(LONG((flags >> 8) & 0xFF));
        ds->put_Transpose((flags & 0xFF) == 0 ? 1 : 0);
        BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
        const HRESULT hr = ds->put_DataRange(b);
        SysFreeString(b);
        if (FAILED(hr)) {
            ds->Release();
            return nullptr;
        }
        return ds;
    }
    if (h.type != kValuesRecord)
        return nullptr;
    DWORD dims[2] = {};
    if (h.length < 8 || !ReadAll(s, dims, 8)) {
        damaged = true;
        return nullptr;
    }
    // Every cell takes at least its 4-byte kind.
    const ULONGLONG cells = ULONGLONG(dims[0]) * dims[1];
    if (cells > kMaxCells || cells * 4 > h.length - 8) {
        damaged = true;
        return nullptr;
    }
    IQVDataSource* ds = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                reinterpret_cast<void**>(&ds))) ||
        !ds)
        return nullptr;
    const ULONGLONG recordEnd = body + h.length;
    // A table of no rows (or no columns) holds no cells, however many of the other it names:
    // walking its four billion empty columns kept a drop or an open busy for minutes.
    for (DWORD c = 0; cells > 0 && c < dims[0] && !damaged; ++c)
        for (DWORD r = 0; r < dims[1] && !damaged; ++r) {
            DWORD kind = 0;
            if (!ReadAll(s, &kind, 4)) {
                damaged = true;
                break;
            }
            VARIANT v;
            VariantInit(&v);
            if (kind == 1) {
                double d = 0;
                if (Position(s) + 8 > recordEnd || !ReadAll(s, &d, 8)) {
                    damaged = true;
                    break;
                }
                v.vt = VT_R8;
                v.dblVal = d;
            } else if (kind == 2) {
                DWORD n = 0;
                if (!ReadAll(s, &n, 4) || ULONGLONG(n) * 2 > recordEnd - std::min(recordEnd, Position(s))) {
                    damaged = true;
                    break;
                }
                std::vector<BYTE> raw(size_t(n) * 2);
                if (!ReadAll(s, raw.data(), ULONG(raw.size()))) {
                    damaged = true;
                    break;
                }
                std::u16string text(n, u'\0');
                for (size_t i = 0; i < text.size(); ++i)
                    text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
                v.vt = VT_BSTR;
                v.bstrVal = SysAllocStringLen(text.data(), n);
            } else {
                continue;
            }
            ds->SetValue(LONG(c), LONG(r), v);
            VariantClear(&v);
        }
    if (damaged) {
        ds->Release();
        return nullptr;
    }
    return ds;
}

} // namespace

namespace {

// The chart stream into the chart. The native image's version word tells the spreadsheet data
// source's text form (5 wide, 4 ANSI in older files); the archive and clipboard forms write 4 over
// a wide state, so there the word is read and dropped (versioned false).
bool LoadChartStream(CSWorkbook* workbook, IQVChart* chart, IStorage* storage, bool versioned)
{
    if (!chart || !storage)
        return false;
    Com<IStream> stream;
    if (FAILED(storage->OpenStream(kChartStreamName, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stream.put())))
        return false;
    CLSID clsid{};
    if (FAILED(ReadClassStm(stream.p, &clsid)))
        return false;
    DWORD flags = 0;
    DWORD version = 0;
    Com<IQVDataSource> main;
    if (clsid == CLSID_CSDataSource || clsid == CLSID_CSDataSourceOld) {
        main.p = CreateSheetDataSource(workbook);
        if (!ReadAll(stream.p, &version, 4))
            return false;
        if (versioned)
            SetStreamVersion(main.p, version);
        Com<IPersistStreamInit> persist;
        if (SUCCEEDED(main->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.put()))) &&
            SUCCEEDED(persist->Load(stream.p))) {
            if (clsid == CLSID_CSDataSourceOld)
                SetStreamVersion(main.p, 5);
            const calcviews::DataSourceLayout layout = calcviews::ReadDataSourceLayoutFlags(main.p);
            flags = (layout.transpose ? 1u : 0u) | (layout.mergeVertical ? 0x100u : 0u);
        } else {
            main.reset();
        }
    } else if (clsid != CLSID_NULL) {
        // A data source of another class (the chart's own literal one) wrote its state too:
        // read it through a new instance, or the records after it would be read out of place.
        if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                       reinterpret_cast<void**>(main.put()))) &&
            main) {
            Com<IPersistStreamInit> persist;
            if (SUCCEEDED(main->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.put()))) &&
                (!ReadAll(stream.p, &version, 4) || FAILED(persist->Load(stream.p))))
                return false;
        }
    }
    if (main)
        chart->put_Data(main.p);
    Com<IPersistStreamInit> chartState;
    if (FAILED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(chartState.put()))))
        return true;
    chartState->InitNew();
    ReadSeriesRecords(chart, stream.p, workbook, flags);
    chartState->Load(stream.p);
    // The chart's own state brings a table of its own: the source read above feeds it again.
    if (main)
        chart->put_Data(main.p);
    return true;
}

} // namespace

bool LoadChartIntoChart(CSWorkbook* workbook, IQVChart* chart, IStorage* storage)
{
    return LoadChartStream(workbook, chart, storage, true);
}

bool WriteSeriesRecords(IQVChart* chart, IStream* stream)
{
    Com<IQVChartSeriesCollection> series;
    if (FAILED(chart->get_Series(series.put())) || !series)
        return true;
    LONG count = 0;
    series->get_Count(&count);
    Out o;
    const size_t list = o.Begin(kSeriesList, 15, WORD(count));
    for (LONG i = 0; i < count; ++i) {
        const size_t one = o.Begin(kSeries, 15, WORD(i));
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        Com<IQVChartSeries> s;
        if (SUCCEEDED(series->get_Item(index, s.put())) && s)
            for (int which = 0; which <= 2; ++which) {
                Com<IQVDataSource> ds;
                if (FAILED(s->get_Data(which, ds.put())) || !ds)
                    continue;
                CLSID clsid{};
                ds->get_CLSID(&clsid);
                if (clsid == CLSID_CSDataSource) {
                    BSTR text = nullptr;
                    if (SUCCEEDED(ds->get_DataRange(&text)) && text && SysStringLen(text)) {
                        const size_t rec = o.Begin(kRangeRecord, 4, WORD(which));
                        o.Text(text, SysStringLen(text));
                        o.End(rec);
                    }
                    SysFreeString(text);
                } else if (clsid == CLSID_QVDataSource) {
                    WriteValues(o, ds.p, WORD(which));
                }
            }
        o.End(one);
    }
    o.End(list);
    return WriteAll(stream, o.b.data(), ULONG(o.b.size()));
}

bool ReadSeriesRecords(IQVChart* chart, IStream* stream, CSWorkbook* workbook, DWORD flags)
{
    Header h;
    if (!PeekHeader(stream, h) || h.type != kSeriesList)
        return true;
    const ULONGLONG total = Size(stream);
    ULONGLONG at = Position(stream) + 8;
    if (h.length > total - std::min(total, at))
        return false;
    const ULONGLONG listEnd = at + h.length;
    SeekTo(stream, at);
    Com<IQVChartSeriesCollection> series;
    chart->get_Series(series.put());
    for (WORD b = 0; b < h.instance; ++b) {
        Header s;
        if (Position(stream) + 8 > listEnd || !PeekHeader(stream, s) || s.type != kSeries)
            break;
        const ULONGLONG body = Position(stream) + 8;
        if (s.length > listEnd - body)
            return false;
        const ULONGLONG seriesEnd = body + s.length;
        SeekTo(stream, body);
        Com<IQVChartSeries> one;
        if (series) {
            VARIANT index;
            VariantInit(&index);
            index.vt = VT_I4;
            index.lVal = b;
            series->DoGetSeries(index, one.put());
        }
        while (Position(stream) + 8 <= seriesEnd) {
            Header r;
            if (!PeekHeader(stream, r) || (r.type != kRangeRecord && r.type != kValuesRecord))
                break;
            const ULONGLONG recordEnd = Position(stream) + 8 + r.length;
            if (recordEnd > seriesEnd)
                return false;
            bool damaged = false;
            IQVDataSource* ds = ReadSeriesDataSource(stream, seriesEnd, workbook, flags, damaged);
            if (damaged)
                return false;
            if (ds) {
                if (one)
                    one->put_Data(r.instance, ds);
                ds->Release();
            }
            SeekTo(stream, recordEnd);
        }
        SeekTo(stream, seriesEnd);
    }
    SeekTo(stream, listEnd);
    return true;
}

std::vector<BYTE> SaveChartImage(IQVChart* chart, DWORD version)
{
    if (!chart)
        return {};
    Com<ILockBytes> bytes;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put())))
        return {};
    Com<IStorage> storage;
    if (FAILED(StgCreateDocfileOnILockBytes(bytes.p, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                            storage.put())))
        return {};
    {
        Com<IStream> stream;
        if (FAILED(storage->CreateStream(kChartStreamName, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0,
                                         stream.put())))
            return {};
        Com<IQVDataSource> data;
        if (FAILED(chart->get_Data(data.put())) || !data)
            return {};
        CLSID clsid{};
        data->get_CLSID(&clsid);
        if (FAILED(WriteClassStm(stream.p, clsid)))
            return {};
        Com<IPersistStreamInit> persist;
        if (SUCCEEDED(data->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.put())))) {
            if (!WriteAll(stream.p, &version, 4) || FAILED(persist->Save(stream.p, TRUE)))
                return {};
        }
        if (!WriteSeriesRecords(chart, stream.p))
            return {};
        Com<IPersistStreamInit> own;
        if (FAILED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(own.put()))) ||
            FAILED(own->Save(stream.p, TRUE)))
            return {};
        stream->Commit(STGC_DEFAULT);
    }
    if (FAILED(storage->Commit(STGC_DEFAULT)))
        return {};
    storage.reset();
    HGLOBAL global = nullptr;
    if (FAILED(GetHGlobalFromILockBytes(bytes.p, &global)) || !global)
        return {};
    STATSTG st{};
    bytes->Stat(&st, STATFLAG_NONAME);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(global));
    std::vector<BYTE> out;
    if (p)
        out.assign(p, p + size_t(st.cbSize.QuadPart));
    GlobalUnlock(global);
    return out;
}

namespace {

bool g_failInMemoryForTesting = false;

// A storage over a copy of the image (its own memory, freed with it); null for damaged bytes.
IStorage* StorageOver(std::span<const BYTE> image)
{
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, image.size());
    if (!global)
        return nullptr;
    if (void* p = GlobalLock(global)) {
        std::memcpy(p, image.data(), image.size());
        GlobalUnlock(global);
    }
    Com<ILockBytes> bytes;
    if (FAILED(CreateILockBytesOnHGlobal(global, TRUE, bytes.put()))) {
        GlobalFree(global);
        return nullptr;
    }
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorageOnILockBytes(bytes.p, nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                          nullptr, 0, &storage)))
        return nullptr;
    return storage;
}

// How far an image came: no storage opened over it, a storage without a chart image, read.
enum class ImageRead { unopened, opened, loaded };

ImageRead ReadFrom(CSWorkbook* workbook, IQVChart* chart, IStorage* storage, bool versioned)
{
    return LoadChartStream(workbook, chart, storage, versioned) ? ImageRead::loaded : ImageRead::opened;
}

// The image opened as a file of its own instead: made exclusively in a new private folder, which
// goes with the file whatever happens.
ImageRead LoadThroughTemporaryFile(IQVChart* chart, CSWorkbook* workbook, std::span<const BYTE> image, bool versioned)
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        return ImageRead::unopened;
    std::string folder = (base / "qvs-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return ImageRead::unopened;
    const std::filesystem::path file = std::filesystem::path(folder) / "QVS.tmp";
    ImageRead read = ImageRead::unopened;
    if (FILE* out = std::fopen(file.c_str(), "wbx")) {
        const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
        if (std::fclose(out) == 0 && written) {
            Com<IStorage> storage;
            const std::u16string name = qvwin::FromUtf8(file.string());
            if (SUCCEEDED(StgOpenStorage(name.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE,
                                         nullptr, 0, storage.put())))
                read = ReadFrom(workbook, chart, storage.p, versioned);
        }
    }
    std::filesystem::remove_all(folder, ec);
    return read;
}

// The image in memory, else through a temporary file; neither opening it tells the user (10635).
// A storage without the chart's stream leaves the chart as it was, silently.
bool LoadImage(IQVChart* chart, CSWorkbook* workbook, std::span<const BYTE> image, bool versioned)
{
    if (!chart)
        return false;
    Com<IStorage> storage;
    if (!g_failInMemoryForTesting && !image.empty())
        storage.p = StorageOver(image);
    const ImageRead read = storage.p ? ReadFrom(workbook, chart, storage.p, versioned)
                           : image.empty() ? ImageRead::unopened
                                           : LoadThroughTemporaryFile(chart, workbook, image, versioned);
    if (read == ImageRead::unopened)
        AfxMessageBox(kIdsChartImageUnreadable, MB_OK);
    return read == ImageRead::loaded;
}

} // namespace

void FailChartImagesInMemoryForTesting(bool fail)
{
    g_failInMemoryForTesting = fail;
}

int LoadChartImage(IQVChart* chart, CSWorkbook* workbook, std::span<const BYTE> image)
{
    return LoadImage(chart, workbook, image, true) ? 1 : 0;
}

namespace {

CLIPFORMAT ChartFormat()
{
    static const UINT format = RegisterClipboardFormatW(kChartClipboardFormat);
    return CLIPFORMAT(format);
}

} // namespace

void SerializeChartData(IQVChart* chart, CSWorkbook* workbook, CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::vector<BYTE> image = SaveChartImage(chart, 4);
        if (image.empty())
            AfxThrowOleException(E_FAIL);
        ar << DWORD(image.size());
        ar.Write(image.data(), UINT(image.size()));
        return;
    }
    DWORD n = 0;
    ar >> n;
    // Read in pieces: a damaged size ends at the archive's end, not in one huge allocation.
    std::vector<BYTE> image;
    while (image.size() < n) {
        const size_t piece = std::min<size_t>(n - image.size(), 65536);
        const size_t at = image.size();
        image.resize(at + piece);
        if (ar.Read(image.data() + at, UINT(piece)) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    (void)LoadImage(chart, workbook, image, false);
}

bool CacheChartImage(IQVChart* chart, COleDataSource& source)
{
    const std::vector<BYTE> image = SaveChartImage(chart, 4);
    IStorage* storage = image.empty() ? nullptr : StorageOver(image);
    if (!storage)
        return false;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = storage; // the data source takes the reference
    FORMATETC format{ChartFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    source.CacheData(ChartFormat(), &medium, &format);
    return true;
}

bool CopyChartToClipboard(IQVChart* chart)
{
    auto* source = new COleDataSource;
    if (!CacheChartImage(chart, *source)) {
        delete source;
        AfxMessageBox(10035, MB_OK | MB_ICONWARNING);
        return false;
    }
    source->SetClipboard();
    return true;
}

namespace {

bool ReadChartData(IQVChart* chart, CSWorkbook* workbook, IDataObject* data)
{
    FORMATETC format{ChartFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium{};
    if (!chart || !data || FAILED(data->GetData(&format, &medium)))
        return false;
    const bool read = medium.tymed == TYMED_ISTORAGE && LoadChartStream(workbook, chart, medium.pstg, false);
    ReleaseStgMedium(&medium);
    return read;
}

} // namespace

bool PasteChart(IQVChart* chart, CSWorkbook* workbook)
{
    IDataObject* data = nullptr;
    if (!chart || FAILED(OleGetClipboard(&data)) || !data)
        return false;
    const bool read = ReadChartData(chart, workbook, data);
    data->Release();
    return read;
}

bool OffersChartImage(IDataObject* data)
{
    FORMATETC format{ChartFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    return data && data->QueryGetData(&format) == S_OK;
}

bool CreateChartFromData(COleClientItem& item, CSWorkbook* workbook, IDataObject* data)
{
    if (!OffersChartImage(data) || !item.CreateNewItem(CLSID_QVChart))
        return false;
    Com<IQVChart> chart;
    IUnknown* object = item.GetOleObject();
    const bool read = object &&
                      SUCCEEDED(object->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(chart.put()))) &&
                      ReadChartData(chart.p, workbook, data);
    if (!read)
        item.Release(OLECLOSE_NOSAVE);
    return read;
}

} // namespace calcdraw
