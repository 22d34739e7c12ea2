#include "apps/qvcalc/exchange/excel/ChartExport.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/DrawingAttributeReader.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingExport.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

enum : WORD {
    kChart = 0x1002,
    kSeries = 0x1003,
    kDataFormat = 0x1006,
    kLineFormat = 0x1007,
    kMarkerFormat = 0x1009,
    kAreaFormat = 0x100A,
    kPieFormat = 0x100B,
    kSeriesText = 0x100D,
    kChartFormat = 0x1014,
    kLegend = 0x1015,
    kBar = 0x1017,
    kLine = 0x1018,
    kPie = 0x1019,
    kArea = 0x101A,
    kScatter = 0x101B,
    kAxis = 0x101D,
    kTick = 0x101E,
    kAxisLineFormat = 0x1021,
    kValueRange = 0x101F,
    kCatSerRange = 0x1020,
    kDefaultText = 0x1024,
    kText = 0x1025,
    kFontX = 0x1026,
    kObjectLink = 0x1027,
    kFrame = 0x1032,
    kBegin = 0x1033,
    kEnd = 0x1034,
    kPlotArea = 0x1035,
    kChart3D = 0x103A,
    kAxisParent = 0x1041,
    kShtProps = 0x1044,
    kSerToCrt = 0x1045,
    kAxesUsed = 0x1046,
    kIfmt = 0x104E,
    kPos = 0x104F,
    kAi = 0x1051,
    kBarShape3D = 0x105F,
    kAxcExt = 0x1062,
    kPicF = 0x103C,
    kGelFrame = 0x1066,
    kUnits = 0x1001,
};

// A point count as 16.16 fixed point.
DWORD Fixed(double points)
{
    return DWORD(std::clamp(points, 0.0, 32767.0) * 65536.0);
}

std::vector<BYTE> Pos(WORD topLeft, WORD bottomRight, int x1, int y1, int x2, int y2)
{
    return biff::Body()
        .U16(topLeft)
        .U16(bottomRight)
        .U16(unsigned(x1))
        .U16(0)
        .U16(unsigned(y1))
        .U16(0)
        .U16(unsigned(x2))
        .U16(0)
        .U16(unsigned(y2))
        .U16(0)
        .b;
}

std::vector<BYTE> Tick()
{
    // Major marks outside, no minor ones, labels beside the axis, a transparent background.
    biff::Body b;
    b.U8(2).U8(0).U8(1).U8(1).U32(0);
    for (int i = 0; i < 16; ++i)
        b.U8(0);
    return b.U16(0x0023).U16(8).U16(0).b;
}

// A SERIESTEXT's data: up to 255 characters of the text, in UTF-16.
std::vector<BYTE> SeriesTextData(std::u16string_view text)
{
    const std::u16string_view shown = text.substr(0, 255);
    biff::Body b;
    b.U16(0).U8(unsigned(shown.size())).U8(1);
    for (char16_t ch : shown)
        b.U16(ch);
    return b.b;
}

// A series' name of its own words (no range): the text its name source holds.
std::u16string OwnName(IQVChartSeries* series)
{
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(0, &source)) || !source)
        return {};
    std::u16string out;
    BSTR range = nullptr;
    // A plain source of values has no range at all (E_NOTIMPL).
    if (FAILED(source->get_DataRange(&range)) || !range || SysStringLen(range) == 0) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(source->ValueOf(0, 0, &v)) && v.vt == VT_BSTR && v.bstrVal)
            out.assign(v.bstrVal, SysStringLen(v.bstrVal));
        VariantClear(&v);
    }
    SysFreeString(range);
    source->Release();
    return out;
}

std::u16string RangeOf(IQVChartSeries* series, int which)
{
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(which, &source)) || !source)
        return {};
    BSTR text = nullptr;
    const HRESULT hr = source->get_DataRange(&text);
    source->Release();
    std::u16string out = SUCCEEDED(hr) && text ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    return out;
}

LONG CountOf(IQVChartSeries* series)
{
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(1, &source)) || !source)
        return 0;
    LONG cols = 0, rows = 0;
    source->ColumnCount(&cols);
    source->RowCount(&rows);
    source->Release();
    return std::clamp<LONG>(cols * rows, 0, 32000);
}

// The element's attribute set (counted), or null when it has none.
IAttributeSet* ElementSet(IUnknown* element)
{
    IQVAttrSupport* support = nullptr;
    if (!element || FAILED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) || !support)
        return nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (FAILED(support->GetAttributtes(&unknown)) || !unknown ||
        FAILED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))))
        set = nullptr;
    if (unknown)
        unknown->Release();
    support->Release();
    return set;
}

// An attribute of the element's set; fallback when the element has none or lacks it.
LONG ElementAttribute(IUnknown* element, LONG id, LONG fallback)
{
    IAttributeSet* set = ElementSet(element);
    if (!set)
        return fallback;
    LONG_PTR value = fallback;
    if (FAILED(set->GetAttribute(id, 1, &value)))
        value = fallback;
    set->Release();
    return LONG(value);
}

