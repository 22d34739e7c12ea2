/*
 * Moves chart data between the chart server's COM objects and the chart part's XML elements. On
 * the way out, the literal builders read a series through chart_series_values, turn each VARIANT
 * into text or a number, and write points into elements created in the chart space's scope. On the
 * way in, data_source_of_values and data_source_of_text build a new server data source. The
 * vectors of VARIANTs own their strings but don't free them on destruction, so a function that
 * reads one must pass it to clear_values before returning. The ChartPartFormatting constructor
 * separately sets up the scope, colours and top group for shape formatting.
 */
#include "shared/dgxio/chart/ChartData.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"

#include "oxcomplex/ch_ct.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace ch = msox::ooxml::dml::_2006::ch;

namespace dgxio {

std::vector<VARIANT> chart_series_values(IQVChartSeries* series, int which)
{
    std::vector<VARIANT> out;
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(which, &source)) || !source)
        return out;
    LONG cols = 0, rows = 0;
    source->ColumnCount(&cols);
    source->RowCount(&rows);
    // The product is taken in 64 bits because two large LONG counts could overflow before the
    // limit is tested.
    if (cols > 0 && rows > 0 && std::int64_t(cols) * rows <= 1048576) {
        out.reserve(size_t(cols) * size_t(rows));
        // Row by row, so a cell's place in the result is r * cols + c: with 3 columns, row 1
        // column 2 lands at 5. The caches use this place as the point's index.
        for (LONG r = 0; r < rows; ++r)
            for (LONG c = 0; c < cols; ++c) {
                VARIANT v;
                // Initialised first so that a cell ValueOf leaves alone is still a valid empty
                // VARIANT, which keeps its place and can be cleared.
                VariantInit(&v);
                source->ValueOf(c, r, &v);
                out.push_back(v);
            }
    }
    source->Release();
    return out;
}

void clear_values(std::vector<VARIANT>& values)
{
    for (VARIANT& v : values)
        VariantClear(&v);
}

std::u16string chart_number_text(double value)
{
    // The shortest text that reads back as the same double has at most 24 characters, so 32 are
    // enough. It is plain ASCII, so widening each char gives valid UTF-16.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, r.ptr);
}

// A text is not parsed, even if it looks like a number. On false, out may be untouched or hold an
// infinity or NaN, so test the result before using it.
bool chart_number_of(const VARIANT& value, double& out)
{
    switch (value.vt) {
    case VT_R8: out = value.dblVal; return std::isfinite(out);
    case VT_R4: out = value.fltVal; return std::isfinite(out);
    case VT_I4: out = value.lVal; return true;
    case VT_I2: out = value.iVal; return true;
    case VT_UI1: out = value.bVal; return true;
    default: return false;
    }
}

std::u16string chart_text_of(const VARIANT& value)
{
    // The length comes from the BSTR itself, so embedded nulls survive. A null BSTR falls through
    // and gives an empty text.
    if (value.vt == VT_BSTR && value.bstrVal)
        return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
    double d = 0;
    return chart_number_of(value, d) ? chart_number_text(d) : std::u16string();
}

