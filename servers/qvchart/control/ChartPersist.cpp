#include "servers/qvchart/control/ChartPersist.h"

#include "platform/com/OleAuto.h"
#include "platform/com/StreamBytes.h"
#include "servers/qvchart/control/ChartBuild.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/VariantHelpers.h"
#include "support/graphics/public/DrawingTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace qvchart {

namespace {

enum : uint16_t {
    kChart = 1000,
    kSize = 1001,
    kType = 1002,
    kChartArea = 1003,
    kAttributes = 1004,
    kPlotArea = 1010,
    kBox = 1011,
    kTitle = 1020,
    kLegend = 1030,
    kTextEntry = 1031,
    kText = 1032,
    kLegendEntries = 1033,
    kAxis = 1034,
    kDataTable = 1035,
    // Inside the legend record, after its entries: int32 shown (0 hidden), int32 position.
    // Written only for a hidden legend or one not at the right, so other streams are what they
    // always were, and a reader that knows only the entries leaves the legend record at its end
    // without seeing it.
    kLegendShown = 1036,
    kSeriesList = 1040,
    kSeriesEntry = 1041,
    // Inside a series entry, after its box and attributes: int32 type, int32 subtype, int32 axis
    // group (1 primary, 2 secondary). Written only for a series whose kind or axis group is not
    // the chart's (a line over columns), so a chart of one kind writes what it always wrote; a
    // reader that knows only the box leaves the entry at its end without seeing it.
    kSeriesKind = 1042,
};
constexpr uint16_t kVersion = 4;
constexpr LONG kLastStoredId = 1205;
constexpr LONG kFontNameEntry = 20004;
constexpr LONG kEndMarker = 10000;
// A stream larger than this is not a chart of ours.
constexpr uint64_t kMaxStream = uint64_t(1) << 30;

int64_t g_failWritesAfter = -1;

// Attributes whose values the drawing server keeps as addresses (texts, blocks, objects): a
// stored number is no address, so they are neither written nor read; the font name goes as text.
bool IsAddressAttribute(LONG id)
{
    switch (id) {
    case kAttrText:
    case 192:
    case 197:
    case 325:
    case 326:
    case kAttrFaceName:
        return true;
    default:
        return false;
    }
}

// ---- writing ----

class RecordWriter {
public:
    explicit RecordWriter(IStream* s) : m_stream(s) {}
    HRESULT Result() const { return m_hr; }

