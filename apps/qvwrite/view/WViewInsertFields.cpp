// The Insert tab's field commands: page number, document title, symbol, table of contents,
// index entry, footnote, caption (and its editing), the one-column block and the optional
// hyphen. Each insertion is one layout pass and one undo step.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/CaptionDlgs.h"
#include "apps/qvwrite/dialogs/CaseFootnoteDlgs.h"
#include "apps/qvwrite/dialogs/CountDialogs.h"
#include "apps/qvwrite/dialogs/InputDialogs.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/TocDlg.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "platform/mfcui/WinApp.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr UINT IdsInsertSymbol = 14963;
constexpr UINT IdsFootnote = 38575, IdsCaption = 38568, IdsPageNumber = 38579, IdsIndexEntry = 38692;
constexpr UINT IdsEditCaption = 14657;
// The one-column block is this much narrower than the section's text.
constexpr int ColumnBlockInset = 52;

// The face the last inserted symbol was chosen in, for the next symbol dialog.
CString& LastSymbolFont()
{
    static CString face = u"Symbol";
    return face;
}

void EndWithOk(CXCharMapDialog* dialog, void*)
{
    if (dialog)
        dialog->EndDialog(IDOK);
}

CWOpBigUndo* OpenGroup(CWDocument* doc, UINT description)
{
    return doc->recordUndo == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, description) : nullptr;
}

} // namespace

// Inserts field at the caret of body as one undo step and puts the caret after it.
static void InsertFieldAsStep(CWDocument* doc, CTextBody& body, GField* field, UINT description)
{
    doc->LockLayout(0);
    CWOpBigUndo* group = OpenGroup(doc, description);
    field->m_pBody = &body;
    body.InsertField(field, TRUE);
    body.SetCaret(field->m_nPos + 1);
    doc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    doc->LockLayout(1);
}

void CWView::OnInsertPageNumber()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    GPageNum working(body, body->caretPos, 0);
    working.m_nStart = 1;
    CWPageNumDlg dialog(working, this);
    if (dialog.DoModal() != IDOK)
        return;
    std::unique_ptr<GPageNum> field = dialog.TakeField();
    if (!field)
        return;
    const int pages = m_nPageCount;
    field->m_nPos = body->caretPos;
    InsertFieldAsStep(m_pDoc, *body, field.release(), IdsPageNumber);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnInsertDocTitle()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    auto* title = new GDocTitle(body, body->caretPos);
    InsertFieldAsStep(m_pDoc, *body, title, 38572);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnInsertSymbol()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    CXCharMapDialog dialog(AfxGetMainWnd());
    CXCharMapDialog::m_strFont = LastSymbolFont();
    dialog.SetInsertCallback(&EndWithOk, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    const std::u16string chars(dialog.GetResultText().View());
    const LOGFONTW font = dialog.GetLogFont();
    if (chars.empty())
        return;
    const int pages = m_nPageCount;
    CWOpBigUndo* group = OpenGroup(m_pDoc, IdsInsertSymbol);
    m_pDoc->LockLayout(0);
    int start = std::min(body->selStart, body->selEnd);
    const int end = std::max(body->selStart, body->selEnd);
    if (start != end) {
        body->ClearSelection();
        body->DeleteRange(start, end, TRUE);
    }
    start = std::clamp(start, 0, body->GetTextLength() - 3);
    // Typing after the symbol goes on in the format the text had before it: the letter before
    // the caret's, as typing takes it, unless the caret starts its paragraph.
    const bool afterLetter = start > 0 && body->GetCharAt(start - 1) != 13 && body->GetCharAt(start - 1) != 12;
    const GFontStyle typing = body->GetFontStyleAt(afterLetter ? start - 1 : start);
    body->ClearSelection();
    LastSymbolFont() = CString(font.lfFaceName);
    const int before = body->GetTextLength();
    body->InsertText(start, chars, nullptr, TRUE);
    const int after = start + body->GetTextLength() - before;
    body->SetFontFace(start, after, std::u16string(font.lfFaceName));
    body->SetCaret(after);
    body->SetPendingFontStyle(typing, TRUE);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}

