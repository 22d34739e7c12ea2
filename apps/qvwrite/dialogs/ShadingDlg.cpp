/*
 * Lets the user pick two colours and a preset pattern, and writes the result to a paragraph's
 * shading record or to table cells. All edits go into the working value m_work: the colour pickers
 * reach it through WindowProc and SetColour, the presets through the popup or OnNotify and
 * TakePreset. The preview reads m_work through a pointer, while the button keeps a copy that has
 * to be refreshed after each change. The record or the cells are touched in OnOK only.
 */
#include "apps/qvwrite/dialogs/ShadingDlg.h"

#include "apps/qvwrite/dialogs/PagePreview.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>

namespace {

// Paints through an off-screen bitmap of the window's size, so the window never flickers.
void DrawShadingOn(HDC dc, const RECT& rect, const WShading& shading)
{
    // The CDC only borrows the handle. Without Detach its destructor would delete a DC that
    // belongs to the caller.
    CDC cdc;
    cdc.Attach(dc);
    DrawShading(rect, shading, &cdc);
    cdc.Detach();
}

// The cell background list's item that shows a preset row: items 0 to 16 are rows 0 to 16 and
// item 17 is row 18; row 17 has no item.
INT BackgroundKindOfRow(int row)
{
    if (row == 18)
        return 17;
    // Any row without an item, 17 and negative ones included, falls back to item 0.
    return row >= 0 && row <= 16 ? row : 0;
}

} // namespace

CWButtonShadingControl::~CWButtonShadingControl() = default;

void CWButtonShadingControl::Paint(HDC dc, const RECT& client) const
{
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // Three pixels are left free: two for the raised edge drawn last and one of plain button face
    // between edge and shading.
    RECT inner = client;
    ::InflateRect(&inner, -3, -3);
    DrawShadingOn(dc, inner, m_shading);
    RECT edge = client;
    ::DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
}

LRESULT CWButtonShadingControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Painting is done here in full and does not reach CButton, whose own face would cover the
    // shading. Other messages, clicks among them, still go to the base class.
    if (message == WM_PAINT) {
        PaintBuffered(m_hWnd, [this](HDC dc, const RECT& client) { Paint(dc, client); });
        return 0;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

CWShadingPreview::~CWShadingPreview() = default;

void CWShadingPreview::Paint(HDC dc, const RECT& client) const
{
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // The two pixels given up at the right and bottom hold the shadow.
    const RECT r{client.left, client.top, client.right - 2, client.bottom - 2};
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, oldBrush);
    // The page's shadow, two pixels wide.
    for (int d = 0; d < 2; ++d) {
        ::MoveToEx(dc, r.right + d, r.top + 3, nullptr);
        ::LineTo(dc, r.right + d, r.bottom + 2);
        ::MoveToEx(dc, r.left + 3, r.bottom + d, nullptr);
        ::LineTo(dc, r.right + 2, r.bottom + d);
    }
    ::SelectObject(dc, oldPen);
    // Without a shading the control shows an empty page.
    if (m_pShading == nullptr)
        return;
    // The margin is a fifth of the page but at least 20 pixels: a page 150 wide gets 30, one 80
    // wide gets 20 instead of 16.
    const int mx = std::max<int>((r.right - r.left) / 5, 20);
    const int my = std::max<int>((r.bottom - r.top) / 5, 20);
    const RECT s{r.left + mx, r.top + my, r.right - mx, r.bottom - my};
    DrawShadingOn(dc, s, *m_pShading);
    // Four grey lines of text over the shading.
    const RECT bars[4] = {{s.left + 5, s.top + 1, s.right - 1, s.top + 5},
                          {s.left + 1, s.top + 7, s.right - 15, s.top + 11},
                          {s.left + 1, s.top + 13, s.right - 1, s.top + 17},
                          {s.left + 1, s.top + 19, s.left + (s.right - s.left) / 2, s.top + 23}};
    // Unlike the stock pen and brush above, this brush is created here and must be deleted after
    // the bars.
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    for (const RECT& bar : bars)
        ::FillRect(dc, &bar, grey);
    ::DeleteObject(grey);
}

LRESULT CWShadingPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PaintBuffered(m_hWnd, [this](HDC dc, const RECT& client) { Paint(dc, client); });
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

// In the record colour1 is the background and colour2 the foreground; OnOK writes them back the
// same way round. With a null record the working value keeps its defaults.
CWShadingDlg::CWShadingDlg(ShadeGroup* shading) : CXHelpPropertyPage(IDD), m_pShading(shading)
{
    if (shading != nullptr) {
        m_work.background = shading->colour1;
        m_work.foreground = shading->colour2;
        m_work.percent = shading->density;
        m_work.kind = shading->pattern;
    }
    m_button.m_shading = m_work;
}

