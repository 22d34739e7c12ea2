/*
 * Fills and updates the main frame's status bar: text panes, zoom controls and a progress bar laid
 * over the message pane. CreateStatusPanes fixes the pane order that ResizePanes and the progress
 * code rely on by index; other access goes by id through Pane, which gives null without a bar
 * window. Most setters do nothing until m_bPanesEnabled is set, though a zoom arriving earlier is
 * remembered. Progress runs from BeginProgress through SetProgress to EndProgress, which restores
 * the saved message.
 */
#include "apps/qvwrite/frames/CustomFrameData.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/ui/ProgressStatusBar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT PanePopout = 0x200;
constexpr UINT IdsProgressPercent = 14797, IdsMode1Off = 14811, IdsMode2Off = 14862;
constexpr UINT IdsOpenFilters = 15990, IdsSaveFilters = 15991;
// Pane widths are estimated at 6 pixels a character, not measured, so a full 29-character text
// asks for 174 pixels.
constexpr int CharWidth = 6, PaneTextLimit = 29;

// Type codes by position in the save and open filter lists.
constexpr int SaveTable[] = {0, 200, 201, 20003, 350, 349, 1, 2, 19, 108, 1080, 210, 211, 212, 44, 49, 33, 33, 43, 205};
// The position in these tables selects the entry of the matching filter string, so both must keep
// the same order. For a repeated code the first position counts: 33 in SaveTable gives 16.
constexpr int OpenTable[] = {0, 0, 200, 201, 203, 202, 1, 2, 206, 19, 49, 33, 43, 108, 48, 111, 205, 213};

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString Cut(CString s) { return s.GetLength() > PaneTextLimit ? s.Left(PaneTextLimit) : s; }

// The description of entry p of a "description (*.ext)|*.ext|…" list: after the (2p - 2)-th
// bar up to the blank before the next "(" (p 0 and 1 both give the first).
CString Description(const CString& list, int p)
{
    int start = 0;
    // An entry holds two bars, one after its description and one after its pattern. For p = 3 the
    // loop skips 4 bars and stands at the third entry; a list that ends sooner gives an empty
    // string.
    for (int bars = 0; bars < 2 * p - 2; ++bars) {
        const int bar = list.Find(u'|', start);
        if (bar < 0)
            return {};
        start = bar + 1;
    }
    int end = list.Find(u'(', start);
    const int nextBar = list.Find(u'|', start);
    // A parenthesis beyond the next bar belongs to a later entry, so the description then ends at
    // the bar, or at the list's end if there is none. For "Text (*.txt)|*.txt" the end moves from
    // 5 to 4, dropping the blank and leaving "Text".
    if (end < 0 || (nextBar >= 0 && nextBar < end))
        end = nextBar >= 0 ? nextBar : list.GetLength();
    else if (end > start && list[end - 1] == u' ')
        --end;
    return list.Mid(start, end - start);
}

template <size_t N>
int PositionOf(const int (&table)[N], int code)
{
    for (size_t p = 0; p < N; ++p)
        if (table[p] == code)
            return int(p);
    return -1;
}

} // namespace

CWCustomFrameData::CWCustomFrameData() = default;
CWCustomFrameData::~CWCustomFrameData() = default;

// The main window is cast across to this class, so a missing main window or one of another type
// gives null.
CWCustomFrameData* GetCustomFrameData() { return dynamic_cast<CWCustomFrameData*>(AfxGetMainWnd()); }

BOOL CWCustomFrameData::CreateStatusPanes()
{
    // The order matters: index 0 is the message pane used for progress, and indexes 2 to 6 are the
    // panes ResizePanes sets. The zoom controls are added afterwards and so do not shift them.
    static const UINT indicators[] = {ID_SEPARATOR, IdDocumentType, IdPage, IdSecond, IdThird, IdMode1, IdMode2};
    if (!HasBar() || !m_pStatusBar->SetIndicators(indicators, int(std::size(indicators))))
        return FALSE;
    if (CXTPStatusBarPane* button = m_pStatusBar->AddIndicator(IdZoomButton)) {
        button->SetText(u"100%");
        button->SetButton(TRUE);
        button->SetPadding(8, 0, 8, 0);
        button->SetBestFit(TRUE);
        button->SetTooltip(Load(42391));
        button->SetCaption(Load(42388));
    }
    auto* slider = new CXStatusBarZoomPane(50, 400, 100, TRUE);
    if (m_pStatusBar->AddIndicator(slider, IdZoomSlider)) {
        slider->SetWidth(130);
        slider->SetCaption(Load(42389));
        slider->SetTooltip(Load(42388));
        slider->SetPartTooltip(61, Load(42386));
        slider->SetPartTooltip(60, Load(42387));
    }
    return TRUE;
}

