// Editing the object at the caret through its dialog (date/time, page number, caption,
// footnote, page effect), inserting a page effect, and ending a frame's text flow. A field edit replaces the field by a new one inside
// one undo step, and only when the dialog changed something.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/CaptionDlgs.h"
#include "apps/qvwrite/dialogs/CaseFootnoteDlgs.h"
#include "apps/qvwrite/dialogs/CountDialogs.h"
#include "apps/qvwrite/dialogs/DateTimeDlg.h"
#include "apps/qvwrite/dialogs/InputDialogs.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/pagefx/sheet/PropertySheet.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/WinUser.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/WinBase.h"
#include "platform/mfc/CmdTarget.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A form field edited in place is its text's extent larger by this much each way (0.1 mm).
constexpr int FieldEditMargin = 45;
constexpr UINT IdsEditIndexEntry = 38692;
constexpr UINT IdsEditCaption = 14657, IdsEditDateTime = 14658, IdsEditFootnote = 14659, IdsEditPageNumber = 14660;
// The effect's name ("Page Effects") describes both steps.
constexpr UINT IdsEditPageEffect = 38585, IdsInsertPageEffect = 38585;

// The effect's own record, to tell whether the sheet changed it; empty when it cannot be written.
std::vector<BYTE> EffectRecord(CFX& effect)
{
    // The effect has no comparison of its own here, so it is written to memory and the bytes stand
    // for its state. Two records are equal when Serialize wrote the same bytes.
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store);
        effect.Serialize(ar);
        // Close flushes the archive's buffer into the file, so the length read below covers the
        // whole record. It stays inside the try because that last write can throw too.
        ar.Close();
    } catch (CException* e) {
        // MFC throws these exceptions by pointer, and the handler has to free them with Delete.
        e->Delete();
        return {};
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // Writing left the file position at the end, and a read from there would return nothing.
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

} // namespace

// Returns the field only when its m_nKind equals kind, otherwise null. The handlers below rely on
// that test when they static_cast the result to the class of that kind.
GField* CWView::FieldAtCaret(int kind) const
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return nullptr;
    // The selection may run backwards, so its ends are sorted first. With ends 6 and 5, s is 5 and
    // e is 6, and the object at 5 is taken. A selection from 3 to 8 is no single object, so the
    // caret position decides.
    const int s = std::min(body->selStart, body->selEnd), e = std::max(body->selStart, body->selEnd);
    // A selected object, else the object the caret stands before.
    const int at = e - s == 1 ? s : body->caretPos;
    // Character 1 in the text marks the place of a field. The last three positions of the text are
    // never taken for one, and the range test comes first so that text is not indexed outside its
    // bounds.
    if (at < 0 || at >= body->GetTextLength() - 3 || body->text[at] != 1)
        return nullptr;
    GField* field = body->GetFieldAt(at);
    return field && int(field->m_nKind) == kind ? field : nullptr;
}

