#include "shared/dgxio/chart/ChartBridge.h"
#include "shared/dgxio/chart/ChartBridgeInternal.h"

#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WString.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/color/Scheme.h"
#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/PropsBase.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace dgxio {

using namespace chartbridge;

namespace {

// The chart texts' angle attribute: degrees counter-clockwise in 16.16 fixed point.
constexpr LONG kTextAngle = 395;

// Plot-area chart kinds, in the order of the plot area's choice.
enum PlotKind : std::uint32_t {
    kArea, kArea3D, kLine, kLine3D, kStock, kRadar, kScatter, kPie, kPie3D, kDoughnut, kBar, kBar3D, kOfPie,
    kSurface, kSurface3D, kBubble
};

// Literal points are capped: a count past this is a damaged or hostile part.
constexpr std::uint32_t kMaxPoints = 1048576;
// Orders past this are no series of a real chart.
constexpr std::uint32_t kMaxSeries = 4096;

// A number format's text for a date serial when the format shows a date (day, month or year
// fields in its first section and no digit placeholders); none otherwise. Serials count days
// from 1899-12-30 (the 1900 system, its day 60 being the 29th of February 1900 it counts) or
// from 1904-01-01; month and day names are English, as the parts' own "mmm" fields are.
std::optional<std::u16string> DateText(double serial, std::u16string_view code, bool date1904)
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465)
        return std::nullopt;
    // The first section, its tokens: a field run (letter and count) or literal text.
    struct Token {
        char16_t field = 0;
        int count = 0;
        std::u16string text;
    };
    std::vector<Token> tokens;
    bool date = false;
    for (std::size_t i = 0; i < code.size() && code[i] != u';';) {
        const char16_t c = code[i];
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        if (c == u'"') {
            const std::size_t end = code.find(u'"', i + 1);
            tokens.push_back({0, 0, std::u16string(code.substr(i + 1, (end == code.npos ? code.size() : end) - i - 1))});
            i = end == code.npos ? code.size() : end + 1;
        } else if (c == u'\\' && i + 1 < code.size()) {
            tokens.push_back({0, 0, std::u16string(1, code[i + 1])});
            i += 2;
        } else if (c == u'[') {
            const std::size_t end = code.find(u']', i);
            i = end == code.npos ? code.size() : end + 1;
        } else if (c == u'_' || c == u'*') {
            if (c == u'_')
                tokens.push_back({0, 0, u" "});
            i += 2;
        } else if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's') {
            std::size_t n = 0;
            while (i + n < code.size() && (code[i + n] == c || code[i + n] == lower || code[i + n] == char16_t(lower - 32)))
                ++n;
            tokens.push_back({lower, int(n), {}});
            date = date || lower == u'd' || lower == u'y';
            i += n;
        } else if (c == u'0' || c == u'#' || c == u'?' || c == u'@' || lower == u'e' || lower == u'a') {
            return std::nullopt; // digits, text or a 12-hour clock: not a date of ours
        } else {
            tokens.push_back({0, 0, std::u16string(1, c)});
            ++i;
        }
    }
    // "m" after an hour or before seconds is minutes.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].field != u'm' || tokens[k].count > 2)
            continue;
        auto near = [&](std::size_t from, int step, char16_t want) {
            for (std::size_t j = from; j < tokens.size(); j += std::size_t(step))
                if (tokens[j].field)
                    return tokens[j].field == want;
            return false;
        };
        if ((k > 0 && near(k - 1, -1, u'h')) || near(k + 1, 1, u's'))
            tokens[k].field = u'n';
        else
            date = true;
    }
    if (!date)
        return std::nullopt;
    // Days since 1970-01-01, then the civil date.
    double whole = std::floor(serial);
    const double fraction = serial - whole;
    long long z = date1904 ? (long long)whole - 24107                     // 1904-01-01
                           : (long long)whole - 25569 + (whole < 61 ? 1 : 0); // 1899-12-30, a day less before March 1900
    const bool leapDay = !date1904 && whole == 60;
    const long long weekday = ((z % 7) + 11) % 7; // 1970-01-01 was a Thursday
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    unsigned day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    long long year = (long long)yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (leapDay) {
        year = 1900;
        month = 2;
        day = 29;
    }
    const long long seconds = std::llround(fraction * 86400);
    const long long hour = seconds / 3600 % 24, minute = seconds / 60 % 60, second = seconds % 60;
    std::string out;
    auto number = [&](long long v, int width) {
        std::string t = std::to_string(v);
        if (int(t.size()) < width)
            t.insert(0, std::size_t(width) - t.size(), '0');
        out += t;
    };
    std::u16string text;
    for (const Token& t : tokens) {
        switch (t.field) {
        case u'd':
            if (t.count <= 2)
                number(day, t.count);
            else
                out += t.count == 3 ? std::string(days[weekday], 3) : days[weekday];
            break;
        case u'm':
            if (t.count <= 2)
                number(month, t.count);
            else
                out += t.count == 3 ? std::string(months[month - 1], 3)
                                    : t.count == 5 ? std::string(months[month - 1], 1) : months[month - 1];
            break;
        case u'y': number(t.count <= 2 ? year % 100 : year, t.count <= 2 ? 2 : 4); break;
        case u'h': number(hour, std::min(t.count, 2)); break;
        case u'n': number(minute, std::min(t.count, 2)); break;
        case u's': number(second, std::min(t.count, 2)); break;
        default:
            text += std::u16string(out.begin(), out.end()) + t.text;
            out.clear();
            continue;
        }
    }
    text += std::u16string(out.begin(), out.end());
    return text;
}

std::u16string TextOf(const xmlbind::impl::A_string_element* e)
{
    if (!e)
        return {};
    const xmlbind::opt_string v = e->get_value();
    return v.has() ? v.value : std::u16string();
}

// A rich text's runs, its paragraphs one a line.
std::u16string RichTextOf(const dml::C_CT_TextBody* rich)
{
    std::u16string text;
    for (std::uint32_t p = 0; rich && p < rich->p_count(); ++p) {
        if (p)
            text += u'\n';
        const dml::C_CT_TextParagraph* para = rich->p_at(p);
        for (std::uint32_t r = 0; para && r < para->count(); ++r)
            if (const dml::C_CT_RegularTextRun* run = para->r_at(r))
                text += TextOf(run->get_t());
    }
    return text;
}

// The grouping subtype of line and area charts.
LONG GroupingSubtype(const ch::C_CT_Grouping* g)
{
    if (!g)
        return 0;
    const std::uint32_t v = g->get_val().has() ? g->get_val().value : ch::C_CT_Grouping::val_default().value;
    return v == lit::groupStacked ? 1 : v == lit::groupPercent ? 2 : 0;
}

LONG BarGroupingSubtype(const ch::C_CT_BarGrouping* g)
{
    if (!g)
        return 0;
    const std::uint32_t v = g->get_val().has() ? g->get_val().value : ch::C_CT_BarGrouping::val_default().value;
    return v == lit::barStacked ? 1 : v == lit::barPercent ? 2 : 0;
}

template <class Chart>
LONG BarType(const Chart* c)
{
    const ch::C_CT_BarDir* dir = c->get_barDir();
    const bool bar = dir && (dir->get_val().has() ? dir->get_val().value : ch::C_CT_BarDir::val_default().value) ==
                                lit::barDirBar;
    return bar ? qvBar : qvColumn;
}

LONG ShapeSubtype(const ch::C_CT_Shape* s)
{
    if (!s)
        return 0;
    switch (s->get_val().has() ? s->get_val().value : ch::C_CT_Shape::val_default().value) {
    case lit::shapeBox: return 3;
    case lit::shapeCylinder: return 6;
    case lit::shapeCone:
    case lit::shapeConeToMax: return 9;
    case lit::shapePyramid:
    case lit::shapePyramidToMax: return 12;
    default: return 0;
    }
}

} // namespace

// Number points into an array of ptCount values (others stay empty).
// dates: number points whose format (the cache's, or a point's own) shows a date become its
// text, as category labels show them.
IQVDataSource* COOXMLChart::Context::FromNumData(const ch::C_CT_NumData* data, bool dates)
{
    if (!data)
        return nullptr;
    const std::u16string code = TextOf(data->get_formatCode());
    std::vector<VARIANT> values(PointCount(data->get_ptCount()));
    for (VARIANT& v : values)
        VariantInit(&v);
    for (std::uint32_t i = 0; i < data->pt_count(); ++i) {
        const ch::C_CT_NumVal* pt = data->pt_at(i);
        if (!pt || !pt->get_idx().has() || pt->get_idx().value >= values.size())
            continue;
        const std::u16string text = TextOf(pt->get_v());
        char16_t* end = nullptr;
        const double number = _wcstod_l(text.c_str(), &end, bridge.m_numbers);
        if (end == text.c_str())
            continue;
        VARIANT& v = values[pt->get_idx().value];
        const xmlbind::opt_string own = pt->get_formatCode();
        const std::u16string_view format = own.has() ? std::u16string_view(own.value)
                                           : !categoryCode.empty() ? std::u16string_view(categoryCode)
                                                                   : std::u16string_view(code);
        if (const auto text = dates ? DateText(number, format, Date1904()) : std::nullopt) {
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocStringLen(text->data(), UINT(text->size()));
            continue;
        }
        v.vt = VT_R8;
        v.dblVal = number;
    }
    return Hand(values);
}

