#include "apps/qvcalc/frame/ZoomComboBox.h"

#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

constexpr int kMinZoom = 25, kMaxZoom = 400;

// The leading decimal digits of the text; 0 without any. Bounded so that long digit runs stay
// out of range instead of overflowing.
int LeadingNumber(const CString& text)
{
    int value = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i] - u'0'), 100000);
    return value;
}

} // namespace

IMPLEMENT_DYNCREATE(CSZoomComboBox, CXTPControlComboBox)

CSZoomComboBox::CSZoomComboBox() = default;
CSZoomComboBox::~CSZoomComboBox() = default;

void CSZoomComboBox::FillSteps()
{
    if (GetCount() != 0)
        return;
    CString steps;
    if (!steps.LoadString(kStepsString))
        return;
    int start = 0;
    while (start <= steps.GetLength()) {
        int end = steps.Find(u'\n', start);
        if (end < 0)
            end = steps.GetLength();
        if (end > start)
            AddString(steps.Mid(start, end - start));
        start = end + 1;
    }
}

void CSZoomComboBox::OnClick(BOOL bKeyboard, CPoint pt)
{
    FillSteps();
    const CString text = GetEditText();
    for (int i = 0; i < GetCount(); ++i)
        if (GetLBText(i) == text) {
            if (GetCurSel() != i)
                SetCurSel(i);
            break;
        }
    CXTPControlComboBox::OnClick(bKeyboard, pt);
}

void CSZoomComboBox::OnExecute()
{
    ApplyZoom();
    CXTPControlComboBox::OnExecute();
}

void CSZoomComboBox::Copy(CXTPControl* pControl, BOOL bRecursive) { CXTPControlComboBox::Copy(pControl, bRecursive); }

CSZoomComboBox::Outcome CSZoomComboBox::ApplyZoom()
{
    const int zoom = LeadingNumber(GetEditText());
    CSMainFrame* frame = GetSMainFrame();
    if (!frame || DWORD(zoom) == frame->m_zoom) {
        ::MessageBeep(MB_ICONWARNING);
        return Outcome::Beeped;
    }
    if (zoom < kMinZoom || zoom > kMaxZoom) {
        AfxMessageBox(kRangeMessage, MB_ICONWARNING);
        return Outcome::Refused;
    }
    frame->m_zoom = DWORD(zoom);
    frame->ApplyZoomToActiveGrid();
    // The window's first row and column follow the zoom.
    if (CSSpreadView* grid = frame->GetActiveGrid(); grid && grid->GetActiveSheet())
        if (auto* host = dynamic_cast<CSView*>(CWnd::FromHandlePermanent(grid->GetHostWindow())))
            if (auto* child = dynamic_cast<CSChildFrame*>(host->GetParentFrame()))
                child->GetSplitter().SetZoom(zoom);
    return Outcome::Applied;
}

void UpdateZoomBox(DWORD zoom, CSZoomComboBox* box)
{
    if (!box)
        return;
    if (zoom == 0xFFFF) {
        if (box->GetCurSel() < 0)
            box->SetEditText(u"");
        else
            box->SetCurSel(-1);
        return;
    }
    const int sel = box->GetCurSel();
    const CString current = sel >= 0 ? box->GetLBText(sel) : box->GetEditText();
    if (!current.IsEmpty() && DWORD(LeadingNumber(current)) == zoom)
        return;
    CString format;
    if (!format.LoadString(CSZoomComboBox::kFormatString) || format.IsEmpty())
        format = u"%d%%";
    CString text;
    text.Format(format.GetString(), int(zoom));
    text = text.Left(32);
    for (int i = 0; i < box->GetCount(); ++i)
        if (box->GetLBText(i) == text) {
            if (i != sel)
                box->SetCurSel(i);
            return;
        }
    box->SetCurSel(-1);
    box->SetEditText(text);
}
