/*
 * Runs the dialog pages that edit one text effect: outline shape, colours, texture, border and
 * shadow. A page's RefreshFromEffect copies values from the CFX it was given into its members and
 * controls, and its handlers write user changes straight back to that CFX, so there is no separate
 * apply step here. RefreshPreview then shows the result; slider drags hold it back until the
 * scroll ends. Writing an edit control raises its change notification at once, so the colour and
 * border pages set m_bLoading around their own writes to keep them from being taken for user
 * input.
 */
#include "libs/pagefx/pages/EffectPages.h"

#include "libs/pagefx/effect/FX.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <algorithm>

namespace {

HWND Item(HWND dlg, int id) { return ::GetDlgItem(dlg, id); }

void Show(HWND dlg, int id, bool show) { ::ShowWindow(Item(dlg, id), show ? SW_SHOW : SW_HIDE); }

// A client point of `from` in the client coordinates of child `to`.
CPoint ToChild(CWnd* from, CWnd& to, CPoint point)
{
    // The child's window rectangle is brought into the parent's client coordinates and its corner
    // subtracted: a child at left 40 turns a click at x 100 into 60. The result is measured from
    // the child's outer corner, so it equals a client point when the child has no border.
    CRect r;
    to.GetWindowRect(&r);
    from->ScreenToClient(&r);
    return CPoint(point.x - r.left, point.y - r.top);
}

} // namespace

// ---- outline shapes ----

BEGIN_MESSAGE_MAP(CContourHolder, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CContourHolder::CContourHolder()
{
    // GetModuleHandleW neither loads the module nor adds a reference, so there is nothing to
    // release later. If the module is not loaded the strip stays null, and OnPaint draws the cell
    // edges without pictures.
    HMODULE module = GetModuleHandleW(u"PageFX");
    m_strip = module ? LoadBitmapW(module, MAKEINTRESOURCEW(4036)) : nullptr;
}

CContourHolder::~CContourHolder()
{
    if (m_strip)
        DeleteObject(m_strip);
}

// One margin lies before each cell and one after the last, hence the count plus one. Division
// rounds down, so spare pixels collect at the right and bottom. Without a window the client area
// counts as empty.
CSize CContourHolder::CellSize() const
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    return CSize((client.Width() - kMargin * (kColumns + 1)) / kColumns,
                 (client.Height() - kMargin * (kRows + 1)) / kRows);
}

bool CContourHolder::HitTest(CPoint point)
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    CSize cell = CellSize();
    // The checks on the cell pitch also keep the divisions below from dividing by zero or a
    // negative number when the control is very small.
    if (!client.PtInRect(point) || cell.cx + kMargin <= 0 || cell.cy + kMargin <= 0)
        return false;
    // Dividing by cell plus margin gives the margin left of and above a cell to that cell. The
    // last margin and the rounding remainder land on an index past the end and count as a miss,
    // which leaves the selection unchanged.
    int column = point.x / (cell.cx + kMargin), row = point.y / (cell.cy + kMargin);
    if (column >= kColumns || row >= kRows)
        return false;
    m_nColumn = column;
    m_nRow = row;
    Invalidate();
    return true;
}

void CContourHolder::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = m_strip ? SelectObject(memory, m_strip) : nullptr;
    CSize cell = CellSize();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Must use the same pitch as HitTest, or clicks would select a different cell from the
            // one drawn under them.
            int left = kMargin + (kMargin + cell.cx) * column, top = kMargin + (kMargin + cell.cy) * row;
            CRect r(left, top, left + cell.cx, top + cell.cy);
            // The strip is a single row of 26 by 28 pictures, six per grid row: row 1, column 2 is
            // picture 8, starting at x 208. The picture is centred in its cell, and light grey
            // (192, 192, 192) pixels are left unpainted.
            if (m_strip)
                TransparentBlt(dc, left + (cell.cx - 26) / 2, top + (cell.cy - 28) / 2, 26, 28, memory,
                               26 * (6 * row + column), 0, 26, 28, RGB(192, 192, 192));
            DrawEdge(dc, &r, row == m_nRow && column == m_nColumn ? EDGE_RAISED : EDGE_ETCHED, BF_RECT);
        }
    // The strip has to leave the memory DC before that is deleted; the bitmap belongs to the
    // control and is reused by the next paint.
    if (old)
        SelectObject(memory, old);
    DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
}