template <class Axis>
void COOXMLChart::Context::ReadCategoryFormat(const Axis* e)
{
    const ch::C_CT_NumFmt* f = e ? e->get_numFmt() : nullptr;
    if (f && f->get_sourceLinked().has() && !f->get_sourceLinked().value && f->get_formatCode().has())
        categoryCode = f->get_formatCode().value;
}

bool COOXMLChart::Context::Date1904() const
{
    const ch::C_CT_Boolean* b = bridge.m_space ? bridge.m_space->get_date1904() : nullptr;
    return b && (b->get_val().has() ? b->get_val().value : ch::C_CT_Boolean::val_default().value);
}

IQVDataSource* COOXMLChart::Context::FromStrData(const ch::C_CT_StrData* data)
{
    if (!data)
        return nullptr;
    std::vector<VARIANT> values(PointCount(data->get_ptCount()));
    for (VARIANT& v : values)
        VariantInit(&v);
    for (std::uint32_t i = 0; i < data->pt_count(); ++i) {
        const ch::C_CT_StrVal* pt = data->pt_at(i);
        if (!pt || !pt->get_idx().has() || pt->get_idx().value >= values.size())
            continue;
        const std::u16string text = TextOf(pt->get_v());
        VARIANT& v = values[pt->get_idx().value];
        VariantClear(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    }
    return Hand(values);
}

std::uint32_t COOXMLChart::Context::PointCount(const ch::C_CT_UnsignedInt* count)
{
    const std::uint32_t n = count && count->get_val().has() ? count->get_val().value : 0;
    return n > kMaxPoints ? kMaxPoints : n;
}

IQVDataSource* COOXMLChart::Context::Hand(std::vector<VARIANT>& values)
{
    IQVDataSource* source = bridge.data_from_values(values);
    for (VARIANT& v : values)
        VariantClear(&v);
    return source;
}

// A formula is offered to the host first; its answer wins over the cache.
IQVDataSource* COOXMLChart::Context::FromFormula(const xmlbind::impl::A_string_element* f)
{
    const std::u16string text = TextOf(f);
    return text.empty() ? nullptr : bridge.data_from_text(0, text);
}

IQVDataSource* COOXMLChart::Context::FromNumRef(const ch::C_CT_NumRef* ref, bool dates)
{
    if (!ref)
        return nullptr;
    if (IQVDataSource* s = FromFormula(ref->get_f()))
        return s;
    return FromNumData(ref->get_numCache(), dates);
}

IQVDataSource* COOXMLChart::Context::FromStrRef(const ch::C_CT_StrRef* ref)
{
    if (!ref)
        return nullptr;
    if (IQVDataSource* s = FromFormula(ref->get_f()))
        return s;
    return FromStrData(ref->get_strCache());
}

IQVDataSource* COOXMLChart::Context::From(const ch::C_CT_SerTx* tx)
{
    if (!tx)
        return nullptr;
    if (const ch::C_CT_StrRef* ref = tx->get_strRef())
        return FromStrRef(ref);
    const std::u16string text = TextOf(tx->get_v());
    return text.empty() ? nullptr : bridge.data_from_text(1, text);
}

IQVDataSource* COOXMLChart::Context::From(const ch::C_CT_AxDataSource* ax)
{
    if (!ax)
        return nullptr;
    if (ax->get_numRef())
        return FromNumRef(ax->get_numRef(), true);
    if (ax->get_numLit())
        return FromNumData(ax->get_numLit(), true);
    if (ax->get_strRef())
        return FromStrRef(ax->get_strRef());
    if (ax->get_strLit())
        return FromStrData(ax->get_strLit());
    if (const ch::C_CT_MultiLvlStrRef* ref = ax->get_multiLvlStrRef())
        return FromLevels(ref);
    return nullptr;
}

// Categories of several levels: the chart labels one level, the innermost (the cache's first,
// the one beside the axis). A reference without its cache is offered to the host.
IQVDataSource* COOXMLChart::Context::FromLevels(const ch::C_CT_MultiLvlStrRef* ref)
{
    const ch::C_CT_MultiLvlStrData* cache = ref->get_multiLvlStrCache();
    const ch::C_CT_Lvl* leaf = cache && cache->lvl_count() ? cache->lvl_at(0) : nullptr;
    if (!leaf)
        return FromFormula(ref->get_f());
    std::vector<VARIANT> values(PointCount(cache->get_ptCount()));
    for (VARIANT& v : values)
        VariantInit(&v);
    for (std::uint32_t i = 0; i < leaf->pt_count(); ++i) {
        const ch::C_CT_StrVal* pt = leaf->pt_at(i);
        if (!pt || !pt->get_idx().has() || pt->get_idx().value >= values.size())
            continue;
        const std::u16string text = TextOf(pt->get_v());
        VARIANT& v = values[pt->get_idx().value];
        VariantClear(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    }
    return Hand(values);
}

// X values given as text place their points at 1, 2, 3 ... as the text's points are counted.
// Numbers stay numbers whatever their format: a date's serial is where its point stands (as
// dates' texts every point stood at 0).
IQVDataSource* COOXMLChart::Context::XValuesFrom(const ch::C_CT_AxDataSource* ax)
{
    if (ax && ax->get_numRef())
        return FromNumRef(ax->get_numRef(), false);
    if (ax && ax->get_numLit())
        return FromNumData(ax->get_numLit(), false);
    const ch::C_CT_StrData* text = !ax ? nullptr : ax->get_strRef() ? ax->get_strRef()->get_strCache() : ax->get_strLit();
    if (!text)
        return From(ax);
    std::vector<VARIANT> values(PointCount(text->get_ptCount()));
    for (size_t i = 0; i < values.size(); ++i) {
        VariantInit(&values[i]);
        values[i].vt = VT_R8;
        values[i].dblVal = double(i + 1);
    }
    return Hand(values);
}

IQVDataSource* COOXMLChart::Context::From(const ch::C_CT_NumDataSource* num)
{
    if (!num)
        return nullptr;
    if (num->get_numRef())
        return FromNumRef(num->get_numRef());
    return FromNumData(num->get_numLit());
}

// The number format of a series' values, which labels linked to the source show them in: the
// host's cells' own where it holds them, else the format the part's cache or literals carry.
// Empty for General.
template <class Source>
std::u16string COOXMLChart::Context::SourceFormat(const Source* num)
{
    if (!num)
        return {};
    const ch::C_CT_NumData* data = num->get_numLit();
    std::u16string code;
    if (const ch::C_CT_NumRef* ref = num->get_numRef()) {
        data = ref->get_numCache();
        if (const std::u16string f = TextOf(ref->get_f()); !f.empty())
            code = bridge.source_format(f);
    }
    if (code.empty() && data)
        code = TextOf(data->get_formatCode());
    return code == u"General" ? std::u16string() : code;
}

// An axis linked to its source (or giving no format) labels its values in the source's format,
// else in the code the axis gives with the link; one of its own came with ReadScale.
void COOXMLChart::Context::LinkSourceFormat(IQVChartAxis* axis, const ch::C_CT_NumFmt* f, const std::u16string& source)
{
    if (!axis || (f && f->get_formatCode().has() && !(f->get_sourceLinked().has() && f->get_sourceLinked().value)))
        return;
    std::u16string code = source;
    if (code.empty() && f && f->get_formatCode().has() && f->get_formatCode().value != u"General")
        code = f->get_formatCode().value;
    if (code.empty())
        return;
    BSTR b = SysAllocStringLen(code.data(), UINT(code.size()));
    axis->put_NumberFormat(b);
    SysFreeString(b);
}

// The attribute set of a chart part, counted; null when the part offers none.
IAttributeSet* COOXMLChart::Context::AttributesOf(IUnknown* part)
{
    Ref<IQVAttrSupport> support;
    Ref<IUnknown> unknown;
    IAttributeSet* set = nullptr;
    if (!part || FAILED(part->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(support.put()))) ||
        !support || FAILED(support->GetAttributtes(unknown.put())) || !unknown ||
        FAILED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))))
        return nullptr;
    return set;
}

void COOXMLChart::Context::Later(IQVChartSeries* series, const dml::C_CT_ShapeProperties* sp, const ch::C_CT_Marker* marker)
{
    series->AddRef();
    members.push_back({series, elementType, elementSubtype, sp, elementSecondary, marker});
}

COOXMLChart::Context::~Context()
{
    for (const Member& m : members)
        m.series->Release();
}

void COOXMLChart::Context::PutData(IQVChartSeries* series, int which, IQVDataSource* source)
{
    if (!source)
        return;
    series->put_Data(which, source);
    source->Release();
}