void fill_string_cache(ch::C_CT_StrData* data, const std::vector<VARIANT>& values)
{
    data->new_ptCount()->set_val(xmlbind::opt_u32(std::uint32_t(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        ch::C_CT_StrVal* pt = data->append_pt();
        pt->set_idx(xmlbind::opt_u32(std::uint32_t(i)));
        pt->new_v()->set_value(xmlbind::opt_string(chart_text_of(values[i])));
    }
}

void fill_number_cache(ch::C_CT_NumData* data, const std::vector<VARIANT>& values)
{
    // The count covers the skipped values too: 1.5, empty, 3 gives a count of 3 with points at 0
    // and 2, and the gap marks the blank.
    data->new_ptCount()->set_val(xmlbind::opt_u32(std::uint32_t(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        double d = 0;
        if (!chart_number_of(values[i], d))
            continue;
        ch::C_CT_NumVal* pt = data->append_pt();
        pt->set_idx(xmlbind::opt_u32(std::uint32_t(i)));
        pt->new_v()->set_value(xmlbind::opt_string(chart_number_text(d)));
    }
}

ch::C_CT_SerTx* series_name_literal(ch::C_CT_ChartSpace* space, IQVChartSeries* series)
{
    std::vector<VARIANT> values = chart_series_values(series, 0);
    std::u16string name;
    // Stops at the first text that is not empty; a number counts, through its text form. The name
    // is a copy, so the values can be cleared before it is used.
    for (const VARIANT& v : values)
        if (name = chart_text_of(v); !name.empty())
            break;
    clear_values(values);
    if (name.empty() || !space)
        return nullptr;
    auto* e = ch::C_CT_SerTx::create(space->scope());
    if (e)
        e->new_v()->set_value(xmlbind::opt_string(name));
    return e;
}

ch::C_CT_AxDataSource* series_category_literals(ch::C_CT_ChartSpace* space, IQVChartSeries* series)
{
    std::vector<VARIANT> values = chart_series_values(series, 2);
    if (values.empty() || !space) {
        clear_values(values);
        return nullptr;
    }
    auto* e = ch::C_CT_AxDataSource::create(space->scope());
    if (e)
        fill_string_cache(e->new_strLit(), values);
    clear_values(values);
    return e;
}

ch::C_CT_AxDataSource* series_category_levels(ch::C_CT_ChartSpace* space, IQVChartSeries* series, IQVChartAxis* axis)
{
    // The groups by level, each as (start, text).
    std::vector<std::vector<std::pair<LONG, std::u16string>>> levels;
    for (LONG level = 1; axis && level <= 8; ++level) {
        std::vector<std::pair<LONG, std::u16string>> groups;
        for (LONG i = 0; i < 100000; ++i) {
            LONG start = 0;
            BSTR text = nullptr;
            // Tested against S_OK, not FAILED, so a success code such as S_FALSE ends the level as
            // well.
            if (axis->get_CategoryGroup(level, i, &start, &text) != S_OK)
                break;
            groups.emplace_back(start, text ? std::u16string(text, SysStringLen(text)) : std::u16string());
            SysFreeString(text);
        }
        if (groups.empty())
            break;
        levels.push_back(std::move(groups));
    }
    if (levels.empty() || !space)
        return series_category_literals(space, series);
    std::vector<VARIANT> values = chart_series_values(series, 2);
    if (values.empty()) {
        clear_values(values);
        return nullptr;
    }
    auto* e = ch::C_CT_AxDataSource::create(space->scope());
    if (!e) {
        clear_values(values);
        return nullptr;
    }
    const auto count = std::uint32_t(values.size());
    auto* ref = e->new_multiLvlStrRef();
    // Columns A onwards hold the levels, outermost first, from the second row (the first names).
    const std::string rows = std::to_string(count + 1);
    // With 2 levels and 5 categories this gives Sheet1!$A$2:$C$6: two level columns, then the
    // categories' own, with the last row at count + 1 because row 1 is skipped.
    ref->new_f()->set_value(xmlbind::opt_string(u"Sheet1!$A$2:$" + std::u16string(1, char16_t(u'A' + levels.size())) +
                                                u"$" + std::u16string(rows.begin(), rows.end())));
    auto* cache = ref->new_multiLvlStrCache();
    cache->new_ptCount()->set_val(xmlbind::opt_u32(count));
    // The cache runs the other way from the columns: the categories' own level comes first, then
    // the axis levels from 1 upwards.
    ch::C_CT_Lvl* inner = cache->append_lvl();
    for (std::uint32_t i = 0; i < count; ++i) {
        ch::C_CT_StrVal* pt = inner->append_pt();
        pt->set_idx(xmlbind::opt_u32(i));
        pt->new_v()->set_value(xmlbind::opt_string(chart_text_of(values[i])));
    }
    clear_values(values);
    for (const auto& groups : levels) {
        ch::C_CT_Lvl* lvl = cache->append_lvl();
        for (const auto& [start, text] : groups) {
            // A group is written once, at its first category: starts 0 and 4 among 8 categories
            // give points 0 and 4 only. A start outside the categories has no point to sit on and
            // is dropped.
            if (start < 0 || std::uint32_t(start) >= count)
                continue;
            ch::C_CT_StrVal* pt = lvl->append_pt();
            pt->set_idx(xmlbind::opt_u32(std::uint32_t(start)));
            pt->new_v()->set_value(xmlbind::opt_string(text));
        }
    }
    return e;
}

ch::C_CT_NumDataSource* series_number_literals(ch::C_CT_ChartSpace* space, IQVChartSeries* series, int which)
{
    std::vector<VARIANT> values = chart_series_values(series, which);
    if (values.empty() || !space) {
        clear_values(values);
        return nullptr;
    }
    auto* e = ch::C_CT_NumDataSource::create(space->scope());
    if (e)
        fill_number_cache(e->new_numLit(), values);
    clear_values(values);
    return e;
}

// The caller owns the returned reference and still owns the values. COM must already be
// initialised on the thread, or creation fails and the result is null.
IQVDataSource* data_source_of_values(std::span<VARIANT> values)
{
    IQVDataSource* source = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                reinterpret_cast<void**>(&source))) ||
        !source)
        return nullptr;
    source->FreezeEvents(1);
    for (size_t i = 0; i < values.size(); ++i)
        source->SetValue(LONG(i), 0, values[i]);
    source->FreezeEvents(0);
    return source;
}

IQVDataSource* data_source_of_text(std::u16string_view text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    IQVDataSource* source = data_source_of_values(std::span<VARIANT>(&v, 1));
    // Frees the string, which v owns, whether or not a source was made.
    VariantClear(&v);
    return source;
}

ChartPartFormatting::ChartPartFormatting(xmlbind::impl::IOSCOPE* io, pkgzip::Part* part, ImagesRef images)
    : scope(create_scope(part, io, std::move(images)))
{
    // Leaves top null, so Ready() is false.
    if (!scope || !scope->factory())
        return;
    scope->color_manager(manager);
    if (manager) {
        // The scheme comes before the translator, which is built from it.
        schemes = manager->CreateScheme();
        translate = create_color_translator(manager, schemes);
    }
    top = scope->factory()->create_top_group(scope.get());
}

} // namespace dgxio
