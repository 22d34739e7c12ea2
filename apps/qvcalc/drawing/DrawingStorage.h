// The drawing layer in the native workbook: every sheet's objects in the "DGS" stream (Escher
// records through the drawing exchange, sheets in order) and each embedded chart's image as a
// chart data-source record (type 580) in the sheet's run of the "Objects" stream; loading binds
// the images to the charts once the drawings are read.
#pragma once

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "libs/qvow/impex/Escher.h"

#include <span>
#include <vector>

class CSDoc;
class CSWorkbook;

// A chart data-source record read: its chart's 32-bit object id and the image, bound after the
// drawings are loaded.
class CSDGSIEChartDataSource : public CSBaseDGSIECmd {
public:
    CSDGSIEChartDataSource(CSDoc* sheet, DWORD objectId, std::vector<BYTE> block);
    ~CSDGSIEChartDataSource() override;
    // 0 done, -1 no block or sheet, -2 no node map, -3 no node for the id, -4 no OLE part,
    // -5 no chart, -6 the chart refused the image.
    int Execute(const qvo::ctx::c_ctx& ctx, qvo::impex::I_node_map* map) override;
    DWORD ObjectId() const { return m_objectId; }

private:
    CSDoc* m_sheet;
    DWORD m_objectId;
    std::vector<BYTE> m_block;
};

namespace calcdraw {

inline constexpr WORD kChartRecordType = 580;

// The drawing exchange's walk over the given sheets' root groups, in order (the exchange owns it).
qvo::impex::escher::root_iterator* NewRootIterator(std::vector<qvo::TPtr<qvo::I_root_group>> groups);

// The sheet's records, one per chart at any depth (charts whose image cannot be made have none).
std::vector<BYTE> WriteChartDataSourceRecords(CSDoc& sheet);
// Reads the run of 580 records at the start of the bytes: each with an object id and a count
// becomes a command on the workbook's list; records with id 0 or count 0 make none. A header,
// id or count past the end, or a count beyond its record's length, raises the archive's
// end-of-file error. Answers the commands made.
int ReadChartDataSourceRecords(CSDoc& sheet, std::span<const BYTE> bytes);

// The "DGS" stream of the workbook; empty when no sheet has an object. A failed write when
// objects exist raises an archive error (the previous file stays).
std::vector<BYTE> SaveDrawings(CSWorkbook& workbook);
// Reads "DGS" into the sheets in order and runs the chart commands with its node map. Damaged
// records raise the archive's error; an empty stream does nothing.
void LoadDrawings(CSWorkbook& workbook, std::span<const BYTE> bytes);
// Gives each cell comment read from the file the note the drawings brought under its stored id.
void BindCommentNotes(CSWorkbook& workbook, const qvo::ctx::c_ctx& ctx, qvo::impex::I_node_map* map);

} // namespace calcdraw
