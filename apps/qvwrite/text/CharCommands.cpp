/*
 * Carries out character commands on the selection or, failing one, at the caret: changing case,
 * stepping the font size, and setting superscript or subscript. Case and size commands widen an
 * empty selection to the word at the caret, while the script commands stay at the caret itself.
 * Case changes rewrite letters in place through a converter passed to ChangeCase; the others work
 * out a size or format and leave the character runs to SetFontSize or ApplyFontStyle.
 */
#include "apps/qvwrite/text/CharCommands.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FormatOps.h"
#include "apps/qvwrite/undo/TextOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "support/qvshare/ui/EnumFont.h"

#include <algorithm>
#include <cwctype>

namespace {

bool IsWhite(char16_t c) { return (c >= 9 && c <= 13) || c == 32; }
bool IsSentenceEnd(char16_t c) { return c == 1 || c == u'.' || c == u'?' || c == u'!' || c == 13; }

constexpr char16_t kTitleSeparators[] = {1,   32,  9,   10,  45,  59,  44,  58,  43,   62,   60,   32,   46,   63,
                                         33,  92,  47,  124, 126, 61,  123, 125, 40,   41,   91,   93,   96,   64,
                                         35,  36,  37,  94,  38,  42,  8220, 8216, 171, 8217, 8221, 8218, 8222, 13};

char16_t Up(char16_t c) { return char16_t(std::towupper(wint_t(c))); }
char16_t Down(char16_t c) { return char16_t(std::towlower(wint_t(c))); }
bool Letter(char16_t c) { return std::iswalpha(wint_t(c)); }

// Takes ownership of op: it is deleted here when there is no document or stack, or when Push
// returns false, so a caller must not touch it afterwards.
void Record(CWDocument* doc, CWOperationItem* op)
{
    if (!doc || !doc->undoStack || !doc->undoStack->Push(op))
        delete op;
}

} // namespace

bool IsSentenceStart(int pos, const char16_t* text)
{
    if (pos <= 0)
        return true;
    int i = pos - 1;
    // For "Hi. you" and pos 4, the space at 3 is skipped and the full stop at 2 makes the y a
    // sentence start.
    while (i >= 0 && IsWhite(text[i]))
        --i;
    return i >= 0 && IsSentenceEnd(text[i]);
}

void ToSentenceCase(char16_t* text, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        if (!Letter(text[i]))
            continue;
        const bool start = IsSentenceStart(i, text);
        if (start && std::iswlower(wint_t(text[i])))
            text[i] = Up(text[i]);
        else if (!start && std::iswupper(wint_t(text[i])))
            text[i] = Down(text[i]);
    }
}

void ToLowerCase(char16_t* text, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (Letter(text[i]))
            text[i] = Down(text[i]);
}

void ToUpperCase(char16_t* text, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (Letter(text[i]))
            text[i] = Up(text[i]);
}

// Looks at text[i - 1] even when i is first, so text must be the whole buffer and not a slice.
// Digits and the straight apostrophe are not separators: "3RD" becomes "3rd" and "DON'T" becomes
// "Don't".
void ToTitleCase(char16_t* text, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        if (!Letter(text[i]))
            continue;
        const bool wordStart =
            i == 0 || std::find(std::begin(kTitleSeparators), std::end(kTitleSeparators), text[i - 1]) != std::end(kTitleSeparators);
        text[i] = wordStart ? Up(text[i]) : Down(text[i]);
    }
}

void ToggleCase(char16_t* text, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (Letter(text[i]))
            text[i] = std::iswlower(wint_t(text[i])) ? Up(text[i]) : Down(text[i]);
}

void CTextBody::GetCommandRange(int& start, int& end) const
{
    start = std::min(selStart, selEnd);
    end = std::max(selStart, selEnd);
    if (start != end)
        return;
    // The word at the caret: letters and digits on both sides.
    start = end = caretPos;
    // With the caret at 5 in "one two" the range becomes 4..7. A caret touching no letter or digit
    // leaves start equal to end, which ChangeCase takes as nothing to do.
    while (start > 0 && std::iswalnum(wint_t(text[start - 1])))
        --start;
    while (end < GetTextLength() - 3 && std::iswalnum(wint_t(text[end])))
        ++end;
}

