/*
 * Builds a property sheet from whichever formats are handed in and works out after OK which of
 * them changed. The constructor adds a page for each non-null input and copies most of the inputs
 * for later comparison. DoModal runs the sheet, has ClearUnchanged set the pointers of unchanged
 * formats to null, and then writes back the bullet and numbering choices. The results are in the
 * sheet's own m_in, so the creator has to read them there and not in the Inputs it passed.
 */
#include "apps/qvwrite/dialogs/TextProp.h"

#include "apps/qvwrite/dialogs/BorderDlg.h"
#include "apps/qvwrite/dialogs/BulletsDlg.h"
#include "apps/qvwrite/dialogs/ColumnsDlg.h"
#include "apps/qvwrite/dialogs/FontDlg.h"
#include "apps/qvwrite/dialogs/NumbersDlg.h"
#include "apps/qvwrite/dialogs/ParagraphDlg.h"
#include "apps/qvwrite/dialogs/ShadingDlg.h"
#include "apps/qvwrite/dialogs/TabDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/PropertySheet.h"

namespace {

// The table cell whose body is `body`; null for any other body.
CTableItemCell* CellOfBody(const CTextBody* body)
{
    if (body == nullptr || body->kind != CTextBody::CellBody || body->document == nullptr)
        return nullptr;
    // The cell is found by asking each body of the document in turn; null entries are skipped and
    // the first match wins.
    for (CTextBody* outer : body->document->bodies)
        if (CTableItemCell* cell = outer != nullptr ? outer->FindTableCellByBody(body) : nullptr)
            return cell;
    return nullptr;
}

} // namespace

CWTextProp::CWTextProp(const Inputs& inputs) : CXHelpPropertySheet(14929, nullptr, UINT(inputs.firstPage)), m_in(inputs)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The pages are added in a fixed order and absent ones leave no gap, so firstPage counts only
    // the pages present. With just para and tabs given, tabs is page 1.
    if (m_in.font != nullptr) {
        m_font = std::make_unique<CWFontDlg>(m_in.font, FALSE);
        m_fontCopy = *m_in.font;
        m_fontCopy.DropFonts();
        AddPage(m_font.get());
    }
    if (m_in.para != nullptr) {
        m_para = std::make_unique<CWFormatParagraph>(m_in.para, m_in.body);
        m_paraCopy = *m_in.para;
        AddPage(m_para.get());
    }
    if (m_in.tabs != nullptr) {
        m_tabs = std::make_unique<CWTabDlg>(m_in.tabs, m_in.body, m_in.tabValue);
        m_tabsCopy = *m_in.tabs;
        AddPage(m_tabs.get());
    }
    if (m_in.borders != nullptr) {
        m_borders = std::make_unique<CWBorderDlg>(m_in.borders);
        m_bordersCopy = *m_in.borders;
        AddPage(m_borders.get());
    }
    if (m_in.shading != nullptr) {
        // For a table cell the page works on the cell and never receives m_in.shading, so the
        // record still equals its copy after OK and ClearUnchanged clears the pointer.
        if (CTableItemCell* cell = CellOfBody(m_in.body))
            m_shading = std::make_unique<CWShadingDlg>(cell);
        else
            m_shading = std::make_unique<CWShadingDlg>(m_in.shading);
        m_shadingCopy = *m_in.shading;
        AddPage(m_shading.get());
    }
    if (m_in.columns != nullptr) {
        m_columns = std::make_unique<CWColumnsDialog>(m_in.textWidth, m_in.columns);
        m_columnsCopy = *m_in.columns;
        m_columns->m_nCount = m_in.columns->Columns();
        m_columns->m_bSeparator = m_in.columns->separator;
        m_columns->m_bEqual = m_in.columns->equalWidths;
        for (int i = 0; i < CWColumnsDialog::MaxColumns; ++i) {
            m_columns->m_cols[i][0] = m_in.columns->columns[i][0];
            m_columns->m_cols[i][1] = m_in.columns->columns[i][1];
        }
        AddPage(m_columns.get());
    }
    if (m_in.bullets != nullptr) {
        m_bullets = std::make_unique<CWBulletsDlg>(*m_in.bullets, m_in.document);
        AddPage(m_bullets.get());
    }
    if (m_in.numbering != nullptr) {
        m_numbers = std::make_unique<CNumbersDlg>(*m_in.numbering, m_in.document, m_in.body);
        AddPage(m_numbers.get());
    }
    if (m_bullets && m_numbers) {
        // The two pages exclude each other; a numbered selection opens on the numbering page.
        m_bullets->m_pNumberingCombo = &m_numbers->m_nCombo;
        m_numbers->m_pBulletPreset = &m_bullets->m_nPreset;
        if (m_bullets->m_nPreset == CWBulletsDlg::NoBullets && m_numbers->m_nCombo != -6)
            SetActivePage(1);
    }
}

