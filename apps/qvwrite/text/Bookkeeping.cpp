#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/text/AnchoredFramePages.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>
#include <climits>

namespace {

bool IsBreak(char16_t c) { return c == 8 || c == 10 || c == 12 || c == 13; }

// Marks the script of one position: the run holding it is split when its script differs, and
// equal neighbours merge.
void SetScriptAt(GrowTable<ScriptRun>& runs, int pos, int eastAsian)
{
    int i = -1;
    while (i + 1 < runs.GetCount() && runs[i + 1].start <= pos)
        ++i;
    if (i >= 0 && runs[i].eastAsian == eastAsian)
        return;
    const int next = i + 1 < runs.GetCount() ? runs[i + 1].start : INT_MAX;
    const int old = i >= 0 ? runs[i].eastAsian : 0;
    if (i >= 0 && runs[i].start == pos) {
        runs[i].eastAsian = eastAsian;
    } else {
        runs.InsertAt(i + 1, ScriptRun{pos, eastAsian});
        ++i;
    }
    if (pos + 1 < next)
        runs.InsertAt(i + 1, ScriptRun{pos + 1, old});
    for (int k = runs.GetCount() - 1; k > 0; --k)
        if (runs[k].eastAsian == runs[k - 1].eastAsian)
            runs.RemoveAt(k);
}

// While undo or redo runs, the recorded steps bring back the indents these rules change.
bool Replaying(const CWDocument* doc)
{
    return ::UndoReplayDepth > 0 || (doc && doc->undoStack && doc->undoStack->m_mode != 0);
}

// The left indent a label's level adds to its paragraph; 0 when the level gives none.
int LevelIndent(const CTextBody& body, const GList& label)
{
    const GListFormat* format = body.ListFormatOf(label.m_nListStyle);
    if (!format || label.m_nLevel < 1 || label.m_nLevel > GListFormat::Levels)
        return 0;
    return std::max(int(format->Level(label.m_nLevel).m_para.m_nLeftIndent.value), 0);
}

// Paragraph para's left indent less the label's level indent, never below 0.
void DropLevelIndent(CTextBody& body, int para, const GList& label)
{
    if (para < 0 || para >= body.paragraphs.GetCount() - 1 || Replaying(body.document))
        return;
    const int left = body.GetParaStyle(para).m_nLeftIndent.value;
    const int target = std::max(left - LevelIndent(body, label), 0);
    if (target != left) {
        const int p = body.ParagraphStart(para);
        body.SetParaLeftIndent(p, p, target);
    }
}

// Section s's page set-up applied again to its pages, frames and column blocks.
void ReapplySectionPageSetup(CWDocument* document, int s)
{
    if (!document || s < 0 || s >= document->GetSectionCount())
        return;
    SectionRecord& sec = document->GetSection(s);
    PageFormat& f = sec.alternative ? sec.labelFormat : sec.format;
    const RECT margins{f.LeftMargin(), f.TopMargin(), f.RightEdge(), f.BottomEdge()};
    document->SetSectionPageSetup(s, margins, SIZE{f.Width(), f.Height()}, FALSE, TRUE);
}

template <class Group>
void MergeEqualGroups(GrowTable<Group>& groups)
{
    for (int i = groups.GetCount() - 1; i > 0; --i)
        if (groups[i].start == groups[i - 1].start && groups[i].end == groups[i - 1].end)
            groups.RemoveAt(i);
}

} // namespace