// Row 0 also brings the colours last confirmed with OK, because OnOK stores them in every preset
// row.
CWShadingDlg::CWShadingDlg(CTableItemCell* cell) : CXHelpPropertyPage(IDD), m_pCell(cell)
{
    m_work = ShadingPresets()[0];
    m_button.m_shading = m_work;
}

CWShadingDlg::~CWShadingDlg()
{
    // Gives back the page's one reference to the popup bar, which exists only if MakeGalleryBar
    // has run.
    if (m_pGalleryBar != nullptr)
        m_pGalleryBar->InternalRelease();
}

void CWShadingDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // The control is tied only when the template has it, since DDX_Control needs an existing
    // window.
    if (::GetDlgItem(m_hWnd, ShadingButton) != nullptr)
        DDX_Control(pDX, ShadingButton, m_button);
}

BOOL CWShadingDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    MakeGalleryBar();
    if (::GetDlgItem(m_hWnd, ForegroundPicker) != nullptr) {
        m_foreground.SubclassDlgItem(ForegroundPicker, this);
        m_foreground.SetColour(m_work.foreground);
    }
    if (::GetDlgItem(m_hWnd, BackgroundPicker) != nullptr) {
        m_background.SubclassDlgItem(BackgroundPicker, this);
        m_background.SetColour(m_work.background);
    }
    // The preview looks straight at m_work, so a later change needs nothing more than a repaint.
    // The page must outlive the preview's use of this pointer, which holds because both are
    // members of it.
    m_preview.m_pShading = &m_work;
    if (::GetDlgItem(m_hWnd, Preview) != nullptr)
        m_preview.SubclassDlgItem(Preview, this);
    return TRUE;
}

void CWShadingDlg::MakeGalleryBar()
{
    // The bar is built once and kept; PopUpGallery calls this again before each use.
    if (m_pGalleryBar != nullptr)
        return;
    // The main frame's gallery when the program runs with its command bars; otherwise the
    // presets as plain entries, so the page still offers them.
    CXTPCommandBars* bars = nullptr;
    CXTPControlGalleryItems* items = nullptr;
    // The cast gives null for any other main window, or for none, and the plain entries below are
    // then built.
    if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd())) {
        bars = frame->GetCommandBars();
        items = frame->GetGalleryItems(GalleryItems);
    }
    m_pGalleryBar = CXTPPopupToolBar::CreatePopupToolBar(bars);
    m_pGalleryBar->EnableCustomization(FALSE);
    if (items != nullptr) {
        auto* gallery = new CXTPControlGallery;
        gallery->SetControlSize(CSize(80, 100));
        gallery->ShowLabels(FALSE);
        gallery->ShowBorders(FALSE);
        gallery->SetItems(items);
        m_pGalleryBar->GetControls()->Add(gallery, int(GalleryControl));
        return;
    }
    // Each entry's command is the first shading command plus its row, which PopUpGallery subtracts
    // again. A preset of 25 percent and kind 1 is captioned "25 % (1)".
    for (int row = 0; row < kShadingPresetCount; ++row) {
        const WShading& preset = ShadingPresets()[row];
        CString caption;
        caption.Format(u"%d %% (%d)", preset.percent, preset.kind);
        if (CXTPControl* control = m_pGalleryBar->GetControls()->Add(xtpControlButton, int(kFirstShadingCommand) + row))
            control->SetCaption(caption);
    }
}

void CWShadingDlg::PopUpGallery()
{
    MakeGalleryBar();
    // Without a button window the rectangle stays zero and the popup opens at the screen's top
    // left corner.
    RECT r{};
    if (m_button.m_hWnd != nullptr)
        ::GetWindowRect(m_button.m_hWnd, &r);
    // The chosen entry's id is the preset's command.
    const UINT id = m_pGalleryBar->TrackPopup(TPM_RETURNCMD, r.left, r.bottom, this);
    // The bounds turn away every result that is not a preset's command, so m_work then stays as it
    // was.
    if (id >= kFirstShadingCommand && id < kFirstShadingCommand + UINT(kShadingPresetCount))
        TakePreset(int(id - kFirstShadingCommand));
}

void CWShadingDlg::TakePreset(int row)
{
    if (row < 0 || row >= kShadingPresetCount)
        return;
    // Only the percentage and kind are taken. The preset's colours are left out, so a pick does
    // not undo colours chosen on this page but not yet confirmed.
    m_work.percent = ShadingPresets()[row].percent;
    m_work.kind = ShadingPresets()[row].kind;
    // The button paints from its own copy, which therefore has to be renewed before the repaint.
    m_button.m_shading = m_work;
    if (m_preview.m_hWnd != nullptr)
        m_preview.Invalidate(FALSE);
    if (m_button.m_hWnd != nullptr)
        m_button.Invalidate(FALSE);
}