    void Bytes(const void* p, size_t n)
    {
        if (FAILED(m_hr) || n == 0)
            return;
        if (g_failWritesAfter >= 0 && m_written + int64_t(n) > g_failWritesAfter) {
            m_hr = STG_E_WRITEFAULT;
            return;
        }
        ULONG done = 0;
        HRESULT hr = m_stream->Write(p, ULONG(n), &done);
        if (FAILED(hr) || done != n)
            m_hr = FAILED(hr) ? hr : STG_E_MEDIUMFULL;
        m_written += int64_t(n);
    }
    void I32(int32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    void F64(double v) { Bytes(&v, 8); }

    void Open(uint16_t type, uint16_t instance = 0)
    {
        const uint16_t head[2] = {uint16_t(kVersion | (instance << 4)), type};
        Bytes(head, 4);
        m_open.push_back(Position());
        I32(0);
    }
    void Close()
    {
        if (m_open.empty())
            return;
        const uint64_t lengthAt = m_open.back();
        m_open.pop_back();
        const uint64_t end = Position();
        if (FAILED(m_hr))
            return;
        Seek(lengthAt);
        I32(int32_t(end - lengthAt - 4));
        Seek(end);
    }

private:
    uint64_t Position()
    {
        if (FAILED(m_hr))
            return 0;
        ULARGE_INTEGER pos{};
        LARGE_INTEGER zero{};
        HRESULT hr = m_stream->Seek(zero, STREAM_SEEK_CUR, &pos);
        if (FAILED(hr))
            m_hr = hr;
        return pos.QuadPart;
    }
    void Seek(uint64_t to)
    {
        if (FAILED(m_hr))
            return;
        LARGE_INTEGER at{};
        at.QuadPart = LONGLONG(to);
        HRESULT hr = m_stream->Seek(at, STREAM_SEEK_SET, nullptr);
        if (FAILED(hr))
            m_hr = hr;
    }

    IStream* m_stream;
    HRESULT m_hr = S_OK;
    int64_t m_written = 0;
    std::vector<uint64_t> m_open;
};

void WriteAttributes(RecordWriter& w, IAttributeSet* set)
{
    if (!set)
        return;
    IUnknown* unk = nullptr;
    IEnumAttributes* ids = nullptr;
    if (FAILED(set->_NewEnum(&unk)) || !unk)
        return;
    unk->QueryInterface(IID_IEnumAttributes, reinterpret_cast<void**>(&ids));
    unk->Release();
    if (!ids)
        return;
    w.Open(kAttributes);
    const char16_t* face = nullptr;
    LONG id = 0;
    ULONG got = 0;
    while (ids->Next(1, &id, &got) == S_OK && got == 1) {
        if (id < 0 || id > kLastStoredId || (IsAddressAttribute(id) && id != kAttrFaceName))
            continue;
        LONG_PTR value = 0;
        if (FAILED(set->GetAttribute1(id, &value)))
            continue;
        if (id == kAttrFaceName) {
            // The name goes as text only, so two saves of one chart are equal bytes.
            if (value != 0 && value != -1)
                face = reinterpret_cast<const char16_t*>(value);
            value = 0;
        }
        w.I32(id);
        w.I32(int32_t(value));
    }
    ids->Release();
    if (face) {
        const std::u16string name(face);
        w.I32(kFontNameEntry);
        w.I32(int32_t(name.size()));
        w.Bytes(name.data(), name.size() * 2);
    }
    w.I32(kEndMarker);
    w.I32(1);
    w.Close();
}

void WriteBox(RecordWriter& w, const CChartBaseObject& e)
{
    w.Open(kBox);
    w.I32(int32_t(e.left));
    w.I32(int32_t(e.top));
    w.I32(int32_t(e.right));
    w.I32(int32_t(e.bottom));
    w.Close();
    WriteAttributes(w, e.Attributes());
}

void WriteTextEntry(RecordWriter& w, const CChartTextObject& t)
{
    w.Open(kTextEntry);
    w.I32(t.PersistFlag() ? 1 : 0);
    const std::u16string text = t.Text() ? std::u16string(t.Text()) : std::u16string();
    w.Open(kText, 1);
    w.I32(int32_t(text.size()));
    w.Bytes(text.data(), text.size() * 2);
    w.Close();
    w.Close();
}

void WriteAxis(RecordWriter& w, CChartAxis& a)
{
    w.Open(kAxis);
    WriteBox(w, a);
    const CAxisScale& s = a.Scale();
    w.F64(s.minimum);
    w.F64(s.maximum);
    w.F32(a.CrossingOffset());
    w.I32(s.majorTickMark);
    w.I32(s.minorTickMark);
    w.I32(s.crosses);
    for (bool flag : {a.PersistFlag(), a.Rotated(), a.HasTitle(), s.minimumIsAuto, s.maximumIsAuto, s.majorUnitIsAuto,
                      s.minorUnitIsAuto})
        w.I32(flag ? 1 : 0);
    w.F32(s.scale);
    w.F32(s.majorUnit);
    w.F32(s.minorTickCount);
    w.I32(a.HasMajorGridlines() ? 1 : 0);
    w.I32(a.HasMinorGridlines() ? 1 : 0);
    w.Close();
}

void WriteDataTable(RecordWriter& w, IQVDataSource* ds)
{
    w.Open(kDataTable);
    LONG cols = 0, rows = 0;
    int labelCols = 0, labelRows = 0;
    if (ds) {
        ds->ColumnCount(&cols);
        ds->RowCount(&rows);
        ds->get_LabelColumns(&labelCols);
        ds->get_LabelRows(&labelRows);
    }
    w.I32(cols);
    w.I32(labelCols);
    w.I32(rows);
    w.I32(labelRows);
    if (ds)
        for (LONG c = 0; c < LONG(labelCols) + cols; ++c)
            for (LONG r = 0; r < LONG(labelRows) + rows; ++r) {
                VARIANT v;
                VariantInit(&v);
                ds->ValueOf(c, r, &v);
                double number = 0;
                std::u16string text;
                if (v.vt == VT_BSTR) {
                    text = v.bstrVal ? std::u16string(v.bstrVal) : std::u16string();
                    w.I32(3);
                    w.I32(int32_t(text.size() * 2));
                    w.Bytes(text.data(), text.size() * 2);
                } else if (v.vt == VT_EMPTY || VariantToDouble(v, number)) {
                    w.I32(1);
                    w.F64(number);
                } else if (VariantToText(v, text)) {
                    w.I32(3);
                    w.I32(int32_t(text.size() * 2));
                    w.Bytes(text.data(), text.size() * 2);
                } else {
                    w.I32(0);
                }
                VariantClear(&v);
            }
    w.Close();
}

// ---- reading ----

struct Header {
    uint16_t instance = 0;
    uint16_t type = 0;
    uint32_t length = 0;
};

// Reads records from the bytes of the stream; every read is bounded by the innermost open
// record, and an overrun stops the whole load.
class RecordReader {
public:
    explicit RecordReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)), m_limits{m_bytes.size()} {}