void CTextBody::ShiftForInsert(int p, int n, const char16_t* chars)
{
    SettleParagraphLines();
    if (n <= 0)
        return;
    const int para = FindParagraphAt(p);
    const int P = lines[paragraphs[para].firstLine].start;
    // Runs: text typed at a run's start joins the preceding run, except after a break.
    const int r = FindCharRunAt(p);
    int firstMoved = r + 1;
    if (charRuns[r].start == p && p > 0 && !IsBreak(text[p - 1]))
        firstMoved = r;
    for (int i = firstMoved; i < charRuns.GetCount(); ++i)
        charRuns[i].start += n;
    const int line = FindLineAt(p);
    // The line that takes the text is not broken again yet: its widths are measured anew.
    DropLineAdvances(line, line);
    // Its stretches beyond an obstacle start later by as much.
    if (SegmentTable* segs = lines[line].segments)
        for (int s = 1; s < segs->GetCount(); ++s)
            if ((*segs)[s].end > p)
                (*segs)[s].end += n;
    for (int i = line + 1; i < lines.GetCount(); ++i) {
        lines[i].start += n;
        if (SegmentTable* segs = lines[i].segments)
            for (int s = 0; s < segs->GetCount(); ++s)
                if ((*segs)[s].end != -1)
                    (*segs)[s].end += n;
    }
    const int block = FindColumnBlockAt(p);
    for (int i = block + 1; i < columnBlocks.GetCount(); ++i)
        columnBlocks[i].start += n;
    for (int i = fields.GetCount() - 1; i >= 0 && fields[i]->m_nPos >= p; --i)
        fields[i]->SetPos(fields[i]->m_nPos + n);
    // A contents entry's end moves with the text at or before it, also when the entry itself
    // stands before p (every field is looked at: only when some entry exists).
    for (int i = 0; GFieldTOCEntry::LiveCount() > 0 && i < fields.GetCount(); ++i)
        if (fields[i]->m_nKind == GField::TOCEntry)
            if (auto* entry = dynamic_cast<GFieldTOCEntry*>(fields[i]); entry && entry->m_nEnd >= p)
                entry->m_nEnd = std::min(entry->m_nEnd + n, GetTextLength() - 3);
    for (int i = tabs.GetCount() - 1; i >= 0 && tabs[i].pos >= p; --i)
        tabs[i].pos += n;
    auto shiftGroup = [&](auto& g) {
        if (g.start > p)
            g.start += n;
        if (g.end > p || (g.end == p && p != P))
            g.end += n;
    };
    for (int i = 0; i < borderGroups.GetCount(); ++i)
        shiftGroup(borderGroups[i]);
    for (int i = 0; i < shadeGroups.GetCount(); ++i)
        shiftGroup(shadeGroups[i]);
    if (kind == MainText && document && document->GetMainBody() == this) {
        const int s = FindSectionAt(p);
        for (int i = s + 1; i < document->GetSectionCount(); ++i)
            document->GetSection(i).start += n;
    }
    for (int i = 0; i < scriptRuns.GetCount(); ++i)
        if (scriptRuns[i].start > p)
            scriptRuns[i].start += n;
    if (chars)
        for (int k = 0; k < n; ++k)
            SetScriptAt(scriptRuns, p + k, chars[k] >= 0x1100 && IsEastAsianChar(chars[k]) ? 1 : 0);
}

void CTextBody::InsertTabRecord(int pos)
{
    int i = 0;
    while (i < tabs.GetCount() && tabs[i].pos <= pos)
        ++i;
    tabs.InsertAt(i, TabRecord{pos, 0, 0});
}

void CTextBody::DeferParagraphLines(int from)
{
    if (deferredFrom < 0) {
        deferredFrom = std::max(0, from);
        deferredLines = 0;
        return;
    }
    // The paragraphs up to `from` take the lines inserted before them.
    const int end = std::min(from, paragraphs.GetCount());
    for (; deferredFrom < end; ++deferredFrom) {
        ++LayoutUnitsForTesting();
        paragraphs[deferredFrom].firstLine += deferredLines;
    }
}

void CTextBody::SettleParagraphLines()
{
    if (deferredFrom < 0)
        return;
    if (deferredLines != 0)
        for (int i = deferredFrom; i < paragraphs.GetCount(); ++i) {
            ++LayoutUnitsForTesting();
            paragraphs[i].firstLine += deferredLines;
        }
    deferredFrom = -1;
    deferredLines = 0;
}

void CTextBody::InsertLineRecord(int a, const LineRecord& line)
{
    if (redraw.first >= a)
        ++redraw.first;
    if (redraw.end > a)
        ++redraw.end;
    lines.InsertAt(a, line);
    int i = paragraphs.GetCount() - 1;
    if (deferredFrom >= 0 && deferredFrom < paragraphs.GetCount() && a <= ParagraphFirstLine(deferredFrom)) {
        // Before every deferred paragraph: they count it when the layout reaches them.
        ++deferredLines;
        i = deferredFrom - 1;
    } else {
        SettleParagraphLines();
    }
    for (; i >= 0 && paragraphs[i].firstLine >= a; --i) {
        ++LayoutUnitsForTesting();
        ++paragraphs[i].firstLine;
    }
    columnBlocks.LineInserted(a);
}

