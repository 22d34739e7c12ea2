#include "apps/qvshow/ui/ColorSchemeSheet.h"

#include "apps/qvshow/doc/ShowSettings.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>
#include <memory>

CPColorSchemeSheet::CPColorSchemeSheet(CPColorSchemes& standard, const CPColorScheme& current, int startPage)
    : m_standard(standard), m_page(startPage)
{
    const int found = m_standard.Find(current);
    if (found < 0) {
        m_custom = true;
        m_canAdd = true;
        m_working = current;
        m_page = kCustomPage;
    } else {
        m_selected = found;
    }
}

void CPColorSchemeSheet::OnSelectCell(int cell)
{
    m_custom = false;
    m_selected = std::clamp(cell, 0, std::max(m_standard.GetCount() - 1, 0));
}

bool CPColorSchemeSheet::OnDelete()
{
    if (m_standard.GetCount() <= 1 || m_selected < 0 || m_selected >= m_standard.GetCount()) {
        CString text;
        if (!text.LoadString(17316) || text.IsEmpty())
            text = u"The last colour scheme cannot be deleted.";
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        m_selected = 0;
        return false;
    }
    m_standard.RemoveAt(m_selected);
    if (m_selected >= m_standard.GetCount())
        m_selected = m_standard.GetCount() - 1;
    return true;
}

void CPColorSchemeSheet::OnActivateCustom()
{
    m_page = kCustomPage;
    if (m_custom) {
        m_canAdd = true;
        return;
    }
    if (const CPColorScheme* chosen = m_standard.GetAt(m_selected))
        m_working = *chosen;
    m_canAdd = false;
}

void CPColorSchemeSheet::OnSwatchColor(int index, COLORREF color)
{
    if (index < 0 || index >= 8 || m_working.GetColor(index) == color)
        return;
    m_working.SetColor(index, color);
    m_canAdd = true;
}

void CPColorSchemeSheet::OnAdd()
{
    if (m_standard.Find(m_working) < 0)
        m_standard.Add(std::make_unique<CPColorScheme>(m_working));
    m_canAdd = false;
}

INT_PTR CPColorSchemeSheet::OnFinish(INT_PTR button)
{
    if (m_page == kCustomPage)
        m_result = m_working;
    else if (const CPColorScheme* chosen = m_standard.GetAt(m_selected))
        m_result = *chosen;
    return button;
}
