/*
 * Ties the pivot engine's user interface to one grid view and to the workbook's list of stored
 * pivot tables. Mouse input enters through the Route functions, which find the stored table under
 * the cell and have ActivateTable load a working copy into m_table. The engine's handlers then act
 * on that copy, and ApplyTableChange recalculates it, refreshes the sheet or the design areas and
 * writes the result back with Store. m_stored is a bare pointer into the workbook's list, so it is
 * looked up again before it is used. Code that runs after the view or its sheets may have changed
 * calls Alive first, and that call can drop the table.
 */
#include "apps/qvcalc/pivot/PivotTableUI.h"

#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotDataSource.h"
#include "apps/qvcalc/pivot/PivotLayout.h"
#include "apps/qvcalc/pivot/PivotOptionsDialogs.h"
#include "apps/qvcalc/pivot/PivotPane.h"
#include "apps/qvcalc/pivot/PivotSheetTable.h"
#include "apps/qvcalc/views/GridView.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "platform/win/WinError.h"

#include <algorithm>

namespace pv = orvanta::pivot;
using PString = orvanta::types::CString;

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Gives the first pane that is a pivot pane. A null frame, or a panes manager of another class,
// also gives null, so callers test the result.
CSPivotPane* FindPivotPane(CSMainFrame* frame)
{
    auto* panes = frame ? dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager()) : nullptr;
    if (!panes)
        return nullptr;
    for (COrvantaPaneBase* pane : panes->GetPanes())
        if (auto* pivot = dynamic_cast<CSPivotPane*>(pane))
            return pivot;
    return nullptr;
}

// One pointer for the whole program, not owned. The static functions reach the controller through
// it, and they do nothing while it is null.
CSPivotTableUI* g_frameController = nullptr;

// Only Shift and Control are kept. The engine's handlers take the buttons as a separate argument,
// where this code uses 1 for left and 4 for right.
UINT KeysOf(UINT flags) { return flags & (MK_SHIFT | MK_CONTROL); }

} // namespace

// This rebinds the controller: when it served another view, SetView stores and detaches that
// view's table. Serving answers the same question without changing anything.
CSPivotTableUI* CSPivotTableUI::ForView(CSGridView* view)
{
    if (!g_frameController || !view)
        return nullptr;
    g_frameController->SetView(view);
    return g_frameController;
}

void CSPivotTableUI::SetFrameController(CSPivotTableUI* ui) { g_frameController = ui; }

// The comparison keeps a controller that was already replaced from clearing its successor.
void CSPivotTableUI::ClearFrameController(CSPivotTableUI* ui)
{
    if (g_frameController == ui)
        g_frameController = nullptr;
}

// The view is only compared by address and never called, so a view that is being destroyed can be
// passed.
CSPivotTableUI* CSPivotTableUI::Serving(const CSGridView* view)
{
    return g_frameController && view && g_frameController->m_view == view ? g_frameController : nullptr;
}

void CSPivotTableUI::ViewGone(const CSGridView* view)
{
    CSPivotTableUI* ui = Serving(view);
    if (!ui)
        return;
    const bool hadTable = ui->m_table != nullptr;
    // This must come before m_view is cleared, because Store finds the workbook through the view.
    // The test for a table is made even earlier, since detaching resets m_table.
    ui->DetachTable();
    ui->m_view = nullptr;
    ui->m_viewWindow = nullptr;
    if (hadTable)
        ui->ShowUI(false);
}

void CSPivotTableUI::SheetShown(CSGridView* view)
{
    if (!g_frameController || !view)
        return;
    if (Serving(view)) {
        g_frameController->RunSheetTables();
        return;
    }
    CSWorkbook* book = view->GetWorkbook();
    CSDoc* sheet = view->GetActiveSheet();
    if (!book || !sheet)
        return;
    const CString shown = book->GetSheetName(sheet->GetSheetIndex());
    // The view points into the string above, which must live as long as the name is used.
    const std::u16string_view name(shown.GetString(), size_t(shown.GetLength()));
    // The list is searched before ForView is called, so showing a sheet with nothing to run does
    // not take the controller, and its attached table, away from another view.
    for (const auto& t : book->GetPivots())
        if (t && t->loaded && t->sheet == name && t->source.kind == 2) {
            ForView(view)->RunSheetTables();
            return;
        }
}

