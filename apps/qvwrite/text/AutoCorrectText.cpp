// Text rewrites while typing: autocorrect entries replacing the text before the caret, and
// addresses becoming link fields.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "platform/mfcui/WinApp.h"
#include "platform/richedit/public/RichEdit.h"

#include <algorithm>

namespace {

// While set, this list is used in place of the application's own. It is not owned here, so whoever
// sets it must reset it to null before freeing it.
CQVAutoCorrArr* g_testList = nullptr;

CQVAutoCorrArr* AutoCorrectList()
{
    if (g_testList)
        return g_testList;
    // No application object, or one of another class, gives no list, and AutoCorrectBefore then
    // leaves the text alone.
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app ? app->GetAutoCorrArr() : nullptr;
}

// One undo step for a rewrite of several edits; closed on every way out.
class RewriteStep {
public:
    // Without undo recording the group stays null and the edits still run, just ungrouped.
    explicit RewriteStep(CTextBody& body)
        : m_group(body.document && body.document->recordUndo == 1 && body.document->undoStack ? CWOpBigUndo::Open(body.document, 14856u) : nullptr)
    {
    }
    ~RewriteStep()
    {
        if (m_group)
            m_group->Close();
    }
    // A copy would close the same group a second time.
    RewriteStep(const RewriteStep&) = delete;
    RewriteStep& operator=(const RewriteStep&) = delete;

private:
    CWOpBigUndo* m_group;
};

} // namespace

void CTextBody::SetAutoCorrectListForTesting(CQVAutoCorrArr* list) { g_testList = list; }

// Looks back from position a, one word further each round, until the text up to a is an entry of
// the list. The shortest match wins.
void CTextBody::AutoCorrectBefore(int a)
{
    CQVAutoCorrArr* list = AutoCorrectList();
    if (!list || a <= 0 || a > GetTextLength())
        return;
    const int limit = std::min(a, list->GetLongestStrReplaceLen());
    int s = 0, e = 0;
    GetWordBounds(a - 1, s, e);
    int found = -1;
    // With a = 10 and words starting at 7 and 4, the texts tried are [7, 10) and then [4, 10). The
    // search ends at the start of the text or once the stretch is longer than the longest entry.
    for (int len = a - s; len <= limit; len = a - s) {
        const std::u16string typed = GetTextRange(s, a);
        found = list->IndexOf(CString(typed.c_str(), int(typed.size())));
        if (found >= 0 || s < 1)
            break;
        // The word before, so that texts of several words are found too.
        GetWordBounds(s - 1, s, e);
    }
    if (found < 0)
        return;
    const CQVAutoCorrectItem* item = list->GetAutoCorrItemRef(found);
    // A match that is not meant for automatic replacement ends the work; no longer stretch is
    // tried after it.
    if (!item || !item->IsAutoReplace())
        return;
    const CString with = item->GetStrWith();
    const std::u16string_view r(with.GetString(), size_t(with.GetLength()));
    const int n = int(r.size());
    RewriteStep step(*this);
    // The replacement goes in ahead of the typed text, which moves up by n. With s = 4, a = 7 and
    // n = 5, the new text is [4, 9) and the old one, now [9, 12), is deleted last.
    InsertText(s, r, nullptr, FALSE);
    if (item->IsFormatted()) {
        const CRRngFrmtArr& runs = item->GetFormatArrayRef();
        for (int i = 0; i < runs.GetCount(); ++i) {
            const RANGEFORMAT run = runs.GetFormat(i);
            // Ranges stored with the entry are cut to the replacement: with n = 5, a range 3 to 9
            // becomes 3 to 5, and a reversed one becomes empty and is skipped.
            const int from = std::clamp(int(run.m_range.cpMin), 0, n);
            const int to = std::clamp(int(run.m_range.cpMax), from, n);
            if (to > from)
                ApplyFontStyle(s + from, s + to, GFontStyle(run.m_format));
        }
    }
    DeleteRange(s + n, a + n, FALSE);
    // One past the replacement, so the caret also passes the character that stood at a.
    SetCaret(std::min(s + n + 1, GetTextLength()));
}

// Stores the text of [start, end) and its formats, with ranges counted from start, as
// AutoCorrectBefore reads them back. An empty range returns 0 and leaves the item untouched.
int CTextBody::FillAutoCorrectItem(CQVAutoCorrectItem& item, int start, int end) const
{
    start = std::clamp(start, 0, GetTextLength());
    end = std::clamp(end, start, GetTextLength());
    if (end <= start)
        return 0;
    const std::u16string text = GetTextRange(start, end);
    item.SetStrWith(CString(text.c_str(), int(text.size())));
    const int length = end - start;
    // Taken at end - 1, so that a run beginning exactly at end adds no format.
    const int last = FindCharRunAt(end - 1);
    for (int run = FindCharRunAt(start); run <= last && run < charRuns.GetCount(); ++run) {
        CHARFORMATW format{};
        format.cbSize = sizeof(format);
        ResolveFontStyle(charRuns[run].style, charRuns[run].named).ToCharFormat(format);
        // The first run may begin before start. With start 10, end 20 and runs at 5, 14 and 30,
        // the ranges stored are 0 to 4 and 4 to 10.
        const int from = std::max(int(charRuns[run].start) - start, 0);
        const int to = run < last && run + 1 < charRuns.GetCount() ? int(charRuns[run + 1].start) - start : length;
        CHARRANGE range{from, std::min(to, length)};
        item.AddFormat(range, format);
    }
    return 1;
}

void CTextBody::MakeHyperlinkAt(int a)
{
    if (!CWOptions::Get().m_bAutoURLRecognition || !document || a < 0 || a >= GetTextLength())
        return;
    const int oldCaret = caretPos;
    // Only a caret directly after the character at a follows the rewrite.
    const bool caretAfter = caretPos == a + 1;
    int s = 0, e = 0;
    GetNonSpaceBounds(a, s, e);
    if (e <= s)
        return;
    const std::u16string word = GetTextRange(s, e);
    if (!IsHyperlinkText(word))
        return;
    std::u16string target, lowered = word;
    if (!MakeHyperlinkAddress(int(word.size()) + 16, target, lowered))
        return;
    // Opened only once the word is known to be a link, so ordinary words open no undo step.
    RewriteStep step(*this);
    // The link goes in before the word is taken out, so that a document that cannot make field
    // items keeps the word.
    if (!hyperlinkcell::Insert(*this, s, target, word))
        return;
    // The field takes one position at s, so the word now lies one further on.
    DeleteRange(s + 1, e + 1, FALSE);
    // The caret keeps its distance from the word's end: with s = 10, e = 20 and the caret at 20,
    // it lands at 11, right after the field.
    if (caretAfter)
        SetCaret(s + 1 + (oldCaret - e));
}
