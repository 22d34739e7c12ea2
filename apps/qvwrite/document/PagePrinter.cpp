// The pages of a document: laid out, drawn frame by frame and printed into a PDF file.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/files/OpenSaveOptions.h"
#include "libs/qvcore/view/PrintJob.h"
#include "support/qvshare/pdf/PrintToPdf.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PrintHook.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <array>
#include <climits>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr UINT IdsPdfDriverMissing = 23579;
constexpr UINT IdsPrintStartFailed = 61702;
// Half a point in tenths of a millimetre, rounded.
constexpr INT NoteRuleWidth = 2;

const PageFormat& PageFormatOf(CWDocument& doc, int page)
{
    CTextBody* main = doc.GetMainBody();
    int first = 0, end = 0;
    int pos = 0;
    if (main && main->GetFrameLines(page, first, end))
        pos = main->lines[first].start;
    return doc.GetSection(std::max(0, doc.FindSectionAt(pos))).Effective();
}

// The frame of body that shows its part of the page (none past the end of its chain).
CFrame* PageFrameOf(CTextBody& body, int page) { return body.GetChainFrame(page); }

// The rule that parts a page's notes from its text: along the top edge of the first note's frame,
// inside the leading above its first line, so it needs no room of its own in the layout.
void DrawNoteSeparator(HDC dc, INT left, INT top, INT length)
{
    if (length <= 0)
        return;
    const int saved = SaveDC(dc);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, DWORD(NoteRuleWidth), &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    const int y = -(top + NoteRuleWidth / 2);
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, left + length, y);
    SelectObject(dc, old);
    DeleteObject(pen);
    RestoreDC(dc, saved);
}

// The footnotes of the main text (its tables' cells' among them), in the order of their
// references.
std::vector<GFootNote*> FootNotesOf(CTextBody& main) { return GFootNote::NotesOf(main); }

} // namespace

void CWDocument::LayoutAllBodies()
{
    // The whole layout settles the notes itself, once, after every body is laid out.
    ++m_settleSuspended;
    // The views follow once, at the end: each note's layout had set their scroll sizes over
    // every page again.
    {
        ViewRefreshHold hold(this);
        // The notes' frames, made as their references are first measured, take their names in
        // one batch (each name had looked at every frame of the document).
        CFrame::BatchPageNames(TRUE);
        // The page-level frames that follow one that moved (the notes below a page's text and
        // below each other) follow at the end, in one pass: each move had walked every
        // page-level frame, and each note moves as the text is laid out.
        CFrame::DeferPageFrameUpdates(TRUE);
        LayoutBodiesAndNotes();
        CFrame::DeferPageFrameUpdates(FALSE);
        CFrame::BatchPageNames(FALSE);
    }
    --m_settleSuspended;
    m_settledNotes = NoteLayoutSnapshot();
    m_layoutCurrent = !IsModified();
}

void CWDocument::LayoutBodiesAndNotes()
{
    struct SteadySections {
        SteadySections() { CFrame::HoldSections(TRUE); }
        ~SteadySections() { CFrame::HoldSections(FALSE); }
    } steady;
    // A cell's text is laid out by its table, as part of the body the table stands in: laying
    // it out on its own as well doubled the work of every table.
    for (CTextBody* b : bodies)
        b->MarkAllForLayout();
    // Headers and footers first: the heights they take give the pages' text areas, which the
    // main text is then laid out in once. Headers of their own heights (a Word file's) move the
    // text below them only here (laid out after the main text, a header taller than the top
    // margin printed over it); the program's own headers keep the margins set with them.
    auto headerOrFooter = [](const CTextBody* b) {
        return b && b->kind >= CTextBody::FirstHeader && b->kind <= CTextBody::EvenFooter;
    };
    for (CTextBody* b : bodies)
        if (headerOrFooter(b))
            b->ReformatAll();
    if (ownHeaderHeights)
        LayoutHeadersFooters(0);
    for (CTextBody* b : bodies)
        if (b && !headerOrFooter(b) && (b->kind != CTextBody::CellBody || !b->firstFrame || !b->firstFrame->anchorBody))
            b->ReformatAll();
    CTextBody* main = GetMainBody();
    const std::vector<GFootNote*> notes = main ? FootNotesOf(*main) : std::vector<GFootNote*>();
    // The notes take room from their pages, which may push references onto later pages: a
    // few rounds until the pages of the references hold still.
    std::vector<int> pages;
    for (int round = 0; round < 4 && !notes.empty(); ++round) {
        GFootNote::PlaceAll(notes);
        LayoutHeadersFooters(0);
        main->MarkAllForLayout();
        main->ReformatAll();
        std::vector<int> now;
        for (GFootNote* note : notes)
            now.push_back(main->FindFrameIndexAt(note->m_nPos));
        if (now == pages)
            break;
        pages = std::move(now);
    }
    GFootNote::PlaceAll(notes);
}