// The series of the chart at the element's order. A new chart holds no series: an order past
// the series there appends one (with the next palette colour) instead of dropping the data.
IQVChartSeries* COOXMLChart::Context::SeriesAt(const ch::C_CT_UnsignedInt* order)
{
    Ref<IQVChartSeriesCollection> all;
    if (FAILED(bridge.m_chart->get_Series(all.put())) || !all)
        return nullptr;
    const std::uint32_t index = order && order->get_val().has() ? order->get_val().value : 0;
    LONG count = 0;
    all->get_Count(&count);
    IQVChartSeries* series = nullptr;
    if (count >= 0 && index < std::uint32_t(count)) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = LONG(index);
        if (FAILED(all->get_Item(v, &series)))
            return nullptr;
    } else if (count < LONG(kMaxSeries) && FAILED(all->AppendSeries(&series))) {
        return nullptr;
    }
    return series;
}

// The first item of a data-label group's kind: the group's items are one list, each getter
// answers for an item of its kind.
template <class Labels, class Get>
auto COOXMLChart::Context::FirstOf(const Labels* labels, Get get) -> decltype((labels->*get)(0))
{
    for (std::uint32_t i = 0; labels && i < labels->count(); ++i)
        if (auto* item = (labels->*get)(i))
            return item;
    return nullptr;
}

bool COOXMLChart::Context::Flag(const ch::C_CT_Boolean* b)
{
    return b && (b->get_val().has() ? b->get_val().value : ch::C_CT_Boolean::val_default().value);
}

// What a label group or one label shows, as the chart's label bits (0 when deleted).
template <class Labels>
LONG COOXMLChart::Context::LabelParts(const Labels* labels)
{
    if (Flag(FirstOf(labels, &Labels::template delete__at<>)))
        return 0;
    return (Flag(FirstOf(labels, &Labels::template showVal_at<>)) ? 1 : 0) |
           (Flag(FirstOf(labels, &Labels::template showCatName_at<>)) ? 2 : 0) |
           (Flag(FirstOf(labels, &Labels::template showSerName_at<>)) ? 4 : 0) |
           (Flag(FirstOf(labels, &Labels::template showPercent_at<>)) ? 8 : 0);
}

// The file's positions (bestFit, b, ctr, inBase, inEnd, l, outEnd, r, t) as the chart's.
LONG COOXMLChart::Context::LabelPosition(const ch::C_CT_DLblPos* pos)
{
    static constexpr LONG kPositions[] = {0, 0, 6, 1, 3, 2, 7, 4, 8, 5};
    const std::uint32_t p = pos && pos->get_val().has() ? pos->get_val().value : 0;
    return p < std::size(kPositions) ? kPositions[p] : 0;
}

// Data labels: the series' own, else its chart-type element's (shared): what they show, where,
// in which number format (their own, or linked: the values' source format), and each point's
// own label (its parts or its own text).
void COOXMLChart::Context::ReadValueLabels(IQVChartSeries* series, const ch::C_CT_DLbls* own, const ch::C_CT_DLbls* shared,
                            const std::u16string& linked)
{
    const ch::C_CT_DLbls* labels = own ? own : shared;
    if (!labels)
        return;
    const LONG parts = LabelParts(labels);
    bool points = false;
    for (std::uint32_t i = 0; own && i < own->dLbl_count(); ++i)
        if (const ch::C_CT_DLbl* one = own->dLbl_at(i); one && one->get_idx() && one->get_idx()->get_val().has()) {
            const LONG index = LONG(std::min<std::uint32_t>(one->get_idx()->get_val().value, 1000000));
            std::u16string text;
            TextLook look = LookOf(FirstOf(one, &ch::C_CT_DLbl::txPr_at<>));
            if (const ch::C_CT_Tx* tx = FirstOf(one, &ch::C_CT_DLbl::tx_at<>)) {
                text = RichTextOf(tx->get_rich());
                const TextLook rich = LookOf(tx->get_rich());
                look.size = look.size ? look.size : rich.size;
                look.bold = look.bold >= 0 ? look.bold : rich.bold;
            }
            if (look.size || look.bold >= 0)
                series->put_PointLabelFont(index, look.size, look.bold);
            const LONG mine = LabelParts(one);
            BSTR b = text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
            series->put_PointLabel(index, mine, b);
            SysFreeString(b);
            points = points || mine != 0 || !text.empty();
            // Its own position, and its move from there in shares of the chart's size.
            const ch::C_CT_DLblPos* own = FirstOf(one, &ch::C_CT_DLbl::dLblPos_at<>);
            const ch::C_CT_Layout* layout = FirstOf(one, &ch::C_CT_DLbl::layout_at<>);
            const ch::C_CT_ManualLayout* manual = layout ? layout->get_manualLayout() : nullptr;
            auto share = [](const ch::C_CT_LayoutMode* mode, const ch::C_CT_Double* d) {
                constexpr std::uint32_t kEdge = 1;
                const bool edge = mode && mode->get_val().has() && mode->get_val().value == kEdge;
                return d && !edge && d->get_val().has() && std::isfinite(d->get_val().value) ? float(d->get_val().value) : 0.0f;
            };
            const float dx = manual ? share(manual->get_xMode(), manual->get_x()) : 0.0f;
            const float dy = manual ? share(manual->get_yMode(), manual->get_y()) : 0.0f;
            if (own || dx != 0 || dy != 0)
                series->put_PointLabelPlace(index, own ? LabelPosition(own) : -1, dx, dy);
        }
    if (parts == 0 && !points)
        return;
    const LONG position = LabelPosition(FirstOf(labels, &ch::C_CT_DLbls::dLblPos_at<>));
    // Labels without a format of their own are linked to their source, as are those that say so.
    std::u16string code = linked;
    if (const ch::C_CT_NumFmt* f = FirstOf(labels, &ch::C_CT_DLbls::numFmt_at<>);
        f && f->get_formatCode().has() && !(f->get_sourceLinked().has() && f->get_sourceLinked().value))
        code = f->get_formatCode().value;
    BSTR b = code.empty() ? nullptr : SysAllocStringLen(code.data(), UINT(code.size()));
    series->put_ValueLabels(1, position, b);
    SysFreeString(b);
    std::u16string separator;
    if (const xmlbind::impl::A_string_element* s = FirstOf(labels, &ch::C_CT_DLbls::separator_at))
        separator = TextOf(s);
    BSTR sep = separator.empty() ? nullptr : SysAllocStringLen(separator.data(), UINT(separator.size()));
    series->put_LabelContents(parts, sep);
    SysFreeString(sep);
}

template <class Ser>
void COOXMLChart::Context::ReadCategorySeries(const Ser* ser, const ch::C_CT_DLbls* shared)
{
    Ref<IQVChartSeries> series;
    series.p = SeriesAt(ser->get_order());
    if (!series)
        return;
    PutData(series.p, 0, From(ser->get_tx()));
    PutData(series.p, 2, From(ser->get_cat()));
    PutData(series.p, 1, From(ser->get_val()));
    NoteGaps(ser->get_val());
    if constexpr (requires { ser->get_marker(); })
        Later(series.p, ser->get_spPr(), ser->get_marker());
    else
        Later(series.p, ser->get_spPr());
    if constexpr (requires { ser->get_dLbls(); })
        ReadValueLabels(series.p, ser->get_dLbls(), shared, SourceFormat(ser->get_val()));
}

template <class Ser>
void COOXMLChart::Context::ReadXySeries(const Ser* ser, bool sizes, const ch::C_CT_DLbls* shared)
{
    Ref<IQVChartSeries> series;
    series.p = SeriesAt(ser->get_order());
    if (!series)
        return;
    PutData(series.p, 0, From(ser->get_tx()));
    PutData(series.p, 2, XValuesFrom(ser->get_xVal()));
    if (xValuesCode.empty())
        xValuesCode = SourceFormat(ser->get_xVal());
    PutData(series.p, 1, From(ser->get_yVal()));
    NoteGaps(ser->get_yVal());
    if constexpr (requires { ser->get_bubbleSize(); })
        if (sizes)
            PutData(series.p, 3, From(ser->get_bubbleSize()));
    if constexpr (requires { ser->get_marker(); })
        Later(series.p, ser->get_spPr(), ser->get_marker());
    else
        Later(series.p, ser->get_spPr());
    ReadValueLabels(series.p, ser->get_dLbls(), shared, SourceFormat(ser->get_yVal()));
}

template <class Chart>
void COOXMLChart::Context::ReadCategoryChart(const Chart* c)
{
    const ch::C_CT_DLbls* shared = nullptr;
    if constexpr (requires { c->get_dLbls(); })
        shared = c->get_dLbls();
    for (std::uint32_t i = 0; i < c->ser_count(); ++i)
        if (const auto* ser = c->ser_at(i))
            ReadCategorySeries(ser, shared);
    for (std::uint32_t i = 0; i < c->ser_count(); ++i)
        if (const auto* ser = c->ser_at(i); ser && ReadCategoryGroups(ser->get_cat()))
            break;
    // Where the slices start, for every series of the element.
    if constexpr (requires { c->get_firstSliceAng(); })
        if (const ch::C_CT_FirstSliceAng* angle = c->get_firstSliceAng(); angle && angle->get_val().has())
            for (std::uint32_t i = 0; i < c->ser_count(); ++i)
                if (const auto* ser = c->ser_at(i)) {
                    Ref<IQVChartSeries> series;
                    series.p = SeriesAt(ser->get_order());
                    if (series)
                        series->put_FirstSliceAngle(LONG(angle->get_val().value % 360));
                }
}

