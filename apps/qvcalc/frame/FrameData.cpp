#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "support/qvcells/Init.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"

#include "apps/qvcalc/frame/OptionsSheet.h"
#include "apps/qvcalc/frame/SInPlaceFrame.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "platform/mfc/AppProfile.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/BrowseForArgs.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/win/GlobalMemory.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Functions.h"

#include <algorithm>

namespace {

// The grid of a view window when it shows a worksheet.
CSSpreadView* GridOf(CView* view)
{
    auto* host = dynamic_cast<CSView*>(view);
    return host ? host->GetSpreadView() : nullptr;
}

// A cell holding a number (a formula with a number result included).
bool IsNumberCell(const CSDoc& sheet, int col, int row)
{
    const CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
    return c && !c->IsEmpty() && c->GetValue().IsNumber();
}

bool IsOccupied(const CSDoc& sheet, int col, int row)
{
    if (!sheet.IsInBounds(col, row))
        return false;
    const CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
    return c && !c->IsEmpty();
}

// The function text cut to its name and parentheses: "SUM(number1; ...)" -> "SUM()".
std::u16string BareFunctionText(std::u16string text)
{
    const size_t open = text.find(u'(');
    if (open == std::u16string::npos)
        return text + u"()";
    const size_t close = text.find(u')', open);
    return text.substr(0, open + 1) + (close == std::u16string::npos ? u")" : text.substr(close));
}

} // namespace

CSFrameData::CSFrameData()
    : m_nameBox(std::make_unique<CSRangeNameCombo>()),
      m_auxBox(std::make_unique<CEdit>()),
      m_referenceBox(std::make_unique<CEdit>())
{
    m_inCellEdit = std::make_unique<CSCellEdit>();
    m_formulaEdit = std::make_unique<CSFormulaEdit>();
    m_activeEditor = m_formulaEdit.get();
    m_fontColorIndex = BYTE(NearestAppPaletteIndex(RGB(255, 0, 0)));
    m_placement.length = 44;
}

CSFrameData::~CSFrameData()
{
    // The editors' windows go first, while the frame data they report to still stands.
    if (m_inCellEdit && m_inCellEdit->m_hWnd)
        m_inCellEdit->DestroyWindow();
    if (m_formulaEdit && m_formulaEdit->m_hWnd)
        m_formulaEdit->DestroyWindow();
    if (m_nameBox && m_nameBox->m_hWnd)
        m_nameBox->DestroyWindow();
    m_activeEditor = nullptr;
}

void CSFrameData::SetFunctionArgsDialog(std::unique_ptr<CSBrowseForArgs> dialog)
{
    m_functionArgsDialog = std::move(dialog);
}

CSFrameData* CSFrameData::FromWindow(HWND hwnd)
{
    for (HWND h = hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (auto* data = dynamic_cast<CSFrameData*>(w))
            return data;
    }
    return nullptr;
}

// ---- progress ----

void CSFrameData::EnableProgress(BOOL on)
{
    if (!on)
        ++m_progressOff;
    else if (m_progressOff > 0)
        --m_progressOff;
}

void CSFrameData::BeginProgress(std::u16string_view text)
{
    if (m_progressOff > 0)
        return;
    if (m_progressDepth++ == 0)
        ShowProgress(text);
}

void CSFrameData::SetProgressRange(int total)
{
    if (m_progressOff == 0 && m_progressDepth == 1)
        ShowProgressRange(total);
}

void CSFrameData::SetProgressPos(int value)
{
    if (m_progressOff == 0 && m_progressDepth == 1)
        ShowProgressPos(value);
}

void CSFrameData::EndProgress()
{
    if (m_progressOff > 0 || m_progressDepth == 0)
        return;
    if (--m_progressDepth == 0)
        CloseProgress();
}

CXProgressStatusBar* CSFrameData::GetProgressBar()
{
    CXProgressStatusBar* bar = nullptr;
    if (auto* main = dynamic_cast<CSMainFrame*>(this))
        bar = &main->GetSheetStatusBar();
    else if (auto* inPlace = dynamic_cast<CSInPlaceFrame*>(this))
        bar = &inPlace->GetStatusBar();
    return bar && bar->m_hWnd ? bar : nullptr;
}