bool CSPivotTableUI::RoutePress(POINT pt, UINT flags, bool doubleClick)
{
    // Cleared before the early returns, so a press that no table takes cannot leave moves and
    // releases following an older one.
    m_pressRouted = false;
    CSWorkbook* book = Workbook();
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (!book || !sheet)
        return false;
    const RECT cells = m_view->GetCellAreaRect();
    CSPivotTable* under = nullptr;
    // A press left of or above the cells is not mapped to a cell. The table pointer then stays
    // null, and the call below detaches whatever was attached.
    if (pt.x >= cells.left && pt.y >= cells.top) {
        const POINT cell = m_view->CellAtClientPoint(pt);
        const CString name = book->GetSheetName(sheet->GetSheetIndex());
        under = FindPivotAt(book->GetPivots(), std::u16string_view(name.GetString(), size_t(name.GetLength())),
                            int(cell.x), int(cell.y));
    }
    // Pressing again on the attached table returns early inside ActivateTable, so its working copy
    // is not loaded anew.
    ActivateTable(under);
    if (!under || !m_table)
        return false;
    const pv::IntPoint at{int(pt.x), int(pt.y)};
    const bool used = doubleClick ? onMouseDblClk(at, KeysOf(flags), 1) : onMouseDown(at, KeysOf(flags), 1);
    // A used double click does not start a route, so the release after it is not passed to
    // onMouseUp.
    m_pressRouted = used && !doubleClick;
    return used;
}

bool CSPivotTableUI::RouteMouseMove(POINT pt, UINT flags)
{
    // Alive also returns true when no table is held, which is why attached is tested as well, and
    // after it, since Alive may just have dropped the table.
    if (!m_pressRouted || !Alive() || !attached())
        return false;
    onMouseMove(pv::IntPoint{int(pt.x), int(pt.y)}, KeysOf(flags), (flags & MK_LBUTTON) ? 1 : 0);
    return true;
}

bool CSPivotTableUI::RouteRelease(POINT pt, UINT flags)
{
    if (!m_pressRouted)
        return false;
    // The route ends here even if the table is gone. The release still counts as used, because the
    // press before it was.
    m_pressRouted = false;
    if (!Alive() || !attached())
        return true;
    // A field dropped on another area moved there: the sheet and the stored table follow.
    if (onMouseUp(pv::IntPoint{int(pt.x), int(pt.y)}, KeysOf(flags), 1))
        ApplyTableChange();
    return true;
}

bool CSPivotTableUI::RouteRightPress(POINT pt, UINT flags)
{
    CSWorkbook* book = Workbook();
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (!book || !sheet)
        return false;
    const POINT cell = m_view->CellAtClientPoint(pt);
    const CString name = book->GetSheetName(sheet->GetSheetIndex());
    CSPivotTable* under = FindPivotAt(book->GetPivots(), std::u16string_view(name.GetString(), size_t(name.GetLength())),
                                      int(cell.x), int(cell.y));
    ActivateTable(under);
    if (!under || !m_table)
        return false;
    // The right button does not set m_pressRouted, so it starts no route for the moves and the
    // release that follow.
    return onMouseDown(pv::IntPoint{int(pt.x), int(pt.y)}, KeysOf(flags), 4);
}