void CWDocument::LayoutAllBodiesUnlessCurrent()
{
    if (!m_layoutCurrent || IsModified())
        LayoutAllBodies();
}

void CWDocument::SetModifiedFlag(BOOL modified)
{
    if (modified)
        m_layoutCurrent = false;
    CQVDoc::SetModifiedFlag(modified);
}

std::vector<std::array<INT, 3>> CWDocument::NoteLayoutSnapshot()
{
    std::vector<std::array<INT, 3>> out;
    CTextBody* main = GetMainBody();
    if (!main)
        return out;
    for (GFootNote* note : FootNotesOf(*main)) {
        CFrame* frame = note->GetNoteFrame();
        out.push_back({INT(main->FindFrameIndexAt(note->m_nPos)),
                       frame ? INT(CFrame::FirstPage(frame->GetPageRange(TRUE))) : -1, frame ? frame->GetHeight() : 0});
    }
    // Where the notes too long for their pages go on, and how much of them.
    for (CFrame* f : noteContinuations)
        out.push_back({INT(f->hRef), INT(f->hRef), f->GetHeight()});
    return out;
}

std::vector<std::u16string> CWDocument::PartsLeftOutOfPages()
{
    std::vector<std::u16string> out;
    CTextBody* main = GetMainBody();
    if (!main)
        return out;
    auto number = [](int n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    };
    // Notes: the lines no frame of theirs has room for (a frame keeps 4 above and below them).
    for (GFootNote* note : FootNotesOf(*main)) {
        CTextBody* text = note->GetNoteBody();
        CFrame* first = note->GetNoteFrame();
        if (!text || !first || text->lines.GetCount() < 2)
            continue;
        const int total = text->lines.GetCount() - 1;
        int shown = 0, index = 0;
        for (CFrame* f = first; f; f = f->next, ++index) {
            const KnownChainIndex place(f, index);
            int a = 0, b = 0;
            if (!text->GetFrameLines(index, a, b) || CFrame::FirstPage(f->GetPageRange(TRUE)) >= GetPageCount())
                continue;
            const LONGLONG room = LONGLONG(f->GetHeight()) - 8;
            for (int l = a; l < b; ++l)
                if (LONGLONG(text->lines[l].top) + text->lines[l].height / 2 - text->lines[a].top <= room)
                    ++shown;
        }
        if (shown < total)
            out.push_back(u"footnote " + std::u16string(note->m_strMark.GetString()) + u" on page " +
                          number(CFrame::FirstPage(first->GetPageRange(TRUE)) + 1) + u": " + number(total - shown) +
                          u" of its " + number(total) + u" lines");
    }
    // Text frames and boxes: the lines that stand below their page's foot. A frame grows with
    // its text only as far as its page, and a box keeps its size; their lines are drawn on past
    // either, but not past the paper: a line counts as shown when its baseline stands on it (to
    // the rounding of a unit or two: a footer's page-number box may touch the paper's edge).
    for (CTextBody* text : bodies) {
        CFrame* f = text ? text->firstFrame : nullptr;
        if (!f || text->kind != CTextBody::FrameBody || text->lines.GetCount() < 2)
            continue;
        const int total = text->lines.GetCount() - 1;
        int shown = 0, index = 0, page = -1;
        for (CFrame* c = f; c; c = c->next, ++index) {
            const KnownChainIndex place(c, index);
            const int on = CFrame::FirstPage(c->GetPageRange(TRUE));
            if (page < 0)
                page = on;
            int a = 0, b = 0;
            PageFormat* format = c->GetPageFormat();
            if (!format || on < 0 || on >= GetPageCount() || !text->GetFrameLines(index, a, b))
                continue;
            const LONGLONG origin = c->GetTextOrigin(on).y;
            for (int l = a; l < b; ++l)
                if (origin + text->GetLineOriginInFrame(l, index).y + text->lines[l].baseline <= format->Height() + 2)
                    ++shown;
        }
        if (shown < total && page >= 0)
            out.push_back(u"a text frame on page " + number(page + 1) + u": " + number(total - shown) + u" of its " +
                          number(total) + u" lines, below the page's foot");
    }
    // Table rows taller than their pages that could not break there.
    for (int k = 0; k < main->fields.GetCount(); ++k) {
        if (main->fields[k]->m_nKind != GField::Table)
            continue;
        auto* part = static_cast<GFieldTable*>(main->fields[k]);
        const int page = main->FindFrameIndexAt(part->m_nPos);
        CFrame* frame = main->GetChainFrame(page);
        if (!frame)
            continue;
        const LONGLONG room = frame->maxHeight > 0 ? LONGLONG(frame->maxHeight) + frame->noteSpace : frame->GetAvailableHeight();
        if (part->GetShownHeight() > room + 10 && !part->TextFitsIn(int(std::clamp<LONGLONG>(room, 0, INT_MAX))))
            out.push_back(u"a table row taller than page " + number(page + 1) + u", below its foot");
    }
    return out;
}

