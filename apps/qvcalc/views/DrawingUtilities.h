// Small helpers of the sheet's drawing objects and charts: a metafile recording DC on the screen
// and the layout flags of a chart's data source.
#pragma once

#include "platform/win/WinDef.h"

struct IQVDataSource;

namespace calcviews {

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