void CSPivotTableUI::RunSheetTables()
{
    CSWorkbook* book = Workbook();
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (!book || !sheet)
        return;
    const CString shown = book->GetSheetName(sheet->GetSheetIndex());
    const std::u16string_view name(shown.GetString(), size_t(shown.GetLength()));
    if (m_table && m_table->sheetName != name) {
        // Commands must not act on a table the view no longer shows.
        DetachTable();
        ShowUI(false);
    }
    // The matches are gathered first, so the walk over the workbook's list is finished before any
    // table is attached and writes cells.
    std::vector<CSPivotTable*> marked;
    for (const auto& t : book->GetPivots())
        if (t && t->loaded && t->sheet == name && t->source.kind == 2)
            marked.push_back(t.get());
    for (CSPivotTable* t : marked) {
        // Attaching a running table writes its cells again from the records as they are now.
        if (!ActivateTable(t) || !m_table)
            continue;
        t->loaded = false;
        DetachTable();
        ShowUI(false);
    }
}

CSPivotTableUI::CSPivotTableUI() : m_layout(std::make_unique<CSPivotLayout>()) {}

CSPivotTableUI::~CSPivotTableUI()
{
    // The engine base must not keep a table this object frees.
    Detach();
}

void CSPivotTableUI::SetView(CSGridView* view)
{
    // The address alone does not prove that the view is the same one: a different host window at
    // the same address counts as a change.
    if (view == m_view && (!view || view->GetHostWindow() == m_viewWindow))
        return;
    if (m_view && m_viewWindow && !::IsWindow(m_viewWindow)) {
        // The view went with its workbook: nothing of it is touched any more.
        Detach();
        m_table.reset();
        m_stored = nullptr;
        // With m_view null, the ActivateTable call below finds no workbook, so its Store does
        // nothing.
        m_view = nullptr;
    }
    // The old table is stored and let go while m_view still names the old view, through which
    // Store reaches the right workbook.
    ActivateTable(nullptr);
    m_view = view;
    m_viewWindow = view ? view->GetHostWindow() : nullptr;
}

CSWorkbook* CSPivotTableUI::Workbook() const { return m_view ? m_view->GetWorkbook() : nullptr; }

CSPivotTable* CSPivotTableUI::GetStoredTable() const
{
    CSWorkbook* book = Workbook();
    if (!book || !m_stored)
        return nullptr;
    // m_stored is compared with the addresses in the list before anyone uses it. If the table was
    // removed from the workbook, the result is null rather than a stale pointer.
    for (const auto& t : book->GetPivots())
        if (t.get() == m_stored)
            return m_stored;
    return nullptr;
}

bool CSPivotTableUI::Alive()
{
    if (!m_table)
        return true;
    bool alive = m_view && m_viewWindow && ::IsWindow(m_viewWindow);
    // For a table over a sheet range, the sheet must still be found by name and be the same
    // object. A different sheet that now bears the name counts as gone. Other kinds of source need
    // only the view's window.
    if (alive)
        if (const auto* range = dynamic_cast<const CSPivotDataSource*>(m_table->getDataSource())) {
            CSWorkbook* book = Workbook();
            const int index = book ? book->FindSheetByName(range->sheetName().str()) : -1;
            alive = index >= 0 && book->PeekSheet(index) == range->sheet();
        }
    if (alive)
        return true;
    // Unlike DetachTable, this path does not call Store: the view or the records the table relied
    // on are no longer there.
    Detach();
    m_table.reset();
    m_stored = nullptr;
    m_currentFieldName = PString();
    ShowUI(false);
    return false;
}

void CSPivotTableUI::Store()
{
    if (CSPivotTable* stored = GetStoredTable(); stored && m_table)
        StorePivotTable(*m_table, *stored);
}

// The order matters. Store needs both m_table and m_stored, and Detach must run before the reset
// because the engine base still points to the table.
void CSPivotTableUI::DetachTable()
{
    Store();
    m_currentFieldName = PString();
    Detach();
    m_table.reset();
    m_stored = nullptr;
}

