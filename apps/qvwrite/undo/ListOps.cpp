/*
 * Takes back and reapplies three changes to a body's list labels: a style set on paragraphs, a
 * shift of levels, and a single label deleted. Each constructor copies the state it will need, so
 * it has to run before the change is made. Undo writes those copies back, while Redo calls the
 * body's own command again. Positions and paragraph indexes are kept as plain numbers, so an
 * operation only fits a body whose text stands as it did when the operation was recorded or last
 * played. List styles are kept as whole entries and turned into a table index at the moment of
 * use.
 */
#include "apps/qvwrite/undo/ListOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWOpSetListStyle, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpPromoteDemote, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpDeleteListLabel, CWOperationItem)

namespace {

// The first entry whose format equals format, else a new unnamed one at the end; the entry then
// takes the given name, flags and format.
int FindOrAddListStyle(CWDocument& doc, const ListStyleEntry& entry)
{
    size_t i = 0;
    // The match is by format alone, so an entry that was renamed since is still found, and the
    // assignment below gives it back the recorded name and flags.
    while (i < doc.listStyles.size() && !doc.listStyles[i].value.IsEqual(entry.value))
        ++i;
    if (i == doc.listStyles.size())
        doc.listStyles.push_back(ListStyleEntry{});
    doc.listStyles[i] = entry;
    return int(i);
}

GList* LabelAt(CTextBody& body, int pos) { return static_cast<GList*>(body.GetListFieldAt(pos)); }

// The first list item of the style after pos.
GList* NextItem(CTextBody& body, int pos, int style)
{
    for (int i = body.UpperBoundField(pos); i < body.fields.GetCount(); ++i)
        if (body.fields[i]->m_nKind == GField::List && body.fields[i]->GetListStyle() == style)
            return static_cast<GList*>(body.fields[i]);
    return nullptr;
}

} // namespace

CWOpSetListStyle::CWOpSetListStyle(const std::array<INT, 9>& values, CTextBody* b, int s, int e, int style, int lv,
                                   BOOL uses, BOOL update)
    : body(b), start(s), end(e), level(lv), numberingValues(values), usesStyleValues(uses), updateExisting(update)
{
    CWDocument* doc = body->document;
    // A style index outside the table leaves listStyle as a default entry.
    if (doc && style >= 0 && size_t(style) < doc->listStyles.size())
        listStyle = doc->listStyles[size_t(style)];
    firstPara = body->FindParagraphAt(start);
    // The end is exclusive, hence end - 1: a range that stops exactly where the next paragraph
    // starts does not take that paragraph in. An empty range still covers the paragraph of start.
    endPara = (end > start ? body->FindParagraphAt(end - 1) : firstPara) + 1;
    // The last entry of the paragraph list is left out here, and Undo stops before it too. The
    // check after this keeps the range at one paragraph or more: with 5 entries and firstPara 4,
    // endPara goes from 5 to 4 and back to 5.
    endPara = std::min(endPara, body->paragraphs.GetCount() - 1);
    if (endPara <= firstPara)
        endPara = firstPara + 1;
    for (int para = firstPara; para < endPara; ++para) {
        GList* label = LabelAt(*body, body->ParagraphStart(para));
        if (!label) {
            // A null keeps the list in step with the paragraphs, since Undo reads it at para -
            // firstPara; it also tells Undo that the paragraph had no label.
            oldLists.push_back(nullptr);
            continue;
        }
        auto snap = std::make_unique<Snapshot>();
        snap->label = std::make_unique<GList>(*label);
        if (doc && label->m_nListStyle >= 0 && size_t(label->m_nListStyle) < doc->listStyles.size())
            snap->style = doc->listStyles[size_t(label->m_nListStyle)];
        oldLists.push_back(std::move(snap));
    }
}

CWOpSetListStyle::~CWOpSetListStyle() = default;

int CWOpSetListStyle::Redo()
{
    CWDocument* doc = body->document;
    if (!doc)
        return 0;
    body->SetCaret(start);
    // A range of one position collapses to a caret: 10 to 11 is selected as 10 to 10, while 10 to
    // 12 stays as it is.
    body->SetSelection(start, end == start + 1 ? start : end);
    const int style = FindOrAddListStyle(*doc, listStyle);
    return body->ApplyListStyle(style, level, numberingValues, usesStyleValues, updateExisting);
}

