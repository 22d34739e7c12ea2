#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/undo/ListOps.h"
#include "apps/qvwrite/undo/TextOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include <algorithm>
#include <vector>

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0 || c == 12; }

// The stack a recording operation goes to; the caller deletes an operation it refuses.
void Record(CWDocument* doc, CWOperationItem* op)
{
    if (!doc || !doc->undoStack || !doc->undoStack->Push(op))
        delete op;
}

bool Replaying(const CWDocument* doc) { return doc && doc->undoStack && doc->undoStack->m_mode != 0; }

// A part of a contents block counts only where it stands in the body; a chain may still name
// a part that has left the text.
bool Stands(const CTextBody& body, const GField* f)
{
    return f && f->m_pBody == &body && body.GetFieldAt(f->m_nPos) == f;
}

// A deletion that takes a table of contents takes its whole list, and one that takes an entry
// takes the entry's tails: no list or tail is left without its head. Only objects inside
// [start, end) widen it, so that undoing text typed just before a contents block never takes
// the block.
int WidenOverContents(const CTextBody& body, int start, int end)
{
    constexpr int kGuard = 1 << 20;
    const auto lastBefore = [&](int limit, BYTE kind) -> GField* {
        for (int i = body.LowerBoundField(limit) - 1; i >= 0; --i) {
            const BYTE k = body.fields[i]->m_nKind;
            if (k == kind)
                return body.fields[i];
            if (kind == GField::TOCEntry && k == GField::TOC)
                return nullptr;
        }
        return nullptr;
    };
    if (auto* toc = dynamic_cast<GFieldTOC*>(lastBefore(end, GField::TOC)); toc && toc->m_nPos >= start) {
        const GFieldTOCEntry* last = nullptr;
        int guard = 0;
        for (const GFieldTOCEntry* e = toc->m_pFirstEntry; e && guard < kGuard; e = e->m_pNext, ++guard)
            if (Stands(body, e))
                last = e;
        if (last && last->m_nPos + 2 >= end)
            end = last->m_nPos + 2;
    }
    end = std::min(end, body.GetTextLength() - 3);
    auto* entry = dynamic_cast<GFieldTOCEntry*>(lastBefore(end, GField::TOCEntry));
    if (entry && entry->m_nPos >= start) {
        const GField* last = entry;
        int guard = 0;
        for (const GFieldTOCEntryTail* t = entry->m_pFirstTail; t && guard < kGuard; t = t->m_pNextTail, ++guard)
            if (Stands(body, t) && t->m_nPos > last->m_nPos)
                last = t;
        if (last->m_nPos + 1 >= end)
            end = last->m_nPos + 1;
    }
    return std::min(end, body.GetTextLength() - 3);
}

} // namespace

bool CTextBody::Recording() const { return document && document->recordUndo == 1 && document->undoStack; }

void CTextBody::SetCaret(int pos)
{
    pos = std::clamp(pos, 0, GetTextLength() - 3);
    if (kind == FootnoteBody)
        pos = std::max(pos, 1);
    pendingActive = 0;
    if (pos == caretPos)
        return;
    caretPos = caretToDraw = pos;
    if (selStart == selEnd) {
        selStart = selEnd = pos;
        if (drawnSelStart == drawnSelEnd)
            drawnSelStart = drawnSelEnd = pos;
        pendingSelStart = pendingSelEnd = pos;
    }
    UpdateLayout(TRUE);
}

void CTextBody::GetSelectionOrCaret(int& start, int& end) const
{
    if (selStart != selEnd) {
        start = std::min(selStart, selEnd);
        end = std::max(selStart, selEnd);
    } else {
        start = end = caretPos;
    }
}

