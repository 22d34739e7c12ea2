// What the programs' chart bridges share: a series' data read as values, a chart part's cached
// values written from them, data sources made from a part's values, and the formatting context
// of a chart part (its colours resolve against the default scheme).
#pragma once

#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/PropsBase.h"
#include "platform/com/OaIdl.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct IQVChartAxis;
struct IQVChartSeries;
struct IQVDataSource;
namespace msox::ooxml::dml::_2006::ch {
class C_CT_AxDataSource;
class C_CT_ChartSpace;
class C_CT_NumData;
class C_CT_NumDataSource;
class C_CT_SerTx;
class C_CT_StrData;
} // namespace msox::ooxml::dml::_2006::ch
namespace pkgzip {
class Part;
}

namespace dgxio {

class Group;

// The values of one data part of a series (0 name, 1 values, 2 categories, 3 bubble sizes), row
// by row; empty without the part or past 1,048,576 cells. The caller clears them.
std::vector<VARIANT> chart_series_values(IQVChartSeries* series, int which);
void clear_values(std::vector<VARIANT>& values);
// Numbers in the "C" form whatever the user's locale.
std::u16string chart_number_text(double value);
// False for values that are no finite number.
bool chart_number_of(const VARIANT& value, double& out);
// A text as it is, a number in its "C" form, anything else empty.
std::u16string chart_text_of(const VARIANT& value);

// A part's cached points from the values: every value as text, or the numbers only (each point
// keeps its index).
void fill_string_cache(msox::ooxml::dml::_2006::ch::C_CT_StrData* data, const std::vector<VARIANT>& values);
void fill_number_cache(msox::ooxml::dml::_2006::ch::C_CT_NumData* data, const std::vector<VARIANT>& values);
// The series' name (its first text that is not empty) as a literal; null when it has none.
msox::ooxml::dml::_2006::ch::C_CT_SerTx* series_name_literal(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space,
                                                             IQVChartSeries* series);
// The categories as string literals; null without categories.
msox::ooxml::dml::_2006::ch::C_CT_AxDataSource*
series_category_literals(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space, IQVChartSeries* series);
// The categories with the outer levels' groups of the category axis (their cache's levels after
// the first, the categories'), as a reference to a sheet's columns of them (outermost first) with
// its cache: the only form that holds several levels. The string literals where the axis has no
// groups.
msox::ooxml::dml::_2006::ch::C_CT_AxDataSource*
series_category_levels(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space, IQVChartSeries* series, IQVChartAxis* axis);
// One data part as number literals; null without values.
msox::ooxml::dml::_2006::ch::C_CT_NumDataSource*
series_number_literals(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space, IQVChartSeries* series, int which);

// A new chart data source holding the values down its first column; null when none can be made.
IQVDataSource* data_source_of_values(std::span<VARIANT> values);
// The same for one text.
IQVDataSource* data_source_of_text(std::u16string_view text);

// The shape formatting of a chart part's elements, made in a drawing scope over the part's io
// scope; colours resolve against the default scheme. Picture fills resolve through the part's
// relationships into the images service (none without a part or a service). Ready() is false
// when no scope could be made, and the part then carries no formatting.
struct ChartPartFormatting final : AShapePropsContext {
    explicit ChartPartFormatting(xmlbind::impl::IOSCOPE* io, pkgzip::Part* part = nullptr, ImagesRef images = {});
    color::SchemeRef scheme() override { return schemes; }
    Theme* theme() override { return nullptr; }
    TranslatorRef translator() override { return translate; }
    bool writes_given_only() override { return false; }
    bool Ready() const { return top && manager; }

    ScopeRef scope;
    color::ManagerRef manager;
    color::SchemeRef schemes;
    TranslatorRef translate;
    Group* top = nullptr;
};

} // namespace dgxio
