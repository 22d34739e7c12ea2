#include "apps/qvcalc/exchange/excel/ChartImport.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/ChartPlacement.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/exchange/excel/NumberFormatParser.h"
#include "apps/qvcalc/frame/RefLists.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <utility>

namespace chartimport {

namespace {

enum : WORD {
    kChart = 0x1002,
    kSeries = 0x1003,
    kDataFormat = 0x1006,
    kLineFormat = 0x1007,
    kMarkerFormat = 0x1009,
    kAreaFormat = 0x100A,
    kAttachedLabel = 0x100C,
    kSeriesText = 0x100D,
    kLegend = 0x1015,
    kBar = 0x1017,
    kLine = 0x1018,
    kPie = 0x1019,
    kArea = 0x101A,
    kScatter = 0x101B,
    kAxis = 0x101D,
    kTick = 0x101E,
    kAxisLineFormat = 0x1021,
    kDefaultText = 0x1024,
    kValueRange = 0x101F,
    kIfmt = 0x104E,
    kText = 0x1025,
    kFontX = 0x1026,
    kObjectLink = 0x1027,
    kBegin = 0x1033,
    kEnd = 0x1034,
    kPlotArea = 0x1035,
    kChartFormat = 0x1014,
    kChart3d = 0x103A,
    kSerToCrt = 0x1045,
    kSerParent = 0x104A,
    kAxisParent = 0x1041,
    kPos = 0x104F,
    kBrai = 0x1051,
    kBarShape = 0x105F,
    kGelFrame = 0x1066,
};

// OfficeArt records in a GelFrame.
enum : WORD { kOpt = 0xF00B };

// The drawing attributes of a line's width (a float's bits) and whether it is drawn; the line
// pattern that draws none.
constexpr LONG kAttrLineWidth = 459, kAttrLineDrawn = 508, kAttrLineColor = 448, kAttrFilled = 443, kAttrFillColor = 385;
constexpr LONG kAttrLineDashing = 462;
constexpr WORD kNoLine = 5;
// The compound line of one stroke.
constexpr LONG kSingleLine = 0;

// The file's line patterns 1-4 are the system pen's dash, dot, dash-dot and dash-dot-dot, which
// the drawing's dashings 1-4 are; the grey patterns draw solid.
LONG Dashing(WORD pattern) { return pattern >= 1 && pattern <= 4 ? LONG(pattern) : 0; }

// A line's width in points from the file's weight (hairline, narrow, medium, wide).
float LineWidth(int weight) { return weight < 0 ? 0.25f : weight == 0 ? 0.75f : weight == 1 ? 1.5f : 2.25f; }


std::function<void(const CSImportedChart&)>& Observer()
{
    static std::function<void(const CSImportedChart&)> observer;
    return observer;
}

// The reading state of one chart (one is read at a time).
struct ReadState {
    ReadState(const CSChartImportInput& input, CSImportedChart& chart) : in(input), out(chart) {}
    const CSChartImportInput& in;
    CSImportedChart& out;
    bool linesHidden = false;
    bool markersHidden = false;
    std::u16string seriesText;
    // The formats and place of the TEXT being read, which its OBJECTLINK gives to the title (an
    // axis title's text otherwise set the chart title's font and place).
    CSImportedLook textLook;
    CSImportedFont textFont;
    CSImportedPos textPos;
    // A SERIESTEXT came since the last TEXT: the words are that text's own.
    bool textWords = false;
    bool textShown = false;
    // The current element (2 plot area, 3 title, 7 legend, 8 the default text, 10 the category
    // axis, 11 the value axis; 0 none): positions and fill frames go to it.
    int kind = 0;
    // The nesting of BEGIN and END, and the depth of the open legend (-1: none): a text inside
    // the legend is the legend's.
    int depth = 0;
    int legendDepth = -1;
    // The depth of the open series (-1: none): a text inside it is the series' (its labels').
    int seriesDepth = -1;
    // A DEFAULTTEXT came: the next text is the chart's default text.
    bool defaultText = false;
    // The last TEXT's words are the program's own (automatic and not deleted).
    bool autoText = false;
    // The axes read are of the secondary axis group (an AXISPARENT of index 1): the chart has
    // one pair of axes, the primary group's.
    bool secondaryAxes = false;
    // The axis being read is a value axis (AXIS of type 1).
    bool secondaryValueAxis = false;
    // The line an AXISLINEFORMAT named for the next LINEFORMAT of a primary axis (0 the axis's
    // line, 1 major and 2 minor gridlines, 3 the walls; -1 none).
    int axisLine = -1;
    // The next AREAFORMAT fills the walls of that axis (10 or 11; 0 none).
    int wallsOf = 0;
    CSImportedSeries* series = nullptr;
    // The point of the series' DATAFORMAT being read (-1: the whole series) and the depth it
    // began at (-1: none open): a point's formats are that point's alone.
    int point = -1;
    int pointDepth = -1;
    CSImportedLook pointLook;
    // The last TEXT's data label position (its dlp) and whether it was deleted.
    int textPlace = 0;
    bool textDeleted = false;
    // What the last TEXT shows as a data label (LabelPart bits from its flags).
    int textParts = 0;
    int barShape = 0;
    // Whose border, interior and font the format records change: the last of the chart area
    // (no font), a series or an element to begin.
    enum Target { kNoTarget, kChartAreaTarget, kSeriesTarget, kElementTarget };
    Target target = kNoTarget;

