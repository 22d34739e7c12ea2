#include "support/qvtool/commandbars/ControlEdit.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/internal/FieldEditor.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXTPControlEdit, CXTPControl)

namespace {
constexpr int kSpinWidth = 13;
}

class CXTPControlEdit::FieldOwner : public qvtool::FieldEditor::Owner {
public:
    explicit FieldOwner(CXTPControlEdit* edit) : m_edit(edit) {}
    void OnFieldCommit(const CString& strText, int nStep) override
    {
        m_edit->m_strText = strText;
        m_edit->RedrawParent();
        m_edit->OnExecute();
        if (nStep != 0)
            qvtool::MoveToNextField(m_edit, nStep);
    }
    void OnFieldCancel() override { m_edit->RedrawParent(); }

private:
    CXTPControlEdit* m_edit;
};

CXTPControlEdit::CXTPControlEdit()
{
    m_controlType = xtpControlEdit;
    m_nWidth = 100;
}

CXTPControlEdit::~CXTPControlEdit() = default;

CString CXTPControlEdit::GetEditText() const
{
    return m_pField && m_pField->IsOpen() ? m_pField->GetText() : m_strText;
}

void CXTPControlEdit::SetEditText(const CString& strText)
{
    if (strText == m_strText || HasFocus())
        return;
    m_strText = strText;
    RedrawParent();
}

BOOL CXTPControlEdit::HasFocus() const { return m_pField && m_pField->HasFocus(); }

BOOL CXTPControlEdit::TypeAndExecute(LPCTSTR lpszText)
{
    if (m_bReadOnly || !m_bEnabled || lpszText == nullptr)
        return FALSE;
    m_strText = lpszText;
    OnExecute();
    return TRUE;
}

LRESULT CXTPControlEdit::Spin(int nDelta)
{
    CWnd* site = GetSite();
    if (!m_bSpin || !m_bEnabled || nDelta == 0 || site == nullptr || site->m_hWnd == nullptr)
        return 0;
    NMXTPUPDOWN nm{};
    CXTPCommandBar* bar = GetParent();
    nm.hdr.hwndFrom = bar != nullptr ? bar->m_hWnd : nullptr;
    nm.hdr.idFrom = UINT_PTR(m_nId);
    nm.hdr.code = nDelta > 0 ? XTP_FN_SPINUP : XTP_FN_SPINDOWN;
    nm.pControl = this;
    nm.iDelta = nDelta;
    return site->SendMessage(WM_NOTIFY, WPARAM(m_nId), reinterpret_cast<LPARAM>(&nm));
}

void CXTPControlEdit::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlEdit*>(pControl)) {
        m_strText = other->m_strText;
        m_bSpin = other->m_bSpin;
        m_bReadOnly = other->m_bReadOnly;
    }
}

CSize CXTPControlEdit::GetSize(CDC*)
{
    int h = qvtool::LineHeight(GetPaintManager()->GetRegularFont()) + 8;
    int caption = 0;
    if (m_buttonStyle == xtpButtonCaption || m_buttonStyle == xtpButtonIconAndCaption)
        caption = qvtool::MeasureText(GetPaintManager()->GetRegularFont(), m_strCaption).cx + 6;
    return CSize(caption + (m_nWidth > 0 ? m_nWidth : 100), std::max(h, 22));
}

CRect CXTPControlEdit::FieldRect() const
{
    CRect rc = m_rcControl;
    rc.DeflateRect(1, 2);
    return rc;
}

CRect CXTPControlEdit::TextRect() const
{
    const CRect rc = FieldRect();
    return CRect(rc.left + 3, rc.top, rc.right - (m_bSpin ? kSpinWidth + 1 : 2), rc.bottom);
}

CRect CXTPControlEdit::SpinRect(bool up) const
{
    const CRect rc = FieldRect();
    const int middle = rc.CenterPoint().y;
    return up ? CRect(rc.right - kSpinWidth, rc.top + 1, rc.right - 1, middle)
              : CRect(rc.right - kSpinWidth, middle, rc.right - 1, rc.bottom - 1);
}

void CXTPControlEdit::OnClick(BOOL, CPoint pt)
{
    if (!m_bEnabled)
        return;
    if (m_bSpin && (SpinRect(true).PtInRect(pt) || SpinRect(false).PtInRect(pt))) {
        Spin(SpinRect(true).PtInRect(pt) ? 1 : -1);
        return;
    }
    if (m_bReadOnly)
        return;
    if (!m_pField) {
        m_pFieldOwner = std::make_unique<FieldOwner>(this);
        m_pField = std::make_unique<qvtool::FieldEditor>(m_pFieldOwner.get());
    }
    m_pField->Open(GetParent(), EditPlace(), m_strText, pt, GetPaintManager()->GetRegularFont());
}

CRect CXTPControlEdit::EditPlace() const
{
    // The edit window stands on the text's line, as high as the font needs.
    const CRect text = TextRect();
    const int line = qvtool::LineHeight(GetPaintManager()->GetRegularFont()) + 2;
    const int top = text.top + std::max(0, (text.Height() - line) / 2);
    return CRect(text.left - 1, top, text.right, std::min<int>(text.bottom, top + line));
}

void CXTPControlEdit::Draw(CDC* pDC)
{
    CXTPPaintManager* pm = GetPaintManager();
    const CRect rc = FieldRect();
    const BOOL open = m_pField && m_pField->IsOpen();
    if (open && !m_bEnabled)
        m_pField->Close();
    else if (open)
        m_pField->Move(EditPlace()); // the bar laid out again
    qvtool::FillRect(pDC, rc, m_bEnabled && !m_bReadOnly ? RGB(255, 255, 255) : pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    qvtool::FrameRect(pDC, rc, pm->GetXtremeColor(XPCOLOR_EDITCTRLBORDER));
    if (!open || !m_bEnabled)
        qvtool::DrawText(pDC, m_strText, TextRect(), DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX,
                         pm->GetXtremeColor(m_bEnabled ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_DISABLED), pm->GetRegularFont());
    if (m_bSpin) {
        for (bool up : {true, false}) {
            const CRect box = SpinRect(up);
            qvtool::FrameRect(pDC, box, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
            // The step's direction, as a small triangle.
            const int cx = box.CenterPoint().x, cy = box.CenterPoint().y;
            CPoint tri[3] = {{cx - 3, up ? cy + 1 : cy - 1}, {cx + 3, up ? cy + 1 : cy - 1}, {cx, up ? cy - 2 : cy + 2}};
            HBRUSH br = ::CreateSolidBrush(pm->GetXtremeColor(m_bEnabled ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_DISABLED));
            HGDIOBJ oldBrush = ::SelectObject(pDC->m_hDC, br);
            HGDIOBJ oldPen = ::SelectObject(pDC->m_hDC, ::GetStockObject(NULL_PEN));
            ::Polygon(pDC->m_hDC, tri, 3);
            ::SelectObject(pDC->m_hDC, oldPen);
            ::SelectObject(pDC->m_hDC, oldBrush);
            ::DeleteObject(br);
        }
    }
}
