/*
 * Registers the field control's property pages with OLE and carries property values between the
 * selected controls and the dialog items. Page members sit in the middle: on loading, a property
 * fills the member and the member fills the item, and on saving the values travel back the same
 * way. Handlers that change a member themselves must keep it in step with its item, since the
 * preview and the next exchange work from both. The alignment page also draws a live sample that
 * can be clicked to choose a position, and the draw style page paints its own combo box rows.
 */
#include "servers/fieldctl/control/PropPages.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/OleControl.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/win/WString.h"
#include "servers/fieldctl/control/FieldDraw.h"
#include "servers/fieldctl/control/FontPage.h"
#include "servers/fieldctl/control/Resource.h"
#include "servers/fieldctl/public/FieldCtl.h"

#include <string>

namespace fieldctl {

CFPageFactory::CFPageFactory(REFCLSID clsid, CRuntimeClass* pClass, LPCTSTR lpszProgID, UINT idTypeName)
    : COleObjectFactory(clsid, pClass, FALSE, lpszProgID), m_idTypeName(idTypeName)
{
}

// Registration finds the module from the factory's own address, which works because the factories
// below are globals of that module. No ProgID is handed over when registering, so none is named
// when unregistering.
BOOL CFPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(qvmfc::ModuleOfAddress(this), m_clsid, m_idTypeName);
    return AfxOleUnregisterClass(m_clsid, nullptr);
}

// Property names live in the string table, so the strings under these ids must match the names the
// control exposes, or the exchange finds no property.
CString PropertyName(UINT id)
{
    CString name;
    name.LoadString(id);
    return name;
}

// The pages' factories, in the module's order.
CFPageFactory g_controlTypePage(CLSID_FPPControlType, RUNTIME_CLASS(CFPPControlType), u"QVFieldCtl.CFPPControlType",
                                IDS_PAGE_CONTROLTYPE);
CFPageFactory g_formulaPage(CLSID_FPPFormula, RUNTIME_CLASS(CFPPFormula), u"FieldCtl.CFPPFormula", IDS_PAGE_FORMULA);
CFPageFactory g_alignmentPage(CLSID_FPPAlignment, RUNTIME_CLASS(CFPPAlignment), u"QVFieldCtl.CFPPAlignment",
                              IDS_PAGE_ALIGNMENT);
CFPageFactory g_borderPage(CLSID_FPPBorder, RUNTIME_CLASS(CFPPBorder), u"QVFieldCtl.CFPPBorder", IDS_PAGE_BORDER);
CFPageFactory g_drawStylePage(CLSID_FPPDrawStyle, RUNTIME_CLASS(CFPPDrawStyle), u"QVFieldCtl.CFPPDrawStyle",
                              IDS_PAGE_DRAWSTYLE);
CFPageFactory g_fontPage(CLSID_FPPFont, RUNTIME_CLASS(CFPPFont), u"QVFieldCtl.CFPPFont", IDS_PAGE_FONT);

} // namespace fieldctl

using fieldctl::PropertyName;

// ---- Control Type ----

IMPLEMENT_DYNCREATE(CFPPControlType, COlePropertyPage)

CFPPControlType::CFPPControlType() : COlePropertyPage(IDD_PAGE_CONTROLTYPE, IDS_PAGE_CONTROLTYPE) {}

// Each DDP call must come before the DDX call for the same member. On loading, DDP fetches the
// property into the member and DDX then shows it; on saving, DDP only notes the member's address,
// and DDX fills it afterwards.
void CFPPControlType::DoDataExchange(CDataExchange* pDX)
{
    DDP_Text(pDX, 1023, m_strName, PropertyName(IDS_PROP_CONTROLTYPE_TEXT));
    DDX_Text(pDX, 1023, m_strName);
    DDP_Radio(pDX, 1025, m_nType, PropertyName(IDS_PROP_CONTROLTYPE));
    DDX_Radio(pDX, 1025, m_nType);
    // Performs the property writes that the DDP calls put off while saving, so it has to stay
    // last, after every DDX.
    DDP_PostProcessing(pDX);
}

