// The pivot table view's controller: the engine's user interface over one grid view, attached
// to at most one pivot table of the view's workbook at a time. In the design state the table's
// areas are painted over its cells and its fields are listed in the pivot pane; in the running
// state the table is written into the cells. The controller shows the Pivot tab while a table
// is attached, and keeps the workbook's stored table in step with every change.
#pragma once

#include "apps/qvcalc/model/pivot/PivotTable.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "support/qvpivot/PivotTableUI.h"

#include <memory>
#include <vector>

class CSGridView;
class CSPivotLayout;
class CSPivotSheetTable;
class CSWorkbook;

class CSPivotTableUI : public orvanta::pivot::CPivotTableUI {
public:
    // Message 0x850's ids: the chart tab and the drawing tab hidden first, the Pivot tab, and
    // in menu style the pivot tool bar.
    static constexpr UINT kChartTab = 37277, kDrawingTab = 42164, kPivotTab = 37279, kPivotToolBar = 11008;
    // Said when a running table reached the sheet's last column or row and was cut there.
    static constexpr UINT kSpilledMessage = 10730;

    CSPivotTableUI();
    ~CSPivotTableUI() override;

    // The controller serving the program's sheet views (the main frame's pivot commands make it)
    // bound to the view; null when no frame made one or without a view.
    static CSPivotTableUI* ForView(CSGridView* view);
    // The main frame's controller; null removes it when it is that one.
    static void SetFrameController(CSPivotTableUI* ui);
    static void ClearFrameController(CSPivotTableUI* ui);
    // The frame's controller when it serves the view already; null otherwise (nothing bound).
    static CSPivotTableUI* Serving(const CSGridView* view);
    // The view shows its sheet: the controller serving it (or, when the sheet holds tables to
    // run again, bound to it) runs them.
    static void SheetShown(CSGridView* view);
    // The view is being destroyed: a controller bound to it drops its table (hiding the pivot
    // user interface) and keeps no pointer to it.
    static void ViewGone(const CSGridView* view);

    // The grid view's left press or double click (client point, mouse flags): the table of the
    // view's sheet under the cell is attached (none detaches) and takes the press. True when the
    // table used it; its moves and the release then come here too.
    bool RoutePress(POINT pt, UINT flags, bool doubleClick);
    bool RouteMouseMove(POINT pt, UINT flags);
    bool RouteRelease(POINT pt, UINT flags);
    // The view's right press over a table: attached, then its own handling of the right button.
    bool RouteRightPress(POINT pt, UINT flags);
    // The view shows its sheet (again): a table of another sheet is let go, then the marked
    // tables of this sheet (read from a file) run again over a sheet range and are left
    // detached. A database source is not connected here: its table waits for Refresh.
    void RunSheetTables();

    // The hosting view (not owned); a change of view detaches the table first.
    void SetView(CSGridView* view);
    CSGridView* GetView() const { return m_view; }

    // Attaches the engine's table of a stored table of the view's workbook (null: none) and
    // shows the pivot user interface in the table's state; nothing when it is attached already.
    // False when the stored table's source cannot be bound.
    bool ActivateTable(CSPivotTable* stored);
    // A new table: appended to the workbook's list on the view's active sheet and attached in
    // the design state. The stored table, or null without a view.
    CSPivotTable* InsertTable(std::unique_ptr<CSPivotSheetTable> table);
    // The stored table attached, null when none (or when the workbook no longer holds it).
    CSPivotTable* GetStoredTable() const;
    CSPivotSheetTable* GetTable() const { return m_table.get(); }

    void SetTableRange(const CSRange& range);
    const CSRange& GetTableRange() const { return m_tableRange; }
    const CSRange& GetFilledRange() const { return m_filledRange; }
    // Brings the sheet up to date after a change of the attached table.
    void ApplyTableChange();
    // The running table's field a cell belongs to; empty at the anchor and outside.
    orvanta::types::CString FieldNameAt(int col, int row) const;
    // Adds the fields (area 0 rows, 1 columns, 2 pages, 3 data) and applies the change; false
    // without a table or for names the table does not have.
    virtual bool AddFieldsToArea(const std::vector<orvanta::types::CString>& fields, int area);
    // The pivot pane's field list from the table's fields.
    void FillFieldList();
    // The view's Run command: running tables switch to design, others run.
    bool ToggleRun();

    // The design state's areas over the table's cells: the view calls this while it paints,
    // after the cells.
    void Paint(orvanta::pivot::CWinPaintDevice& device) override;
    void PaintInView(HDC dc);
    // The design areas of the view's sheet: every design table there (one without data fields;
    // those with data fields show in their cells) and, last, the table the view's controller
    // holds. Nothing else is changed.
    static void PaintSheetTables(CSGridView& view, HDC dc);
    // Clicks (client points of the view): a running table's cell makes its field current; in the
    // design areas a field is chosen, the right button opens the context menu 11475 over a
    // field or an area, and a double click opens the field's or the table's options. True when
    // the click was the table's.
    bool onMouseDown(orvanta::pivot::IntPoint at, UINT keys, UINT buttons) override;
    bool onMouseDblClk(orvanta::pivot::IntPoint at, UINT keys, UINT buttons) override;
    // The context menu's commands: 37482 removes the field under the pointer (or, over an
    // empty part of an area, the area's fields), 37239 the area's fields. Nothing outside a
    // context menu or without a valid table.
    void RemoveContextField();
    void RemoveContextArea();
    int GetContextArea() const { return m_contextArea; }
    const RECT& GetDesignRect() const { return m_designRect; }

    // A key field's filter for its drop-down: the values it lists, then every other value of
    // the field's records, shown. False without a valid table or for a field of no key area.
    bool GetFieldFilter(const orvanta::types::CString& field, orvanta::pivot::CValueFilter& filter) const;
    // The edited filter to the field; a running table is laid out again (with Preserve
    // formatting on, the cells' formats stay). False without a valid table or such a field.
    bool ApplyFieldFilter(const orvanta::types::CString& field, const orvanta::pivot::CValueFilter& filter);

    // The engine's notifications.
    void ShowUI(bool show) override;
    bool showDesignUI(bool show) override;
    void invalidateRect(const orvanta::pivot::IntRect& twips) override;
    void refreshRunUI() override;
    void refreshDesignUI() override;

    const orvanta::types::CString& GetCurrentFieldName() const { return m_currentFieldName; }
    void SetCurrentFieldName(orvanta::types::CString name) { m_currentFieldName = std::move(name); }

private:
    // False (and the table dropped untouched, the user interface hidden) when the view's window
    // went or the records' sheet left the workbook while the table was attached.
    bool Alive();
    void DetachTable();
    void Store();
    CSWorkbook* Workbook() const;
    void InvalidateView(const CSRange& range);

    CSGridView* m_view = nullptr;
    HWND m_viewWindow = nullptr;
    std::unique_ptr<CSPivotSheetTable> m_table;
    CSPivotTable* m_stored = nullptr;
    std::unique_ptr<CSPivotLayout> m_layout;
    void TrackContextMenu();
    CSRange m_tableRange{0, 0, 0, 0};
    RECT m_designRect{0, 0, 0, 0};
    int m_contextArea = -1;
    orvanta::pivot::CPivotField* m_contextField = nullptr; // not owned
    CSRange m_filledRange{0, 0, 0, 0};
    orvanta::types::CString m_currentFieldName;
    bool m_pressRouted = false; // the table took the left press: moves and release follow it
};
