// List levels from the view: promote and demote the list labels of the selection's paragraphs,
// which Tab and Shift+Tab do right after a label.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr UINT IdsPromote = 14851, IdsDemote = 14715;

// The labels' levels before and after a change, by the labels' positions.
class ListLevelChange : public CWOperationItem {
public:
    ListLevelChange(CTextBody* body, UINT descriptionId) : m_body(body), m_descriptionId(descriptionId) {}
    int Undo() override { return Apply(true); }
    int Redo() override { return Apply(false); }
    CString GetDescription() override
    {
        CString s;
        s.LoadString(m_descriptionId);
        return s;
    }
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override
    {
        if (m_body == o)
            m_body = n;
    }

    struct Entry {
        int pos, before, after;
    };
    std::vector<Entry> m_entries;

    // Sets each label's level and renumbers from the first; 0 when a label is gone.
    int Apply(bool undo)
    {
        GList* first = nullptr;
        for (const Entry& e : m_entries) {
            auto* label = static_cast<GList*>(m_body->GetListFieldAt(e.pos));
            if (!label)
                return 0;
            label->m_nLevel = undo ? e.before : e.after;
            if (!first)
                first = label;
        }
        if (first)
            first->Renumber();
        if (!m_entries.empty())
            m_body->ReformatRange(m_entries.front().pos, m_entries.back().pos + 1, TRUE, FALSE, TRUE);
        return 1;
    }

private:
    CTextBody* m_body;
    UINT m_descriptionId;
};

} // namespace

void CWView::OnFormatPromote() { ChangeListLevel(-1); }
void CWView::OnFormatDemote() { ChangeListLevel(1); }

void CWView::ChangeListLevel(int step)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int a = std::min(body->selStart, body->selEnd), b = std::max(body->selStart, body->selEnd);
    int first = 0, last = 0;
    body->ParagraphsOf(a == b ? body->caretPos : a, a == b ? body->caretPos : b, first, last);
    auto change = std::make_unique<ListLevelChange>(body, step < 0 ? IdsPromote : IdsDemote);
    for (int para = first; para <= last && para < body->paragraphs.GetCount() - 1; ++para) {
        const int start = body->ParagraphStart(para);
        auto* label = static_cast<GList*>(body->GetListFieldAt(start));
        if (!label)
            continue;
        const int level = std::clamp<int>(label->m_nLevel + step, 1, GList::Levels);
        if (level != label->m_nLevel)
            change->m_entries.push_back({start, label->m_nLevel, level});
    }
    if (change->m_entries.empty())
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    change->Redo();
    m_pDoc->SetModifiedFlag(TRUE);
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack && m_pDoc->undoStack->Push(change.get()))
        change.release();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}