void CWDocument::ReleaseNotePlacement(BOOL place)
{
    if (m_notesHeld <= 0 || --m_notesHeld > 0 || !place)
        return;
    CTextBody* main = GetMainBody();
    const std::vector<GFootNote*> notes = main ? FootNotesOf(*main) : std::vector<GFootNote*>();
    if (notes.empty())
        return;
    // The references' pages first, so that each note looks only at the notes of its page.
    main->Paginate(0);
    CFrame::BatchPageNames(TRUE);
    GFootNote::PlaceAll(notes);
    CFrame::BatchPageNames(FALSE);
    SettleFootNotes();
}

void CWDocument::SettleFootNotes()
{
    CTextBody* main = GetMainBody();
    if (m_settleSuspended || !main || loadDepth > 0 || m_notesHeld > 0)
        return;
    const std::vector<GFootNote*> notes = FootNotesOf(*main);
    std::vector<std::array<INT, 3>> now = NoteLayoutSnapshot();
    if (now == m_settledNotes)
        return;
    ++m_settleSuspended;
    for (int round = 0; round < 4; ++round) {
        // The first page whose notes differ from what the pages were laid out with.
        INT from = 0x7FFFFFFF;
        for (size_t i = 0; i < now.size(); ++i)
            if (i >= m_settledNotes.size() || now[i] != m_settledNotes[i]) {
                from = std::min({from, now[i][0], now[i][1]});
                if (i < m_settledNotes.size())
                    from = std::min({from, m_settledNotes[i][0], m_settledNotes[i][1]});
            }
        if (m_settledNotes.size() > now.size())
            for (size_t i = now.size(); i < m_settledNotes.size(); ++i)
                from = std::min({from, m_settledNotes[i][0], m_settledNotes[i][1]});
        const int page = std::clamp<INT>(from, 0, std::max(main->frameStarts.GetCount() - 2, 0));
        // The notes before that page are where they were: placing them again cost every
        // insertion of a long file's notes a walk through all the notes before.
        GFootNote::PlaceAll(page > 0 ? GFootNote::NotesFromPage(*main, page, FALSE) : notes);
        m_settledNotes = NoteLayoutSnapshot();
        // The pages before keep their notes and so their room.
        LayoutHeadersFooters(0, page);
        main->Paginate(main->frameStarts.GetCount() > 0 ? main->frameStarts[page] : 0);
        now = NoteLayoutSnapshot();
        if (now == m_settledNotes)
            break;
    }
    m_settledNotes = now;
    --m_settleSuspended;
}

const std::vector<GFootNote*>& CWDocument::PrintedNotes::OnPage(const CWDocument& doc, int page)
{
    static const std::vector<GFootNote*> none;
    if (!m_indexed || m_frames != doc.frames.size()) {
        m_byPage.clear();
        for (GFootNote* note : notes) {
            int index = 0;
            for (CFrame* frame = note->GetNoteFrame(); frame; frame = frame->next, ++index) {
                const KnownChainIndex place(frame, index);
                const int on = CFrame::FirstPage(frame->GetPageRange(TRUE));
                if (on < 0)
                    continue;
                if (size_t(on) >= m_byPage.size())
                    m_byPage.resize(size_t(on) + 1);
                if (m_byPage[size_t(on)].empty() || m_byPage[size_t(on)].back() != note)
                    m_byPage[size_t(on)].push_back(note);
            }
        }
        m_frames = doc.frames.size();
        m_indexed = true;
    }
    return page >= 0 && size_t(page) < m_byPage.size() ? m_byPage[size_t(page)] : none;
}

