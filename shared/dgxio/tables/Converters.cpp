/*
 * Turns adjust values into guides and guides back into adjust values, by short lists of steps that
 * run on one PresetGeometry. A caller gets the export or import table, finds a row by its key, and
 * convert_all then passes the geometry through the row's steps in order. Both tables are put
 * together from constant rows on first use and are read-only afterwards.
 */
#include "shared/dgxio/tables/Converters.h"

#include "shared/dgxio/tables/PresetGeometry.h"

#include <cmath>
#include <limits>

namespace dgxio::cnv {

std::int32_t BCalc::calc(double x) const
{
    // Halves go up, below zero too: with factor 1 and offset 0, 2.5 gives 3 and -2.5 gives -2.
    double r = std::floor(x * factor_ + offset_ + 0.5);
    if (r > maximum_)
        r = maximum_;
    if (r < minimum_)
        r = minimum_;
    // The bounds of every row lie within 32 bits; a NaN or an outside bound must not overflow.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Written as a negation so that a NaN is caught here: it compares false with everything, so it
    // passes both clamps above, and casting it would be undefined.
    if (!(r >= lo))
        return std::numeric_limits<std::int32_t>::min();
    if (r > hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

bool p2x::CALCULATED::convert(PresetGeometry& geometry) const
{
    if (index_ < 0 || static_cast<std::size_t>(index_) >= geometry.adjust.size())
        return false;
    geometry.guides.push_back({name_, {}, calc(geometry.adjust[static_cast<std::size_t>(index_)].value)});
    return true;
}

bool p2x::CONSTANT::convert(PresetGeometry& geometry) const
{
    geometry.guides.push_back({name_, {}, value_});
    return false;
}

bool x2p::CALCULATED::convert(PresetGeometry& geometry) const
{
    for (const Guide& g : geometry.guides) {
        if (g.name != name_)
            continue;
        // The slot gets its index together with the value, so an unused {-1, 0} entry counts as
        // set from here on.
        if (index_ >= 0 && static_cast<std::size_t>(index_) < geometry.adjust.size())
            geometry.adjust[static_cast<std::size_t>(index_)] = {index_, calc(g.value)};
        // Stops at the first match, even when the slot is out of range; later guides of the same
        // name have no effect.
        return true;
    }
    return true;
}

bool SHAPE::convert_all(PresetGeometry& geometry, int /*direction*/) const
{
    // The steps' results are dropped on purpose of the loop: a constant step gives false even when
    // it has appended its guide, so false can't end the row.
    for (const auto& step : steps_)
        step->convert(geometry);
    return true;
}

ShapeRef MAP::find(std::int32_t key) const
{
    auto it = rows_.find(key);
    return it == rows_.end() ? ShapeRef() : it->second;
}

namespace {

std::shared_ptr<const AConverter> make_step(const StepRow& s)
{
    switch (s.kind) {
    case StepKind::p2x_calculated:
        return std::make_shared<p2x::CALCULATED>(s.index, s.factor, s.offset, s.minimum, s.maximum, s.name);
    case StepKind::p2x_constant:
        return std::make_shared<p2x::CONSTANT>(s.name, s.value);
    case StepKind::x2p_calculated:
        return std::make_shared<x2p::CALCULATED>(s.index, s.factor, s.offset, s.minimum, s.maximum, s.name);
    }
    return nullptr;
}

MAP build(std::span<const ShapeRow> rows)
{
    auto steps = step_rows();
    std::map<std::int32_t, ShapeRef> temp;
    for (const ShapeRow& row : rows) {
        std::vector<std::shared_ptr<const AConverter>> list;
        for (std::uint32_t i = 0; i < row.step_count; ++i)
            list.push_back(make_step(steps[row.first_step + i]));
        // Assignment means that a key listed twice keeps its last row.
        temp[row.key] = ShapeRef(new FINAL_ref_count<SHAPE>(row.target, std::move(list)));
    }
    return MAP(temp);
}

} // namespace

const MAP& p2x::shapes()
{
    // The language lets one thread build the local static while others wait, so concurrent first
    // calls see a complete table.
    static const MAP table = build(export_rows());
    return table;
}

const MAP& x2p::shapes()
{
    static const MAP table = build(import_rows());
    return table;
}

} // namespace dgxio::cnv
