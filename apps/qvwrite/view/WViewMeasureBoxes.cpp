// The ribbon's length boxes: the paragraph's left and right indent, space before and after, and
// the selected table cells' width and height.
// Each shows the caret body's value in the options' unit while the user is not typing in it,
// and takes a typed length in any known unit, or a spin step of its last shown decimal.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <string>

namespace {

constexpr UINT CmdLeftIndent = 38821, CmdRightIndent = 38822, CmdSpaceBefore = 38823, CmdSpaceAfter = 38824;
constexpr UINT CmdCellWidth = 38851, CmdCellHeight = 38852;
// Indents stay within a quarter of the column less 40 mm, and may always reach 20 mm.
constexpr int IndentReserve = 400, IndentFloor = 200;

struct Measure {
    double number = 0;
    std::u16string unit; // empty when none was typed
};

// "<number> <unit>": a number, then a unit word of at most 10 characters; false without number.
bool ScanMeasure(const CString& text, Measure& out)
{
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i)
        narrow += text[i] < 0x80 ? char(text[i]) : '?';
    const char* begin = narrow.c_str();
    char* end = nullptr;
    out.number = std::strtod(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    out.unit.clear();
    for (; *end && *end != ' ' && out.unit.size() < 10; ++end)
        out.unit += char16_t(*end);
    return std::isfinite(out.number);
}

// base to a whole power, by repeated squaring; a negative power gives the reciprocal.
float PowerOf(int exponent, float base)
{
    float result = 1.0f, square = base;
    for (unsigned n = unsigned(exponent < 0 ? -exponent : exponent); n; n >>= 1) {
        if (n & 1)
            result *= square;
        square *= square;
    }
    return exponent < 0 ? 1.0f / result : result;
}

ParaValue GParaStyle::*FieldOf(UINT id)
{
    switch (id) {
    case CmdLeftIndent: return &GParaStyle::m_nLeftIndent;
    case CmdRightIndent: return &GParaStyle::m_nRightIndent;
    case CmdSpaceBefore: return &GParaStyle::m_nSpaceBefore;
    case CmdSpaceAfter:
    default: return &GParaStyle::m_nSpaceAfter;
    }
}

// A length (0.1 mm) as the boxes show it: "<value> <unit>" in the options' unit.
std::u16string FormatLength(int length)
{
    const std::u16string unit = GetUnitSuffix();
    float factor = 10.0f;
    int decimals = 1;
    ParseUnitName(unit, &factor, &decimals);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, double(length) / factor);
    std::u16string text(buf, buf + std::char_traits<char>::length(buf));
    text += u' ';
    text += unit;
    return text.substr(0, 19);
}

} // namespace

void CWView::OnUpdateParaMeasure(CCmdUI* pCmdUI)
{
    auto* edit = DYNAMIC_DOWNCAST(CXTPControlEdit, CXTPControl::FromUI(pCmdUI));
    CTextBody* body = GetCaretBody();
    if (edit && !edit->HasFocus() && body) {
        const int start = std::min(body->selStart, body->selEnd), end = std::max(body->selStart, body->selEnd);
        SHORT style = 0;
        BYTE named = 0;
        GParaStyle format(1);
        body->GetRangeParaFormat(start, end, style, named, format);
        edit->SetEditText(CString(FormatLength((format.*FieldOf(pCmdUI->m_nID)).value).c_str()));
    }
    pCmdUI->Enable(TRUE);
}

void CWView::OnMeasureEnter(UINT id, tagNMHDR* pNotify, LRESULT* pResult)
{
    auto* edit = pNotify ? DYNAMIC_DOWNCAST(CXTPControlEdit, reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl) : nullptr;
    if (!edit)
        return;
    if (pResult)
        *pResult = 1;
    Measure m;
    if (!ScanMeasure(edit->GetEditText(), m))
        return;
    if (m.unit.empty())
        m.unit = GetUnitSuffix();
    ApplyMeasure(id, m.unit, m.number);
}

void CWView::OnMeasureSpin(UINT id, tagNMHDR* pNotify, LRESULT* pResult)
{
    auto* spin = reinterpret_cast<NMXTPUPDOWN*>(pNotify);
    auto* edit = spin ? DYNAMIC_DOWNCAST(CXTPControlEdit, spin->pControl) : nullptr;
    if (!edit)
        return;
    if (pResult)
        *pResult = 1;
    Measure m;
    if (!ScanMeasure(edit->GetEditText(), m))
        return;
    // A number shown without its unit steps in the options' unit.
    if (m.unit.empty())
        m.unit = GetUnitSuffix();
    float factor = 0;
    int decimals = 0;
    if (!ParseUnitName(m.unit, &factor, &decimals))
        return;
    m.number = std::max(0.0, m.number + double(spin->iDelta) / double(PowerOf(decimals, 10.0f)));
    ApplyMeasure(id, m.unit, m.number);
}

BOOL CWView::ApplyMeasure(UINT id, const std::u16string& unit, double number)
{
    if (id == CmdCellWidth || id == CmdCellHeight) {
        float factor = 0;
        int decimals = 0;
        if (!ParseUnitName(unit, &factor, &decimals))
            return FALSE;
        return ApplyCellMeasure(id == CmdCellWidth, int(SHORT(std::floor(double(factor) * number + 0.5))));
    }
    return ApplyParaMeasure(id, unit, number);
}

void CWView::OnUpdateCellMeasure(CCmdUI* pCmdUI)
{
    auto* edit = DYNAMIC_DOWNCAST(CXTPControlEdit, CXTPControl::FromUI(pCmdUI));
    CTableItemCell* cell = GetCurrentCell();
    const CTable* table = cell ? m_pCurCell.m_pCurTable : nullptr;
    if (!table || table->m_selection.empty() || !table->m_selection.back()->GetCell()->GetContent())
        return;
    CTableItemCell* last = table->m_selection.back()->GetCell();
    const bool width = pCmdUI->m_nID == CmdCellWidth;
    if (edit && !edit->HasFocus())
        edit->SetEditText(CString(FormatLength(width ? last->GetWidth() : last->GetHeight()).c_str()));
    // The height only counts where the rule is not automatic.
    pCmdUI->Enable(width || last->GetHeightRule() != 0 || (edit && edit->HasFocus()));
}

BOOL CWView::ApplyParaMeasure(UINT id, const std::u16string& unit, double number)
{
    CTextBody* body = GetCaretBody();
    float factor = 0;
    int decimals = 0;
    // A unit word the boxes do not know changes nothing.
    if (!body || !m_pDoc || !ParseUnitName(unit, &factor, &decimals))
        return FALSE;
    const double v = double(factor) * number;
    const bool indent = id == CmdLeftIndent || id == CmdRightIndent;
    double limit = 0;
    if (indent) {
        const int line = std::clamp(body->FindLineAt(body->caretPos), 0, std::max(body->lines.GetCount() - 2, 0));
        limit = std::max((body->GetLineColumnWidth(line) - IndentReserve) / 4, IndentFloor);
    } else if (m_pDoc->GetSectionCount() > 0) {
        const int section = std::clamp(body->FindSectionAt(body->caretPos), 0, m_pDoc->GetSectionCount() - 1);
        limit = m_pDoc->GetSection(section).Effective().PrintableHeight();
    }
    if (v < 0 || v > limit)
        return FALSE;
    // Every paragraph of the range takes the value, also where the box showed a mixed one.
    GParaStyle change(1);
    change.*FieldOf(id) = ParaValue{SHORT(std::floor(v + 0.5)), 1};
    ApplyParaFormatToTargets(change);
    return TRUE;
}