    void Begin(int element, Target t)
    {
        kind = element;
        series = nullptr;
        target = t;
    }
    CSImportedLook* ElementLook()
    {
        switch (kind) {
        case 2:
            return &out.plotLook;
        case 3:
            return &textLook;
        case 7:
            return &out.legendLook;
        default:
            return nullptr;
        }
    }
    CSImportedLook* CurrentLook()
    {
        switch (target) {
        case kChartAreaTarget:
            return &out.chartAreaLook;
        case kSeriesTarget:
            return series ? (point >= 0 ? &pointLook : &series->look) : nullptr;
        case kElementTarget:
            return ElementLook();
        default:
            return nullptr;
        }
    }
    CSImportedFont* CurrentFont()
    {
        if (target == kSeriesTarget)
            return series ? &series->font : nullptr;
        if (target != kElementTarget)
            return nullptr;
        switch (kind) {
        case 2:
            return &out.plotFont;
        case 3:
            return &textFont;
        case 7:
            return &out.legendFont;
        case 8:
            return &out.defaultFont;
        case 10:
            return &out.categoryAxisFont;
        case 11:
            return &out.valueAxisFont;
        default:
            return nullptr;
        }
    }
    // A point's DATAFORMAT ends: its fill (its frame's colour over its area's) is the point's.
    void EndPoint()
    {
        if (series && point >= 0) {
            std::optional<COLORREF> colour;
            if (pointLook.areaSet && pointLook.areaPattern != 0)
                colour = pointLook.areaFore;
            for (const CSImportedFill& f : pointLook.fills)
                if (f.id == 385 && f.picture < 0)
                    colour = COLORREF(f.value) & 0xFFFFFF;
            if (colour)
                series->pointColours[point] = *colour;
        }
        point = -1;
        pointDepth = -1;
        pointLook = {};
    }
    // The kind of the chart group being read; the chart takes the first group's.
    void SetType(int type, int subType)
    {
        if (!out.groups.empty()) {
            CSImportedChart::Group& g = out.groups.back();
            g.type = type;
            g.subType = subType;
            g.typeSet = true;
            if (out.groups.size() > 1 && out.typeSet)
                return;
        }
        out.type = type;
        out.subType = subType;
        out.typeSet = true;
    }
};

int Stacking(WORD flags, WORD stacked)
{
    if (!(flags & stacked))
        return 0;
    return (flags & (stacked << 1)) ? 2 : 1;
}

// A SeriesText's text: cch characters from data offset 3.
std::u16string SeriesText(std::span<const BYTE> data, bool biff8)
{
    biff::Cursor c(data);
    c.Skip(2);
    const size_t count = c.U8();
    std::u16string text;
    if (biff8) {
        text = c.UnicodeBody(count);
    } else {
        for (BYTE b : c.Take(std::min(count, c.Remaining())))
            text += biff::FromCp1252(b);
    }
    return c.Failed() ? std::u16string() : text;
}

// One OfficeArt BLIP turned into the picture file's ending and bytes; false for a BLIP whose
// lengths do not fit the record.
bool ReadBlip(WORD instance, WORD type, std::span<const BYTE> body, CSImportedPicture& picture)
{
    biff::Cursor c(body);
    const size_t ids = (instance & 1) ? 32 : 16;
    const WORD base = WORD(instance & 0xFFFE);
    if (type >= 0xF01A && type <= 0xF01C) {
        c.Skip(ids);
        const std::span<const BYTE> header = c.Take(34);
        if (c.Failed())
            return false;
        biff::Cursor h(header);
        const DWORD uncompressed = h.U32();
        h.Skip(16);
        const DWORD widthEmu = h.U32(), heightEmu = h.U32();
        const DWORD stored = h.U32();
        const BYTE compression = h.U8();
        if (stored > c.Remaining())
            return false;
        const bool compressed = compression != 0xFE;
        picture.ending = std::u16string(base == 0x216 ? u"w" : base == 0x3D4 ? u"e" : u"") + u"mf" + (compressed ? u"z" : u"");
        if (compressed) {
            for (DWORD v : {uncompressed, widthEmu / 360, heightEmu / 360})
                for (int i = 0; i < 4; ++i)
                    picture.bytes.push_back(BYTE(v >> (8 * i)));
        }
        picture.bytes.insert(picture.bytes.end(), header.begin(), header.end());
        const std::span<const BYTE> data = c.Take(stored);
        picture.bytes.insert(picture.bytes.end(), data.begin(), data.end());
        return !c.Failed();
    }
    if (type >= 0xF01D && type <= 0xF01F) {
        c.Skip(ids + 1);
        if (c.Failed())
            return false;
        const std::span<const BYTE> data = c.Take(c.Remaining());
        picture.ending = base == 0x7A8 ? u"bmp" : base == 0x46A ? u"jpg" : base == 0x6E0 ? u"png" : u"";
        if (base == 0x7A8) {
            const DWORD size = DWORD(data.size() + 14);
            picture.bytes = {'B', 'M'};
            for (int i = 0; i < 4; ++i)
                picture.bytes.push_back(BYTE(size >> (8 * i)));
            picture.bytes.insert(picture.bytes.end(), 8, 0);
        }
        picture.bytes.insert(picture.bytes.end(), data.begin(), data.end());
        return true;
    }
    return false;
}

bool IsColourProperty(WORD id)
{
    static constexpr WORD kColours[] = {268, 269, 270, 385, 387, 389, 448, 450, 451, 513, 514, 515, 647, 648};
    return std::find(std::begin(kColours), std::end(kColours), id) != std::end(kColours);
}

// One OPT table: its fill pictures (ids 390 and 260 whose complex data is a BLIP) are read, and,
// when the frame belongs to an element, its properties become that element's fills in table
// order.
void ReadOpt(std::span<const BYTE> body, WORD count, const CSChartImportInput& in, CSImportedChart& out,
             CSImportedLook* look)
{
    biff::Cursor c(body);
    if (size_t(count) * 6 > c.Remaining())
        return;
    struct Prop {
        WORD id;
        DWORD value;
    };
    std::vector<Prop> props;
    for (WORD i = 0; i < count; ++i) {
        const WORD word = c.U16();
        props.push_back({word, c.U32()});
    }
    auto fill = [&](WORD id, DWORD value, int picture = -1) {
        if (look)
            look->fills.push_back({LONG(id), LONG(value), picture});
    };
    for (const Prop& p : props) {
        const bool complex = (p.id & 0x8000) != 0, picture = (p.id & 0x4000) != 0;
        const WORD id = WORD(p.id & 0x3FFF);
        std::span<const BYTE> data;
        if (complex) {
            if (p.value > c.Remaining())
                return; // complex data beyond the table's record: the rest is damage
            data = c.Take(p.value);
        }
        if (complex && !picture)
            continue;
        if (picture && id != 390 && id != 260) {
            if (complex)
                fill(id, p.value);
            continue;
        }
        if (picture) {
            int index = -1;
            if (complex && data.size() >= 8) {
                biff::Cursor b(data);
                const WORD verInst = b.U16(), type = b.U16();
                const DWORD length = b.U32();
                CSImportedPicture pic;
                if (length <= b.Remaining() && ReadBlip(WORD(verInst >> 4), type, b.Take(length), pic)) {
                    out.pictures.push_back(std::move(pic));
                    index = int(out.pictures.size() - 1);
                }
            }
            fill(390, p.value, index);
            continue;
        }
        if (id == 390) {
            fill(390, p.value - 1);
        } else if (IsColourProperty(id)) {
            // Bit 27 marks a palette index, as Excel and LibreOffice write them; a value
            // without it is the colour itself.
            if (!(p.value & 0x08000000)) {
                fill(id, p.value & 0xFFFFFF);
            } else if (const DWORD index = p.value & 0xFFFFFF; index < 8) {
                static constexpr COLORREF kFixed[8] = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),
                                                       RGB(0, 255, 0), RGB(0, 0, 255),     RGB(255, 255, 0),
                                                       RGB(255, 0, 255), RGB(0, 255, 255)};
                fill(id, kFixed[index]);
            } else if (index - 8 < in.palette.size()) {
                fill(id, in.palette[index - 8]);
            }
            // An index the palette does not have sets nothing: the element keeps its colour.
        } else {
            fill(id, p.value);
        }
    }
}

// The OfficeArt records of a GelFrame (its continuations joined): containers are entered, OPT
// tables read, the rest skipped by their lengths.
void ReadGelFrame(std::span<const BYTE> data, const CSChartImportInput& in, CSImportedChart& out, CSImportedLook* look)
{
    biff::Cursor c(data);
    while (c.Remaining() >= 8) {
        const WORD verInst = c.U16(), type = c.U16();
        const DWORD length = c.U32();
        if (verInst == 0 && type == 0 && length == 0)
            return;
        // The drawing containers and the records that hold records are entered by their type,
        // whatever their version says.
        static constexpr WORD kEntered[] = {0xF002, 0xF003, 0xF004, 0xF008, 0xF009, 0xF00A,
                                            0xF00E, 0xF010, 0xF118, 0xF120};
        if (std::find(std::begin(kEntered), std::end(kEntered), type) != std::end(kEntered))
            continue; // its records follow
        if (length > c.Remaining())
            return;
        const std::span<const BYTE> body = c.Take(length);
        if (type == kOpt)
            ReadOpt(body, WORD(verInst >> 4), in, out, look);
    }
}

// The code of a number format index: the workbook's FORMAT record's, else a built-in one.
std::u16string FormatCode(const CSChartImportInput& in, WORD index)
{
    if (const auto* formats = in.numberFormats; formats && formats->count(index))
        return formats->at(index);
    if (const std::u16string_view builtIn = calcxls::BuiltInFormatCode(index); !builtIn.empty())
        return std::u16string(builtIn);
    // A custom index the workbook lacks names no format.
    if (index >= 164)
        return {};
    return getBuiltInNumberFormat(index).convertToFormatString(&cells::invariant_LCTX);
}

// A format code in the engine's form, as a cell's FORMAT is read: the code itself kept where the
// structured form would print otherwise.
CCNumberFormat CategoryNumberFormat(const std::u16string& code)
{
    CSNumberFormatParser parser(code);
    parser.ParseNumberFormat();
    CCNumberFormat format = parser.GetResult();
    if (format.convertToFormatString(&cells::invariant_LCTX) != code)
        format.setCustomFormat(code);
    return format;
}

// A TEXT's data label position (dlp) as the chart's ValueLabelPosition: outside end, inside end,
// centre, inside base, above, below, left, right; the default, best fit and moved labels stand
// at the kind's usual place.
int LabelPlace(int dlp)
{
    static constexpr int kPlaces[] = {0, 4, 2, 1, 3, 5, 6, 7, 8};
    return dlp >= 0 && dlp < int(std::size(kPlaces)) ? kPlaces[dlp] : 0;
}

// What an ATTACHEDLABEL shows as the chart's label parts: the value, the percent, the category
// and percent, the category, the series name (bubble sizes are none of them).
int LabelParts(WORD flags)
{
    return ((flags & 0x01) ? 1 : 0) | ((flags & 0x02) ? 8 : 0) | ((flags & 0x04) ? 2 | 8 : 0) | ((flags & 0x10) ? 2 : 0) |
           ((flags & 0x40) ? 4 : 0);
}