// The outer levels of multi-level categories (the cache's levels after the first) label the
// category axis's groups; false when the categories have one level.
bool COOXMLChart::Context::ReadCategoryGroups(const ch::C_CT_AxDataSource* ax)
{
    const ch::C_CT_MultiLvlStrRef* ref = ax ? ax->get_multiLvlStrRef() : nullptr;
    const ch::C_CT_MultiLvlStrData* cache = ref ? ref->get_multiLvlStrCache() : nullptr;
    if (!cache || cache->lvl_count() < 2 || !groupsToRead)
        return false;
    groupsToRead = false;
    Ref<IQVChartAxis> axis;
    if (FAILED(bridge.m_chart->get_CategoryAxis(axis.put())) || !axis)
        return true;
    axis->put_CategoryGroup(0, 0, nullptr);
    for (std::uint32_t level = 1; level < cache->lvl_count() && level <= 8; ++level) {
        const ch::C_CT_Lvl* lvl = cache->lvl_at(level);
        for (std::uint32_t i = 0; lvl && i < lvl->pt_count(); ++i) {
            const ch::C_CT_StrVal* pt = lvl->pt_at(i);
            if (!pt || !pt->get_idx().has())
                continue;
            const std::u16string text = TextOf(pt->get_v());
            BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
            axis->put_CategoryGroup(LONG(level), LONG(std::min<std::uint32_t>(pt->get_idx().value, 1000000)), b);
            SysFreeString(b);
        }
    }
    return true;
}

// Markers only (0), a line only (1) or both (2): the style's, with a line only where the
// series draw one (a series line without fill leaves the markers alone).
LONG COOXMLChart::Context::ScatterSubtype(const ch::C_CT_ScatterChart* c)
{
    const ch::C_CT_ScatterStyle* style = c->get_scatterStyle();
    const std::uint32_t v = style && style->get_val().has() ? style->get_val().value : lit::scatterMarker;
    bool lines = v != lit::scatterMarker;
    // Series that all show no marker draw their lines alone.
    const bool markers = (v == lit::scatterLineMarker || v == lit::scatterMarker || v == lit::scatterSmoothMarker) &&
                         !(lines && NoMarkers(c));
    if (lines && c->ser_count()) {
        bool none = true;
        for (std::uint32_t k = 0; k < c->ser_count() && none; ++k) {
            const ch::C_CT_ScatterSer* ser = c->ser_at(k);
            const dml::C_CT_ShapeProperties* sp = ser ? ser->get_spPr() : nullptr;
            none = sp && sp->get_ln() && sp->get_ln()->get_noFill();
        }
        lines = !none;
    }
    return !lines ? 0 : markers ? 2 : 1;
}

// True when every series of the element shows no marker (symbol none).
template <class Chart>
bool COOXMLChart::Context::NoMarkers(const Chart* c)
{
    constexpr std::uint32_t kSymbolNone = 5;
    for (std::uint32_t k = 0; k < c->ser_count(); ++k) {
        const auto* ser = c->ser_at(k);
        const ch::C_CT_Marker* m = ser ? ser->get_marker() : nullptr;
        const ch::C_CT_MarkerStyle* symbol = m ? m->get_symbol() : nullptr;
        if (!symbol || !symbol->get_val().has() || symbol->get_val().value != kSymbolNone)
            return false;
    }
    return c->ser_count() > 0;
}

template <class Chart>
LONG COOXMLChart::Context::PieSubtype(const Chart* c)
{
    for (std::uint32_t i = 0; i < c->ser_count(); ++i)
        if (const ch::C_CT_PieSer* ser = c->ser_at(i))
            if (const ch::C_CT_UnsignedInt* e = ser->get_explosion(); e && e->get_val().has() && e->get_val().value)
                return 1;
    return 0;
}

// Type and subtype of one chart-type element, then its series; false for kinds the chart
// server has no type of.
bool COOXMLChart::Context::ReadChartElement(const ch::C_CT_PlotArea* plot, std::uint32_t i)
{
    LONG type = 0, subtype = 0;
    switch (plot->kind(i)) {
    case kBar: {
        const auto* c = plot->barChart_at(i);
        type = BarType(c);
        subtype = BarGroupingSubtype(c->get_grouping());
        break;
    }
    case kBar3D: {
        const auto* c = plot->bar3DChart_at(i);
        type = BarType(c);
        subtype = BarGroupingSubtype(c->get_grouping()) + ShapeSubtype(c->get_shape());
        break;
    }
    case kLine: {
        const auto* c = plot->lineChart_at(i);
        type = qvLine;
        subtype = GroupingSubtype(c->get_grouping());
        if (const ch::C_CT_Boolean* m = c->get_marker();
            m && (!m->get_val().has() || m->get_val().value) && subtype != 2 && !NoMarkers(c))
            subtype += 3;
        break;
    }
    case kLine3D:
        type = qvLine;
        subtype = GroupingSubtype(plot->line3DChart_at(i)->get_grouping());
        break;
    case kStock: type = qvLine; break;
    case kArea:
        type = qvArea;
        subtype = GroupingSubtype(plot->areaChart_at(i)->get_grouping());
        break;
    case kArea3D:
        type = qvArea;
        subtype = GroupingSubtype(plot->area3DChart_at(i)->get_grouping());
        break;
    case kPie: type = qvPie; subtype = PieSubtype(plot->pieChart_at(i)); break;
    case kPie3D: type = qvPie; subtype = PieSubtype(plot->pie3DChart_at(i)); break;
    case kOfPie: type = qvPie; subtype = PieSubtype(plot->ofPieChart_at(i)); break;
    case kDoughnut: type = qvDoughnut; subtype = PieSubtype(plot->doughnutChart_at(i)); break;
    case kScatter: type = qvScatter; subtype = ScatterSubtype(plot->scatterChart_at(i)); break;
    case kBubble: type = qvBubble; break;
    case kRadar:
        bridge.note_left_out("its radar chart (the chart draws no radar charts)");
        return false;
    case kSurface:
    case kSurface3D:
        bridge.note_left_out("its surface chart (the chart draws no surface charts)");
        return false;
    default: return false;
    }
    elementType = type;
    elementSubtype = subtype;
    switch (plot->kind(i)) {
    case kBar: ReadCategoryChart(plot->barChart_at(i)); break;
    case kBar3D: ReadCategoryChart(plot->bar3DChart_at(i)); break;
    case kLine: ReadCategoryChart(plot->lineChart_at(i)); break;
    case kLine3D: ReadCategoryChart(plot->line3DChart_at(i)); break;
    case kStock: ReadCategoryChart(plot->stockChart_at(i)); break;
    case kArea: ReadCategoryChart(plot->areaChart_at(i)); break;
    case kArea3D: ReadCategoryChart(plot->area3DChart_at(i)); break;
    case kPie: ReadCategoryChart(plot->pieChart_at(i)); break;
    case kPie3D: ReadCategoryChart(plot->pie3DChart_at(i)); break;
    case kOfPie: ReadCategoryChart(plot->ofPieChart_at(i)); break;
    case kDoughnut: ReadCategoryChart(plot->doughnutChart_at(i)); break;
    case kScatter: {
        const auto* c = plot->scatterChart_at(i);
        for (std::uint32_t k = 0; k < c->ser_count(); ++k)
            if (const auto* ser = c->ser_at(k))
                ReadXySeries(ser, false, c->get_dLbls());
        break;
    }
    case kBubble: {
        const auto* c = plot->bubbleChart_at(i);
        for (std::uint32_t k = 0; k < c->ser_count(); ++k)
            if (const auto* ser = c->ser_at(k))
                ReadXySeries(ser, true, c->get_dLbls());
        break;
    }
    default: break;
    }
    return true;
}

// The gap between categories and the overlap of the bars side by side, as the part gives
// them (its defaults where it is silent).
template <class Chart>
void COOXMLChart::Context::ReadBarSpacing(const Chart* c)
{
    LONG gap = 150, overlap = 0;
    if (const ch::C_CT_GapAmount* g = c->get_gapWidth(); g && g->get_val().has())
        gap = LONG(std::min<std::uint32_t>(g->get_val().value, 500));
    if constexpr (requires { c->get_overlap(); })
        if (const ch::C_CT_Overlap* o = c->get_overlap(); o && o->get_val().has())
            overlap = o->get_val().value;
    bridge.m_chart->put_BarSpacing(gap, overlap);
}