void CWCustomFrameData::SetTextPane(UINT id, const CString& text, bool popout)
{
    CXTPStatusBarPane* pane = Pane(id);
    if (!pane)
        return;
    pane->SetText(text);
    // The width only grows here: 20 characters ask for 120 pixels, and a later text of 10 leaves
    // the pane at 120 or wider.
    pane->SetWidth(std::max(pane->GetWidth(), CharWidth * text.GetLength()));
    if (popout)
        pane->SetStyle(pane->GetStyle() | PanePopout);
}

void CWCustomFrameData::SetPagePane(int n, int m)
{
    if (!m_bPanesEnabled)
        return;
    CString s;
    s.Format(u"%s %d/%d", Load(IdPage).GetString(), n, m);
    SetTextPane(IdPage, Cut(s), false);
}

void CWCustomFrameData::SetSecondPane(int n, int m)
{
    if (!m_bPanesEnabled)
        return;
    CString s;
    s.Format(u"%s: %d/%d", Load(IdSecond).GetString(), n, m);
    SetTextPane(IdSecond, Cut(s), false);
}

void CWCustomFrameData::SetThirdPane(int n, int m)
{
    if (!m_bPanesEnabled)
        return;
    CString s;
    s.Format(u"%s %d/%d", Load(IdThird).GetString(), n, m);
    SetTextPane(IdThird, Cut(s), false);
}

void CWCustomFrameData::SetModePane1(BOOL flag)
{
    // A call made while the panes are disabled is dropped, not stored for later.
    if (m_bPanesEnabled)
        if (CXTPStatusBarPane* pane = Pane(IdMode1))
            pane->SetText(Load(flag ? IdMode1 : IdsMode1Off));
}

void CWCustomFrameData::SetModePane2(BOOL flag)
{
    if (m_bPanesEnabled)
        if (CXTPStatusBarPane* pane = Pane(IdMode2))
            pane->SetText(Load(flag ? IdMode2 : IdsMode2Off));
}

void CWCustomFrameData::SetDocumentTypePane(int typeCode)
{
    CString text;
    // The save list has precedence. Code 203 is only in the open table, at position 4, so its
    // description is read after 6 bars of the open filter string.
    if (const int p = PositionOf(SaveTable, typeCode); p >= 0)
        text = Description(Load(IdsSaveFilters), p);
    else if (const int q = PositionOf(OpenTable, typeCode); q >= 0)
        text = Description(Load(IdsOpenFilters), q);
    // A code found in neither table still reaches this call and clears the pane.
    SetTextPane(IdDocumentType, text, true);
}

void CWCustomFrameData::UpdateZoomDisplay(int percent)
{
    if (!m_bPanesEnabled) {
        // The value waits here while the panes are disabled; a later call with them enabled resets
        // it to -1.
        m_nPendingZoom = percent;
        return;
    }
    // Slider and button are updated independently, so either may be absent.
    if (auto* slider = dynamic_cast<CXStatusBarZoomPane*>(Pane(IdZoomSlider)))
        slider->UpdatePositionByZoom(percent);
    if (CXTPStatusBarPane* button = Pane(IdZoomButton)) {
        // Turkish puts the percent sign first.
        auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
        const bool signFirst = app && PRIMARYLANGID(app->GetActiveLanguageData().lcid) == 31;
        CString s;
        // The doubled percent sign prints one literal sign: 100 becomes "%100" or "100%".
        s.Format(signFirst ? u"%%%d" : u"%d%%", percent);
        button->SetText(s);
    }
    m_nPendingZoom = -1;
}

void CWCustomFrameData::ResizePanes()
{
    if (!m_bPanesEnabled || !HasBar())
        return;
    CRect client;
    m_pStatusBar->GetClientRect(&client);
    // The message and document-type panes, 0 and 1, keep their widths. The others get a tenth of
    // the bar, replacing any width SetTextPane gave them; the count check covers a bar with fewer
    // panes.
    for (int i = 2; i <= 6 && i < m_pStatusBar->GetPaneCount(); ++i) {
        CXTPStatusBarPane* pane = m_pStatusBar->GetPane(i);
        pane->SetWidth(client.Width() / 10);
        pane->SetStyle(pane->GetStyle() | PanePopout);
    }
}

void CWCustomFrameData::BeginProgressRes(UINT captionId, double range) { BeginProgress(Load(captionId), range); }

