// Page setup of sections: their formats and pages, margins, header and footer distances, their
// own header and footer bodies, and the geometry an imported file brings.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

namespace {

// Horizontal anchors of the six header/footer frames, by kind 1..6.
constexpr INT kHfAnchors[6][2] = {{1, 12}, {3, 4}, {4, 5}, {1, 13}, {3, 7}, {4, 8}};

// Kinds run from 1 to 6 and map to slots 0 to 5; the kind itself is not checked here. The result
// is null when the slot is empty or its body has no frame yet, so each caller has to test it.
CFrame* HeaderFooterFrame(const SectionRecord& section, int kind)
{
    CTextBody* body = section.headerFooter[size_t(kind - 1)];
    return body ? body->firstFrame : nullptr;
}

} // namespace

// The index is clamped, so -1 gives the first section and a too large index the last; the section
// list must not be empty. The reference is to the live record, and writing through it changes the
// section.
PageFormat& CWDocument::GetSectionPageFormat(int section, BOOL effective)
{
    SectionRecord& s = sections[size_t(std::clamp(section, 0, GetSectionCount() - 1))];
    return effective && s.alternative ? s.labelFormat : s.format;
}

// Gives a half-open range, end being one past the last page. An invalid section yields 0 and 0.
// Otherwise at least one page comes back, even when the next section starts on the same page: with
// 4 pages and both sections starting on page 2, first is 2 and end is raised from 2 to 3.
void CWDocument::GetSectionPages(int section, int& first, int& end)
{
    first = end = 0;
    CTextBody* main = GetMainBody();
    if (!main || section < 0 || section >= GetSectionCount())
        return;
    const int pages = std::max(main->frameStarts.GetCount() - 1, 1);
    // Held to the last page so that first + 1 never exceeds pages, which the clamp of end below
    // requires.
    first = std::min(main->GetSectionFirstFrame(section), pages - 1);
    end = section + 1 < GetSectionCount() ? main->GetSectionFirstFrame(section + 1) : pages;
    end = std::clamp(end, first + 1, pages);
}

// With distances set, the right and bottom margins are measured from the paper's far edges;
// otherwise they already are edge positions. For a paper width of 2100 and a right margin of 200,
// RightEdge becomes 1900 with distances and 200 without.
void CWDocument::SetSectionPageSetup(int section, const RECT& margins, SIZE paper, BOOL distances, BOOL label)
{
    CTextBody* main = GetMainBody();
    if (!main || section < 0 || section >= GetSectionCount())
        return;
    SectionRecord& sec = sections[size_t(section)];
    int first = 0, end = 0;
    GetSectionPages(section, first, end);
    PageFormat& f = label && sec.alternative ? sec.labelFormat : sec.format;
    f.Width() = paper.cx;
    f.Height() = paper.cy;
    f.LeftMargin() = margins.left;
    f.TopMargin() = margins.top;
    f.RightEdge() = distances ? paper.cx - margins.right : margins.right;
    f.BottomEdge() = distances ? paper.cy - margins.bottom : margins.bottom;
    // When the section has an alternative and its plain format is being edited, the effective
    // format is the label one. The new values are then only stored, and frames, columns and text
    // stay as they are.
    if (!sec.alternative || label) {
        const INT width = f.PrintableWidth();
        CFrame* page = main->GetChainFrame(first);
        for (int p = first; page && p < end; ++p, page = page->next) {
            page->x = f.LeftMargin();
            page->width = width;
        }
        for (int k = 1; k <= 6; ++k)
            if (CFrame* hf = HeaderFooterFrame(sec, k)) {
                hf->x = f.LeftMargin();
                hf->width = width;
            }
        const int startBlock = main->FindColumnBlockAt(sec.start);
        const int endBlock = section + 1 < GetSectionCount() ? main->FindColumnBlockAt(sections[size_t(section + 1)].start)
                                                             : main->columnBlocks.GetCount() - 1;
        // Both sections can start inside one column block; the max keeps the range from collapsing
        // in that case.
        main->ScaleColumnWidths(startBlock, std::max(endBlock, startBlock + 1), width);
        for (int k = 1; k <= 6; ++k)
            if (CTextBody* hf = sec.headerFooter[size_t(k - 1)])
                hf->ScaleColumnWidths(0, hf->columnBlocks.GetCount() - 1, width);
        LayoutHeadersFooters(0);
        // Zero takes the lock and the 1 below gives it back. The body and its headers and footers
        // are reformatted in between, so the layout update waits until the outermost lock is
        // released.
        LockLayout(0);
        if (CFrame* firstPage = main->GetChainFrame(first))
            firstPage->UpdateRect(FALSE);
        for (int i = 0; i < main->anchoredFrames.GetCount(); ++i)
            main->anchoredFrames[i]->UpdateRect(FALSE);
        f.SetPaperIndexFromSize(0);
        // The section's text runs up to the next section's start, or to the last position of the
        // text. The max on the next line keeps the range from running backwards.
        const int to = section + 1 < GetSectionCount() ? sections[size_t(section + 1)].start : main->GetTextLength() - 1;
        main->ReformatRange(sec.start, std::max(to, sec.start), TRUE, FALSE, TRUE);
        for (int k = 1; k <= 6; ++k)
            if (CTextBody* hf = sec.headerFooter[size_t(k - 1)])
                hf->ReformatRange(0, hf->GetTextLength() - 1, TRUE, FALSE, TRUE);
        LockLayout(1);
    }
    // Repeated here because a format that was only stored has not passed through the block above.
    f.SetPaperIndexFromSize(0);
    SetModifiedFlag(TRUE);
}