// ---- Formula ----

IMPLEMENT_DYNCREATE(CFPPFormula, COlePropertyPage)

BEGIN_MESSAGE_MAP(CFPPFormula, COlePropertyPage)
    ON_BN_CLICKED(1024, &CFPPFormula::OnShowFormulaClicked)
END_MESSAGE_MAP()

CFPPFormula::CFPPFormula() : COlePropertyPage(IDD_PAGE_FORMULA, IDS_PAGE_FORMULA) {}

void CFPPFormula::DoDataExchange(CDataExchange* pDX)
{
    DDP_Text(pDX, 1026, m_strFormula, PropertyName(IDS_PROP_FORMULA_TEXT));
    DDX_Text(pDX, 1026, m_strFormula);
    DDP_Check(pDX, 1024, m_bShowFormula, PropertyName(IDS_PROP_FORMULA_CHECK));
    DDX_Check(pDX, 1024, m_bShowFormula);
    DDP_Text(pDX, 1027, m_strValue, PropertyName(IDS_PROP_FORMULA_VALUE));
    DDX_Text(pDX, 1027, m_strValue);
    DDP_PostProcessing(pDX);
}

// Flips the member instead of asking the button, so it relies on the last exchange having left the
// two equal. Any nonzero value, 2 included, becomes 0.
void CFPPFormula::OnShowFormulaClicked() { m_bShowFormula = m_bShowFormula ? 0 : 1; }

// ---- Alignment ----

namespace {

// The index of the checked button among the ids, -1 when none.
int CheckedOf(CDialog* dlg, std::initializer_list<int> ids)
{
    int i = 0;
    for (int id : ids) {
        if (dlg->IsDlgButtonChecked(id) == BST_CHECKED)
            return i;
        ++i;
    }
    return -1;
}

// The position in each list is the alignment value: 1042 is horizontal 2, and 1039 is vertical 0
// although its id lies next to the horizontal ones.
constexpr std::initializer_list<int> kHorizontal{1040, 1041, 1042};
constexpr std::initializer_list<int> kVertical{1039, 1043, 1044};

} // namespace