// After every chart-type element's series: the chart takes the first element's type (it builds
// its series table from the series it holds, so the type comes after them); the series of a
// later element of another category kind (a line over columns) then take their own. A type
// change gives series the type's own look, so theirs is put on afterwards.
void COOXMLChart::Context::ApplyTypes(LONG type, LONG subtype)
{
    // The axis group before the layout the type brings.
    for (const Member& m : members)
        m.series->put_AxisGroup(m.secondary ? 2 : 1);
    bridge.m_chart->InternalChangeType(type, subtype);
    for (const Member& m : members) {
        LONG own = m.type, ownSubtype = m.subtype;
        if ((own != type || ownSubtype != subtype) && OnCategories(type) && OnCategories(own) &&
            ((own == qvBar) == (type == qvBar) || (type == qvBar && own == qvLine))) {
            // Bars run across, the others up: the two share no axes, but a line over bars
            // follows their categories up the plot.
            m.series->put_ChartSubType(ownSubtype);
            m.series->put_ChartType(own);
        } else {
            own = type;
            ownSubtype = subtype;
        }
        FormatIn(m.series, m.sp);
        MarkerIn(m.series, m.marker);
        // A part's series line is the line between the points; the chart draws the markers
        // with it, so a series without that line keeps it for its markers (the subtype then
        // draws no line between them).
        // Their outline is the marker's own width, 0.75 pt where its part gives none, as
        // Office draws markers; the series line's width (2.25 pt) drew them hollow.
        if (m.sp && own == qvScatter && ownSubtype == 0)
            if (Ref<IAttributeSet> set; (set.p = AttributesOf(m.series))) {
                set->SetAttribute(DRAWATTR_LINE_ON, 1);
                const dml::C_CT_ShapeProperties* look = m.marker ? m.marker->get_spPr() : nullptr;
                const dml::C_CT_LineProperties* ln = look ? look->get_ln() : nullptr;
                const float width = ln && ln->get_w().has() ? float(ln->get_w().value) / 12700.0f : 0.75f;
                LONG bits = 0;
                static_assert(sizeof bits == sizeof width);
                std::memcpy(&bits, &width, sizeof bits);
                set->SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(bits));
            }
    }
    for (const Member& m : members)
        m.series->Release();
    members.clear();
}

// A series' own marker: its symbol as the chart's marker style and its size in points; the
// chart's style by series (a square first) stands where the part names none. A picture
// marker keeps the chart's.
void COOXMLChart::Context::MarkerIn(IQVChartSeries* series, const ch::C_CT_Marker* m)
{
    if (!series || !m)
        return;
    // By the schema's symbols: circle, dash, diamond, dot, none, picture, plus, square,
    // star, triangle, x.
    static constexpr LONG styles[] = {-1, 8, 6, 2, 8, 0, -1, 9, 1, 5, 3, 4};
    const ch::C_CT_MarkerStyle* symbol = m->get_symbol();
    const std::uint32_t v = symbol && symbol->get_val().has() ? symbol->get_val().value : 0;
    const LONG style = v < std::size(styles) ? styles[v] : -1;
    const ch::C_CT_MarkerSize* size = m->get_size();
    const std::uint32_t points = size && size->get_val().has() ? size->get_val().value : 0;
    const float given = points >= 2 && points <= 72 ? float(points) : 0.0f;
    if (style >= 0 || given > 0)
        series->put_MarkerStyle(style, given);
}

template <class Axis>
void COOXMLChart::Context::ReadAxis(IQVChartAxis* axis, const Axis* e)
{
    if (!axis)
        return;
    // An axis whose part gives no line of its own draws the chart style's line, as Office
    // draws it (the grey of the gridlines): it took the chart's black one.
    if (const dml::C_CT_ShapeProperties* sp = e->get_spPr(); (!sp || !sp->get_ln()) && !Flag(e->get_delete_()))
        if (Ref<IAttributeSet> set; (set.p = AttributesOf(axis)))
            StyleLineInto(set.p);
    FormatIn(axis, e->get_spPr());
    // Gridlines of their own line keep it whatever the axis's (Office draws its axis lines
    // none and its gridlines grey); built again to take it.
    // Every kind is given its look, whatever the others answer.
    bool own = false;
    for (const auto& [kind, lines] : {std::pair{1L, e->get_majorGridlines()}, std::pair{2L, e->get_minorGridlines()}}) {
        const bool given = GridlinesIn(axis, LONG(kind), lines);
        const bool byDefault = GridlinesByDefault(axis, LONG(kind), lines);
        own = own || given || byDefault;
    }
    if (own) {
        axis->put_HasMajorGridlines(0);
        axis->put_HasMinorGridlines(0);
    }
    axis->put_HasMajorGridlines(e->get_majorGridlines() ? 1 : 0);
    axis->put_HasMinorGridlines(e->get_minorGridlines() ? 1 : 0);
    auto tick = [](const ch::C_CT_TickMark* t) {
        return tick_mark_of(t->get_val().has() ? t->get_val().value : ch::C_CT_TickMark::val_default().value);
    };
    // The chart places an axis's labels with its major tick marks only: labels shown without
    // marks (majorTickMark none beside tickLblPos other than none, as Office writes its
    // charts) take inside marks, which stand on the plot's side of the axis line, over the
    // gridlines where there are some; without them no label was drawn.
    const ch::C_CT_TickLblPos* labels = e->get_tickLblPos();
    const bool labelled = (labels && labels->get_val().has() ? labels->get_val().value
                                                              : ch::C_CT_TickLblPos::val_default().value) != lit::labelsNone;
    if (const ch::C_CT_TickMark* t = e->get_majorTickMark()) {
        const LONG major = tick(t);
        axis->put_MajorTickMarks(major == QVTickMarkNone && labelled ? LONG(QVTickMarkInside) : major);
    }
    if (const ch::C_CT_TickMark* t = e->get_minorTickMark())
        axis->put_MinorTickMarks(tick(t));
    TextIn(axis, LookOf(e->get_txPr()));
    // Category labels the part turns a quarter (reading up or down) stand upright, and the
    // chart makes room for them under the plot.
    if constexpr (!std::is_same_v<Axis, ch::C_CT_ValAx>)
        if (const dml::C_CT_TextBody* tx = e->get_txPr(); tx && tx->get_bodyPr() && tx->get_bodyPr()->get_rot().has())
            if (const std::int32_t rot = tx->get_bodyPr()->get_rot().value; rot == -5400000 || rot == 5400000)
                if (Ref<IAttributeSet> set; (set.p = AttributesOf(axis)))
                    set->SetAttribute(kTextAngle, 0x5A0000);
    // A title element without text of its own shows Office's automatic "Axis Title".
    const ch::C_CT_Title* titled = e->get_title();
    if (const std::u16string title = titled && !titled->get_tx() ? std::u16string(u"Axis Title") : TitleText(titled);
        !title.empty()) {
        BSTR b = SysAllocStringLen(title.data(), UINT(title.size()));
        axis->put_Title(b);
        SysFreeString(b);
    }
    // A date axis is laid out as text categories here: its limits and units, which are
    // dates and time units, would set the categories' band.
    if constexpr (std::is_same_v<Axis, ch::C_CT_ValAx>)
        ReadScale(axis, e);
}

// The gridlines' spPr as their own look (kind 1 major, 2 minor); false without one.
bool COOXMLChart::Context::GridlinesIn(IQVChartAxis* axis, LONG kind, const ch::C_CT_ChartLines* lines)
{
    const dml::C_CT_ShapeProperties* sp = lines ? lines->get_spPr() : nullptr;
    Ref<IUnknown> unknown;
    Ref<IAttributeSet> set;
    if (!sp || FAILED(axis->GetGridlineAttributes(kind, unknown.put())) || !unknown ||
        FAILED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(set.put()))) || !set)
        return false;
    FormatInto(set.p, sp);
    return true;
}

// Gridlines whose part gives no line of their own (kind 1 major, 2 minor) draw Office's chart
// style line (see StyleLineInto). They took the axis's line, black. False without gridlines,
// with a line of their own or without a formatting context.
bool COOXMLChart::Context::GridlinesByDefault(IQVChartAxis* axis, LONG kind, const ch::C_CT_ChartLines* lines)
{
    const dml::C_CT_ShapeProperties* sp = lines ? lines->get_spPr() : nullptr;
    if (!lines || (sp && sp->get_ln()))
        return false;
    Ref<IUnknown> unknown;
    Ref<IAttributeSet> set;
    if (FAILED(axis->GetGridlineAttributes(kind, unknown.put())) || !unknown ||
        FAILED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(set.put()))) || !set)
        return false;
    return StyleLineInto(set.p);
}

