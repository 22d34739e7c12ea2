// Mail merge into a new document: the template's main text once per record of its data source,
// each record after a paragraph end and a page break, under the template's page set-up and
// headers and footers.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <vector>

namespace {

// Bodies 1..6 are the first section's headers and footers; 0..6 have permanent frames.
constexpr int kPermanentBodies = 7;
constexpr UINT IdsMergeProgress = 14782;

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
        CWCustomFrameData* progress = GetCustomFrameData();
        if (progress && progress->IsProgressShown())
            progress = nullptr;
        if (progress)
            progress->BeginProgressRes(IdsMergeProgress, double(source.GetActiveDataSourceSize().cy) + 1);
        // Where each record's copy begins, in paragraphs of the result.
        std::vector<int> firstParagraphs{into->FindParagraphAt(std::clamp<int>(into->caretPos, 0, into->GetTextLength() - 3))};
        into->MergeRecord(*from);
        if (progress)
            progress->SetProgress(1);
        const DWORD records = merging ? DWORD(source.GetActiveDataSourceSize().cy) : 1;
        for (DWORD r = 1; merging && r < records && !source.IsLastRecord(); ++r) {
            if (!source.ActiveDataSourceDoNext())
                break;
            const int end = into->GetTextLength() - 3;
            into->InsertChar(end, 13, FALSE);
            into->InsertChar(into->GetTextLength() - 3, 12, FALSE);
            into->SetSelection(into->GetTextLength() - 3, into->GetTextLength() - 3);
            into->caretPos = into->GetTextLength() - 3;
            firstParagraphs.push_back(into->FindParagraphAt(into->caretPos));
            if (progress)
                progress->SetProgress(int(r) + 1);
            into->MergeRecord(*from);
        }
        // The template's text frames once per record, placed on that record's pages.
        const int pages = std::max(from->frameStarts.GetCount() - 1, 1);
        for (size_t r = 0; r < firstParagraphs.size(); ++r)
            for (int b = kPermanentBodies; b < source.GetBodyCount(); ++b) {
                CTextBody* body = source.GetBody(b);
                CFrame* frame = body ? body->firstFrame : nullptr;
                if (!body || body->kind != CTextBody::FrameBody || !frame || frame->anchorBody != from)
                    continue;
                // Page anchors move on by the record's pages, paragraph anchors (2, 3) by its
                // paragraphs.
                const LONG_PTR pageShift = LONG_PTR(r) * pages;
                const LONG_PTR paraShift = firstParagraphs[r] - firstParagraphs[0];
                const bool byParagraph = frame->vAnchor == 2 || frame->vAnchor == 3;
                auto* copyBody = new CTextBody(&target, CTextBody::FrameBody);
                auto* copy = new CFrame(&target, into, copyBody, frame->x, frame->y, frame->width, frame->height,
                                        frame->hRef + (byParagraph ? paraShift : pageShift),
                                        frame->vRef + (byParagraph ? paraShift : pageShift), frame->hAnchor,
                                        frame->vAnchor, frame->heightMode, frame->widthMode, frame->hPadding,
                                        frame->vPadding, frame->wrapAround);
                into->anchoredFrames.Append(copy);
                copyBody->firstFrame = copy;
                target.bodies.push_back(copyBody);
                const int caret = body->caretPos, s = body->selStart, e = body->selEnd;
                body->SetSelection(0, body->GetTextLength() - 3);
                copyBody->PasteFromBody(*body, TRUE);
                body->SetSelection(s, e);
                body->caretPos = caret;
                copy->UpdateRect(FALSE);
            }
        for (int b = kPermanentBodies - 1; b < source.GetBodyCount(); ++b)
            source.GetBody(b)->ClearSelection();
        if (progress) {
            progress->SetProgress(int(records) + 1);
            progress->EndProgress();
        }
        target.recordUndo = recording;
    }
    target.LayoutAllBodies();
    return 1;
}