void CWView::OnInsertTOC()
{
    CTextBody* body = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    if (!body && m_pDoc)
        body = m_pDoc->GetMainBody();
    if (!body)
        return;
    CWInsertTOCDlg dialog(m_pDoc, this);
    if (dialog.DoModal() != IDOK)
        return;
    const int pages = m_nPageCount;
    auto* toc = new GFieldTOC(body->caretPos, body);
    dialog.ApplyTo(*toc);
    body->InsertField(toc, TRUE);
    body->SetCaret(toc->m_nPos + 1);
    // The rebuild records the generated list as its own step.
    toc->Rebuild();
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnInsertIndexEntry()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int s = std::min(body->selStart, body->selEnd), e = std::max(body->selStart, body->selEnd);
    CString text;
    if (s < e) {
        // The entry takes the selected words, without the text's control characters.
        std::u16string selected = body->GetTextRange(s, e);
        std::erase_if(selected, [](char16_t c) { return c < 32; });
        text = CString(selected.c_str());
    }
    CWIndexEntryDlg dialog(text, FALSE, this);
    if (dialog.DoModal() != IDOK)
        return;
    const int pages = m_nPageCount;
    body->ClearSelection();
    auto* entry = new GFieldIndexEntry(e, body, dialog.m_strEntry, dialog.m_bHidden ? TRUE : FALSE);
    InsertFieldAsStep(m_pDoc, *body, entry, IdsIndexEntry);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnUpdateInsertFootnote(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    pCmdUI->Enable(body && body->kind == CTextBody::MainText);
}

void CWView::OnInsertFootnote()
{
    CTextBody* body = GetCaretBody();
    // Notes belong to the main text only.
    if (!body || !m_pDoc || body->kind != CTextBody::MainText)
        return;
    CWFootnoteDlg dialog(u"1", this);
    if (dialog.DoModal() != IDOK)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = OpenGroup(m_pDoc, IdsFootnote);
    body->ClearSelection();
    auto* note = new GFootNote(body, body->caretPos, std::max(dialog.m_nKind, 0));
    note->m_nNumStyle = std::max(dialog.m_nKind, 0);
    note->m_bRestartEachPage = dialog.m_nNumbering == 1 ? 1 : 0;
    if (dialog.m_nNumbering == 2)
        note->m_nFixedNumber = dialog.m_nStart;
    body->InsertField(note, TRUE);
    m_pDoc->LayoutHeadersFooters(0);
    note->PlaceOnPage(-1, TRUE, TRUE);
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::FootNote)
            body->fields[i]->Update();
    body->MarkAllForLayout();
    body->SetCaret(note->m_nPos + 1);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    // Typing goes on in the note's text.
    if (CTextBody* text = note->GetNoteBody()) {
        SetActiveTextBody(text);
        text->SetCaret(text->GetTextLength() - 3);
    }
    UpdateCaret(FALSE);
}