void Record(ReadState& s, const biff::Record& rec, biff::RecordWalker& walker)
{
    biff::Cursor c(rec.data);
    CSImportedChart& out = s.out;
    switch (rec.id) {
    case kChart: {
        s.Begin(0, ReadState::kChartAreaTarget);
        // Position and size in points as 16.16 fixed-point numbers.
        c.Skip(8);
        const double dx = double(c.U32()) / 65536, dy = double(c.U32()) / 65536;
        // A size beyond a few pages is no chart's: none is given then.
        if (!c.Failed() && dx >= 1 && dy >= 1 && dx <= 5000 && dy <= 5000) {
            out.width = dx;
            out.height = dy;
        }
        break;
    }
    case kChartFormat:
        out.groups.emplace_back().secondary = s.secondaryAxes;
        break;
    case kSerToCrt: {
        const WORD group = c.U16();
        if (!c.Failed() && !out.series.empty())
            out.series.back().group = group;
        break;
    }
    case kSeries:
        // The current element stays: only the formats' target moves to the series.
        out.series.emplace_back();
        s.series = &out.series.back();
        s.EndPoint();
        s.target = ReadState::kSeriesTarget;
        s.seriesDepth = s.depth;
        break;
    case kLineFormat: {
        const DWORD rgb = c.U32();
        const WORD pattern = c.U16();
        const short weight = short(c.U16());
        const WORD flags = c.U16();
        const int axisLine = std::exchange(s.axisLine, -1);
        if (c.Failed())
            break;
        if (axisLine >= 0 && (s.kind == 10 || s.kind == 11)) {
            CSImportedAxisLines& lines = s.kind == 10 ? out.categoryLines : out.valueLines;
            if (axisLine == 3) {
                lines.walls.lineSet = (flags & 1) == 0;
                lines.walls.lineColor = rgb & 0xFFFFFF;
                lines.walls.lineStyle = pattern;
                lines.walls.lineWeight = weight;
                s.wallsOf = s.kind;
                break;
            }
            CSImportedLook& look = axisLine == 0 ? lines.line : axisLine == 1 ? lines.major : lines.minor;
            (axisLine == 0 ? lines.lineAuto : axisLine == 1 ? lines.majorAuto : lines.minorAuto) = (flags & 1) != 0;
            look.lineSet = true;
            look.lineColor = rgb & 0xFFFFFF;
            look.lineStyle = pattern;
            look.lineWeight = weight;
            break;
        }
        if (CSImportedLook* look = s.CurrentLook()) {
            look->lineSet = true;
            look->lineColor = rgb & 0xFFFFFF;
            look->lineStyle = pattern;
            look->lineWeight = weight;
        }
        if (s.series && s.point < 0 && pattern == kNoLine)
            s.linesHidden = true;
        break;
    }
    case kAreaFormat: {
        const DWORD fore = c.U32(), back = c.U32();
        const WORD pattern = c.U16(), flags = c.U16();
        const int walls = std::exchange(s.wallsOf, 0);
        CSImportedLook* look = walls == 10 ? &out.categoryLines.walls : walls == 11 ? &out.valueLines.walls : s.CurrentLook();
        if (c.Failed() || !look || (flags & 1))
            break;
        look->areaSet = true;
        look->areaFore = fore & 0xFFFFFF;
        look->areaBack = back & 0xFFFFFF;
        look->areaPattern = pattern;
        break;
    }
    case kMarkerFormat: {
        const DWORD fore = c.U32(), back = c.U32();
        // Marker type 0 is "no marker"; a flags word of 0 only says the marker is not automatic
        // and shows its inside and border, so it hides nothing.
        const WORD marker = c.U16();
        const WORD flags = c.U16();
        c.Skip(4);
        const DWORD size = c.U32(); // twips
        // A point's own marker is not the series'.
        if (c.Failed() || !s.series || s.point >= 0)
            break;
        if (marker == 0)
            s.markersHidden = true;
        if (!(flags & 1) && marker <= 9) {
            s.series->markerStyle = marker;
            s.series->markerSize = std::clamp(double(size) / 20, 2.0, 72.0);
            s.series->markerColours = marker != 0;
            s.series->markerBorder = fore & 0xFFFFFF;
            s.series->markerBorderShown = (flags & 0x20) == 0;
            s.series->markerInside = back & 0xFFFFFF;
            s.series->markerInsideShown = (flags & 0x10) == 0;
        }
        break;
    }
    case kSeriesText:
        s.seriesText = SeriesText(rec.data, s.in.biff8);
        s.textWords = true;
        break;
    case kValueRange: {
        CSImportedChart::Scale scale;
        for (double& v : scale.value)
            v = c.F64();
        c.Skip(8); // the crossing value
        const WORD flags = c.U16();
        if (c.Failed())
            break;
        scale.set = true;
        for (int i = 0; i < 4; ++i)
            scale.automatic[i] = (flags & (1u << i)) != 0 || !std::isfinite(scale.value[i]);
        // Each axis its own range (a scatter chart's X axis has one too); of the secondary
        // group's axes only the value axis's is read, for the secondary value axis.
        if (s.secondaryAxes) {
            if (s.secondaryValueAxis)
                out.secondaryScale = scale;
            break;
        }
        if (s.kind == 10)
            out.categoryScale = scale;
        else
            out.valueScale = scale;
        break;
    }
    case kIfmt: {
        // The number format of the labels of the axis being read: a FORMAT record's or a
        // built-in one ("#,##0" printed as "1000" without it).
        const WORD index = c.U16();
        if (c.Failed() || index == 0)
            break;
        const std::u16string code = FormatCode(s.in, index);
        if (s.secondaryAxes) {
            if (s.secondaryValueAxis)
                out.secondaryFormat = code;
        } else if (s.kind == 11) {
            out.valueFormat = code;
        } else if (s.kind == 10 && code != u"General") {
            out.categoryFormat = code;
        }
        break;
    }
    case kLegend: {
        s.Begin(7, ReadState::kElementTarget);
        s.legendDepth = s.depth;
        out.hasLegend = true;
        const DWORD x = c.U32(), y = c.U32(), dx = c.U32(), dy = c.U32();
        const BYTE dock = c.U8();
        if (c.Failed())
            break;
        out.legendDock = dock;
        out.legendCentreX = (double(x) + double(dx) / 2) / 4000;
        out.legendCentreY = (double(y) + double(dy) / 2) / 4000;
        break;
    }
    case kBegin:
        ++s.depth;
        break;
    case kEnd:
        // What follows the legend's block is not the legend's: a title's font after it became
        // the legend's.
        if (--s.depth <= s.legendDepth) {
            s.legendDepth = -1;
            if (s.kind == 7 && s.target == ReadState::kElementTarget)
                s.Begin(0, ReadState::kNoTarget);
        }
        if (s.depth <= s.seriesDepth)
            s.seriesDepth = -1;
        if (s.pointDepth >= 0 && s.depth <= s.pointDepth)
            s.EndPoint();
        break;
    case kDataFormat: {
        // The formats that follow are of one point (xi), or of the whole series (0xFFFF).
        const WORD point = c.U16();
        s.EndPoint();
        if (c.Failed() || !s.series)
            break;
        s.point = point == 0xFFFF ? -1 : int(point);
        s.pointDepth = s.depth;
        break;
    }
    case kAttachedLabel: {
        const WORD flags = c.U16();
        if (c.Failed() || !s.series)
            break;
        if (s.point >= 0)
            s.series->pointLabels[s.point] = LabelParts(flags);
        else
            s.series->labelParts = LabelParts(flags);
        break;
    }
    case kSerParent:
        if (s.series)
            s.series->auxiliary = true;
        break;
    case kDefaultText:
        s.defaultText = true;
        break;
    case kAxis: {
        const WORD type = c.U16();
        // A secondary axis's fonts and formats are not the primary axis's.
        if (!c.Failed() && type <= 1)
            s.Begin(s.secondaryAxes ? 0 : 10 + type, ReadState::kElementTarget);
        if (!c.Failed() && type <= 1 && !s.secondaryAxes)
            (type == 0 ? out.categoryLines : out.valueLines).seen = true;
        s.secondaryValueAxis = !c.Failed() && type == 1;
        s.axisLine = -1;
        break;
    }
    case kAxisLineFormat: {
        const WORD id = c.U16();
        s.axisLine = !c.Failed() && id <= 3 ? int(id) : -1;
        s.wallsOf = 0;
        break;
    }
    case kBar: {
        const int overlap = int16_t(c.U16());
        const int gap = c.U16();
        const WORD flags = c.U16();
        if (c.Failed())
            break;
        s.SetType((flags & 1) ? 1 : 0, Stacking(flags, 2));
        if (s.out.barGap < 0) {
            s.out.barGap = std::min(gap, 500);
            s.out.barOverlap = std::clamp(overlap, -100, 100);
        }
        break;
    }
    case kLine: {
        const WORD flags = c.U16();
        if (!c.Failed())
            s.SetType(2, Stacking(flags, 1) + (s.markersHidden ? 0 : 3));
        break;
    }
    case kPie: {
        c.Skip(2);
        const WORD donut = c.U16();
        if (!c.Failed())
            s.SetType(donut ? 6 : 3, 0);
        break;
    }
    case kArea: {
        const WORD flags = c.U16();
        if (!c.Failed())
            s.SetType(4, Stacking(flags, 1));
        break;
    }
    case kScatter: {
        c.Skip(4);
        const WORD flags = c.U16();
        if (c.Failed())
            break;
        if (flags & 1)
            s.SetType(7, 0);
        else
            s.SetType(5, s.markersHidden ? 1 : s.linesHidden ? 0 : 2);
        break;
    }
    case kText: {
        c.Skip(4);
        const DWORD rgb = c.U32();
        c.Skip(16);
        const WORD flags = c.U16();
        c.Skip(2);
        const WORD more = c.U16();
        s.textPlace = c.Failed() ? 0 : more & 0xF;
        s.textDeleted = (flags & 0x40) != 0;
        s.textParts = ((flags & 0x0004) ? 1 : 0) | ((flags & 0x1000) ? 8 : 0) | ((flags & 0x0800) ? 2 | 8 : 0) |
                      ((flags & 0x4000) ? 2 : 0);
        const bool isDefault = std::exchange(s.defaultText, false);
        s.autoText = !c.Failed() && (flags & 0x10) && !(flags & 0x40);
        // Words of a text the program made or deleted are no title of an axis.
        s.textWords = false;
        s.textShown = !c.Failed() && !(flags & 0x70);
        s.textLook = {};
        s.textFont = {};
        s.textPos = {};
        if (c.Failed())
            break;
        // A text the program made (an automatic title, a generated label) keeps its own font,
        // place and frame, which only a title link hands on: they fell on the element read
        // before it (the legend or the last series). Inside a series or the legend, and for the
        // default text, such a text's formats stay that element's.
        if (!(flags & 0x40) && !isDefault && s.legendDepth < 0 && s.seriesDepth < 0 && (flags & 0x30))
            s.Begin(3, ReadState::kElementTarget);
        else if (!(flags & 0x70))
            s.Begin(isDefault ? 8 : s.legendDepth >= 0 ? 7 : 3, ReadState::kElementTarget);
        else if (!(s.kind == 7 && s.legendDepth >= 0 && !(flags & 0x40)))
            break;
        // The words' colour unless automatic (the legend's entries take their text's).
        if (CSImportedFont* font = s.CurrentFont(); font && !(flags & 1)) {
            font->colourSet = true;
            font->colour = rgb & 0xFFFFFF;
        }
        break;
    }
    case kTick: {
        // The axis labels' colour unless automatic (fAutoCo).
        c.Skip(4);
        const DWORD rgb = c.U32();
        c.Skip(16);
        const WORD flags = c.U16();
        CSImportedFont* font = (s.kind == 10 || s.kind == 11) ? s.CurrentFont() : nullptr;
        if (!c.Failed() && font && !(flags & 1)) {
            font->colourSet = true;
            font->colour = rgb & 0xFFFFFF;
        }
        break;
    }
    case kFontX: {
        const WORD index = c.U16();
        // Font number 4 does not exist in the table: numbers above it are one less.
        const size_t at = index > 4 ? size_t(index - 1) : size_t(index);
        CSImportedFont* font = s.CurrentFont();
        if (c.Failed() || index == 4 || at >= s.in.fonts.size() || !font)
            break;
        const CSChartImportFont& f = s.in.fonts[at];
        font->set = true;
        font->size = f.height / 20;
        font->bold = f.weight > 699;
        font->italic = (f.options & 2) != 0;
        font->underline = f.underline != 0;
        font->name = f.name;
        break;
    }
    case kObjectLink: {
        const WORD link = c.U16();
        const WORD seriesIndex = c.U16(), pointIndex = c.U16();
        if (!c.Failed() && link == 1 && s.textDeleted) {
            // A deleted title is none (the last series' name showed as one).
            out.hasTitle = false;
        } else if (!c.Failed() && link == 1) {
            out.hasTitle = true;
            out.title = s.seriesText;
            out.autoTitle = s.autoText && s.seriesText.empty();
            out.titleLook = s.textLook;
            out.titleFont = s.textFont;
            out.titlePos = s.textPos;
        } else if (!c.Failed() && (link == 2 || link == 3) && !s.secondaryAxes && s.textShown && s.textWords) {
            // The value (Y) and category (X) axes' titles, in the words of the text linked.
            (link == 2 ? out.valueAxisTitle : out.categoryAxisTitle) = s.seriesText;
        } else if (!c.Failed() && link == 4 && pointIndex == 0xFFFF && seriesIndex < out.series.size()) {
            // A series' data labels: where they stand and their font; what they show where no
            // ATTACHEDLABEL said (older files say it in the text's flags).
            CSImportedSeries& labelled = out.series[seriesIndex];
            labelled.labelPosition = LabelPlace(s.textPlace);
            if (s.textFont.set && !labelled.font.set)
                labelled.font = s.textFont;
            if (labelled.labelParts == 0 && !s.textDeleted)
                labelled.labelParts = s.textParts;
        } else if (!c.Failed() && link == 4 && seriesIndex < out.series.size()) {
            // One point's label: what its text shows, nothing when deleted, and where it stands
            // when its text names a place (at the kind's usual place it keeps the series').
            CSImportedSeries& labelled = out.series[seriesIndex];
            labelled.pointLabels[int(pointIndex)] = s.textDeleted ? 0 : s.textParts;
            if (const int place = LabelPlace(s.textPlace); place != 0 && !s.textDeleted)
                labelled.pointPlaces[int(pointIndex)] = place;
        }
        break;
    }
    case kAxisParent:
        s.secondaryAxes = c.U16() == 1 && !c.Failed();
        s.Begin(2, ReadState::kElementTarget);
        break;
    case kPlotArea:
        s.Begin(2, ReadState::kElementTarget);
        out.hasPlotArea = true;
        break;
    case kChart3d:
        out.threeD = true;
        if (out.type == 0 || out.type == 1)
            out.subType += 3 * s.barShape;
        // The group's kind too: a group whose kind differs from the chart's gives its series
        // its own, which took the shapes back to flat columns.
        if (!out.groups.empty() && out.groups.back().typeSet &&
            (out.groups.back().type == 0 || out.groups.back().type == 1))
            out.groups.back().subType += 3 * s.barShape;
        break;
    case kPos: {
        CSImportedPos p;
        p.topLeftMode = c.U16();
        p.bottomRightMode = c.U16();
        p.x1 = c.U32();
        p.y1 = c.U32();
        p.x2 = c.U32();
        p.y2 = c.U32();
        p.set = !c.Failed();
        if (!p.set)
            break;
        if (p.topLeftMode == 2 && s.kind == 2)
            out.plotPos = p;
        else if (p.topLeftMode == 2 && s.kind == 3)
            s.textPos = p;
        else if (p.topLeftMode == 5 && s.kind == 7)
            out.legendPos = p;
        break;
    }
    case kBrai: {
        const BYTE id = c.U8(), type = c.U8();
        c.Skip(2);
        const WORD format = c.U16();
        const WORD length = c.U16();
        const std::span<const BYTE> tokens = c.Take(length);
        if (c.Failed() || !s.series)
            break;
        if (id == 0 && type == 1 && walker.PeekId() == kSeriesText) {
            biff::Record text;
            if (walker.Next(text))
                s.series->nameText = SeriesText(text.data, s.in.biff8);
            break;
        }
        // A name cell's text as the file last showed it follows its reference.
        if (id == 0 && type == 2 && walker.PeekId() == kSeriesText) {
            biff::Record text;
            if (walker.Next(text))
                s.seriesText = s.series->shownName = SeriesText(text.data, s.in.biff8);
        }
        // The values' number format (their cells', unless the labels have their own).
        if (id == 1 && format != 0)
            s.series->valueFormat = FormatCode(s.in, format);
        if (type != 2 || tokens.empty() || !s.in.tables)
            break;
        std::u16string ref;
        CSExcelFormulaDecoder decoder(0, 0, *s.in.tables);
        if (decoder.Decode(tokens, {}, ref) < 0)
            break;
        std::u16string* slot = id == 0 ? &s.series->nameRef : id == 1 ? &s.series->values : id == 2 ? &s.series->categories
                                                                                       : id == 3 ? &s.series->sizes
                                                                                                 : nullptr;
        if (slot)
            *slot = ref;
        break;
    }
    case kBarShape: {
        const WORD shape = c.U16();
        if (c.Failed())
            break;
        if (shape == 0x0000)
            s.barShape = 1;
        else if (shape == 0x0001)
            s.barShape = 2;
        else if (shape == 0x0100)
            s.barShape = 4;
        else if (shape == 0x0101)
            s.barShape = 3;
        break;
    }
    case kGelFrame: {
        // A picture may continue into CONTINUE records: their data joins the frame's.
        std::vector<BYTE> data(rec.data.begin(), rec.data.end());
        biff::Record more;
        while (walker.PeekId() == biff::kContinue && walker.Next(more))
            data.insert(data.end(), more.data.begin(), more.data.end());
        // Only an element's or a series' (or its point's) frame applies; a frame elsewhere still
        // has its pictures read.
        ReadGelFrame(data, s.in, out, s.target == ReadState::kSeriesTarget ? s.CurrentLook() : s.ElementLook());
        break;
    }
    default:
        break;
    }
}