void CSFrameData::ShowProgress(std::u16string_view text)
{
    if (CXProgressStatusBar* bar = GetProgressBar())
        bar->BeginProgress(std::u16string(text).c_str());
}

void CSFrameData::ShowProgressRange(int total)
{
    if (CXProgressStatusBar* bar = GetProgressBar())
        bar->SetProgressRange(total);
}

void CSFrameData::ShowProgressPos(int value)
{
    if (CXProgressStatusBar* bar = GetProgressBar())
        bar->SetProgressPos(value);
}

void CSFrameData::CloseProgress()
{
    // The bar counts its own begins: a bar that never got one is left alone.
    if (CXProgressStatusBar* bar = GetProgressBar(); bar && bar->IsProgressShown())
        bar->EndProgress();
}

CSSpreadView* CSFrameData::GetActiveGrid() const
{
    if (m_activeView)
        return GridOf(m_activeView);
    CFrameWnd* frame = const_cast<CSFrameData*>(this)->GetFrameWnd();
    if (!frame)
        return nullptr;
    if (CView* v = frame->GetActiveView())
        return GridOf(v);
    // An MDI frame: the active child's view.
    if (CFrameWnd* child = frame->GetActiveFrame(); child && child != frame)
        return GridOf(child->GetActiveView());
    return nullptr;
}

UINT CSFrameData::GetIdleStringId() const
{
    const CSSpreadView* grid = GetActiveGrid();
    if (grid && grid->GetEditMode() != 0)
        return 10192;
    return m_editMode == CSEDIT_ENTER ? 10190 : m_editMode == CSEDIT_EDIT ? 10191 : 0;
}

void CSFrameData::RefreshPrompt()
{
    if (CFrameWnd* frame = GetFrameWnd(); frame && frame->m_hWnd)
        frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

void CSFrameData::SetActiveEditor(CSEdit* editor)
{
    if (!editor)
        return;
    m_activeEditor = editor;
    editor->SetEditModeOnly(m_editMode);
}

void CSFrameData::SyncEditors()
{
    CSEdit* other = m_activeEditor == m_formulaEdit.get() ? static_cast<CSEdit*>(m_inCellEdit.get())
                                                          : static_cast<CSEdit*>(m_formulaEdit.get());
    if (!m_activeEditor || !m_activeEditor->m_hWnd || !other->m_hWnd)
        return;
    const std::u16string text = m_activeEditor->GetText();
    if (other->GetText() != text) {
        const BOOL modified = other->GetModify();
        other->SetWindowText(text.c_str());
        other->SetModify(modified || m_activeEditor->GetModify());
        if (other == m_inCellEdit.get())
            m_inCellEdit->AutoSize(&text, 0);
    }
    int a = 0, b = 0;
    m_activeEditor->GetSelection(a, b);
    other->SetSel(a, b);
}

CWnd* CSFrameData::GetRangePickTarget() const
{
    return m_rangePickTarget && ::IsWindow(m_rangePickTarget) ? CWnd::FromHandle(m_rangePickTarget) : nullptr;
}

void CSFrameData::SetRangePickTarget(CWnd* target) { m_rangePickTarget = target ? target->m_hWnd : nullptr; }

void CSFrameData::SetReferenceText(std::u16string_view text)
{
    const std::u16string t(text);
    if (m_rangePickTarget && ::IsWindow(m_rangePickTarget)) {
        ::SetWindowTextW(m_rangePickTarget, t.c_str());
        return;
    }
    if (m_nameBox && m_nameBox->m_hWnd)
        m_nameBox->SetWindowText(t.c_str());
}

// ---- cell entry ----

void CSFrameData::BeginEdit(std::u16string_view text, int mode)
{
    m_editMode = mode;
    CSSpreadView* grid = GetActiveGrid();
    if (grid)
        PlaceInCellEditor();
    SetActiveEditor(m_inCellEdit.get());
    if (mode == CSEDIT_SPELL) {
        m_inCellEdit->BeginSpellMode(grid, text);
        // The formula bar shows the walked cell's text as it does for a cell the user enters.
        SyncEditors();
    } else {
        if (mode == CSEDIT_EDIT)
            m_inCellEdit->BeginEditMode(grid, text);
        else
            m_inCellEdit->BeginEnterMode(grid, text);
        if (m_inCellEdit->m_hWnd)
            m_inCellEdit->SetFocus();
    }
    m_formulaEdit->AnnounceMode(mode);
    RefreshPrompt();
    m_formulaEdit->SetView(grid);
    RefreshPrompt();
}

void CSFrameData::PlaceInCellEditor()
{
    CSSpreadView* grid = GetActiveGrid();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet)
        return;
    const POINT a = grid->GetActiveCell();
    RECT range{a.x, a.y, a.x, a.y};
    if (const CSCell* c = sheet->FindCell(WORD(a.y), BYTE(a.x)); c && (c->GetMergeColumns() > 0 || c->GetMergeRows() > 0)) {
        range.right += c->GetMergeColumns();
        range.bottom += c->GetMergeRows();
    }
    // The first pane (columns outer, rows inner) that shows the cell.
    WORD pane = 0;
    bool found = false;
    for (WORD colPane : {WORD(0), WORD(1)}) {
        if (colPane == 1 && !grid->HasFrozenColumns())
            continue;
        for (WORD rowPane : {WORD(0), WORD(0x100)}) {
            if (rowPane == 0x100 && !grid->HasFrozenRows())
                continue;
            const WORD p = WORD(colPane | rowPane);
            if (!found && grid->PaneColumnMap(p).ContainsIndex(a.x) && grid->PaneRowMap(p).ContainsIndex(a.y)) {
                pane = p;
                found = true;
            }
        }
    }
    RECT r = grid->RangeToClientRect(range, pane);
    OffsetRect(&r, 1, 1);
    CSFormat format;
    grid->GetDisplayFormat(a.x, a.y, format);
    const int hAlign = format.Record().IsSet(CSCF_HALIGN) ? format.Record().GetHAlign() : 0;
    const DWORD alignStyle = hAlign == 1 ? ES_CENTER : hAlign == 2 ? ES_RIGHT : ES_LEFT;
    m_inCellEdit->SetCell(range, pane, grid);
    grid->ParkTools(*m_inCellEdit, TRUE);
    if (!m_inCellEdit->m_hWnd) {
        CWnd* parent = CWnd::FromHandle(grid->GetHostWindow());
        if (!m_inCellEdit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | alignStyle, r,
                                  parent, UINT(-1)))
            return;
        m_inCellEdit->InitFromFormat(format);
    }
}