// Puts either a new field or plain text where old stands: a null replacement means that text is
// inserted. The function takes over the replacement, and callers must not use old afterwards
// because its place in the text is deleted here.
void CWView::ReplaceFieldAtCaret(UINT description, GField* old, std::unique_ptr<GField> replacement,
                                 const std::u16string& text)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc || !old)
        return;
    // Position and page count are read before anything changes: old is not touched again after the
    // deletion, and AfterEdit needs the count from before the edit.
    const int pos = old->m_nPos;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    // The group is opened only while the document records undo and has a stack. Otherwise it stays
    // null and the same edit runs without one.
    CWOpBigUndo* group =
        m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, description) : nullptr;
    // The selection covers exactly the field's one placeholder character, so DeleteSelection
    // removes the field and no neighbouring text.
    body->SetSelection(pos, pos + 1);
    body->SetCaret(pos);
    DeleteSelection();
    if (replacement) {
        // The replacement may have been built by a dialog, so its position and body are set here,
        // before release hands it to the body.
        replacement->m_nPos = pos;
        replacement->m_pBody = body;
        body->InsertField(replacement.release(), TRUE);
    } else {
        body->InsertText(pos, text, nullptr, TRUE);
        // The caret goes behind the inserted text: a text of 8 units put in at 10 leaves it at 18,
        // and an empty text leaves it at 10.
        body->SetCaret(pos + int(text.size()));
    }
    // Drops the one-character selection made for the deletion, leaving an empty selection at the
    // caret.
    body->SetSelection(body->caretPos, body->caretPos);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    // AfterEdit runs while the layout lock taken above is still held. LockLayout(1) then ends the
    // pair, and the caret is updated last. Nothing returns between the two lock calls, so they
    // stay balanced.
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnEditDateTimeField()
{
    auto* field = static_cast<GDateTime*>(FieldAtCaret(GField::DateTime));
    if (!field)
        return;
    CWDateTimeDlg dialog(*field);
    if (dialog.DoModal() != IDOK)
        return;
    // Ownership of the edited field passes from the dialog to this function, which can then hand
    // it on to the text or let it go.
    std::unique_ptr<GDateTime> edited = dialog.TakeField();
    if (!edited)
        return;
    if (dialog.m_bAsField) {
        // The same date and time formats (where shown) and the same code leave the field alone;
        // a custom format changes the code only.
        const bool sameCode = edited->m_strSwitches == field->m_strSwitches && edited->m_strPicture == field->m_strPicture;
        // A style counts only when its part is shown. Two fields that both hide the date are the
        // same even if their date styles are 2 and 5.
        const bool sameDate = edited->m_bDate == field->m_bDate && (!edited->m_bDate || edited->m_nDateStyle == field->m_nDateStyle);
        const bool sameTime = edited->m_bTime == field->m_bTime && (!edited->m_bTime || edited->m_nTimeStyle == field->m_nTimeStyle);
        if (sameCode && sameDate && sameTime)
            return;
    }
    // The new field is updated before it is used, because the text branch below reads its content
    // at once through GetText.
    edited->Update();
    if (dialog.m_bAsField) {
        ReplaceFieldAtCaret(IdsEditDateTime, field, std::move(edited), {});
    } else {
        // Turning the field into plain text skips the comparison above: it is a change even when
        // every format stayed the same. The edited field only supplies the text and is freed on
        // return.
        const std::u16string text = edited->GetText(0);
        ReplaceFieldAtCaret(IdsEditDateTime, field, nullptr, text);
    }
}

void CWView::OnEditPageNumField()
{
    auto* field = static_cast<GPageNum*>(FieldAtCaret(GField::PageNum));
    if (!field)
        return;
    CWPageNumDlg dialog(*field, this);
    if (dialog.DoModal() != IDOK)
        return;
    std::unique_ptr<GPageNum> edited = dialog.TakeField();
    // The style is the one property compared here, so an unchanged style ends the edit without an
    // undo step.
    if (!edited || edited->m_nStyle == field->m_nStyle)
        return;
    ReplaceFieldAtCaret(IdsEditPageNumber, field, std::move(edited), {});
}

void CWView::OnEditCaption()
{
    auto* caption = static_cast<GCaption*>(FieldAtCaret(GField::Caption));
    CTextBody* body = GetCaretBody();
    if (!caption || !body)
        return;
    CWDlgCaption dialog;
    dialog.m_pBody = body;
    dialog.m_strLabel = caption->m_strLabel;
    dialog.m_nType = caption->m_nNumStyle;
    // A nonzero m_nFixedNumber means a number set by hand, and zero means automatic numbering. A
    // caption fixed at 5 opens with numbering 1 and start 5, an automatic one with numbering 0 and
    // start 1.
    dialog.m_nNumbering = caption->m_nFixedNumber != 0 ? 1 : 0;
    dialog.m_nStart = caption->m_nFixedNumber != 0 ? caption->m_nFixedNumber : 1;
    // This is a reference to the option itself, not a copy. The assignment after the dialog
    // therefore changes the setting for the program, outside the undo group.
    BOOL& automatic = CWOptions::Get().m_bAutoCaption;
    dialog.m_bAutoCaption = automatic ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return;
    const bool fixed = dialog.m_nNumbering == 1;
    // The start number is compared only for a fixed caption, since it has no effect on an
    // automatic one. A change of the automatic caption option alone also counts as a change and
    // replaces the field.
    const bool same = fixed == (caption->m_nFixedNumber != 0) && (!fixed || dialog.m_nStart == caption->m_nFixedNumber) &&
                      dialog.m_strLabel == caption->m_strLabel && (dialog.m_bAutoCaption != 0) == (automatic != 0) &&
                      dialog.m_nType == caption->m_nNumStyle;
    if (same)
        return;
    automatic = dialog.m_bAutoCaption ? TRUE : FALSE;
    auto edited = std::make_unique<GCaption>(caption->m_nPos, nullptr, body, dialog.m_nType);
    edited->m_nFixedNumber = fixed ? dialog.m_nStart : 0;
    edited->m_strLabel = dialog.m_strLabel;
    // The label and number must be in place before Update, which runs on the finished caption
    // ahead of its insertion.
    edited->Update();
    ReplaceFieldAtCaret(IdsEditCaption, caption, std::move(edited), {});
}