namespace {

// The frames of the three lists a page's drawing walks, in its order, with the conditions that
// do not depend on the page; f(list, frame) for each.
template <class F> void ForEachPaintedFrame(CWDocument& doc, F&& f)
{
    CTextBody* main = doc.GetMainBody();
    if (!main)
        return;
    auto laidOut = [](const CFrame* frame) { return frame->rect.left != CFrame::NeverLaidOut; };
    for (CTextBody* b : doc.bodies) {
        if (!b || b->kind != CTextBody::FrameBody)
            continue;
        for (CFrame* frame = b->firstFrame; frame; frame = frame->next)
            if (!frame->anchorBody && laidOut(frame))
                f(0, frame);
    }
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i) {
        CFrame* frame = main->anchoredFrames[i];
        if (frame && frame->contentBody && frame->contentBody->kind == CTextBody::FrameBody && laidOut(frame))
            f(1, frame);
    }
    auto paintedByItsAnchor = [&](const CTextBody* in) {
        return in && in != main && in->firstFrame && !in->firstFrame->anchorBody;
    };
    for (CTextBody* b : doc.bodies) {
        if (!b || b->kind != CTextBody::FrameBody)
            continue;
        for (CFrame* frame = b->firstFrame; frame; frame = frame->next)
            if (frame->anchorBody && frame->anchorBody != main && !paintedByItsAnchor(frame->anchorBody) &&
                laidOut(frame))
                f(2, frame);
    }
}

} // namespace

const std::array<std::vector<CFrame*>, 3>& CWDocument::PrintedNotes::FramesOn(CWDocument& doc, int page)
{
    CTextBody* main = doc.GetMainBody();
    const std::array<size_t, 3> counts{doc.bodies.size(), doc.frames.size(),
                                       main ? size_t(main->anchoredFrames.GetCount()) : 0};
    if (!m_framesIndexed || counts != m_frameCounts) {
        for (auto& pages : m_framesByPage)
            pages.clear();
        for (auto& repeated : m_repeatedFrames)
            repeated.clear();
        std::array<size_t, 3> order{};
        ForEachPaintedFrame(doc, [&](int list, CFrame* frame) {
            const size_t k = order[size_t(list)]++;
            const int on = frame->OnlyPage();
            if (on == CFrame::RepeatedPages) {
                m_repeatedFrames[size_t(list)].emplace_back(k, frame);
                return;
            }
            if (on < 0)
                return;
            auto& pages = m_framesByPage[size_t(list)];
            if (size_t(on) >= pages.size())
                pages.resize(size_t(on) + 1);
            pages[size_t(on)].emplace_back(k, frame);
        });
        m_frameCounts = counts;
        m_framesIndexed = true;
    }
    // Each list in its own order: the page's own frames merged with those shown on many pages.
    for (size_t list = 0; list < 3; ++list) {
        std::vector<CFrame*>& out = m_pageFrames[list];
        out.clear();
        static const std::vector<std::pair<size_t, CFrame*>> none;
        const auto& pages = m_framesByPage[list];
        const auto& own = page >= 0 && size_t(page) < pages.size() ? pages[size_t(page)] : none;
        const auto& repeated = m_repeatedFrames[list];
        size_t a = 0, b = 0;
        while (a < own.size() || b < repeated.size()) {
            if (b >= repeated.size() || (a < own.size() && own[a].first < repeated[b].first)) {
                out.push_back(own[a++].second);
            } else {
                CFrame* frame = repeated[b++].second;
                if (frame->IsOnPage(page))
                    out.push_back(frame);
            }
        }
    }
    return m_pageFrames;
}

int CWDocument::GetPageCount() const
{
    CTextBody* main = GetMainBody();
    return main ? std::max(main->frameStarts.GetCount() - 1, 1) : 0;
}

CPagePaintHooks::~CPagePaintHooks() = default;