// A data source over the reference list of the text, read in the sheet's context; null when it
// names no cells of the workbook. A list whose first reference is one column wide runs down.
IQVDataSource* SourceOf(CSWorkbook& wb, CSDoc& sheet, const std::u16string& ref)
{
    cells::CTX* ctx = sheet.ctx();
    if (ref.empty() || !ctx)
        return nullptr;
    // The decoder writes the reference as the engine's invariant text.
    cells::CLCTXSwitch invariant(*ctx, cells::invariant_LCTX);
    LPCWSTR cursor = ref.c_str();
    CCRefList* list = ParseRefList(cursor, *ctx);
    if (!list)
        return nullptr;
    IQVDataSource* source = calcdraw::CreateSheetDataSource(&wb);
    const CSRefRect first = ResolveRefToRange(list->ref, *ctx);
    if (first.left == first.right)
        source->put_Transpose(1);
    const bool bound = calcdraw::SetSourceRefList(source, list, &wb);
    RefListFree(list);
    if (!bound) {
        source->Release();
        return nullptr;
    }
    // A series' reference is its data alone: text cells in its first row or column are no
    // labels (a row of text categories lost its first cell to them).
    source->put_LabelRows(0);
    source->put_LabelColumns(0);
    return source;
}

void ApplyFont(IQVFont* font, const CSImportedFont& f)
{
    if (font && f.colourSet)
        font->put_Color(LONG(f.colour));
    if (!font || !f.set)
        return;
    font->put_Size(f.size);
    font->put_Bold(f.bold ? 1 : 0);
    font->put_Italic(f.italic ? 1 : 0);
    font->put_UnderlineStyle(f.underline ? 1 : 0);
    BSTR name = SysAllocStringLen(f.name.data(), UINT(f.name.size()));
    font->put_Name(name);
    SysFreeString(name);
}