void CTextBody::InsertParagraphRecord(int i, const ParaRecord& para)
{
    SettleParagraphLines();
    insertingParagraph = 1;
    paragraphs.InsertAt(i, para);
    wlayout::AnchoredFramesChanged();
    GList* item = i > 0 && i < paragraphs.GetCount() - 1 ? static_cast<GList*>(GetListFieldAt(ParagraphStart(i - 1)))
                                                         : nullptr;
    // The new paragraph has no label yet: it gives back the indent the label's level added.
    if (item)
        DropLevelIndent(*this, i, *item);
    for (int k = 0; k < anchoredFrames.GetCount(); ++k) {
        CFrame* f = anchoredFrames[k];
        if (f->vAnchor == 2 && f->vRef >= i)
            ++f->vRef;
        if (f->calloutParagraph >= i)
            ++f->calloutParagraph;
    }
    // From the chain's list, not along its links: a long text's pages, walked link by link for
    // each paragraph read, made the read grow with the square of its pages.
    for (CFrame* f : ChainFrames()) {
        if (f->vAnchor == 11 && f->vRef >= i)
            ++f->vRef;
        if (f->limitParagraph > 0 && f->limitParagraph >= i)
            ++f->limitParagraph;
    }
    // Continuing the list: the new paragraph becomes the next item, counted on from the one
    // before (copying its own counters would number both alike).
    if (item && listContinuation && document && !Replaying(document)) {
        const std::array<INT, GList::Levels> counters = item->m_anCounter;
        SetCaret(ParagraphStart(i));
        ApplyListStyle(item->m_nListStyle, item->m_nLevel, counters, TRUE, FALSE);
    }
    insertingParagraph = 0;
}

void CTextBody::InsertColumnBlock(const ColumnBlock& block, int index)
{
    columnBlocks.InsertAt(index, block);
    // Frames start at rising blocks: only the last ones move.
    for (int i = frameStarts.GetCount() - 1; i >= 0 && frameStarts[i] >= index; --i)
        ++frameStarts[i];
}

void CTextBody::RemoveFieldAt(int index)
{
    if (index < 0 || index >= fields.GetCount())
        return;
    GField* f = fields[index];
    if (document)
        for (GField*& slot : document->currentObjects)
            if (slot == f)
                slot = nullptr;
    if (f->m_nKind == GField::FootNote)
        if (auto* note = dynamic_cast<GFootNote*>(f))
            note->OnRemoved();
    if (f->m_nKind == GField::List)
        if (auto* item = dynamic_cast<GList*>(f)) {
            // An item that continued its list hands that on to the next item of its style.
            if (item->m_bContinue)
                for (int i = index + 1; i < fields.GetCount(); ++i)
                    if (fields[i]->m_nKind == GField::List && fields[i]->GetListStyle() == item->m_nListStyle) {
                        static_cast<GList*>(fields[i])->m_bContinue = 1;
                        break;
                    }
            if (!keepListIndent)
                DropLevelIndent(*this, FindParagraphAt(item->m_nPos), *item);
        }
    fields.RemoveAt(index);
    for (int i = index; i < fields.GetCount(); ++i)
        if (fields[i]->m_nKind == GField::Caption)
            fields[i]->Update();
    // The parts of a table that continue into this one lose the link, so that no part points
    // at a freed one; pagination shows their rows again.
    if (f->m_nKind == GField::Table) {
        for (int i = 0; i < fields.GetCount(); ++i)
            if (fields[i]->m_nKind == GField::Table && static_cast<GFieldTable*>(fields[i])->m_pNextPart == f)
                static_cast<GFieldTable*>(fields[i])->m_pNextPart = nullptr;
        if (document)
            document->ForgetTableSelection(f);
    }
    f->Release();
}

void CTextBody::RemoveColumnBlock(int k)
{
    if (k < 0 || k >= columnBlocks.GetCount() - 1)
        return;
    const int rise = columnBlocks[k + 1].top - columnBlocks[k].top;
    for (int i = k + 1; i < columnBlocks.GetCount(); ++i)
        columnBlocks[i].top -= rise;
    // A frame whose only block this was loses its entry.
    for (int f = 0; f + 1 < frameStarts.GetCount(); ++f)
        if (frameStarts[f] == k && frameStarts[f + 1] == k + 1) {
            frameStarts.RemoveAt(f);
            break;
        }
    for (int i = 0; i < frameStarts.GetCount(); ++i)
        if (frameStarts[i] > k)
            --frameStarts[i];
    columnBlocks.RemoveAt(k);
}