void CWView::OnInsertCaption()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    CWDlgCaption dialog;
    BOOL& automatic = CWOptions::Get().m_bAutoCaption;
    dialog.m_bAutoCaption = automatic ? 1 : 0;
    const INT_PTR result = dialog.DoModal();
    // The switch is kept as the dialog was left, also after Cancel.
    automatic = dialog.m_bAutoCaption ? TRUE : FALSE;
    if (result != IDOK)
        return;
    const int pages = m_nPageCount;
    body->ClearSelection();
    auto* caption = new GCaption(body->caretPos, nullptr, body, dialog.m_nType);
    caption->m_nNumStyle = dialog.m_nType;
    if (dialog.m_nNumbering == 1)
        caption->m_nFixedNumber = dialog.m_nStart;
    caption->m_strLabel = dialog.m_strLabel;
    caption->Update();
    InsertFieldAsStep(m_pDoc, *body, caption, IdsCaption);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnFormatCaption()
{
    auto* caption = static_cast<GCaption*>(FieldAtCaret(GField::Caption));
    CTextBody* body = GetCaretBody();
    if (!caption || !body)
        return;
    CWDlgCaption dialog;
    dialog.m_pBody = body;
    dialog.m_strLabel = caption->m_strLabel;
    dialog.m_nType = caption->m_nNumStyle;
    dialog.m_nNumbering = caption->m_nFixedNumber != 0 ? 1 : 0;
    dialog.m_nStart = caption->m_nFixedNumber != 0 ? caption->m_nFixedNumber : 1;
    BOOL& automatic = CWOptions::Get().m_bAutoCaption;
    dialog.m_bAutoCaption = automatic ? 1 : 0;
    const INT_PTR result = dialog.DoModal();
    automatic = dialog.m_bAutoCaption ? TRUE : FALSE;
    if (result != IDOK)
        return;
    // The changed caption replaces the old one as one undo step, so the change can be taken back
    // and the document knows it was changed.
    auto edited = std::unique_ptr<GCaption>(static_cast<GCaption*>(caption->Duplicate()));
    if (!edited)
        return;
    edited->m_nNumStyle = dialog.m_nType;
    if (dialog.m_nNumbering == 1)
        edited->m_nFixedNumber = dialog.m_nStart;
    if (dialog.m_strLabel != caption->m_strLabel)
        edited->m_bUseObjectName = 0;
    edited->m_strLabel = dialog.m_strLabel;
    edited->m_nNumber = 0;
    edited->Update();
    ReplaceFieldAtCaret(IdsEditCaption, caption, std::move(edited), {});
}

void CWView::OnInsertColumnBlock()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    body->ClearSelection();
    int at = std::clamp(body->caretPos, 0, body->GetTextLength() - 3);
    int added = 0;
    // The new block keeps the separator and equal-widths words of the block it is cut from.
    const ColumnBlock& current = body->columnBlocks[body->FindColumnBlockAt(at)];
    const BOOL equal = current.equalWidths ? TRUE : FALSE, separator = current.separator ? TRUE : FALSE;
    const int recording = m_pDoc->recordUndo;
    // The operation below records the paragraph ends; the insertions themselves are not steps.
    m_pDoc->recordUndo = 0;
    if (at > 0 && body->text[at - 1] != 13 && body->text[at - 1] != 12) {
        body->InsertChar(at, 13, TRUE);
        ++at;
        added |= 1;
    }
    if (body->text[at] != 13) {
        body->InsertChar(at, 13, TRUE);
        added |= 2;
    }
    m_pDoc->recordUndo = recording;
    int width = 0;
    if (m_pDoc->GetSectionCount() > 0) {
        const int s = std::clamp(body->FindSectionAt(at), 0, m_pDoc->GetSectionCount() - 1);
        width = std::max(m_pDoc->GetSection(s).Effective().PrintableWidth() - ColumnBlockInset, 1);
    }
    if (recording == 1 && m_pDoc->undoStack) {
        // Undo takes the second end out at the position, then the first before it.
        auto* op = new CWOpNewColumn(body, at, added, width, equal, separator);
        // The stack owns the step once it takes it.
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    body->SetCaret(at);
    INT pairs[12] = {width, 0};
    body->FormatColumns(1, at, at + 1, pairs, equal, separator);
    body->MarkAllForLayout();
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}

void CWView::OnInsertOptionalHyphen()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int s = std::min(body->selStart, body->selEnd);
    if (s <= 0 || s > body->GetTextLength() - 3 || s - 1 >= body->hyphenFlags.GetCount())
        return;
    // A manual hyphenation point after the character before the caret; the automatic points
    // keep their own bit.
    body->hyphenFlags[s - 1] = BYTE(body->hyphenFlags[s - 1] | 1);
    const int pages = m_nPageCount;
    body->ReformatRange(s - 1, s, TRUE, FALSE, TRUE);
    body->UpdateLayout(TRUE);
    // Not an undo step, but stored with the text: closing must not lose it.
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
}
