// The reading of a sheet's SpreadsheetML drawing part: each anchor's corners, its shape,
// picture or group handed to the imported-shape classes, charts through the chart bridge, and a
// plain rectangle where the content has no reader.
#pragma once

#include "apps/qvcalc/xlsx/SheetDrawings.h"

namespace msox::ooxml::dml::_2006::spreadsheetDrawing {
class C_CT_TwoCellAnchor;
class C_CT_OneCellAnchor;
class C_CT_AbsoluteAnchor;
class C_CT_Marker;
class C_CT_Shape;
class C_CT_Picture;
class C_CT_GroupShape;
class C_CT_GraphicalObjectFrame;
} // namespace msox::ooxml::dml::_2006::spreadsheetDrawing
namespace msox::ooxml::dml::_2006::ch {
class C_CT_RelId;
}
class COOXMLDrawingContext;
class COOXMLShapeGroup;

namespace xdr = msox::ooxml::dml::_2006::spreadsheetDrawing;

// Every anchor of the part in order, then the imported shapes onto the sheet. False when an
// anchor of another kind or content was skipped (the others still came in).
bool ImportAnchors(COOXMLDrawingContext& drawing);
// False for a null anchor or content without a reader; else the content's result.
bool ImportTwoCellAnchor(COOXMLDrawingContext& drawing, const xdr::C_CT_TwoCellAnchor* anchor);
bool ImportOneCellAnchor(COOXMLDrawingContext& drawing, const xdr::C_CT_OneCellAnchor* anchor);
bool ImportAbsoluteAnchor(COOXMLDrawingContext& drawing, const xdr::C_CT_AbsoluteAnchor* anchor);
// The point cleared, then filled; absent parts read as 0, values beyond the sheet are bounded.
void ReadAnchorMarker(const xdr::C_CT_Marker* marker, AnchorPoint& point);
// A new imported shape, picture or group at the end of the parent's members (a top-level one
// keeps its place among the sheet's objects). True.
bool ReadShapeElement(COOXMLDrawingContext& drawing, const xdr::C_CT_Shape* element, const AnchorPoint* from,
                      const AnchorPoint* to, COOXMLShapeGroup& parent);
bool ReadPictureElement(COOXMLDrawingContext& drawing, const xdr::C_CT_Picture* element, const AnchorPoint* from,
                        const AnchorPoint* to, COOXMLShapeGroup& parent);
bool ReadGroupElement(COOXMLDrawingContext& drawing, const xdr::C_CT_GroupShape* element, const AnchorPoint* from,
                      const AnchorPoint* to, COOXMLShapeGroup& parent);
// Charts of the frame at the anchor; false when the frame holds anything else.
bool ReadGraphicFrameElement(COOXMLDrawingContext& drawing, const xdr::C_CT_GraphicalObjectFrame* frame,
                             const AnchorPoint& from, const AnchorPoint& to);
// False without an id, a chart part or a chart that reads.
bool ImportChartFrame(COOXMLDrawingContext& drawing, const msox::ooxml::dml::_2006::ch::C_CT_RelId* chart,
                      const AnchorPoint& from, const AnchorPoint& to);
// A rectangle over the anchor's area. True.
bool AddAnchorPlaceholder(COOXMLDrawingContext& drawing, const AnchorPoint& from, const AnchorPoint& to);
