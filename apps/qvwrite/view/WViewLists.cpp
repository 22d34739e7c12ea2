// List commands of the view: bullets and numbering switched on and off, a numbered list
// restarted or continued, and promote and demote (Tab and Shift+Tab right after a label).
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/BulletsDlg.h"
#include "apps/qvwrite/dialogs/NumbersDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>

namespace {

constexpr UINT IdsBullets = 14867, IdsNumbering = 14872, IdsContinueNumbering = 14696;
constexpr int BulletStyle = 0, NumberStyle = 6;

GList* LabelOfParagraph(const CTextBody& body, int para)
{
    return static_cast<GList*>(body.GetListFieldAt(body.ParagraphStart(para)));
}

bool IsPlainBullets(const CTextBody& body, const GList& label)
{
    const GListFormat* format = body.ListFormatOf(label.m_nListStyle);
    return format && format->IsPlainBullets();
}

// The command's range: the selection, or the caret.
void CommandRange(const CTextBody& body, int& start, int& end)
{
    start = body.selStart != body.selEnd ? std::min(body.selStart, body.selEnd) : body.caretPos;
    end = body.selStart != body.selEnd ? std::max(body.selStart, body.selEnd) : body.caretPos;
}

// Outside lists the item leaves a context menu's bar. It is hidden rather than deleted: the bar
// is walking its controls while this update runs.
void DropFromPopupBar(CCmdUI* pCmdUI)
{
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (bar && bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
        control->SetVisible(FALSE);
}

std::array<INT, 9> Unset()
{
    std::array<INT, 9> values;
    values.fill(-1);
    return values;
}

} // namespace

void CWView::OnFormatPromote() { ChangeListLevel(-1); }
void CWView::OnFormatDemote() { ChangeListLevel(1); }

void CWView::OnFormatBullets() { ToggleList(true); }
void CWView::OnFormatNumbering() { ToggleList(false); }

void CWView::ToggleList(bool bullets)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    int start = 0, end = 0;
    CommandRange(*body, start, end);
    const bool hadSelection = start != end;
    const int pages = m_nPageCount;
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack
                             ? CWOpBigUndo::Open(m_pDoc, bullets ? IdsBullets : IdsNumbering)
                             : nullptr;
    m_pDoc->LockLayout(0);
    const int first = body->FindParagraphAt(start);
    const int last = std::max(first, hadSelection ? body->FindParagraphAt(end - 1) : first);
    GList* label = first < body->paragraphs.GetCount() - 1 ? LabelOfParagraph(*body, first) : nullptr;
    if (label && IsPlainBullets(*body, *label) == bullets) {
        // The list is on: its labels go, the selection keeps the same text.
        const int firstStart = body->ParagraphStart(first);
        body->DeleteListLabel(firstStart);
        if (start > firstStart)
            --start;
        --end;
        for (int para = first + 1; para <= last; ++para) {
            GList* next = LabelOfParagraph(*body, para);
            // Bullets take every label off; numbering only the numbered ones.
            if (!next || (!bullets && IsPlainBullets(*body, *next)))
                continue;
            const int p = body->ParagraphStart(para);
            body->DeleteListLabel(p);
            --end;
        }
        end = std::max(end, start);
        body->SetSelection(start, hadSelection ? end : start);
        body->MarkAllForLayout();
    } else {
        GList* join = nullptr;
        if (bullets) {
            for (int para = first - 1; para >= 0 && !join; --para)
                if (GList* l = LabelOfParagraph(*body, para); l && IsPlainBullets(*body, *l))
                    join = l;
        } else if (first > 0) {
            if (GList* l = LabelOfParagraph(*body, first - 1); l && !IsPlainBullets(*body, *l))
                join = l;
        }
        if (join) {
            const std::array<INT, 9> counters(join->m_anCounter);
            body->ApplyListStyle(join->m_nListStyle, bullets ? join->m_nLevel : 1, counters, TRUE, TRUE);
        } else {
            body->ApplyListStyle(bullets ? BulletStyle : NumberStyle, 1, Unset(), FALSE, TRUE);
        }
    }
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnListRestart()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    int start = 0, end = 0;
    CommandRange(*body, start, end);
    GList* label = static_cast<GList*>(body->GetListFieldAt(body->ParagraphStart(body->FindParagraphAt(start))));
    if (!label)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const std::array<INT, 9> counters(label->m_anCounter);
    body->ApplyListStyle(label->m_nListStyle, label->m_nLevel, counters, label->m_bContinue ? FALSE : TRUE, TRUE);
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnUpdateListToggle(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    pCmdUI->Enable(body != nullptr);
    if (!body)
        return;
    const bool bullets = pCmdUI->m_nID == 38538;
    int start = 0, end = 0;
    CommandRange(*body, start, end);
    const int first = body->FindParagraphAt(start);
    const int last = std::max(first, start != end ? body->FindParagraphAt(end - 1) : first);
    bool on = false;
    for (int para = first; para <= last && para < body->paragraphs.GetCount() - 1 && !on; ++para)
        if (GList* l = LabelOfParagraph(*body, para))
            on = IsPlainBullets(*body, *l) == bullets;
    pCmdUI->SetCheck(on ? 1 : 0);
}

void CWView::OnUpdateListLevel(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    int start = 0, end = 0;
    if (body)
        CommandRange(*body, start, end);
    GList* label = body ? static_cast<GList*>(body->GetListFieldAt(body->ParagraphStart(body->FindParagraphAt(start))))
                        : nullptr;
    if (!label)
        DropFromPopupBar(pCmdUI);
    if (pCmdUI->m_nID != 38601) {
        pCmdUI->Enable(label != nullptr);
        return;
    }
    const bool numbered = label && !IsPlainBullets(*body, *label);
    pCmdUI->Enable(numbered);
    if (numbered && !label->m_bContinue) {
        CString text;
        if (text.LoadString(IdsContinueNumbering))
            pCmdUI->SetText(text);
    }
}

void CWView::OnBulletsNumberingCommand(UINT nID) { OnFormatBulletsNumbering(nID != 39046); }

void CWView::OnFormatBulletsNumbering(bool bullets)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    int start = 0, end = 0;
    CommandRange(*body, start, end);
    const bool hadSelection = start != end;
    const int first = body->FindParagraphAt(start);
    const int last = std::max(first, hadSelection ? body->FindParagraphAt(end - 1) : first);
    // The sheet opens on the list of the range's first labelled paragraph.
    int bulletChoice = CWBulletsDlg::NoBullets, numberChoice = 0;
    for (int para = first; para <= last && para < body->paragraphs.GetCount() - 1; ++para)
        if (GList* label = LabelOfParagraph(*body, para)) {
            if (IsPlainBullets(*body, *label))
                bulletChoice = label->m_nListStyle;
            else
                numberChoice = label->m_nListStyle;
            break;
        }
    CWTextProp::Inputs in;
    in.bullets = &bulletChoice;
    in.numbering = &numberChoice;
    in.firstPage = bullets ? 0 : 1;
    in.body = body;
    in.document = m_pDoc;
    CWTextProp sheet(in);
    const INT_PTR result = sheet.DoModal();
    if (sheet.m_numbers) {
        // The numbering page adds a working entry to the list styles when it is made, and only
        // its own OK or Cancel take it away again: a page never shown gets neither.
        CNumbersDlg& page = *sheet.m_numbers;
        auto& styles = m_pDoc->listStyles;
        if (result != 1)
            styles = page.m_backup;
        else if (page.GetChosenListStyle() < 0 && page.m_nPlaceholder >= 0 &&
                 page.m_backup.size() == size_t(page.m_nPlaceholder) && styles.size() == size_t(page.m_nPlaceholder) + 1)
            RemoveListStyleAt(styles, page.m_nPlaceholder);
    }
    if (result != 1) {
        UpdateCaret(TRUE);
        return;
    }
    const int numbering = sheet.m_numbers ? sheet.m_numbers->GetChosenListStyle() : -1;
    // Level 0: labels already there keep their levels, new ones start at the first.
    constexpr int KeepLevels = 0;
    const bool bulletsOn = sheet.m_bullets && sheet.m_bullets->m_bWasActive && bulletChoice != CWBulletsDlg::NoBullets;
    const int pages = m_nPageCount;
    // Whatever the sheet applies (labels removed, a list put on) is one step.
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack
                             ? CWOpBigUndo::Open(m_pDoc, bulletsOn ? IdsBullets : IdsNumbering)
                             : nullptr;
    m_pDoc->LockLayout(0);
    if (bulletsOn) {
        body->ApplyListStyle(bulletChoice, KeepLevels, Unset(), FALSE, TRUE);
    } else {
        if (bulletChoice == CWBulletsDlg::NoBullets && first < body->paragraphs.GetCount() - 1) {
            // No bullets: the labels of a bulleted range go; with no numbering chosen either,
            // numbered labels go too (nothing else would take them off through the sheet).
            GList* label = LabelOfParagraph(*body, first);
            if (label && (numbering < 0 || IsPlainBullets(*body, *label))) {
                for (int para = last; para >= first; --para) {
                    if (!LabelOfParagraph(*body, para))
                        continue;
                    const int p = body->ParagraphStart(para);
                    body->DeleteListLabel(p);
                    if (start > p)
                        --start;
                    if (end > p)
                        --end;
                }
                body->SetSelection(start, hadSelection ? std::max(start, end) : start);
                if (!hadSelection)
                    body->SetCaret(start);
                body->MarkAllForLayout();
            }
        }
        if (numbering >= 0)
            body->ApplyListStyle(numbering, KeepLevels, Unset(), FALSE, TRUE);
    }
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}
