#include "apps/qvwrite/fields/FootNote.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"

#include <atomic>
#include <algorithm>
#include <vector>

namespace {

// Placement of one note re-places the others; the notes it re-places do not go on from there.
int g_placing = 0;

// A note body of the document with its inner mark, not yet in the document's list.
CTextBody* MakeNoteBody(CWDocument* doc, const CString& mark, INT number)
{
    auto* note = new CTextBody(doc, CTextBody::FootnoteBody);
    const INT recording = doc->recordUndo;
    doc->recordUndo = 0;
    auto* inner = new GFootNote(note, 0, -1);
    inner->m_strMark = mark;
    inner->m_nNumber = number;
    note->InsertField(inner, FALSE);
    doc->recordUndo = recording;
    return note;
}

// The note text after the inner mark, with its character and paragraph formats. Inline
// objects inside a note are not copied (their placeholders are left out).
void CopyNoteText(const CTextBody& from, CTextBody& to)
{
    const int end = from.GetTextLength() - 3;
    if (end <= 1)
        return;
    const std::u16string all = from.GetTextRange(1, end);
    std::u16string kept;
    std::vector<int> at(size_t(end - 1) + 1);
    for (int i = 1; i < end; ++i) {
        at[size_t(i - 1)] = 1 + int(kept.size());
        if (all[size_t(i - 1)] != 1)
            kept += all[size_t(i - 1)];
    }
    at[size_t(end - 1)] = 1 + int(kept.size());
    if (kept.empty())
        return;
    to.InsertText(1, kept, nullptr, FALSE);
    auto target = [&](int pos) { return at[size_t(std::clamp(pos, 1, end) - 1)]; };
    for (int r = 0; r + 1 < from.charRuns.GetCount(); ++r) {
        const int a = std::max(from.charRuns[r].start, 1), b = std::min(from.charRuns[r + 1].start, end);
        if (a < b && target(a) < target(b))
            to.PointRunsAt(target(a), target(b), from.charRuns[r].style, from.charRuns[r].named);
    }
    if (from.paragraphs.GetCount() == to.paragraphs.GetCount())
        for (int i = 0; i < to.paragraphs.GetCount(); ++i) {
            to.paragraphs[i].style = from.paragraphs[i].style;
            to.paragraphs[i].named = from.paragraphs[i].named;
        }
}

bool IsPointingFrame(const CFrame* f) { return f->vAnchor == 9 || f->vAnchor == 10 || f->vAnchor == 14; }

// A frame in which a note went on at a later page's foot goes; a note placed below it takes its
// place.
void DropContinuation(CWDocument* doc, CFrame* frame)
{
    auto& list = doc->noteContinuations;
    list.erase(std::remove(list.begin(), list.end(), frame), list.end());
    for (CFrame* f : doc->frames)
        if (f != frame && IsPointingFrame(f) && f->vRef == reinterpret_cast<LONG_PTR>(frame)) {
            f->vRef = frame->vRef;
            f->hRef = frame->hRef;
            f->y = frame->y;
        }
    frame->owned = 1;
    frame->Destroy();
}

} // namespace

GFootNote::GFootNote(CTextBody* body, int pos, int style) : GField(body, pos), m_nNumStyle(style), m_strMark(u"1")
{
    m_nKind = FootNote;
    if (style >= 0)
        CreateNoteBody();
}

GFootNote::GFootNote(const GFootNote& source, CTextBody* body, int pos)
    : GField(source), m_nNumStyle(source.m_nNumStyle), m_bRestartEachPage(source.m_bRestartEachPage),
      m_nFixedNumber(source.m_nFixedNumber), m_nNumber(source.m_nNumber), m_strMark(source.m_strMark)
{
    m_pBody = body;
    if (pos != -1)
        m_nPos = pos;
    if (m_nNumStyle < 0)
        return;
    CreateNoteBody();
    if (CTextBody* from = source.GetNoteBody(); m_pNoteBody && from)
        CopyNoteText(*from, *m_pNoteBody);
}