void CTextBody::RemoveLineRecord(int a, BOOL redrawFlag)
{
    if (a < 0 || a >= lines.GetCount() - 1)
        return;
    SettleParagraphLines();
    if (redraw.first > a)
        --redraw.first;
    if (redraw.end > a)
        --redraw.end;
    for (int i = 0; i < paragraphs.GetCount(); ++i)
        if (paragraphs[i].firstLine > a)
            --paragraphs[i].firstLine;
    // A block of that line alone goes with it.
    for (int b = 0; b + 1 < columnBlocks.GetCount(); ++b)
        if (columnBlocks[b].firstLine[0] == a && columnBlocks[b + 1].firstLine[0] == a + 1 &&
            columnBlocks.GetCount() > 2) {
            RemoveColumnBlock(b);
            break;
        }
    const int last = columnBlocks.GetCount() - 1;
    --columnBlocks[last].firstLine[0];
    for (int b = 0; b < last; ++b) {
        for (INT& first : columnBlocks[b].firstLine)
            if (first != -1 && first > a)
                --first;
        // Every block starts at the start of its first line.
        const int first = columnBlocks[b].firstLine[0];
        if (first >= 0 && first < lines.GetCount())
            columnBlocks[b].start = lines[first == a ? std::min(a + 1, lines.GetCount() - 1) : first].start;
    }
    RemoveLine(a);
    // The lines around the gap only: a removal of many lines recomputes the rest once at its end.
    if (redrawFlag)
        UpdateLineTops(a, FALSE, -1);
}

void CTextBody::RemoveParagraphRecord(int i)
{
    SettleParagraphLines();
    if (i < 0 || i >= paragraphs.GetCount() - 1)
        return;
    const int firstLine = paragraphs[i].firstLine;
    const int endLine = paragraphs[i + 1].firstLine;
    for (int b = 1; b + 1 < columnBlocks.GetCount(); ++b)
        if (columnBlocks[b].firstLine[0] == firstLine && columnBlocks[b + 1].firstLine[0] == endLine) {
            RemoveColumnBlock(b);
            break;
        }
    paragraphs.RemoveAt(i);
    wlayout::AnchoredFramesChanged();
    for (int k = 0; k < anchoredFrames.GetCount(); ++k) {
        CFrame* f = anchoredFrames[k];
        if (f->vAnchor == 2 && f->vRef > i)
            --f->vRef;
        if (f->calloutParagraph > i)
            --f->calloutParagraph;
    }
    for (CFrame* f = firstFrame; f; f = f->next) {
        if (f->vAnchor == 11 && f->vRef > i)
            --f->vRef;
        if (f->limitParagraph > i)
            --f->limitParagraph;
    }
}

void CTextBody::RemoveSectionAt(int s, BOOL keepBodies)
{
    if (kind != MainText || !document || s <= 0 || s >= document->GetSectionCount())
        return;
    if (document->OwnsHeaderFooters(s))
        document->ShareHeaderFootersWithPrevious(s, keepBodies);
    document->sections.erase(document->sections.begin() + s);
}


void CTextBody::CompactCharRuns(int pos)
{
    const int r = FindCharRunAt(pos);
    for (int i = std::min(r + 1, charRuns.GetCount() - 2); i >= std::max(r - 1, 1); --i) {
        const CharRun& prev = charRuns[i - 1];
        const CharRun& cur = charRuns[i];
        if (cur.start == prev.start && charRuns.GetCount() > 2) {
            charRuns.RemoveAt(i - 1);
            continue;
        }
        if (cur.style == prev.style && cur.named == prev.named && charRuns.GetCount() > 2)
            charRuns.RemoveAt(i);
    }
}

void CTextBody::CompactCharRuns(int from, int at)
{
    from = std::max(from, 0);
    const int count = charRuns.GetCount();
    if (at >= count - 1)
        at = count - 2;
    if (at >= 0 && at < charRuns.GetCount() && count > 2 && charRuns[at].start > GetTextLength() - 3) {
        charRuns.RemoveAt(at);
        --at;
    }
    for (int i = std::min(at, charRuns.GetCount() - 2); i >= from; --i) {
        // One real run and the sentinel always stay.
        if (charRuns.GetCount() <= 2)
            break;
        if (charRuns[i].start == charRuns[i + 1].start)
            charRuns.RemoveAt(i);
        else if (charRuns[i].style == charRuns[i + 1].style && charRuns[i].named == charRuns[i + 1].named)
            charRuns.RemoveAt(i + 1);
    }
}