BEGIN_MESSAGE_MAP(CFStaticPreview, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFStaticPreview::~CFStaticPreview() = default;

// The static control paints first, which also validates its update region; the sample then goes on
// top through a plain window DC. Drawing before Default() would let the control paint over the
// sample. With a parent of another class, only the static's own painting remains.
void CFStaticPreview::OnPaint()
{
    Default();
    auto* page = dynamic_cast<CFPPAlignment*>(GetParent());
    if (!page)
        return;
    CRect client;
    GetClientRect(&client);
    HDC dc = ::GetDC(m_hWnd);
    page->DrawPreview(dc, client);
    ::ReleaseDC(m_hWnd, dc);
}

IMPLEMENT_DYNCREATE(CFPPAlignment, COlePropertyPage)

BEGIN_MESSAGE_MAP(CFPPAlignment, COlePropertyPage)
    ON_CONTROL_RANGE(BN_CLICKED, 1039, 1044, &CFPPAlignment::OnItemClicked)
    ON_CONTROL_RANGE(BN_CLICKED, 1047, 1047, &CFPPAlignment::OnItemClicked)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CFPPAlignment::CFPPAlignment() : COlePropertyPage(IDD_PAGE_ALIGNMENT, IDS_PAGE_ALIGNMENT)
{
    // Only the description of the stock font is copied; DrawPreview builds a font from it for each
    // paint and deletes that one.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof m_lfPreview, &m_lfPreview);
}

CFPPAlignment::~CFPPAlignment()
{
    // Gives the window its former procedure back before m_preview is destroyed, so that no later
    // message reaches a dead object.
    if (m_preview.m_hWnd)
        m_preview.UnsubclassWindow();
}

BOOL CFPPAlignment::OnInitDialog()
{
    // Attached before the base call, so that an exchange started there already finds the preview
    // window and can invalidate it.
    m_preview.SubclassDlgItem(1046, this);
    return COlePropertyPage::OnInitDialog();
}

void CFPPAlignment::DoDataExchange(CDataExchange* pDX)
{
    DDP_Radio(pDX, 1040, m_nHAlign, PropertyName(IDS_PROP_HALIGNMENT));
    DDX_Radio(pDX, 1040, m_nHAlign);
    DDP_Radio(pDX, 1039, m_nVAlign, PropertyName(IDS_PROP_VALIGNMENT));
    DDX_Radio(pDX, 1039, m_nVAlign);
    DDP_Check(pDX, 1047, m_bWrap, PropertyName(IDS_PROP_WRAPTEXT));
    DDX_Check(pDX, 1047, m_bWrap);
    DDP_PostProcessing(pDX);
    // Only loading needs this repaint; on saving, the click handlers have already refreshed the
    // sample.
    if (!pDX->m_bSaveAndValidate && m_preview.m_hWnd)
        m_preview.Invalidate();
}

// Takes the state from the buttons, whichever was clicked. A group with nothing checked gives -1,
// and a wrap box in the indeterminate state counts as 0.
void CFPPAlignment::ReadItems()
{
    m_nHAlign = CheckedOf(this, kHorizontal);
    m_nVAlign = CheckedOf(this, kVertical);
    m_bWrap = IsDlgButtonChecked(1047) == BST_CHECKED ? 1 : 0;
}

void CFPPAlignment::OnItemClicked(UINT)
{
    ReadItems();
    if (m_preview.m_hWnd)
        m_preview.Invalidate();
}

// Lets a click on the sample choose both alignments at once, treating it as a grid of three by
// three cells.
void CFPPAlignment::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_preview.m_hWnd) {
        CRect r;
        m_preview.GetWindowRect(&r);
        // The click comes in the page's client coordinates, so the preview's screen rectangle is
        // converted before the two are compared.
        ScreenToClient(&r);
        if (r.PtInRect(point)) {
            const int w3 = r.Width() / 3, h3 = r.Height() / 3;
            // For a preview from x = 10 to 100, w3 is 30: up to 40 gives 0, 41 to 69 gives 1, and
            // 70 onwards gives 2. Rows work alike from top to bottom.
            int h = point.x <= r.left + w3 ? 0 : point.x < r.right - w3 ? 1 : 2;
            int v = point.y <= r.top + h3 ? 0 : point.y < r.bottom - h3 ? 1 : 2;
            bool changed = false;
            if (h != m_nHAlign) {
                m_nHAlign = h;
                changed = true;
            }
            if (v != m_nVAlign) {
                m_nVAlign = v;
                changed = true;
            }
            // Checking a button from code sends no BN_CLICKED, so OnItemClicked does not run, and
            // the modified flag and the repaint must be set off here. A click on the cell already
            // chosen leaves the page unmodified.
            if (changed) {
                // The items follow the members.
                int i = 0;
                for (int id : kHorizontal)
                    CheckDlgButton(id, i++ == m_nHAlign ? BST_CHECKED : BST_UNCHECKED);
                i = 0;
                for (int id : kVertical)
                    CheckDlgButton(id, i++ == m_nVAlign ? BST_CHECKED : BST_UNCHECKED);
                CheckDlgButton(1047, m_bWrap ? BST_CHECKED : BST_UNCHECKED);
                SetModifiedFlag(TRUE);
                m_preview.Invalidate();
            }
        }
    }
    COlePropertyPage::OnLButtonDown(nFlags, point);
}