GFootNote::~GFootNote()
{
    if (m_bOwnsNote)
        delete m_pNoteBody;
}

void GFootNote::CreateNoteBody()
{
    if (GetNoteBody() || !m_pBody || !m_pBody->document)
        return;
    CWDocument* doc = m_pBody->document;
    m_pNoteBody = MakeNoteBody(doc, m_strMark, m_nNumber);
    doc->bodies.push_back(m_pNoteBody);
    if (!doc->loadDepth)
        EnsureNoteFrame();
}

CFrame* GFootNote::GetNoteFrame() const
{
    CTextBody* note = m_bOwnsNote ? nullptr : GetNoteBody();
    return note ? note->firstFrame : nullptr;
}

CTextBody* GFootNote::GetMainText(int* pos) const
{
    if (!m_pBody)
        return nullptr;
    if (m_pBody->kind == CTextBody::MainText) {
        if (pos)
            *pos = m_nPos;
        return m_pBody;
    }
    // A cell of a table that stands in the main text: the note belongs to the row's page.
    CTextBody* main = m_pBody->kind == CTextBody::CellBody && m_pBody->firstFrame ? m_pBody->firstFrame->anchorBody : nullptr;
    if (!main || main->kind != CTextBody::MainText)
        return nullptr;
    GField* piece = nullptr;
    if (!main->FindTableCellByBody(m_pBody, &piece) || !piece)
        return nullptr;
    if (pos)
        *pos = piece->m_nPos;
    return main;
}

namespace {
std::atomic<long> g_liveNotes{0};
} // namespace

GFootNote::Counted::Counted() { g_liveNotes.fetch_add(1, std::memory_order_relaxed); }
GFootNote::Counted::Counted(const Counted&) { g_liveNotes.fetch_add(1, std::memory_order_relaxed); }
GFootNote::Counted::~Counted() { g_liveNotes.fetch_sub(1, std::memory_order_relaxed); }

bool GFootNote::AnyExist() { return g_liveNotes.load(std::memory_order_relaxed) > 0; }

void GFootNote::AppendNotesAt(GField* field, std::vector<GFootNote*>& out)
{
    if (!field)
        return;
    if (field->m_nKind == FootNote) {
        if (auto* note = dynamic_cast<GFootNote*>(field); note && note->m_nNumStyle >= 0)
            out.push_back(note);
        return;
    }
    // Every page's layout and drawing asks each table of the page; a document without notes
    // skips the walk through the cells.
    auto* piece = field->m_nKind == Table && AnyExist() ? dynamic_cast<GFieldTable*>(field) : nullptr;
    if (!piece || !piece->m_pTable)
        return;
    std::vector<CTableCellContent*> cells;
    piece->m_pTable->GetCellsInRows(cells, piece->m_nFirstRow, piece->GetLastShownRow());
    for (CTableCellContent* cell : cells)
        if (CTextBody* body = cell ? cell->GetBody() : nullptr)
            for (int i = 0; i < body->fields.GetCount(); ++i)
                if (body->fields[i]->m_nKind == FootNote)
                    AppendNotesAt(body->fields[i], out);
}

std::vector<GFootNote*> GFootNote::NotesOf(const CTextBody& main)
{
    std::vector<GFootNote*> out;
    if (!AnyExist())
        return out;
    for (int i = 0; i < main.fields.GetCount(); ++i)
        AppendNotesAt(main.fields[i], out);
    return out;
}