void CWDocument::DrawPage(HDC dc, int page, CPagePaintHooks* hooks, CWView* view, const RECT* clip)
{
    CTextBody* main = GetMainBody();
    if (!main)
        return;
    PageFormat f = PageFormatOf(*this, page);
    // A caller that maps document units itself (a zoomed view) keeps its mapping.
    if (GetMapMode(dc) != MM_ANISOTROPIC)
        SetMapMode(dc, MM_LOMETRIC);
    wdraw::BeginPageDrawing(*this, dc, page, f.Width(), f.Height(), f.HeaderOn(), f.FooterOn());
    // Frame by frame, each with its own objects over its text.
    CDC* cdc = CDC::FromHandle(dc);
    auto paint = [&](CFrame* frame) {
        if (frame && frame->Paint(cdc, view, clip, page) && hooks)
            hooks->AfterPageFrame(dc, page);
    };
    // The header and footer lie below everything else, so a frame over them hides them.
    if (f.HeaderOn())
        if (CTextBody* header = GetPageHeaderBody(page); header)
            paint(header->firstFrame);
    if (f.FooterOn())
        if (CTextBody* footer = GetPageFooterBody(page); footer)
            paint(footer->firstFrame);
    paint(PageFrameOf(*main, page));
    // A body painted by the frame that shows it: a header's, a footer's or a page-level text
    // frame's paint takes the frames anchored in it along.
    auto paintedByItsAnchor = [&](const CTextBody* in) {
        return in && in != main && in->firstFrame && !in->firstFrame->anchorBody;
    };
    auto onPage = [&](CFrame* frame) { return frame->rect.left != CFrame::NeverLaidOut && frame->IsOnPage(page); };
    // While a run prints, the frames of the page come from its list of frames by page.
    const std::array<std::vector<CFrame*>, 3>* framesOn = printedNotes ? &printedNotes->FramesOn(*this, page) : nullptr;
    // Page-level text frames, each frame of a chain with its own lines.
    if (framesOn) {
        for (CFrame* frame : (*framesOn)[0])
            paint(frame);
    } else {
        for (CTextBody* b : bodies) {
            if (!b || b->kind != CTextBody::FrameBody)
                continue;
            for (CFrame* frame = b->firstFrame; frame; frame = frame->next)
                if (!frame->anchorBody && onPage(frame))
                    paint(frame);
        }
    }
    // The notes of the page's references, at the foot of its text, under a short rule.
    // A note that goes on from the page before stands first, under the file's continuation rule
    // (as wide as the text) where it has one.
    std::optional<POINT> firstNote;
    bool firstGoesOn = false;
    std::vector<GFootNote*> listed;
    if (!printedNotes)
        listed = FootNotesOf(*main);
    for (GFootNote* note : printedNotes ? printedNotes->OnPage(*this, page) : listed) {
        CTextBody* text = note->GetNoteBody();
        CFrame* first = note->GetNoteFrame();
        if (!text)
            continue;
        int index = 0;
        for (CFrame* frame = first; frame; frame = frame->next, ++index) {
            const KnownChainIndex place(frame, index);
            if (CFrame::FirstPage(frame->GetPageRange(TRUE)) != page)
                continue;
            paint(frame);
            RECT outer{};
            frame->GetPageRect(page, outer, FALSE);
            if (!firstNote || outer.top < firstNote->y) {
                firstNote = POINT{outer.left, outer.top};
                firstGoesOn = frame != first;
            }
        }
    }
    if (firstNote)
        DrawNoteSeparator(dc, firstNote->x, firstNote->y,
                          firstGoesOn && noteContinuationRule ? std::max<INT>(f.PrintableWidth(), 0)
                                                              : GFootNote::SeparatorLength(f.PrintableWidth()));
    // The frames anchored in the main text, in their drawing order, each over a backdrop
    // cleared of what lies under it.
    auto paintAnchored = [&](CFrame* frame) {
        if (hooks)
            hooks->ClearUnderFrame(dc, page, *frame);
        frame->Paint(cdc, view, clip, page);
    };
    if (framesOn) {
        for (CFrame* frame : (*framesOn)[1])
            paintAnchored(frame);
        // Frames anchored elsewhere (in a table's cell, or in another anchored frame).
        for (CFrame* frame : (*framesOn)[2])
            frame->Paint(cdc, view, clip, page);
        return;
    }
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i) {
        CFrame* frame = main->anchoredFrames[i];
        if (!frame || !frame->contentBody || frame->contentBody->kind != CTextBody::FrameBody || !onPage(frame))
            continue;
        paintAnchored(frame);
    }
    for (CTextBody* b : bodies) {
        if (!b || b->kind != CTextBody::FrameBody)
            continue;
        for (CFrame* frame = b->firstFrame; frame; frame = frame->next)
            if (frame->anchorBody && frame->anchorBody != main && !paintedByItsAnchor(frame->anchorBody) &&
                onPage(frame))
                frame->Paint(cdc, view, clip, page);
    }
}