    bool Failed() const { return m_failed; }
    size_t Position() const { return m_pos; }
    size_t Limit() const { return m_limits.back(); }
    size_t Left() const { return m_failed ? 0 : Limit() - m_pos; }

    // The next header within the current record, without consuming it.
    bool Peek(Header& h) const
    {
        if (m_failed || Limit() - m_pos < 8)
            return false;
        uint16_t vi = 0;
        std::memcpy(&vi, &m_bytes[m_pos], 2);
        std::memcpy(&h.type, &m_bytes[m_pos + 2], 2);
        std::memcpy(&h.length, &m_bytes[m_pos + 4], 4);
        h.instance = uint16_t(vi >> 4);
        return true;
    }
    bool NextIs(uint16_t type) const
    {
        Header h;
        return Peek(h) && h.type == type;
    }
    // Consumes the header and opens the record; a record longer than its parent fails.
    bool Enter(Header& h)
    {
        if (!Peek(h))
            return false;
        if (h.length > Limit() - m_pos - 8) {
            m_failed = true;
            return false;
        }
        m_pos += 8;
        m_limits.push_back(m_pos + h.length);
        return true;
    }
    // Leaves the innermost record at its end.
    void Leave()
    {
        if (m_limits.size() < 2)
            return;
        if (!m_failed)
            m_pos = m_limits.back();
        m_limits.pop_back();
    }
    bool Bytes(void* out, size_t n)
    {
        if (m_failed || Limit() - m_pos < n) {
            m_failed = true;
            return false;
        }
        std::memcpy(out, &m_bytes[m_pos], n);
        m_pos += n;
        return true;
    }
    int32_t I32()
    {
        int32_t v = 0;
        Bytes(&v, 4);
        return v;
    }
    float F32()
    {
        float v = 0;
        Bytes(&v, 4);
        return v;
    }
    double F64()
    {
        double v = 0;
        Bytes(&v, 8);
        return v;
    }
    // `units` UTF-16 code units, refused (and the load stopped) beyond what the record holds.
    bool Text16(int64_t units, std::u16string& out)
    {
        if (units < 0 || uint64_t(units) > Left() / 2) {
            m_failed = true;
            return false;
        }
        out.resize(size_t(units));
        return Bytes(out.data(), size_t(units) * 2);
    }
    // `count` bytes of text in the ANSI code page (Windows-1252).
    bool TextAnsi(int64_t count, std::u16string& out)
    {
        if (count < 0 || uint64_t(count) > Left()) {
            m_failed = true;
            return false;
        }
        static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        out.clear();
        for (int64_t i = 0; i < count; ++i) {
            const uint8_t b = m_bytes[m_pos++];
            out += b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : char16_t(b);
        }
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    std::vector<size_t> m_limits;
    bool m_failed = false;
};

void ReadAttributes(RecordReader& r, IAttributeSet* set)
{
    Header h;
    if (!r.NextIs(kAttributes) || !r.Enter(h))
        return;
    bool marker = false;
    while (!r.Failed() && r.Left() >= 8) {
        const LONG id = r.I32();
        const int32_t value = r.I32();
        if (id == kEndMarker) {
            marker = true;
        } else if (id == kFontNameEntry) {
            std::u16string name;
            if (!r.Text16(value, name))
                break;
            if (set)
                set->SetAttribute(kAttrFaceName, LONG_PTR(PersistentFaceName(name)));
        } else if (id == kAttrFaceName) {
            if (set)
                set->SetAttribute(kAttrFaceName, LONG_PTR(PersistentFaceName(u"Arial")));
        } else if (id >= 0 && id <= kLastStoredId && !IsAddressAttribute(id) && set) {
            set->SetAttribute(id, LONG_PTR(value));
        }
    }
    // Older sets stored the line width as a whole number.
    LONG_PTR width = 0;
    if (!marker && set && set->GetAttribute1(kAttrLineWeight, &width) == S_OK && int32_t(width) != -1) {
        const float f = float(int32_t(width));
        int32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        set->SetAttribute(kAttrLineWeight, LONG_PTR(bits));
    }
    r.Leave();
}

// The box (applied when asked) and the attribute record after it; nothing without a box.
void ReadBox(RecordReader& r, CChartBuild& chart, CChartBaseObject& e, bool apply)
{
    Header h;
    if (!r.NextIs(kBox) || !r.Enter(h))
        return;
    const float l = float(r.I32()), t = float(r.I32()), rt = float(r.I32()), b = float(r.I32());
    r.Leave();
    if (r.Failed())
        return;
    if (apply)
        chart.SetElementBox(e, l, t, rt, b);
    ReadAttributes(r, e.Attributes());
}

void ReadTextEntry(RecordReader& r, CChartTextObject* t)
{
    Header h;
    if (!r.NextIs(kTextEntry) || !r.Enter(h))
        return;
    const bool flag = r.I32() == 1;
    if (t)
        t->SetPersistFlag(flag);
    Header th;
    if (r.NextIs(kText) && r.Enter(th)) {
        const int32_t count = r.I32();
        std::u16string text;
        bool ok = false;
        if (count != 0 && th.instance == 1)
            ok = r.Text16(count, text);
        else if (count != 0 && th.instance == 0)
            ok = r.TextAnsi(count, text);
        if (ok && t)
            t->SetTitleText(text.c_str());
        r.Leave();
    }
    r.Leave();
}

void ReadAxis(RecordReader& r, CChartBuild& chart, CChartPlotArea& plot, CChartAxis* a)
{
    Header h;
    if (!r.NextIs(kAxis) || !r.Enter(h))
        return;
    if (a) {
        if (!a->Attributes())
            chart.CreateElementAttributes(*a, plot.Attributes(), false);
        ReadBox(r, chart, *a, true);
        CAxisScale& s = a->Scale();
        s.minimum = r.F64();
        s.maximum = r.F64();
        a->SetCrossingOffset(r.F32());
        s.majorTickMark = r.I32();
        s.minorTickMark = r.I32();
        s.crosses = r.I32();
        a->SetPersistFlag(r.I32() != 0);
        a->SetRotated(r.I32() != 0);
        a->SetHasTitleFlag(r.I32() != 0);
        s.minimumIsAuto = r.I32() != 0;
        s.maximumIsAuto = r.I32() != 0;
        s.majorUnitIsAuto = r.I32() != 0;
        s.minorUnitIsAuto = r.I32() != 0;
        const float scale = r.F32();
        if (std::isfinite(scale) && scale != 0)
            s.scale = scale;
        s.majorUnit = r.F32();
        s.minorTickCount = r.F32();
        const bool major = r.I32() != 0, minor = r.I32() != 0;
        if (!r.Failed()) {
            a->SetHasMajorGridlines(major);
            a->SetHasMinorGridlines(minor);
        }
    }
    r.Leave();
}

void ReadDataTable(RecordReader& r, CChartBuild& chart)
{
    Header h;
    if (!r.NextIs(kDataTable) || !r.Enter(h))
        return;
    chart.SetLoading(true);
    IQVDataSource* ds = chart.DataSource();
    const int64_t cols = r.I32(), labelCols = r.I32(), rows = r.I32(), labelRows = r.I32();
    const int64_t width = cols + labelCols, height = rows + labelRows;
    // Every cell takes at least its tag: counts the record cannot hold are refused before any
    // loop (no overflow: each count is below 2^31).
    if (cols < 0 || labelCols < 0 || rows < 0 || labelRows < 0 ||
        (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) > r.Left() / 4)) {
        chart.SetLoading(false);
        r.Leave();
        return;
    }
    // A table without rows or without columns holds no cells, whatever the other count says.
    const int64_t columnsWithCells = height > 0 ? width : 0;
    for (int64_t c = 0; c < columnsWithCells && !r.Failed(); ++c)
        for (int64_t row = 0; row < height && !r.Failed(); ++row) {
            const int32_t tag = r.I32();
            VARIANT v;
            VariantInit(&v);
            std::u16string text;
            if (tag == 1) {
                v.vt = VT_R8;
                v.dblVal = r.F64();
            } else if (tag == 2 || tag == 3) {
                const int32_t bytes = r.I32();
                const bool ok = tag == 2 ? r.TextAnsi(bytes, text) : (bytes % 2 == 0 && r.Text16(bytes / 2, text));
                if (!ok)
                    break;
                v.vt = VT_BSTR;
                v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            } else {
                continue;
            }
            if (ds && !r.Failed())
                ds->SetValue(LONG(c), LONG(row), v);
            VariantClear(&v);
        }
    if (ds) {
        if (labelRows != 0)
            ds->put_LabelRows(int(labelRows));
        if (labelCols != 0)
            ds->put_LabelColumns(int(labelCols));
        chart.Table().BuildFromDataSource(ds);
    }
    chart.SetLoading(false);
    r.Leave();
}

} // namespace