// The line Office's chart styles give gridlines and the chart area's frame where the part
// gives none: the theme's text colour at a 75% tint (a mid grey over black text), three
// quarters of a point wide. False without a formatting context.
bool COOXMLChart::Context::StyleLineInto(IAttributeSet* set)
{
    AShapePropsContext* ctx = bridge.shape_props_context();
    AScope* scope = bridge.scope();
    if (!set || !ctx || !scope)
        return false;
    color::ManagerRef manager;
    scope->color_manager(manager);
    if (!manager)
        return false;
    color::C_mod_list mods;
    mods.append(manager->CreateMod("tint", 0.75f));
    constexpr color::SchemeIndex kText = 1; // tx1
    const color::ValueRef text = manager->CreateSchemeEntry(kText, mods);
    const color::RGBA c = text ? text->Resolve(ctx->scheme()) : color::RGBA{};
    auto byte = [](float v) { return LONG_PTR(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const float width = 0.75f;
    LONG bits = 0;
    static_assert(sizeof bits == sizeof width);
    std::memcpy(&bits, &width, sizeof bits);
    set->SetAttribute(DRAWATTR_LINE_ON, 1);
    set->SetAttribute(DRAWATTR_LINE_COLOR, byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16);
    set->SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(bits));
    return true;
}

// A value axis's fixed limits, major unit and own number format (one not linked to the
// source: "$2,000,000,000.00" showed as "2e+09"); the chart scales whatever the part leaves
// out.
template <class Axis>
void COOXMLChart::Context::ReadScale(IQVChartAxis* axis, const Axis* e)
{
    if (const ch::C_CT_NumFmt* f = e->get_numFmt();
        f && f->get_formatCode().has() && !(f->get_sourceLinked().has() && f->get_sourceLinked().value)) {
        const std::u16string& code = f->get_formatCode().value;
        BSTR b = SysAllocStringLen(code.data(), UINT(code.size()));
        axis->put_NumberFormat(b);
        SysFreeString(b);
    }
    const ch::C_CT_Scaling* scaling = e->get_scaling();
    auto given = [](const ch::C_CT_Double* d, double& v) {
        if (!d || !d->get_val().has() || !std::isfinite(d->get_val().value))
            return false;
        v = d->get_val().value;
        return true;
    };
    // A value axis that runs from its maximum (Office's "values in reverse order").
    if (const ch::C_CT_Orientation* o = scaling ? scaling->get_orientation() : nullptr;
        o && o->get_val().has() && o->get_val().value == lit::orientationMaxMin)
        axis->put_Reversed(1);
    double v = 0;
    if (scaling && given(scaling->get_min(), v)) {
        axis->put_MinValueIsAuto(0);
        axis->put_MinValue(v);
    }
    if (scaling && given(scaling->get_max(), v)) {
        axis->put_MaxValueIsAuto(0);
        axis->put_MaxValue(v);
    }
    if (const ch::C_CT_AxisUnit* unit = e->get_majorUnit();
        unit && unit->get_val().has() && unit->get_val().value > 0 && std::isfinite(unit->get_val().value)) {
        axis->put_MajorUnitIsAuto(0);
        axis->put_MajorUnit(float(unit->get_val().value));
    }
}

// The axis ids a chart-type element names (none for pies and doughnuts).
template <class E>
void COOXMLChart::Context::AddAxisIds(const E* e, std::vector<std::uint32_t>& ids)
{
    if constexpr (requires { e->axId_count(); })
        for (std::uint32_t k = 0; e && k < e->axId_count(); ++k)
            if (const ch::C_CT_UnsignedInt* id = e->axId_at(k); id && id->get_val().has())
                ids.push_back(id->get_val().value);
}

std::vector<std::uint32_t> COOXMLChart::Context::AxisIdsOf(const ch::C_CT_PlotArea* plot, std::uint32_t i)
{
    std::vector<std::uint32_t> ids;
    switch (plot->kind(i)) {
    case kBar: AddAxisIds(plot->barChart_at(i), ids); break;
    case kBar3D: AddAxisIds(plot->bar3DChart_at(i), ids); break;
    case kLine: AddAxisIds(plot->lineChart_at(i), ids); break;
    case kLine3D: AddAxisIds(plot->line3DChart_at(i), ids); break;
    case kStock: AddAxisIds(plot->stockChart_at(i), ids); break;
    case kArea: AddAxisIds(plot->areaChart_at(i), ids); break;
    case kArea3D: AddAxisIds(plot->area3DChart_at(i), ids); break;
    case kScatter: AddAxisIds(plot->scatterChart_at(i), ids); break;
    case kBubble: AddAxisIds(plot->bubbleChart_at(i), ids); break;
    default: break;
    }
    return ids;
}

// An axis of the primary axis group: named by the first chart-type element read, or by none
// when that element names no axes. A secondary group's value axis is the chart's secondary
// value axis; its other axis (the same categories, mostly deleted) is not read.
template <class Axis>
bool COOXMLChart::Context::Primary(const Axis* e, const std::vector<std::uint32_t>& ids)
{
    const ch::C_CT_UnsignedInt* id = e ? e->get_axId() : nullptr;
    return ids.empty() || !id || !id->get_val().has() || std::find(ids.begin(), ids.end(), id->get_val().value) != ids.end();
}

bool COOXMLChart::Context::ReadPlotArea(const ch::C_CT_PlotArea* plot)
{
    if (!plot)
        return false;
    bool any = false;
    bool categories = false;
    for (std::uint32_t i = 0; i < plot->count2(); ++i) {
        ReadCategoryFormat(plot->catAx_at(i));
        ReadCategoryFormat(plot->dateAx_at(i));
        categories = categories || plot->catAx_at(i) || plot->dateAx_at(i);
    }
    // What the part leaves automatic is scaled as the file's program scales it (the chart's
    // own rule gave other limits: 0 to 4.5 for a highest value of 4.4 where they show 0 to 5,
    // 0 to 2.2e9 in steps of 5e8 for 1.9e9); set before the first layout, which the types
    // bring.
    for (auto get : {&IQVChart::get_ValueAxis, &IQVChart::get_CategoryAxis}) {
        Ref<IQVChartAxis> axis;
        if (SUCCEEDED((bridge.m_chart->*get)(axis.put())) && axis)
            axis->put_WorkbookScaling(1);
    }
    LONG type = 0, subtype = 0;
    std::vector<std::uint32_t> primary;
    // The chart spaces its bars as the first bar element asks.
    for (std::uint32_t i = 0; i < plot->count(); ++i) {
        if (plot->kind(i) == kBar) {
            ReadBarSpacing(plot->barChart_at(i));
            break;
        }
        if (plot->kind(i) == kBar3D) {
            ReadBarSpacing(plot->bar3DChart_at(i));
            break;
        }
    }
    for (std::uint32_t i = 0; i < plot->count(); ++i) {
        const std::vector<std::uint32_t> ids = AxisIdsOf(plot, i);
        elementSecondary = any && !primary.empty() && !ids.empty() &&
                           std::none_of(ids.begin(), ids.end(), [&](std::uint32_t id) {
                               return std::find(primary.begin(), primary.end(), id) != primary.end();
                           });
        if (ReadChartElement(plot, i) && !any) {
            any = true;
            type = elementType;
            subtype = elementSubtype;
            primary = ids;
        }
    }
    elementSecondary = false;
    if (any)
        ApplyTypes(type, subtype);
    for (std::uint32_t i = 0; i < plot->count2(); ++i) {
        Ref<IQVChartAxis> axis;
        if (const ch::C_CT_ValAx* v = plot->valAx_at(i);
            v && !Primary(v, primary) && (categories || !Horizontal(v->get_axPos()))) {
            if (SUCCEEDED(bridge.m_chart->get_SecondaryValueAxis(axis.put())) && axis) {
                axis->put_WorkbookScaling(1);
                ReadAxis(axis.p, v);
                HideDeleted(axis.p, v->get_delete_());
            }
            continue;
        }
        if (!Primary(plot->valAx_at(i), primary) || !Primary(plot->catAx_at(i), primary) ||
            !Primary(plot->dateAx_at(i), primary))
            continue;
        if (const ch::C_CT_ValAx* v = plot->valAx_at(i)) {
            // Beside another value axis (scatter and bubble charts), the horizontal one holds
            // the X values: the chart's category axis.
            const bool x = !categories && Horizontal(v->get_axPos());
            if (x)
                bridge.m_chart->get_CategoryAxis(axis.put());
            else
                bridge.m_chart->get_ValueAxis(axis.put());
            ReadAxis(axis.p, v);
            if (x) {
                ReadCrossing(axis.p, v);
                // The X values' dates show as dates, not their serials.
                LinkSourceFormat(axis.p, v->get_numFmt(), xValuesCode);
            }
            HideDeleted(axis.p, v->get_delete_());
        } else if (const ch::C_CT_CatAx* c = plot->catAx_at(i)) {
            bridge.m_chart->get_CategoryAxis(axis.put());
            ReadAxis(axis.p, c);
            ReadCrossing(axis.p, c);
            HideDeleted(axis.p, c->get_delete_());
            NoteReversed(c);
        } else if (const ch::C_CT_DateAx* d = plot->dateAx_at(i)) {
            bridge.m_chart->get_CategoryAxis(axis.put());
            ReadAxis(axis.p, d);
            ReadCrossing(axis.p, d);
            HideDeleted(axis.p, d->get_delete_());
            NoteReversed(d);
            // Laid out as categories; what makes it a date axis is kept for the save.
            if (axis) {
                auto unit = [](const ch::C_CT_TimeUnit* u) {
                    return u && u->get_val().has() && u->get_val().value >= 1 && u->get_val().value <= 3
                               ? LONG(u->get_val().value - 1) : -1L;
                };
                auto step = [](const ch::C_CT_AxisUnit* u) {
                    return u && u->get_val().has() && std::isfinite(u->get_val().value) ? u->get_val().value : 0.0;
                };
                axis->put_DateAxis(1, unit(d->get_baseTimeUnit()), step(d->get_majorUnit()), unit(d->get_majorTimeUnit()),
                                   step(d->get_minorUnit()), unit(d->get_minorTimeUnit()));
            }
        }
    }
    Ref<IQVPlotArea> area;
    if (SUCCEEDED(bridge.m_chart->get_PlotArea(area.put()))) {
        FormatIn(area.p, plot->get_spPr());
        Ref<IAttributeSet> set;
        set.p = AttributesOf(area.p);
        if (LONG_PTR on = 1; set && set->GetAttribute1(DRAWATTR_LINE_ON, &on) == S_OK && !on)
            keep_axis_lines(bridge.m_chart, plot);
    }
    return any;
}

// A deleted axis still measures the series but shows neither line, tick marks nor labels (the
// chart labels an axis at its major tick marks only); its gridlines keep their look, which they
// would otherwise take from the axis's line.
void COOXMLChart::Context::HideDeleted(IQVChartAxis* axis, const ch::C_CT_Boolean* gone)
{
    if (!axis || !Flag(gone))
        return;
    for (LONG kind : {1L, 2L}) {
        Ref<IUnknown> unknown;
        Ref<IAttributeSet> own;
        if (SUCCEEDED(axis->GetGridlineAttributes(kind, unknown.put())) && unknown &&
            SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(own.put()))) && own)
            if (LONG_PTR on = 0; own->GetAttribute1(DRAWATTR_LINE_ON, &on) != S_OK)
                own->SetAttribute(DRAWATTR_LINE_ON, 1);
    }
    axis->put_MajorTickMarks(QVTickMarkNone);
    axis->put_MinorTickMarks(QVTickMarkNone);
    if (Ref<IAttributeSet> set; (set.p = AttributesOf(axis)))
        set->SetAttribute(DRAWATTR_LINE_ON, 0);
}

