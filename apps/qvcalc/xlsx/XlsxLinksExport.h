// The links a package held that the workbook keeps in the package's own terms (CSFileLinks),
// written into the package being saved: the parts of links to other workbooks and the sheets'
// hyperlink elements, the drawing objects' hyperlinks.
#pragma once

#include "platform/win/WinDef.h"

struct CSFileLinks;
class CSDoc;
class CSWorkbook;
namespace pkgzip {
class Package;
class Part;
}
namespace msox::ooxml::sml::_2006::main {
class C_CT_Workbook;
class C_CT_Worksheet;
}
namespace msox::ooxml::dml::_2006::main {
class C_CT_NonVisualDrawingProps;
}

// Each link to another workbook as read, named by the workbook in the file's order; false when a
// part or relationship cannot be made. Nothing for none.
bool WriteExternalLinks(pkgzip::Package& package, pkgzip::Part* workbookPart,
                        msox::ooxml::sml::_2006::main::C_CT_Workbook* book, const CSFileLinks& links);
// The sheet's hyperlinks as read while its cells keep them; false when a relationship cannot be
// made.
bool WriteKeptHyperlinks(msox::ooxml::sml::_2006::main::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* part,
                         const CSFileLinks& links);
// The cell holds the HYPERLINK formula a kept link element gave it: the element goes back, the
// cell with its text.
bool HoldsKeptHyperlink(CSDoc& sheet, const CSFileLinks& links, int row, int col);
// A drawing object's hyperlink as read (its place among the workbook's kept shape links plus
// 1) on its non-visual properties, related from the drawing part once a target; nothing for an
// index the workbook does not hold.
void WriteShapeLink(msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingProps* cNvPr, LONG link, CSWorkbook* workbook,
                    pkgzip::Part* drawingPart);