void SetWriteFailureForTesting(int64_t n) { g_failWritesAfter = n; }

HRESULT SaveChart(CChartBuild& chart, IStream* stream)
{
    if (!stream)
        return E_POINTER;
    RecordWriter w(stream);
    w.Open(kChart);
    w.Open(kSize);
    w.I32(int32_t(chart.Width()));
    w.I32(int32_t(chart.Height()));
    w.Close();
    w.Open(kType);
    w.I32(chart.ChartType());
    w.I32(chart.ChartSubType());
    w.Close();
    WriteDataTable(w, chart.DataSource());
    w.Open(kChartArea);
    if (IDrawing* root = chart.RootDrawing()) {
        IAttributeSet* set = nullptr;
        root->GetAttributes(&set);
        WriteAttributes(w, set);
        if (set)
            set->Release();
        _tagAARect_i box{};
        root->GetBox(&box);
        w.F32(box.Xmin);
        w.F32(box.Ymin);
        w.F32(box.Xmax);
        w.F32(box.Ymax);
    }
    w.Close();
    CChartPlotArea* plot = chart.PlotAreaObject();
    if (plot) {
        w.Open(kPlotArea);
        WriteBox(w, *plot);
        if (plot->CategoryAxis())
            WriteAxis(w, *plot->CategoryAxis());
        if (plot->ValueAxis())
            WriteAxis(w, *plot->ValueAxis());
        w.Close();
    }
    if (CChartTitle* title = chart.Title(0)) {
        w.Open(kTitle);
        WriteBox(w, *title);
        WriteTextEntry(w, *title);
        w.Close();
    }
    if (CChartLegend* legend = chart.Legend()) {
        w.Open(kLegend);
        WriteBox(w, *legend);
        const auto& entries = legend->Entries();
        w.Open(kLegendEntries, uint16_t(std::min<size_t>(entries.size(), 0xFFF)));
        for (size_t i = 0; i < entries.size() && i < 0xFFF; ++i)
            WriteTextEntry(w, *entries[i]);
        w.Close();
        if (!chart.LegendShown() || chart.LegendPosition() != CChartBuild::kLegendRight) {
            w.Open(kLegendShown);
            w.I32(chart.LegendShown() ? 1 : 0);
            w.I32(chart.LegendPosition());
            w.Close();
        }
        w.Close();
    }
    if (plot) {
        const int n = std::min(plot->SeriesCount(), 0xFFF);
        w.Open(kSeriesList, uint16_t(n));
        for (int i = 0; i < n; ++i) {
            const CChartGroup& series = *plot->Series(i);
            w.Open(kSeriesEntry, uint16_t(i));
            WriteBox(w, series);
            const SeriesLayout& own = series.Layout();
            if (own.type != chart.ChartType() || own.subtype != chart.ChartSubType() || series.Secondary()) {
                w.Open(kSeriesKind);
                w.I32(own.type);
                w.I32(own.subtype);
                w.I32(series.Secondary() ? 2 : 1);
                w.Close();
            }
            w.Close();
        }
        w.Close();
    }
    w.Close();
    return w.Result();
}