bool CSPivotTableUI::ActivateTable(CSPivotTable* stored)
{
    if (stored && stored == GetStoredTable())
        return true;
    const bool hadTable = m_table != nullptr;
    // The previous table is let go before the new one is loaded, so a failed load leaves nothing
    // attached.
    DetachTable();
    CSWorkbook* book = Workbook();
    std::unique_ptr<CSPivotSheetTable> table = stored && book ? LoadPivotTable(*stored, *book) : nullptr;
    if (!table) {
        // When nothing was attached and nothing was asked for, the frame gets no message. This is
        // the usual case of a press on an ordinary cell.
        if (hadTable || stored)
            ShowUI(false);
        // Asking for no table succeeds; asking for one that could not be loaded fails.
        return stored == nullptr;
    }
    m_table = std::move(table);
    m_stored = stored;
    Attach(m_table.get());
    SetTableRange(m_table->Range());
    ShowUI(true);
    // The table reopens in the state it was stored in: run writes its cells, design shows its
    // areas.
    if (m_table->running)
        run();
    else
        design();
    return true;
}

CSPivotTable* CSPivotTableUI::InsertTable(std::unique_ptr<CSPivotSheetTable> table)
{
    CSWorkbook* book = Workbook();
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (!book || !sheet || !table)
        return nullptr;
    DetachTable();
    table->setPivotDesingStyle(PString(std::u16string(Res(10721).GetString())));
    const CString name = book->GetSheetName(sheet->GetSheetIndex());
    table->sheetName = std::u16string(name.GetString(), size_t(name.GetLength()));
    // A new table starts at the sheet's first cell. Ends are inclusive, so 8 columns by 17 rows
    // give columns 0 to 7 and rows 0 to 16.
    table->SetRange(CSRange{0, 0, CSPivotSheetTable::kDesignColumns - 1, CSPivotSheetTable::kDesignRows - 1});
    table->running = false;
    book->GetPivots().push_back(std::make_unique<CSPivotTable>());
    // The list holds owning pointers, so the stored table keeps its address when the list grows,
    // and m_stored stays good while the table is in the workbook.
    m_stored = book->GetPivots().back().get();
    m_table = std::move(table);
    StorePivotTable(*m_table, *m_stored);
    Attach(m_table.get());
    SetTableRange(m_table->Range());
    ShowUI(true);
    design();
    return m_stored;
}

// Only the top-left corner of the argument sets the design range, whose size is fixed. With left 2
// and top 3 it covers columns 2 to 9 and rows 3 to 19. The filled range takes its far corner from
// the argument only while the table runs, so callers in the design state may pass a single cell.
void CSPivotTableUI::SetTableRange(const CSRange& r)
{
    if (!m_table)
        return;
    m_filledRange.left = r.left, m_filledRange.top = r.top;
    m_tableRange = CSRange{r.left, r.top, r.left + CSPivotSheetTable::kDesignColumns - 1,
                           r.top + CSPivotSheetTable::kDesignRows - 1};
    if (isRunning())
        m_filledRange.right = r.right, m_filledRange.bottom = r.bottom;
    RECT design{0, 0, 0, 0};
    if (m_view) {
        const RECT cells{m_tableRange.left, m_tableRange.top, m_tableRange.right, m_tableRange.bottom};
        design = m_view->RangeToClientRect(cells, 0);
    }
    m_designRect = design;
    SetRect(pv::IntRect{int(design.left), int(design.top), int(design.right), int(design.bottom)});
}

void CSPivotTableUI::Paint(pv::CWinPaintDevice& device)
{
    // A running table has its content in the cells themselves, so there are no areas to draw over
    // them.
    if (!attached() || isRunning() || !Alive())
        return;
    // The design area always spans 8 columns by 17 rows from the table's top-left cell.
    SetTableRange(CSRange{m_tableRange.left, m_tableRange.top, m_tableRange.left, m_tableRange.top});
    CPivotTableUI::Paint(device);
}

void CSPivotTableUI::PaintInView(HDC dc)
{
    if (!dc)
        return;
    pv::CWinPaintDevice device(dc);
    Paint(device);
}