// The element's fill picture as a BLIP record; empty when it has none the pool can give.
std::vector<BYTE> FillPictureBlip(IUnknown* element)
{
    IAttributeSet* set = ElementSet(element);
    if (!set)
        return {};
    std::vector<BYTE> record;
    {
        CSDrawingAttributeReader reader(set);
        const std::u16string file = reader.SaveFillPictureToTempPng();
        BlipDescriptor blip;
        if (!file.empty() && MakePictureBlip(file, blip))
            WriteBlipRecord(record, blip);
    }
    set->Release();
    return record;
}

// The file's line pattern of a drawing's dash: the system dashes 1-4 are the patterns of the same
// numbers; the longer dashes of drawings go to the nearest of them.
WORD PatternOfDashing(LONG_PTR dashing)
{
    static constexpr WORD kPattern[11] = {0, 1, 2, 3, 4, 2, 1, 1, 3, 3, 4};
    return dashing >= 0 && dashing <= 10 ? kPattern[dashing] : 0;
}

// The element's line and fill: LINEFORMAT when it has a line colour, AREAFORMAT when it has a fill
// colour (a doughnut's series take the chart's palette instead).
void WriteElementFormats(biff::StreamWriter& out, IUnknown* element, bool noArea,
                         const std::function<WORD(WORD)>& linePattern = {})
{
    auto rgb = [](LONG v) { return DWORD(v) & 0xFFFFFF; };
    const LONG line = ElementAttribute(element, 448, -1);
    if (line != -1) {
        // The pattern is the line's dash, or none for a line not drawn; the line style (461) is
        // the drawing's compound line, whose double and triple lines the format cannot hold.
        const bool drawn = ElementAttribute(element, 508, 1) != 0;
        const WORD stored = drawn ? PatternOfDashing(ElementAttribute(element, 462, 0)) : 5;
        const bool styled = ElementAttribute(element, 461, -1) != -1;
        out.Record(kLineFormat, biff::Body()
                                    .U32(rgb(line))
                                    .U16(linePattern ? linePattern(stored) : stored)
                                    .U16(styled ? 0 : 1)
                                    .U16(0)
                                    .U16(unsigned(NearestExcelColour(rgb(line))))
                                    .b);
    }
    const LONG fill = ElementAttribute(element, 385, -1);
    if (fill != -1 && !noArea) {
        const LONG back = ElementAttribute(element, 387, 0xFFFFFF);
        out.Record(kAreaFormat, biff::Body()
                                    .U32(rgb(fill))
                                    .U32(rgb(back))
                                    .U16(1)
                                    .U16(0)
                                    .U16(unsigned(NearestExcelColour(rgb(fill))))
                                    .U16(unsigned(NearestExcelColour(rgb(back))))
                                    .b);
        // The chart's own fill kind 1 is a pattern, which AREAFORMAT carries alone.
        const LONG type = ElementAttribute(element, 384, 0);
        if (type >= 4 && type <= 7) {
            out.Record(kGelFrame, FillFrameData(type, rgb(fill), rgb(back), {}, ElementAttribute(element, 395, -1),
                                                ElementAttribute(element, 396, -1)));
        } else if (type == 2 || type == 3) {
            const std::vector<BYTE> blip = FillPictureBlip(element);
            if (!blip.empty()) {
                const std::vector<BYTE> empty;
                out.Record(kGelFrame, FillFrameData(type, rgb(fill), rgb(back), blip));
                out.Record(kBegin, empty);
                // Picture type 2, bits 10 and 11 of the options, scale 1.0.
                out.Record(kPicF, biff::Body().U16(2).U16(0).U16(0x0C00).F64(1.0).b);
                out.Record(kEnd, empty);
            }
        }
    }
}

// One line of an axis (0 the axis, 1 its major gridlines, 3 the walls): the element's line colour
// when it has one, drawn automatically.
void WriteAxisLine(biff::StreamWriter& out, WORD which, IUnknown* element)
{
    const LONG line = ElementAttribute(element, 448, -1);
    out.Record(kAxisLineFormat, biff::Body().U16(which).b);
    out.Record(kLineFormat, biff::Body().U32(line == -1 ? 0 : DWORD(line) & 0xFFFFFF).U16(0).U16(0).U16(0x0005).U16(8).b);
}

