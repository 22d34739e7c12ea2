// Whole text frames made and removed by the document, links between frames recorded for undo,
// the native clipboard format read into the clipboard document, and the clean-up of lone
// underscores after an import.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/user/Clipboard.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr UINT IdsRemoveFrame = 14709;
constexpr INT FramePaddingH = 36, FramePaddingV = 18;

bool Recording(const CWDocument& doc) { return doc.recordUndo == 1 && doc.undoStack; }

// Lays out again the lines of paragraph para (when it exists).
void ReformatParagraph(CTextBody& body, int para)
{
    if (para < 0 || para >= body.paragraphs.GetCount() - 1)
        return;
    const int first = body.paragraphs[para].firstLine;
    const int next = body.paragraphs[para + 1].firstLine;
    if (next > first)
        body.ReformatRange(body.lines[first].start, body.lines[next].start, FALSE, FALSE, TRUE);
}

// The paragraph a frame is anchored at.
int AnchorParagraph(const CFrame& frame, const CTextBody& anchor)
{
    return std::clamp(int(frame.vRef), 0, std::max(0, anchor.paragraphs.GetCount() - 2));
}

// Beside an underscore that may stand alone: the text's edge, a space, punctuation, a digit or a
// control code of the text.
bool LoneNeighbour(const CTextBody& body, int pos)
{
    if (pos < 0 || pos >= body.GetTextLength() - 3)
        return true;
    const char16_t c = body.text[pos];
    if (c == 1 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13)
        return true;
    return c != u'_' && (std::iswspace(wint_t(c)) || std::iswpunct(wint_t(c)) || std::iswdigit(wint_t(c)));
}

bool IsDigitAt(const CTextBody& body, int pos)
{
    return pos >= 0 && pos < body.GetTextLength() - 3 && std::iswdigit(wint_t(body.text[pos]));
}

void ConvertUnderscoresOf(CWDocument& doc, CTextBody& body)
{
    for (int pos = 0; pos < body.GetTextLength() - 3; ++pos) {
        if (body.text[pos] != u'_')
            continue;
        if (!LoneNeighbour(body, pos - 1) || !LoneNeighbour(body, pos + 1))
            continue;
        if (IsDigitAt(body, pos - 1) && IsDigitAt(body, pos + 1))
            continue;
        const CharRun& run = body.charRuns[body.FindCharRunAt(pos)];
        const SHORT style = run.named ? SHORT(doc.NamedStyleAt(run.style).font) : run.style;
        body.text[pos] = char16_t(128);
        body.PointRunsAt(pos, pos + 1, style, 0);
    }
}

} // namespace

CFrame* CWDocument::InsertTextFrame(CTextBody* anchor, int paragraph, INT left, INT top, INT right, INT bottom)
{
    if (!anchor)
        return nullptr;
    auto* body = new CTextBody(this, CTextBody::FrameBody);
    auto* frame = new CFrame(this, anchor, body, left, top, right - left, bottom - top, paragraph, paragraph, 1, 1, 1, 0,
                             FramePaddingH, FramePaddingV, 1);
    anchor->anchoredFrames.Append(frame);
    LockLayout(0); // released by the caller once it has placed the frame
    body->firstFrame = frame;
    bodies.push_back(body);
    frame->UpdateRect(FALSE);
    ReformatParagraph(*anchor, paragraph);
    return frame;
}

void CWDocument::RemoveFrame(CFrame* frame)
{
    if (!frame || !frame->anchorBody)
        return;
    CTextBody* anchor = frame->anchorBody;
    const int para = AnchorParagraph(*frame, *anchor);
    LockLayout(0);
    if (CWView* view = GetActiveView())
        view->SetActiveTextBody(anchor);
    CWOpBigUndo* group = Recording(*this) ? CWOpBigUndo::Open(this, IdsRemoveFrame) : nullptr;
    RecordFrameUnlink(frame);
    // Recorded, the step keeps frame and body for undo; otherwise both go now.
    auto* op = new CWOpFrame(anchor, frame, 0);
    op->Redo();
    if (!(Recording(*this) && undoStack->Push(op)))
        delete op;
    if (group)
        group->Close();
    ReformatParagraph(*anchor, para);
    ReformatParagraph(*anchor, para + 1);
    LockLayout(1);
    SetModifiedFlag(TRUE);
}

void CWDocument::RecordFrameLink(CFrame* frame, CFrame* following)
{
    if (!frame || !following || frame == following || !frame->contentBody ||
        frame->contentBody->kind != CTextBody::FrameBody || frame->anchorBody != following->anchorBody ||
        frame->contentBody->firstFrame != frame || frame->next)
        return;
    auto* op = new CWOpFrameLink(following, frame, 1);
    if (!op->PrepareLink() || !(Recording(*this) && undoStack->Push(op)))
        delete op;
}

void CWDocument::RecordFrameUnlink(CFrame* frame)
{
    if (!frame)
        return;
    auto* op = new CWOpFrameLink(frame, nullptr, 0);
    if (!op->PrepareUnlink() || !(Recording(*this) && undoStack->Push(op)))
        delete op;
}

BOOL CWDocument::IsItemInPlaceActive() const { return currentItem && currentItem->IsInPlaceActive() ? 1 : 0; }

void CWDocument::ConvertLoneUnderscores()
{
    for (CTextBody* body : std::vector<CTextBody*>(bodies)) {
        if (!body)
            continue;
        ConvertUnderscoresOf(*this, *body);
        for (CTextBody* cell : TableCellBodies(*body))
            if (std::find(bodies.begin(), bodies.end(), cell) == bodies.end())
                ConvertUnderscoresOf(*this, *cell);
    }
}

void CWDocument::PasteNativeClipboard(IDataObject* data)
{
    if (!data)
        return;
    FORMATETC format{CLIPFORMAT(RegisterClipboardFormatW(u"Orvanta Write 2004")), nullptr, DVASPECT_CONTENT, -1,
                     TYMED_ISTORAGE};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium)))
        return;
    if (medium.tymed == TYMED_ISTORAGE && medium.pstg) {
        IStorage* own = m_lpRootStg;
        m_lpRootStg = medium.pstg;
        // What was read before a failure stays.
        try {
            LoadFromStorage();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
        m_lpRootStg = own;
    }
    ReleaseStgMedium(&medium);
}
