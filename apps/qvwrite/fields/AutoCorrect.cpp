/*
 * Finds the word that ended just before the delimiter at the caret and repairs its capitals in the
 * body's text. AutoFormatAsYouType turns option bits into a fixed sequence of corrections, and
 * each one locates the word again, so a later one works on what an earlier one wrote. Replacements
 * of equal length go through Rewrite; a paragraph's first letter is deleted and inserted instead,
 * as one undo group. The caret must already stand behind the delimiter.
 */
#include "apps/qvwrite/fields/AutoCorrect.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/TextOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <cwctype>

namespace {

bool IsWordChar(const CTextBody* body, int pos)
{
    // The last three positions of the text are shut out along with those outside it, so callers
    // can probe first - 1 or w + 2 without a range check.
    return pos >= 0 && pos < body->GetTextLength() - 3 && IsCharAlphaNumericW(body->GetCharAt(pos));
}

bool IsUpper(char16_t c) { return std::iswupper(wint_t(c)) != 0; }
bool IsLower(char16_t c) { return std::iswlower(wint_t(c)) != 0; }
char16_t Upper(char16_t c) { return char16_t(std::towupper(wint_t(c))); }
char16_t Lower(char16_t c) { return char16_t(std::towlower(wint_t(c))); }

bool Recording(const CTextBody* body)
{
    const CWDocument* doc = body->document;
    return doc && doc->recordUndo == 1 && doc->undoStack;
}

// Takes over op: the undo stack has it once Push accepts it, otherwise it is deleted here.
void Record(CTextBody* body, CWOperationItem* op)
{
    CWDocument* doc = body->document;
    if (!doc || !doc->undoStack || !doc->undoStack->Push(op))
        delete op;
}

// The word that ends before the delimiter just typed: [first, last], or false.
bool FinishedWord(const CTextBody* body, int& first, int& last)
{
    // After "the " typed at the text start the caret is 4, the delimiter is at 3 and the last
    // letter at 2.
    last = body->caretPos - 2;
    if (!IsWordChar(body, last))
        return false;
    first = last;
    while (first > 0 && IsWordChar(body, first - 1))
        --first;
    return true;
}

// Replaces characters in place with an autocorrect step for undo.
void Rewrite(CTextBody* body, int pos, const std::u16string& now)
{
    // Must be read before the loop overwrites these characters, because the undo step needs them.
    const std::u16string before = body->GetTextRange(pos, pos + int(now.size()));
    if (Recording(body))
        Record(body, new CWAutocorrectText(body, pos, now, before));
    for (size_t i = 0; i < now.size(); ++i)
        body->text[pos + int(i)] = now[i];
    body->ReformatParagraphAt(pos);
}

} // namespace

BOOL IsParagraphStartBefore(int pos, CTextBody* body)
{
    for (; pos >= 0; --pos) {
        const char16_t c = body->GetCharAt(pos);
        if (c == 13)
            return TRUE;
        if (c != u' ' && c != u'\t')
            return FALSE;
    }
    return TRUE;
}

BOOL IsAfterSentenceEnd(int pos, CTextBody* body)
{
    if (pos <= 2 || pos >= body->GetTextLength())
        return FALSE;
    const char16_t end = body->GetCharAt(pos - 1);
    // Two word characters are needed before the mark, so the space after "e.g." does not count:
    // position pos - 3 holds a full stop.
    return body->GetCharAt(pos) == u' ' && (end == u'!' || end == u'.' || end == u'?') && IsWordChar(body, pos - 2) &&
           IsWordChar(body, pos - 3);
}

BOOL IsUpperRun(int first, int last, CTextBody* body)
{
    if (first > last)
        return FALSE;
    for (int i = first; i <= last; ++i)
        if (!IsUpper(body->GetCharAt(i)))
            return FALSE;
    return TRUE;
}

void CapitalizeFirstLetter(CTextBody* body)
{
    int w = 0, last = 0;
    if (!FinishedWord(body, w, last))
        return;
    const char16_t c = body->GetCharAt(w);
    if (IsParagraphStartBefore(w - 1, body) && IsLower(c)) {
        // Without undo (or a document) this correction does not happen.
        if (!Recording(body))
            return;
        const int caret = body->caretPos;
        CWOpBigUndo* group = CWOpBigUndo::Open(body->document, 14757u);
        body->DeleteRange(w, w + 1, TRUE);
        body->InsertText(w, std::u16string(1, Upper(c)), nullptr, TRUE);
        body->SetCaret(caret);
        if (group)
            group->Close();
        return;
    }
    // Unlike the paragraph case above, this one is carried out even when no undo is recorded.
    if (IsAfterSentenceEnd(w - 1, body) && !IsUpper(c))
        Rewrite(body, w, std::u16string(1, Upper(c)));
}

void CorrectTwoInitialCaps(CTextBody* body)
{
    int w = 0, last = 0;
    if (!FinishedWord(body, w, last))
        return;
    // "THe" becomes "The". "USA" fails on its third letter, and "OK" stays because the delimiter
    // follows its second.
    if (IsUpper(body->GetCharAt(w)) && IsUpper(body->GetCharAt(w + 1)) && IsWordChar(body, w + 2) &&
        IsLower(body->GetCharAt(w + 2)))
        Rewrite(body, w + 1, std::u16string(1, Lower(body->GetCharAt(w + 1))));
}

void CorrectCapsLock(CTextBody* body)
{
    if (!(GetKeyState(VK_CAPITAL) & 1))
        return;
    int w = 0, last = 0;
    if (!FinishedWord(body, w, last))
        return;
    // Only a word typed the wrong way round shows that Caps Lock is on by accident: a word in
    // capitals is what Caps Lock is for, and it stays on.
    if (!IsLower(body->GetCharAt(w)) || !IsUpperRun(w + 1, last, body))
        return;
    // "hELLO" becomes "Hello". A one-letter word does not get here, since the run behind its first
    // letter is empty.
    std::u16string now = body->GetTextRange(w, last + 1);
    now[0] = Upper(now[0]);
    for (size_t i = 1; i < now.size(); ++i)
        now[i] = Lower(now[i]);
    Rewrite(body, w, now);
    // Press and release together make one keystroke, which toggles Caps Lock off.
    keybd_event(VK_CAPITAL, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_CAPITAL, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

void AutoFormatAsYouType(CTextBody* body, int options)
{
    if (!body)
        return;
    if (options & 1)
        CorrectTwoInitialCaps(body);
    if (options & 4)
        CorrectCapsLock(body);
    if (body->kind == CTextBody::CellBody ? (options & 8) : (options & 2))
        CapitalizeFirstLetter(body);
}