void CTextBody::RemoveRange(int a, int b, BOOL keep, BOOL redrawFlag)
{
    SettleParagraphLines();
    const int length = text.GetCount();
    a = std::clamp(a, 0, length - 3);
    b = std::clamp(b, a, length - 3);
    if (a >= b)
        return;
    int removedItem = -1;
    int joinedSection = -1;
    for (int i = b - 1; i >= a; --i) {
        const char16_t c = text[i];
        if (c == 1) {
            const int index = FindFieldIndexAt(i);
            // An item's paragraph that stays gives back its level's indent; one that goes
            // (merged into a neighbour whose record stays) keeps what undo restores.
            const bool item = index >= 0 && fields[index]->m_nKind == GField::List;
            if (item)
                removedItem = index;
            keepListIndent = item && !(a == i && FindParagraphAt(b) == FindParagraphAt(i));
            RemoveFieldAt(index);
            keepListIndent = FALSE;
        } else if (c == 8 && kind == MainText && document) {
            for (int s = 1; s < document->GetSectionCount(); ++s)
                if (document->GetSection(s).start == i + 1) {
                    RemoveSectionAt(s, keep);
                    joinedSection = s - 1;
                    break;
                }
        } else if (c == 9) {
            tabs.RemoveAt(FindTabIndexAt(i));
        }
    }
    const int d = b - a;
    // Script runs of [a, b) go; the run holding b starts at a.
    {
        int holdingB = 0;
        for (int i = 0; i < scriptRuns.GetCount(); ++i)
            if (scriptRuns[i].start <= b)
                holdingB = i;
        const int flag = scriptRuns.GetCount() ? scriptRuns[holdingB].eastAsian : 0;
        for (int i = scriptRuns.GetCount() - 1; i >= 0; --i)
            if (scriptRuns[i].start >= a && scriptRuns[i].start <= b)
                scriptRuns.RemoveAt(i);
        int at = 0;
        while (at < scriptRuns.GetCount() && scriptRuns[at].start < a)
            ++at;
        if (!(at > 0 && scriptRuns[at - 1].eastAsian == flag))
            scriptRuns.InsertAt(at, ScriptRun{a, flag});
        for (int i = 0; i < scriptRuns.GetCount(); ++i)
            if (scriptRuns[i].start > a)
                scriptRuns[i].start -= d;
    }
    for (int i = 0; i < tabs.GetCount(); ++i)
        if (tabs[i].pos > a)
            tabs[i].pos -= d;
    auto shiftBack = [&](INT& v) {
        if (v > a)
            v = std::max(v - d, a);
    };
    for (int i = borderGroups.GetCount() - 1; i >= 0; --i) {
        BorderGroup& g = borderGroups[i];
        if (g.start >= a && std::min(g.end, length - 2) <= b) {
            borderGroups.RemoveAt(i);
            continue;
        }
        shiftBack(g.start);
        shiftBack(g.end);
    }
    MergeEqualGroups(borderGroups);
    for (int i = 0; i < fields.GetCount(); ++i) {
        if (fields[i]->m_nPos > a)
            fields[i]->SetPos(fields[i]->m_nPos - d);
        // An entry's end loses the part of the range before it.
        if (fields[i]->m_nKind == GField::TOCEntry)
            if (auto* entry = dynamic_cast<GFieldTOCEntry*>(fields[i])) {
                const int end = entry->m_nEnd;
                entry->m_nEnd = std::max(end - std::max(std::min(b, end) - a, 0), 0);
            }
    }
    // Paragraphs and lines inside the range.
    {
        int g = FindParagraphAt(a), j = FindParagraphAt(b);
        if (g < j && a == lines[paragraphs[g].firstLine].start) {
            --g;
            --j;
        }
        for (int k = j; k > g; --k)
            RemoveParagraphRecord(k);
    }
    {
        int g = FindLineAt(a), j = FindLineAt(b);
        if (g < j && a == lines[g].start) {
            --g;
            --j;
        }
        // The clipboard document is never shown: its lines are put right once, at the end.
        const BOOL lineRedraw = redrawFlag && !IsClipboardDocument(document) ? TRUE : FALSE;
        for (int k = j; k > g; --k)
            RemoveLineRecord(k, lineRedraw);
        // The line that keeps a: its stretches beyond an obstacle start earlier by as much.
        if (g >= 0 && g < lines.GetCount())
            if (SegmentTable* segs = lines[g].segments)
                for (int s = 1; s < segs->GetCount(); ++s)
                    if ((*segs)[s].end > a)
                        (*segs)[s].end = std::max((*segs)[s].end - d, a);
        for (int i = 0; i < lines.GetCount(); ++i) {
            if (lines[i].start <= a)
                continue;
            lines[i].start = std::max(lines[i].start - d, a);
            if (SegmentTable* segs = lines[i].segments)
                for (int s = 0; s < segs->GetCount(); ++s)
                    if ((*segs)[s].end != -1)
                        (*segs)[s].end = std::max((*segs)[s].end - d, a);
        }
        // The lines around the gap lost text without being broken again.
        DropLineAdvances(g, g + 1);
    }
    // Runs wholly inside the range; one real run and the sentinel always stay.
    for (int i = charRuns.GetCount() - 2; i >= 0 && charRuns.GetCount() > 2; --i) {
        const int start = charRuns[i].start;
        const int end = charRuns[i + 1].start;
        if (start >= a && (end <= b || b >= length - 3) && start < b)
            charRuns.RemoveAt(i);
    }
    for (int i = 0; i < charRuns.GetCount(); ++i)
        shiftBack(charRuns[i].start);
    if (charRuns[0].start != 0)
        charRuns[0].start = 0;
    CompactCharRuns(a);
    for (int i = shadeGroups.GetCount() - 1; i >= 0; --i) {
        ShadeGroup& g = shadeGroups[i];
        if (g.start >= a && g.end <= b) {
            shadeGroups.RemoveAt(i);
            continue;
        }
        shiftBack(g.start);
        shiftBack(g.end);
    }
    MergeEqualGroups(shadeGroups);
    for (int i = 0; i < columnBlocks.GetCount(); ++i)
        shiftBack(columnBlocks[i].start);
    if (kind == MainText && document && document->GetMainBody() == this)
        for (int s = 1; s < document->GetSectionCount(); ++s)
            shiftBack(document->GetSection(s).start);
    text.RemoveAt(a, d);
    hyphenFlags.RemoveAt(a, d);
    // The sentinels sit at the last index.
    const int lastIndex = text.GetCount() - 1;
    charRuns.Last().start = lastIndex;
    lines.Last().start = lastIndex;
    columnBlocks.Last().start = lastIndex;
    // The items after a removed one count again without it.
    if (removedItem >= 0)
        RefreshListNumbers(removedItem, TRUE);
    // The lines below the removed ones move up; without the flag only the first two are put
    // right and the next layout does the rest.
    if (lines.GetCount() > 1)
        UpdateLineTops(0, redrawFlag, -1);
    // The text of a removed section takes the page set-up of the one it joined (once the tables
    // are in step again).
    if (joinedSection >= 0)
        ReapplySectionPageSetup(document, joinedSection);
}