void CTextBody::SetSelection(int start, int end)
{
    const int last = GetTextLength() - 3;
    start = start < 0 || start > last ? last : start;
    end = end < 0 || end > last ? last : end;
    if (end < start)
        std::swap(start, end);
    if (start == selStart && end == selEnd)
        return;
    if (kind == FootnoteBody)
        start = std::max(start, 1);
    if (Recording())
        Record(document, new CWOpSelect(this, start, end));
    end = std::min(end, last);
    selStart = start;
    selEnd = end;
    if (start == end)
        caretPos = start;
    if (drawnSelStart == drawnSelEnd)
        drawnSelStart = drawnSelEnd = start;
    pendingSelStart = start;
    pendingSelEnd = end;
    pendingActive = 0;
    UpdateLayout(TRUE);
}

void CTextBody::ClearSelection()
{
    if (selStart == selEnd)
        return;
    if (Recording())
        Record(document, new CWOpUnSelect(this, selStart, selEnd));
    selStart = selEnd = caretPos;
    if (drawnSelStart == drawnSelEnd)
        drawnSelStart = drawnSelEnd = caretPos;
    pendingSelStart = pendingSelEnd = caretPos;
    UpdateLayout(TRUE);
}

void CTextBody::PointRunsAt(int start, int end, SHORT style, BYTE named)
{
    const int last = GetTextLength() - 1;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    if (start >= end)
        return;
    // A boundary at end keeps what follows in its format.
    const int re = FindCharRunAt(end);
    if (charRuns[re].start != end)
        charRuns.InsertAt(re + 1, CharRun{end, charRuns[re].style, charRuns[re].named});
    int rs = FindCharRunAt(start);
    if (charRuns[rs].start != start) {
        charRuns.InsertAt(rs + 1, CharRun{start, style, named});
        ++rs;
    } else {
        charRuns[rs].style = style;
        charRuns[rs].named = named;
    }
    while (rs + 1 < charRuns.GetCount() && charRuns[rs + 1].start < end)
        charRuns.RemoveAt(rs + 1);
    CompactCharRuns(end);
    CompactCharRuns(start);
    MarkAllForLayout();
}

void CTextBody::ApplyPending(int start, int end)
{
    if (!pendingActive || !document)
        return;
    PointRunsAt(start, end, SHORT(document->FindOrAddFontStyle(pendingFormat)), 0);
}

void CTextBody::ReformatParagraphAt(int pos)
{
    const int line = FindLineAt(pos);
    AddRedrawLines(line + 1, line);
    ReformatRange(pos, pos + 1, FALSE, FALSE, TRUE);
    UpdateLayout(TRUE);
    if (document)
        document->SetModifiedFlag(TRUE);
}

