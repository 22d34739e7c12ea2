// CSSheetTabs: the content of a sheet window's tab strip, headless: one tab per shown sheet with
// its label and colour, and the active tab. The strip's painting and mouse handling belong to
// the frame's window; the workbook only edits the content.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class CSSheetTabs {
public:
    struct Tab {
        std::u16string label;
        COLORREF color = 0xFFFFFF;
    };

    int GetCount() const { return int(m_tabs.size()); }
    // A position past the end appends.
    void InsertTab(int position, std::u16string_view label);
    // Nothing for a position outside the strip.
    void DeleteTab(int position);
    void SetLabel(int position, std::u16string_view label);
    void SetColor(int position, COLORREF color);
    const Tab* GetTab(int position) const;
    void ActivateTab(int position);
    int GetActiveTab() const { return m_active; }
    // Recomputes the layout; counted so that tests see the workbook ask for it.
    void RecalcLayout() { ++m_layouts; }
    int GetLayoutCount() const { return m_layouts; }
    std::u16string Labels() const;

private:
    std::vector<Tab> m_tabs;
    int m_active = 0;
    int m_layouts = 0;
};