// The screen's logical pixels per inch, across and down (96 when there is no screen).
std::pair<int, int> ScreenDpi()
{
    HDC screen = ::GetDC(nullptr);
    const int x = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    const int y = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return {x > 0 ? x : 96, y > 0 ? y : 96};
}

template <class Element>
void ApplyBox(Element* element, const CSImportedPos& pos, float width, float height, bool offset)
{
    if (!element || !pos.set)
        return;
    const float top = float(pos.y1) * height / 4000, left = float(pos.x1) * width / 4000;
    if (offset) {
        float t = 0, l = 0;
        element->get_Top(&t);
        element->get_Left(&l);
        element->put_Top(t + top);
        element->put_Left(l + left);
        return;
    }
    element->put_Top(top);
    element->put_Left(left);
    if (pos.bottomRightMode == 1) {
        // The size is in points; the element takes screen pixels.
        const auto [dpiX, dpiY] = ScreenDpi();
        element->put_Height(float(pos.y2) * float(dpiY) / 72);
        element->put_Width(float(pos.x2) * float(dpiX) / 72);
    }
}

// The fill pictures that fills use go to the image pool through files of a private folder made
// for them, which goes with them once the pool holds the pictures. The pool's id of each picture
// (0 for one not taken).
std::vector<LONG> TakePictures(const CSImportedChart& d)
{
    std::vector<LONG> ids(d.pictures.size(), 0);
    std::vector<bool> used(d.pictures.size(), false);
    bool any = false;
    for (const CSImportedLook* look : {&d.chartAreaLook, &d.plotLook, &d.titleLook, &d.legendLook})
        for (const CSImportedFill& f : look->fills)
            if (f.picture >= 0 && size_t(f.picture) < used.size())
                any = used[size_t(f.picture)] = true;
    for (const CSImportedSeries& series : d.series)
        for (const CSImportedFill& f : series.look.fills)
            if (f.picture >= 0 && size_t(f.picture) < used.size())
                any = used[size_t(f.picture)] = true;
    if (!any)
        return ids;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        return ids;
    std::random_device random;
    std::filesystem::path folder;
    for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt) {
        const std::filesystem::path candidate = base / ("qvs-" + std::to_string(random()) + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, ec) && !ec) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
            folder = candidate;
        }
    }
    if (folder.empty())
        return ids;
    for (size_t n = 0; n < d.pictures.size(); ++n) {
        if (!used[n])
            continue;
        const CSImportedPicture& p = d.pictures[n];
        const std::filesystem::path file = folder / ("QVS" + std::to_string(n + 1) + "." + qvwin::ToUtf8(p.ending));
        {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(p.bytes.data()), std::streamsize(p.bytes.size()));
            if (!out)
                continue;
        }
        ids[n] = calcdraw::AddPictureFileToPool(qvwin::FromUtf8(file.string()));
    }
    std::filesystem::remove_all(folder, ec);
    return ids;
}

// An element's line and area formats through its Border and Interior, its line's width and dash
// and its fills into its attribute set; a series whose markers draw with its line's attributes
// (markersOnly) keeps the width and the lines its type gives. A fill picture the pool did not take sets nothing.
template <class Element>
void ApplyLook(Element* element, const CSImportedLook& look, const std::vector<LONG>& pictureIds, bool markersOnly = false)
{
    if (!element)
        return;
    IQVBorder* border = nullptr;
    if (look.lineSet && SUCCEEDED(element->get_Border(&border)) && border) {
        border->put_Color(LONG(look.lineColor));
        // The border's line style is the drawing's compound line, on which the file's pattern
        // numbers are double, thick-thin and triple lines (every dashed series printed hollow):
        // every pattern is one single line, its dash and whether it shows go below.
        border->put_LineStyle(kSingleLine);
        border->Release();
    }
    IQVInterior* interior = nullptr;
    if (look.areaSet && SUCCEEDED(element->get_Interior(&interior)) && interior) {
        interior->put_Color(LONG(look.areaFore));
        interior->put_PatternColor(LONG(look.areaBack));
        interior->put_Pattern(look.areaPattern);
        interior->Release();
    }
    if (look.fills.empty() && (!look.lineSet || markersOnly))
        return;
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
        SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set) {
        if (look.lineSet && !markersOnly) {
            // The line's width in points from the file's weight (hairline, narrow, medium,
            // wide); the border keeps a weight as its own enumeration, which is no width.
            const float width = LineWidth(look.lineWeight);
            set->SetAttribute(kAttrLineWidth, LONG_PTR(std::bit_cast<int32_t>(width)));
            set->SetAttribute(kAttrLineDrawn, look.lineStyle == kNoLine ? 0 : 1);
            set->SetAttribute(kAttrLineDashing, Dashing(WORD(look.lineStyle)));
        }
        for (const CSImportedFill& f : look.fills) {
            if (f.picture < 0) {
                set->SetAttribute(f.id, f.value);
                continue;
            }
            if (size_t(f.picture) < pictureIds.size() && pictureIds[size_t(f.picture)] != 0)
                set->SetAttribute(f.id, pictureIds[size_t(f.picture)]);
        }
        // A fill table done is told to the set; the element then draws with what it holds.
        if (!look.fills.empty())
            set->_dump(0);
        support->Update();
    }
    for (IUnknown* p : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support)})
        if (p)
            p->Release();
}

// The element's own attribute set (a reference the caller releases), or null.
IAttributeSet* AttributesOf(IUnknown* element)
{
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown)
        unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
    if (unknown)
        unknown->Release();
    if (support)
        support->Release();
    return set;
}