BOOL CSFrameData::EndEdit()
{
    CSSpreadView* grid = GetActiveGrid();
    if (grid && grid->GetEditMode() != 0)
        grid->SetEditMode(0);
    // A refused entry stays in its editor (reopened in Edit mode), never dropped.
    if (m_activeEditor && !m_activeEditor->CommitEdit())
        return FALSE;
    if (m_inCellEdit->m_hWnd)
        m_inCellEdit->DestroyWindow();
    m_editMode = CSEDIT_NONE;
    RefreshPrompt();
    if (!grid)
        return TRUE;
    grid->UpdateFormatControls(255);
    if (HWND h = grid->GetHostWindow())
        ::SetFocus(h);
    grid->RefreshToolFeedback();
    RefreshPrompt();
    return TRUE;
}

void CSFrameData::CancelEdit()
{
    CSSpreadView* grid = GetActiveGrid();
    if (grid && grid->GetEditMode() != 0)
        grid->SetEditMode(0);
    if (m_activeEditor)
        m_activeEditor->CancelEdit();
    if (m_inCellEdit->m_hWnd)
        m_inCellEdit->DestroyWindow();
    m_editMode = CSEDIT_NONE;
    RefreshPrompt();
    if (!grid)
        return;
    grid->UpdateFormatControls(255);
    grid->RefreshToolFeedback();
    RefreshPrompt();
}

void CSFrameData::OnInCellEditDestroyed()
{
    m_editMode = CSEDIT_NONE;
    RefreshPrompt();
    SetActiveEditor(m_formulaEdit.get());
    if (m_formulaEdit)
        m_formulaEdit->SetEditModeOnly(CSEDIT_NONE);
    if (CSSpreadView* grid = GetActiveGrid())
        grid->ParkTools(*m_inCellEdit, FALSE);
    RefreshPrompt();
}

// ---- commands ----

