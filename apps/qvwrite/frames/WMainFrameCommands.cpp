// The main frame's commands for the bars' controls: the controls enabled with a view, the
// border colour selector and colour button, the more-colours dialogs of borders and text, the
// special characters, the bars' animation, the themes, the task-pane toggle and the autotext
// entry chosen in the autotext box.
#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/frames/ShadingSelector.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/tables/TableBorderSettings.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/panes/PaneBase.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr UINT kFullScreenBar = 14013;
constexpr UINT kRecentPaneName = 4113;

// The control the update or notification is about, as the class asked for; null otherwise.
template <class T>
T* ControlOf(NMHDR* pNotify)
{
    auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    return notify ? dynamic_cast<T*>(notify->pControl) : nullptr;
}

} // namespace

void CWMainFrame::ShowFullScreenBar()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (CXTPToolBar* bar = bars ? bars->GetToolBar(kFullScreenBar) : nullptr) {
        bar->SetVisible(IsFullScreen());
        RecalcLayout();
    }
}

void CWMainFrame::OnUpdateWithView(CCmdUI* pCmdUI) { pCmdUI->Enable(GetActiveWView() != nullptr); }

void CWMainFrame::OnUpdateLeaveAlone(CCmdUI*) {}

void CWMainFrame::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CWMainFrame::OnUpdateStatusPane(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bPanesEnabled ? TRUE : FALSE);
    // The modified mark follows the document between caret moves as well: a save clears it.
    if (pCmdUI->m_nID == IdMode2)
        if (CWView* view = GetActiveWView(); view && view->GetWDocument())
            SetModePane2(view->GetWDocument()->IsModified());
}

void CWMainFrame::OnToolbarsCommand() { OnCustomizePage(0); }

void CWMainFrame::OnSpecialCharacters()
{
    CWView::s_bShowMarks = !CWView::s_bShowMarks;
    if (CWView* view = GetActiveWView())
        if (CWDocument* doc = view->GetWDocument())
            doc->RedrawAllViews();
}

void CWMainFrame::OnUpdateSpecialCharacters(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(CWView::s_bShowMarks ? 1 : 0);
}

void CWMainFrame::OnBorderColourSelector(NMHDR* pNotify, LRESULT* pResult)
{
    if (auto* selector = ControlOf<CXTPControlColorSelector>(pNotify))
        if (CWView* view = GetActiveWView(); view && selector->GetColor() != CLR_INVALID) {
            view->m_crBorder = selector->GetColor();
            view->ApplyBorders(FALSE);
        }
    if (pResult)
        *pResult = 1;
}

void CWMainFrame::OnUpdateBorderColour(CCmdUI* pCmdUI)
{
    CWView* view = GetActiveWView();
    pCmdUI->Enable(view != nullptr);
    const COLORREF colour = view ? view->GetBorderPickerColor() : CLR_INVALID;
    if (colour == CLR_INVALID)
        return;
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    if (auto* selector = dynamic_cast<CXTPControlColorSelector*>(control))
        selector->SetColor(colour);
    else if (auto* button = dynamic_cast<CXTPControlPopupColor*>(control))
        button->SetColor(colour);
}

void CWMainFrame::OnApplyBorders(NMHDR*, LRESULT* pResult)
{
    if (CWView* view = GetActiveWView())
        view->ApplyBorders(FALSE);
    if (pResult)
        *pResult = 1;
}

void CWMainFrame::OnMoreColours(UINT nID)
{
    CWView* view = GetActiveWView();
    if (!view)
        return;
    if (nID == MoreShadingForeground || nID == MoreShadingBackground) {
        const bool foreground = nID == MoreShadingForeground;
        CColorDialog dialog(foreground ? m_shading.foreground : m_shading.background, 0, this);
        if (dialog.DoModal() == IDOK)
            SetShadingColour(foreground, dialog.GetColor());
        return;
    }
    const bool border = nID == MoreBorderColours;
    COLORREF initial = border ? view->GetBorderPickerColor() : view->GetSelectionTextColor();
    if (initial == CLR_INVALID)
        return;
    // Mixed or automatic text starts the dialog on black.
    if (!border && initial == MixedTextColour)
        initial = RGB(0, 0, 0);
    CColorDialog dialog(initial, 0, this);
    if (dialog.DoModal() != IDOK)
        return;
    if (border) {
        view->m_crBorder = dialog.GetColor();
        view->ApplyBorders(FALSE);
    } else {
        view->ApplyTextColor(dialog.GetColor());
    }
}

void CWMainFrame::OnAnimation()
{
    m_bAnimation = !m_bAnimation;
    CXTPCommandBars* bars = GetCommandBars();
    CXTPCommandBar* bar = IsRibbonStyle() ? static_cast<CXTPCommandBar*>(static_cast<CXTPToolBar*>(GetRibbonBar()))
                                          : (bars ? static_cast<CXTPCommandBar*>(bars->GetMenuBar()) : nullptr);
    if (bar)
        bar->EnableAnimation(m_bAnimation);
}

void CWMainFrame::OnUpdateAnimation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bAnimation ? 1 : 0);
}

