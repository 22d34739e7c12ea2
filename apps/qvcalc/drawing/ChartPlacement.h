// Charts and pictures that the file readers put on a sheet without a window: a new chart of the
// chart server in the sheet's drawing layer, and picture files taken into the image pool.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

struct IQVChart;
class CSDoc;

namespace calcdraw {

// A new empty chart on the sheet, the n-th placed by a reader going below the earlier ones;
// the chart with a reference the caller releases, or null when the sheet has no drawing layer
// or the chart server cannot make one (nothing is left behind then). A frameless chart's object
// draws no line of its own (a chart sheet's chart, which draws its chart area's frame).
IQVChart* PlaceImportedChart(CSDoc& sheet, int n, bool frameless = false);
// The picture file into the image pool; its id, 0 when there is no pool or the file is no
// picture.
LONG AddPictureFileToPool(const std::u16string& path);

} // namespace calcdraw