BEGIN_MESSAGE_MAP(CContourDialog, CWXDialog)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CContourDialog::CContourDialog(CFX* effect, CWnd* pParent) : CWXDialog(4043, effect, pParent) {}
CContourDialog::~CContourDialog() = default;

BOOL CContourDialog::OnInitDialog()
{
    CWXDialog::OnInitDialog();
    m_picker.SubclassDlgItem(16042, this);
    RefreshFromEffect();
    return TRUE;
}

void CContourDialog::RefreshFromEffect()
{
    // The shape number counts along rows of six, so shape 8 is column 2, row 1. OnLButtonDown
    // applies the inverse, row * 6 + column, and the two must stay in step.
    m_picker.m_nColumn = m_pFX->m_nCurShape % 6;
    m_picker.m_nRow = m_pFX->m_nCurShape / 6;
    if (m_hWnd)
        Invalidate();
}

// A plain static control lets mouse hits through to its parent, so the click arrives here in
// dialog coordinates and is converted before the picker tests it.
void CContourDialog::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_picker.m_hWnd && m_picker.HitTest(ToChild(this, m_picker, point))) {
        m_pFX->SetCurrentShape(m_picker.m_nRow * 6 + m_picker.m_nColumn);
        RefreshPreview();
    }
    CWXDialog::OnLButtonDown(nFlags, point);
}

// ---- colours ----

BEGIN_MESSAGE_MAP(CWXGradient, CWXDialog)
    ON_CBN_SELENDOK(16057, &CWXGradient::OnBackKind)
    ON_CBN_SELENDOK(16056, &CWXGradient::OnBodyKind)
    ON_BN_CLICKED(16058, &CWXGradient::OnBody1)
    ON_BN_CLICKED(16077, &CWXGradient::OnBack1)
    ON_BN_CLICKED(16059, &CWXGradient::OnBody2)
    ON_BN_CLICKED(16078, &CWXGradient::OnBack2)
    ON_COMMAND(16044, &CWXGradient::OnNothing)
    ON_COMMAND(16045, &CWXGradient::OnNothing)
    ON_EN_CHANGE(16079, &CWXGradient::OnBackAngle)
    ON_EN_CHANGE(16074, &CWXGradient::OnBodyAngle)
    ON_MESSAGE(CPN_SELENDOK, &CWXGradient::OnColourChosen)
END_MESSAGE_MAP()

CWXGradient::CWXGradient(CFX* effect, CWnd* pParent) : CWXDialog(4045, effect, pParent) {}
CWXGradient::~CWXGradient() = default;

void CWXGradient::DoDataExchange(CDataExchange* pDX)
{
    CWXDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, 16057, m_nBackKind);
    DDX_CBIndex(pDX, 16056, m_nBodyKind);
    DDX_Text(pDX, 16079, m_nBackAngle);
    DDX_Text(pDX, 16074, m_nBodyAngle);
}