CWTextProp::~CWTextProp() = default;

// Values that are undefined on both sides are equal whatever they hold, while a defined 10 and an
// undefined 10 differ. An attribute missing from this test would have its change dropped when
// nothing else changed.
bool CWTextProp::ParaEqual(const GParaStyle& a, const GParaStyle& b)
{
    auto same = [](const ParaValue& x, const ParaValue& y) {
        return x.defined == y.defined && (!x.defined || x.value == y.value);
    };
    return same(a.m_nLeftIndent, b.m_nLeftIndent) && same(a.m_nRightIndent, b.m_nRightIndent) &&
           same(a.m_nFirstIndent, b.m_nFirstIndent) && a.m_bLineSpacingDefined == b.m_bLineSpacingDefined &&
           (!a.m_bLineSpacingDefined || a.m_fLineSpacing == b.m_fLineSpacing) &&
           same(a.m_nLineHeight, b.m_nLineHeight) && same(a.m_nSpaceBefore, b.m_nSpaceBefore) &&
           same(a.m_nSpaceAfter, b.m_nSpaceAfter) && a.m_nAlign == b.m_nAlign && TabsEqual(a.m_tabs, b.m_tabs);
}

// Two stops that are both undefined with the same kind are equal even at positions 500 and 900.
bool CWTextProp::TabsEqual(const TabStops& a, const TabStops& b)
{
    for (int i = 0; i < TabStops::Count; ++i) {
        const TabStop& x = a[i];
        const TabStop& y = b[i];
        if (x.kind != y.kind || x.defined != y.defined || (x.defined && x.pos != y.pos))
            return false;
    }
    return true;
}

bool CWTextProp::ShadingsEqual(const ShadeGroup& a, const ShadeGroup& b)
{
    return a.start == b.start && a.end == b.end && a.colour1 == b.colour1 && a.colour2 == b.colour2 &&
           a.density == b.density && a.pattern == b.pattern;
}

// A null pointer tells the creator that there is nothing to apply for that format. Bullets and
// numbering have no copy to compare with and keep their pointers. A second call does no harm, as
// cleared pointers are skipped.
void CWTextProp::ClearUnchanged()
{
    if (m_in.font != nullptr && m_in.font->IsEqual(m_fontCopy))
        m_in.font = nullptr;
    if (m_in.para != nullptr && ParaEqual(*m_in.para, m_paraCopy))
        m_in.para = nullptr;
    if (m_in.tabs != nullptr && TabsEqual(*m_in.tabs, m_tabsCopy))
        m_in.tabs = nullptr;
    // A side that is off counts as unchanged whatever line it keeps.
    if (m_in.borders != nullptr && BorderSpecsEqual(*m_in.borders, m_bordersCopy))
        m_in.borders = nullptr;
    if (m_in.shading != nullptr && ShadingsEqual(*m_in.shading, m_shadingCopy))
        m_in.shading = nullptr;
    if (m_in.columns != nullptr && m_in.columns->SameLayout(m_columnsCopy))
        m_in.columns = nullptr;
}

INT_PTR CWTextProp::DoModal()
{
    // Any result other than IDOK returns with the pointers uncleared, so the creator has to check
    // the result before it applies anything.
    const INT_PTR result = CXHelpPropertySheet::DoModal();
    if (result == IDOK) {
        ClearUnchanged();
        // These two pages were given values and not the pointers, so their choices reach the
        // creator's variables only here, and only after OK.
        if (m_numbers && m_in.numbering)
            *m_in.numbering = m_numbers->GetChosenListStyle();
        if (m_bullets && m_in.bullets)
            *m_in.bullets = m_bullets->m_nPreset;
        return 1;
    }
    return result;
}