// A font's size is also the size the element's texts fitted to their boxes start from (axis
// and data labels, legend entries): they started from the chart's 10 points whatever the
// file's font said.
void ApplyTextSize(IUnknown* element, const CSImportedFont& f)
{
    constexpr LONG kAttrLargestFontSize = 20003;
    if (!f.set || f.size <= 0)
        return;
    if (IAttributeSet* set = AttributesOf(element)) {
        set->SetAttribute(kAttrLargestFontSize, LONG_PTR(f.size));
        set->Release();
    }
}

// A line format into an attribute set: drawn unless its pattern is none, in its colour, width and
// dash unless it is automatic (the chart's own then stay).
void SetLine(IAttributeSet* set, const CSImportedLook& look, bool automatic)
{
    if (!set)
        return;
    set->SetAttribute(kAttrLineDrawn, look.lineStyle == kNoLine ? 0 : 1);
    if (automatic || look.lineStyle == kNoLine)
        return;
    set->SetAttribute(kAttrLineColor, LONG_PTR(look.lineColor));
    set->SetAttribute(kAttrLineWidth, LONG_PTR(std::bit_cast<int32_t>(LineWidth(look.lineWeight))));
    set->SetAttribute(kAttrLineDashing, Dashing(WORD(look.lineStyle)));
}

// An axis's own line and its gridlines as the file gives them: the line drawn unless its format
// draws none (the axis's own, so a plot area framed by no line leaves it drawn), gridlines only
// where the file has their format.
void ApplyAxisLines(IQVChartAxis* axis, const CSImportedAxisLines& lines)
{
    if (!axis || !lines.seen)
        return;
    if (IAttributeSet* set = AttributesOf(axis)) {
        if (lines.line.lineSet)
            SetLine(set, lines.line, lines.lineAuto);
        else
            set->SetAttribute(kAttrLineDrawn, 1);
        set->Release();
    }
    const std::pair<const CSImportedLook*, bool> grids[] = {{&lines.major, lines.majorAuto}, {&lines.minor, lines.minorAuto}};
    for (LONG kind = 1; kind <= 2; ++kind) {
        const auto& [look, automatic] = grids[kind - 1];
        const bool shown = look->lineSet && look->lineStyle != kNoLine;
        if (kind == 1)
            axis->put_HasMajorGridlines(shown ? 1 : 0);
        else
            axis->put_HasMinorGridlines(shown ? 1 : 0);
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        if (shown && SUCCEEDED(axis->GetGridlineAttributes(kind, &unknown)) && unknown &&
            SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set) {
            SetLine(set, *look, automatic);
            set->Release();
        }
        if (unknown)
            unknown->Release();
    }
}

// A data source of the chart server holding 1 to count along its row; null when none is made.
IQVDataSource* PointNumbers(LONG count)
{
    IQVDataSource* numbers = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                reinterpret_cast<void**>(&numbers))) ||
        !numbers)
        return nullptr;
    for (LONG i = 0; i < std::min<LONG>(count, 32000); ++i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = double(i + 1);
        numbers->SetValue(i, 0, v);
    }
    return numbers;
}

// Makes the chart the description tells of on the input's sheet.
// The chart's series i (a reference the caller releases); null when there is none.
IQVChartSeries* SeriesAt(IQVChartSeriesCollection* all, size_t i)
{
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = LONG(i);
    IQVChartSeries* series = nullptr;
    return SUCCEEDED(all->get_Item(index, &series)) ? series : nullptr;
}

