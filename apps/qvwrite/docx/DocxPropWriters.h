// Property writers of the DOCX export: a character or paragraph format of the word processor as
// rPr or pPr content, written only where it differs from its base (the style or the document's
// defaults the reader starts from). Lengths go from 0.1 mm to twips, sizes to half-points.
#pragma once

#include "support/xmlbind/Forward.h"

#include <cstdint>

class GFontStyle;
class GParaStyle;
struct ParaValue;
struct DocxTableWidth;
struct PageFormat;
namespace msox::ooxml::wml::_2006::main {
class C_CT_TblWidth;
}

namespace docx {

// 0.1 mm to twips, rounded (254 gives 1440).
std::int32_t Mm10ToTwips(std::int64_t mm10);
// A paragraph length in twips: those it was read with while they still stand for its value,
// else its 0.1 mm converted.
std::int32_t LengthTwips(const ParaValue& length);
// 0.1 mm to twips through whole points, as page margins are kept (250 gives 1420).
std::int32_t Mm10ToTwipsByPoints(std::int64_t mm10);
// 0.1 mm to half-points, rounded (42 gives 24).
std::int32_t Mm10ToHalfPoints(std::int64_t mm10);
// 0.1 mm to EMU, 3600 a tenth with a half added and truncated toward zero (10 gives 36000,
// -1 gives -3599); not finite gives 0.
std::int64_t Mm10ToEmu(double mm10);

// Writes into rPr (a wml CT_RPr or CT_ParaRPr) what format has and base has not, or has
// otherwise; a null base writes every value the format sets. A toggle that base has on and
// format off is written off. False when nothing was written.
bool WriteRunProps(xmlbind::impl::A_CT_base* rPr, const GFontStyle& format, const GFontStyle* base);
// The same for a paragraph format into pPr (a wml CT_PPr or CT_PPrBase): indents, spacing,
// alignment and tab stops. Tab stops are written in the table's order.
bool WriteParaProps(xmlbind::impl::A_CT_base* pPr, const GParaStyle& format, const GParaStyle* base);

// A table width record into a width element (tblW, tblInd, tcW, a cell margin ...): w:w the
// record's w / 100000, w:type nil, pct, dxa by its code, auto for any other.
void WriteTblWidth(const DocxTableWidth& width, msox::ooxml::wml::_2006::main::C_CT_TblWidth* e);
// A length in twips as a dxa width record.
DocxTableWidth TwipsWidth(std::int64_t twips);

// The stops a reader would not make again by itself: format's tab table without the default
// stops after the last set one (left stops on multiples of interval) and without the stop the
// layout keeps at the line's right edge (the last right stop before those defaults, when it
// stands where the table was last limited to).
void KeepExplicitTabs(GParaStyle& format, int interval);

} // namespace docx