BOOL CWXGradient::OnInitDialog()
{
    // The edits report changes while the base writes them; nothing is read back until loaded.
    m_bLoading = true;
    m_back1.SubclassDlgItem(16077, this);
    m_back2.SubclassDlgItem(16078, this);
    m_body1.SubclassDlgItem(16058, this);
    m_body2.SubclassDlgItem(16059, this);
    // Loading the first name serves as a probe: if it is absent, both combo boxes keep the entries
    // they already have. Otherwise each gets the same seven names. This comes before the base
    // initialisation so that the entries exist when the data exchange selects one by index.
    CString first;
    if (first.LoadString(16109)) {
        for (int id : {16057, 16056}) {
            ::SendMessageW(Item(m_hWnd, id), CB_RESETCONTENT, 0, 0);
            for (UINT s = 16109; s <= 16115; ++s) {
                CString text;
                text.LoadString(s);
                ::SendMessageW(Item(m_hWnd, id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
            }
        }
    }
    CWXDialog::OnInitDialog();
    RefreshFromEffect();
    return TRUE;
}

// Kind 0 hides the second colour, and only kind 1 shows the angle edit and its companion control.
// Kind -1, meaning no gradient fill, leaves the second colour visible and the angle hidden.
void CWXGradient::ShowRules()
{
    Show(m_hWnd, 16078, m_nBackKind != 0);
    Show(m_hWnd, 16059, m_nBodyKind != 0);
    Show(m_hWnd, 16079, m_nBackKind == 1);
    Show(m_hWnd, 16062, m_nBackKind == 1);
    Show(m_hWnd, 16074, m_nBodyKind == 1);
    Show(m_hWnd, 16063, m_nBodyKind == 1);
}

void CWXGradient::RefreshFromEffect()
{
    if (!m_hWnd)
        return;
    m_bLoading = true;
    // Fill 1 is the colour fill that these combo boxes describe. For another fill, such as a
    // texture, the index becomes -1 and the combo box shows no selection.
    m_nBackKind = m_pFX->m_nBackFill == 1 ? m_pFX->m_nBackGradient : -1;
    m_nBodyKind = m_pFX->m_nBodyFill == 1 ? m_pFX->m_nBodyGradient : -1;
    ShowRules();
    m_nBackAngle = m_pFX->m_nBackGradAngle;
    m_nBodyAngle = m_pFX->m_nBodyGradAngle;
    m_back1.SetColour(m_pFX->m_clrBack1);
    m_back2.SetColour(m_pFX->m_clrBack2);
    m_body1.SetColour(m_pFX->m_clrBody1);
    m_body2.SetColour(m_pFX->m_clrBody2);
    UpdateData(FALSE);
    // Cleared only after UpdateData has written the edits, because their change notifications
    // arrive during that call.
    m_bLoading = false;
}

void CWXGradient::OnBackKind()
{
    UpdateData(TRUE);
    ShowRules();
    m_pFX->SetBackGradient(m_nBackKind);
    RefreshPreview();
}

void CWXGradient::OnBodyKind()
{
    UpdateData(TRUE);
    ShowRules();
    m_pFX->SetBodyGradient(m_nBodyKind);
    RefreshPreview();
}

// `member` refers to the colour inside the effect, so the assignment changes the effect directly.
// Nothing is stored unless the surface has fill 1, and an unchanged colour causes no preview
// refresh.
void CWXGradient::Colour(QVComCtrl::CColourPicker& picker, COLORREF& member, int fill)
{
    if (fill != 1)
        return;
    UpdateData(TRUE);
    if (picker.GetColour() != member) {
        member = picker.GetColour();
        RefreshPreview();
    }
    picker.Invalidate();
}

void CWXGradient::OnBody1() { Colour(m_body1, m_pFX->m_clrBody1, m_pFX->m_nBodyFill); }
void CWXGradient::OnBack1() { Colour(m_back1, m_pFX->m_clrBack1, m_pFX->m_nBackFill); }
void CWXGradient::OnBody2() { Colour(m_body2, m_pFX->m_clrBody2, m_pFX->m_nBodyFill); }
void CWXGradient::OnBack2() { Colour(m_back2, m_pFX->m_clrBack2, m_pFX->m_nBackFill); }
void CWXGradient::OnNothing() {}

void CWXGradient::OnBackAngle()
{
    if (m_bLoading)
        return;
    UpdateData(TRUE);
    m_pFX->m_nBackGradAngle = m_nBackAngle;
    RefreshPreview();
}

void CWXGradient::OnBodyAngle()
{
    if (m_bLoading)
        return;
    UpdateData(TRUE);
    m_pFX->m_nBodyGradAngle = m_nBodyAngle;
    RefreshPreview();
}

// The message parameters are not used to find the picker that sent it, so all four are checked.
// Colour skips those that still match the effect.
LRESULT CWXGradient::OnColourChosen(WPARAM, LPARAM)
{
    OnBody1();
    OnBack1();
    OnBody2();
    OnBack2();
    return 0;
}

// ---- texture ----

BEGIN_MESSAGE_MAP(CTextureDlg, CWXDialog)
    ON_WM_LBUTTONDOWN()
    ON_BN_CLICKED(16031, &CTextureDlg::OnSurface)
    ON_BN_CLICKED(16033, &CTextureDlg::OnSurface)
END_MESSAGE_MAP()

CTextureDlg::CTextureDlg(CFX* effect, CWnd* pParent) : CWXDialog(4050, effect, pParent) { m_picker.m_bNoneCell = true; }
CTextureDlg::~CTextureDlg() = default;

void CTextureDlg::DoDataExchange(CDataExchange* pDX)
{
    CWXDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 16031, m_nSurface);
}

BOOL CTextureDlg::OnInitDialog()
{
    CWXDialog::OnInitDialog();
    m_picker.SubclassDlgItem(16041, this);
    RefreshFromEffect();
    return TRUE;
}

void CTextureDlg::RefreshFromEffect()
{
    if (!m_hWnd)
        return;
    // The radio buttons decide which surface is shown, so they are read first. Surface 1 is the
    // body, otherwise the background; a surface whose fill is not 2 has no texture and gives the
    // picker -1.
    UpdateData(TRUE);
    if (m_nSurface == 1)
        m_picker.SetValue(m_pFX->m_nBodyFill == 2 ? m_pFX->m_nBodyTexture : -1);
    else
        m_picker.SetValue(m_pFX->m_nBackFill == 2 ? m_pFX->m_nBackTexture : -1);
    Invalidate();
}

void CTextureDlg::OnSurface() { RefreshFromEffect(); }

void CTextureDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Taken before HitTest, which can change the picker's value and selection; the comparison at
    // the end needs the old state.
    int before = m_picker.GetValue();
    bool wasSelected = m_picker.m_bSelected;
    UpdateData(TRUE);
    bool hit = m_picker.m_hWnd && m_picker.HitTest(ToChild(this, m_picker, point));
    CWXDialog::OnLButtonDown(nFlags, point);
    if (!hit)
        return;
    int value = m_picker.GetValue();
    // Value 0 is the cell for no texture: it returns the surface to colour fill 1 and leaves the
    // stored texture number alone. Other values go to the setter of the chosen surface.
    if (value != 0)
        m_nSurface == 1 ? m_pFX->SetBodyTexture(value) : m_pFX->SetBackTexture(value);
    else if (m_nSurface == 1)
        m_pFX->m_nBodyFill = 1;
    else
        m_pFX->m_nBackFill = 1;
    // Clicking the cell that is already selected redraws nothing. The same value without a
    // previous selection still counts as a change.
    if (value != before || !wasSelected)
        RefreshPreview();
}

