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
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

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
    CTextBody* body = GetCaretBody();
    if (!m_pDoc || !body)
        return {};
    const int a = std::min(body->selStart, body->selEnd), b = std::max(body->selStart, body->selEnd);
    const int first = body->FindParagraphAt(a == b ? body->caretPos : a);
    const int last = a == b ? first : body->FindParagraphAt(std::max(a, b - 1));
    if (first < 0 || last < first)
        return {};
    const ParaRecord& p = body->paragraphs[first];
    for (int i = first + 1; i <= last; ++i)
        if (body->paragraphs[i].named != p.named || body->paragraphs[i].style != p.style)
            return {};
    if (!p.named || p.style < 0 || p.style >= SHORT(m_pDoc->namedStyles.size()))
        return {};
    const std::u16string_view name = m_pDoc->namedStyles[size_t(p.style)].Name();
    return std::u16string(name.size() > 4 ? name.substr(4) : std::u16string_view());
}

void CWView::OnFormatStyles()
{
    if (!m_pDoc)
        return;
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
    CFrame* frame = body->firstFrame;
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
    const int s = std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1);
    PageFormat& f = m_pDoc->GetSection(s).format;
    CWPageSetupDialog dlg(m_pDoc, PSD_MINMARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    dlg.m_psd.Flags |= PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    dlg.SetOrientation(f.Orientation() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
    dlg.m_psd.ptPaperSize = POINT{f.Width() * 10, f.Height() * 10};
    const RECT& minimum = dlg.m_psd.rtMinMargin;
    dlg.m_psd.rtMargin = RECT{std::max<LONG>(f.LeftMargin() * 10, minimum.left), std::max<LONG>(f.TopMargin() * 10, minimum.top),
                              std::max<LONG>((f.Width() - f.RightEdge()) * 10, minimum.right),
                              std::max<LONG>((f.Height() - f.BottomEdge()) * 10, minimum.bottom)};
    if (dlg.DoModal() == IDOK) {
        f.Orientation() = dlg.GetOrientation() == DMORIENT_PORTRAIT ? 1 : 0;
        const CSize paper = dlg.GetPaperSize();
        RECT m{};
        dlg.GetMargins(&m, nullptr);
        ApplySectionPageSetup(s, paper.cx / 10, paper.cy / 10, m.left / 10, m.top / 10, m.right / 10, m.bottom / 10);
        f.SetPaperIndexFromSize();
    }
    UpdateCaret(TRUE);
}