void CSPivotTableUI::PaintSheetTables(CSGridView& view, HDC dc)
{
    CSWorkbook* book = view.GetWorkbook();
    CSDoc* sheet = view.GetActiveSheet();
    if (!dc || !book || !sheet)
        return;
    CSPivotTableUI* serving = Serving(&view);
    // The attached table is skipped in the loop, because the controller's working copy draws it at
    // the end.
    const CSPivotTable* held = serving ? serving->GetStoredTable() : nullptr;
    const CString shown = book->GetSheetName(sheet->GetSheetIndex());
    const std::u16string_view name(shown.GetString(), size_t(shown.GetLength()));
    RECT client{0, 0, 0, 0};
    view.GetClientRect(&client);
    for (const auto& t : book->GetPivots()) {
        if (!t || t.get() == held || t->sheet != name || !t->areas[3].fields.empty())
            continue;
        // The stored position holds the row first and the column second.
        const int left = t->output[1], top = t->output[0];
        const RECT cells{left, top, left + CSPivotSheetTable::kDesignColumns - 1, top + CSPivotSheetTable::kDesignRows - 1};
        const RECT r = view.RangeToClientRect(cells, 0);
        RECT visible{};
        // Tables outside the client area are passed over before the load, so a paint builds engine
        // tables only for those in sight.
        if (!::IntersectRect(&visible, &r, &client))
            continue;
        std::unique_ptr<CSPivotSheetTable> table = LoadPivotTable(*t, *book);
        if (!table)
            continue;
        // A painter of its own: the controller's table and state stay as they are.
        pv::CPivotTableUI painter;
        painter.Attach(table.get());
        painter.SetRect(pv::IntRect{int(r.left), int(r.top), int(r.right), int(r.bottom)});
        pv::CWinPaintDevice device(dc);
        painter.Paint(device);
        painter.Detach();
    }
    if (serving)
        serving->PaintInView(dc);
}

bool CSPivotTableUI::onMouseDown(pv::IntPoint at, UINT keys, UINT buttons)
{
    // The engine sees the press first. Its answer is returned wherever the code below has no
    // decision of its own.
    const bool base = CPivotTableUI::onMouseDown(at, keys, buttons);
    if (!Alive() || !attached() || !m_view)
        return base;
    const POINT pt{at.x, at.y};
    const bool inDesign = ::PtInRect(&m_designRect, pt) || (pt.x == m_designRect.right || pt.y == m_designRect.bottom);
    // A running table takes the left and the right button alike, both to make a field current. In
    // the design state the right button goes on to the context menu below.
    if ((buttons & 1) || ((buttons & 4) && isRunning())) {
        if (isRunning()) {
            const POINT cell = m_view->CellAtClientPoint(pt);
            const CSRange& f = m_filledRange;
            if (cell.x >= f.left && cell.x <= f.right && cell.y >= f.top && cell.y <= f.bottom) {
                m_currentFieldName = FieldNameAt(int(cell.x), int(cell.y));
                // A cell inside the filled range that belongs to no field, such as the anchor, is
                // refused whatever the base answered. The current field has been emptied by then.
                if (m_currentFieldName.empty())
                    return false;
            }
            return base;
        }
        if (inDesign) {
            const pv::CPivotField* field = fieldFromPoint(at);
            // A press on an empty part of the design areas clears the current field but is still
            // used, so the moves and the release are routed here.
            m_currentFieldName = field ? field->name : PString();
            return true;
        }
        return base;
    }
    if ((buttons & 4) && inDesign) {
        if (pv::CPivotField* field = fieldFromPoint(at)) {
            // The field is set only while the menu is open, because RemoveContextField reads it.
            // It is cleared afterwards, since the pointer is not owned and the command may have
            // removed the field.
            m_contextField = field;
            TrackContextMenu();
            m_contextField = nullptr;
            return true;
        }
        // No field was hit, so m_contextField is null here and command 37482 falls through to the
        // area set below.
        if (const pv::CPivotLayoutItem* item = itemFromPoint(remapPoint(at))) {
            m_contextArea = item->itemID;
            TrackContextMenu();
            m_contextArea = -1;
        }
        return true;
    }
    return base;
}

