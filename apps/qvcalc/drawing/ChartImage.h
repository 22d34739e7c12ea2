// The chart image: a compound file in memory whose stream "Orvanta Spreadsheet Chart" holds
// the chart's data source (class id, version word, its state), the series' own data sources
// (records 1036 to 1039) and the chart's own state.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <vector>

struct IQVChart;
struct IStream;
struct IStorage;
class CArchive;
class COleClientItem;
class COleDataSource;
struct IDataObject;
class CSWorkbook;

namespace calcdraw {

inline constexpr const char16_t* kChartStreamName = u"Orvanta Spreadsheet Chart";

// The image's bytes with the data-source version word given (5 native, 4 archive and
// clipboard); empty when the chart has no data source or a write fails.
std::vector<BYTE> SaveChartImage(IQVChart* chart, DWORD version = 5);
// Reads an image into the chart (data sources over the workbook's cells); bytes that do not open
// in memory are tried once more as a temporary file of their own, removed afterwards. 0 when
// they are no compound file (message 10635 says so) or lack the chart stream, 1 when read.
int LoadChartImage(IQVChart* chart, CSWorkbook* workbook, std::span<const BYTE> image);
// Makes every image fail to open in memory, so that the temporary file is taken.
void FailChartImagesInMemoryForTesting(bool fail);

// Reads the chart stream of an open storage into the chart; false when the storage, the chart or
// the stream is missing.
bool LoadChartIntoChart(CSWorkbook* workbook, IQVChart* chart, IStorage* storage);
// The image in a framework archive (version word 4): storing writes its size and bytes (an OLE
// exception when it cannot be made); loading reads them into the chart (message 10635 when
// they open as no compound file; one without the chart stream leaves the chart as it was). A
// size past the archive's end raises its end-of-file error.
void SerializeChartData(IQVChart* chart, CSWorkbook* workbook, CArchive& ar);
// The chart image on the clipboard as a storage under "Orvanta Spreadsheet Chart"; false (message
// 10035) when it cannot be made.
inline constexpr const char16_t* kChartClipboardFormat = u"Orvanta Spreadsheet Chart";
bool CopyChartToClipboard(IQVChart* chart);
// Adds the chart image to the data source in that form; false, and nothing added, when it
// cannot be made.
bool CacheChartImage(IQVChart* chart, COleDataSource& source);
// The clipboard's chart image read into the chart; false when the clipboard has none.
bool PasteChart(IQVChart* chart, CSWorkbook* workbook);
// Whether the data offer a chart image in that form (null: false).
bool OffersChartImage(IDataObject* data);
// A new chart in the empty client item, read from the data's chart image over the workbook's
// cells; false, with the item left empty, when the data offer none, the chart cannot be made or
// the image does not read.
bool CreateChartFromData(COleClientItem& item, CSWorkbook* workbook, IDataObject* data);

// The series records of the chart; false when a write fails.
bool WriteSeriesRecords(IQVChart* chart, IStream* stream);
// Reads a 1036 run at the stream's place (nothing when another record comes). Each record is
// checked against its container and the bytes left; false for a damaged run.
bool ReadSeriesRecords(IQVChart* chart, IStream* stream, CSWorkbook* workbook, DWORD flags);

} // namespace calcdraw