// The axis's major and minor gridlines it shows (AXISLINEFORMAT 1 and 2), each in its own colour,
// dash and width; one without a colour of its own is drawn automatically.
void WriteGridlines(biff::StreamWriter& out, IQVChartAxis* axis)
{
    if (!axis)
        return;
    for (const LONG kind : {1, 2}) {
        LONG shown = 0;
        if (FAILED(kind == 1 ? axis->get_HasMajorGridlines(&shown) : axis->get_HasMinorGridlines(&shown)) || !shown)
            continue;
        LONG_PTR colour = -1, dashing = 0, width = 0;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(axis->GetGridlineAttributes(kind, &unknown)) && unknown &&
            SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set) {
            if (FAILED(set->GetAttribute(448, 1, &colour)))
                colour = -1;
            if (FAILED(set->GetAttribute(462, 1, &dashing)))
                dashing = 0;
            if (FAILED(set->GetAttribute(459, 1, &width)))
                width = 0;
            set->Release();
        }
        if (unknown)
            unknown->Release();
        const WORD pattern = PatternOfDashing(dashing);
        const float points = std::bit_cast<float>(int32_t(width));
        // Hairline, narrow, medium and wide, from the width in points.
        const WORD weight = !(points > 0.5f) ? 0xFFFF : points < 1.1f ? 0 : points < 1.9f ? 1 : 2;
        const bool automatic = colour == -1;
        out.Record(kAxisLineFormat, biff::Body().U16(WORD(kind)).b);
        out.Record(kLineFormat, biff::Body()
                                    .U32(automatic ? 0 : DWORD(colour) & 0xFFFFFF)
                                    .U16(automatic ? 0 : pattern)
                                    .U16(automatic ? 0 : weight)
                                    .U16(automatic ? 0x0005 : 0x0004)
                                    .U16(automatic ? 8 : unsigned(NearestExcelColour(DWORD(colour) & 0xFFFFFF)))
                                    .b);
    }
}

void WriteWalls(biff::StreamWriter& out)
{
    WriteAxisLine(out, 3, nullptr);
    out.Record(kAreaFormat, biff::Body().U32(0xFFFFFF).U32(0).U16(0).U16(0).U16(78).U16(77).b);
}

// FRAME (of the frame type given) with the element's formats, for an element with an attribute
// set (the chart and plot areas, the legend); nothing for one without.
void WriteFrame(biff::StreamWriter& out, IUnknown* element, unsigned frameType = 4)
{
    IQVAttrSupport* support = nullptr;
    if (!element || FAILED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) || !support)
        return;
    support->Release();
    const std::vector<BYTE> empty;
    out.Record(kFrame, biff::Body().U16(frameType).U16(2).b);
    out.Record(kBegin, empty);
    WriteElementFormats(out, element, false);
    out.Record(kEnd, empty);
}

// VALURANGE of the value axis: its minimum, maximum and units, each automatic unless the
// chart fixes it; the crossing point stays automatic.
std::vector<BYTE> ValueRange(IQVChartAxis* axis)
{
    double value[4] = {0, 0, 0, 0};
    LONG automatic[4] = {1, 1, 1, 1};
    if (axis) {
        float major = 0, minor = 0;
        axis->get_MinValue(&value[0]);
        axis->get_MaxValue(&value[1]);
        axis->get_MajorUnit(&major);
        axis->get_MinorUnit(&minor);
        value[2] = major, value[3] = minor;
        axis->get_MinValueIsAuto(&automatic[0]);
        axis->get_MaxValueIsAuto(&automatic[1]);
        axis->get_MajorUnitIsAuto(&automatic[2]);
        axis->get_MinorUnitIsAuto(&automatic[3]);
    }
    biff::Body b;
    unsigned flags = 0x10;
    for (int i = 0; i < 4; ++i) {
        const bool fixed = automatic[i] == 0 && std::isfinite(value[i]);
        b.F64(fixed ? value[i] : 0);
        if (!fixed)
            flags |= 1u << i;
    }
    return b.F64(0).U16(flags).b;
}

std::vector<BYTE> ValueRange(IQVChart* chart, bool secondary)
{
    IQVChartAxis* axis = nullptr;
    if (FAILED(secondary ? chart->get_SecondaryValueAxis(&axis) : chart->get_ValueAxis(&axis)))
        axis = nullptr;
    std::vector<BYTE> range = ValueRange(axis);
    if (axis)
        axis->Release();
    return range;
}

// An element's place in the chart: left, top, width and height in 1/4000 of the chart's width
// and height, and its width and height in points. Unset when the chart or element has no size.
struct ElementPlace {
    bool set = false;
    int x = 0, y = 0, w = 0, h = 0;
    int widthPoints = 0, heightPoints = 0;
};