void CSFrameData::AutoFunction(int functionId)
{
    CSSpreadView* grid = GetActiveGrid();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet || grid->CountRanges() != 1)
        return;
    const RECT R = grid->GetSelectionRange();
    const POINT a = grid->GetActiveCell();
    const bool single = R.left == R.right && R.top == R.bottom;
    if (!single) {
        bool filled = false;
        for (int r = R.top; r <= R.bottom && !filled; ++r)
            for (int c = R.left; c <= R.right && !filled; ++c)
                filled = IsOccupied(*sheet, c, r);
        // The sheet finds where the totals belong (inside the block where its last line is
        // empty, else in the line after it) and enters them as one step.
        bool rows = false, columns = false, extraColumn = false, extraRow = false;
        const CSRange block{R.left, R.top, R.right, R.bottom};
        if (filled && sheet->FindEdgeFormulaTargets(block, rows, columns, extraColumn, extraRow)) {
            sheet->InsertEdgeFormulas(block, rows, columns, extraColumn, extraRow, functionId);
            const RECT extended{R.left, R.top, extraColumn ? R.right + 1 : R.right, extraRow ? R.bottom + 1 : R.bottom};
            if (!EqualRect(&extended, &R))
                grid->SelectRangeWithActive(extended, POINT{extended.left, extended.top});
            grid->Invalidate(TRUE);
            grid->UpdateFormatControls(255);
            return;
        }
    }
    RECT T{a.x, a.y, a.x, a.y};
    if (single) {
        // The unbroken run of occupied cells ending at the nearest occupied neighbour, when that
        // holds a number: above, left, below, right, the first that applies.
        struct Dir {
            int dc, dr;
        };
        for (Dir d : {Dir{0, -1}, Dir{-1, 0}, Dir{0, 1}, Dir{1, 0}}) {
            int c = a.x + d.dc, r = a.y + d.dr;
            while (sheet->IsInBounds(c, r) && !IsOccupied(*sheet, c, r)) {
                c += d.dc;
                r += d.dr;
            }
            if (!sheet->IsInBounds(c, r) || !IsNumberCell(*sheet, c, r))
                continue;
            while (IsOccupied(*sheet, c + d.dc, r + d.dr)) {
                c += d.dc;
                r += d.dr;
            }
            // T runs from the run's far end to the cell next to the active one.
            const POINT nearEnd{a.x + d.dc, a.y + d.dr};
            T = RECT{std::min<LONG>(c, nearEnd.x), std::min<LONG>(r, nearEnd.y), std::max<LONG>(c, nearEnd.x),
                     std::max<LONG>(r, nearEnd.y)};
            break;
        }
    }
    const char16_t* raw = CCFuncs::GetFuncString(DWORD(functionId));
    if (!raw || !*raw)
        return;
    const std::u16string text = BareFunctionText(raw);
    if (m_editMode == CSEDIT_NONE)
        BeginEdit(u"", CSEDIT_ENTER);
    if (!m_activeEditor || !m_activeEditor->InsertFunction(text)) {
        CancelEdit();
        return;
    }
    if (T.left != a.x || T.right != a.x || T.top != a.y || T.bottom != a.y) {
        grid->SetEditMode(1);
        if (HWND h = grid->GetHostWindow())
            ::SetFocus(h);
        const POINT active{std::clamp<LONG>(a.x, T.left, T.right), std::clamp<LONG>(a.y, T.top, T.bottom)};
        grid->SelectRangeWithActive(T, active);
        grid->InsertSelectionReference();
    }
}

void CSFrameData::InsertFunction()
{
    if (m_editMode == CSEDIT_NONE) {
        BeginEdit(u"", CSEDIT_ENTER);
        if (!m_activeEditor || !m_activeEditor->InsertFunction(u""))
            CancelEdit();
        return;
    }
    if (CSSpreadView* grid = GetActiveGrid(); grid && grid->GetEditMode() != 0)
        grid->SetEditMode(0);
    if (m_activeEditor)
        m_activeEditor->InsertFunction(u"");
}