void CTextBody::ChangeCase(void (*convert)(char16_t*, int, int))
{
    int s = 0, e = 0;
    GetCommandRange(s, e);
    if (s >= e || !convert)
        return;
    const std::u16string old = GetTextRange(s, e);
    // The converters take an inclusive last index, hence e - 1. They replace letters one for one,
    // so s and e still bound the same text when it is read again for the undo item.
    convert(text.GetData(), s, e - 1);
    DropLineAdvances(FindLineAt(s), FindLineAt(e));
    const std::u16string now = GetTextRange(s, e);
    if (Recording())
        Record(document, new CWChangeCaseText(this, s, now, old));
    AddRedrawLines(FindLineAt(e) + 1, FindLineAt(s));
    UpdateLayout(TRUE);
}

void CTextBody::GrowShrinkFont(BOOL grow)
{
    int s = 0, e = 0;
    GetCommandRange(s, e);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle f;
    GetRangeFontStyle(s, e, style, named, f);
    const CUIntArray& sizes = CXEnumFont::GetTrueTypeFontSizes();
    if ((!grow && f.m_nSize <= 5) || sizes.GetSize() == 0)
        return;
    // Recorded here because SetFontSize pushes no undo item of its own.
    if (Recording())
        Record(document, new CWOpSetFontStyle(this, s, e, &f));
    const int n = int(sizes.GetSize());
    const int p = int(f.m_nSize * 72.0 / 254.0 + 0.5);
    int size = grow ? f.m_nSize + 3 : f.m_nSize - 3;
    // The bounds leave out the last entry when growing and the first when shrinking, so the
    // neighbour read below exists. Size 42 rounds to 12 points; if the table has 14 after 12,
    // growing gives 14 * 254 / 72 = 49. A size that matches no entry keeps the step of 3 units.
    for (int i = grow ? 0 : 1; i <= (grow ? n - 2 : n - 1); ++i)
        if (int(sizes[i]) == p) {
            size = int(sizes[grow ? i + 1 : i - 1] * 254 / 72);
            break;
        }
    SetFontSize(s, e, size);
}

namespace {

int ScriptState(const CTextBody& b, WORD bit)
{
    const int s = std::min(b.selStart, b.selEnd), e = std::max(b.selStart, b.selEnd);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle f;
    // An empty range at the caret lets GetRangeFontStyle answer with the pending format when one
    // is active.
    b.GetRangeFontStyle(s == e ? b.caretPos : s, s == e ? b.caretPos : e, style, named, f);
    return f.GetEffect(bit) == 2 ? 2 : f.GetEffect(bit);
}

void SetScript(CTextBody& b, WORD on, WORD off, INT offset)
{
    const int s = std::min(b.selStart, b.selEnd), e = std::max(b.selStart, b.selEnd);
    const int start = s == e ? b.caretPos : s, end = s == e ? b.caretPos : e;
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle f;
    b.GetRangeFontStyle(start, end, style, named, f);
    f.DropFonts();
    f.m_wEffects = WORD((f.m_wEffects | on) & ~off);
    f.m_wEffectMask |= 0x30;
    f.m_nBaselineOffset = offset;
    // With an empty range and a pending format already active, ApplyFontStyle reads this same
    // value back, finds it held and returns early, so this assignment is what makes the change.
    b.pendingFormat = f;
    b.ApplyFontStyle(start, end, f);
}

} // namespace

int CTextBody::GetSuperscriptState() const { return ScriptState(*this, GFontStyle::Superscript); }
int CTextBody::GetSubscriptState() const { return ScriptState(*this, GFontStyle::Subscript); }
// Each of the two clears the other's bit, so they do not stay on together; the offset is negative
// for superscript and positive for subscript.
void CTextBody::SetSuperscript() { SetScript(*this, GFontStyle::Superscript, GFontStyle::Subscript, -19); }
void CTextBody::SetSubscript() { SetScript(*this, GFontStyle::Subscript, GFontStyle::Superscript, 6); }
void CTextBody::ClearScriptOffset() { SetScript(*this, 0, GFontStyle::Superscript | GFontStyle::Subscript, 0); }