template <class Element>
ElementPlace PlaceOf(IQVChart* chart, Element* element)
{
    ElementPlace p;
    float chartW = 0, chartH = 0, left = 0, top = 0, width = 0, height = 0;
    if (!element || FAILED(chart->GetWidth(MAP_MODE(0), &chartW)) || FAILED(chart->GetHeight(MAP_MODE(0), &chartH)) ||
        !(chartW > 0) || !(chartH > 0) || FAILED(element->get_Left(&left)) || FAILED(element->get_Top(&top)) ||
        FAILED(element->get_Width(&width)) || FAILED(element->get_Height(&height)))
        return p;
    auto part = [](float v, float whole) { return int(std::lround(std::clamp(double(v) * 4000 / whole, 0.0, 4000.0))); };
    p.x = part(left, chartW);
    p.y = part(top, chartH);
    p.w = part(width, chartW);
    p.h = part(height, chartH);
    HDC screen = ::GetDC(nullptr);
    const int dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0, dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    p.widthPoints = int(std::lround(std::clamp(double(width) * 72 / (dpiX > 0 ? dpiX : 96), 0.0, 32767.0)));
    p.heightPoints = int(std::lround(std::clamp(double(height) * 72 / (dpiY > 0 ? dpiY : 96), 0.0, 32767.0)));
    p.set = true;
    return p;
}

// The font of an element's texts; the defaults for an element without one.
template <class Element>
CSExcelChartFont FontOf(Element* element)
{
    CSExcelChartFont f;
    IQVFont* font = nullptr;
    if (!element || FAILED(element->get_Font(&font)) || !font)
        return f;
    BSTR name = nullptr;
    if (SUCCEEDED(font->get_Name(&name)) && name && SysStringLen(name) > 0)
        f.name.assign(name, std::min<UINT>(SysStringLen(name), 31));
    SysFreeString(name);
    LONG v = 0;
    if (SUCCEEDED(font->get_Size(&v)) && v > 0 && v <= 409)
        f.size = int(v);
    v = 0;
    f.bold = SUCCEEDED(font->get_Bold(&v)) && v != 0;
    v = 0;
    f.italic = SUCCEEDED(font->get_Italic(&v)) && v > 0;
    v = 0;
    f.underline = SUCCEEDED(font->get_UnderlineStyle(&v)) && v > 0 ? 1 : 0;
    v = -1;
    if (SUCCEEDED(font->get_Color(&v)) && v != -1)
        f.colour = v & 0xFFFFFF;
    font->Release();
    return f;
}

// What the records of one chart need besides the chart.
struct ChartWriter {
    biff::StreamWriter& out;
    const CSExcelChartFontIndex& fontIndex;

    void FontX(const CSExcelChartFont& font) { out.Record(kFontX, biff::Body().U16(fontIndex ? fontIndex(font) : 0).b); }

    // A text: centred on a transparent background in its colour, at the element's place. A
    // text's POS is an offset from where the chart puts it, so a title keeps its own place.
    // `linked` adds the text's own content (its reference, string and link).
    void TextItem(const ElementPlace& place, const CSExcelChartFont& font, DWORD colour, bool offset,
                  const std::function<void()>& linked = {})
    {
        const std::vector<BYTE> empty;
        out.Record(kText, biff::Body()
                              .U8(2)
                              .U8(2)
                              .U16(1)
                              .U32(colour)
                              .U32(DWORD(place.x))
                              .U32(DWORD(place.y))
                              .U32(DWORD(place.w))
                              .U32(DWORD(place.h))
                              .U16(0)
                              .U16(unsigned(NearestExcelColour(colour)))
                              .U16(0)
                              .U16(0)
                              .b);
        out.Record(kBegin, empty);
        out.Record(kPos, offset ? Pos(2, 2, 0, 0, place.w, place.h) : Pos(2, 2, place.x, place.y, place.w, place.h));
        FontX(font);
        if (linked)
            linked();
        out.Record(kEnd, empty);
    }
};

// The colour of an element's texts (attribute 1114), black when it has none.
DWORD TextColour(IUnknown* element)
{
    const LONG colour = ElementAttribute(element, 1114, 0);
    return colour == -1 ? 0 : DWORD(colour) & 0xFFFFFF;
}

// A bar group's overlap and gap as the chart holds them from a file; the record's own where
// the chart spaces its bars by its own rule.
void PutBarSpacing(IQVChart* chart, std::vector<BYTE>& bar)
{
    LONG gap = -1, overlap = 0;
    if (!chart || bar.size() < 4 || FAILED(chart->get_BarSpacing(&gap, &overlap)) || gap < 0)
        return;
    const biff::Body spacing = biff::Body().U16(unsigned(overlap) & 0xFFFF).U16(unsigned(gap));
    std::copy(spacing.b.begin(), spacing.b.end(), bar.begin());
}

} // namespace

