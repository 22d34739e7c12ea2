/*
 * Replays the selection and character changes of a text body, using stored positions and text. An
 * operation holds a bare pointer to its body and absolute character positions, so it is valid only
 * when replayed in stack order, with the text in the state the operation left it. Insert and
 * delete are mirror images. A deletion also carries snapshots of formats, borders and shading,
 * which Undo lays over the text once it is back. Case changes and autocorrection write letters
 * straight into the text and then refresh the layout themselves.
 */
#include "apps/qvwrite/undo/TextOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FormatOps.h"

#include <algorithm>
#include <cwctype>

IMPLEMENT_DYNAMIC(CWOpSelect, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpUnSelect, CWOpSelect)
IMPLEMENT_DYNAMIC(CWOpReplaceText, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpInsertText, CWOperationItem)
IMPLEMENT_DYNAMIC(CWChangeCaseText, CWOpReplaceText)
IMPLEMENT_DYNAMIC(CWAutocorrectText, CWChangeCaseText)
IMPLEMENT_DYNAMIC(CWOpDeleteText, CWOperationItem)

namespace {

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

void Activate(CTextBody* body)
{
    if (body && body->document)
        body->document->activeBody = body;
}

} // namespace

CString DescribeTextOperation(UINT labelId, const std::u16string& text)
{
    CString out = Load(labelId);
    if (text.empty())
        return out;
    std::u16string excerpt = text.substr(0, 10);
    // Codes up to 13 cover tabs, line ends and the code 1 that stands for an inline object. Zero
    // is replaced as well, so the c_str() append below cannot stop early.
    for (char16_t& c : excerpt)
        if (c <= 13)
            c = u' ';
    if (text.size() >= 10)
        excerpt += u"...";
    out += u" - '";
    out += excerpt.c_str();
    out += u"'";
    return out;
}

int CWOpSelect::Undo()
{
    body->SetCaret(start);
    body->ClearSelection();
    return 1;
}

int CWOpSelect::Redo()
{
    body->SetCaret(start);
    body->SetSelection(start, end);
    return 1;
}

CString CWOpSelect::GetDescription() { return Load(14865); }
CString CWOpUnSelect::GetDescription() { return Load(14937); }

void CWOpSelect::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// Only the first character of newText is used, and an empty newText leaves the body's character
// alone. The caret ends behind the character here, and on it after Undo.
int CWOpReplaceText::Redo()
{
    if (!newText.empty())
        body->OverwriteChar(position, newText[0]);
    body->SetCaret(position + 1);
    return 1;
}

int CWOpReplaceText::Undo()
{
    body->SetCaret(position);
    if (!oldText.empty())
        body->OverwriteChar(position, oldText[0]);
    return 1;
}

CString CWOpReplaceText::GetDescription() { return Load(14856); }

void CWOpReplaceText::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

int CWOpInsertText::Undo()
{
    Activate(body);
    body->SetCaret(position);
    // The end is derived from the stored text: "abc" inserted at 4 is removed as 4 to 7, and Redo
    // leaves the caret at 7.
    body->DeleteRange(position, position + int(text.size()), TRUE);
    body->SetSelection(position, position);
    return 1;
}

int CWOpInsertText::Redo()
{
    Activate(body);
    body->InsertText(position, text, nullptr, TRUE);
    const int p = position + int(text.size());
    body->SetSelection(p, p);
    return 1;
}

CString CWOpInsertText::GetDescription() { return DescribeTextOperation(14757, text); }

void CWOpInsertText::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// The returned body is the key by which the stack joins neighbouring steps: equal keys replay as
// one run, null keeps this step apart.
CTextBody* CWOpInsertText::MergeBody(bool deleting) const
{
    if (deleting || text.find(u"\n\r\f") != std::u16string::npos)
        return nullptr;
    return body;
}