BOOL CSFrameData::OnCommand(UINT id)
{
    switch (id) {
    case ID_S_OK:
        EndEdit();
        return TRUE;
    case ID_S_CANCEL:
        CancelEdit();
        return TRUE;
    case ID_S_SUM:
        AutoSum();
        return TRUE;
    case ID_S_FUNCTION:
        InsertFunction();
        return TRUE;
    case ID_TOOLS_OPTIONS:
    case ID_S_TOOLS_OPTIONS:
        ShowOptions(0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CSFrameData::ShowOptions(UINT page)
{
    if (GetEditMode() != CSEDIT_NONE)
        return;
    CSOptionsPropertySheet sheet(AfxGetMainWnd(), page);
    sheet.LoadSettingsIntoPages();
    if (sheet.DoModal() != IDOK)
        return;
    if (const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile())
        sheet.ApplyChangedSettings(*profile);
    // Sheet tabs and scroll bars follow the view settings at once.
    CSSplitterWnd::RelayoutAll();
}

void CSFrameData::SetBorderPreset(int preset)
{
    m_borderPreset = preset;
    if (CSSpreadView* grid = GetActiveGrid())
        CSFormatCommands::ApplyBorderPreset(*grid, preset);
}

void CSFrameData::ApplyFillColor()
{
    if (CSSpreadView* grid = GetActiveGrid())
        CSFormatCommands::ApplyFrameFillColor(*grid);
}

void CSFrameData::ApplyFontColor()
{
    if (CSSpreadView* grid = GetActiveGrid())
        CSFormatCommands::ApplyFrameTextColor(*grid);
}

void CSFrameData::ApplyFontSize()
{
    if (CSSpreadView* grid = GetActiveGrid())
        CSFormatCommands::ApplyFrameFontSize(*grid);
}

void CSFrameData::ApplyFontName()
{
    if (CSSpreadView* grid = GetActiveGrid())
        CSFormatCommands::ApplyFrameFontName(*grid);
}

void CSFrameData::ApplyZoomToActiveGrid()
{
    if (CSSpreadView* grid = GetActiveGrid())
        grid->SetZoomFromFrame();
}

void CSFrameData::RefreshFormatControls()
{
    if (CSSpreadView* grid = GetActiveGrid())
        grid->UpdateFormatControls(255);
}

void CSFrameData::ResetControlState()
{
    m_fontId = -1;
    m_fontSize = 255;
    m_zoom = 0xFFFF;
    m_fontColorIndex = BYTE(NearestAppPaletteIndex(RGB(255, 0, 0)));
    m_gridValue2 = -1;
    for (CWnd* box : {static_cast<CWnd*>(m_nameBox.get()), static_cast<CWnd*>(m_referenceBox.get()),
                      static_cast<CWnd*>(m_auxBox.get())})
        if (box && box->m_hWnd)
            box->SetWindowText(u"");
}

void CSFrameData::OnSettingChange()
{
    InitInternationalSettings();
    // The face names of the screen, then of the default printer, whose paper and orientation
    // become the new sheets' defaults.
    FaceNameList().clear();
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    HWND desktop = ::GetDesktopWindow();
    if (HDC screen = ::GetDC(desktop)) {
        ::EnumFontFamiliesExW(screen, &any, &CollectFaceName, 0, 0);
        ::ReleaseDC(desktop, screen);
    }
    CPrintDialog printer(FALSE);
    printer.m_pd.Flags |= PD_RETURNDC;
    if (printer.GetDefaults()) {
        if (printer.m_pd.hDC) {
            ::EnumFontFamiliesExW(printer.m_pd.hDC, &any, &CollectFaceName, 0, 0);
            ::DeleteDC(printer.m_pd.hDC);
            printer.m_pd.hDC = nullptr;
        }
        if (DEVMODEW* mode = printer.GetDevMode()) {
            CSAppSettings::Get().newSheetPaperSize = mode->dmPaperSize;
            CSAppSettings::Get().newSheetOrientation = mode->dmOrientation;
            ::GlobalUnlock(printer.m_pd.hDevMode);
        }
    }
    ::GlobalFree(printer.m_pd.hDevMode);
    ::GlobalFree(printer.m_pd.hDevNames);
    printer.m_pd.hDevMode = printer.m_pd.hDevNames = nullptr;
    CacheScrollBarSizes();
    if (const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile())
        CSAppSettings::Get().Load(*profile);
    RefreshFormatControls();
}

void CSFrameData::OnViewActivate(BOOL active)
{
    if (active) {
        RefreshFormatControls();
        RefreshPrompt();
        return;
    }
    if (m_editMode != CSEDIT_NONE)
        EndEdit();
}