void CWView::EditIndexEntry()
{
    auto* entry = static_cast<GFieldIndexEntry*>(FieldAtCaret(GField::IndexEntry));
    CTextBody* body = GetCaretBody();
    if (!entry || !body)
        return;
    CWIndexEntryDlg dialog(entry->m_strText, entry->m_bHidden ? TRUE : FALSE, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Both flags are brought to TRUE or FALSE before they are compared, so two different nonzero
    // values do not look like a change.
    const BOOL hidden = dialog.m_bHidden ? TRUE : FALSE;
    if (dialog.m_strEntry == entry->m_strText && hidden == (entry->m_bHidden ? TRUE : FALSE))
        return;
    ReplaceFieldAtCaret(IdsEditIndexEntry, entry,
                        std::make_unique<GFieldIndexEntry>(entry->m_nPos, body, dialog.m_strEntry, hidden), {});
}

// Unlike the other field edits, this one changes the note where it stands instead of replacing it,
// so the GFootNote object stays the same. It therefore repeats the lock, group and AfterEdit order
// of ReplaceFieldAtCaret itself.
void CWView::OnEditFootnote()
{
    auto* note = static_cast<GFootNote*>(FieldAtCaret(GField::FootNote));
    CTextBody* body = GetCaretBody();
    if (!note || !body || !m_pDoc)
        return;
    CWFootnoteDlg dialog(note->m_strMark, this);
    // A negative number style is shown in the dialog as kind 0.
    dialog.m_nKind = std::max(note->m_nNumStyle, 0);
    // The dialog's choices are 0 for continuous numbering, 1 for a restart on each page and 2 for
    // a fixed number. A fixed number wins when the note also has the restart flag.
    dialog.m_nNumbering = note->m_nFixedNumber != 0 ? 2 : (note->m_bRestartEachPage ? 1 : 0);
    if (dialog.DoModal() != IDOK)
        return;
    const int pos = note->m_nPos;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    // The note's numbering values are not recorded steps: the group holds the layout's steps.
    CWOpBigUndo* group =
        m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsEditFootnote) : nullptr;
    note->m_bRestartEachPage = dialog.m_nNumbering == 1 ? 1 : 0;
    note->m_nNumStyle = dialog.m_nKind;
    if (dialog.m_nNumbering == 2)
        note->m_nFixedNumber = dialog.m_nStart;
    note->PlaceOnPage(-1, TRUE, TRUE);
    // All footnotes of this body are updated, not just the edited one, because a change to one
    // note's numbering can alter the numbers of others.
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::FootNote)
            body->fields[i]->Update();
    body->MarkAllForLayout();
    // The caret ends up behind the note's placeholder character, with an empty selection.
    body->SetSelection(pos + 1, pos + 1);
    body->SetCaret(pos + 1);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnFrameUnlink()
{
    CFrame* frame = GetMenuFrame();
    // The menu's frame is used once: the member is cleared before the checks, so a return below
    // leaves no old pointer for the next command.
    m_pMenuFrame = nullptr;
    CTextBody* body = frame ? frame->contentBody : nullptr;
    // Only a frame's own text that runs through at least two frames can be unlinked, since a
    // single frame has no chain to break.
    if (!m_pDoc || !body || body->kind != CTextBody::FrameBody || body->GetChainFrameCount() < 2)
        return;
    const int pages = GetPageCount();
    // The caret leaves the chain's text, which the frame may take with it.
    if (frame->anchorBody)
        SetActiveTextBody(frame->anchorBody);
    m_pDoc->RecordFrameUnlink(frame);
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnEditPageFX()
{
    auto* effect = static_cast<GPageFX*>(FieldAtCaret(GField::PageFX));
    CTextBody* body = GetCaretBody();
    if (!effect || !body)
        return;
    // The sheet works on a copy, so that the edit is one undo step that brings the old effect
    // back.
    auto edited = std::make_unique<GPageFX>(*effect, body);
    // Both records are taken from the copy, before and after the sheet, so they come from the same
    // object and differ only by what the sheet did.
    const std::vector<BYTE> before = EffectRecord(edited->m_fx);
    if (ShowPageFXProperyDlg(edited->m_fx, PAGEFX_TEMPLATES) != IDOK)
        return;
    const std::vector<BYTE> after = EffectRecord(edited->m_fx);
    // An empty first record means the effect could not be written. The comparison then proves
    // nothing, and the edit is treated as a change.
    if (!before.empty() && before == after)
        return;
    edited->m_fx.m_bRegenerate = 1;
    ReplaceFieldAtCaret(IdsEditPageEffect, effect, std::move(edited), {});
}

void CWView::OnUpdateEditPageFX(CCmdUI* pCmdUI) { pCmdUI->Enable(FieldAtCaret(GField::PageFX) != nullptr); }

// The effect is built before the sheet opens, and the document is touched only after OK. On cancel
// the unique_ptr frees the effect and the text stays as it was.
void CWView::OnInsertPageFX()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    auto effect = std::make_unique<GPageFX>(body->caretPos, body);
    if (ShowPageFXProperyDlg(effect->m_fx, PAGEFX_TEMPLATES) != IDOK)
        return;
    effect->m_fx.m_bRegenerate = 1;
    // The image is made when the effect is first drawn: its size comes from the effect's
    // rectangle at screen resolution meanwhile.
    const CRect& image = effect->m_fx.m_rcLast;
    // One inch is 96 pixels at screen resolution and 254 tenths of a millimetre. A width of 192
    // pixels gives 508, or 50.8 mm; 100 pixels give 265 after rounding.
    effect->SetSize(MulDiv(image.Width(), 254, 96), MulDiv(image.Height(), 254, 96));
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group =
        m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsInsertPageEffect) : nullptr;
    // The caret is read again after the modal sheet, and the field's position is set to match the
    // place of insertion.
    const int pos = body->caretPos;
    effect->m_nPos = pos;
    // From here the body owns the effect and the local pointer is null.
    body->InsertField(effect.release(), TRUE);
    body->SetCaret(pos + 1);
    body->SetSelection(pos + 1, pos + 1);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
}