// The header distance is not stored in the format: it is read from the y of the kind 1 frame, and
// 0 stands for a bad section or no frame.
INT CWDocument::GetHeaderOffset(int section)
{
    if (section < 0 || section >= GetSectionCount())
        return 0;
    CFrame* f = HeaderFooterFrame(sections[size_t(section)], 1);
    return f ? f->y : 0;
}

INT CWDocument::GetFooterOffset(int section)
{
    if (section < 0 || section >= GetSectionCount())
        return 0;
    CFrame* f = HeaderFooterFrame(sections[size_t(section)], 4);
    return f ? f->y : 0;
}

// A negative header or footer leaves that distance alone, and a negative section means the one at
// the caret. The distances of kinds 1 and 4 are the reference, and their change is applied to all
// three kinds of the group. With kind 1 at 100 and a header of 150, a kind 2 frame at 120 goes to
// 170.
void CWDocument::SetHeaderFooterMargins(int header, int footer, int section, BOOL moveTop, BOOL moveBottom)
{
    CTextBody* main = GetMainBody();
    if (!main)
        return;
    if (section < 0)
        section = FindSectionAt(main->caretPos);
    if (section < 0 || section >= GetSectionCount())
        return;
    SectionRecord& sec = sections[size_t(section)];
    // Both moves must be known before the loop below, because the loop shifts the very frames they
    // are measured from.
    const INT headerMove = header < 0 ? 0 : header - GetHeaderOffset(section);
    const INT footerMove = footer < 0 ? 0 : footer - GetFooterOffset(section);
    for (int k = 1; k <= 6; ++k)
        if (CFrame* f = HeaderFooterFrame(sec, k)) {
            f->y += k <= 3 ? headerMove : footerMove;
            f->UpdateRect(FALSE);
        }
    PageFormat& format = sec.Effective();
    int first = 0, end = 0;
    GetSectionPages(section, first, end);
    CFrame* firstPage = main->GetChainFrame(first);
    if (moveTop) {
        format.TopMargin() += headerMove;
        if (firstPage)
            firstPage->y = std::max<INT>(firstPage->y + headerMove, 0);
    }
    // BottomEdge is a position from the top, so a footer distance that grows by 30 lowers it by
    // 30.
    if (moveBottom)
        format.BottomEdge() -= footerMove;
    // The text area keeps at least what lies between the header and the footer.
    CFrame* h = HeaderFooterFrame(sec, 2);
    CFrame* ft = HeaderFooterFrame(sec, 5);
    if (firstPage && h && ft) {
        // The footer's y counts from the bottom of the paper. Height 2970, header and footer both
        // at 100 with height 50, and a page at y 250 leave 2970 - 100 - 50 - 150 - 250 = 2420.
        const INT space = format.Height() - ft->y - ft->GetHeight() - (h->y + h->GetHeight()) - firstPage->y;
        // The height is only ever reduced here, and not below 50; lowering the distances does not
        // enlarge it again.
        if (space < firstPage->maxHeight)
            firstPage->maxHeight = std::max<INT>(space, 50);
    }
    // The section's other pages take over the position and height limit of its first page, so all
    // of them offer the same text area.
    CFrame* page = firstPage;
    for (int p = first; page && p < end; ++p, page = page->next)
        if (page != firstPage && firstPage) {
            page->y = firstPage->y;
            page->maxHeight = firstPage->maxHeight;
        }
    LayoutHeadersFooters(0);
    main->ReformatRange(0, main->GetTextLength() - 1, TRUE, FALSE, TRUE);
    SetModifiedFlag(TRUE);
}