void CTextBody::InsertChar(int pos, char16_t c, BOOL refresh)
{
    const int last = GetTextLength() - 3;
    pos = pos < 0 || pos > last ? last : pos;
    // Nothing comes between a paragraph end and its break.
    if (pos > 0 && (text[pos] == 12 || text[pos] == 8) && text[pos - 1] == 13)
        --pos;
    const int para = FindParagraphAt(pos);
    const int line = FindLineAt(pos);
    const bool endAtParagraphStart = c == 13 && pos == lines[paragraphs[para].firstLine].start;
    text.InsertAt(pos, c);
    hyphenFlags.InsertAt(pos, 0);
    ShiftForInsert(pos, 1, &c);
    if (endAtParagraphStart) {
        // The new empty paragraph and the text keep the text's format.
        const int r0 = FindCharRunAt(pos);
        const int r1 = FindCharRunAt(pos + 1);
        if (r1 != r0)
            charRuns[r1].start = pos;
        CompactCharRuns(pos);
    }
    bool blockAdded = false;
    switch (c) {
    case 1:
        return;
    case 13: {
        LineRecord added = NewLine(pos + 1);
        added.top = lines[line + 1].top;
        added.baseline = lines[line].baseline;
        added.height = lines[line].height;
        InsertLineRecord(line + 1, added);
        InsertParagraphRecord(para + 1, ParaRecord{line + 1, paragraphs[para].style, paragraphs[para].named});
        break;
    }
    case 8:
    case 12: {
        if (c == 8 && kind != MainText)
            break;
        // After a paragraph end the break closes that paragraph's line, and the line that held
        // the position starts after it. A break inside a paragraph ends its line, and the text
        // after it starts a line of its own.
        const bool inParagraph = pos > 0 && text[pos - 1] != 13 && pos != lines[line].start;
        int first = line;
        if (inParagraph) {
            LineRecord added = NewLine(pos + 1);
            added.top = lines[line + 1].top;
            added.baseline = lines[line].baseline;
            added.height = lines[line].height;
            InsertLineRecord(line + 1, added);
            first = line + 1;
        }
        const int b = FindColumnBlockAt(pos);
        ColumnBlock block = columnBlocks[b];
        block.start = pos + 1;
        for (INT& f : block.firstLine)
            f = -1;
        block.firstLine[0] = first;
        InsertColumnBlock(block, b + 1);
        const int frame = FindFrameIndexAt(pos);
        frameStarts.InsertAt(frame + 1, b + 1);
        if (!inParagraph) {
            ++lines[line].start;
            DropLineAdvances(line - 1, line);
        }
        blockAdded = true;
        if (c == 8 && document) {
            const int s = FindSectionAt(pos);
            document->sections.insert(document->sections.begin() + s + 1,
                                      CWDocument::NewSectionFrom(pos + 1, document->GetSection(s)));
            // The stack refuses it while it replays.
            Record(document, new CWOpInsertSection(this, s + 1));
        }
        break;
    }
    case 9:
        InsertTabRecord(pos);
        break;
    default:
        break;
    }
    if (!refresh && !blockAdded)
        return;
    if (refresh) {
        AddRedrawLines(c == 13 ? line + 2 : line + 1, c == 9 ? std::max(line - 1, 0) : line);
        ApplyPending(pos, pos + 1);
        UpdateLayout(TRUE);
        if (document)
            document->SetModifiedFlag(TRUE);
    }
}

void CTextBody::OverwriteChar(int pos, char16_t c)
{
    const int last = GetTextLength() - 3;
    if (pos < 0 || pos > last)
        return;
    const char16_t old = text[pos];
    // Breaks and the final paragraph mark are never typed over: the character is inserted.
    if (c == 13 || old == 13 || old == 9 || old == 10 || old == 8 || old == 12 || pos == last) {
        // Recorded where InsertChar puts it: before the paragraph end that a break follows.
        if ((old == 8 || old == 12) && pos > 0 && text[pos - 1] == 13)
            --pos;
        if (Recording())
            Record(document, new CWOpInsertText(this, pos, std::u16string(1, c)));
        InsertChar(pos, c, TRUE);
        return;
    }
    if (Recording()) {
        if (old == 1) {
            CWOpBigUndo* group = CWOpBigUndo::Open(document, 14856u);
            Record(document, new CWOpDeleteField(GetFieldAt(pos), this, pos));
            Record(document, new CWOpInsertText(this, pos, std::u16string(1, c)));
            if (group)
                group->Close();
        } else {
            Record(document, new CWOpReplaceText(this, pos, std::u16string(1, c), std::u16string(1, old)));
        }
    }
    if (old == 1)
        RemoveFieldAt(FindFieldIndexAt(pos));
    else if (old == 9)
        tabs.RemoveAt(FindTabIndexAt(pos));
    text[pos] = c;
    hyphenFlags[pos] = 0;
    DropLineAdvances(FindLineAt(pos), FindLineAt(pos));
    if (c == 9)
        InsertTabRecord(pos);
    if (pendingActive) {
        ApplyPending(pos, pos + 1);
        MatchSmallCapsCase(pos, pos + 1);
        return;
    }
    MatchSmallCapsCase(pos, pos + 1);
    ReformatParagraphAt(pos);
}

void CTextBody::DeleteCharAt(int pos, int)
{
    if (pos < 0 || pos >= GetTextLength() - 3)
        return;
    const int r = FindCharRunAt(pos);
    int end = charRuns[r + 1].start;
    for (char16_t trailing : {u'\b', u'\f', u'\r'})
        if (end - 1 > charRuns[r].start && text[end - 1] == trailing)
            --end;
    if (charRuns[r].start == pos && end == pos + 1) {
        // The next typed character keeps the deleted one's format.
        pendingActive = 1;
        pendingFormat = ResolveFontStyle(charRuns[r].style, charRuns[r].named);
    }
    RemoveRange(pos, pos + 1, FALSE, TRUE);
    ReformatParagraphAt(pos);
}