// Draws with the members, not the buttons, so callers update those before invalidating. The DC is
// handed back with its former colour, mode and font.
void CFPPAlignment::DrawPreview(HDC hdc, const RECT& client)
{
    ++m_nPreviewPaints;
    CString sample = PropertyName(IDS_PREVIEW_SAMPLE);
    HFONT font = CreateFontIndirectW(&m_lfPreview);
    HGDIOBJ old = SelectObject(hdc, font);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, RGB(0, 0, 0));
    fieldctl::TextPlacement place;
    place.hAlign = m_nHAlign;
    place.vAlign = m_nVAlign;
    place.wrap = m_bWrap;
    fieldctl::DrawPlacedText(hdc, client, std::u16string_view(sample, size_t(sample.GetLength())), place);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    // The font must be out of the DC before it is deleted, as GDI does not delete a selected
    // object.
    SelectObject(hdc, old);
    DeleteObject(font);
}

// ---- Border ----

IMPLEMENT_DYNCREATE(CFPPBorder, COlePropertyPage)

CFPPBorder::CFPPBorder() : COlePropertyPage(IDD_PAGE_BORDER, IDS_PAGE_BORDER) {}

void CFPPBorder::DoDataExchange(CDataExchange* pDX)
{
    DDP_Radio(pDX, 1032, m_nBorder, PropertyName(IDS_PROP_BORDER));
    DDX_Radio(pDX, 1032, m_nBorder);
    DDP_PostProcessing(pDX);
}

// ---- Draw Style ----

IMPLEMENT_DYNCREATE(CFPPDrawStyle, COlePropertyPage)

BEGIN_MESSAGE_MAP(CFPPDrawStyle, COlePropertyPage)
    ON_CBN_SELENDOK(1030, &CFPPDrawStyle::OnPatternChosen)
    ON_CBN_SELENDOK(1038, &CFPPDrawStyle::OnLineChosen)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CFPPDrawStyle::CFPPDrawStyle() : COlePropertyPage(IDD_PAGE_DRAWSTYLE, IDS_PAGE_DRAWSTYLE) {}

BOOL CFPPDrawStyle::OnInitDialog()
{
    // The entries exist before the exchange selects one.
    static const char16_t* const patterns[] = {u"None", u"Solid", u"Diagonal up", u"Diagonal down",
                                               u"Diagonal cross", u"Horizontal", u"Vertical", u"Cross"};
    static const char16_t* const lines[] = {u"None", u"Hairline", u"Thin", u"Medium", u"Thick",
                                            u"Dash", u"Dot", u"Dash dot", u"Dash dot dot"};
    // Array order is the stored value: the exchange passes list positions, and DrawListItem picks
    // brush and pen by them. Inserting or sorting entries would change the meaning of saved
    // properties.
    for (const char16_t* p : patterns)
        ::SendMessageW(::GetDlgItem(m_hWnd, 1030), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    for (const char16_t* l : lines)
        ::SendMessageW(::GetDlgItem(m_hWnd, 1038), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l));
    return COlePropertyPage::OnInitDialog();
}

void CFPPDrawStyle::DoDataExchange(CDataExchange* pDX)
{
    DDP_CBIndex(pDX, 1030, m_nPattern, PropertyName(IDS_PROP_PATTERN));
    DDX_CBIndex(pDX, 1030, m_nPattern);
    DDP_CBIndex(pDX, 1038, m_nLine, PropertyName(IDS_PROP_LINESTYLE));
    DDX_CBIndex(pDX, 1038, m_nLine);
    DDP_PostProcessing(pDX);
}

void CFPPDrawStyle::OnPatternChosen()
{
    m_nPattern = int(::SendMessageW(::GetDlgItem(m_hWnd, 1030), CB_GETCURSEL, 0, 0));
    SetModifiedFlag(TRUE);
}

void CFPPDrawStyle::OnLineChosen()
{
    m_nLine = int(::SendMessageW(::GetDlgItem(m_hWnd, 1038), CB_GETCURSEL, 0, 0));
    SetModifiedFlag(TRUE);
}

void CFPPDrawStyle::OnDrawItem(int nIDCtl, tagDRAWITEMSTRUCT* dis)
{
    if (nIDCtl == 1030 || nIDCtl == 1038)
        DrawListItem(nIDCtl, dis);
    else
        COlePropertyPage::OnDrawItem(nIDCtl, dis);
}