void Apply(const CSChartImportInput& in, const CSImportedChart& d)
{
    if (!in.workbook)
        return;
    CSDoc* sheet = in.workbook->GetSheetChecked(in.sheet);
    IQVChart* chart = sheet ? calcdraw::PlaceImportedChart(*sheet, in.placed, in.chartSheet) : nullptr;
    if (!chart)
        return;
    // The chart is the sheet's first object, which a chart sheet shows.
    if (in.chartSheet) {
        sheet->SetChartSheet(true);
        sheet->SetChartPageSize(d.width, d.height);
    }
    const std::vector<LONG> pictureIds = TakePictures(d);
    chart->put_LockUpdates(1);
    chart->Type(qvChartType(0), qvChartSubType(0));
    // The plot area the series go into is built with the chart.
    chart->CreateColumnChart();
    // A chart without a LEGEND record shows none. A docked legend stands where the record docks
    // it (0 bottom, 1 the top right corner, 2 top, 3 right, 4 left); one placed by hand stands
    // at the side of the chart its rectangle lies nearest: in a band across the foot or head,
    // at the left, in the corner or at the right; an unknown dock at the right.
    chart->put_HasLegend(d.hasLegend ? 1 : 0);
    if (d.hasLegend) {
        static constexpr LONG kDocked[] = {QVLegendBottom, QVLegendCorner, QVLegendTop, QVLegendRight, QVLegendLeft};
        const double x = d.legendCentreX, y = d.legendCentreY;
        const bool across = x >= 0.25 && x <= 0.75;
        LONG position = QVLegendRight;
        if (d.legendDock >= 0 && d.legendDock < 5)
            position = kDocked[d.legendDock];
        else if (d.legendDock != 7)
            position = QVLegendRight;
        else if (across && y >= 0.8)
            position = QVLegendBottom;
        else if (across && y <= 0.2)
            position = QVLegendTop;
        else if (x < 0.25)
            position = QVLegendLeft;
        else if (y <= 0.2)
            position = QVLegendCorner;
        chart->put_LegendPosition(position);
    }
    if (d.barGap >= 0)
        chart->put_BarSpacing(d.barGap, d.barOverlap);
    // What the file leaves automatic is scaled as the workbook's program scales it.
    for (auto get : {&IQVChart::get_ValueAxis, &IQVChart::get_CategoryAxis}) {
        IQVChartAxis* scaled = nullptr;
        if (SUCCEEDED((chart->*get)(&scaled)) && scaled) {
            scaled->put_WorkbookScaling(1);
            scaled->Release();
        }
    }
    // Each series' values' number format: the file's, else (General or none) their first cell's.
    std::vector<std::u16string> valueFormats;
    for (const CSImportedSeries& s : d.series)
        valueFormats.push_back(s.valueFormat == u"General" ? std::u16string() : s.valueFormat);
    IQVChartSeriesCollection* all = nullptr;
    if (SUCCEEDED(chart->get_Series(&all)) && all) {
        size_t n = 0;
        for (const CSImportedSeries& s : d.series) {
            std::u16string& valueFormat = valueFormats[n++];
            IQVChartSeries* series = nullptr;
            if (FAILED(all->AppendSeries(&series)) || !series)
                continue;
            const std::pair<int, const std::u16string*> refs[] = {{0, &s.nameRef}, {1, &s.values}, {2, &s.categories},
                                                                  {3, &s.sizes}};
            LONG points = 0;
            bool xValues = false;
            for (const auto& [which, ref] : refs)
                if (IQVDataSource* source = SourceOf(*in.workbook, *sheet, *ref)) {
                    if (which == 1)
                        source->ColumnCount(&points);
                    xValues = xValues || which == 2;
                    // Categories label the axis as their cells show them (dates as dates), as a
                    // name cell names its series; the X values of scatter and bubble charts are
                    // numbers.
                    if (which == 0 || (which == 2 && d.type != 5 && d.type != 7))
                        calcdraw::SetSourceShownTexts(source, true);
                    // An axis format of the file's own shows the categories in it ("Oct-09" for
                    // cells that show "05").
                    if (which == 2 && d.type != 5 && d.type != 7 && !d.categoryFormat.empty())
                        calcdraw::SetSourceTextFormat(source, CategoryNumberFormat(d.categoryFormat));
                    if (which == 1 && valueFormat.empty())
                        valueFormat = calcdraw::SourceFirstFormat(source);
                    series->put_Data(which, source);
                    source->Release();
                }
            // A scatter or bubble series without X values has the points' numbers 1, 2, ... (the
            // chart took the first series' values for every series' X values, and dropped it).
            if ((d.type == 5 || d.type == 7) && !xValues && points > 0)
                if (IQVDataSource* numbers = PointNumbers(points)) {
                    series->put_Data(2, numbers);
                    numbers->Release();
                }
            if (!s.nameText.empty()) {
                BSTR name = SysAllocStringLen(s.nameText.data(), UINT(s.nameText.size()));
                series->put_Name(name);
                SysFreeString(name);
            }
            series->Release();
        }
        all->Release();
    }
    if (d.typeSet)
        chart->InternalChangeType(qvChartType(d.type), qvChartSubType(d.subType));
    // The series' formats once the type has built them.
    if (SUCCEEDED(chart->get_Series(&all)) && all) {
        for (size_t i = 0; i < d.series.size(); ++i) {
            IQVChartSeries* series = SeriesAt(all, i);
            if (!series)
                continue;
            IQVFont* font = nullptr;
            if (d.series[i].font.set && SUCCEEDED(series->get_Font(&font)) && font) {
                ApplyFont(font, d.series[i].font);
                ApplyTextSize(series, d.series[i].font);
                font->Release();
            }
            const CSImportedSeries& one = d.series[i];
            // A series filled automatically takes the workbook's automatic fill colours, the
            // palette's entries 24 to 39 by series (a light blue first); the chart's own first
            // series colour is its palette's second.
            const size_t g = size_t(one.group);
            const int kind = g < d.groups.size() && d.groups[g].typeSet ? d.groups[g].type : d.type;
            const bool filledKind = kind == 0 || kind == 1 || kind == 4 || kind == 7;
            const bool ownFill = one.look.areaSet ||
                                 std::any_of(one.look.fills.begin(), one.look.fills.end(), [](const CSImportedFill& f) { return f.id == 385; });
            if (filledKind && !ownFill && in.palette.size() >= 32) {
                IQVInterior* interior = nullptr;
                if (SUCCEEDED(series->get_Interior(&interior)) && interior) {
                    interior->put_Color(LONG(in.palette[16 + i % 16] & 0xFFFFFF));
                    interior->Release();
                }
            }
            // A scatter series' markers draw with its line's attributes, so its line is the type's.
            ApplyLook(series, one.look, pictureIds, d.type == 5 || d.type == 7);
            for (const auto& [point, colour] : one.pointColours)
                series->put_PointColor(point, LONG(colour));
            // Data labels: the series' own parts, and each point's.
            const bool pointLabels =
                std::any_of(one.pointLabels.begin(), one.pointLabels.end(), [](const auto& p) { return p.second != 0; });
            if (one.labelParts != 0 || pointLabels) {
                const std::u16string& format = valueFormats[i];
                BSTR code = format.empty() ? nullptr : SysAllocStringLen(format.data(), UINT(format.size()));
                series->put_ValueLabels(1, one.labelPosition, code);
                SysFreeString(code);
                series->put_LabelContents(one.labelParts, nullptr);
                for (const auto& [point, parts] : one.pointLabels)
                    series->put_PointLabel(point, parts, nullptr);
                for (const auto& [point, place] : one.pointPlaces)
                    series->put_PointLabelPlace(point, place, 0.0f, 0.0f);
            }
            if (d.series[i].markerStyle >= 0)
                series->put_MarkerStyle(d.series[i].markerStyle, float(d.series[i].markerSize));
            // A group on the secondary axes measures its series on the secondary value axis.
            series->put_AxisGroup(g < d.groups.size() && d.groups[g].secondary ? 2 : 1);
            series->Release();
        }
        all->Release();
    }
    IChartArea* area = nullptr;
    if (SUCCEEDED(chart->get_ChartArea(&area)) && area) {
        ApplyLook(area, d.chartAreaLook, pictureIds);
        IQVFont* font = nullptr;
        if (d.defaultFont.set && SUCCEEDED(area->get_Font(&font)) && font) {
            ApplyFont(font, d.defaultFont);
            ApplyTextSize(area, d.defaultFont);
            font->Release();
        }
        area->Release();
    }
    for (const bool value : {false, true}) {
        IQVChartAxis* axis = nullptr;
        if (SUCCEEDED(value ? chart->get_ValueAxis(&axis) : chart->get_CategoryAxis(&axis)) && axis) {
            ApplyAxisLines(axis, value ? d.valueLines : d.categoryLines);
            axis->Release();
        }
    }
    for (const bool value : {false, true}) {
        const CSImportedFont& f = value ? d.valueAxisFont : d.categoryAxisFont;
        IQVChartAxis* axis = nullptr;
        if ((!f.set && !f.colourSet) || FAILED(value ? chart->get_ValueAxis(&axis) : chart->get_CategoryAxis(&axis)) ||
            !axis)
            continue;
        IQVFont* font = nullptr;
        if (SUCCEEDED(axis->get_Font(&font)) && font) {
            ApplyFont(font, f);
            ApplyTextSize(axis, f);
            font->Release();
        }
        axis->Release();
    }
    for (const bool value : {false, true}) {
        const std::u16string& words = value ? d.valueAxisTitle : d.categoryAxisTitle;
        IQVChartAxis* axis = nullptr;
        if (words.empty() || FAILED(value ? chart->get_ValueAxis(&axis) : chart->get_CategoryAxis(&axis)) || !axis)
            continue;
        BSTR text = SysAllocStringLen(words.data(), UINT(words.size()));
        axis->put_Title(text);
        SysFreeString(text);
        axis->Release();
    }
    float width = 0, height = 0;
    chart->GetWidth(MAP_MODE(0), &width);
    chart->GetHeight(MAP_MODE(0), &height);
    IQVChartTitle* title = nullptr;
    if (d.hasTitle && SUCCEEDED(chart->get_ChartTitle(&title)) && title) {
        // An automatic title names a chart's only series.
        const std::u16string& only = d.series.empty() ? d.title : !d.series[0].nameText.empty() ? d.series[0].nameText : d.series[0].shownName;
        const std::u16string& words = d.autoTitle && d.series.size() == 1 ? only : d.title;
        BSTR text = SysAllocStringLen(words.data(), UINT(words.size()));
        title->put_Text(text);
        SysFreeString(text);
        IQVFont* font = nullptr;
        if (SUCCEEDED(title->get_Font(&font)) && font) {
            ApplyFont(font, d.titleFont);
            ApplyTextSize(title, d.titleFont);
            font->Release();
        }
        ApplyBox(title, d.titlePos, width, height, true);
        ApplyLook(title, d.titleLook, pictureIds);
        title->Release();
    }
    // The value axis's range, a scatter or bubble chart's X range on its category axis, and the
    // secondary value axis's.
    const bool xValues = d.type == 5 || d.type == 7;
    for (const int which : {0, 1, 2}) {
        const bool value = which != 1;
        const CSImportedChart::Scale& v = which == 0 ? d.valueScale : which == 1 ? d.categoryScale : d.secondaryScale;
        IQVChartAxis* axis = nullptr;
        if (!v.set || (which == 1 && !xValues) ||
            FAILED(which == 0   ? chart->get_ValueAxis(&axis)
                   : which == 1 ? chart->get_CategoryAxis(&axis)
                                : chart->get_SecondaryValueAxis(&axis)) ||
            !axis)
            continue;
        if (which == 2)
            axis->put_WorkbookScaling(1);
        // The flags first: a refresh recomputes the values that are still automatic.
        axis->put_MinValueIsAuto(v.automatic[0] ? 1 : 0);
        axis->put_MaxValueIsAuto(v.automatic[1] ? 1 : 0);
        axis->put_MajorUnitIsAuto(v.automatic[2] ? 1 : 0);
        axis->put_MinorUnitIsAuto(v.automatic[3] ? 1 : 0);
        if (!v.automatic[0])
            axis->put_MinValue(v.value[0]);
        if (!v.automatic[1])
            axis->put_MaxValue(v.value[1]);
        if (!v.automatic[2])
            axis->put_MajorUnit(float(v.value[2]));
        if (!v.automatic[3] && value)
            axis->put_MinorUnit(float(v.value[3]));
        axis->Release();
    }
    // The value axes' label formats; a secondary axis only where a group stands on it. An axis
    // without one of its own is linked to its first series' values (not in percent stacking,
    // whose axis runs in percent).
    const bool secondary = std::any_of(d.groups.begin(), d.groups.end(), [](const auto& g) { return g.secondary; });
    auto linked = [&d, &valueFormats](bool primary) {
        for (size_t i = 0; i < d.series.size(); ++i) {
            const CSImportedSeries& one = d.series[i];
            const size_t g = size_t(one.group);
            const bool onSecondary = g < d.groups.size() && d.groups[g].secondary;
            const int subType = g < d.groups.size() && d.groups[g].typeSet ? d.groups[g].subType : d.subType;
            if (onSecondary != primary)
                return subType % 3 == 2 ? std::u16string() : valueFormats[i];
        }
        return std::u16string();
    };
    for (const bool primary : {true, false}) {
        const std::u16string own = primary ? d.valueFormat : d.secondaryFormat;
        const std::u16string format = own.empty() && !d.series.empty() ? linked(primary) : own;
        IQVChartAxis* axis = nullptr;
        if (format.empty() || (!primary && !secondary) ||
            FAILED(primary ? chart->get_ValueAxis(&axis) : chart->get_SecondaryValueAxis(&axis)) || !axis)
            continue;
        BSTR code = SysAllocStringLen(format.data(), UINT(format.size()));
        axis->put_NumberFormat(code);
        SysFreeString(code);
        axis->Release();
    }
    IQVChartLegend* legend = nullptr;
    if (d.hasLegend && SUCCEEDED(chart->get_ChartLegend(&legend)) && legend) {
        IQVFont* font = nullptr;
        if (SUCCEEDED(legend->get_Font(&font)) && font) {
            ApplyFont(font, d.legendFont);
            ApplyTextSize(legend, d.legendFont);
            font->Release();
        }
        ApplyBox(legend, d.legendPos, width, height, false);
        ApplyLook(legend, d.legendLook, pictureIds);
        legend->Release();
    }
    IQVPlotArea* plot = nullptr;
    if (SUCCEEDED(chart->get_PlotArea(&plot)) && plot) {
        ApplyBox(plot, d.plotPos, width, height, false);
        IQVFont* font = nullptr;
        if (d.plotFont.set && SUCCEEDED(plot->get_Font(&font)) && font) {
            ApplyFont(font, d.plotFont);
            ApplyTextSize(plot, d.plotFont);
            font->Release();
        }
        ApplyLook(plot, d.plotLook, pictureIds);
        // A chart with axes but no PLOTAREA record has no plot-area frame: neither fill nor
        // border (the chart's own grey plot showed). The plot of a 3-D chart stands for its
        // walls, which take the format the category axis's walls line gives, where it is not
        // automatic.
        const CSImportedLook& walls = d.categoryLines.walls;
        if (!d.hasPlotArea && (d.categoryLines.seen || d.valueLines.seen) && (!d.threeD || walls.areaSet))
            if (IAttributeSet* set = AttributesOf(plot)) {
                const bool filled = d.threeD && walls.areaPattern != 0;
                set->SetAttribute(kAttrFilled, filled ? 1 : 0);
                if (filled)
                    set->SetAttribute(kAttrFillColor, LONG_PTR(walls.areaFore));
                if (d.threeD && walls.lineSet)
                    SetLine(set, walls, false);
                else
                    set->SetAttribute(kAttrLineDrawn, 0);
                set->Release();
            }
        plot->Release();
    }
    chart->put_LockUpdates(0);
    // The series of a later group of another category kind (a line over columns) take their
    // own kind once the chart is laid out; bars run across and share no axes with the others.
    auto categories = [](int t) { return t == 0 || t == 1 || t == 2 || t == 4; };
    if (categories(d.type) && SUCCEEDED(chart->get_Series(&all)) && all) {
        for (size_t i = 0; i < d.series.size(); ++i) {
            const size_t g = size_t(d.series[i].group);
            if (g >= d.groups.size() || !d.groups[g].typeSet)
                continue;
            const CSImportedChart::Group& own = d.groups[g];
            if ((own.type == d.type && own.subType == d.subType) || !categories(own.type) ||
                (own.type == 1) != (d.type == 1))
                continue;
            IQVChartSeries* series = SeriesAt(all, i);
            if (!series)
                continue;
            series->put_ChartSubType(own.subType);
            series->put_ChartType(own.type);
            series->Release();
        }
        all->Release();
    }
    // A line or scatter series without a line format of its own draws in the automatic line
    // colours, the palette's entries 32 to 39 by series (navy first); the chart's own palette is
    // the workbooks' fill colours (the first a light blue). Given once the chart is laid out: a
    // scatter chart's layout gave its series their colours again.
    // A series' own line colour is given again too, for the same reason (a scatter series drew
    // in the chart's palette whatever its file's line).
    if (SUCCEEDED(chart->get_Series(&all)) && all) {
        for (size_t i = 0; i < d.series.size(); ++i) {
            const size_t g = size_t(d.series[i].group);
            const int kind = g < d.groups.size() && d.groups[g].typeSet ? d.groups[g].type : d.type;
            const CSImportedLook& look = d.series[i].look;
            const bool own = look.lineSet && look.lineStyle != kNoLine;
            const bool automatic = !look.lineSet && in.palette.size() >= 32;
            IQVChartSeries* series = (!own && !automatic) || (kind != 2 && kind != 5) ? nullptr : SeriesAt(all, i);
            IQVBorder* border = nullptr;
            if (series && SUCCEEDED(series->get_Border(&border)) && border) {
                border->put_Color(LONG(own ? look.lineColor : in.palette[24 + i % 8] & 0xFFFFFF));
                border->Release();
            }
            if (series)
                series->Release();
        }
        all->Release();
    }
    // The chart draws a series' markers with its line and fills them with its area, so a series
    // that draws no line between its points (a scatter series of markers only, or one whose
    // line format draws none) shows its own markers' border colour, at the 0.75 pt of a marker's
    // outline, and their inside's colour; they drew in the series' automatic colour, ringed
    // with its 2.25 pt line round the black of its area format (which a line's series has only
    // for its legend key). A series with a line keeps the line's. Given once the chart is laid
    // out, as above.
    if (SUCCEEDED(chart->get_Series(&all)) && all) {
        for (size_t i = 0; i < d.series.size(); ++i) {
            const CSImportedSeries& one = d.series[i];
            const size_t g = size_t(one.group);
            const bool grouped = g < d.groups.size() && d.groups[g].typeSet;
            const int kind = grouped ? d.groups[g].type : d.type;
            const int subType = grouped ? d.groups[g].subType : d.subType;
            const bool noLine = (one.look.lineSet && one.look.lineStyle == kNoLine) || (kind == 5 && subType == 0);
            IQVChartSeries* series = one.markerColours && noLine && (kind == 2 || kind == 5) ? SeriesAt(all, i) : nullptr;
            if (!series)
                continue;
            if (IAttributeSet* set = AttributesOf(series)) {
                set->SetAttribute(kAttrLineDrawn, one.markerBorderShown ? 1 : 0);
                if (one.markerBorderShown) {
                    set->SetAttribute(kAttrLineColor, LONG_PTR(one.markerBorder));
                    set->SetAttribute(kAttrLineWidth, LONG_PTR(std::bit_cast<int32_t>(0.75f)));
                }
                set->SetAttribute(kAttrFilled, one.markerInsideShown ? 1 : 0);
                if (one.markerInsideShown)
                    set->SetAttribute(kAttrFillColor, LONG_PTR(one.markerInside));
                set->Release();
            }
            series->Release();
        }
        all->Release();
    }
    // The imported chart counts as saved: only a later change makes it dirty.
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
        persist->Save(nullptr, TRUE);
        persist->Release();
    }
    chart->Release();
}

} // namespace

