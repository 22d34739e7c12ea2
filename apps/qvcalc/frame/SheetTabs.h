// CSSheetTabs: a sheet window's tab strip: one trapezoid tab per shown sheet with its label and
// colour, four scroll buttons before them, the active tab and the selected ones. Headless: the
// geometry, the scrolling and the mouse's selection rules are here, the window that paints and
// feeds them sits on top; the workbook only edits the content.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <string>
#include <vector>

class CSSheetTabs {
public:
    struct Tab {
        std::u16string label;
        COLORREF color = 0xFFFFFF;
        int width = kTabPadding;
        bool selected = false;
    };
    // The scroll buttons, as bits of a set.
    enum : UINT { kFirst = 1, kPrevious = 2, kNext = 4, kLast = 8, kAllButtons = 15 };
    // What the strip tells its owner (the splitter).
    enum : UINT { kActivated = 2024, kDoubleClicked = 2025, kSelectionCleared = 2026 };
    enum : int { kTabPadding = 20, kOverlap = 5, kSlant = 6, kScrollStep = 10 };

    int GetCount() const { return int(m_tabs.size()); }
    // A position past the end appends.
    void InsertTab(int position, std::u16string_view label);
    // Nothing for a position outside the strip. Removing the active tab activates the one now at
    // its place, or the last.
    void DeleteTab(int position);
    void SetLabel(int position, std::u16string_view label);
    void SetColor(int position, COLORREF color);
    const Tab* GetTab(int position) const;
    // The program's own switch (the workbook's active sheet): selects the tab alone and brings it
    // into view without telling the owner, who made the switch.
    void ActivateTab(int position);
    // The same for a tab among the selected ones (a group of sheets printing one after another),
    // except that the others stay selected.
    void ActivateTabKeepingSelection(int position);
    int GetActiveTab() const { return m_active; }
    bool IsActiveValid() const { return m_activeValid; }
    // Recomputes the tabs' widths and the buttons; counted so that tests see the workbook ask.
    void RecalcLayout();
    int GetLayoutCount() const { return m_layouts; }
    std::u16string Labels() const;

    // The width of a label in the active tabs' font; without one every label counts as empty.
    void SetMeasure(std::function<int(std::u16string_view)> measure) { m_measure = std::move(measure); }
    // Called with kActivated (the active index), kDoubleClicked (a tab) or kSelectionCleared.
    void SetNotify(std::function<void(UINT, WPARAM)> notify) { m_notify = std::move(notify); }
    // Called after every change of what the strip shows (tabs, labels, colours, the active and
    // selected tabs, the offset, the buttons), whoever made it: the window repaints.
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    // The buttons present and each one's size (the tab height too); the strip's client size.
    void SetButtons(UINT buttons, int buttonSize);
    void Resize(int width, int height);
    int GetWidth() const { return m_width; }

    int GetOffset() const { return m_offset; }
    UINT GetDisabledButtons() const { return m_disabled; }
    RECT ButtonRect(UINT button) const;
    RECT TabArea() const;
    // The tab's bounding box, and its corners (top left, bottom left, bottom right, top right).
    RECT TabBox(int position) const;
    void TabPolygon(int position, POINT corners[4]) const;
    // The first tab (in order: on an overlap the left one) whose shape holds the point; -1 none.
    int HitTest(POINT pt) const;
    // The button under the point; 0 none.
    UINT ButtonAt(POINT pt) const;

    // A press of an enabled scroll button (once; a held button repeats with Step). Each gives
    // how far the tabs moved (new offset less old).
    int PressButton(UINT button);
    int BringTabIntoView(int position);

    // The left button (or the right one, before its menu) on a tab: Ctrl toggles the tab's
    // selection, Shift selects from the active tab to it and activates it, neither activates it
    // alone. Nothing for a position outside the strip.
    void Click(int position, bool ctrl, bool shift);
    // Double-click on the strip, away from the buttons: reports the tab there, or 0.
    void DoubleClick(POINT pt);
    void MakeTabActive(int position);
    void ClearTabSelection();

    // The tabs' text is white on a dark colour, else black; the checkerboard of an unselected tab
    // mixes the colour with this shade of it.
    static COLORREF TextColor(COLORREF color);
    static COLORREF ContrastShade(COLORREF color);
    // How narrow and wide the strip may be dragged: firstColumn is the splitter's first column,
    // arrow the width of a scroll bar's arrow.
    static int MinTrackWidth(int arrow) { return 5 * arrow; }
    static int MaxTrackWidth(int firstColumn, int arrow) { return firstColumn - 5 * arrow; }

private:
    int ButtonsWidth() const;
    void Measure(Tab& tab) const;
    void UpdateButtonStates();
    void Notify(UINT message, WPARAM wParam) const;
    void Changed() const;

    std::vector<Tab> m_tabs;
    int m_active = 0;
    bool m_activeValid = false;
    int m_layouts = 0;
    std::function<int(std::u16string_view)> m_measure;
    std::function<void(UINT, WPARAM)> m_notify;
    std::function<void()> m_changed;
    UINT m_buttons = kAllButtons;
    UINT m_disabled = kAllButtons;
    int m_buttonSize = 17;
    int m_width = 0;
    int m_height = 17;
    int m_offset = 0;
};