void CFPPDrawStyle::DrawListItem(int nIDCtl, tagDRAWITEMSTRUCT* dis)
{
    // An empty combo box asks for item -1, which arrives unsigned; the cast makes it negative
    // again, and nothing is drawn.
    if (!dis || int(dis->itemID) < 0)
        return;
    HDC dc = dis->hDC;
    const RECT item = dis->rcItem;
    const int index = int(dis->itemID);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    if (dis->itemAction & ODA_DRAWENTIRE) {
        HBRUSH back = CreateSolidBrush(window);
        FillRect(dc, &item, back);
        DeleteObject(back);
        // CB_GETLBTEXT does not check the buffer's size. The longest name added in OnInitDialog
        // has 14 characters, so a longer entry must be weighed against these 64.
        char16_t text[64] = {};
        ::SendMessageW(dis->hwndItem, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, item.left + 40, item.top + 1, text, lstrlenW(text));
        SetBkMode(dc, oldMode);
        // With item.left at 0 the swatch covers 3 to 35, the focus rectangle starts at 36 and the
        // text at 40, so the three offsets have to move together.
        RECT box{item.left + 3, item.top + 3, item.left + 3 + 32, item.bottom - 3};
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        if (nIDCtl == 1030) {
            static const int hatches[] = {HS_BDIAGONAL, HS_FDIAGONAL, HS_DIAGCROSS, HS_HORIZONTAL, HS_VERTICAL, HS_CROSS};
            // Hatches start at index 2: "Diagonal up" takes hatches[0] and "Cross", index 7, takes
            // hatches[5].
            HBRUSH fill = index == 0   ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                          : index == 1 ? CreateSolidBrush(RGB(0, 0, 0))
                                       : CreateHatchBrush(hatches[(index - 2) % 6], RGB(0, 0, 0));
            // In opaque mode the gaps between hatch lines are filled with the background colour,
            // here the window's.
            int oldBkMode = SetBkMode(dc, OPAQUE);
            COLORREF oldBk = SetBkColor(dc, window);
            HGDIOBJ oldBrush = SelectObject(dc, fill);
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, oldBrush);
            SetBkColor(dc, oldBk);
            SetBkMode(dc, oldBkMode);
            // Index 0 uses a stock brush, which is not ours to delete; the others were created
            // above and are already out of the DC.
            if (index != 0)
                DeleteObject(fill);
        } else {
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, oldBrush);
            HPEN pen = fieldctl::CreateLinePen(dc, index);
            // Without a pen the swatch stays an empty box.
            if (pen) {
                SelectObject(dc, pen);
                const int y = (box.top + box.bottom) / 2;
                MoveToEx(dc, box.left + 2, y, nullptr);
                LineTo(dc, box.right - 2, y);
                // The black pen goes back in so that the line pen can be deleted; oldPen still
                // holds the DC's first pen for the restore below.
                SelectObject(dc, GetStockObject(BLACK_PEN));
                DeleteObject(pen);
            }
        }
        SelectObject(dc, oldPen);
    }
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)) {
        RECT text{item.left + 36, item.top, item.right, item.bottom};
        // DrawFocusRect inverts pixels, so a second call would erase the first. Losing the focus
        // is instead drawn as a frame in the window colour, which clears the dots whatever was
        // there.
        if (dis->itemState & ODS_FOCUS) {
            DrawFocusRect(dc, &text);
        } else {
            HBRUSH frame = CreateSolidBrush(window);
            FrameRect(dc, &text, frame);
            DeleteObject(frame);
        }
    }
    // Selection is a black frame round the whole row, and deselecting paints the same frame in the
    // window colour, so text and swatch need no redrawing.
    if (dis->itemAction & ODA_SELECT) {
        HBRUSH frame = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 0) : window);
        FrameRect(dc, &item, frame);
        DeleteObject(frame);
    }
}