void CWShadingDlg::SetColour(bool foreground, COLORREF colour)
{
    (foreground ? m_work.foreground : m_work.background) = colour;
    ShadingChanged();
}

void CWShadingDlg::ShadingChanged()
{
    // FALSE skips erasing the background, as both controls fill their whole area when they paint.
    if (m_preview.m_hWnd != nullptr)
        m_preview.Invalidate(FALSE);
    m_button.m_shading = m_work;
    if (m_button.m_hWnd != nullptr)
        m_button.Invalidate(FALSE);
}

BOOL CWShadingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ShadingButton && HIWORD(wParam) == BN_CLICKED) {
        PopUpGallery();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

BOOL CWShadingDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A gallery that reports its pick to the page.
    const auto* notify = reinterpret_cast<const NMXTPCONTROL*>(lParam);
    if (notify != nullptr && notify->hdr.code == CBN_XTP_EXECUTE &&
        (UINT(wParam) == GalleryItems || UINT(wParam) == GalleryControl)) {
        // The item's id is turned into a row in the same way as a popup command. TakePreset
        // ignores rows outside the presets, so an unrelated id changes nothing.
        if (auto* gallery = dynamic_cast<CXTPControlGallery*>(notify->pControl))
            if (CXTPControlGalleryItem* item = gallery->GetItem(gallery->GetSelectedItem()))
                TakePreset(item->GetID() - int(kFirstShadingCommand));
        if (pResult != nullptr)
            *pResult = 1;
        return TRUE;
    }
    return CXHelpPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CWShadingDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The gallery and the plain presets are the page's own entries: nobody else updates them.
    if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra != nullptr &&
        (nID == GalleryControl ||
         (nID >= kFirstShadingCommand && nID < kFirstShadingCommand + UINT(kShadingPresetCount)))) {
        // MFC disables a command for which it finds no handler, so without this the entries would
        // be greyed in the popup.
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
    }
    return CXHelpPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CWShadingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A picker reports its colour in wParam and its control id in lParam. Ids other than the two
    // pickers' go on to the base class.
    if (message == CPN_SELENDOK) {
        if (int(lParam) == ForegroundPicker || int(lParam) == BackgroundPicker) {
            SetColour(int(lParam) == ForegroundPicker, COLORREF(wParam));
            return 1;
        }
    }
    const LRESULT result = CXHelpPropertyPage::WindowProc(message, wParam, lParam);
    // The preview is redrawn after the base class has dealt with the click.
    if (message == WM_LBUTTONDOWN && m_preview.m_hWnd != nullptr)
        m_preview.Invalidate(FALSE);
    return result;
}

void CWShadingDlg::OnOK()
{
    // The presets carry the colours last confirmed here.
    WShading* presets = ShadingPresets();
    // The presets are shared beyond this page, so a page opened later on a cell starts with these
    // colours.
    for (int i = 0; i < kShadingPresetCount; ++i) {
        presets[i].background = m_work.background;
        presets[i].foreground = m_work.foreground;
    }
    // Each constructor sets just one target: the record is changed in place, the cell gets a new
    // background object.
    if (m_pShading != nullptr) {
        m_pShading->colour1 = m_work.background;
        m_pShading->colour2 = m_work.foreground;
        m_pShading->density = m_work.percent;
        m_pShading->pattern = m_work.kind;
    } else if (m_pCell != nullptr) {
        auto* background = new CWTableCellBackgroundShadeStyle(
            BackgroundKindOfRow(FindShadingPresetIndex(m_work.percent, m_work.kind)), m_work.background,
            m_work.foreground, m_work.percent, m_work.kind);
        // Held across the change so that cells that take no reference free it here.
        background->AddRef();
        // A cell without a row, or whose row has no table, takes the background directly below.
        CTable* table = m_pCell->m_pRow != nullptr ? m_pCell->m_pRow->m_pTable : nullptr;
        if (table != nullptr) {
            // The selected cells, else the caret's cell alone.
            const bool lone = table->m_selection.empty();
            // ApplyBackground is given no cells, so a lone cell is lent to the table's selection
            // and taken out again afterwards; otherwise it would stay selected.
            if (lone)
                table->m_selection.push_back(m_pCell);
            table->ApplyBackground(background, FALSE);
            if (lone)
                table->m_selection.clear();
        } else {
            m_pCell->SetBackground(background);
        }
        // Ends the hold taken above; from here on the background lives only as long as cells hold
        // references to it.
        background->Release();
        m_bAppliedToCells = true;
    }
    CXHelpPropertyPage::OnOK();
}
