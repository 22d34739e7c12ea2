#include "apps/qvwrite/view/GotoOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include <algorithm>
#include <climits>

namespace {

// Moves the caret to an object's position and selects its character.
void SelectObjectAt(CTextBody* body, CWView* view, int pos, bool select)
{
    CWDocument* doc = body->document;
    view->MoveCaretTo(body, pos);
    view->ScrollCaretIntoView(TRUE);
    if (select) {
        doc->LockLayout(0);
        const INT recording = doc->recordUndo;
        doc->recordUndo = 0;
        body->SetSelection(pos, pos + 1);
        body->caretPos = pos;
        doc->recordUndo = recording;
        doc->LockLayout(1);
        view->InvalidateView();
    }
    view->UpdateCaret(FALSE);
}

// The index of the object gone to; when the walk runs off an end, -1 (before the first) or
// the object count, and nothing moves.
int GoToObject(bool absolute, int n, CTextBody* body, CWView* view, bool ole)
{
    if (n == 0 || !body || !view)
        return 0;
    auto counted = [&](int i) {
        const GField* f = body->fields[i];
        return f && ((f->m_nKind == GField::Ole) == ole);
    };
    const int count = body->fields.GetCount();
    // The start index: before the first object, or the first counted one not before the
    // caret (the one after it when it sits at the caret and the walk goes forward).
    int start = 0;
    if (!absolute) {
        start = count;
        for (int i = 0; i < count; ++i)
            if (counted(i) && body->fields[i]->m_nPos >= body->caretPos) {
                start = i;
                break;
            }
        if (start < count && body->fields[start]->m_nPos == body->caretPos && n > 0)
            ++start;
    }
    int found = -1;
    if (n > 0) {
        int seen = 0;
        for (int i = start; i < count; ++i)
            if (counted(i) && ++seen == n) {
                found = i;
                break;
            }
    } else {
        int seen = 0;
        for (int i = start - 1; i >= 0; --i)
            if (counted(i) && ++seen == -n) {
                found = i;
                break;
            }
    }
    if (found < 0)
        return n > 0 ? count : -1;
    SelectObjectAt(body, view, body->fields[found]->m_nPos, !ole);
    return found;
}

} // namespace

void GoToPage(bool absolute, int n, CTextBody*, CWView* view)
{
    if (n == 0 || !view || !view->GetWDocument())
        return;
    CWDocument* doc = view->GetWDocument();
    CTextBody* main = doc->GetMainBody();
    // Pages are the main text's, whatever body holds the caret.
    const int current = std::max(main->FindFrameIndexAt(main->caretPos), 0);
    long long c = absolute ? static_cast<long long>(n) - 1 : current + static_cast<long long>(n);
    c = std::clamp<long long>(c, 0, std::max(view->GetPageCount() - 1, 0));
    int first = 0, end = 0;
    if (!main->GetFrameLines(int(c), first, end))
        return;
    // The page's first line; an empty first block gives way to the next line.
    int pos = main->lines[first].start;
    if (first + 1 < end && main->lines[first + 1].start == pos)
        pos = main->lines[first + 1].start;
    if (doc->activeBody != main) {
        doc->activeBody = main;
        view->InvalidateView();
    }
    view->MoveCaretTo(main, pos);
    view->ScrollCaretIntoView(TRUE);
    view->UpdateCaret(FALSE);
}

void GoToInlineObject(bool absolute, int n, CTextBody* body, CWView* view) { CWView::GotoObject(absolute, n, body, view); }

int CWView::GotoObject(bool fromStart, int count, CTextBody* body, CWView* view)
{
    const int reached = GoToObject(fromStart, count, body, view, false);
    if (count == 0 || !body || !view || reached < 0 || reached >= body->fields.GetCount())
        return reached;
    // The object character is the selection now: no other object stays selected, and an
    // object active in place closes (saved when modified).
    view->SetCurrentOleItem(nullptr);
    view->SelectGraphic(nullptr);
    view->SelectPageEffect(nullptr);
    view->SelectPicture(nullptr);
    view->UpdateCaret(FALSE);
    return reached;
}

void GoToOleObject(bool absolute, int n, CTextBody* body, CWView* view)
{
    const int reached = GoToObject(absolute, n, body, view, true);
    // The object reached is the view's current object, as a click on it makes it.
    if (n != 0 && body && view && reached >= 0 && reached < body->fields.GetCount()) {
        view->SetCurrentOleItem(body->fields[reached]);
        view->UpdateCaret(FALSE);
    }
}

bool ParseGotoNumber(std::u16string_view text, bool& relative, int& n)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    text.remove_prefix(i);
    if (text.empty())
        return false;
    relative = text[0] == u'+' || text[0] == u'-';
    const bool negative = text[0] == u'-';
    size_t k = relative ? 1 : 0;
    if (k >= text.size())
        return false;
    long long value = 0;
    for (; k < text.size(); ++k) {
        if (text[k] < u'0' || text[k] > u'9')
            return false;
        value = value * 10 + (text[k] - u'0');
        if (value > INT_MAX)
            return false;
    }
    n = int(negative ? -value : value);
    return n != 0;
}
