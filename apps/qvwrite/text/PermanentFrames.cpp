#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/PagePlacements.h"
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FootNote.h"

#include <algorithm>
#include <climits>
#include <array>
#include <unordered_map>
#include <vector>

void CWDocument::CreatePermanentFrames()
{
    PageFormat& f = sections.front().Effective();
    const INT L = f.LeftMargin(), T = f.TopMargin(), W = f.PrintableWidth();
    const bool headers = f.HeaderOn(), footers = f.FooterOn();
    const INT H = headers ? 50 : 0, F = footers ? 50 : 0;
    struct Row {
        int body;
        INT y, height, hAnchor, vAnchor;
    };
    const Row rows[] = {
        {1, T - 127, H, 1, 12}, {2, headers ? T - 127 : 0, H, 3, 4}, {3, headers ? T - 127 : 0, H, 4, 5},
        {0, 0, 50, 1, 9},       {4, footers ? T - 127 : 0, F, 1, 13}, {5, footers ? T - 127 : 0, F, 3, 7},
        {6, footers ? T - 127 : 0, F, 4, 8},
    };
    std::array<CFrame*, 7> made{};
    for (const Row& r : rows) {
        CTextBody* body = bodies[size_t(r.body)];
        // The main frame hangs below the header frame of body 2, made just before it.
        const LONG_PTR vRef = r.body == 0 ? reinterpret_cast<LONG_PTR>(made[2]) : 0;
        auto* frame = new CFrame(this, nullptr, body, L, r.y, W, r.height, 0, vRef, r.hAnchor, r.vAnchor, 1, 1, 26, 0, 0);
        frame->maxHeight = f.PrintableHeight() / 3;
        body->firstFrame = frame;
        made[size_t(r.body)] = frame;
        frame->UpdateRect(FALSE);
    }
    CFrame* main = made[0];
    main->SetTop(0);
    main->RegisterPage(this);
    main->maxHeight = f.PrintableHeight() - made[2]->height - made[5]->height;
    main->UpdateRect(FALSE);
    for (CTextBody* b : bodies)
        frames.push_back(b->firstFrame);
    LayoutHeadersFooters(0);
}

void CFrame::RegisterPage(CWDocument* doc, BOOL appended)
{
    if (!doc)
        return;
    const int i = std::max(0, GetChainIndex());
    // A page added after the last has no page after it to move on (looking at every page for
    // each one added made a long document quadratic in its pages).
    if (!appended)
        for (auto& [key, group] : doc->pageGroups)
            if (group->pageIndex >= i)
                ++group->pageIndex;
    qvo::TPtr<IMP_page_group> record = IMP_page_group::Create(i, this, doc->context);
    doc->pageGroups[serial] = record;
    doc->NotifyPageChange(1, nullptr, record.get());
}

void CWDocument::UnregisterPage(INT key)
{
    auto it = pageGroups.find(key);
    if (it == pageGroups.end())
        return;
    NotifyPageChange(2, nullptr, it->second.get());
    const INT removed = it->second->pageIndex;
    pageGroups.erase(it);
    for (auto& [k, group] : pageGroups)
        if (group->pageIndex > removed)
            --group->pageIndex;
}