std::pair<WORD, std::vector<BYTE>> ChartTypeRecord(LONG type, LONG subType)
{
    switch (type) {
    case 2: return {kLine, biff::Body().U16(0).b};
    case 3: return {kPie, biff::Body().U16(0).U16(0).U16(0).b};
    case 6: return {kPie, biff::Body().U16(0).U16(50).U16(0).b};
    case 4: return {kArea, biff::Body().U16(subType == 1 ? 1 : subType == 2 ? 3 : 0).b};
    case 5: return {kScatter, biff::Body().U16(100).U16(1).U16(0).b};
    case 7: return {kScatter, biff::Body().U16(100).U16(1).U16(1).b};
    default: {
        const LONG kind = subType % 3;
        unsigned options = 0;
        if (type == 1)
            options |= 0x1;
        if (kind == 1 || kind == 2)
            options |= 0x2;
        if (kind == 2)
            options |= 0x4;
        const bool sideBySide = kind == 0;
        return {kBar, biff::Body().U16(sideBySide ? 0 : unsigned(-100) & 0xFFFF).U16(sideBySide ? 50 : 150).U16(options).b};
    }
    }
}

std::vector<BYTE> SeriesMarkerFormat(LONG type, LONG subType)
{
    if (!((type == 2 && subType < 3) || (type == 5 && subType == 1)))
        return {};
    // Colours 0, marker kind 0 (none), options 0, colour indexes 77, size 60 twips.
    return biff::Body().U32(0).U32(0).U16(0).U16(0).U16(77).U16(77).U32(60).b;
}

WORD SeriesLinePattern(LONG type, LONG subType, WORD pattern)
{
    return type == 5 && subType == 0 ? 5 : pattern;
}

std::vector<BYTE> SeriesReferenceRecord(BYTE kind, std::u16string_view rangeText,
                                        const std::function<int(std::u16string_view)>& xtiOfSheet)
{
    // One area ("Sheet!A1:B2", or one cell "Sheet!A1") as a 3-D token of a sheet of the workbook.
    auto area = [&](std::u16string_view part, biff::Body& tokens) {
        std::u16string text(part);
        const size_t bang = text.rfind(u'!');
        if (bang != std::u16string::npos && text.find(u':', bang) == std::u16string::npos)
            text += u":" + text.substr(bang + 1);
        std::u16string sheet;
        int left = 0, top = 0, right = 0, bottom = 0;
        const int xti = calcdraw::ParseRangeText(text, sheet, left, top, right, bottom) && xtiOfSheet ? xtiOfSheet(sheet) : -1;
        if (xti < 0)
            return false;
        if (left == right && top == bottom)
            tokens.U8(0x3A).U16(unsigned(xti)).U16(unsigned(top)).U16(unsigned(left));
        else
            tokens.U8(0x3B).U16(unsigned(xti)).U16(unsigned(top)).U16(unsigned(bottom)).U16(unsigned(left)).U16(unsigned(right));
        return true;
    };
    biff::Body tokens;
    bool ok = !rangeText.empty() && area(rangeText, tokens);
    if (!ok && !rangeText.empty()) {
        // A list of areas ("Sheet!A1:A2,Sheet!A4:A5"): their union, in parentheses.
        tokens.b.clear();
        size_t count = 0;
        ok = true;
        for (size_t start = 0; ok && start <= rangeText.size(); ++count) {
            size_t end = rangeText.find_first_of(u",;", start);
            if (end == std::u16string_view::npos)
                end = rangeText.size();
            ok = area(rangeText.substr(start, end - start), tokens);
            if (ok && count > 0)
                tokens.U8(0x10);
            start = end + 1;
        }
        if (ok && count > 1)
            tokens.U8(0x15);
    }
    biff::Body b;
    if (!ok)
        return b.U8(kind).U8(0).U16(0).U16(0).U16(0).b;
    return b.U8(kind).U8(2).U16(0).U16(0).U16(unsigned(tokens.b.size())).Raw(tokens.b).b;
}

std::vector<BYTE> FillFrameData(LONG fillType, DWORD fill, DWORD back, std::span<const BYTE> blipRecord, LONG angle,
                                LONG focus)
{
    // Colours go as plain RGB values: with bit 27 set, readers take them for palette indexes.
    biff::Body props;
    WORD count = 0;
    if (fillType >= 4 && fillType <= 7) {
        // A linear shade from the fill to the background colour, both opaque, at the element's
        // angle and focus (as read), else at -270 degrees.
        props.U16(0x0180).U32(4);
        props.U16(0x0181).U32(fill & 0xFFFFFF);
        props.U16(0x0182).U32(0x10000);
        props.U16(0x0183).U32(back & 0xFFFFFF);
        props.U16(0x0184).U32(0x10000);
        props.U16(0x018B).U32(DWORD(angle == -1 ? LONG(0xFEF20000) : angle));
        count = 6;
        if (focus != -1) {
            props.U16(0x018C).U32(DWORD(focus));
            ++count;
        }
    } else if ((fillType == 2 || fillType == 3) && !blipRecord.empty()) {
        // A stretched picture; the BLIP follows the table as the blip property's data.
        props.U16(0x0180).U32(3);
        props.U16(0xC186).U32(DWORD(blipRecord.size()));
        props.b.insert(props.b.end(), blipRecord.begin(), blipRecord.end());
        count = 2;
    } else {
        return {};
    }
    return biff::Body().U16(unsigned(count) << 4 | 3).U16(0xF00B).U32(DWORD(props.b.size())).Raw(props.b).b;
}