// A record made by NewSectionFrom still points at the bodies of its source, so the slots are
// overwritten and nothing is freed. The new bodies and frames go into the document's lists.
void CWDocument::CreateSectionHeaderFooters(int section)
{
    if (section < 0 || section >= GetSectionCount())
        return;
    SectionRecord& sec = sections[size_t(section)];
    PageFormat& f = sec.Effective();
    const INT left = f.LeftMargin(), width = f.PrintableWidth();
    const bool headers = f.HeaderOn(), footers = f.FooterOn();
    const INT maxHeight = f.PrintableHeight() / 3;
    for (int k = 1; k <= 6; ++k) {
        const bool on = k <= 3 ? headers : footers;
        auto* body = new CTextBody(this, k);
        // A kind that is switched off still gets a body and a frame, at y 0 with height 0, so all
        // six slots are filled after this call.
        auto* frame = new CFrame(this, nullptr, body, left, on ? f.TopMargin() - 127 : 0, width, on ? 50 : 0, 0, 0,
                                 kHfAnchors[k - 1][0], kHfAnchors[k - 1][1], 1, 1, 26, 0, 0);
        frame->maxHeight = maxHeight;
        body->firstFrame = frame;
        frame->UpdateRect(FALSE);
        bodies.push_back(body);
        frames.push_back(frame);
        sec.headerFooter[size_t(k - 1)] = body;
    }
    sec.sharesHeaders = 0;
}

// The copy keeps the source's header and footer pointers, hence the sharing mark. It is only
// returned; putting it into the section list at the right place is up to the caller.
SectionRecord CWDocument::NewSectionFrom(int start, const SectionRecord& source)
{
    SectionRecord s = source;
    s.start = start;
    s.sharesHeaders = 1;
    return s;
}

// Shared bodies resolve to the first section that holds them. Section 0 is also the answer for
// null, for other kinds and for a body no section holds.
int CWDocument::FindSectionOfHeaderBody(const CTextBody* body) const
{
    if (!body || body->kind < 1 || body->kind > 6)
        return 0;
    for (int s = 0; s < GetSectionCount(); ++s)
        if (sections[size_t(s)].headerFooter[size_t(body->kind - 1)] == body)
            return s;
    return 0;
}

// Works on the first section's effective format and the first seven bodies, the main text and the
// six header and footer kinds that the constructor creates in that order.
void CWDocument::ApplyPageGeometry(BOOL recomputeMargins)
{
    CTextBody* main = GetMainBody();
    if (!main || sections.empty())
        return;
    PageFormat& f = sections.front().Effective();
    // A left margin of 0 counts as unset and is replaced before anything is derived from it.
    if (f.LeftMargin() == 0)
        f.LeftMargin() = 318;
    f.SetPaperIndexFromSize(0);
    INT inset = 0;
    // The frames widen by 31 on both sides, while the columns get 2 * 31 = 62 less than the
    // printable width. A left margin of 318 becomes 287.
    if (recomputeMargins && f.LeftMargin() != 0) {
        f.LeftMargin() -= 31;
        f.RightEdge() += 31;
        inset = 31;
    }
    const INT width = f.PrintableWidth() - 2 * inset;
    for (int b = 0; b < 7 && b < GetBodyCount(); ++b) {
        CTextBody* body = bodies[size_t(b)];
        body->ScaleColumnWidths(0, body->columnBlocks.GetCount() - 1, width);
    }
    // Pages and the permanent headers and footers span the text width; frames in the text and
    // cells keep their own.
    for (CFrame* page = main->firstFrame; page; page = page->next) {
        page->x = f.LeftMargin();
        page->width = f.PrintableWidth();
    }
    for (int b = 1; b < 7 && b < GetBodyCount(); ++b)
        if (CFrame* hf = bodies[size_t(b)]->firstFrame) {
            hf->x = f.LeftMargin();
            hf->width = f.PrintableWidth();
        }
    LayoutHeadersFooters(0);
    if (main->firstFrame)
        main->firstFrame->UpdateRect(FALSE);
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i)
        main->anchoredFrames[i]->UpdateRect(FALSE);
}