bool ReadChartSubstream(biff::RecordWalker& walker, const CSChartImportInput& in, CSImportedChart& out)
{
    ReadState state(in, out);
    biff::Record rec;
    int depth = 1;
    bool ended = false;
    while (!ended && walker.Next(rec)) {
        if (rec.id == biff::kEof && --depth == 0) {
            ended = true;
        } else if (rec.id == biff::kBof) {
            ++depth;
        } else if (depth == 1) {
            Record(state, rec, walker);
        }
    }
    state.EndPoint();
    // Error bars and trendlines are drawn by no series of their own.
    std::erase_if(out.series, [](const CSImportedSeries& one) { return one.auxiliary; });
    return ended;
}

bool SkipChartSubstream(biff::RecordWalker& walker)
{
    biff::Record rec;
    int depth = 1;
    while (walker.Next(rec))
        if ((depth += rec.id == biff::kBof ? 1 : rec.id == biff::kEof ? -1 : 0) == 0)
            return true;
    return false;
}

bool ImportChart(biff::RecordWalker& walker, const CSChartImportInput& in, std::vector<CSReadChart>* later)
{
    if (!in.biff8)
        return SkipChartSubstream(walker);
    CSImportedChart chart;
    const bool ended = ReadChartSubstream(walker, in, chart);
    if (Observer())
        Observer()(chart);
    if (ended && later)
        later->push_back({in, std::move(chart)});
    else if (ended)
        Apply(in, chart);
    return ended;
}

void PlaceCharts(std::vector<CSReadChart>& charts)
{
    for (const CSReadChart& c : charts)
        Apply(c.in, c.chart);
    charts.clear();
}

void SetImportObserverForTesting(std::function<void(const CSImportedChart&)> observer) { Observer() = std::move(observer); }

} // namespace chartimport