// A category axis that runs from its last category to its first (Office's "categories in reverse
// order"): the chart lays categories out in their order only, so the print names it.
template <class Axis>
void COOXMLChart::Context::NoteReversed(const Axis* e)
{
    const ch::C_CT_Scaling* scaling = e ? e->get_scaling() : nullptr;
    if (const ch::C_CT_Orientation* o = scaling ? scaling->get_orientation() : nullptr;
        o && o->get_val().has() && o->get_val().value == lit::orientationMaxMin)
        bridge.note_left_out("the reverse order of its categories (they are drawn in their order)");
}

// Where the horizontal axis stands on the value axis: at 0, the value axis's minimum or
// maximum, or a value of its own (crossesAt).
template <class Axis>
void COOXMLChart::Context::ReadCrossing(IQVChartAxis* axis, const Axis* e)
{
    if (!axis || !Horizontal(e->get_axPos()))
        return;
    if (const ch::C_CT_Double* at = e->get_crossesAt(); at && at->get_val().has() && std::isfinite(at->get_val().value)) {
        axis->put_CrossesAt(kCrossesCustom, at->get_val().value);
    } else if (const ch::C_CT_Crosses* c = e->get_crosses(); c && c->get_val().has()) {
        const std::uint32_t v = c->get_val().value;
        axis->put_CrossesAt(v == lit::crossesMax ? kCrossesMaximum : v == lit::crossesMin ? kCrossesMinimum : kCrossesAutomatic,
                            0.0);
    }
}

bool COOXMLChart::Context::Horizontal(const ch::C_CT_AxPos* pos)
{
    const std::uint32_t v = pos && pos->get_val().has() ? pos->get_val().value : 0;
    return v == lit::axPosB || v == lit::axPosT;
}

// A title's text: its rich text's paragraphs, one a line, or its reference's cached text.
std::u16string COOXMLChart::Context::TitleText(const ch::C_CT_Title* title)
{
    const ch::C_CT_Tx* tx = title ? title->get_tx() : nullptr;
    std::u16string text;
    if (!tx)
        return text;
    if (const dml::C_CT_TextBody* rich = tx->get_rich()) {
        text = RichTextOf(rich);
    } else if (const ch::C_CT_StrRef* ref = tx->get_strRef()) {
        const ch::C_CT_StrData* cache = ref->get_strCache();
        for (std::uint32_t i = 0; cache && i < cache->pt_count(); ++i)
            if (const ch::C_CT_StrVal* pt = cache->pt_at(i))
                text += TextOf(pt->get_v());
    }
    return text;
}

void COOXMLChart::Context::ReadTitle(const ch::C_CT_Title* title)
{
    if (!title || !title->get_tx())
        return;
    const std::u16string text = TitleText(title);
    Ref<IQVChartTitle> t;
    if (SUCCEEDED(bridge.m_chart->get_ChartTitle(t.put())) && t) {
        BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
        t->put_Text(b);
        SysFreeString(b);
        FormatIn(t.p, title->get_spPr());
    }
}

// A chart whose title has no text and is not deleted (a title element without text, or
// none beside autoTitleDeleted 0) shows an automatic title: with a single named series, that
// series' name; otherwise a title element shows "Chart Title" and no element shows none.
// Read after the series.
void COOXMLChart::Context::ReadAutomaticTitle(const ch::C_CT_Chart* e)
{
    const ch::C_CT_Title* title = e->get_title();
    if (title && title->get_tx())
        return;
    const ch::C_CT_Boolean* deleted = e->get_autoTitleDeleted();
    const bool kept = deleted && !(deleted->get_val().has() ? deleted->get_val().value
                                                             : ch::C_CT_Boolean::val_default().value);
    if (!title && !kept)
        return;
    Ref<IQVChartTitle> t;
    if (FAILED(bridge.m_chart->get_ChartTitle(t.put())) || !t)
        return;
    BSTR text = SingleSeriesName();
    if (!text && title)
        text = SysAllocString(u"Chart Title");
    if (!text)
        return;
    t->put_Text(text);
    SysFreeString(text);
    if (title)
        FormatIn(t.p, title->get_spPr());
}

// The name of the chart's only series (the caller frees it); null with several series or an
// unnamed one.
BSTR COOXMLChart::Context::SingleSeriesName()
{
    Ref<IQVChartSeriesCollection> all;
    LONG count = 0;
    if (FAILED(bridge.m_chart->get_Series(all.put())) || !all || FAILED(all->get_Count(&count)) || count != 1)
        return nullptr;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 0;
    Ref<IQVChartSeries> series;
    Ref<IQVDataSource> source;
    if (FAILED(all->get_Item(v, series.put())) || !series || FAILED(series->get_Data(0, source.put())) || !source)
        return nullptr;
    VARIANT name;
    VariantInit(&name);
    BSTR text = nullptr;
    if (SUCCEEDED(source->ValueOf(0, 0, &name)) && name.vt == VT_BSTR && SysStringLen(name.bstrVal) > 0) {
        text = name.bstrVal;
        name.vt = VT_EMPTY;
    }
    VariantClear(&name);
    return text;
}

// A title's text is bold and a fifth larger than the chart's unless its own properties say.
void COOXMLChart::Context::ReadTitleText(const ch::C_CT_Title* title)
{
    Ref<IQVChartTitle> t;
    if (!title || FAILED(bridge.m_chart->get_ChartTitle(t.put())) || !t)
        return;
    TextLook look = LookOf(title->get_txPr());
    if (const ch::C_CT_Tx* tx = title->get_tx()) {
        const TextLook rich = LookOf(tx->get_rich());
        look.size = look.size ? look.size : rich.size;
        look.bold = look.bold >= 0 ? look.bold : rich.bold;
        if (look.face.empty())
            look.face = rich.face;
    }
    if (!look.size && base.size)
        look.size = (base.size * 6 + 2) / 5;
    if (look.bold < 0)
        look.bold = 1;
    TextIn(t.p, look);
}

void COOXMLChart::Context::ReadLegend(const ch::C_CT_Legend* legend)
{
    Ref<IQVChartLegend> l;
    if (legend && SUCCEEDED(bridge.m_chart->get_ChartLegend(l.put()))) {
        // A legend without a line of its own has no frame.
        if (!(legend->get_spPr() && legend->get_spPr()->get_ln()))
            if (Ref<IAttributeSet> set; (set.p = AttributesOf(l.p)))
                set->SetAttribute(DRAWATTR_LINE_ON, 0);
        FormatIn(l.p, legend->get_spPr());
        TextIn(l.p, LookOf(legend->get_txPr()));
    }
}

// The chart reports no unsaved changes afterwards; a chart without the interface is left as is.
bool COOXMLChart::Context::ClearModified()
{
    Ref<IPersistStreamInit> persist;
    if (FAILED(bridge.m_chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.put()))) ||
        !persist)
        return false;
    return SUCCEEDED(persist->Save(nullptr, TRUE));
}

COOXMLChart::COOXMLChart(ch::C_CT_ChartSpace* space)
    : m_space(space), m_numbers(_create_locale(LC_ALL, "C"))
{
}

COOXMLChart::~COOXMLChart()
{
    if (m_chart)
        m_chart->Release();
    _free_locale(m_numbers);
}

LONG COOXMLChart::tick_mark_of(std::uint32_t v)
{
    switch (v) {
    case lit::tickIn: return QVTickMarkInside;
    case lit::tickNone: return QVTickMarkNone;
    case lit::tickOut: return QVTickMarkOutside;
    case lit::tickCross:
    default: return QVTickMarkCross;
    }
}

