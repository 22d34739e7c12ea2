// CSWorkbook: commands over all sheets: printed pages, page counts, defined names from the
// importers and automation, idle time and the named styles.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "support/qvcells/FindData.h"
#include "apps/qvcalc/model/workbook/SException.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>

int CSWorkbook::PaginateForPrint(std::vector<DWORD>& job, int scope, bool skipBlankPages)
{
    job.clear();
    MakeFormatTablesCurrent();
    int total = 0;
    for (int i = 0; i < m_sheetCount; ++i) {
        if (scope != 2 && i != m_active)
            continue;
        CSDoc* sheet = m_sheets[size_t(i)].get();
        if (!sheet || sheet->GetCellCount() == 0)
            continue;
        SetActiveSheet(i);
        total += sheet->PaginateForPrint(job, skipBlankPages);
    }
    return total;
}

int CSWorkbook::CountPages()
{
    int total = 0;
    for (int i = 0; i < m_sheetCount; ++i)
        if (CSDoc* sheet = m_sheets[size_t(i)].get(); sheet && sheet->GetCellCount() != 0)
            total += sheet->GetAreaPageCount();
    return total;
}

void CSWorkbook::RepaginateActive()
{
    if (m_bulk)
        return;
    if (CSDoc* sheet = GetActiveSheet())
        sheet->GetCurrentPagination().Repaginate();
}

void CSWorkbook::ResetActivePagination()
{
    if (CSDoc* sheet = GetActiveSheet())
        sheet->RecomputeAllBreaks();
}

BOOL CSWorkbook::AddDefinedName(std::u16string_view name, std::u16string_view refText)
{
    CSDoc* first = GetSheet(0);
    try {
        return m_nameManager.DefineName(refText, *first->ctx(), 0, first, name, true);
    } catch (CSException* e) {
        e->Delete();
        return FALSE;
    }
}

void CSWorkbook::AddNameForReference(std::u16string_view name, std::u16string_view refText)
{
    CSDoc* first = GetSheet(0);
    if (!first)
        return;
    std::u16string text(refText);
    if (!text.empty() && text[0] == u'=')
        text.erase(0, 1);
    // Areas joined by the list separator (outside quoted sheet names), each "Sheet!A1" or
    // plain; all of them on one sheet, where the name then lives.
    const char16_t separator = GetListSeparartor(*first->ctx());
    std::vector<std::u16string> pieces(1);
    bool quoted = false;
    for (char16_t c : text) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == separator && !quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    int sheet = -1;
    for (std::u16string& piece : pieces) {
        int on = 0;
        const size_t bang = piece.rfind(u'!');
        if (bang != std::u16string::npos) {
            std::u16string sheetName = piece.substr(0, bang);
            if (!sheetName.empty() && (sheetName[0] == u'?' || sheetName[0] == u'\''))
                sheetName.erase(0, 1);
            if (!sheetName.empty() && sheetName.back() == u'\'')
                sheetName.pop_back();
            on = FindSheetByName(sheetName);
            if (on < 0)
                return;
            piece = piece.substr(bang + 1);
        }
        if (sheet >= 0 && on != sheet)
            return;
        sheet = on;
    }
    CSDoc* target = GetSheet(sheet);
    std::u16string areas = pieces[0];
    for (size_t i = 1; i < pieces.size(); ++i)
        areas += GetListSeparartor(*target->ctx()) + pieces[i];
    if (pieces.size() > 1) {
        try {
            m_nameManager.DefineName(areas, *target->ctx(), sheet, target, name, true);
        } catch (CSException* e) {
            e->Delete();
        }
        return;
    }
    LPCWSTR p = areas.c_str();
    std::unique_ptr<CCRef> owned(CSNameManager::ReadArea(*target->ctx(), p));
    if (!owned || !_IsEmpty(p))
        return;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!owned->GetRect(c1, r1, c2, r2))
        return;
    try {
        m_nameManager.DefineNameForRange({c1, r1, c2, r2}, name, *target->ctx(), sheet, target, true);
    } catch (CSException* e) {
        e->Delete();
    }
}

BOOL CSWorkbook::IdleAllSheets()
{
    BOOL more = FALSE;
    for (int i = 0; i < m_sheetCount; ++i)
        if (CSDoc* sheet = m_sheets[size_t(i)].get())
            more |= sheet->DoIdle(FALSE);
    return more;
}

void CSWorkbook::ListStyleNames(std::vector<std::u16string>& out) const
{
    for (int i = 0; i < m_styles.GetSize(); ++i)
        if (const CSFormat* style = m_styles.GetAt(i); style && style->GetName())
            out.push_back(*style->GetName());
}

CSWorkbook::TabColorPrompt& CSWorkbook::TabColorPromptSlot()
{
    static TabColorPrompt prompt;
    return prompt;
}

void CSWorkbook::SetTabColorPrompt(TabColorPrompt prompt)
{
    TabColorPromptSlot() = std::move(prompt);
}

BOOL CSWorkbook::OnSheetTabColor()
{
    CSDoc* sheet = GetSheet(m_active);
    int index = sheet->HasTabColor() ? NearestAppPaletteIndex(sheet->GetTabColor()) : -1;
    if (!TabColorPromptSlot() || !TabColorPromptSlot()(index))
        return FALSE;
    sheet->SetTabColor(index >= 0 ? PaletteIndexToRGB(index) : CSAppSettings::Get().backgroundColor);
    SetModifiedFlag();
    return TRUE;
}

BOOL CSWorkbook::SearchAllSheets(CCFindData& search, int scope)
{
    if (scope != 2)
        return TRUE;
    const int first = m_active;
    for (int i = m_sheetCount - 1; i >= 0; --i) {
        SetActiveSheet(i);
        CCFindData attempt = search;
        if (GetSheet(i)->FindNextMatch(attempt, false) == 0) {
            search = attempt;
            SetActiveSheet(first);
            return TRUE;
        }
    }
    if (m_active != first)
        SetActiveSheet(first);
    return FALSE;
}