// ---- border ----

BEGIN_MESSAGE_MAP(CBorderDialog, CWXDialog)
    ON_MESSAGE(CPN_SELENDOK, &CBorderDialog::OnColourChosen)
    ON_BN_CLICKED(16049, &CBorderDialog::OnInside)
    ON_BN_CLICKED(16050, &CBorderDialog::OnCentred)
    ON_BN_CLICKED(16051, &CBorderDialog::OnOutside)
    ON_EN_CHANGE(16046, &CBorderDialog::OnWidth)
    ON_EN_CHANGE(16061, &CBorderDialog::OnBlur)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CBorderDialog::CBorderDialog(CFX* effect, CWnd* pParent) : CWXDialog(4042, effect, pParent) {}
CBorderDialog::~CBorderDialog() = default;

void CBorderDialog::DoDataExchange(CDataExchange* pDX)
{
    CWXDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 16049, m_nPosition);
    DDX_Text(pDX, 16046, m_nWidth);
    DDX_Text(pDX, 16061, m_nBlur);
    // Matches the 0 to 5 range of the blur slider. A value outside it makes UpdateData(TRUE) fail,
    // and the handlers for the edits then leave the effect untouched.
    DDV_MinMaxInt(pDX, m_nBlur, 0, 5);
}

BOOL CBorderDialog::OnInitDialog()
{
    m_colour.SubclassDlgItem(16047, this);
    CWXDialog::OnInitDialog();
    ::SendMessageW(Item(m_hWnd, 16052), UDM_SETRANGE32, 0, 20);
    ::SendMessageW(Item(m_hWnd, 16060), TBM_SETRANGE, TRUE, MAKELPARAM(0, 5));
    ::SendMessageW(Item(m_hWnd, 16060), TBM_SETPOS, TRUE, m_nBlur);
    RefreshFromEffect();
    // Set last, so that notifications raised while the controls are being created and filled do
    // not write back to the effect.
    m_bInitialised = true;
    return TRUE;
}

