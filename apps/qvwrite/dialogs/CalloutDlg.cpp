#include "apps/qvwrite/dialogs/CalloutDlg.h"

#include "apps/qvwrite/dialogs/FrameDlg.h"
#include "apps/qvwrite/dialogs/PagePreview.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/ArrowLine.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Menu.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>

namespace {
constexpr int kLineStyle = 55115, kArrowStyle = 55116, kWidth = 55112, kLength = 55113;
constexpr int kOnTop = 55533, kOnMiddle = 55535, kOff = 55536, kColour = 55283, kPreview = 55124;
constexpr int kApplyNow = 0x3021;

struct Pen {
    int style, width;
};
// The frame-line styles' pens (solid 1 to 8 points, dashed, dotted, dash-dot).
constexpr Pen kPens[9] = {{PS_SOLID, 1}, {PS_SOLID, 2}, {PS_SOLID, 3}, {PS_SOLID, 4}, {PS_SOLID, 6},
                          {PS_SOLID, 8}, {PS_DASH, 1},  {PS_DOT, 1},   {PS_DASHDOT, 1}};
} // namespace

CWCallPreview::~CWCallPreview() = default;

LRESULT CWCallPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT || m_pPage == nullptr)
        return CStatic::WindowProc(message, wParam, lParam);
    PaintBuffered(m_hWnd, [this](HDC dc, const RECT& client) { m_pPage->PaintPreview(dc, client); });
    return 0;
}

CWCalloutDlg::CWCalloutDlg() : CXHelpPropertyPage(IDD)
{
    m_pColourBar = CXTPPopupBar::CreatePopupBar(nullptr);
    m_pColourBar->EnableCustomization(FALSE);
    m_pBarColour = new CXTPControlButtonColor;
    m_pColourBar->GetControls()->Add(m_pBarColour, int(ColourButtonCommand));
    m_pBarSelector = new CXTPControlColorSelector;
    m_pColourBar->GetControls()->Add(m_pBarSelector, int(ColourSelectorCommand));
    m_pColourBar->GetControls()->Add(xtpControlButton, int(MoreColoursCommand));
}

CWCalloutDlg::~CWCalloutDlg()
{
    if (m_pColourBar)
        m_pColourBar->InternalRelease();
}

void CWCalloutDlg::TakeFrom(CFrame* frame)
{
    m_pFrame = frame;
    if (!frame)
        return;
    m_bOn = frame->hasCallout != 0;
    m_record.lineStyle = std::clamp<int>(frame->lineStyle, 0, 8);
    m_record.arrowStyle = std::clamp<int>(frame->lineEnds1, 0, 6);
    m_record.arrowWidth = std::clamp<int>(frame->lineEnds2, 1, 3);
    m_record.arrowLength = std::clamp<int>(frame->lineEnds3, 1, 3);
    m_record.attachment = frame->calloutElbow ? 1 : 0;
    m_record.colour = frame->lineColour;
}

BOOL CWCalloutDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (::GetDlgItem(m_hWnd, kPreview)) {
        m_preview.m_pPage = this;
        m_preview.SubclassDlgItem(kPreview, this);
    }
    m_lineStyles.SubclassDlgItem(kLineStyle, this);
    m_arrowStyles.SubclassDlgItem(kArrowStyle, this);
    m_widths.SubclassDlgItem(kWidth, this);
    m_lengths.SubclassDlgItem(kLength, this);
    for (int i = 0; i < 9; ++i)
        m_lineStyles.SetItemData(m_lineStyles.AddString(u""), DWORD_PTR(i));
    m_lineStyles.SetCurSel(m_record.lineStyle);
    CString sample;
    sample.LoadString(14718);
    for (CComboBox* combo : {static_cast<CComboBox*>(&m_widths), static_cast<CComboBox*>(&m_lengths)})
        for (int i = 0; i < 3; ++i)
            combo->SetItemData(combo->AddString(sample), DWORD_PTR(i));
    m_widths.SetCurSel(m_record.arrowWidth - 1);
    m_lengths.SetCurSel(m_record.arrowLength - 1);
    for (int i = 0; i < 7; ++i)
        m_arrowStyles.SetItemData(m_arrowStyles.AddString(u""), DWORD_PTR(i));
    m_arrowStyles.SetCurSel(m_record.arrowStyle);
    CheckRadioButton(kOnTop, kOff, !m_bOn ? kOff : m_record.attachment ? kOnMiddle : kOnTop);
    m_colourButton.SetColour(m_record.colour);
    if (::GetDlgItem(m_hWnd, kColour))
        m_colourButton.SubclassDlgItem(kColour, this);
    EnableStyleControls();
    if (CWnd* sheet = GetParent())
        if (HWND apply = ::GetDlgItem(sheet->m_hWnd, kApplyNow))
            ::EnableWindow(apply, FALSE);
    m_bReady = true;
    return TRUE;
}

