// The auto-filter's mouse tool: a press on a header cell's filter button opens the column's
// value list below the cell (the button's left half) or its value menu grouped by prefix (the
// right half); the entry chosen becomes the column's criterion. And the toggle that switches a
// sheet's auto-filter on over the selection (with the header row's buttons) or off.
#pragma once

#include "apps/qvcalc/datadlg/FilterValues.h"
#include "apps/qvcalc/datadlg/ValidationDropDown.h"
#include "apps/qvcalc/views/GridTools.h"
#include "platform/mfcui/GdiObject.h"

#include <memory>

class CCFormula;
class CSFilterTool;
class CSSpreadView;

// The column's values under its header cell: choosing an entry hands its criterion to the tool.
class CSFilterList : public CSHotTrackListBox {
public:
    CSFilterList(CSFilterTool& tool, int column, int row, CSFilterListEntries entries);
    // The entry's criterion to the tool; the custom entry runs the custom filter dialog, whose
    // Cancel leaves the column's criterion as it was.
    void choose() override;
    // Hides the list (the tool destroys it).
    void cancel() override;
    const CSFilterListEntries& Entries() const { return m_entries; }

private:
    CSFilterTool& m_tool;
    int m_column, m_row;
    CSFilterListEntries m_entries;
};

class CSFilterTool : public CSGridSelTool {
public:
    static constexpr UINT kCursorId = 10023;
    static constexpr BYTE kDecorator = 2;
    enum : UINT { IdList = 1001 };

    explicit CSFilterTool(CSGridView* view);
    ~CSFilterTool() override;

    // Any kind: the sheet has an auto-filter and the point lies on the filter button of a cell
    // that carries one.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    // A list already open closes and nothing else happens; else the right half of the button
    // opens the value menu, the rest the list. Nothing is captured.
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    BOOL OnLButtonDblClk(UINT flags, POINT pt) override { return OnLButtonDown(flags, pt); }
    BOOL OnLButtonUp(UINT, POINT) override { return TRUE; }
    // Closes an open list.
    BOOL OnRButtonDown(UINT flags, POINT pt) override;
    BOOL OnRButtonUp(UINT, POINT) override { return TRUE; }
    void OnMouseMove(UINT, POINT) override {}
    void Cancel() override;

    // The criterion (null: none) for the column of the list or menu last opened; the list goes.
    void ApplyCriterion(CCFormula* criterion);
    // Closes the list (and one chosen from before) without applying anything.
    void CloseList();
    // The same from inside the list's own handler: hidden now, freed at the next open or close.
    void DismissList();
    CSFilterList* GetList() const { return m_list.get(); }
    int GetColumn() const { return m_column; }
    CSGridView* GetView() const { return m_pView; }


private:
    void OpenList(POINT cell, const RECT& cellRect);
    void OpenMenu(POINT cell, const RECT& cellRect);

    std::unique_ptr<CSFilterList> m_list;
    std::unique_ptr<CSFilterList> m_dying; // chosen from: hidden, freed later
    CFont m_font; // the application's default font, made with the tool
    int m_column = -1;
};

// The auto-filter toggle (37411, 37224): off removes the criteria and the header buttons; on
// takes the selection's first range (a single cell grows to its current region), gives each
// header cell a button and shows the rows again. Nothing while a cell is edited.
void CSToggleAutoFilter(CSSpreadView& view);