void CWCustomFrameData::BeginProgress(const CString& caption, double range)
{
    // A second begin while a display is running is ignored, so the first caption and saved message
    // survive.
    if (!HasBar() || m_pProgress)
        return;
    m_strProgressCaption = caption;
    CClientDC dc(m_pStatusBar);
    CFont* font = m_pStatusBar->GetFont();
    // The bar's own font is selected so that the extents match the text as the bar draws it.
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const CSize text = dc.GetTextExtent(caption);
    const CSize blank = dc.GetTextExtent(CString(u" "));
    if (old)
        dc.SelectObject(old);
    CRect pane;
    m_pStatusBar->GetItemRect(0, &pane);
    // The progress bar starts where the caption ends and is at most 150 pixels wide. With a
    // caption of 80 and a pane ending at 200 it runs from 80 to 195.
    const CRect bar(text.cx, 2, std::min(text.cx + 150, int(pane.right) - 5), text.cy - 2);
    if (blank.cx > 0) {
        // The blanks push the percentage out from under the bar: at 150 pixels and 3 a blank, 50
        // cover the bar and 20 more follow. The outer check prevents a division by zero.
        const int blanks = bar.Width() / blank.cx + 20;
        for (int i = 0; i < blanks; ++i)
            m_strProgressCaption += u' ';
    }
    // The message must be read before the next line overwrites it, because EndProgress puts this
    // copy back.
    m_strSavedMessage = m_pStatusBar->GetPaneText(0);
    m_pStatusBar->SetPaneText(0, m_strProgressCaption + Load(IdsProgressPercent) + u"   0");
    m_pProgress = std::make_unique<CProgressCtrl>();
    if (!m_pProgress->Create(WS_CHILD, bar, m_pStatusBar, 1001)) {
        // Dropping the object makes IsProgressShown false, so later SetProgress and EndProgress
        // calls return at once.
        m_pProgress.reset();
        return;
    }
    // The control counts in 16 bits; the percentages shown use the whole range.
    m_pProgress->SetRange32(0, int(std::clamp(range, 0.0, 65535.0)));
    // The unclamped range is kept for the percentage: with a range of 200000 the control stops at
    // 65535, but position 50000 still reads 25.
    m_dProgressRange = range;
    m_pProgress->SetStep(1);
    // Counting starts at 1, so a first SetProgress(10) makes 9 steps.
    m_nProgressPos = 1;
    m_pProgress->ShowWindow(SW_SHOW);
    m_pStatusBar->UpdateWindow();
}

void CWCustomFrameData::SetProgress(int position)
{
    if (!m_pProgress)
        return;
    // A range of zero or less shows 0 percent instead of dividing by it.
    const double share = m_dProgressRange > 0 ? position / m_dProgressRange * 100 : 0;
    // Clamping before the conversion keeps the value within int and the text to four digits.
    const int percent = int(std::clamp(share, 0.0, 9999.0));
    CString s;
    s.Format(u"%s   %d%s", m_strProgressCaption.GetString(), percent, Load(IdsProgressPercent).GetString());
    m_pStatusBar->SetPaneText(0, s);
    // Past the control's 16 bits a step only goes round: at most one round is shown.
    for (int p = m_nProgressPos, steps = 0; p < position && steps <= 65535; ++p, ++steps)
        m_pProgress->StepIt();
    // The stored position never falls: a lower one changes the percentage text, but the bar stays
    // where it is.
    m_nProgressPos = std::max(m_nProgressPos, position);
    m_pStatusBar->UpdateWindow();
}

void CWCustomFrameData::EndProgress()
{
    if (!m_pProgress)
        return;
    m_pStatusBar->SetPaneText(0, m_strSavedMessage);
    m_pProgress->DestroyWindow();
    // The window is destroyed first, then the object; the empty pointer allows the next
    // BeginProgress.
    m_pProgress.reset();
    m_pStatusBar->UpdateWindow();
}

CString& CWCustomFrameData::LastZoomText()
{
    // The static string is shared by all frames, so resetting it for one frame resets it for the
    // others as well.
    static CString text = u"GGG";
    return text;
}

void CWCustomFrameData::SetActiveView(CWView* view)
{
    m_pActiveView = view;
    // The view pointer is only stored, not owned. The text is reset because the last one may
    // belong to the previous view.
    LastZoomText() = u"GGG";
}

void CWCustomFrameData::SetZoomAndResetZoomText(INT& zoomField, int value)
{
    zoomField = value;
    LastZoomText() = u"GGG";
}