void CWCalloutDlg::EnableStyleControls()
{
    for (int id : {kLineStyle, kColour, kArrowStyle, kLength, kWidth})
        if (HWND w = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(w, m_bOn);
}

void CWCalloutDlg::Changed()
{
    SetModified(TRUE);
    if (m_preview.m_hWnd)
        m_preview.Invalidate(FALSE);
}

void CWCalloutDlg::SetOn(bool on, int attachment)
{
    m_bOn = on;
    if (on)
        m_record.attachment = attachment;
    if (m_hWnd)
        EnableStyleControls();
    Changed();
}

void CWCalloutDlg::SetColour(COLORREF colour)
{
    m_record.colour = colour;
    m_colourButton.SetColour(colour);
    Changed();
}

void CWCalloutDlg::PopUpColourBar()
{
    RECT r{};
    if (m_colourButton.m_hWnd)
        ::GetWindowRect(m_colourButton.m_hWnd, &r);
    m_pColourBar->TrackPopup(0, r.right, r.top, this);
}

void CWCalloutDlg::ChooseMoreColours()
{
    if (m_record.colour == CLR_INVALID)
        return;
    CColorDialog dlg(m_record.colour, CC_RGBINIT | CC_FULLOPEN, this);
    if (dlg.DoModal() == IDOK)
        SetColour(dlg.GetColor());
}

BOOL CWCalloutDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra &&
        (nID == ColourButtonCommand || nID == ColourSelectorCommand || nID == MoreColoursCommand)) {
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        m_pBarColour->SetColor(m_record.colour);
        m_pBarSelector->SetColor(m_record.colour);
        return TRUE;
    }
    return CXHelpPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWCalloutDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (m_bReady) {
        if (id == kColour && code == BN_CLICKED) {
            PopUpColourBar();
            return TRUE;
        }
        if (lParam == 0 && UINT(id) == ColourSelectorCommand) {
            if (m_pBarSelector->GetColor() != CLR_INVALID)
                SetColour(m_pBarSelector->GetColor());
            return TRUE;
        }
        if (lParam == 0 && UINT(id) == MoreColoursCommand) {
            ChooseMoreColours();
            return TRUE;
        }
        if (code == BN_CLICKED && (id == kOnTop || id == kOnMiddle || id == kOff)) {
            SetOn(id != kOff, id == kOnMiddle ? 1 : 0);
            return TRUE;
        }
        if (code == CBN_SELCHANGE) {
            auto pick = [](CComboBox& c) { return c.GetCurSel(); };
            switch (id) {
            case kLineStyle: if (pick(m_lineStyles) >= 0) m_record.lineStyle = pick(m_lineStyles); Changed(); return TRUE;
            case kArrowStyle: if (pick(m_arrowStyles) >= 0) m_record.arrowStyle = pick(m_arrowStyles); Changed(); return TRUE;
            case kWidth: if (pick(m_widths) >= 0) m_record.arrowWidth = pick(m_widths) + 1; Changed(); return TRUE;
            case kLength: if (pick(m_lengths) >= 0) m_record.arrowLength = pick(m_lengths) + 1; Changed(); return TRUE;
            default: break;
            }
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

POINT CWCalloutDlg::NewCalloutPoint(CFrame* f, int attachment)
{
    RECT r{};
    f->GetPageRect(-1, r, FALSE);
    const PageFormat* format = f->GetPageFormat();
    const int pageTop = format ? format->w[5] : 0, pageLeft = format ? format->w[4] : 0;
    int v = 0;
    if (attachment == 1) {
        const int middle = (r.top + r.bottom) / 2;
        v = middle - 180 < pageTop ? middle + 180 : middle - 180;
    } else {
        v = r.top - 180 < pageTop ? r.top + 540 : r.top - 180;
    }
    const int h = r.left - 180 < pageLeft ? r.left + 540 : r.left - 180;
    return POINT{h, v};
}

void CWCalloutDlg::PlaceCallout(CFrame* f, int attachment)
{
    const POINT p = NewCalloutPoint(f, attachment);
    const PageFormat* format = f->GetPageFormat();
    // Kept against the text area and a paragraph of the main text, so it moves with them.
    const int v = p.y - (format ? format->w[5] : 0), h = p.x - (format ? format->w[4] : 0);
    CTextBody* main = f->document ? f->document->GetMainBody() : nullptr;
    int anchor = 0;
    if (main) {
        const int count = main->paragraphs.GetCount() - 1; // without the end record
        for (int k = 0; k + 1 < count; ++k) {
            const int line = std::clamp<int>(main->paragraphs[k].firstLine, 0, std::max(0, main->lines.GetCount() - 1));
            if (main->lines.GetCount() && main->lines[line].top > v) {
                anchor = std::max(0, k - 1);
                break;
            }
        }
    }
    int anchorTop = 0;
    if (main && main->lines.GetCount() && anchor < main->paragraphs.GetCount())
        anchorTop = main->lines[std::clamp<int>(main->paragraphs[anchor].firstLine, 0, main->lines.GetCount() - 1)].top;
    f->calloutParagraph = anchor;
    f->calloutDy = v - anchorTop;
    f->calloutDx = h;
    f->calloutAnchor = p;
}

void CWCalloutDlg::WriteToFrame()
{
    CFrame* f = m_pFrame;
    if (!f)
        return;
    const bool had = f->hasCallout != 0;
    f->lineStyle = m_record.lineStyle;
    f->lineEnds1 = m_record.arrowStyle;
    f->lineEnds2 = m_record.arrowWidth;
    f->lineEnds3 = m_record.arrowLength;
    f->calloutElbow = m_record.attachment;
    f->lineColour = m_record.colour;
    f->hasCallout = m_bOn;
    if (!had && m_bOn)
        PlaceCallout(f, m_record.attachment);
    if (f->document)
        f->document->SetModifiedFlag(TRUE);
}

void CWCalloutDlg::OnOK()
{
    WriteToFrame();
    CXHelpPropertyPage::OnOK();
}

BOOL CWCalloutDlg::OnApply()
{
    WriteToFrame();
    return CXHelpPropertyPage::OnApply();
}

CWCalloutDlg::PreviewLayout CWCalloutDlg::Layout(const RECT& client) const
{
    PreviewLayout out;
    out.inner = RECT{client.left + 15, client.top + 10, client.right - 15, client.bottom - 10};
    const int top = out.inner.top, left = out.inner.left, bottom = out.inner.bottom, right = out.inner.right;
    const int H = bottom - top, W = right - left;
    int e = H / 6, s = W / 6;
    if (s < 20 || e < 20)
        s = e = 10;
    out.boxLeft = right - (2 * s + W / 3);
    out.boxTop = top + H / 3 + 2 * e;
    const int step = std::max(1, (bottom - out.boxTop) / 5);
    for (int y = out.boxTop + 3, first = 1; y < bottom; y += step, first = 0)
        out.bars.push_back(RECT{left + 4 + (first ? 5 : 0), y, out.boxLeft - 4, y + 2});
    for (int y = top + 3, first = 1; y < bottom; y += step, first = 0)
        out.bars.push_back(RECT{out.boxLeft + s + (first ? 5 : 0), y, left + s + 2 * (out.boxLeft - left), y + 1});
    out.from = POINT{out.boxLeft + 1, m_record.attachment == 1 ? (out.boxTop + bottom) / 2 : out.boxTop + 1};
    out.to = POINT{out.boxLeft + 2 * e, top + 2 * s};
    return out;
}

void CWCalloutDlg::PaintPreview(HDC dc, const RECT& client) const
{
    HBRUSH back = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    const PreviewLayout l = Layout(client);
    const RECT frame{client.left, client.top, client.right - 2, client.bottom - 2};
    ::Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &l.inner, white);
    ::DeleteObject(white);
    HBRUSH grey = ::CreateSolidBrush(RGB(0xA0, 0xA0, 0xA0));
    for (const RECT& bar : l.bars)
        ::FillRect(dc, &bar, grey);
    ::DeleteObject(grey);
    HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, black);
    for (int dx : {0, 1}) {
        ::MoveToEx(dc, l.boxLeft + dx, l.boxTop, nullptr);
        ::LineTo(dc, l.boxLeft + dx, l.inner.bottom);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(black);
    if (!m_bOn)
        return;
    const Pen& p = kPens[std::clamp(m_record.lineStyle, 0, 8)];
    HPEN pen = ::CreatePen(p.style, p.width, m_record.colour);
    old = ::SelectObject(dc, pen);
    ArrowLineRecord line;
    line.start = l.from;
    line.end = l.to;
    line.lineType = m_record.lineStyle;
    line.arrowKind = m_record.arrowStyle;
    line.headWidth = m_record.arrowWidth;
    line.headLength = m_record.arrowLength;
    line.colour = m_record.colour;
    DrawBorderLine(dc, line);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

CWFrameSheet::CWFrameSheet(CFrame* frame) : CXHelpPropertySheet(14852, nullptr, 0)
{
    m_frame = std::make_unique<CFrameDlg>(frame);
    m_frame->m_pSheet = this;
    m_callout = std::make_unique<CWCalloutDlg>();
    m_callout->TakeFrom(frame);
    AddPage(m_frame.get());
    AddPage(m_callout.get());
}

CWFrameSheet::~CWFrameSheet() = default;
