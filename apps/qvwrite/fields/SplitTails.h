#pragma once
// Bookkeeping shared by the fields that continue on further lines through tail placeholders
// (field cells, contents entries): tails are layout's doing, never undo steps, and the caret
// and selection stay on the same characters as tails come and go.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include <vector>

namespace splittails {

// Edits of the split bookkeeping are layout's own: never recorded for undo.
class NoRecording {
public:
    explicit NoRecording(CTextBody* body) : m_doc(body ? body->document : nullptr)
    {
        if (m_doc) {
            m_saved = m_doc->recordUndo;
            m_doc->recordUndo = 0;
        }
    }
    ~NoRecording()
    {
        if (m_doc)
            m_doc->recordUndo = m_saved;
    }
    NoRecording(const NoRecording&) = delete;
    NoRecording& operator=(const NoRecording&) = delete;

private:
    CWDocument* m_doc;
    INT m_saved = 0;
};

// A tail placeholder went in at pos: the caret and the selection behind it move on.
inline void ShiftSelectionForTail(CTextBody& body, int pos)
{
    for (INT* p : {&body.caretPos, &body.selStart, &body.selEnd})
        if (*p >= pos)
            ++*p;
}

// Deletes the tails (already unlinked from their heads) that still stand at their places, last
// first so the earlier ones keep their positions. Deleting puts the caret at the deleted place:
// the caret and selection come back one place for each tail before them.
template <class Tail>
void DeleteTails(CTextBody& body, const std::vector<Tail*>& tails)
{
    CWDocument* doc = body.document;
    if (doc)
        ++doc->loadDepth;
    INT caret = body.caretPos, selStart = body.selStart, selEnd = body.selEnd;
    for (auto it = tails.rbegin(); it != tails.rend(); ++it) {
        const int pos = (*it)->m_nPos;
        if (body.GetFieldAt(pos) != *it)
            continue;
        body.DeleteRange(pos, pos + 1, FALSE);
        for (INT* p : {&caret, &selStart, &selEnd})
            if (*p > pos)
                --*p;
    }
    body.caretPos = caret;
    body.selStart = selStart;
    body.selEnd = selEnd;
    if (doc)
        --doc->loadDepth;
}

} // namespace splittails