std::vector<GFootNote*> GFootNote::NotesFromPage(const CTextBody& main, int page, BOOL onlyThat)
{
    std::vector<GFootNote*> out;
    if (!AnyExist())
        return out;
    // The page of a reference grows with its place and the fields stand in place order: the
    // fields from the page on are found by halving. Placing a note walks only its page's notes
    // (every note's placement had walked all notes, at every insertion of a long file's notes).
    const int last = std::max(0, main.GetChainFrameCount() - 1);
    auto pageOf = [&](int k) { return std::clamp(main.FindFrameIndexAt(main.fields[k]->m_nPos), 0, last); };
    int i = 0;
    for (int n = main.fields.GetCount(); n > 0;) {
        const int half = n / 2;
        if (pageOf(i + half) < page) {
            i += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    for (; i < main.fields.GetCount(); ++i) {
        if (onlyThat && pageOf(i) > page)
            break;
        AppendNotesAt(main.fields[i], out);
    }
    return out;
}

BOOL GFootNote::InMainText() const
{
    if (m_nNumStyle < 0 || !m_pBody || !m_pBody->document || m_pBody->document->loadDepth ||
        m_pBody->document->NotePlacementHeld())
        return FALSE;
    const CTextBody* main = GetMainText();
    return main && main->firstFrame;
}

int GFootNote::ReferencePage() const
{
    int pos = 0;
    CTextBody* main = InMainText() ? GetMainText(&pos) : nullptr;
    if (!main)
        return -1;
    return std::clamp(main->FindFrameIndexAt(pos), 0, std::max(0, main->GetChainFrameCount() - 1));
}

void GFootNote::EnsureNoteFrame()
{
    CTextBody* note = m_bOwnsNote ? nullptr : GetNoteBody();
    // Only a reference that stands in its body shows its note.
    if (!note || note->firstFrame || !InMainText() || m_pBody->GetFieldAt(m_nPos) != this)
        return;
    const int page = ReferencePage();
    CFrame* pageFrame = GetMainText()->GetChainFrame(page);
    if (!pageFrame)
        return;
    CWDocument* doc = m_pBody->document;
    PageFormat* f = pageFrame->GetPageFormat();
    const INT left = f ? f->LeftMargin() : 0, width = f ? std::max<INT>(0, f->PrintableWidth()) : pageFrame->width;
    // Page-level, below its reference frame, as tall as its text.
    auto* frame = new CFrame(doc, nullptr, note, left, 0, width, 0, page, reinterpret_cast<LONG_PTR>(pageFrame), 0, 9,
                             0, 1, 0, 0, 0);
    frame->maxHeight = pageFrame->maxHeight;
    note->firstFrame = frame;
    doc->frames.push_back(frame);
    frame->SyncContentWidth();
    note->MarkAllForLayout();
    note->ReformatAll();
    LinkOnPage(page);
    frame->UpdateRect(FALSE);
}

void GFootNote::LinkOnPage(int page)
{
    CFrame* frame = GetNoteFrame();
    if (!frame)
        return;
    // Notes read in the order of their references: below the note of the nearest earlier
    // reference on the page, else below the page's text.
    CTextBody* main = GetMainText();
    if (!main)
        return;
    CFrame* above = main->GetChainFrame(page);
    CWDocument* doc = main->document;
    // Notes that go on from the pages before stand first.
    if (doc)
        for (CFrame* f : doc->noteContinuations)
            if (f->hRef == page && f->contentBody != GetNoteBody())
                above = f;
    for (GFootNote* other : NotesFromPage(*main, page, TRUE)) {
        if (other == this)
            break;
        if (other->ReferencePage() != page)
            continue;
        if (CFrame* f = other->GetNoteFrame(); f && f != frame)
            above = f;
    }
    frame->vAnchor = 9;
    frame->vRef = reinterpret_cast<LONG_PTR>(above);
    frame->hRef = page;
    // The page's first note stands below the separator's line, where the document keeps one.
    frame->y = above == main->GetChainFrame(page) && doc ? doc->noteSeparatorRoom : 0;
}

void GFootNote::RemoveContinuations()
{
    CTextBody* note = m_bOwnsNote ? nullptr : GetNoteBody();
    CFrame* first = note ? note->firstFrame : nullptr;
    if (!first || !first->next)
        return;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    while (doc && first->next)
        DropContinuation(doc, first->next);
}

void GFootNote::UpdateContinuations()
{
    static int depth = 0;
    CTextBody* note = m_bOwnsNote ? nullptr : GetNoteBody();
    CFrame* first = note ? note->firstFrame : nullptr;
    CTextBody* main = first && depth == 0 && InMainText() ? GetMainText() : nullptr;
    if (!main || note->lines.GetCount() < 2)
        return;
    ++depth;
    CWDocument* doc = m_pBody->document;
    // The pages after the one the note starts on.
    const int page = std::max(CFrame::FirstPage(first->GetPageRange(TRUE)), 0);
    for (int guard = 0; guard < 1000; ++guard) {
        const int count = note->GetChainFrameCount();
        CFrame* tail = note->GetChainFrame(count - 1);
        int a = 0, b = 0;
        const bool shows = note->GetFrameLines(count - 1, a, b);
        // A frame left with no lines, or whose page has gone, goes.
        if (count > 1 && (!shows || page + count - 1 >= main->GetChainFrameCount())) {
            DropContinuation(doc, tail);
            note->MarkAllForLayout();
            note->ReformatAll();
            continue;
        }
        // The last frame takes the rest: more than its room goes on to the next page, where
        // there is one (what no page takes is reported when the document prints).
        const LONGLONG height = shows ? LONGLONG(note->lines[b].top) - note->lines[a].top : 0;
        if (height + 8 <= tail->GetHeight() || first->maxHeight < 1)
            break;
        CFrame* pageFrame = main->GetChainFrame(page + count);
        if (!pageFrame)
            break;
        PageFormat* f = pageFrame->GetPageFormat();
        const INT left = f ? f->LeftMargin() : first->x, width = f ? std::max<INT>(0, f->PrintableWidth()) : first->width;
        auto* frame = new CFrame(doc, nullptr, note, left, 0, width, 0, page + count, reinterpret_cast<LONG_PTR>(pageFrame),
                                 0, 9, 0, 1, 0, 0, 0);
        frame->maxHeight = first->maxHeight;
        tail->next = frame;
        doc->frames.push_back(frame);
        doc->noteContinuations.push_back(frame);
        note->MarkAllForLayout();
        note->ReformatAll();
    }
    // Each frame after the first at the foot of the page after the one before it, below the
    // notes that went on there from earlier pages.
    int k = 1;
    for (CFrame* f = first->next; f; f = f->next, ++k) {
        const int on = page + k;
        CFrame* above = main->GetChainFrame(on);
        for (CFrame* other : doc->noteContinuations) {
            if (other == f)
                break;
            if (other->hRef == on)
                above = other;
        }
        const LONG_PTR vRef = reinterpret_cast<LONG_PTR>(above);
        const INT y = above == main->GetChainFrame(on) ? doc->noteSeparatorRoom : 0;
        f->vAnchor = 9;
        f->vRef = vRef;
        f->hRef = on;
        f->y = y;
        f->maxHeight = first->maxHeight;
        f->UpdateRect(FALSE);
    }
    --depth;
}

INT GFootNote::SpaceBelowReference(int page) const
{
    int first = 0, end = 0, pos = 0;
    CTextBody* main = InMainText() ? GetMainText(&pos) : nullptr;
    if (!main || !main->GetFrameLines(page, first, end))
        return 0;
    CFrame* pageFrame = main->GetChainFrame(page);
    const PageFormat* f = pageFrame ? pageFrame->GetPageFormat() : nullptr;
    if (!f)
        return 0;
    // Pagination moves the reference's line on to the next page when its note does not fit
    // below it, so the note may take the room below that line at the top of a page. The room
    // below where the line stands now would cut a note on a page's last lines to that room,
    // and the cut note would never push the line on.
    const int line = std::clamp(main->FindLineAt(pos), first, std::max(first, end - 1));
    const LONGLONG text = LONGLONG(f->w[7]) - f->w[5];
    const LONGLONG used = main->lines[line].height;
    return INT(std::clamp<LONGLONG>(text - used - 5, INT_MIN, INT_MAX));
}

INT GFootNote::NoteHeightLimit(int page) const
{
    const INT space = SpaceBelowReference(page);
    return space <= 50 || space > 4999 ? 5000 : space;
}

void GFootNote::PlaceOnPage(int page, BOOL force, BOOL propagate)
{
    if (!InMainText())
        return;
    EnsureNoteFrame();
    CFrame* frame = GetNoteFrame();
    if (!frame)
        return;
    const int p = page < 0 ? ReferencePage() : page;
    const int now = CFrame::FirstPage(frame->GetPageRange(TRUE));
    if (now == p && !force)
        return;
    // A note moving back to an earlier page gets no more than the room that page can give it,
    // the limit its numbering sets too (a smaller one would stay until the next numbering).
    if (p < now && frame->GetHeight() > SpaceBelowReference(p))
        frame->maxHeight = NoteHeightLimit(p);
    const LONG_PTR vRef = frame->vRef, hRef = frame->hRef;
    LinkOnPage(p);
    const bool changed = frame->vRef != vRef || frame->hRef != hRef || now != p;
    frame->UpdateRect(FALSE);
    UpdateContinuations();
    if ((!changed && !propagate) || g_placing)
        return;
    ++g_placing;
    CFrame::DeferPageFrameUpdates(TRUE);
    CFrame::KeepPlacedTops(TRUE);
    // A note's frame hangs below the notes before it on its page: a note placed or moved changes
    // the pages it left and came to and those after them (notes going on from a page), never
    // the pages before.
    for (GFootNote* other : NotesFromPage(*GetMainText(), std::max(0, std::min(now, p)), FALSE))
        if (other != this)
            other->PlaceOnPage(-1, TRUE, FALSE);
    CFrame::KeepPlacedTops(FALSE);
    CFrame::DeferPageFrameUpdates(FALSE);
    --g_placing;
}

void GFootNote::PlaceAll(const std::vector<GFootNote*>& notes)
{
    // Each note is placed here in turn: one that moves need not place the others again.
    ++g_placing;
    CFrame::DeferPageFrameUpdates(TRUE);
    CFrame::KeepPlacedTops(TRUE);
    // The frames of notes placed the first time take their names in one batch (each name
    // looked at every frame of the document).
    CFrame::BatchPageNames(TRUE);
    for (GFootNote* note : notes) {
        note->Update();
        note->PlaceOnPage(-1, TRUE, FALSE);
    }
    CFrame::BatchPageNames(FALSE);
    CFrame::KeepPlacedTops(FALSE);
    CFrame::DeferPageFrameUpdates(FALSE);
    --g_placing;
}

void GFootNote::OnInserted()
{
    if (m_nNumStyle < 0 || !m_pBody || !m_pBody->document)
        return;
    CWDocument* doc = m_pBody->document;
    if (m_bOwnsNote && m_pNoteBody) {
        m_pNoteBody->document = doc;
        doc->bodies.push_back(m_pNoteBody);
        m_bOwnsNote = FALSE;
    } else if (!GetNoteBody()) {
        m_bOwnsNote = FALSE;
        m_pNoteBody = nullptr;
        CreateNoteBody();
    }
    if (!InMainText())
        return;
    EnsureNoteFrame();
    PlaceOnPage(-1, TRUE, TRUE);
}

void GFootNote::OnRemoved()
{
    CTextBody* note = m_bOwnsNote ? nullptr : GetNoteBody();
    if (!note || !m_pBody || !m_pBody->document)
        return;
    CWDocument* doc = m_pBody->document;
    RemoveContinuations();
    if (CFrame* frame = note->firstFrame) {
        // The note below this one takes its place.
        for (CFrame* f : doc->frames)
            if (f != frame && IsPointingFrame(f) && f->vRef == reinterpret_cast<LONG_PTR>(frame)) {
                f->vRef = frame->vRef;
                f->hRef = frame->hRef;
                f->UpdateRect(FALSE);
            }
        const auto at = std::find(doc->frames.begin(), doc->frames.end(), frame);
        if (at != doc->frames.end()) {
            doc->RemoveFrameAt(int(at - doc->frames.begin()));
        } else {
            note->firstFrame = frame->next;
            frame->destroying = 1;
            frame->Destroy();
        }
    }
    const auto at = std::find(doc->bodies.begin(), doc->bodies.end(), note);
    if (at != doc->bodies.end()) {
        const INT owned = note->ownedByDocument;
        note->ownedByDocument = 0;
        doc->RemoveBodyAt(int(at - doc->bodies.begin()));
        note->ownedByDocument = owned;
        doc->retiredBodies.push_back(note);
    }
    m_pNoteBody = nullptr;
    m_nNoteIndex = -1;
}

CTextBody* GFootNote::GetNoteBody() const
{
    if (!m_pNoteBody && m_nNoteIndex >= 0 && m_pBody && m_pBody->document) {
        // Only a footnote body other than the reference's own can hold the note.
        CWDocument* doc = m_pBody->document;
        if (m_nNoteIndex < doc->GetBodyCount()) {
            CTextBody* b = doc->GetBody(m_nNoteIndex);
            if (b && b != m_pBody && b->kind == CTextBody::FootnoteBody)
                m_pNoteBody = b;
        }
        m_nNoteIndex = -1;
    }
    return m_pNoteBody;
}

int GFootNote::PageOf() const
{
    int pos = m_nPos;
    CTextBody* main = GetMainText(&pos);
    if (!main)
        main = m_pBody;
    return main ? main->FindFrameIndexAt(pos) : 0;
}

void GFootNote::Update()
{
    m_bNew = 0;
    // The inner mark takes its number from the reference; what the renumbering marked in the
    // note is shown. Only pending changes are shown, so a mark read while painting causes no
    // further paint.
    if (m_nNumStyle < 0) {
        if (m_pBody)
            m_pBody->UpdateLayout(TRUE);
        return;
    }
    int number = m_nFixedNumber;
    if (!number) {
        number = 1;
        const int page = m_bRestartEachPage ? PageOf() : 0;
        // The nearest note before this one in reading order that counts: those of the text
        // before it, a table's cells' among them.
        auto counts = [&](const GFootNote* other) {
            if (other == this)
                return false;
            if (m_bRestartEachPage ? other->PageOf() != page : other->m_nNumStyle != m_nNumStyle)
                return false;
            number = other->m_nNumStyle == m_nNumStyle ? int(UINT(other->m_nNumber) + 1u) : 1;
            return true;
        };
        if (CTextBody* main = GetMainText(); main && main != m_pBody) {
            std::vector<GFootNote*> before = NotesOf(*main);
            before.erase(std::find(before.begin(), before.end(), this), before.end());
            for (auto it = before.rbegin(); it != before.rend(); ++it)
                if (counts(*it))
                    break;
        } else if (m_pBody) {
            std::vector<GFootNote*> at;
            bool found = false;
            for (int i = m_pBody->LowerBoundField(m_nPos) - 1; i >= 0 && !found; --i) {
                at.clear();
                AppendNotesAt(m_pBody->fields[i], at);
                found = std::find_if(at.rbegin(), at.rend(), counts) != at.rend();
            }
        }
    }
    if (number != m_nNumber || m_nNumStyle != m_nLastStyle || m_bRestartEachPage != m_bLastRestart)
        Renumber(number);
    if (!InMainText())
        return;
    // The note may take the room between its reference and the page's foot.
    EnsureNoteFrame();
    CFrame* frame = GetNoteFrame();
    if (!frame)
        return;
    const int page = ReferencePage();
    const INT limit = NoteHeightLimit(page);
    if (frame->maxHeight != limit) {
        frame->maxHeight = limit;
        frame->UpdateRect(FALSE);
    }
    if (CFrame::FirstPage(frame->GetPageRange(TRUE)) != page)
        PlaceOnPage(page, FALSE, FALSE);
    UpdateContinuations();
}

void GFootNote::Renumber(int number)
{
    m_nNumber = number;
    m_nLastStyle = m_nNumStyle;
    m_bLastRestart = m_bRestartEachPage;
    m_strMark = CString(fieldnum::NumberText(m_nNumStyle, number));
    if (m_pBody) {
        const int line = m_pBody->FindLineAt(m_nPos);
        m_pBody->AddRedrawLines(line + 1, line);
    }
    if (CTextBody* note = GetNoteBody())
        for (int i = 0; i < note->fields.GetCount(); ++i)
            if (GField* f = note->fields[i]; f->m_nKind == FootNote && static_cast<GFootNote*>(f)->m_nNumStyle < 0) {
                auto* inner = static_cast<GFootNote*>(f);
                inner->m_nNumber = number;
                inner->m_strMark = m_strMark;
                const int line = note->FindLineAt(inner->m_nPos);
                note->AddRedrawLines(line + 1, line);
                break;
            }
}

const char16_t* GFootNote::GetText(int)
{
    Update();
    return m_strMark;
}

GField* GFootNote::Clone() { return new GFootNote(*this, m_pBody, -1); }
GField* GFootNote::Duplicate() const
{
    auto* copy = new GFootNote(*this, nullptr, -1);
    copy->m_pBody = m_pBody;
    copy->m_nLastStyle = m_nLastStyle;
    copy->m_bLastRestart = m_bLastRestart;
    CTextBody* from = m_bOwnsNote ? m_pNoteBody : GetNoteBody();
    if (m_nNumStyle >= 0 && from && from->document) {
        copy->m_pNoteBody = MakeNoteBody(from->document, m_strMark, m_nNumber);
        copy->m_bOwnsNote = TRUE;
        CopyNoteText(*from, *copy->m_pNoteBody);
    }
    return copy;
}

void GFootNote::LoadTail(CArchive& ar, BOOL old)
{
    GField::Load(ar);
    ar >> m_nNumStyle;
    if (old) {
        CStringA mark;
        ar >> mark;
        m_strMark = CString(mark);
    } else {
        ar >> m_strMark;
    }
    INT index = -1;
    ar >> m_bRestartEachPage >> m_nFixedNumber >> m_nNumber >> index;
    m_pNoteBody = nullptr;
    m_nNoteIndex = index >= 0 ? index : -1;
    m_nLastStyle = m_nNumStyle;
    m_bLastRestart = m_bRestartEachPage;
    m_bNew = 0;
}

void GFootNote::StoreTail(CArchive& ar, BOOL old)
{
    GField::Store(ar);
    ar << m_nNumStyle;
    if (old)
        ar << CStringA(m_strMark);
    else
        ar << m_strMark;
    INT index = -1;
    if (CTextBody* note = GetNoteBody(); note && m_pBody && m_pBody->document)
        for (int i = 0; i < m_pBody->document->GetBodyCount(); ++i)
            if (m_pBody->document->GetBody(i) == note) {
                index = i;
                break;
            }
    ar << m_bRestartEachPage << m_nFixedNumber << m_nNumber << index;
}

void GFootNote::Load(CArchive& ar) { LoadTail(ar, FALSE); }
void GFootNote::Store(CArchive& ar) { StoreTail(ar, FALSE); }
void GFootNote::LoadOld(CArchive& ar) { LoadTail(ar, TRUE); }
void GFootNote::StoreOld(CArchive& ar) { StoreTail(ar, TRUE); }