namespace {

// The printer's paper code of a format: the printer's own when the table lacks the paper, else
// the table's code for its paper, else user-defined.
INT PaperCodeOf(PageFormat& f)
{
    if (f.w[24] != 0)
        return f.w[24];
    const std::span<const PaperSize> table = PaperTable();
    if (f.PaperIndex() >= 0 && size_t(f.PaperIndex()) < table.size())
        return table[size_t(f.PaperIndex())].code;
    return PageFormat::NoPaper;
}

// A path that names its folder: from the root, a drive or a share.
bool IsRootedPath(const CString& path)
{
    const int n = path.GetLength();
    if (n > 0 && (path[0] == u'/' || path[0] == u'\\'))
        return true;
    return n > 1 && path[1] == u':';
}

// The pages one by one into a DC, each on its own section's paper.
bool PrintPages(CWDocument& doc, HDC dc, const DOCINFOW& info)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    auto paperOf = [&](int page) {
        const PageFormat& f = PageFormatOf(doc, page);
        mode.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
        mode.dmPaperSize = DMPAPER_USER;
        mode.dmOrientation = DMORIENT_PORTRAIT;
        mode.dmPaperWidth = SHORT(f.w[2]);
        mode.dmPaperLength = SHORT(f.w[3]);
    };
    paperOf(0);
    ResetDCW(dc, &mode);
    if (StartDocW(dc, &info) <= 0) {
        if (!qv::gdi::PrintJobRefused(dc)) // the printer said why
            AfxMessageBox(IdsPrintStartFailed);
        return false;
    }
    bool ok = true;
    const int pages = doc.GetPageCount();
    // Drawing changes no reference: the notes are listed once for every page.
    CTextBody* main = doc.GetMainBody();
    CWDocument::PrintedNotes notes;
    if (main)
        notes.notes = FootNotesOf(*main);
    struct Listed {
        CWDocument& doc;
        ~Listed() { doc.printedNotes = nullptr; }
    } listed{doc};
    doc.printedNotes = &notes;
    for (int page = 0; page < pages && ok; ++page) {
        paperOf(page);
        ResetDCW(dc, &mode);
        ok = StartPage(dc) > 0;
        if (ok) {
            CWView::PrintBackground(dc, doc.GetPageBackground(), 96, 96);
            const int saved = SaveDC(dc);
            doc.DrawPage(dc, page);
            RestoreDC(dc, saved);
            ok = EndPage(dc) > 0;
        }
    }
    if (ok)
        ok = EndDoc(dc) > 0;
    else
        AbortDoc(dc);
    return ok;
}

// A document without the program (a converter, a test) prints on the default printer.
BOOL SavePdfOnDefaultPrinter(CWDocument& doc, const CString& target)
{
    CPrintDialog printer(FALSE);
    if (!printer.GetDefaults()) {
        AfxMessageBox(IdsPdfDriverMissing);
        return FALSE;
    }
    DEVMODEW mode{};
    if (const DEVMODEW* dm = printer.GetDevMode())
        mode = *dm;
    const CString driver = printer.GetDriverName(), device = printer.GetDeviceName();
    GlobalFree(printer.m_pd.hDevMode);
    GlobalFree(printer.m_pd.hDevNames);
    printer.m_pd.hDevMode = printer.m_pd.hDevNames = nullptr;
    HDC dc = CreateDCW(driver.GetString(), device.GetString(), nullptr, &mode);
    if (!dc) {
        AfxMessageBox(IdsPdfDriverMissing);
        return FALSE;
    }
    CString title = doc.GetTitle().Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.GetString();
    info.lpszOutput = target.GetString();
    const bool ok = PrintPages(doc, dc, info);
    DeleteDC(dc);
    return ok ? TRUE : FALSE;
}

} // namespace