void CTextBody::InsertText(int pos, std::u16string_view str, const BYTE* bytes, BOOL refresh)
{
    const std::u16string copy(str.substr(0, str.find(u'\0')));
    if (copy.empty())
        return;
    const int last = GetTextLength() - 3;
    pos = pos < 0 || pos > last ? last : pos;
    if (pos > 0 && (text[pos] == 12 || text[pos] == 8) && text[pos - 1] == 13)
        --pos;
    const int first = pos;
    CWOpBigUndo* group = Recording() ? CWOpBigUndo::Open(document, CString()) : nullptr;
    const CWOptions& opt = CWOptions::Get();
    int at = pos;
    size_t i = 0;
    const std::u16string walk = copy + u'\0';
    while (i < walk.size()) {
        size_t cut = i;
        while (cut < walk.size() && walk[cut] != 0 && walk[cut] != 8 && walk[cut] != 9 && walk[cut] != 10 &&
               walk[cut] != 12 && walk[cut] != 13)
            ++cut;
        const char16_t cutChar = walk[cut];
        std::u16string plain = walk.substr(i, cut - i);
        if (Recording() && (!plain.empty() || cutChar))
            Record(document, new CWOpInsertText(this, at, cutChar ? plain + cutChar : plain));
        if (!plain.empty()) {
            for (size_t k = 0; k < plain.size(); ++k) {
                char16_t c = plain[k];
                if (opt.m_bUseSmartQuotes && (c == u'"' || c == u'\'')) {
                    const char16_t before = k > 0 ? plain[k - 1] : (at > 0 ? text[at - 1] : u' ');
                    const bool opening = IsSpace(before) || before == u'(' || before == u'[' || before == u'{';
                    if (c == u'"') {
                        const bool german = opt.m_nSpellLanguage == 7;
                        c = opening ? (german ? u'\u201E' : u'\u201C') : (german ? u'\u201C' : u'\u201D');
                    } else {
                        c = opening ? u'\u2018' : u'\u2019';
                    }
                    plain[k] = c;
                }
            }
            // The piece goes in at once: a long document's text came in a character at a time.
            const int n = int(plain.size());
            text.OpenGap(at, n);
            std::copy(plain.begin(), plain.end(), text.GetData() + at);
            hyphenFlags.OpenGap(at, n);
            if (bytes)
                std::copy(bytes + i, bytes + i + plain.size(), hyphenFlags.GetData() + at);
            ShiftForInsert(at, int(plain.size()), plain.data());
            at += int(plain.size());
        }
        if ((cutChar == 12 || cutChar == 8) && !Replaying(document) && (cut == 0 || walk[cut - 1] != 13)) {
            // Every page or section break follows a paragraph end (during a replay the
            // recorded operations hold it already).
            InsertText(at, u"\r", nullptr, FALSE);
            ++at;
        }
        if (cutChar) {
            InsertChar(at, cutChar, FALSE);
            ++at;
        }
        i = cut + 1;
    }
    if (group)
        group->Close();
    if (!refresh)
        MatchSmallCapsCase(first, at);
    if (refresh) {
        MarkRedrawDone(selStart, selEnd);
        AddRedrawLines(FindLineAt(at) + 1, FindLineAt(first));
        ApplyPending(first, at);
        MatchSmallCapsCase(first, at);
        // The paragraph ends that came in started lines nothing has broken yet: callers lay out
        // the caret's paragraph only, and a line never broken has no text to draw.
        bool unbroken = false;
        if (copy.find(u'\r') != std::u16string::npos)
            for (int l = FindLineAt(first), last = FindLineAt(at); !unbroken && l <= last && l < lines.GetCount() - 1; ++l)
                unbroken = lines[l].segments && lines[l].segments->GetCount() > 0 && (*lines[l].segments)[0].end == -1;
        if (unbroken)
            ReformatRange(first, at, FALSE, FALSE, TRUE);
        UpdateLayout(TRUE);
        if (document)
            document->SetModifiedFlag(TRUE);
    }
}

