// The adjust-value converters between a shape type's adjust values (21600-unit space) and a
// DrawingML preset's guides: the export table keyed by shape type (target: the preset number)
// and the import table keyed by preset number (target: the shape type).
#pragma once

#include "libs/qvo/core/TPtr.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace dgxio {
class PresetGeometry;

// A counted object that deletes itself when its last reference goes. The count is atomic: the
// tables are shared by every thread.
template <class T>
class FINAL_ref_count final : public T {
public:
    using T::T;
    LONG add_ref() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    LONG release() override
    {
        LONG left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<LONG> count_{0};
};

namespace cnv {

class AConverter {
public:
    virtual bool convert(PresetGeometry& geometry) const = 0;
    virtual ~AConverter() = default;
};

// A linear step: floor(x * factor + offset + 0.5), lowered to the maximum, then raised to the
// minimum (so a minimum above the maximum wins).
class BCalc : public AConverter {
public:
    BCalc(std::int32_t index, double factor, double offset, double minimum, double maximum,
          const char16_t* name)
        : index_(index), factor_(factor), offset_(offset), minimum_(minimum), maximum_(maximum),
          name_(name)
    {
    }
    std::int32_t calc(double x) const;
    std::int32_t index() const { return index_; }
    const char16_t* name() const { return name_; }

protected:
    std::int32_t index_;
    double factor_;
    double offset_;
    double minimum_;
    double maximum_;
    const char16_t* name_; // not owned: a literal of the tables
};

namespace p2x {
// Appends the guide `name` computed from adjust value `index`. An index beyond the adjust list
// appends nothing (the preset's own default then holds) and gives false.
class CALCULATED final : public BCalc {
public:
    using BCalc::BCalc;
    bool convert(PresetGeometry& geometry) const override;
};

// Appends the guide `name` with a fixed value; gives false.
class CONSTANT final : public AConverter {
public:
    CONSTANT(const char16_t* name, std::int32_t value) : name_(name), value_(value) {}
    bool convert(PresetGeometry& geometry) const override;

private:
    const char16_t* name_;
    std::int32_t value_;
};
} // namespace p2x

namespace x2p {
// Stores into adjust slot `index` the value computed from the first guide named `name`; a
// missing guide (or a slot the list lacks) leaves the list as it was.
class CALCULATED final : public BCalc {
public:
    using BCalc::BCalc;
    bool convert(PresetGeometry& geometry) const override;
};
} // namespace x2p

class AShapeConverter : public qvo::I_ref_count {
public:
    // Runs every step in order on the geometry; the direction (0 export, 1 import) is not used.
    virtual bool convert_all(PresetGeometry& geometry, int direction) const = 0;
    virtual std::int32_t target() const = 0;
};
using ShapeRef = qvo::smart_pointer<AShapeConverter>;

class SHAPE : public AShapeConverter {
public:
    SHAPE(std::int32_t target, std::vector<std::shared_ptr<const AConverter>> steps)
        : steps_(std::move(steps)), target_(target)
    {
    }
    bool convert_all(PresetGeometry& geometry, int direction) const override;
    std::int32_t target() const override { return target_; }
    std::span<const std::shared_ptr<const AConverter>> steps() const { return steps_; }

private:
    const std::vector<std::shared_ptr<const AConverter>> steps_;
    const std::int32_t target_;
};

class MAP {
public:
    explicit MAP(const std::map<std::int32_t, ShapeRef>& rows) : rows_(rows) {}
    // A new counted reference to the row of `key`, or an empty one.
    virtual ShapeRef find(std::int32_t key) const;
    ~MAP() = default;
    std::size_t size() const { return rows_.size(); }
    const std::map<std::int32_t, ShapeRef>& rows() const { return rows_; }

private:
    const std::map<std::int32_t, ShapeRef> rows_;
};

namespace p2x {
// The export table by shape type, built on first use.
const MAP& shapes();
} // namespace p2x
namespace x2p {
// The import table by preset number, built on first use.
const MAP& shapes();
} // namespace x2p

// The tables' constant rows, from which the two MAPs are built.
enum class StepKind : std::uint8_t { p2x_calculated, p2x_constant, x2p_calculated };
struct StepRow {
    StepKind kind;
    std::int32_t index;
    double factor;
    double offset;
    double minimum;
    double maximum;
    const char16_t* name;
    std::int32_t value;
};
struct ShapeRow {
    std::int32_t key;
    std::int32_t target;
    std::uint32_t first_step;
    std::uint32_t step_count;
};
std::span<const StepRow> step_rows();
std::span<const ShapeRow> export_rows();
std::span<const ShapeRow> import_rows();

} // namespace cnv
} // namespace dgxio