BOOL CWDocument::SavePdf(const CString& target, const PDFOptions* options)
{
    if (!GetMainBody())
        return FALSE;
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app) {
        LayoutAllBodies();
        return SavePdfOnDefaultPrinter(*this, target);
    }
    CWView* view = GetActiveWView();
    if (view && view->GetWDocument() != this)
        view = nullptr;
    LayoutAllBodies();
    // The paper of the first page in sight; each printed page then takes its own section's.
    PageFormat first = PageFormatOf(*this, view ? view->PageFromOffset(view->GetScrollY()) : 0);
    const int orientation = first.Orientation() != 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    const INT paperCode = PaperCodeOf(first);

    struct WaitCursor {
        CWDocument* doc;
        explicit WaitCursor(CWDocument* d) : doc(d) { doc->BeginWaitCursor(); }
        ~WaitCursor() { doc->EndWaitCursor(); }
    } wait(this);
    if (!app->LoadPDFDriver()) {
        AfxMessageBox(IdsPdfDriverMissing);
        return FALSE;
    }
    struct DriverSession {
        CQVApp* app;
        ~DriverSession() { app->UnloadPDFDriver(); }
    } session{app};
    CPrintInfo printInfo;
    printInfo.m_pPD->m_pd.hDC = app->CreatePDFDC(orientation, first.Width(), first.Height(), paperCode);
    if (!printInfo.m_pPD->m_pd.hDC) {
        AfxMessageBox(IdsPdfDriverMissing);
        return FALSE;
    }
    printInfo.m_bDirect = TRUE;
    printInfo.m_pPD->m_pd.Flags |= PD_PRINTTOFILE;
    const PDFOptions pdf = options ? *options : PDFOptions();
    app->ApplyPDFPrintOptions(pdf);
    // The job prints on a second DC made after the options.
    HDC dc = app->CreatePDFDC(orientation, first.Width(), first.Height(), paperCode);
    if (!dc) {
        AfxMessageBox(IdsPdfDriverMissing);
        return FALSE;
    }
    ::DeleteDC(printInfo.m_pPD->m_pd.hDC);
    printInfo.m_pPD->m_pd.hDC = dc;
    app->EnablePDFPrinter();

    CString path = target;
    if (!IsRootedPath(path)) {
        OptionsOpenAndSave folders;
        CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(folders);
        CString folder = folders.strDefaultSaveDir;
        if (!folder.IsEmpty()) {
            if (folder[folder.GetLength() - 1] != u'/' && folder[folder.GetLength() - 1] != u'\\')
                folder += u"/";
            path = folder + path;
        }
    }
    CString title = GetTitle().Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.GetString();
    info.lpszOutput = path.GetString();
    const long long started = static_cast<long long>(std::time(nullptr));

    bool complete = false;
    if (view) {
        if (!view->OnPreparePrinting(&printInfo))
            return FALSE;
        CDC printer;
        printer.Attach(printInfo.m_pPD->m_pd.hDC);
        printer.m_bPrinting = TRUE;
        DEVMODEW ownMode{};
        ownMode.dmSize = sizeof ownMode;
        view->m_pOwnMode = &ownMode;
        view->OnBeginPrinting(&printer, &printInfo);
        printer.SetAbortProc(qvcore::print::AbortProc);
        {
            qvcore::print::MainWindowDisabled disabled;
            if (printer.StartDoc(&info) > 0) {
                if (view->PrintPageList(printer, printInfo, CWView::PageRange(printInfo), 1, 1))
                    complete = printer.EndDoc() > 0;
                else
                    printer.AbortDoc();
            } else if (!qv::gdi::PrintJobRefused(printer.GetSafeHdc())) {
                AfxMessageBox(IdsPrintStartFailed);
            }
        }
        view->OnEndPrinting(&printer, &printInfo);
        view->m_pOwnMode = nullptr;
        printer.Detach(); // the print information deletes the DC
    } else {
        qvcore::print::MainWindowDisabled disabled;
        complete = PrintPages(*this, printInfo.m_pPD->m_pd.hDC, info);
    }
    if (!complete)
        return FALSE;
    // The driver writes the file when the job ends; one that does not come ends the wait after
    // its bound, with a message, instead of blocking the program.
    if (!qvcore::print::WaitForFile(path, started, CWView::s_nPdfWaitMs)) {
        CString text;
        text.Format(u"The PDF file %s was not written.", path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (pdf.bEncrypt)
        app->SetEncryption(path, pdf);
    if (pdf.bOpenAfterSave)
        qvcore::print::AfterPdfWritten(path, CString(), FALSE, FALSE, TRUE);
    return TRUE;
}