void CTextBody::DeleteRange(int start, int end, BOOL refresh)
{
    const int last = GetTextLength() - 3;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, 0, last);
    if (start >= end)
        return;
    end = WidenOverContents(*this, start, end);
    CWOpBigUndo* group = Recording() ? CWOpBigUndo::Open(document, CString()) : nullptr;
    const auto recorded = [](const GField* f) {
        const int k = f ? f->m_nKind : 0;
        return f && ((k >= 1 && k <= 3) || (k >= 8 && k <= 15) || (k >= 17 && k <= 20));
    };
    if (group) {
        // Objects that keep no record go first, so the text pieces are recorded where undo puts
        // them back.
        for (int i = end - 1; i >= start; --i) {
            if (text[i] != 1 || recorded(GetFieldAt(i)) || GetListFieldAt(i))
                continue;
            if (document)
                ++document->loadDepth;
            RemoveRange(i, i + 1, TRUE, FALSE);
            if (document)
                --document->loadDepth;
            --end;
        }
        if (kind == MainText && document && document->GetMainBody() == this)
            for (int s = FindSectionAt(start) + 1; s <= FindSectionAt(end); ++s)
                Record(document, new CWOpDeleteSection(this, s));
        // Text pieces between objects, last first; each object is recorded on its own.
        int m = end;
        for (int i = end - 1; i >= start; --i) {
            if (text[i] != 1)
                continue;
            GField* f = GetFieldAt(i);
            if (i + 1 < m)
                Record(document, new CWOpDeleteText(this, i + 1, m, GetTextRange(i + 1, m)));
            if (recorded(f))
                Record(document, new CWOpDeleteField(f, this, i));
            else if (f && f->m_nKind == GField::List)
                Record(document, new CWOpDeleteListLabel(this, *static_cast<GList*>(f)));
            m = i;
        }
        if (start < m)
            Record(document, new CWOpDeleteText(this, start, m, GetTextRange(start, m)));
    }
    pendingActive = 1;
    {
        const CharRun& r = charRuns[FindCharRunAt(start)];
        pendingFormat = ResolveFontStyle(r.style, r.named);
    }
    if (document)
        ++document->loadDepth;
    RemoveRange(start, end, group != nullptr || Replaying(document), refresh);
    if (document)
        --document->loadDepth;
    if (refresh) {
        const int line = FindLineAt(start);
        AddRedrawLines(line + 1, line);
        UpdateLayout(TRUE);
        if (document)
            document->SetModifiedFlag(TRUE);
    }
    // A row shrinks as text leaves its cell, unless its height is exact.
    if (kind == CellBody && firstFrame && firstFrame->anchorBody)
        if (CTableItemCell* cell = firstFrame->anchorBody->FindTableCellByBody(this))
            if (TableRow* row = cell->GetLastRow(); row && row->m_nRule != TableRow::Exact)
                row->FitHeight(1);
    GField* atStart = GetFieldAt(start);
    const bool keepPending = pendingActive;
    SetCaret(atStart && atStart->m_nKind == GField::List ? start + 1 : start);
    // The caret move clears the pending format; the deletion's must survive it.
    pendingActive = keepPending;
    if (group)
        group->Close();
}