std::optional<COLORREF> COOXMLChart::theme_slot(int slot)
{
    AShapePropsContext* ctx = shape_props_context();
    const color::SchemeRef scheme = ctx ? ctx->scheme() : color::SchemeRef();
    if (!scheme || !scheme->GetValue(slot))
        return std::nullopt;
    const color::RGBA c = scheme->GetColor(slot);
    auto byte = [](float v) { return COLORREF(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16;
}

void COOXMLChart::keep_axis_lines(IQVChart* chart, const ch::C_CT_PlotArea* plot)
{
    if (!chart)
        return;
    bool valuesOwn = false, categoriesOwn = false;
    for (std::uint32_t i = 0; plot && i < plot->count2(); ++i) {
        if (const ch::C_CT_ValAx* v = plot->valAx_at(i); v && v->get_spPr() && v->get_spPr()->get_ln())
            valuesOwn = true;
        else if (const ch::C_CT_CatAx* c = plot->catAx_at(i); c && c->get_spPr() && c->get_spPr()->get_ln())
            categoriesOwn = true;
        else if (const ch::C_CT_DateAx* d = plot->dateAx_at(i); d && d->get_spPr() && d->get_spPr()->get_ln())
            categoriesOwn = true;
    }
    auto keep = [](IQVChartAxis* axis) {
        Ref<IAttributeSet> set;
        set.p = Context::AttributesOf(axis);
        if (LONG_PTR own = 0; set && set->GetAttribute1(DRAWATTR_LINE_ON, &own) != S_OK)
            set->SetAttribute(DRAWATTR_LINE_ON, 1);
    };
    if (Ref<IQVChartAxis> axis; !valuesOwn && SUCCEEDED(chart->get_ValueAxis(axis.put())) && axis)
        keep(axis.p);
    if (Ref<IQVChartAxis> axis; !categoriesOwn && SUCCEEDED(chart->get_CategoryAxis(axis.put())) && axis)
        keep(axis.p);
}

void COOXMLChart::note_left_out(std::string what)
{
    if (std::find(m_leftOut.begin(), m_leftOut.end(), what) == m_leftOut.end())
        m_leftOut.push_back(std::move(what));
}

void COOXMLChart::Context::NoteGaps(const ch::C_CT_NumDataSource* values)
{
    const ch::C_CT_NumData* data = nullptr;
    if (values)
        data = values->get_numRef() ? values->get_numRef()->get_numCache() : values->get_numLit();
    if (!data)
        return;
    // The part's default shows such points as zero, as the chart does.
    const ch::C_CT_Chart* e = bridge.m_space ? bridge.m_space->get_chart() : nullptr;
    const ch::C_CT_DispBlanksAs* blanks = e ? e->get_dispBlanksAs() : nullptr;
    if (!blanks || !blanks->get_val().has() || blanks->get_val().value == lit::blanksAsZero)
        return;
    const std::uint32_t count = PointCount(data->get_ptCount());
    std::vector<bool> given(count, false);
    for (std::uint32_t i = 0; i < data->pt_count(); ++i)
        if (const ch::C_CT_NumVal* pt = data->pt_at(i); pt && pt->get_idx().has() && pt->get_idx().value < count)
            given[pt->get_idx().value] = true;
    if (std::find(given.begin(), given.end(), false) != given.end())
        bridge.note_left_out("the gaps of points without a value (they are drawn as zero)");
}

bool COOXMLChart::import_chart()
{
    if (!m_space)
        return false;
    m_leftOut.clear();
    IQVChart* chart = get_chart();
    if (!chart)
        return false;
    if (m_chart)
        m_chart->Release();
    m_chart = chart;
    Context c{*this, {}, {}, {}, {}, {}};
    c.base = Context::LookOf(m_space->get_txPr());
    c.themeFace = text_face();
    bool read = false;
    if (const ch::C_CT_Chart* e = m_space->get_chart()) {
        c.ReadTitle(e->get_title());
        read = c.ReadPlotArea(e->get_plotArea());
        if (read) {
            c.ReadAutomaticTitle(e);
            c.ReadLegend(e->get_legend());
            // A part without a legend element shows none.
            chart->put_HasLegend(e->get_legend() ? 1 : 0);
            const ch::C_CT_LegendPos* pos = e->get_legend() ? e->get_legend()->get_legendPos() : nullptr;
            const std::uint32_t at = pos ? (pos->get_val().has() ? pos->get_val().value : ch::C_CT_LegendPos::val_default().value)
                                         : lit::legendRight;
            chart->put_LegendPosition(at == lit::legendBottom ? QVLegendBottom : at == lit::legendTop ? QVLegendTop : QVLegendRight);
            c.ReadTitleText(e->get_title());
            c.ApplyDefaults(e->get_plotArea());
            c.SeriesFacesIn();
        }
    }
    // A workbook's chart area whose part gives no line frames in the chart style's line, as
    // Office draws it (it had no frame but the sheet frame's black one); a line of the part's
    // replaces it.
    Ref<IChartArea> area;
    const dml::C_CT_ShapeProperties* areaLook = m_space->get_spPr();
    if (SUCCEEDED(chart->get_ChartArea(area.put())) && area) {
        if (frames_chart_area() && (!areaLook || !areaLook->get_ln())) {
            Ref<IAttributeSet> set;
            set.p = Context::AttributesOf(area.p);
            c.StyleLineInto(set.p);
        }
        if (areaLook)
            c.FormatIn(area.p, areaLook);
    }
    // Every element's drawing takes what was read: a chart laid out before the read (a sheet's
    // is, at its frame's size) printed its plot area and legend in their old look.
    if (LONG shown = 1; read && SUCCEEDED(chart->get_HasLegend(&shown)))
        chart->put_HasLegend(shown);
    c.ClearModified();
    return read;
}

bool COOXMLChart::export_chart(IQVChart* chart)
{
    if (!chart || !m_space)
        return false;
    chart->AddRef();
    if (m_chart)
        m_chart->Release();
    m_chart = chart;
    Context c{*this, {}, {}, {}, {}, {}};
    // The debug channel has no reader here: a chart that cannot be cleared is written all the same.
    c.ClearModified();
    ch::C_CT_Chart* e = m_space->new_chart();
    ch::C_CT_PlotArea* plot = e->new_plotArea();
    plot->new_layout();
    c.WriteTitle(e);
    Ref<IChartArea> area;
    if (SUCCEEDED(chart->get_ChartArea(area.put())))
        c.FormatOut(m_space, area.p);
    Ref<IQVPlotArea> plotArea;
    if (SUCCEEDED(chart->get_PlotArea(plotArea.put())))
        c.FormatOut(plot, plotArea.p);
    qvChartType type = 0;
    qvChartSubType subtype = 0;
    chart->get_ChartType(&type);
    chart->get_ChartSubType(&subtype);
    // Series measured on the secondary value axis go in an element of their own, of the first
    // of them's kind, on the secondary axes.
    const bool pie = type == qvPie || type == qvDoughnut;
    LONG secondaryType = -1, secondarySubtype = 0;
    if (Ref<IQVChartSeriesCollection> all; !pie && SUCCEEDED(chart->get_Series(all.put())) && all) {
        LONG count = 0;
        all->get_Count(&count);
        for (LONG i = 0; i < count && secondaryType < 0; ++i) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = i;
            Ref<IQVChartSeries> series;
            if (SUCCEEDED(all->get_Item(v, series.put())) && series && Context::AxisGroupOf(series.p) == 2) {
                secondaryType = type, secondarySubtype = subtype;
                series->get_ChartType(&secondaryType);
                series->get_ChartSubType(&secondarySubtype);
                if (secondaryType == qvPie || secondaryType == qvDoughnut || secondaryType < 0)
                    secondaryType = type, secondarySubtype = subtype;
            }
        }
    }
    c.writingGroup = secondaryType >= 0 ? 1 : 0;
    if (!c.WriteType(plot, type, subtype))
        return false;
    if (secondaryType >= 0) {
        c.writingGroup = 2;
        c.WriteType(plot, secondaryType, secondarySubtype);
        c.writingGroup = 0;
    }
    if (!pie)
        c.WriteAxes(plot, Context::PlotsXValues(type));
    if (secondaryType >= 0)
        c.WriteSecondaryAxes(plot, Context::PlotsXValues(type));
    if (LONG shown = 1; SUCCEEDED(chart->get_HasLegend(&shown)) && !shown)
        return true;
    ch::C_CT_Legend* legend = e->new_legend();
    LONG at = QVLegendRight;
    chart->get_LegendPosition(&at);
    legend->new_legendPos()->set_val(
        xmlbind::opt_u32(at == QVLegendBottom ? lit::legendBottom : at == QVLegendTop ? lit::legendTop : lit::legendRight));
    legend->new_layout();
    SetBool(legend->new_overlay(), false);
    Ref<IQVChartLegend> chartLegend;
    if (SUCCEEDED(chart->get_ChartLegend(chartLegend.put()))) {
        c.FormatOut(legend, chartLegend.p);
        Context::TextOut(legend, chartLegend.p);
    }
    return true;
}

} // namespace dgxio