int CWOpSetListStyle::Undo()
{
    CWDocument* doc = body->document;
    if (!doc)
        return 0;
    doc->LockLayout(0);
    body->SetCaret(start);
    for (int para = firstPara; para < endPara && para < body->paragraphs.GetCount() - 1; ++para) {
        const Snapshot* s = oldLists[size_t(para - firstPara)].get();
        // Read afresh on each pass, because removing or inserting a label in an earlier paragraph
        // shifts the starts of those after it.
        const int p = body->ParagraphStart(para);
        if (GList* present = LabelAt(*body, p)) {
            if (s)
                present->SetListStyle(FindOrAddListStyle(*doc, s->style));
            // Not continuing, so the deletion hands nothing on: applying the list changed no
            // other item's restart.
            present->m_bContinue = 0;
            body->DeleteRange(p, p + 1, TRUE);
        }
        if (s) {
            // A copy goes into the body and the snapshot stays here, so undo can run again after a
            // redo. Body, position and style index are set anew because the copied ones may be out
            // of date.
            auto* label = new GList(*s->label);
            label->m_pBody = body;
            label->m_nPos = p;
            label->m_nListStyle = FindOrAddListStyle(*doc, s->style);
            body->InsertField(label, TRUE);
            label->Renumber();
        }
    }
    body->SetCaret(start);
    doc->LockLayout(1);
    return 1;
}

CString CWOpSetListStyle::GetDescription()
{
    CString s;
    s.LoadString(14870);
    return s;
}

void CWOpSetListStyle::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

CWOpPromoteDemote::CWOpPromoteDemote(CTextBody* b, int s, int e, BOOL promote)
    : body(b), start(s), end(e), isPromote(promote), caret(b->caretPos)
{
    // Labels of the whole body are recorded, not just those between start and end; Undo passes
    // over the ones whose level did not change.
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::List)
            levels.emplace_back(body->fields[i]->m_nPos, static_cast<GList*>(body->fields[i])->m_nLevel);
}

int CWOpPromoteDemote::Undo()
{
    CWDocument* doc = body->document;
    if (!doc)
        return 0;
    doc->LockLayout(0);
    GList* first = nullptr;
    for (const auto& [pos, level] : levels)
        if (GList* label = LabelAt(*body, pos); label && label->m_nLevel != level) {
            // With (40, 2) recorded and the label at 40 now on level 3, it goes back to 2.
            label->m_nLevel = level;
            if (!first)
                first = label;
        }
    // One renumbering from the first changed label follows once all levels are back; if none
    // differed, numbering and layout are left alone.
    if (first) {
        first->Renumber();
        body->MarkAllForLayout();
    }
    body->SetCaret(caret);
    doc->LockLayout(1);
    return 1;
}

int CWOpPromoteDemote::Redo()
{
    CWDocument* doc = body->document;
    if (!doc)
        return 0;
    doc->LockLayout(0);
    if (isPromote)
        body->PromoteParagraphs(start, end);
    else
        body->DemoteParagraphs(start, end);
    body->SetCaret(caret);
    doc->LockLayout(1);
    return 1;
}

CString CWOpPromoteDemote::GetDescription()
{
    CString s;
    s.LoadString(isPromote ? 14851 : 14715);
    return s;
}

void CWOpPromoteDemote::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

CWOpDeleteListLabel::CWOpDeleteListLabel(CTextBody* b, const GList& l)
    : body(b), pos(l.m_nPos), label(std::make_unique<GList>(l))
{
    CWDocument* doc = body->document;
    if (doc && l.m_nListStyle >= 0 && size_t(l.m_nListStyle) < doc->listStyles.size())
        style = doc->listStyles[size_t(l.m_nListStyle)];
    // Only a label that continues its list has a continuation to hand on; for one that restarts,
    // nextRestarted stays FALSE and Undo leaves the following item as it is.
    if (const GList* next = l.m_bContinue ? NextItem(*body, l.m_nPos, l.m_nListStyle) : nullptr)
        nextRestarted = next->m_bContinue ? FALSE : TRUE;
}

CWOpDeleteListLabel::~CWOpDeleteListLabel() = default;

int CWOpDeleteListLabel::Undo()
{
    CWDocument* doc = body->document;
    if (!doc)
        return 0;
    auto* restored = new GList(*label);
    restored->m_pBody = body;
    restored->m_nPos = pos;
    restored->m_nListStyle = FindOrAddListStyle(*doc, style);
    body->InsertField(restored, TRUE);
    // The search starts after pos, so it passes over the label just restored, and it uses the
    // index found for the style now. The restart is set before Renumber so that the new count
    // takes it into account.
    if (GList* next = nextRestarted ? NextItem(*body, pos, restored->m_nListStyle) : nullptr)
        next->m_bContinue = 0;
    restored->Renumber();
    body->SetCaret(pos);
    return 1;
}

int CWOpDeleteListLabel::Redo()
{
    // Without a label at the position there is nothing to delete, and 0 reports that.
    if (!LabelAt(*body, pos))
        return 0;
    body->DeleteListLabel(pos);
    return 1;
}

CString CWOpDeleteListLabel::GetDescription()
{
    CString s;
    s.LoadString(14870);
    return s;
}

void CWOpDeleteListLabel::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}