BOOL CTextBody::RemoveTrailingParagraphMark()
{
    const int length = GetTextLength();
    if (length < 4 || text[length - 4] != 13)
        return FALSE;
    // The body's own end takes the mark's format; the removal joins the mark's run to the text
    // before it, so the format goes on once the mark is gone.
    const CharRun r = charRuns[FindCharRunAt(length - 4)];
    // So does its paragraph format: the last paragraph stays as it was, not the body end's. A
    // body that is one empty paragraph keeps its own end's, as a new one has it.
    const ParaRecord para = paragraphs[FindParagraphAt(length > 4 ? length - 4 : length - 3)];
    // A border group reaching over the removed mark reaches over the body's own end in its
    // place, to the line after it: a group's lines end before the line of its end position, so
    // one ending in the last line lost that line, and a header's only paragraph its border.
    std::vector<int> reaching;
    for (int i = 0; i < borderGroups.GetCount(); ++i)
        if (borderGroups[i].end > length - 4 && borderGroups[i].start < length - 4)
            reaching.push_back(i);
    DeleteCharAt(length - 4);
    SetCharStyleRef(length - 4, length - 3, r.style, r.named);
    ParaRecord& end = paragraphs[FindParagraphAt(length - 4)];
    end.style = para.style;
    end.named = para.named;
    for (int i : reaching)
        if (i < borderGroups.GetCount())
            borderGroups[i].end = std::max<INT>(borderGroups[i].end, length - 2);
    return TRUE;
}

void CTextBody::InsertField(GField* field, BOOL refresh)
{
    if (!field)
        return;
    const int k = field->m_nKind;
    if (k == GField::Ole || k == GField::Cell)
        if (auto* ole = dynamic_cast<GOle*>(field); ole && ole->GetItem())
            ole->GetItem()->AddDocumentRef();
    const int last = GetTextLength() - 3;
    if (field->m_nPos > last) {
        const int previous = field->m_nPos;
        field->m_nPos = last;
        field->OnPosChanged(previous);
    }
    field->m_pBody = this;
    const int pos = std::max(field->m_nPos, 0);
    InsertChar(pos, 1, FALSE);
    field->m_nPos = pos;
    const int index = LowerBoundField(pos);
    fields.InsertAt(index, field);
    // A contents entry ends at its last part standing in the text.
    if (auto* entry = k == GField::TOCEntry ? dynamic_cast<GFieldTOCEntry*>(field) : nullptr)
        entry->RefreshEnd();
    else if (auto* tail = k == GField::TOCEntryTail ? dynamic_cast<GFieldTOCEntryTail*>(field) : nullptr)
        if (tail->m_pHead)
            tail->m_pHead->RefreshEnd();
    // Anchors of drawing objects record their own steps.
    if (Recording() && !(k >= 4 && k <= 7) && k != 16 && k != GField::Anchor)
        Record(document, new CWOpInsertField(field, this, pos));
    if (pendingActive) {
        ApplyPending(pos, pos + 1);
        pendingActive = 0;
    }
    // A footnote's text joins the document and goes to the foot of its page.
    if (k == GField::FootNote)
        if (auto* note = dynamic_cast<GFootNote*>(field))
            note->OnInserted();
    if (k == GField::List && refresh)
        RefreshListNumbers(index, TRUE);
    if (k == GField::Caption)
        for (int i = index + 1; i < fields.GetCount(); ++i)
            if (fields[i]->m_nKind == GField::Caption)
                fields[i]->Update();
    // Without refresh the caller is a reader or keeps its own positions (labels, tails): no
    // caption and no caret move.
    if (!refresh)
        return;
    // A caption of its own for a new object, when the options ask; never while undo replays,
    // which brings back the recorded caption itself.
    const int captionSet = k == GField::Ole || k == GField::Reserved21 ? 0
                           : k == GField::Image                          ? 1
                           : k == GField::Cell                           ? 2
                                                                         : -1;
    const CWOptions& options = CWOptions::Get();
    if (captionSet >= 0 && options.m_bAutoCaption && options.m_bAutoCaptionKind[size_t(captionSet)] &&
        !Replaying(document) && ::UndoReplayDepth < 1) {
        const int c = caretPos;
        caretPos = c + 1;
        auto* caption = new GCaption(c, field, this);
        caption->Update();
        InsertField(caption, TRUE);
    }
    if (field->m_nPos == caretPos)
        SetCaret(field->m_nPos + 1);
    ReformatParagraphAt(field->m_nPos);
}
