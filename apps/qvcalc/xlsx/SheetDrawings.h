// A sheet's drawing objects in its SpreadsheetML drawing part: shapes, text boxes, curves and
// groups as absolute anchors with their DrawingML shape, charts as chart parts behind graphic
// frames; and the reading of such a part from any of its three anchor kinds.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/ctx/Context.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace msox::ooxml::sml::_2006::main {
class C_CT_Worksheet;
}
namespace msox::ooxml::dml::_2006::ch {
class C_CT_RelId;
}
namespace msox::ooxml::dml::_2006::spreadsheetDrawing {
class C_CT_GraphicalObjectFrame;
}
namespace qvo {
class I_base_object;
}
class COOXMLDrawingContext;
namespace dgxio {
struct ChartPartFormatting;
class AShapePropsContext;
}
namespace pkgzip {
class Part;
}
class CSDoc;
struct CSOOXMLRun;

// One corner of an anchored object: zero-based column and row, offsets in EMU.
struct AnchorPoint {
    std::int32_t col = 0, row = 0, colOff = 0, rowOff = 0;
};

// The corner's place on the sheet in drawing units (9525 EMU each).
double AnchorX(const CSDoc& sheet, const AnchorPoint& p);
double AnchorY(const CSDoc& sheet, const AnchorPoint& p);

class CSWorkbook;

// "Sheet!$A$1:$B$3", "'My Sheet'!A1" or "A1:B3": the sheet (-1 for none named) and the
// inclusive cells (left, top, right, bottom); false for anything else, a sheet the workbook
// lacks or several areas.
bool ParseAreaReference(CSWorkbook& workbook, std::u16string_view text, int& sheet, int (&box)[4]);

// Writes "/xl/drawings/drawing<index + 1>.xml" with the sheet's objects (comment notes and
// embedded objects go to the legacy drawing instead) and links it from the worksheet. True
// when the sheet has no such object or all were written; false, with r.error, when a part
// could not be made.
bool WriteSheetDrawing(CSOOXMLRun& r, msox::ooxml::sml::_2006::main::C_CT_Worksheet& ws, CSDoc& sheet, int index,
                       pkgzip::Part& sheetPart);

// Reads the drawing part the worksheet names into the sheet's drawing layer. What cannot be
// read is skipped; a connector or content part becomes a rectangle at its anchor.
void ReadSheetDrawing(CSOOXMLRun& r, const msox::ooxml::sml::_2006::main::C_CT_Worksheet& ws, CSDoc& sheet,
                      pkgzip::Part& sheetPart);

// Notes an object left out because its part could not be read: "`what` on sheet S (the part)
// was left out: why"; `partly`: the part broke off, and what was read before the damage is kept.
void NoteObjectLeftOut(CSOOXMLRun& r, const char* what, const CSDoc& sheet, const pkgzip::Part* part,
                       const std::string& why, bool partly = false);
// Why a part gave no bytes: the package's reason, else a plain one.
std::string UnreadBytesReason(const CSOOXMLRun& r);

// The chart part the drawing part's reference names, as a chart object over the rectangle with
// its series bound to the workbook's cells where they name them. False when the part is missing
// or does not read (noted as left out); nothing is then left on the sheet. The part's scheme colours resolve against
// colours (the workbook's theme) when it is given.
bool ImportSheetChart(CSOOXMLRun& r, pkgzip::Part& drawingPart, CSDoc& sheet,
                      const msox::ooxml::dml::_2006::ch::C_CT_RelId* ref, const qvo::DRect& rect,
                      dgxio::ChartPartFormatting* props, dgxio::AShapePropsContext* colours = nullptr);

// The chart of the object as a new chart part related from the drawing part, and the frame
// naming it (inGroup: the frame carries its place, a member of a group having no anchor). False
// for an object without a chart or a chart that does not go out; a part that cannot be made
// marks the drawing failed.
bool WriteSheetChart(COOXMLDrawingContext& drawing, msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_GraphicalObjectFrame* frame,
                     const qvo::TPtr<qvo::I_base_object>& object, const qvo::DRect& rect, bool inGroup);

// The process-wide number the next chart part gets (frame name and part path); it never
// restarts, so charts of a second workbook saved by the same program continue the numbering.
int NextChartNumberForTesting();
