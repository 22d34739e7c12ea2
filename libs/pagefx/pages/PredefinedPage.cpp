/*
 * Offers a shared table of ready-made effects as a list of drawn samples. The page's constructor
 * loads the table if needed, and OnInitDialog passes its address to the list, where each item
 * stores its table index for drawing. A choice applies the entry at that list position to the
 * working effect, and the preview is refreshed only if that succeeds.
 */
#include "libs/pagefx/pages/PredefinedPage.h"

#include "libs/pagefx/effect/FX.h"
#include "libs/pagefx/templates/PredefinedEffects.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

namespace {

// List-box messages the window layer's list may not act on; sent as the original does.
constexpr UINT kSetColumnWidth = 0x0195, kSetItemHeight = 0x01A0;

} // namespace

BEGIN_MESSAGE_MAP(CFXList, CListBox)
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

CFXList::CFXList() = default;
CFXList::~CFXList() = default;

// Keeps the pointer and copies nothing, so the table must outlive the list. Items go in by table
// order, which OnSelChange relies on when it passes the list position as the entry.
void CFXList::Fill(std::vector<CFX>* table)
{
    m_pTable = table;
    ResetContent();
    ::SendMessageW(m_hWnd, kSetColumnWidth, 175, 0);
    for (size_t i = 0; i < table->size(); ++i) {
        int item = AddString(u"");
        SetItemData(item, DWORD_PTR(i));
        ::SendMessageW(m_hWnd, kSetItemHeight, WPARAM(item), 50);
    }
}

void CFXList::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    mis->itemWidth = 150;
    mis->itemHeight = 180;
}

void CFXList::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Windows sends an item of -1 when an empty list has the focus; there is no entry to draw
    // then.
    if (!m_pTable || int(dis->itemID) < 0 || dis->itemData >= m_pTable->size())
        return;
    HDC hdc = dis->hDC;
    HPEN black = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    HPEN window = CreatePen(PS_SOLID, 5, GetSysColor(COLOR_WINDOW));
    // An unselected item gets a frame in the window colour, which paints over the black one left
    // from an earlier selection.
    HGDIOBJ oldPen = SelectObject(hdc, (dis->itemState & ODS_SELECTED) ? black : window);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
    CRect r(dis->rcItem);
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    r.DeflateRect(2, 2);
    CDC dc;
    dc.Attach(hdc);
    (*m_pTable)[size_t(dis->itemData)].Draw(&dc, r);
    // Without this the CDC destructor would delete a device context that belongs to the caller.
    dc.Detach();
    // The old objects go back first, because a pen still selected into a device context must not
    // be deleted.
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(black);
    DeleteObject(window);
}

BEGIN_MESSAGE_MAP(CWXPredefined, CWXDialog)
    ON_LBN_SELCHANGE(16054, &CWXPredefined::OnSelChange)
END_MESSAGE_MAP()

CWXPredefined::CWXPredefined(CFX* effect, CWnd* pParent) : CWXDialog(4049, effect, pParent)
{
    if (!pagefx::PredefinedEffectsLoaded())
        LoadPredefinedEffects();
}

CWXPredefined::~CWXPredefined() = default;

BOOL CWXPredefined::OnInitDialog()
{
    CWXDialog::OnInitDialog();
    m_list.SubclassDlgItem(16054, this);
    m_list.Fill(&pagefx::PredefinedEffects());
    return TRUE;
}

void CWXPredefined::OnSelChange()
{
    if (pagefx::ApplyPredefinedEffect(*m_pFX, m_list.GetCurSel()))
        RefreshPreview();
}