// An axis group's AXISPARENT (0 primary, 1 secondary) over the plot's place, opening its block
// with the place's POS.
void BeginAxisParent(biff::StreamWriter& out, unsigned index, const ElementPlace& plotPlace)
{
    out.Record(kAxisParent, biff::Body()
                                .U16(index)
                                .U32(DWORD(plotPlace.x))
                                .U32(DWORD(plotPlace.y))
                                .U32(DWORD(plotPlace.w))
                                .U32(DWORD(plotPlace.h))
                                .b);
    out.Record(kBegin, std::vector<BYTE>());
    out.Record(kPos, Pos(2, 2, plotPlace.x, plotPlace.y, plotPlace.w, plotPlace.h));
}

// The secondary axis group: its axes (the value axis with the secondary value axis's range)
// and its one chart group, the second of the chart (SERTOCRT 1).
void WriteSecondaryGroup(biff::StreamWriter& out, IQVChart* chart, const ElementPlace& plotPlace, LONG type, LONG subType)
{
    const std::vector<BYTE> empty;
    BeginAxisParent(out, 1, plotPlace);
    biff::Body axis;
    axis.U16(0);
    for (int k = 0; k < 16; ++k)
        axis.U8(0);
    out.Record(kAxis, axis.b);
    out.Record(kBegin, empty);
    out.Record(kCatSerRange, biff::Body().U16(1).U16(1).U16(1).U16(1).b);
    out.Record(kTick, Tick());
    out.Record(kEnd, empty);
    axis.b[0] = 1;
    out.Record(kAxis, axis.b);
    out.Record(kBegin, empty);
    out.Record(kValueRange, ValueRange(chart, true));
    out.Record(kIfmt, biff::Body().U16(0).b);
    out.Record(kTick, Tick());
    out.Record(kEnd, empty);
    biff::Body format;
    for (int k = 0; k < 16; ++k)
        format.U8(0);
    out.Record(kChartFormat, format.U16(0).U16(1).b);
    out.Record(kBegin, empty);
    const auto [id, data] = ChartTypeRecord(type, subType);
    out.Record(id, data);
    out.Record(kEnd, empty);
    out.Record(kEnd, empty);
}

