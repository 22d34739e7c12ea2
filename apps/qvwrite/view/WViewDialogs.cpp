// The view's commands that run a dialog of the word processor and apply its result: the undo
// and redo lists, the styles dialog, the label sheet, the frame sheet and text to table.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/CalloutDlg.h"
#include "apps/qvwrite/dialogs/LabelsDlg.h"
#include "apps/qvwrite/dialogs/PageSetupDlg.h"
#include "apps/qvwrite/dialogs/StylesDlg.h"
#include "apps/qvwrite/dialogs/TextToTable.h"
#include "apps/qvwrite/dialogs/UndoListDlg.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/PaperTables.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>

namespace {

// Runs the list of one stack side and does the chosen number of steps.
void RunStepList(CWView& view, CWDocument* doc, bool undo)
{
    CWURDlg dlg;
    dlg.m_strTitle.LoadString(undo ? 14931 : 14853);
    CWUndoRedoStack* stack = doc ? doc->undoStack : nullptr;
    if (stack)
        for (int i = 0; i < (undo ? stack->GetUndoCount() : stack->GetRedoCount()); ++i)
            dlg.m_descriptions.push_back(undo ? stack->GetUndoDescription(i) : stack->GetRedoDescription(i));
    if (dlg.DoModal() == IDOK && dlg.m_nCount > 0 && doc && doc->recordUndo == 1 && stack) {
        const int pages = view.GetPageCount();
        if (undo)
            doc->UndoSteps(std::min(dlg.m_nCount, stack->GetUndoCount()));
        else
            doc->RedoSteps(std::min(dlg.m_nCount, stack->GetRedoCount()));
        view.AfterEdit(pages);
    }
    view.UpdateCaret(FALSE);
}

} // namespace

void CWView::OnEditUndoList() { RunStepList(*this, m_pDoc, true); }
void CWView::OnEditRedoList() { RunStepList(*this, m_pDoc, false); }

std::u16string CWView::GetSelectionStyleName() const
{
    // The style that describes the range's characters, as the style buttons read it.
    const int index = GetCurrentStyleIndex();
    if (!m_pDoc || index < 0 || index >= int(m_pDoc->namedStyles.size()))
        return {};
    const std::u16string_view name = m_pDoc->namedStyles[size_t(index)].Name();
    return std::u16string(name.size() > 4 ? name.substr(4) : std::u16string_view());
}

void CWView::OnFormatStyles()
{
    if (!m_pDoc)
        return;
    m_strStyleText = CString(GetSelectionStyleName().c_str());
    CWStylesDlg dlg(m_pDoc, GetCaretBody(), GetSelectionStyleName());
    dlg.DoModal();
    // Whatever the dialog did, the style boxes list the styles again.
    m_pDoc->styleListChanged = 1;
    UpdateCaret(TRUE);
}

void CWView::OnLabels()
{
    if (!m_pDoc || !m_pDoc->GetMainBody() || m_pDoc->GetSectionCount() == 0)
        return;
    const int s = std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1);
    const LabelSettings before = LabelSettings::FromSection(m_pDoc->GetSection(s));
    CWLabelsDlg dlg(m_pDoc, before, s);
    dlg.m_pageSetup = [this] { OnFilePageSetup(); };
    if (dlg.DoModal() != IDOK)
        return;
    SectionRecord& section = m_pDoc->GetSection(s);
    dlg.m_result.ToSection(section);
    PageFormat f = section.format;
    if (section.alternative) {
        if (!before.labelsOn)
            section.Effective().Switches() &= ~INT(2 | 4);
        f = section.labelFormat;
    }
    // The label (or, with labels off, the sheet) as the section's page.
    ApplySectionPageSetup(s, f.Width(), f.Height(), f.LeftMargin(), f.TopMargin(), f.Width() - f.RightEdge(),
                          f.Height() - f.BottomEdge());
    SetZoom(4, 100);
    UpdateCaret(TRUE);
    m_pDoc->SetModifiedFlag(TRUE);
}