void CTextBody::ReplaceStyleRef(SHORT oldStyle, BYTE oldNamed, SHORT charStyle, BYTE charNamed, SHORT paraStyle,
                                BYTE paraNamed)
{
    for (int i = 0; i + 1 < charRuns.GetCount(); ++i)
        if (charRuns[i].style == oldStyle && charRuns[i].named == oldNamed) {
            charRuns[i].style = charStyle;
            charRuns[i].named = charNamed;
        }
    for (int i = 0; i + 1 < paragraphs.GetCount(); ++i)
        if (paragraphs[i].style == oldStyle && paragraphs[i].named == oldNamed) {
            paragraphs[i].style = paraStyle;
            paragraphs[i].named = paraNamed;
        }
}

void CTextBody::SetColumnWidth(int block, int value, int column)
{
    if (column < 0 || column > 5)
        return;
    for (int b = 0; b < columnBlocks.GetCount(); ++b)
        if (block == -1 || block == b)
            columnBlocks[b].columns[column][0] = value;
}

void CTextBody::ScaleColumnWidths(int first, int end, int W)
{
    for (int b = std::max(first, 0); b < end && b < columnBlocks.GetCount(); ++b) {
        ColumnBlock& block = columnBlocks[b];
        const int count = std::clamp(block.Columns(), 1, 6);
        LONGLONG S = 0;
        for (int c = 0; c < count; ++c)
            S += block.columns[c][0] + (c + 1 < count ? block.columns[c][1] : 0);
        if (S <= 0)
            continue;
        LONGLONG used = 0;
        for (int c = 0; c + 1 < count; ++c) {
            const INT width = INT(LONGLONG(W) * block.columns[c][0] / S);
            block.columns[c][1] = INT(LONGLONG(W) * block.columns[c][1] / S);
            SetColumnWidth(b, width, c);
            used += width + block.columns[c][1];
        }
        SetColumnWidth(b, INT(W - used), count - 1);
    }
}