void CBorderDialog::RefreshFromEffect()
{
    if (!m_hWnd)
        return;
    m_bLoading = true;
    m_nPosition = m_pFX->GetBorderPosition();
    m_nWidth = m_pFX->m_nBorderWidth;
    m_nBlur = m_pFX->GetBorderBlur();
    ::SendMessageW(Item(m_hWnd, 16060), TBM_SETPOS, TRUE, m_nBlur);
    m_colour.SetColour(m_pFX->m_clrBorder);
    UpdateData(FALSE);
    m_bLoading = false;
}

LRESULT CBorderDialog::OnColourChosen(WPARAM, LPARAM)
{
    if (m_colour.GetColour() != m_pFX->m_clrBorder) {
        m_pFX->SetBorderColor(m_colour.GetColour());
        RefreshPreview();
    }
    m_colour.Invalidate();
    return 0;
}

// The three position handlers write 0, 1 or 2 to the effect but do not update m_nPosition, which
// therefore lags until the next exchange or refresh.
void CBorderDialog::OnInside()
{
    m_pFX->SetBorderPosition(0);
    RefreshPreview();
}

void CBorderDialog::OnCentred()
{
    m_pFX->SetBorderPosition(1);
    RefreshPreview();
}

void CBorderDialog::OnOutside()
{
    m_pFX->SetBorderPosition(2);
    RefreshPreview();
}

void CBorderDialog::OnWidth()
{
    if (!m_bInitialised || m_bLoading)
        return;
    // The width is accepted only once the parent window exists and contains control 16023.
    auto* sheet = GetParent();
    if (!sheet || !::GetDlgItem(sheet->m_hWnd, 16023))
        return;
    if (!UpdateData(TRUE))
        return;
    m_pFX->SetBorderWidth(m_nWidth);
    RefreshPreview();
}

void CBorderDialog::OnBlur()
{
    if (m_bLoading || !m_bInitialised)
        return;
    if (!UpdateData(TRUE))
        return;
    ::SendMessageW(Item(m_hWnd, 16060), TBM_SETPOS, TRUE, m_nBlur);
    m_pFX->SetBorderBlur(m_nBlur);
    RefreshPreview();
    // Writing the edit back would raise its change notification and enter this handler again; the
    // flag stops that.
    m_bLoading = true;
    UpdateData(FALSE);
    m_bLoading = false;
}

void CBorderDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The effect follows every slider step, while the costlier preview waits for the end of the
    // scroll.
    m_nBlur = int(::SendMessageW(Item(m_hWnd, 16060), TBM_GETPOS, 0, 0));
    m_pFX->SetBorderBlur(m_nBlur);
    if (nSBCode == SB_ENDSCROLL)
        RefreshPreview();
    // The position is fetched again because the radio handlers do not store it in the member.
    // Without this, the UpdateData below would set the radio buttons back to an older choice.
    m_nPosition = m_pFX->GetBorderPosition();
    m_bLoading = true;
    UpdateData(FALSE);
    m_bLoading = false;
    CWXDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---- shadow ----

namespace {

struct ShadowControl {
    int slider, edit, lo, hi;
};
// Rows are in the order X, Y, blur, radius. MoveSliders and OnHScroll pair them by index with
// their own arrays, so a reordering must be made in all three places.
constexpr ShadowControl kShadow[4] = {{16020, 16027, -100, 100}, {16019, 16029, -100, 100}, {16021, 16024, 0, 100},
                                      {16022, 16025, 0, 30}};

} // namespace

BEGIN_MESSAGE_MAP(CFXShadowDialog, CWXDialog)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_CONTROL(EN_KILLFOCUS, 16027, &CFXShadowDialog::OnEditDone)
    ON_CONTROL(EN_KILLFOCUS, 16029, &CFXShadowDialog::OnEditDone)
    ON_CONTROL(EN_KILLFOCUS, 16024, &CFXShadowDialog::OnEditDone)
    ON_CONTROL(EN_KILLFOCUS, 16025, &CFXShadowDialog::OnEditDone)
    ON_MESSAGE(CPN_SELENDOK, &CFXShadowDialog::OnColourChosen)