int CWDocument::GetFootnoteSpace(int page)
{
    CTextBody* main = GetMainBody();
    if (!main || sections.empty() || !main->fields.GetCount())
        return 0;
    int s;
    if (page >= 0 && page < main->frameStarts.GetCount() - 1) {
        const int block = std::clamp(main->frameStarts[page], 0, main->columnBlocks.GetCount() - 1);
        const int line = std::clamp(main->columnBlocks[block].firstLine[0], 0, main->lines.GetCount() - 1);
        s = FindSectionAt(main->lines[line].start);
    } else {
        s = FindSectionAt(main->caretPos);
    }
    s = std::clamp(s, 0, GetSectionCount() - 1);
    INT notes = 0;
    std::vector<GFootNote*> here;
    // The page of a position grows with the position and the fields stand in position order:
    // the page's fields are one run of them, found by halving (every page of a long document
    // had walked all its fields, at every pagination).
    int i = 0;
    for (int n = main->fields.GetCount(); n > 0;) {
        const int half = n / 2;
        if (main->FindFrameIndexAt(main->fields[i + half]->m_nPos) < page) {
            i += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    for (; i < main->fields.GetCount(); ++i) {
        GField* field = main->fields[i];
        const int at = main->FindFrameIndexAt(field->m_nPos);
        if (at > page)
            break;
        if ((field->m_nKind != GField::FootNote && field->m_nKind != GField::Table) || at != page)
            continue;
        if (field->m_nKind == GField::FootNote) {
            if (CTextBody* note = field->GetNoteBody(); note && note->firstFrame)
                notes += note->firstFrame->GetHeight();
            continue;
        }
        // The notes of a table's cells, in the rows the table object shows.
        here.clear();
        GFootNote::AppendNotesAt(field, here);
        for (GFootNote* n : here)
            if (CTextBody* note = n->GetNoteBody(); note && note->firstFrame)
                notes += note->firstFrame->GetHeight();
    }
    return GetFootnoteSpaceFor(s, notes + GetCarriedNoteSpace(page));
}

INT CWDocument::GetCarriedNoteSpace(int page) const
{
    INT height = 0;
    for (CFrame* f : noteContinuations)
        if (f->hRef == page)
            height += f->GetHeight();
    return height > 0 ? height + noteSeparatorRoom : 0;
}

int CWDocument::GetFootnoteSpaceFor(int s, int notes)
{
    if (notes <= 0 || sections.empty())
        return 0;
    notes += noteSeparatorRoom;
    s = std::clamp(s, 0, GetSectionCount() - 1);
    PageFormat& format = sections[size_t(s)].Effective();
    CTextBody* footer = sections[size_t(s)].headerFooter[3];
    const INT h = footer && footer->firstFrame ? footer->firstFrame->GetHeight() : 0;
    const INT y = footer && footer->firstFrame ? footer->firstFrame->y : 0;
    // Notes that fit between the text's bottom edge and the footer area take nothing from it.
    // Word's pages (headers of their own heights) keep their notes above the bottom margin.
    if (ownHeaderHeights || format.BottomEdge() >= format.Height() - h - y)
        return notes;
    return std::max(0, h + y + format.BottomEdge() + notes - format.Height());
}

namespace {

// Per document, per section: the values its pages were last placed from.
std::unordered_map<const CWDocument*, std::vector<std::vector<INT>>> g_placedFrom;

} // namespace

void ForgetPagePlacements(const CWDocument* document) { g_placedFrom.erase(document); }

void CWDocument::LayoutHeadersFooters(int kind, int fromPage)
{
    CTextBody* main = GetMainBody();
    if (!main || sections.empty())
        return;
    // The pages are found in the chain's list: walking the chain to each section's pages, and
    // through the pages before fromPage, made each page added walk every page before it.
    const int chainCount = main->GetChainFrameCount();
    const bool isMain = main->kind == CTextBody::MainText;
    const int caretSection = std::clamp(FindSectionAt(main->caretPos), 0, GetSectionCount() - 1);
    auto frameOf = [](SectionRecord& section, int k) -> CFrame* {
        CTextBody* b = section.headerFooter[size_t(k - 1)];
        return b ? b->firstFrame : nullptr;
    };
    bool changed = false;
    // Every section placed from what it was placed from last, the pages from minFrom on alone
    // placed anew: the page frames before it stand as they were brought up to date then.
    bool allSteady = true;
    int minFrom = INT_MAX;
    // The sections keep their headers and footers here: a frame's section is looked up once, not
    // by walking every section at each of its measures.
    struct SteadySections {
        SteadySections() { CFrame::HoldSections(TRUE); }
        ~SteadySections() { CFrame::HoldSections(FALSE); }
    } steady;
    // The other page-level frames follow the pages once, after the last section's: following
    // them after each section walked every section's frames once a section.
    CFrame::DeferPageFrameUpdates(TRUE);
    for (int j = 0; j < GetSectionCount(); ++j) {
        SectionRecord& section = sections[size_t(j)];
        const int first = isMain ? main->FindFrameIndexAt(section.start) : 0;
        const int end = j + 1 < GetSectionCount() ? main->FindFrameIndexAt(sections[size_t(j + 1)].start)
                                                  : main->frameStarts.GetCount();
        if (first >= chainCount)
            continue;
        // Header frames share one height, and so do footer frames (unless they keep their own).
        for (int group = 0; group < 2 && !ownHeaderHeights; ++group) {
            const int base = group ? 4 : 1;
            CFrame* source = nullptr;
            if (kind >= base && kind < base + 3)
                source = frameOf(sections[size_t(caretSection)], kind);
            else if (kind >= 1)
                continue;
            INT tallest = 0;
            if (source) {
                const INT h = source->GetHeight();
                for (int k = base; k < base + 3; ++k)
                    if (CFrame* f = frameOf(section, k))
                        f->SetHeight(h);
            }
            for (int k = base; k < base + 3; ++k)
                if (CFrame* f = frameOf(section, k))
                    tallest = std::max(tallest, f->GetHeight());
            for (int k = base; k < base + 3; ++k)
                if (CFrame* f = frameOf(section, k)) {
                    f->SetHeight(tallest);
                    if (source)
                        f->y = source->y;
                }
        }
        for (int k = 1; k <= 6; ++k)
            if (CFrame* f = frameOf(section, k))
                f->UpdateRect(FALSE);

        CFrame* u = main->GetChainFrame(first);
        CFrame* hf = frameOf(section, 2);
        CFrame* ff = frameOf(section, 4);
        if (ff) {
            if (ff->y < 0)
                ff->y = 0;
            // A Word file's footer not given for a title page keeps no height.
            if (ff->height < 15 && !ownHeaderHeights)
                ff->height = 15;
        }
        PageFormat& format = section.Effective();
        // Headers of their own heights: the odd page's frames give the section's text area, and
        // each page's text stands between the header and the footer it shows.
        auto headerExtent = [](CFrame* h) -> INT { return h && h->GetHeight() ? h->GetTop() + h->GetHeight() : 0; };
        // Footers of their own heights share none (their frames' heights are not set to one) and,
        // as Word's, end the text at their top.
        auto footerReserve = [this](CFrame* f) -> INT {
            if (!f || !f->GetHeight())
                return 0;
            return ownHeaderHeights ? f->GetHeight() + f->y : f->height + f->y + 20;
        };
        auto shown = [&](int p, int base) -> CFrame* {
            if (format.FirstPageDiffers() && p == first)
                return frameOf(section, base);
            return frameOf(section, format.OddEvenDiffers() && (p + 1) % 2 == 0 ? base + 2 : base + 1);
        };
        // The text hangs from the odd header's foot; one that shows nothing (switched off) is
        // only the point it hangs from, and the text starts at the margin, above it or below.
        const bool hidden = hf && hf->GetHeight() == 0;
        const INT b = hidden ? hf->GetTop() : headerExtent(hf);
        // The text hangs below the odd page's header, g below its foot. With headers of their
        // own heights and a first page of its own, the section's text area stays at the top
        // margin and each page's header moves its own text down (below): g is negative when the
        // odd header reaches below the margin, so a first page that shows a lower header, or
        // none (a title page without a header of its own), keeps its text at the margin.
        // A Word file's top margin stays the file's too (it is saved so), title page or not: the
        // header reaching below it moves its pages' text down the same way.
        const bool ownTop = ownHeaderHeights && format.FirstPageDiffers();
        // So at the foot: the section's text area ends above the first page's own footer, and
        // every other page's footer lifts its own text's end (up, below).
        const INT r = footerReserve(ownHeaderHeights ? frameOf(section, ownTop ? 4 : 5) : ff);
        INT g = kind == 0 || ownHeaderHeights ? format.TopMargin() - b : (u ? u->y : 0);
        // At least 200 units of text: the gap below the header gives way first.
        const INT A = format.Height() - format.TopMargin() - r;
        if (A < 200) {
            g = g - 200 + A;
            changed = true;
        }
        if (g < (ownHeaderHeights || hidden ? -b : 0)) {
            g = ownHeaderHeights || hidden ? -b : 0;
            changed = true;
        }
        format.TopMargin() = g + b;
        const INT J = format.Height() - format.TopMargin() - r;
        INT t = format.BottomEdge() - format.TopMargin();
        // A Word file's bottom margin stays the file's (it is saved so): the text area a footer
        // reaching over it leaves is the pages' own, worked out again at each layout.
        const bool keepMargin = ownHeaderHeights;
        if (t < 50) {
            t = 50;
            changed = changed || !keepMargin;
        }
        if (t > J) {
            t = J;
            changed = changed || !keepMargin;
        }
        if (!keepMargin)
            format.BottomEdge() = format.TopMargin() + t;
        const INT edge = format.TopMargin() + t;
        const INT c = std::min(t, J);
        // The pages before fromPage stand as placed while what they were placed from stands:
        // the section's text area and the heights of the headers and footers its pages show.
        std::vector<INT> placedFrom{first, g, b, r, t, J, c, format.TopMargin(), format.BottomEdge(),
                                    format.Height(), INT(format.FirstPageDiffers()), INT(format.OddEvenDiffers()),
                                    INT(ownHeaderHeights)};
        for (int k = 1; k <= 6; ++k) {
            CFrame* f = frameOf(section, k);
            placedFrom.push_back(k <= 3 ? headerExtent(f) : footerReserve(f));
            placedFrom.push_back(f ? f->GetHeight() : -1);
        }
        std::vector<std::vector<INT>>& kept = g_placedFrom[this];
        if (kept.size() < size_t(GetSectionCount()))
            kept.resize(size_t(GetSectionCount()));
        const bool steady = kept[size_t(j)] == placedFrom;
        kept[size_t(j)] = std::move(placedFrom);
        const int from = steady ? std::max(first, fromPage) : first;
        allSteady = allSteady && steady;
        minFrom = std::min(minFrom, from);
        if (from > first)
            u = from < main->GetChainFrameCount() ? main->GetChainFrame(from) : nullptr;
        for (int p = from; u && p < end; ++p, u = u->next) {
            // What the page's own header and footer take beyond the section's text area.
            INT down = 0, up = 0;
            if (ownHeaderHeights) {
                down = std::max<INT>(0, headerExtent(shown(p, 1)) - format.TopMargin());
                up = std::max<INT>(0, footerReserve(shown(p, 4)) - (format.Height() - edge));
                down = std::min<INT>(down, std::max<INT>(0, t - 50));
                up = std::min<INT>(up, std::max<INT>(0, t - 50 - down));
            }
            if (u->y != g + down) {
                u->y = g + down;
                changed = true;
            }
            // The pages are walked in order: each knows its place in the chain.
            const KnownChainIndex place(u, p);
            u->noteSpace = GetFootnoteSpace(p);
            const INT limit = c - down - up - u->noteSpace;
            if (u->maxHeight != limit) {
                u->maxHeight = limit;
                changed = true;
            }
            u->SetHeight(std::min(u->maxHeight, t - down - up));
            u->UpdateRect(FALSE);
        }
    }
    CFrame::DeferPageFrameUpdates(FALSE);
    if (changed) {
        // The pages are laid out again over their new heights.
        main->MarkAllForLayout();
        CFrame::DeferPageFrameUpdates(TRUE);
        const int start = allSteady && minFrom != INT_MAX ? minFrom : 0;
        int index = start;
        for (CFrame* f = start < main->GetChainFrameCount() ? main->GetChainFrame(start) : nullptr; f; f = f->next, ++index) {
            const KnownChainIndex place(f, index);
            f->UpdateRect(FALSE);
        }
        CFrame::DeferPageFrameUpdates(FALSE);
    }
}