void CWView::OnFormatFrame()
{
    CTextBody* body = GetCaretBody();
    if (!m_pDoc || !body || body->kind != CTextBody::FrameBody || !body->firstFrame)
        return;
    // In a chain of linked frames the sheet edits the frame the caret is in.
    CFrame* frame = GetCurrentFrame();
    if (!frame)
        return;
    const int pages = GetPageCount();
    CWFrameSheet sheet(frame);
    sheet.DoModal();
    // The frame may be gone (deleted from its page); the text around it is laid out again.
    m_pDoc->LockLayout(0);
    m_pDoc->LayoutAllBodies();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnFrameDelete()
{
    CFrame* frame = GetMenuFrame();
    m_pMenuFrame = nullptr;
    CTextBody* body = frame ? frame->contentBody : nullptr;
    if (!m_pDoc || !body || body->kind != CTextBody::FrameBody || !frame->anchorBody)
        return;
    const int pages = GetPageCount();
    // The caret leaves the frame's text before that text goes with the frame.
    SetActiveTextBody(frame->anchorBody);
    m_pDoc->RemoveFrame(frame);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnUpdateTextToTable(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    pCmdUI->Enable(m_pDoc && body && body == m_pDoc->GetMainBody() && body->selStart != body->selEnd);
}

void CWView::OnTextToTable()
{
    CTextBody* body = GetCaretBody();
    if (!m_pDoc || !body || body != m_pDoc->GetMainBody() || body->selStart == body->selEnd)
        return;
    CWTextProvider provider(body, body->selStart, body->selEnd);
    CWTextToTable wizard(&provider);
    if (!wizard.Run())
        return;
    const int pages = GetPageCount();
    const int start = std::min(body->selStart, body->selEnd);
    if (provider.Convert()) {
        body->SetSelection(start, start);
        body->SetCaret(start);
    }
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnFilePageSetup()
{
    if (!m_pDoc || !m_pDoc->GetMainBody() || m_pDoc->GetSectionCount() == 0)
        return;
    CWPageSetupDialog dlg(m_pDoc, PSD_MINMARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    if (PreparePageSetup(dlg) && dlg.DoModal() == IDOK) {
        const int s = std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1);
        ApplyPageSetup(dlg, s);
    } else {
        ReleasePageSetupPrinter(dlg);
    }
    UpdateCaret(TRUE);
}

BOOL CWView::PreparePageSetup(CWPageSetupDialog& dlg)
{
    // The default printer first, unseen; without one the dialog is left asking only for that.
    dlg.m_psd.Flags |= PSD_RETURNDEFAULT;
    dlg.m_psd.Flags &= ~DWORD(PSD_MINMARGINS);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    dlg.m_psd.Flags &= ~DWORD(PSD_RETURNDEFAULT);
    dlg.m_psd.Flags |= PSD_MINMARGINS;
    const int s = std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1);
    const PageFormat& f = m_pDoc->GetSection(s).format;
    // The printer the program chose last wins over the default one.
    if (CWinApp* app = AfxGetApp(); app && app->m_hDevMode) {
        ::GlobalFree(dlg.m_psd.hDevMode);
        ::GlobalFree(dlg.m_psd.hDevNames);
        dlg.m_psd.hDevMode = app->m_hDevMode;
        dlg.m_psd.hDevNames = app->m_hDevNames;
    }
    if (DEVMODEW* dm = dlg.GetDevMode()) {
        dm->dmOrientation = SHORT(f.w[1] ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        dm->dmPaperSize = SHORT(SectionPaperCode(f));
        dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
        ::GlobalUnlock(dlg.m_psd.hDevMode);
    }
    dlg.SetOrientation(f.w[1] ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
    dlg.m_psd.Flags |= PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    const INT width = f.w[2], height = f.w[3];
    dlg.m_psd.ptPaperSize = POINT{width * 10, height * 10};
    const RECT& minimum = dlg.m_psd.rtMinMargin;
    dlg.m_psd.rtMargin = RECT{std::max<LONG>(f.w[4] * 10, minimum.left), std::max<LONG>(f.w[5] * 10, minimum.top),
                              std::max<LONG>((width - f.w[6]) * 10, minimum.right),
                              std::max<LONG>((height - f.w[7]) * 10, minimum.bottom)};
    return TRUE;
}

int CWView::SectionPaperCode(const PageFormat& f)
{
    if (f.w[24] != 0)
        return f.w[24];
    const auto table = PaperTable();
    return f.w[0] >= 0 && size_t(f.w[0]) < table.size() ? table[size_t(f.w[0])].code : DMPAPER_USER;
}

void CWView::ApplyPageSetup(CWPageSetupDialog& dlg, int section)
{
    int code = 0;
    if (const DEVMODEW* dm = dlg.GetDevMode()) {
        code = dm->dmPaperSize;
        ::GlobalUnlock(dlg.m_psd.hDevMode);
    }
    // The program keeps the printer and its settings for the next page setup and print job.
    if (CWinApp* app = AfxGetApp(); app && dlg.m_psd.hDevMode) {
        app->SelectPrinter(dlg.m_psd.hDevNames, dlg.m_psd.hDevMode, TRUE);
        dlg.m_psd.hDevNames = dlg.m_psd.hDevMode = nullptr;
    } else {
        ReleasePageSetupPrinter(dlg);
    }
    const CSize paper = dlg.GetPaperSize();
    RECT m{};
    dlg.GetMargins(&m, nullptr);
    ApplySectionPageSetup(section, paper.cx / 10, paper.cy / 10, m.left / 10, m.top / 10, m.right / 10, m.bottom / 10);
    PageFormat& f = m_pDoc->GetSection(section).format;
    f.Orientation() = dlg.GetOrientation() == DMORIENT_PORTRAIT ? 1 : 0;
    if (code > 0 && code != DMPAPER_USER)
        f.SetPaperIndexFromCode(code);
    else
        f.SetPaperIndexFromSize();
}

void CWView::ReleasePageSetupPrinter(CWPageSetupDialog& dlg)
{
    // Handles the program holds stay its own.
    CWinApp* app = AfxGetApp();
    if (!app || dlg.m_psd.hDevMode != app->m_hDevMode)
        ::GlobalFree(dlg.m_psd.hDevMode);
    if (!app || dlg.m_psd.hDevNames != app->m_hDevNames)
        ::GlobalFree(dlg.m_psd.hDevNames);
    dlg.m_psd.hDevMode = dlg.m_psd.hDevNames = nullptr;
}

void CWView::RefreshProgramPrinter()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    CPrintDialog fetched(TRUE);
    bool followDefault = app->m_hDevNames == nullptr;
    if (!followDefault) {
        const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(app->m_hDevNames));
        followDefault = names && (names->wDefault & DN_DEFAULTPRN);
        ::GlobalUnlock(app->m_hDevNames);
        if (!followDefault)
            return; // a printer the user chose stays
    }
    if (!fetched.GetDefaults()) {
        app->SelectPrinter(nullptr, nullptr, TRUE);
        return;
    }
    if (app->m_hDevNames) {
        CPrintDialog kept(TRUE);
        kept.m_pd.hDevNames = app->m_hDevNames;
        const bool same = kept.GetDriverName() == fetched.GetDriverName() &&
                          kept.GetDeviceName() == fetched.GetDeviceName() && kept.GetPortName() == fetched.GetPortName();
        kept.m_pd.hDevNames = nullptr;
        if (same) {
            ::GlobalFree(fetched.m_pd.hDevNames);
            ::GlobalFree(fetched.m_pd.hDevMode);
            fetched.m_pd.hDevNames = fetched.m_pd.hDevMode = nullptr;
            return;
        }
    }
    app->SelectPrinter(fetched.m_pd.hDevNames, fetched.m_pd.hDevMode, TRUE);
    fetched.m_pd.hDevNames = fetched.m_pd.hDevMode = nullptr;
}

void CWView::OnFilePrintSetup()
{
    CWinApp* app = AfxGetApp();
    if (!m_pDoc || !app || m_pDoc->GetSectionCount() == 0) {
        UpdateCaret(TRUE);
        return;
    }
    {
        CPageSetupDialog defaults(PSD_MINMARGINS | PSD_RETURNDEFAULT);
        const bool printer = defaults.DoModal() == IDOK;
        ::GlobalFree(defaults.m_psd.hDevMode);
        ::GlobalFree(defaults.m_psd.hDevNames);
        if (!printer) {
            UpdateCaret(TRUE);
            return;
        }
    }
    CPrintDialog dlg(TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE);
    RefreshProgramPrinter();
    const int s = std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1);
    const PageFormat old = m_pDoc->GetSection(s).format;
    dlg.m_pd.hDevNames = app->m_hDevNames;
    dlg.m_pd.hDevMode = app->m_hDevMode;
    if (DEVMODEW* dm = dlg.GetDevMode()) {
        dm->dmOrientation = SHORT(old.w[1] ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        dm->dmPaperSize = SHORT(SectionPaperCode(old));
        dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
        ::GlobalUnlock(dlg.m_pd.hDevMode);
    }
    const INT_PTR result = dlg.DoModal();
    // The dialog may have made its own handles; the program keeps what it holds now.
    app->SelectPrinter(dlg.m_pd.hDevNames, dlg.m_pd.hDevMode, TRUE);
    const HGLOBAL mode = dlg.m_pd.hDevMode;
    dlg.m_pd.hDevNames = dlg.m_pd.hDevMode = nullptr;
    if (result != IDOK || mode == nullptr) {
        UpdateCaret(TRUE);
        return;
    }
    const auto* dm = static_cast<const DEVMODEW*>(::GlobalLock(mode));
    const bool portrait = dm->dmOrientation != DMORIENT_LANDSCAPE;
    const int code = dm->dmPaperSize;
    const bool colour = dm->dmColor == DMCOLOR_COLOR;
    SIZE size = code != 0 ? GetPaperSizeByCode(code, portrait) : SIZE{dm->dmPaperWidth, dm->dmPaperLength};
    if (code == 0 && !portrait)
        size = SIZE{size.cy, size.cx};
    ::GlobalUnlock(mode);
    if (size.cx <= 0 || size.cy <= 0) {
        // A paper without a known size would give an empty page: the section keeps its own.
        UpdateCaret(TRUE);
        return;
    }
    const int oldLeft = old.w[4], oldTop = old.w[5];
    const int oldRight = old.w[2] - old.w[6], oldBottom = old.w[3] - old.w[7];
    const bool wasPortrait = old.w[1] != 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    const int w = size.cx, h = size.cy;
    if (wasPortrait == portrait) {
        // The margins stay, the text edges within the paper and the text area at least 20 mm.
        left = std::min(oldLeft, w - 200);
        top = std::min(oldTop, h - 200);
        right = std::max(0, oldRight);
        bottom = std::max(0, oldBottom);
    } else if (portrait) {
        left = oldTop, top = oldRight, right = oldBottom, bottom = oldLeft;
    } else {
        left = oldBottom, top = oldLeft, right = oldTop, bottom = oldRight;
    }
    ApplySectionPageSetup(s, w, h, left, top, right, bottom);
    PageFormat& f = m_pDoc->GetSection(s).format;
    f.Orientation() = portrait ? 1 : 0;
    f.SetPaperIndexFromCode(code);
    // Word 23: whether the section prints in colour.
    f.w[23] = colour ? 1 : 0;
    UpdateCaret(TRUE);
}
