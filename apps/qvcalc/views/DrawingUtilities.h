// Small helpers of the sheet's drawing objects and charts: the unit the drawing boxes show sizes
// in, a metafile recording DC on the screen and the layout flags of a chart's data source.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

struct IQVDataSource;

namespace qvo::ctx {
class c_ctx;
}

namespace calcviews {

// A size box's unit: the text shown after the value and the factor from stored points.
struct MeasureUnit {
    std::u16string text;
    double factor = 1.0;
};
// The context's unit name (key 86, a string) and factor (key 87, a double), only when it holds
// both; else string 16600 and 1.0.
MeasureUnit GetContextMeasureUnit(const qvo::ctx::c_ctx& context);

// The destination becomes a view-level (6) context below the source: it reads the source's
// keys and keeps its own writes. 1.
int GetLevel6Context(const qvo::ctx::c_ctx& source, qvo::ctx::c_ctx& destination);

// A memory enhanced metafile framed (0, 0, width, height) in hundredths of a millimetre with
// the screen as reference device; null when none can be made. The caller closes it.
HDC CreateScreenMetafileDC(int width, int height);

// Transposed and merged-vertically: each true only when the property reads exactly 1; both
// false without a source or when a property cannot be read.
struct DataSourceLayout {
    bool transpose = false;
    bool mergeVertical = false;
};
DataSourceLayout ReadDataSourceLayoutFlags(IQVDataSource* source);

} // namespace calcviews