void LoadChart(CChartBuild& chart, IStream* stream)
{
    if (!stream)
        return;
    STATSTG st{};
    ULARGE_INTEGER start{};
    LARGE_INTEGER zero{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &start)) || FAILED(stream->Stat(&st, STATFLAG_NONAME)) ||
        st.cbSize.QuadPart < start.QuadPart || st.cbSize.QuadPart - start.QuadPart > kMaxStream)
        return;
    // The size is the stream's word (a stored chart's directory entry): the bytes are taken as
    // they arrive.
    std::vector<uint8_t> bytes;
    if (FAILED(qvcom::ReadStreamBytes(stream, st.cbSize.QuadPart - start.QuadPart, bytes)))
        return;
    RecordReader r(std::move(bytes));
    Header top;
    if (!r.NextIs(kChart) || !r.Enter(top)) {
        LARGE_INTEGER back{};
        back.QuadPart = LONGLONG(start.QuadPart);
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
        return;
    }
    Header h;
    if (r.NextIs(kSize) && r.Enter(h)) {
        const int32_t w = r.I32(), ht = r.I32();
        if (!r.Failed())
            chart.SetSize(float(w), float(ht));
        r.Leave();
    }
    if (r.NextIs(kType) && r.Enter(h)) {
        const int32_t type = r.I32(), subtype = r.I32();
        if (!r.Failed())
            chart.SetChartTypeFields(type, subtype);
        r.Leave();
    }
    ReadDataTable(r, chart);
    // A stream without the legend's shown record (every older one) shows the legend.
    chart.SetLegendShown(true);
    chart.SetLegendPosition(CChartBuild::kLegendRight);
    chart.RestoreLayout();
    if (r.NextIs(kChartArea) && r.Enter(h)) {
        IDrawing* root = chart.RootDrawing();
        IAttributeSet* set = nullptr;
        if (root)
            root->GetAttributes(&set);
        ReadAttributes(r, set);
        if (set)
            set->Release();
        _tagAARect_i box{r.F32(), r.F32(), r.F32(), r.F32()};
        if (root && !r.Failed() && r.Left() == 0 && h.length >= 16)
            root->SetBox(&box);
        r.Leave();
    }
    CChartPlotArea* plot = chart.PlotAreaObject();
    if (plot && r.NextIs(kPlotArea) && r.Enter(h)) {
        ReadBox(r, chart, *plot, true);
        ReadAxis(r, chart, *plot, plot->CategoryAxis());
        ReadAxis(r, chart, *plot, plot->ValueAxis());
        r.Leave();
    }
    if (r.NextIs(kTitle) && r.Enter(h)) {
        CChartTitle* title = chart.Title(0);
        if (title) {
            ReadBox(r, chart, *title, true);
            ReadTextEntry(r, title);
        }
        r.Leave();
    }
    if (CChartLegend* legend = chart.Legend(); legend && r.NextIs(kLegend) && r.Enter(h)) {
        ReadBox(r, chart, *legend, true);
        Header eh;
        if (r.NextIs(kLegendEntries) && r.Enter(eh)) {
            // The entries come back with the series; their stored texts are read past.
            for (int i = 0; i < eh.instance && !r.Failed(); ++i)
                ReadTextEntry(r, nullptr);
            r.Leave();
        }
        if (r.NextIs(kLegendShown) && r.Enter(eh)) {
            const int32_t shown = r.I32();
            if (!r.Failed())
                chart.SetLegendShown(shown != 0);
            if (r.Left() >= 4)
                chart.SetLegendPosition(r.I32());
            r.Leave();
        }
        r.Leave();
    }
    if (plot && plot->SeriesCount() > 0)
        chart.InternalApplyType(chart.ChartType(), chart.ChartSubType());
    else
        chart.ApplyType(chart.ChartType(), chart.ChartSubType());
    if (plot && r.NextIs(kSeriesList) && r.Enter(h)) {
        size_t cursor = 0;
        bool ownKinds = false;
        for (int i = 0; i < h.instance && !r.Failed(); ++i) {
            Header sh;
            if (!r.Enter(sh))
                break;
            bool created = false;
            CChartGroup* s = plot->NextSeriesForLoading(cursor, created);
            if (s) {
                if (created || !s->Attributes()) {
                    IAttributeSet* fresh = chart.NewAttributeSet();
                    chart.CreateElementAttributes(*s, fresh, false);
                    if (fresh)
                        fresh->Release();
                }
                ReadBox(r, chart, *s, false);
                if (Header kh; r.NextIs(kSeriesKind) && r.Enter(kh)) {
                    const int32_t type = r.I32(), subtype = r.I32(), group = r.I32();
                    if (!r.Failed()) {
                        s->SetSubType(subtype);
                        s->SetChartType(type); // a kind the chart refuses keeps the chart's
                        if (group == 2) {
                            s->SetSecondary(true);
                            plot->SecondaryValueAxis();
                        }
                        ownKinds = true;
                    }
                    r.Leave();
                }
            }
            r.Leave();
        }
        r.Leave();
        // The series of their own kind are laid out on their axes again.
        if (ownKinds)
            chart.RebuildDrawing();
    }
    chart.ClearChanged();
    r.Leave();
    LARGE_INTEGER end{};
    end.QuadPart = LONGLONG(start.QuadPart + r.Position());
    stream->Seek(end, STREAM_SEEK_SET, nullptr);
}

} // namespace qvchart