bool CSPivotTableUI::onMouseDblClk(pv::IntPoint at, UINT, UINT)
{
    if (!Alive() || !tableValid())
        return false;
    const POINT pt{at.x, at.y};
    if (!::PtInRect(&m_designRect, pt) && pt.x != m_designRect.right && pt.y != m_designRect.bottom)
        return false;
    CSMainFrame* frame = GetSMainFrame();
    // Both dialogs get the same callback, which recalculates, refreshes and stores. It holds a
    // bare pointer to this controller and must not outlive it.
    auto refresh = [this] { ApplyTableChange(); };
    if (pv::CPivotField* field = fieldFromPoint(at))
        ShowPivotFieldOptions(*this, field, frame, refresh);
    else
        ShowPivotTableOptions(*this, frame, refresh);
    return true;
}

void CSPivotTableUI::TrackContextMenu()
{
    CSMainFrame* frame = GetSMainFrame();
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(11475), RT_MENU);
    HMENU menu = module ? ::LoadMenuW(module, MAKEINTRESOURCEW(11475)) : nullptr;
    if (!menu)
        return;
    POINT at{0, 0};
    ::GetCursorPos(&at);
    // The chosen command runs while the field or area under the pointer is known.
    HWND owner = frame ? frame->GetSafeHwnd() : (m_view ? m_view->GetHostWindow() : nullptr);
    if (HMENU sub = ::GetSubMenu(menu, 0); sub && owner) {
        // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending a command
        // message. The removal therefore runs before the caller clears the field or area. An id of
        // 0 means nothing was chosen.
        const UINT id = UINT(::TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, owner, nullptr));
        if (id == 37482)
            RemoveContextField();
        else if (id == 37239)
            RemoveContextArea();
    }
    ::DestroyMenu(menu);
}

void CSPivotTableUI::RemoveContextField()
{
    if (!Alive() || !tableValid())
        return;
    if (m_contextField) {
        // The engine removes a field by area and name, so the areas are searched for the one that
        // holds this very pointer. If none does, nothing is removed or refreshed.
        for (int area = 0; area < pv::kLayoutAreas; ++area)
            for (int i = 0; i < attached()->getFieldsCount(area); ++i)
                if (attached()->getField(area, i) == m_contextField) {
                    // The name is copied before the removal, because the field it belongs to may
                    // not survive it.
                    const PString name = m_contextField->name;
                    m_contextField = nullptr;
                    attached()->removeField(area, name);
                    ApplyTableChange();
                    return;
                }
        return;
    }
    if (m_contextArea >= 0)
        attached()->removeFields(m_contextArea);
    ApplyTableChange();
}

void CSPivotTableUI::RemoveContextArea()
{
    if (!Alive() || !tableValid() || m_contextArea < 0)
        return;
    attached()->removeFields(m_contextArea);
    ApplyTableChange();
}

void CSPivotTableUI::ApplyTableChange()
{
    if (!Alive() || !tableValid())
        return;
    pv::CBasePivotTable* table = attached();
    if (isRunning()) {
        // Without a pending change the recalculation is skipped, but the cells are written again
        // all the same.
        if (table->isChanged()) {
            // Recalculated when the engine asks for it, then its own update.
            table->recalc();
            table->update();
        }
        refreshRunUI();
    } else {
        if (table->isChanged())
            table->recalc();
        refreshDesignUI();
    }
    // Stored last, so the workbook gets the table with its new results and the range the refresh
    // has just set.
    Store();
}

bool CSPivotTableUI::ToggleRun()
{
    if (!Alive() || !tableValid())
        return false;
    const bool ok = isRunning() ? design() : run();
    // The flag is read back from the engine after the switch, so a failed switch stores the state
    // the table is really in.
    m_table->running = isRunning();
    Store();
    return ok;
}

