// Mail merge into a new document: the template's main text once per record of its data source,
// each record after a paragraph end and a page break, under the template's page set-up and
// headers and footers.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

namespace {

// Bodies 1..6 are the first section's headers and footers; 0..6 have permanent frames.
constexpr int kPermanentBodies = 7;

// Raises a document's layout lock for the scope.
class LayoutLock {
public:
    explicit LayoutLock(CWDocument& doc) : m_doc(doc) { m_doc.LockLayout(0); }
    ~LayoutLock() { m_doc.LockLayout(1); }
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;

private:
    CWDocument& m_doc;
};

} // namespace

int CWDocument::MergeToDocument(CWDocument& source, CWDocument& target)
{
    CTextBody* from = source.GetMainBody();
    CTextBody* into = target.GetMainBody();
    if (!from || !into || &source == &target)
        return 1;
    {
        LayoutLock lockSource(source), lockTarget(target);
        // The result does not record its making: it is a new document.
        const INT recording = target.recordUndo;
        target.recordUndo = 0;

        target.GetSection(0).format = source.GetSection(0).Effective();
        const size_t permanent = std::min({source.frames.size(), target.frames.size(), size_t(kPermanentBodies)});
        for (size_t i = 0; i < permanent; ++i) {
            CFrame* a = source.frames[i];
            CFrame* b = target.frames[i];
            if (!a || !b)
                continue;
            b->x = a->x;
            b->y = a->y;
            b->width = a->width;
            b->height = a->height;
        }
        for (int k = 1; k < kPermanentBodies && k < source.GetBodyCount() && k < target.GetBodyCount(); ++k) {
            CTextBody* header = source.GetBody(k);
            if (!header || header->GetTextLength() <= 3)
                continue;
            const int caret = header->caretPos, s = header->selStart, e = header->selEnd;
            header->SetSelection(0, header->GetTextLength() - 3);
            target.GetBody(k)->PasteFromBody(*header, TRUE);
            header->SetSelection(s, e);
            header->caretPos = caret;
        }

        // Every record once; a source that stops moving ends the merge rather than repeating.
        const BOOL merging = source.IsActiveDataSource() && source.ActiveDataSourceDoFirst();
        into->MergeRecord(*from);
        const DWORD records = merging ? DWORD(source.GetActiveDataSourceSize().cy) : 1;
        for (DWORD r = 1; merging && r < records && !source.IsLastRecord(); ++r) {
            if (!source.ActiveDataSourceDoNext())
                break;
            const int end = into->GetTextLength() - 3;
            into->InsertChar(end, 13, FALSE);
            into->InsertChar(into->GetTextLength() - 3, 12, FALSE);
            into->SetSelection(into->GetTextLength() - 3, into->GetTextLength() - 3);
            into->caretPos = into->GetTextLength() - 3;
            into->MergeRecord(*from);
        }
        for (int b = kPermanentBodies - 1; b < source.GetBodyCount(); ++b)
            source.GetBody(b)->ClearSelection();
        target.recordUndo = recording;
    }
    target.LayoutAllBodies();
    return 1;
}