void WriteChartSubstream(biff::StreamWriter& out, IQVChart* chart, const CSExcelChartPlace& place,
                         const std::function<int(std::u16string_view)>& xtiOfSheet, const CSExcelChartFontIndex& fontIndex)
{
    if (!chart)
        return;
    ChartWriter w{out, fontIndex};
    qvChartType type{};
    qvChartSubType subType{};
    chart->get_ChartType(&type);
    chart->get_ChartSubType(&subType);
    const LONG t = LONG(type), sub = LONG(subType);
    const bool pie = t == 3 || t == 6;
    const std::vector<BYTE> empty;
    // A text's own words (up to 255 characters) and what it is linked to: 1 the chart title, 2
    // the value axis's title, 3 the category axis's.
    auto words = [&](BSTR text, WORD link) {
        return [&out, text, link] {
            out.Record(kAi, biff::Body().U8(0).U8(1).U16(0).U16(0).U16(0).b);
            out.Record(kSeriesText, SeriesTextData(std::u16string_view(text, SysStringLen(text))));
            out.Record(kObjectLink, biff::Body().U16(link).U16(0).U16(0).b);
        };
    };

    out.Record(0x0809, biff::Body().U16(0x0600).U16(0x0020).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x06000000).b);
    out.Record(0x0014, empty); // HEADER
    out.Record(0x0015, empty); // FOOTER
    out.Record(0x0083, biff::Body().U16(0).b);
    out.Record(0x0084, biff::Body().U16(0).b);
    out.Record(0x0012, biff::Body().U16(0).b); // PROTECT
    out.Record(kUnits, biff::Body().U16(0).b);
    out.Record(kChart, biff::Body().U32(Fixed(place.x)).U32(Fixed(place.y)).U32(Fixed(place.width)).U32(Fixed(place.height)).b);
    out.Record(kBegin, empty);
    IChartArea* area = nullptr;
    if (FAILED(chart->get_ChartArea(&area)))
        area = nullptr;
    if (area)
        WriteFrame(out, area);

    IQVChartSeriesCollection* all = nullptr;
    chart->get_Series(&all);
    LONG count = 0;
    if (all)
        all->get_Count(&count);
    count = std::clamp<LONG>(count, 0, 254);
    // The series measured on the secondary value axis form a second chart group, of the kind
    // of the first of them, on the secondary axes.
    bool anySecondary = false;
    LONG secondaryType = t, secondarySub = sub;
    for (LONG i = 0; i < count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* series = nullptr;
        all->get_Item(index, &series);
        const LONG values = CountOf(series);
        const std::u16string categories = RangeOf(series, 2);
        out.Record(kSeries, biff::Body()
                                .U16(categories.empty() ? 1 : 3)
                                .U16(1)
                                .U16(unsigned(values))
                                .U16(unsigned(values))
                                .U16(1)
                                .U16(0)
                                .b);
        out.Record(kBegin, empty);
        for (BYTE kind = 0; kind < 4; ++kind) {
            const std::u16string range = kind == 3 ? std::u16string() : RangeOf(series, kind == 2 ? 2 : kind);
            std::vector<BYTE> ai = SeriesReferenceRecord(kind, range, xtiOfSheet);
            // A name that is no reference is the series' own words, in the text after it.
            if (const std::u16string own = kind == 0 && ai.size() > 1 && ai[1] == 0 ? OwnName(series) : std::u16string();
                !own.empty()) {
                ai[1] = 1;
                out.Record(kAi, ai);
                out.Record(kSeriesText, SeriesTextData(own));
                continue;
            }
            out.Record(kAi, ai);
        }
        out.Record(kDataFormat, biff::Body().U16(0xFFFF).U16(unsigned(i)).U16(unsigned(i)).U16(0).b);
        out.Record(kBegin, empty);
        const unsigned shape = (t == 0 || t == 1) && sub >= 3
                                   ? (sub >= 6 && sub <= 8 ? 1 : sub >= 9 && sub <= 11 ? 0x0101 : sub >= 12 && sub <= 14 ? 0x0100 : 0)
                                   : 0;
        out.Record(kBarShape3D, biff::Body().U16(shape).b);
        WriteElementFormats(out, series, t == 6, [&](WORD pattern) { return SeriesLinePattern(t, sub, pattern); });
        if (const std::vector<BYTE> marker = SeriesMarkerFormat(t, sub); !marker.empty())
            out.Record(kMarkerFormat, marker);
        out.Record(kPieFormat, biff::Body().U16(0).b);
        out.Record(kEnd, empty);
        LONG axisGroup = 1;
        if (!pie && series && SUCCEEDED(series->get_AxisGroup(&axisGroup)) && axisGroup == 2 && !anySecondary) {
            anySecondary = true;
            series->get_ChartType(&secondaryType);
            series->get_ChartSubType(&secondarySub);
        }
        out.Record(kSerToCrt, biff::Body().U16(!pie && axisGroup == 2 ? 1 : 0).b);
        out.Record(kEnd, empty);
        if (series)
            series->Release();
    }
    if (all)
        all->Release();

    out.Record(kShtProps, biff::Body().U16(0).U8(0).b);
    // The chart area's font is the chart's default for all its texts.
    if (area) {
        out.Record(kDefaultText, biff::Body().U16(2).b);
        w.TextItem(ElementPlace{}, FontOf(area), TextColour(area), false);
        area->Release();
    }
    out.Record(kAxesUsed, biff::Body().U16(anySecondary ? 2 : 1).b);
    // The plot area and the legend where the chart puts them; fixed places when it cannot say.
    ElementPlace plotPlace, legendPlace;
    CSExcelChartFont legendFont;
    DWORD legendColour = 0;
    {
        IQVPlotArea* plot = nullptr;
        if (SUCCEEDED(chart->get_PlotArea(&plot)) && plot) {
            plotPlace = PlaceOf(chart, plot);
            plot->Release();
        }
        IQVChartLegend* legend = nullptr;
        if (SUCCEEDED(chart->get_ChartLegend(&legend)) && legend) {
            legendPlace = PlaceOf(chart, legend);
            legendFont = FontOf(legend);
            legendColour = TextColour(legend);
            legend->Release();
        }
    }
    if (!plotPlace.set)
        plotPlace = {true, 200, 200, 3400, 3400, 0, 0};
    if (!legendPlace.set)
        legendPlace = {true, 3300, 1600, 600, 800, 600, 800};
    BeginAxisParent(out, 0, plotPlace);
    if (!pie) {
        biff::Body axis;
        axis.U16(0);
        for (int k = 0; k < 16; ++k)
            axis.U8(0);
        out.Record(kAxis, axis.b);
        out.Record(kBegin, empty);
        IQVChartAxis* categoryAxis = nullptr;
        if (FAILED(chart->get_CategoryAxis(&categoryAxis)))
            categoryAxis = nullptr;
        if (t == 5 || t == 7) {
            // The X axis of a scatter or bubble chart is a value axis with a scale of its own.
            out.Record(kValueRange, ValueRange(categoryAxis));
            out.Record(kIfmt, biff::Body().U16(0).b);
        } else {
            out.Record(kCatSerRange, biff::Body().U16(1).U16(1).U16(1).U16(1).b);
            // The axis' own minimum and maximum, each marked automatic as every value here is.
            double limits[2] = {0, 0};
            if (categoryAxis) {
                categoryAxis->get_MinValue(&limits[0]);
                categoryAxis->get_MaxValue(&limits[1]);
            }
            auto limit = [](double v) { return std::isfinite(v) ? unsigned(std::lround(std::clamp(v, 0.0, 65535.0))) : 0u; };
            out.Record(kAxcExt, biff::Body()
                                    .U16(limit(limits[0]))
                                    .U16(limit(limits[1]))
                                    .U16(1)
                                    .U16(0)
                                    .U16(1)
                                    .U16(0)
                                    .U16(0)
                                    .U16(0)
                                    .U16(0x00EF)
                                    .b);
        }
        out.Record(kTick, Tick());
        w.FontX(FontOf(categoryAxis));
        WriteAxisLine(out, 0, categoryAxis);
        WriteGridlines(out, categoryAxis);
        if (categoryAxis)
            categoryAxis->Release();
        WriteWalls(out);
        out.Record(kEnd, empty);
        axis.b[0] = 1;
        out.Record(kAxis, axis.b);
        out.Record(kBegin, empty);
        out.Record(kValueRange, ValueRange(chart, false));
        out.Record(kIfmt, biff::Body().U16(0).b);
        out.Record(kTick, Tick());
        IQVChartAxis* valueAxis = nullptr;
        if (FAILED(chart->get_ValueAxis(&valueAxis)))
            valueAxis = nullptr;
        w.FontX(FontOf(valueAxis));
        WriteAxisLine(out, 0, valueAxis);
        WriteGridlines(out, valueAxis);
        if (valueAxis)
            valueAxis->Release();
        WriteWalls(out);
        out.Record(kEnd, empty);
        // The axes' titles after the axes, in the axis's font, where the chart puts them.
        for (const bool value : {false, true}) {
            IQVChartAxis* axis = nullptr;
            if (FAILED(value ? chart->get_ValueAxis(&axis) : chart->get_CategoryAxis(&axis)) || !axis)
                continue;
            BSTR text = nullptr;
            if (SUCCEEDED(axis->get_Title(&text)) && text && SysStringLen(text) > 0)
                w.TextItem(ElementPlace{}, FontOf(axis), TextColour(axis), true, words(text, value ? 2 : 3));
            SysFreeString(text);
            axis->Release();
        }
    }
    out.Record(kPlotArea, empty);
    IQVPlotArea* plot = nullptr;
    if (SUCCEEDED(chart->get_PlotArea(&plot)) && plot) {
        WriteFrame(out, plot);
        plot->Release();
    }
    // One chart group: varied colours for a doughnut.
    biff::Body format;
    for (int k = 0; k < 16; ++k)
        format.U8(0);
    out.Record(kChartFormat, format.U16(t == 6 ? 1 : 0).U16(0).b);
    out.Record(kBegin, empty);
    auto [id, data] = ChartTypeRecord(t, sub);
    if (id == kBar)
        PutBarSpacing(chart, data);
    out.Record(id, data);
    if (id == kBar && sub > 2)
        out.Record(kChart3D, biff::Body().U16(20).U16(15).U16(30).U16(100).U16(100).U16(150).U16(0x0036).b);
    // A chart without a LEGEND record shows none.
    if (LONG shown = 1; FAILED(chart->get_HasLegend(&shown)) || shown) {
        out.Record(kLegend, biff::Body()
                                .U32(DWORD(legendPlace.x))
                                .U32(DWORD(legendPlace.y))
                                .U32(DWORD(legendPlace.w))
                                .U32(DWORD(legendPlace.h))
                                .U8(7)
                                .U8(1)
                                .U16(0x0012)
                                .b);
        out.Record(kBegin, empty);
        out.Record(kPos, Pos(5, 1, legendPlace.x, legendPlace.y, legendPlace.widthPoints, legendPlace.heightPoints));
        w.TextItem(legendPlace, legendFont, legendColour, false);
        // The legend's border and fill as read (a file's legend without a border gained one).
        if (IQVChartLegend* legend = nullptr; SUCCEEDED(chart->get_ChartLegend(&legend)) && legend) {
            WriteFrame(out, legend, 0);
            legend->Release();
        }
        out.Record(kEnd, empty);
    }
    out.Record(kEnd, empty);
    out.Record(kEnd, empty);
    if (anySecondary)
        WriteSecondaryGroup(out, chart, plotPlace, secondaryType, secondarySub);
    IQVChartTitle* title = nullptr;
    if (SUCCEEDED(chart->get_ChartTitle(&title)) && title) {
        BSTR text = nullptr;
        if (SUCCEEDED(title->get_Text(&text)) && text && SysStringLen(text) > 0)
            w.TextItem(PlaceOf(chart, title), FontOf(title), TextColour(title), true, words(text, 1));
        SysFreeString(text);
        title->Release();
    }
    out.Record(kEnd, empty);
    out.Record(0x000A, empty); // EOF
}