// Row fields are tested first, then column fields, and what is left belongs to the data fields in
// turn. With the anchor at column 2, row 3, two row fields, one column field and two data fields,
// cell (3, 5) gives row field 1, cell (5, 3) gives column field 0, and cell (5, 6) gives data
// field 3 % 2 = 1. The caller checks the right and bottom ends, as onMouseDown does.
PString CSPivotTableUI::FieldNameAt(int col, int row) const
{
    if (!m_table)
        return {};
    const int x0 = m_filledRange.left, y0 = m_filledRange.top;
    const int rows = m_table->getRowFieldsCount(), cols = m_table->getColFieldsCount(),
              data = m_table->getDataFieldsCount();
    if (col < x0 || row < y0 || (col == x0 && row == y0))
        return {};
    if (col - x0 < rows)
        return m_table->getFieldName(pv::liRow, col - x0);
    if (row - y0 < cols)
        return m_table->getFieldName(pv::liColumn, row - y0);
    if (data > 0)
        return m_table->getFieldName(pv::liData, (col - x0) % data);
    return {};
}

bool CSPivotTableUI::AddFieldsToArea(const std::vector<PString>& fields, int area)
{
    // Turns the caller's area numbers into the engine's own area ids. The range check further down
    // must come before it is indexed.
    static constexpr int kAreas[4] = {pv::liRow, pv::liColumn, pv::liPage, pv::liData};
    if (!Alive())
        return false;
    pv::CBasePivotTable* table = attached();
    if (!tableValid() || area < 0 || area > 3)
        return false;
    if (FAILED(table->addFieldsTo(kAreas[area], fields)))
        return false;
    invalidatePivotTable();
    // The old output is cleared before the table is recalculated, since the new layout may cover
    // other cells.
    if (isRunning())
        if (CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr)
            m_layout->ClearFilledRange(*sheet);
    ApplyTableChange();
    return true;
}

void CSPivotTableUI::FillFieldList()
{
    CSPivotPane* pane = FindPivotPane(GetSMainFrame());
    std::vector<PString> names;
    // On any failure the pane keeps the list it had.
    if (!pane || !Alive() || !tableValid() || FAILED(attached()->getFieldList(names)))
        return;
    pane->FillFieldList(names);
}

void CSPivotTableUI::ShowUI(bool show)
{
    CPivotTableUI::ShowUI(show);
    CSMainFrame* frame = GetSMainFrame();
    if (!frame || !frame->GetSafeHwnd())
        return;
    if (frame->IsRibbonStyle()) {
        if (show) {
            frame->SendMessage(CSMainFrame::ShowContextBarMessage, 0, kChartTab);
            frame->SendMessage(CSMainFrame::ShowContextBarMessage, 0, kDrawingTab);
        }
        frame->SendMessage(CSMainFrame::ShowContextBarMessage, show ? 1 : 0, kPivotTab);
    } else {
        frame->SendMessage(CSMainFrame::ShowContextBarMessage, show ? 1 : 0, kPivotToolBar);
    }
}

bool CSPivotTableUI::showDesignUI(bool show)
{
    // When the engine refuses the change, the frame and the pane are left alone. A missing frame,
    // on the other hand, still counts as success.
    if (!CPivotTableUI::showDesignUI(show))
        return false;
    CSMainFrame* frame = GetSMainFrame();
    if (!frame)
        return true;
    frame->ShowTaskPane(Res(10675), show ? TRUE : FALSE);
    if (show) {
        if (CSPivotPane* pane = FindPivotPane(frame))
            pane->notify(frame, PaneNotifyPivotView, this);
        FillFieldList();
    }
    return true;
}

void CSPivotTableUI::InvalidateView(const CSRange& range)
{
    if (!m_view || !m_viewWindow || !::IsWindow(m_viewWindow))
        return;
    const RECT r = m_view->RangeToClientRect(RECT{range.left, range.top, range.right, range.bottom}, 0);
    m_view->InvalidateRect(&r, TRUE);
}