// Tries the kinds in turn: a picture has its own editor, while OLE objects and cells are opened
// through their item. Every cast accepts null, so a caret beside no object falls through to the
// return.
void CWView::OnEditObject()
{
    CTextBody* body = GetCaretBody();
    if (auto* picture = dynamic_cast<GImage*>(FieldAtCaret(GField::Image))) {
        picture->Edit(this);
        return;
    }
    auto* object = dynamic_cast<GOle*>(FieldAtCaret(GField::Ole));
    if (!object)
        object = dynamic_cast<GOle*>(FieldAtCaret(GField::Cell));
    CQVOleRectItem* item = object ? object->GetItem() : nullptr;
    if (!body || !m_pDoc || !item)
        return;
    // Making this object current first also closes a different item that is still active in this
    // view, before the new one is activated.
    SetCurrentOleItem(object);
    if (auto* field = dynamic_cast<CQVFieldItem*>(item)) {
        // The field shows its formula while it is edited: it takes the formula's size.
        GFontStyle format = body->GetFontStyleAt(object->m_nPos);
        CFont* font = format.GetDisplayFont();
        const CString formula = field->GetFormulaText();
        HDC dc = CTextBody::GetMeasureDC(FALSE);
        SIZE extent{0, 0};
        if (dc) {
            // The text is measured in the object's own font, or in the default GUI font when there
            // is none. The previous object is selected back afterwards, so the measuring context
            // does not keep this font.
            HGDIOBJ old = SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle()
                                                                         : GetStockObject(DEFAULT_GUI_FONT));
            GetTextExtentPoint32W(dc, formula.GetString(), formula.GetLength(), &extent);
            SelectObject(dc, old);
        }
        // An extent of 300 by 40 gives a field of 345 by 85. Without a device context the extent
        // stays zero and the field becomes 45 by 45.
        field->SetSize(CSize(extent.cx + FieldEditMargin, extent.cy + FieldEditMargin));
        field->SetCFont(font, TRUE);
    }
    const UINT state = item->GetItemState();
    // Outside design mode a control that is not active yet is activated in place. Other items, and
    // controls in design mode or already active, take the verb path below.
    if (!m_pDoc->GetDesignMode() && item->IsControl() && state != COleClientItem::activeState &&
        state != COleClientItem::activeUIState) {
        item->DoVerb(OLEIVERB_UIACTIVATE, this);
    } else {
        m_pDoc->BeginWaitCursor();
        // GetKeyState is negative while the key is down: Ctrl opens the object in its own window,
        // otherwise its primary verb runs.
        item->DoVerb(GetKeyState(VK_CONTROL) < 0 ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, this);
        m_pDoc->EndWaitCursor();
    }
    InvalidateView();
}