void CWMainFrame::OnTheme(UINT nID)
{
    static constexpr const char16_t* kThemes[] = {u"OFFICE2007BLUE.INI", u"OFFICE2007BLACK.INI", u"OFFICE2007AQUA.INI"};
    const UINT index = nID - ThemeBlue;
    if (index >= 3)
        return;
    CXTPOffice2007Theme::SetImageHandle(AfxGetResourceHandle(), kThemes[index]);
    if (CXTPCommandBars* bars = GetCommandBars()) {
        if (CXTPImageManager* images = bars->GetImageManager())
            images->RefreshAll();
        bars->RedrawCommandBars();
    }
    SendMessage(WM_NCPAINT, 0, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    CWOptions::Get().m_nTheme = INT(index + 1);
}

void CWMainFrame::OnTaskPaneToggle()
{
    auto* manager = dynamic_cast<COrvantaPanesManager*>(GetPanesManager());
    if (!manager)
        return;
    CString name;
    name.LoadString(kRecentPaneName);
    COrvantaPaneBase* active = manager->getActivePane();
    const bool closed = manager->isPaneClosed() != 0;
    if (!active || active->getName() != name) {
        if (closed)
            manager->showPanes(1);
        manager->activatePane(name);
    } else {
        manager->showPanes(closed ? 1 : 0);
    }
}

LRESULT CWMainFrame::OnAutoTextChoice(WPARAM wParam, LPARAM lParam)
{
    // The autotext box hands its entry over in wParam.
    const auto* item = reinterpret_cast<const CQVAutoCorrectItem*>(wParam ? wParam : WPARAM(lParam));
    CWView* view = GetActiveWView();
    CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (!item || !body)
        return 0;
    const int pages = view->GetPageCount();
    const int pos = body->caretPos;
    const CString text = item->GetStrWith();
    const std::u16string_view with(text.GetString(), size_t(text.GetLength()));
    body->InsertText(pos, with, nullptr, FALSE);
    if (item->IsFormatted()) {
        const CRRngFrmtArr& runs = item->GetFormatArrayRef();
        for (int i = 0; i < runs.GetCount(); ++i) {
            const RANGEFORMAT run = runs.GetFormat(i);
            const int start = std::clamp(int(run.m_range.cpMin), 0, int(with.size()));
            const int end = std::clamp(int(run.m_range.cpMax), start, int(with.size()));
            if (end > start)
                body->ApplyFontStyle(pos + start, pos + end, GFontStyle(run.m_format));
        }
    }
    body->SetCaret(pos + int(with.size()));
    view->AfterEdit(pages);
    view->UpdateCaret(TRUE);
    view->Invalidate(FALSE);
    return 0;
}

// ---- shading ----

void CWMainFrame::ApplyShading(const WShading& shading)
{
    m_shading = shading;
    CWView* view = GetActiveWView();
    CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (!body || !body->document)
        return;
    const int pages = view->GetPageCount();
    const INT words[4] = {INT(shading.background), INT(shading.foreground), shading.percent, shading.kind};
    body->document->LockLayout(0);
    // In a table cell the selected cells take the shading, else the selection's paragraphs.
    if (!ShadeSelectedCells(body, words)) {
        body->SetParaShading(-1, -1, words, TRUE);
        body->MarkAllForLayout();
    }
    body->document->LockLayout(1);
    view->AfterEdit(pages);
}

void CWMainFrame::SetShadingColour(bool foreground, COLORREF colour)
{
    (foreground ? m_shading.foreground : m_shading.background) = colour;
    // The presets show the colours in use.
    WShading* presets = ShadingPresets();
    for (int i = 0; i < kShadingPresetCount; ++i)
        (foreground ? presets[i].foreground : presets[i].background) = colour;
    ApplyShading(m_shading);
}

void CWMainFrame::OnShadingPreset(UINT nID)
{
    const UINT index = nID - kFirstShadingCommand;
    if (index < UINT(kShadingPresetCount))
        ApplyShading(ShadingPresets()[index]);
}

void CWMainFrame::OnShadingSelector(NMHDR* pNotify, LRESULT* pResult)
{
    if (auto* selector = ControlOf<CWShadingControlSelector>(pNotify)) {
        const int index = selector->GetClickedCell();
        if (index >= 0 && index < kShadingPresetCount)
            ApplyShading(ShadingPresets()[index]);
    }
    if (pResult)
        *pResult = 1;
}

void CWMainFrame::OnShadingColourSelector(NMHDR* pNotify, LRESULT* pResult)
{
    const auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    if (auto* selector = ControlOf<CXTPControlColorSelector>(pNotify); selector && notify) {
        const UINT id = UINT(notify->hdr.idFrom);
        if (selector->GetColor() != CLR_INVALID)
            SetShadingColour(id == 39028 || id == 38725, selector->GetColor());
    }
    if (pResult)
        *pResult = 1;
}

void CWMainFrame::OnApplyShading(NMHDR*, LRESULT* pResult)
{
    ApplyShading(m_shading);
    if (pResult)
        *pResult = 1;
}

void CWMainFrame::OnUpdateShadingColour(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetActiveWView() != nullptr);
    const bool foreground = pCmdUI->m_nID == 39028 || pCmdUI->m_nID == 38635;
    const COLORREF colour = foreground ? m_shading.foreground : m_shading.background;
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    if (auto* selector = dynamic_cast<CXTPControlColorSelector*>(control))
        selector->SetColor(colour);
    else if (auto* button = dynamic_cast<CXTPControlPopupColor*>(control))
        button->SetColor(colour);
}

void CWMainFrame::OnUpdateShadingSelector(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    if (auto* selector = dynamic_cast<CWShadingControlSelector*>(CXTPControl::FromUI(pCmdUI)))
        selector->SetPresentShading(m_shading);
}

void CWMainFrame::OnBorderLineChosen()
{
    // The selector has made its row the view's border line.
    if (CWView* view = GetActiveWView())
        view->ApplyBorders(TRUE);
}

void CWMainFrame::OnUpdateBorderLineSelector(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    if (CXTPControl* control = CXTPControl::FromUI(pCmdUI))
        control->RedrawParent(FALSE);
}