END_MESSAGE_MAP()

CFXShadowDialog::CFXShadowDialog(CFX* effect, CWnd* pParent) : CWXDialog(4048, effect, pParent) {}
CFXShadowDialog::~CFXShadowDialog() = default;

void CFXShadowDialog::DoDataExchange(CDataExchange* pDX)
{
    CWXDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 16027, m_nX);
    DDX_Text(pDX, 16029, m_nY);
    DDX_Text(pDX, 16024, m_nBlur);
    DDX_Text(pDX, 16025, m_nRadius);
}

BOOL CFXShadowDialog::OnInitDialog()
{
    m_colour.SubclassDlgItem(16080, this);
    CWXDialog::OnInitDialog();
    // The message packs both limits into 16-bit halves, so -100 travels as 0xFF9C; limits must fit
    // a signed 16-bit number.
    for (const auto& c : kShadow)
        ::SendMessageW(Item(m_hWnd, c.slider), TBM_SETRANGE, TRUE, MAKELPARAM(c.lo, c.hi));
    RefreshFromEffect();
    return TRUE;
}

void CFXShadowDialog::MoveSliders()
{
    const int values[4] = {m_nX, m_nY, m_nBlur, m_nRadius};
    for (int i = 0; i < 4; ++i)
        ::SendMessageW(Item(m_hWnd, kShadow[i].slider), TBM_SETPOS, TRUE, values[i]);
}

void CFXShadowDialog::RefreshFromEffect()
{
    if (!m_hWnd)
        return;
    m_nX = m_pFX->GetShadowX();
    // The page shows Y with the opposite sign to the effect: 12 in the effect appears as -12.
    // Store negates it again, so both places must change together.
    m_nY = -m_pFX->GetShadowY();
    m_nBlur = m_pFX->GetShadowBlur();
    m_nRadius = m_pFX->GetShadowRadius();
    MoveSliders();
    m_colour.SetColour(COLORREF(m_pFX->GetShadowColor()));
    UpdateData(FALSE);
}

void CFXShadowDialog::Store()
{
    m_pFX->SetShadowX(m_nX);
    m_pFX->SetShadowY(-m_nY);
    m_pFX->SetShadowRadius(m_nRadius);
    m_pFX->SetShadowBlur(m_nBlur);
}

void CFXShadowDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // All four sliders are read whichever one moved, which lets OnVScroll forward here unchanged.
    // The edits are then rewritten without a loading flag, because this page listens for their
    // loss of focus and not for text changes.
    int* values[4] = {&m_nX, &m_nY, &m_nBlur, &m_nRadius};
    for (int i = 0; i < 4; ++i)
        *values[i] = int(::SendMessageW(Item(m_hWnd, kShadow[i].slider), TBM_GETPOS, 0, 0));
    Store();
    if (nSBCode == SB_ENDSCROLL)
        RefreshPreview();
    UpdateData(FALSE);
    CWXDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CFXShadowDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { OnHScroll(nSBCode, nPos, pScrollBar); }

void CFXShadowDialog::OnEditDone()
{
    // Losing focus does not mean the text changed, so the old values are kept and compared;
    // tabbing through the edits then neither stores nor redraws.
    const int before[4] = {m_nX, m_nY, m_nBlur, m_nRadius};
    if (!UpdateData(TRUE))
        return;
    const int after[4] = {m_nX, m_nY, m_nBlur, m_nRadius};
    if (std::equal(before, before + 4, after))
        return;
    // Sliders follow the typed numbers, and the edits are rewritten in the plain form of the
    // parsed value, so "007" becomes "7".
    MoveSliders();
    UpdateData(FALSE);
    Store();
    RefreshPreview();
}

LRESULT CFXShadowDialog::OnColourChosen(WPARAM, LPARAM)
{
    if (m_colour.GetColour() != COLORREF(m_pFX->GetShadowColor())) {
        unsigned long c = m_colour.GetColour();
        m_pFX->SetShadowColor(c);
        RefreshPreview();
    }
    return 0;
}