void CSPivotTableUI::invalidateRect(const pv::IntRect& twips)
{
    if (!m_view || !m_viewWindow || !::IsWindow(m_viewWindow))
        return;
    // Twips are 1440 to the inch, taken here at 96 pixels to the inch, so 15 twips make one pixel.
    // MulDiv rounds to the nearest: 300 twips give 20 pixels and 310 give 21.
    const RECT r{::MulDiv(twips.left, 96, 1440), ::MulDiv(twips.top, 96, 1440), ::MulDiv(twips.right, 96, 1440),
                 ::MulDiv(twips.bottom, 96, 1440)};
    m_view->InvalidateRect(&r, TRUE);
}

void CSPivotTableUI::refreshRunUI()
{
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (!m_table || !sheet)
        return;
    // Writing starts from the stored top-left corner, so the table stays in place while its size
    // changes.
    m_layout->Run(*m_table, *sheet, m_filledRange.left, m_filledRange.top);
    const CSRange& filled = m_layout->FilledRange();
    // An empty result has its right or bottom end before its start. The previous range is then
    // kept, and it is still the one redrawn.
    if (filled.right >= filled.left && filled.bottom >= filled.top) {
        m_filledRange = filled;
        m_table->SetRange(filled);
    }
    InvalidateView(m_filledRange);
    // The table stopped at the sheet's edge: the user learns that cells were left out.
    if (m_layout->Spilled())
        AfxMessageBox(kSpilledMessage, MB_OK | MB_ICONINFORMATION);
}

void CSPivotTableUI::refreshDesignUI()
{
    if (!m_table)
        return;
    // Takes the running table's output off the sheet, where the design areas are about to be
    // drawn.
    if (CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr)
        m_layout->ClearFilledRange(*sheet);
    m_table->SetRange(m_tableRange);
    // The fields' buttons are laid out again at once: a press before the next paint finds them.
    SetTableRange(CSRange{m_tableRange.left, m_tableRange.top, m_tableRange.left, m_tableRange.top});
    InvalidateView(m_tableRange);
}

// Merges two lists: the filter's entries keep their order and their shown state, then values found
// only in the records follow as shown. If the filter lists East as hidden and the records hold
// East and West, the result is East hidden, West shown.
bool CSPivotTableUI::GetFieldFilter(const PString& field, pv::CValueFilter& filter) const
{
    pv::CBasePivotTable* table = attached();
    if (!tableValid() || !table->getFilter(field, filter))
        return false;
    pv::CPivotValueList values;
    if (pv::CPivotDataSource* source = table->getDataSource())
        source->getValuesOf(field, values);
    // The pointers here are not owned. They lead into copies and values, which must both live
    // until modifyFilter returns.
    std::vector<std::pair<const pv::CPivotValue*, bool>> merged;
    // The filter copies its values anew: they are taken from copies, not from itself.
    std::vector<std::unique_ptr<pv::CPivotValue>> copies;
    for (const auto& e : filter.getFilter()) {
        copies.push_back(e.value ? e.value->clone() : nullptr);
        merged.emplace_back(copies.back().get(), e.shown);
    }
    for (const auto& v : values) {
        bool listed = false;
        for (const auto& e : filter.getFilter())
            listed = listed || (e.value && e.value->toString().str() == v->toString().str());
        if (!listed)
            merged.emplace_back(v.get(), true);
    }
    filter.modifyFilter(merged);
    return true;
}

bool CSPivotTableUI::ApplyFieldFilter(const PString& field, const pv::CValueFilter& filter)
{
    if (!Alive() || !tableValid() || !attached()->modifyFilter(field, filter))
        return false;
    // In the design state there are no result cells to rewrite, so the new filter is only stored.
    if (isRunning()) {
        if (CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr) {
            // The layout's filled range still describes the old output here, so clearing must come
            // before the recalculation. If the filter cuts ten rows to four, the other six would
            // otherwise stay on the sheet. The qualified call runs CSViewTable's own ClearRange
            // even where a derived class overrides it.
            if (attached()->preserveFormatting)
                sheet->CSViewTable::ClearRange(m_layout->FilledRange(), 3);
            else
                m_layout->ClearFilledRange(*sheet);
        }
        attached()->recalc();
        refreshRunUI();
    }
    Store();
    return true;
}
