// The chart's stream "Contents": one tree of 8-byte-header records (version 4) holding the size,
// type, data table, chart area, plot area with both axes, title, legend entries and series.
#pragma once

#include "platform/com/ObjIdl.h"

#include <cstdint>

namespace qvchart {

class CChartBuild;

// Writes the chart from the stream's current position; the first failed write or seek is
// returned (the stream then holds a partial chart the caller does not keep).
HRESULT SaveChart(CChartBuild& chart, IStream* stream);
// Reads a chart written by SaveChart. Records that are missing are skipped; a record that
// overruns its parent or the stream ends the load with what was read. Nothing the drawing
// server keeps as an address is taken from the stream.
void LoadChart(CChartBuild& chart, IStream* stream);

// Fails the writes of the next save once `n` bytes were written (-1: never).
void SetWriteFailureForTesting(int64_t n);

} // namespace qvchart