// A null body gives caret 0 and leaves the four snapshots null.
CWOpDeleteText::CWOpDeleteText(CTextBody* b, int s, int e, std::u16string t)
    : body(b), start(s), end(e), caret(b ? b->caretPos : 0), text(std::move(t))
{
    if (!b)
        return;
    fontOp = std::make_unique<CWOpSetFontStyle>(b, start, end, nullptr);
    paraOp = std::make_unique<CWOpSetParaStyle>(b, start, end, nullptr);
    borderOp = std::make_unique<CWOpSetBorder>(b, start, end, 0, nullptr, 0);
    shadeOp = std::make_unique<CWOpSetShade>(b, start, end, nullptr);
    // The borders are put back over the re-inserted text only.
    borderOp->start = std::max(borderOp->start, start);
    borderOp->end = std::min(borderOp->end, end);
    // Each saved group is cut to the deleted range as well: for a deletion of 10 to 20, a group
    // from 5 to 25 becomes 10 to 20.
    for (auto& w : borderOp->oldGroups) {
        w[0] = std::max(w[0], INT(start));
        w[1] = std::min(w[1], INT(end));
    }
}

// Defined here because the header only forward-declares the snapshot types, and unique_ptr needs
// them complete to delete them.
CWOpDeleteText::~CWOpDeleteText() = default;

int CWOpDeleteText::Undo()
{
    Activate(body);
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    body->SetSelection(start, start);
    // The text has to return before the snapshots are undone, since they address positions inside
    // it. The caret comes last, at its place before the deletion.
    body->InsertText(start, text, nullptr, TRUE);
    if (fontOp)
        fontOp->Undo();
    if (paraOp)
        paraOp->Undo();
    if (borderOp)
        borderOp->Undo();
    if (shadeOp)
        shadeOp->Undo();
    body->SetCaret(caret);
    if (doc)
        doc->LockLayout(1);
    return 1;
}

int CWOpDeleteText::Redo()
{
    Activate(body);
    body->DeleteRange(start, end, TRUE);
    // The stored caret belongs to the longer text, so it is limited to what remains after the
    // deletion.
    body->SetCaret(std::min(body->GetTextLength() - 3, caret));
    body->SetSelection(start, start);
    return 1;
}

CString CWOpDeleteText::GetDescription() { return DescribeTextOperation(14713, text); }

void CWOpDeleteText::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
    // The inner snapshots replay on the same body, so they follow it.
    for (CWOperationItem* inner : {static_cast<CWOperationItem*>(fontOp.get()), static_cast<CWOperationItem*>(paraOp.get()),
                                   static_cast<CWOperationItem*>(borderOp.get()), static_cast<CWOperationItem*>(shadeOp.get())})
        if (inner)
            inner->ReplaceTextBody(o, n);
}

CTextBody* CWOpDeleteText::MergeBody(bool deleting) const
{
    if (!deleting || text.find(u"\n\r\f") != std::u16string::npos)
        return nullptr;
    return body;
}

// Replaces characters one for one, so the text length and all positions stay as they are.
// Characters of letters that are not alphabetic are skipped: "a1b" at position 4 writes 4 and 6
// and leaves 5 alone. Indexes outside the text, or on its last character, are skipped too.
void CWChangeCaseText::WriteLetters(const std::u16string& letters)
{
    for (size_t i = 0; i < letters.size(); ++i) {
        const int at = position + int(i);
        if (std::iswalpha(wint_t(letters[i])) && at >= 0 && at < body->GetTextLength() - 1)
            body->text[at] = letters[i];
    }
    // The letters were stored without an editing primitive, so the layout has to be invalidated
    // and rebuilt here.
    body->MarkAllForLayout();
    body->UpdateLayout(FALSE);
}

int CWChangeCaseText::Undo()
{
    body->SetCaret(position);
    WriteLetters(oldText);
    return 1;
}

int CWChangeCaseText::Redo()
{
    body->SetCaret(position);
    WriteLetters(newText);
    return 1;
}

// Unlike a case change, this leaves the caret where it is.
int CWAutocorrectText::Undo()
{
    WriteLetters(oldText);
    return 1;
}

int CWAutocorrectText::Redo()
{
    WriteLetters(newText);
    return 1;
}
