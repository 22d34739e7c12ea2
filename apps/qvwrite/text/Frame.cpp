#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/text/AnchoredFramePages.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/View.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

INT g_frameSerial = 0;
// Page-level frames update each other; a bound keeps a cycle of them from running away.
int g_updateDepth = 0;
// Set while continuation frames must not be made.
int g_suspendChainFrames = 0;
// Set while a frame's move lays out the body it sits in.
int g_inFrameRelayout = 0;

bool IsHeaderFooter(const CTextBody* b) { return b && b->kind >= CTextBody::FirstHeader && b->kind <= CTextBody::EvenFooter; }

// The first line of chain frame i of a body (the last line beyond the chain).
int FirstLineOfChainFrame(const CTextBody* b, int i)
{
    if (i < 0 || i >= b->frameStarts.GetCount() - 1)
        return b->lines.GetCount() - 1;
    const int block = std::clamp(b->frameStarts[i], 0, b->columnBlocks.GetCount() - 1);
    return std::clamp(b->columnBlocks[block].firstLine[0], 0, b->lines.GetCount() - 1);
}

void InvalidateFirstView(CWDocument* document)
{
    if (!document)
        return;
    POSITION pos = document->GetFirstViewPosition();
    if (CView* view = pos ? document->GetNextView(pos) : nullptr)
        if (view->GetSafeHwnd())
            view->Invalidate(FALSE);
}

INT LineTop(const CTextBody* b, int line) { return b->lines[std::clamp(line, 0, b->lines.GetCount() - 1)].top; }

CFrame* RefFrame(LONG_PTR ref) { return reinterpret_cast<CFrame*>(ref); }

bool RepeatsOnPages(INT vAnchor) { return vAnchor == 4 || vAnchor == 5 || vAnchor == 7 || vAnchor == 8 || vAnchor == 12 || vAnchor == 13; }

ULONGLONG Pair(int first, int last) { return ULONGLONG(UINT(first)) | (ULONGLONG(UINT(last)) << 32); }

// A frame's page follows the chain of frames it is placed below, and every step of a position
// query asks for it again: notes stacked on a page made each query quadratic in the stack. A
// query changes no page, so while one runs each frame's page range is worked out once.
struct RangeMemo {
    int depth = 0;
    std::unordered_map<const CFrame*, ULONGLONG> ranges[2];
};
RangeMemo g_rangeMemo;

struct RangeQuery {
    RangeQuery() { ++g_rangeMemo.depth; }
    ~RangeQuery()
    {
        if (--g_rangeMemo.depth == 0) {
            g_rangeMemo.ranges[0].clear();
            g_rangeMemo.ranges[1].clear();
        }
    }
    RangeQuery(const RangeQuery&) = delete;
    RangeQuery& operator=(const RangeQuery&) = delete;
};

// An update may move frames and lines: a query around it starts its memo afresh.
struct RangeQueryPause {
    int saved = g_rangeMemo.depth;
    RangeQueryPause() { Clear(); }
    ~RangeQueryPause()
    {
        Clear();
        g_rangeMemo.depth = saved;
    }
    RangeQueryPause(const RangeQueryPause&) = delete;
    RangeQueryPause& operator=(const RangeQueryPause&) = delete;
    static void Clear()
    {
        g_rangeMemo.depth = 0;
        g_rangeMemo.ranges[0].clear();
        g_rangeMemo.ranges[1].clear();
    }
};

// While a batch places the pages' frames no section changes: a header's or footer's frame finds
// the first section that holds its body in a table made once a batch, not by a walk through
// every section for each of its page's frames (a section a page made that the pages squared).
struct SectionMemo {
    int depth = 0;
    const CWDocument* document = nullptr;
    bool made = false;
    std::unordered_map<const CTextBody*, int> firstSection;

    int Find(CWDocument& doc, const CTextBody* body)
    {
        if (!made || document != &doc) {
            firstSection.clear();
            for (int s = 0; s < doc.GetSectionCount(); ++s)
                for (CTextBody* b : doc.GetSection(s).headerFooter)
                    if (b)
                        firstSection.emplace(b, s);
            document = &doc;
            made = true;
        }
        const auto at = firstSection.find(body);
        return at != firstSection.end() ? at->second : 0;
    }
};
SectionMemo g_sectionMemo;

struct SectionQuery {
    SectionQuery() { CFrame::HoldSections(TRUE); }
    ~SectionQuery() { CFrame::HoldSections(FALSE); }
    SectionQuery(const SectionQuery&) = delete;
    SectionQuery& operator=(const SectionQuery&) = delete;
};

// While a batch updates frames in placing order, a frame updated in it keeps the top its update
// worked out until one it rests on moves: a frame below it reads that top instead of walking
// the whole stack above again. A frame whose kept top was read and then moves drops them all.
struct KeptTops {
    int depth = 0;
    std::unordered_map<const CFrame*, INT> tops;
    std::unordered_map<const CFrame*, bool> read;
    // Likewise the page range (of the first page chosen) from the frame's last update.
    std::unordered_map<const CFrame*, ULONGLONG> ranges;
    std::unordered_map<const CFrame*, bool> rangeRead;
    // The frame recording its own place (no other frame's place rests on that).
    const CFrame* self = nullptr;
    void Clear()
    {
        tops.clear();
        read.clear();
        ranges.clear();
        rangeRead.clear();
    }
};
KeptTops g_keptTops;

INT g_updates = 0;

bool PlacedBelowFrame(INT vAnchor) { return vAnchor == 9 || vAnchor == 10 || vAnchor == 14; }

// Set while a batch places page-level frames one by one: the others are brought up to date
// once at its end, not after each frame of the batch.
int g_deferPageUpdates = 0;
CWDocument* g_deferredDocument = nullptr;
// The frames whose rectangles changed in the batch: the end brings up to date only the frames
// that can depend on them (every frame at every note's placement had made a long file's notes
// quadratic in its pages).
std::unordered_set<const CFrame*> g_deferredMoved;

// A frame whose rectangle follows only the chain of frames it is placed below (its own text
// aside) needs updating only when a frame of that chain moved: the one given, else one of the
// batch's. At a batch's end the frames of a chain update before it (they stand fewer steps from
// the page), so a move of theirs in the same pass is known here.
bool FollowsOnlyItsChain(CFrame* f, int bound, const CFrame* moved = nullptr)
{
    auto hasMoved = [&](const CFrame* r) { return moved ? r == moved : g_deferredMoved.count(r) > 0; };
    if (!PlacedBelowFrame(f->vAnchor) || f->hAnchor == 5 || f->maxHeight < 1 || f->heightMode < 0 || f->heightMode > 2)
        return false;
    for (CFrame* r = f; bound-- > 0;) {
        if (hasMoved(r))
            return false;
        if (!PlacedBelowFrame(r->vAnchor))
            return true;
        CFrame* ref = RefFrame(r->vRef);
        if (!ref || ref == r)
            return true;
        r = ref;
    }
    return false;
}

// While pagination adds pages one after another, the numbers the page-level frames' names
// take are gathered once and each new page takes the next free one: gathering them for each
// page made a long document quadratic in its pages. A frame leaving the list in between frees
// its number, and the numbers are gathered again.
struct NameBatch {
    int depth = 0;
    const CWDocument* document = nullptr;
    bool gathered = false;
    std::vector<bool> taken;
    size_t lowest = 1;
} g_nameBatch;

// The numbers a body's anchored frames' names take, gathered as the list grows: each frame made
// in a body of many (a text box a page) had parsed every name before it. A frame's name never
// changes; the numbers are gathered again when the list is not the one seen plus new frames at
// its end, and whenever a frame goes (another may take its address).
struct AnchoredNames {
    const CTextBody* body = nullptr;
    std::vector<const CFrame*> seen;
    std::vector<bool> taken;
    size_t lowest = 1;
    void Clear()
    {
        body = nullptr;
        seen.clear();
        taken.clear();
        lowest = 1;
    }
} g_anchoredNames;

// So the page-level frames' numbers (a batch starts from them), each frame with whether it was
// page-level when its name was read.
struct PageNames {
    const CWDocument* document = nullptr;
    std::vector<std::pair<const CFrame*, bool>> seen;
    std::vector<bool> taken;
    size_t lowest = 1;
    void Clear()
    {
        document = nullptr;
        seen.clear();
        taken.clear();
        lowest = 1;
    }
} g_pageNames;

// The n of a name "Frame n" (n from 1, no leading zero), below limit; 0 for any other name.
size_t FrameNameNumber(const CString& text, size_t limit)
{
    const std::u16string_view prefix = u"Frame ";
    const std::u16string_view name(text.GetString(), size_t(text.GetLength()));
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix || name[prefix.size()] == u'0')
        return 0;
    size_t number = 0;
    for (char16_t c : name.substr(prefix.size())) {
        if (c < u'0' || c > u'9' || number >= limit)
            return 0;
        number = number * 10 + size_t(c - u'0');
    }
    return number < limit ? number : 0;
}

} // namespace

void CFrame::ResetSerialForTesting() { g_frameSerial = 0; }

CFrame::CFrame() : stub(std::make_unique<STUB_frame>(this)), serial(g_frameSerial++) {}

CFrame::CFrame(CWDocument* doc, CTextBody* anchor, CTextBody* content, INT x_, INT y_, INT w, INT h, LONG_PTR hRef_,
               LONG_PTR vRef_, INT hAnchor_, INT vAnchor_, INT heightMode_, INT widthMode_, INT hPadding_, INT vPadding_,
               INT wrap)
    : anchorBody(anchor), contentBody(content), document(doc), wrapAround(wrap), hAnchor(hAnchor_), vAnchor(vAnchor_),
      hRef(hRef_), vRef(vRef_), hPadding(hPadding_), vPadding(vPadding_), width(w), height(h), widthMode(widthMode_),
      heightMode(heightMode_), owned(1)
{
    const PageFormat* f = GetPageFormat();
    // Text-area-relative kinds keep the distance from the margin; a paragraph anchor keeps the
    // distance from the paragraph, measured by placing the frame on the paragraph's page first.
    if (vAnchor == 2 && anchor) {
        const int para = std::clamp(int(vRef), 0, anchor->paragraphs.GetCount() - 1);
        const int line = anchor->paragraphs[para].firstLine;
        vAnchor = 1;
        vRef = anchor->FindFrameIndexAt(anchor->lines[std::clamp(line, 0, anchor->lines.GetCount() - 1)].start);
        y = y_;
        const INT top = GetTop();
        vAnchor = 2;
        vRef = para;
        y = top - LineTop(anchor, line);
    } else {
        y = (vAnchor == 0 && f) ? y_ - f->w[5] : (vAnchor == 3 ? 0 : y_);
    }
    x = (hAnchor == 0 && f) ? x_ - f->w[4] : x_;
    name = MakeUniqueName();
    serial = g_frameSerial++;
    stub = std::make_unique<STUB_frame>(this);
}

CFrame::~CFrame()
{
    g_anchoredNames.Clear();
    g_pageNames.Clear();
}

void CFrame::Destroy()
{
    // A frame made later at the same address must not find this one's kept place.
    if (g_keptTops.depth)
        g_keptTops.Clear();
    wlayout::AnchoredFramesChanged();
    if (anchorBody && !anchorBody->anchoredFrames.GetCount())
        anchorBody = nullptr;
    if (anchorBody) {
        GrowTable<CFrame*>& list = anchorBody->anchoredFrames;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list[i] == this) {
                list.RemoveAt(i);
                break;
            }
    }
    if (!owned)
        return;
    g_nameBatch.gathered = false;
    contentText.clear();
    // Out of the content chain: the previous frame, or the body, takes over what follows.
    CTextBody* body = contentBody;
    bool onlyFrame = false;
    if (body) {
        if (body->firstFrame == this) {
            onlyFrame = !next;
            body->firstFrame = next;
        } else {
            for (CFrame* f = body->firstFrame; f; f = f->next)
                if (f->next == this) {
                    f->next = next;
                    break;
                }
        }
    }
    // A document or list that is tearing the frame down handles the bodies itself.
    if (document && !destroying) {
        auto& list = document->frames;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (onlyFrame && body->kind == CTextBody::FrameBody) {
            // A text frame's body goes with its only frame.
            auto& bodies = document->bodies;
            const auto at = std::find(bodies.begin(), bodies.end(), body);
            if (at != bodies.end())
                document->RemoveBodyAt(int(at - bodies.begin()));
            else
                delete body;
        }
    }
    delete this;
}


void CFrame::BatchPageNames(BOOL batch)
{
    if (batch) {
        ++g_nameBatch.depth;
        return;
    }
    if (g_nameBatch.depth > 0 && --g_nameBatch.depth == 0) {
        g_nameBatch.gathered = false;
        g_nameBatch.document = nullptr;
        g_nameBatch.taken.clear();
    }
}

CString CFrame::MakeUniqueName() const
{
    const bool batched = g_nameBatch.depth > 0 && !anchorBody && document;
    if (batched && g_nameBatch.gathered && g_nameBatch.document == document) {
        // Numbers are only taken within a batch: the smallest free one never goes back.
        size_t i = std::max<size_t>(g_nameBatch.lowest, 1);
        while (i < g_nameBatch.taken.size() && g_nameBatch.taken[i])
            ++i;
        g_nameBatch.lowest = i;
        if (i >= g_nameBatch.taken.size())
            g_nameBatch.taken.resize(i + 1, false);
        g_nameBatch.taken[i] = true;
        CString candidate;
        candidate.Format(u"Frame %d", int(i));
        return candidate;
    }
    if (batched) {
        PageNames& c = g_pageNames;
        const std::vector<CFrame*>& list = document->frames;
        bool valid = c.document == document && list.size() >= c.seen.size();
        for (size_t k = 0; valid && k < c.seen.size(); ++k)
            valid = list[k] == c.seen[k].first && (list[k]->anchorBody == nullptr) == c.seen[k].second;
        if (!valid) {
            c.Clear();
            c.document = document;
        }
        bool listed = false;
        for (size_t k = c.seen.size(); k < list.size(); ++k) {
            const CFrame* f = list[k];
            listed = listed || f == this;
            c.seen.emplace_back(f, f->anchorBody == nullptr);
            if (f->anchorBody)
                continue;
            if (const size_t number = FrameNameNumber(f->name, size_t(1) << 24)) {
                if (number >= c.taken.size())
                    c.taken.resize(number + 1, false);
                c.taken[number] = true;
            }
        }
        for (size_t k = 0; !listed && k < c.seen.size(); ++k)
            listed = c.seen[k].first == this;
        if (!listed) {
            size_t i = std::max<size_t>(c.lowest, 1);
            while (i < c.taken.size() && c.taken[i])
                ++i;
            c.lowest = i;
            g_nameBatch.document = document;
            g_nameBatch.taken = c.taken;
            if (i >= g_nameBatch.taken.size())
                g_nameBatch.taken.resize(i + 1, false);
            g_nameBatch.taken[i] = true;
            g_nameBatch.lowest = i;
            g_nameBatch.gathered = true;
            CString candidate;
            candidate.Format(u"Frame %d", int(i));
            return candidate;
        }
        c.Clear();
    }
    if (anchorBody && !batched) {
        AnchoredNames& c = g_anchoredNames;
        const GrowTable<CFrame*>& list = anchorBody->anchoredFrames;
        const size_t n = size_t(list.GetCount());
        bool valid = c.body == anchorBody && n >= c.seen.size();
        for (size_t k = 0; valid && k < c.seen.size(); ++k)
            valid = list[int(k)] == c.seen[k];
        if (!valid) {
            c.Clear();
            c.body = anchorBody;
        }
        bool listed = false;
        for (size_t k = c.seen.size(); k < n; ++k) {
            const CFrame* f = list[int(k)];
            listed = listed || f == this;
            c.seen.push_back(f);
            if (const size_t number = FrameNameNumber(f->name, size_t(1) << 24)) {
                if (number >= c.taken.size())
                    c.taken.resize(number + 1, false);
                c.taken[number] = true;
            }
        }
        for (size_t k = 0; !listed && k < c.seen.size(); ++k)
            listed = c.seen[k] == this;
        if (!listed) {
            size_t i = std::max<size_t>(c.lowest, 1);
            while (i < c.taken.size() && c.taken[i])
                ++i;
            c.lowest = i;
            CString candidate;
            candidate.Format(u"Frame %d", int(i));
            return candidate;
        }
        // A frame already in the list names itself again: its own name does not count.
        c.Clear();
    }
    // The first "Frame n" no other frame of the same list has: the numbers in use are gathered
    // in one pass (looking each candidate up in the whole list made a chain of many pages cubic).
    std::vector<const CFrame*> others;
    if (anchorBody) {
        for (int i = 0; i < anchorBody->anchoredFrames.GetCount(); ++i)
            others.push_back(anchorBody->anchoredFrames[i]);
    } else if (document) {
        for (CFrame* f : document->frames)
            if (!f->anchorBody)
                others.push_back(f);
    }
    // n names cannot take all of 1 .. n + 1. A batch keeps every number in use, for the names
    // it gives later.
    std::vector<bool> taken(others.size() + 2, false);
    const size_t limit = batched ? std::max<size_t>(taken.size(), size_t(1) << 24) : taken.size();
    const std::u16string_view prefix = u"Frame ";
    for (const CFrame* f : others) {
        if (f == this)
            continue;
        const std::u16string_view name(f->name.GetString(), size_t(f->name.GetLength()));
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix || name[prefix.size()] == u'0')
            continue;
        size_t number = 0;
        bool digits = true;
        for (char16_t c : name.substr(prefix.size())) {
            digits = digits && c >= u'0' && c <= u'9' && number < limit;
            number = number * 10 + size_t(c - u'0');
        }
        if (digits && number < limit) {
            if (number >= taken.size())
                taken.resize(number + 1, false);
            taken[number] = true;
        }
    }
    size_t i = 1;
    while (taken[i])
        ++i;
    if (batched) {
        taken[i] = true;
        g_nameBatch.document = document;
        g_nameBatch.taken = std::move(taken);
        g_nameBatch.lowest = i;
        g_nameBatch.gathered = true;
    }
    CString candidate;
    candidate.Format(u"Frame %d", int(i));
    return candidate;
}

int CFrame::CountChainFrames() const { return contentBody ? contentBody->GetChainFrameCount() : 0; }

CFrame* CFrame::GetChainFrame(int n) const
{
    if (!contentBody)
        return nullptr;
    const std::vector<CFrame*>& chain = contentBody->ChainFrames();
    if (chain.empty())
        return nullptr;
    return chain[size_t(std::clamp<int>(n, 0, int(chain.size()) - 1))];
}

int CFrame::GetChainIndex() const
{
    if (!contentBody)
        return 0;
    if (knownChainIndex != -1)
        return knownChainIndex;
    if (!contentBody->firstFrame)
        return -1;
    return contentBody->FindChainIndex(this);
}

BOOL CFrame::CanLinkTo(const CFrame* other) const
{
    return contentBody && contentBody->kind == CTextBody::FrameBody && contentBody->firstFrame == this && !next &&
           other && other != this && anchorBody && other->anchorBody == anchorBody;
}

const std::u16string& CFrame::GetContentText()
{
    contentText = contentBody ? contentBody->GetText() : std::u16string();
    return contentText;
}

PageFormat* CFrame::GetPageFormat()
{
    if (!document || !document->GetSectionCount())
        return nullptr;
    // One section holds every page: no need to find the frame's page (asked for each frame at
    // each update, a long document's pages made that a cost of its own). While kept tops are
    // recorded the page is still asked for: the question itself is recorded.
    if (document->GetSectionCount() == 1 && !g_keptTops.depth)
        return &document->GetSection(0).Effective();
    const int s = std::clamp(GetSectionIndex(), 0, document->GetSectionCount() - 1);
    return &document->GetSection(s).Effective();
}

int CFrame::GetSectionIndex()
{
    if (!document || !document->GetSectionCount())
        return 0;
    if (IsHeaderFooter(contentBody)) {
        if (g_sectionMemo.depth > 0)
            return g_sectionMemo.Find(*document, contentBody);
        for (int s = 0; s < document->GetSectionCount(); ++s)
            for (CTextBody* b : document->GetSection(s).headerFooter)
                if (b == contentBody)
                    return s;
        return 0;
    }
    CTextBody* main = document->GetMainBody();
    if (!main)
        return 0;
    const int last = std::max(0, main->frameStarts.GetCount() - 2);
    const int page = std::clamp(FirstPage(GetPageRange(TRUE)), 0, last);
    const int line = FirstLineOfChainFrame(main, page);
    return std::max(0, document->FindSectionAt(main->lines[line].start));
}

ULONGLONG CFrame::GetPageRange(BOOL choose)
{
    if (choose && g_keptTops.depth && PlacedBelowFrame(vAnchor))
        if (const auto kept = g_keptTops.ranges.find(this); kept != g_keptTops.ranges.end())
            return kept->second;
    if (!g_rangeMemo.depth)
        return ComputePageRange(choose);
    auto& memo = g_rangeMemo.ranges[choose ? 1 : 0];
    if (const auto at = memo.find(this); at != memo.end())
        return at->second;
    const ULONGLONG range = ComputePageRange(choose);
    memo.emplace(this, range);
    return range;
}

ULONGLONG CFrame::ComputePageRange(BOOL choose)
{
    switch (vAnchor) {
    case 2: {
        if (!anchorBody)
            return Pair(0, 0);
        const int para = std::clamp(int(vRef), 0, anchorBody->paragraphs.GetCount() - 1);
        const int line = std::max(0, anchorBody->paragraphs[para].firstLine - 1);
        const int page = anchorBody->FindFrameIndexAt(anchorBody->lines[std::clamp(line, 0, anchorBody->lines.GetCount() - 1)].start);
        return Pair(page, page);
    }
    case 3: {
        CFrame* ref = RefFrame(vRef);
        const int page = ref && ref != this ? FirstPage(ref->GetPageRange(choose)) + 1 : 1;
        return Pair(page, page);
    }
    case 4:
    case 5:
    case 7:
    case 8:
        return Pair(0, -1);
    case 9:
    case 10:
    case 14: {
        CFrame* ref = RefFrame(vRef);
        if (!ref || ref == this)
            return Pair(0, 0);
        if (RepeatsOnPages(ref->vAnchor))
            return Pair(int(hRef), int(hRef));
        if (g_keptTops.depth)
            g_keptTops.rangeRead[ref] = true;
        const int page = FirstPage(ref->GetPageRange(choose));
        return Pair(page, page);
    }
    case 11: {
        if (!contentBody || !contentBody->firstFrame)
            return Pair(0, 0);
        CFrame* c = contentBody->firstFrame;
        if (vRef > 0) {
            const int para = std::clamp(int(vRef), 0, contentBody->paragraphs.GetCount() - 1);
            const int line = std::max(0, contentBody->paragraphs[para].firstLine - 1);
            c = GetChainFrame(contentBody->FindFrameIndexAt(contentBody->lines[line].start));
        }
        if (!c || c == this)
            return Pair(0, 0);
        const int page = FirstPage(c->GetPageRange(choose));
        return Pair(page, page);
    }
    default:
        if (vAnchor < 0 || vAnchor > 14)
            return Pair(-1, -1);
        {
            CTextBody* main = document ? document->GetMainBody() : nullptr;
            int last = 0;
            if (main) {
                last = choose ? std::max(main->GetChainFrameCount() - 1, 0) : main->frameStarts.GetCount() - 2;
            }
            const int page = std::clamp(int(vRef), 0, std::max(last, 0));
            return Pair(page, page);
        }
    }
}

BOOL CFrame::IsOnPage(int page)
{
    if (page < 0)
        return TRUE;
    CTextBody* main = document ? document->GetMainBody() : nullptr;
    if (!main)
        return FALSE;
    CFrame* f = this;
    // A frame anchored in a text frame appears where that text frame appears.
    for (int hops = 0; f->anchorBody && f->anchorBody != main && f->anchorBody->firstFrame && hops < 64; ++hops)
        f = f->anchorBody->firstFrame;
    const INT kind = f->vAnchor;
    if (!RepeatsOnPages(kind))
        return page == FirstPage(f->GetPageRange(TRUE));
    const int s = std::max(0, document->FindSectionAt(main->lines[FirstLineOfChainFrame(main, page)].start));
    SectionRecord& section = document->GetSection(s);
    PageFormat& S = section.Effective();
    const bool belongs = std::find(section.headerFooter.begin(), section.headerFooter.end(), f->contentBody) !=
                         section.headerFooter.end();
    const bool even = (page + 1) % 2 == 0;
    const bool firstOfSection = page == main->FindFrameIndexAt(section.start);
    if (kind == 12 || kind == 13)
        return belongs && S.FirstPageDiffers() && firstOfSection;
    bool on;
    if (kind == 4 || kind == 7)
        on = belongs && !(S.OddEvenDiffers() && even);
    else
        on = belongs && S.OddEvenDiffers() && even;
    if (on && S.FirstPageDiffers() && firstOfSection)
        on = false;
    return on;
}

int CFrame::OnlyPage()
{
    CTextBody* main = document ? document->GetMainBody() : nullptr;
    if (!main)
        return -1;
    CFrame* f = this;
    for (int hops = 0; f->anchorBody && f->anchorBody != main && f->anchorBody->firstFrame && hops < 64; ++hops)
        f = f->anchorBody->firstFrame;
    if (RepeatsOnPages(f->vAnchor))
        return RepeatedPages;
    const int page = FirstPage(f->GetPageRange(TRUE));
    return page < 0 ? -1 : page;
}

INT CFrame::GetLeft()
{
    const PageFormat* f = GetPageFormat();
    switch (hAnchor) {
    case 0:
        return x;
    case 1:
    case 3:
    case 4:
        return x - (f ? f->w[4] : 0);
    case 2: {
        if (!anchorBody)
            return x;
        const int block = std::clamp(int(hRef / 10), 0, std::max(0, anchorBody->columnBlocks.GetCount() - 2));
        const ColumnBlock& b = anchorBody->columnBlocks[block];
        int column = int(hRef % 10);
        if (column > 6)
            column = 0;
        column = std::clamp(column, 0, std::clamp(b.Columns(), 1, 6) - 1);
        INT left = x;
        for (int c = 0; c < column; ++c)
            left += b.columns[c][0] + b.columns[c][1];
        return left;
    }
    case 5: {
        CFrame* ref = RefFrame(hRef);
        if (!ref || ref == this)
            return x;
        RECT r{};
        ref->CalcRect(-1, r, FALSE);
        return x + r.right;
    }
    default:
        return -1;
    }
}

INT CFrame::GetTop()
{
    RangeQuery query;
    PageFormat* f = GetPageFormat();
    // The top of the first line of the anchor body's chain frame, less that frame's top: from
    // the text area (kind 0), or from the page's top edge (the page kinds, whose y is below it).
    auto chainTop = [&](int page, bool fromPageEdge) -> INT {
        const std::vector<CFrame*>& chain = anchorBody->ChainFrames();
        CFrame* c = chain.empty() ? nullptr : page <= 0 ? chain.front() : page < int(chain.size()) ? chain[size_t(page)] : nullptr;
        RECT r{};
        if (c && c != this) {
            if (fromPageEdge)
                c->GetPageRect(-1, r, FALSE);
            else
                c->CalcRect(-1, r, FALSE);
        }
        return LineTop(anchorBody, FirstLineOfChainFrame(anchorBody, page)) - r.top;
    };
    switch (vAnchor) {
    case 0:
        return anchorBody ? y + chainTop(int(vRef), false) : y;
    case 1:
    case 4:
    case 5:
    case 12:
        if (anchorBody && vRef >= 0 && vRef < anchorBody->frameStarts.GetCount())
            return y + chainTop(int(vRef), true);
        return y;
    case 2: {
        if (!anchorBody)
            return y;
        const int para = std::clamp(int(vRef), 0, anchorBody->paragraphs.GetCount() - 1);
        const int line = anchorBody->paragraphs[para].firstLine;
        if (line <= 0)
            return y;
        const LineRecord& before = anchorBody->lines[std::min(line - 1, anchorBody->lines.GetCount() - 1)];
        return before.top + before.height + y;
    }
    case 3: {
        if (!anchorBody)
            return 1;
        return LineTop(anchorBody, FirstLineOfChainFrame(anchorBody, FirstPage(GetPageRange(TRUE)))) + 1;
    }
    case 6:
    case 7:
    case 8:
    case 13:
        if (anchorBody)
            return -1;
        return (f ? f->Height() : 0) - y - GetHeight();
    case 9:
    case 10:
    case 14: {
        CFrame* ref = RefFrame(vRef);
        if (!ref || ref == this)
            return y;
        RECT r{};
        ref->GetPageRect(FirstPage(GetPageRange(TRUE)), r, FALSE);
        if (vAnchor == 9)
            return y + r.bottom;
        if (vAnchor == 10)
            return y + r.top;
        return r.top - y - GetHeight();
    }
    case 11: {
        if (!contentBody || !contentBody->firstFrame)
            return y;
        if (vRef <= 0) {
            if (contentBody->firstFrame == this)
                return y;
            RECT r{};
            contentBody->firstFrame->GetPageRect(-1, r, TRUE);
            return y + r.top;
        }
        const int para = std::clamp(int(vRef), 0, contentBody->paragraphs.GetCount() - 1);
        const int first = contentBody->paragraphs[para].firstLine;
        const int index = contentBody->FindFrameIndexAt(contentBody->lines[std::max(0, first - 1)].start);
        CFrame* c = GetChainFrame(index);
        RECT r{};
        if (c && c != this)
            c->GetPageRect(-1, r, TRUE);
        return y + r.top + LineTop(contentBody, first) - LineTop(contentBody, FirstLineOfChainFrame(contentBody, index));
    }
    default:
        return -1;
    }
}

INT CFrame::GetWidth()
{
    if (widthMode == 0 && contentBody && contentBody->kind == CTextBody::FrameBody) {
        RECT r{};
        contentBody->GetBorderExtents(r);
        return width + std::max(2 * hPadding, INT(r.right - r.left));
    }
    if (widthMode == 0 || widthMode == 1)
        return width;
    return -1;
}

namespace {

// The height of the content's blocks laid out in one chain frame.
INT ChainFrameTextHeight(const CTextBody* b, int frame)
{
    INT h = 0;
    const int lastLine = b->lines.GetCount() - 1;
    for (int k = b->frameStarts[frame]; k < b->frameStarts[frame + 1] && k < b->columnBlocks.GetCount() - 1; ++k) {
        const ColumnBlock& block = b->columnBlocks[k];
        const int first = std::clamp(block.firstLine[0], 0, lastLine);
        int after;
        if (block.Columns() <= 1)
            after = b->columnBlocks[k + 1].firstLine[0];
        else
            after = block.firstLine[1] == -1 ? first + 1 : block.firstLine[1];
        h += LineTop(b, std::clamp(after, 0, lastLine)) - LineTop(b, first);
    }
    return h;
}

} // namespace

INT CFrame::GetHeight()
{
    INT raw;
    PageFormat* f = IsHeaderFooter(contentBody) ? GetPageFormat() : nullptr;
    // HeaderOn and FooterOn turn an older combined flag into both switches on the way.
    if (f && contentBody->kind <= CTextBody::EvenHeader && !f->HeaderOn())
        raw = 0;
    else if (f && contentBody->kind >= CTextBody::FirstFooter && !f->FooterOn())
        raw = 0;
    else if (heightMode == 2)
        raw = height;
    else if (heightMode == 1) {
        const INT kept = height;
        heightMode = 0;
        const INT automatic = GetHeight();
        heightMode = 1;
        height = kept;
        raw = std::max(height, automatic);
    } else if (heightMode == 0) {
        if (!contentBody)
            raw = height;
        else {
            const int index = GetChainIndex();
            if (index < 0 || index + 1 >= contentBody->frameStarts.GetCount()) {
                height = 0;
                raw = 0;
            } else {
                RECT r{};
                contentBody->GetBorderExtents(r);
                raw = ChainFrameTextHeight(contentBody, index) + std::max(vPadding, INT(r.bottom + 4)) +
                      std::max(vPadding, INT(4 - r.top));
                height = raw;
            }
        }
    } else {
        return -1;
    }
    return std::min(raw, maxHeight >= 1 ? maxHeight : GetAvailableHeight());
}

INT CFrame::GetAvailableHeight()
{
    RangeQuery query;
    if (heightMode < 0 || heightMode > 2)
        return 0;
    PageFormat* f = GetPageFormat();
    const INT pageHeight = f ? f->Height() : 0x3fffffff;
    const bool lastOfChain = !next && contentBody && contentBody->firstFrame;
    if (heightMode == 2) {
        if (lastOfChain)
            return 0x3fffffff;
        if (anchorBody)
            return height;
        const INT saved = heightMode;
        heightMode = 0;
        const INT open = maxHeight >= 1 ? maxHeight : GetAvailableHeight();
        heightMode = saved;
        return std::min(height, open);
    }
    if (anchorBody)
        return lastOfChain ? pageHeight : height;
    // A page-level frame reaches down to the next page-level frame on its page, or the page end.
    // Other frames are seen through the rectangles their last update left.
    // A frame placed by its bottom edge has its top only once its height is known: it may reach
    // up to the page's top.
    const bool fromBottom = vAnchor == 6 || vAnchor == 7 || vAnchor == 8 || vAnchor == 13 || vAnchor == 14;
    if (fromBottom)
        return std::max(0, pageHeight - y);
    const INT top = rect.left != NeverLaidOut ? rect.top : GetTop();
    INT limit = pageHeight;
    const int page = FirstPage(GetPageRange(TRUE));
    if (document)
        for (CFrame* other : document->PageFrames()) {
            if (other == this || other->rect.left == NeverLaidOut || !other->IsOnPage(page))
                continue;
            if (linkIndex >= 1 && other->contentBody == contentBody)
                continue;
            if (other->rect.top > top && other->rect.top < limit)
                limit = other->rect.top;
        }
    INT available = limit - top;
    if (limitParagraph && contentBody) {
        const int index = GetChainIndex();
        const int stop = contentBody->paragraphs[std::clamp(int(limitParagraph), 0, contentBody->paragraphs.GetCount() - 1)].firstLine;
        const int first = FirstLineOfChainFrame(contentBody, index);
        if (index < 0 || index + 1 >= contentBody->frameStarts.GetCount() || first >= stop)
            return 0;
        available = std::min(available, INT(LineTop(contentBody, stop) - LineTop(contentBody, first)));
    }
    return available;
}

void CFrame::SetLeft(INT value)
{
    x = value;
    PageFormat* f = GetPageFormat();
    if (!f || !contentBody || contentBody->kind != CTextBody::FrameBody)
        return;
    const INT P = f->Width(), L = f->LeftMargin();
    INT left = GetLeft();
    if (left < -L) {
        x -= left + L;
        left = -L;
    }
    if (left + width + 2 * hPadding > P - L)
        width = P - 2 * hPadding - left - L;
}

void CFrame::SetTop(INT value)
{
    y = value;
    PageFormat* f = GetPageFormat();
    if (!f || !contentBody || contentBody->kind != CTextBody::FrameBody)
        return;
    const INT H = f->Height(), T = f->TopMargin();
    INT top = GetTop();
    if (top < -T) {
        y -= top + T;
        top = -T;
    }
    if (top + height > H - T)
        height = H - T - top;
}

void CFrame::SetWidth(INT value)
{
    width = value;
    PageFormat* f = GetPageFormat();
    if (!f || !contentBody || contentBody->kind != CTextBody::FrameBody)
        return;
    const INT P = f->Width(), L = f->LeftMargin();
    const INT left = GetLeft();
    const INT excess = left + width + 2 * hPadding - (P - L);
    if (excess <= 0)
        return;
    if (left - excess < -L) {
        width = P - 2 * hPadding;
        x -= left + L;
    } else {
        x -= excess;
    }
}

void CFrame::SetHeight(INT value)
{
    height = value;
    PageFormat* f = GetPageFormat();
    if (!f || !contentBody || contentBody->kind != CTextBody::FrameBody)
        return;
    const INT H = f->Height(), T = f->TopMargin();
    const INT top = GetTop();
    const INT excess = top + height - (H - T);
    if (excess <= 0)
        return;
    if (top - excess < -T) {
        height = H;
        y -= top + T;
    } else {
        y -= excess;
    }
}

void CFrame::CalcRect(int page, RECT& out, BOOL inner)
{
    RangeQuery query;
    if (g_keptTops.depth && g_keptTops.self != this)
        g_keptTops.read[this] = true;
    PageFormat* f = GetPageFormat();
    const INT pageHeight = f ? f->Height() : 0, topMargin = f ? f->TopMargin() : 0;
    if (page < 0)
        page = FirstPage(GetPageRange(TRUE));
    INT b;
    switch (vAnchor) {
    case 0:
        b = y;
        break;
    case 2: {
        b = GetTop();
        if (anchorBody) {
            // The page's frame of the chain, its last for a page past it (the chain's table is
            // kept with its links: walking it made each place a long document's pages).
            const std::vector<CFrame*>& chain = anchorBody->ChainFrames();
            const int index = chain.empty() ? 0 : std::clamp(page, 0, int(chain.size()) - 1);
            CFrame* c = chain.empty() ? nullptr : chain[size_t(index)];
            // From the text area, as every case here: the chain frame's page rectangle would add
            // the top margin twice.
            RECT r{};
            if (c && c != this)
                c->CalcRect(page, r, FALSE);
            // The lines are those of the chain frame shown on the page: a header's or footer's
            // one frame shows on every page (the page's index measured from its end, so a footer's
            // frame stood its height higher on every page after the first, over the text).
            const int first = FirstLineOfChainFrame(anchorBody, index);
            b += r.top - LineTop(anchorBody, first);
            // In columns the tops run on from one column to the next: the line the place is
            // measured from (the one before the paragraph, see GetTop) stands where its column
            // and its block of columns put it, as it is drawn.
            const int para = std::clamp(int(vRef), 0, anchorBody->paragraphs.GetCount() - 1);
            const int before = anchorBody->paragraphs[para].firstLine - 1;
            if (before >= first && before < anchorBody->lines.GetCount() - 1) {
                const LineRecord& above = anchorBody->lines[before];
                const LineRecord& own = anchorBody->lines[before + 1];
                // The paragraph's first line right below that line (its exact top that line's
                // exact foot, as nothing pushed it down) stands where it is drawn: the whole
                // heights of the line before left the place a unit off it where tenths add up.
                const bool below = 10LL * own.top + own.topFraction ==
                                   10LL * (above.top + above.height) + above.topFraction + above.heightFraction;
                if (below)
                    b += anchorBody->GetLineOriginInFrame(before + 1, index).y -
                         (LineTop(anchorBody, before) + above.height - LineTop(anchorBody, first));
                else
                    b += anchorBody->GetLineOriginInFrame(before, index).y -
                         (LineTop(anchorBody, before) - LineTop(anchorBody, first));
            }
        }
        break;
    }
    case 3: {
        CTextBody* header = document ? document->GetPageHeaderBody(page) : nullptr;
        b = (header && header->firstFrame && header->firstFrame != this ? header->firstFrame->GetHeight() : 0) + 1;
        break;
    }
    case 6:
    case 7:
    case 8:
    case 13:
        b = pageHeight - topMargin - y - GetHeight();
        break;
    case 9:
    case 10:
    case 11:
    case 14: {
        const auto kept = g_keptTops.depth && PlacedBelowFrame(vAnchor) ? g_keptTops.tops.find(this) : g_keptTops.tops.end();
        if (kept != g_keptTops.tops.end()) {
            b = kept->second - topMargin;
        } else {
            b = GetTop() - topMargin;
        }
        break;
    }
    default:
        b = y - topMargin;
        break;
    }
    // A frame never laid out has its horizontal place and no height yet.
    RECT R = rect;
    if (R.left == NeverLaidOut) {
        const INT left = GetLeft();
        R = RECT{left, 0, left + std::max(0, GetWidth()), 0};
    }
    RECT o{};
    if (contentBody)
        contentBody->GetFrameBorderExtents(std::max(0, GetChainIndex()), o);
    const INT h = R.bottom - R.top;
    const bool textFrame = contentBody && contentBody->kind == CTextBody::FrameBody;
    if (inner) {
        o.bottom += 4;
        out.left = textFrame ? R.left + std::max(hPadding, INT(4 - o.left)) : R.left;
        out.right = textFrame ? R.right - std::max(hPadding, INT(o.right + 4)) : R.right;
        out.top = b + std::max(vPadding, INT(4 - o.top));
        out.bottom = b + h - std::max(vPadding, INT(o.bottom));
    } else {
        const bool pageBody = !contentBody || (contentBody->kind >= 0 && contentBody->kind < 7);
        out.left = pageBody ? R.left - std::max(hPadding, INT(4 - o.left)) : R.left;
        out.right = pageBody ? R.right + std::max(hPadding, INT(o.right + 4)) : R.right;
        out.top = b;
        out.bottom = b + h;
    }
}

void CFrame::GetPageRect(int page, RECT& out, BOOL inner)
{
    CalcRect(page, out, inner);
    if (PageFormat* f = GetPageFormat()) {
        out.left += f->LeftMargin();
        out.right += f->LeftMargin();
        out.top += f->TopMargin();
        out.bottom += f->TopMargin();
    }
}

INT CFrame::UpdatesForTesting() { return g_updates; }

void CFrame::UpdateRect(BOOL force)
{
    ++g_updates;
    RangeQueryPause pause;
    const RECT old = rect;
    std::optional<ULONGLONG> oldRange;
    if (g_keptTops.depth) {
        g_keptTops.tops.erase(this);
        if (const auto kept = g_keptTops.ranges.find(this); kept != g_keptTops.ranges.end()) {
            oldRange = kept->second;
            g_keptTops.ranges.erase(kept);
        }
    }
    const INT left = GetLeft(), top = GetTop();
    rect = RECT{left, top, left + GetWidth(), top + GetHeight()};
    if (g_keptTops.depth) {
        const auto read = g_keptTops.read.find(this);
        if (read != g_keptTops.read.end() && (rect.top != old.top || rect.bottom != old.bottom))
            g_keptTops.Clear();
        if (PlacedBelowFrame(vAnchor)) {
            const ULONGLONG range = GetPageRange(TRUE);
            if (g_keptTops.rangeRead.count(this) && oldRange != range)
                g_keptTops.Clear();
            g_keptTops.tops[this] = top;
            g_keptTops.ranges[this] = range;
        }
    }
    UpdateCalloutRegion();
    const bool changed = rect.left != old.left || rect.top != old.top || rect.right != old.right || rect.bottom != old.bottom;
    if (!changed && !force)
        return;
    const bool laidOut = old.left != NeverLaidOut;
    // Re-laying out a body moves its frames, which lay the body out again: one level only, and
    // never while a file loads (the load lays out every body at its end).
    const bool relayout = document && !g_inFrameRelayout && document->loadDepth <= 0;
    struct Relayout {
        Relayout() { ++g_inFrameRelayout; }
        ~Relayout() { --g_inFrameRelayout; }
    };
    if (anchorBody && contentBody && relayout) {
        GField* piece = nullptr;
        if (anchorBody->FindTableCellByBody(contentBody, &piece) && piece && piece->m_nKind == GField::Table) {
            Relayout guard;
            static_cast<GFieldTable*>(piece)->ReformatCells();
            anchorBody->ReformatRange(piece->m_nPos, piece->m_nPos, TRUE, TRUE, TRUE);
        }
    }
    if (changed && laidOut)
        InvalidateFirstView(document);
    if (g_deferPageUpdates > 0)
        g_deferredMoved.insert(this);
    if (!anchorBody) {
        if (laidOut && document && g_deferPageUpdates) {
            g_deferredDocument = document;
        } else if (laidOut && document && g_updateDepth < 8) {
            ++g_updateDepth;
            // A frame that moves on updates the frames that depend on it in turn.
            const std::vector<CFrame*> frames = document->PageFrames();
            const int bound = int(frames.size()) + 1;
            for (CFrame* other : frames)
                if (other != this && other->contentBody != contentBody && other->contentBody &&
                    other->contentBody->firstFrame == other && !FollowsOnlyItsChain(other, bound, this))
                    other->UpdateRect(FALSE);
            --g_updateDepth;
        }
    } else {
        if (contentBody)
            SyncContentWidth();
        // The anchor body's lines on the frame's page flow anew around it.
        CTextBody* a = anchorBody;
        if (relayout && a->lines.GetCount() > 1) {
            const int page = std::max(0, FirstPage(GetPageRange(TRUE)));
            const int first = FirstLineOfChainFrame(a, page);
            const int last = FirstLineOfChainFrame(a, page + 1) - 1;
            if (first != last && last >= 0) {
                const int from = a->lines[first].start;
                const int to = std::max(a->lines[std::max(0, last - 1)].start + 1, from + 1);
                Relayout guard;
                a->ReformatRange(from, to, TRUE, FALSE, TRUE);
            }
            InvalidateFirstView(document);
        }
    }
    if (laidOut && contentBody) {
        const INT oldWidth = old.right - old.left, oldHeight = old.bottom - old.top;
        if (rect.right - rect.left != oldWidth) {
            InvalidateFirstView(document);
        } else if (rect.bottom - rect.top > oldHeight && heightMode == 0 && linkIndex == linkBase + 1 &&
                   s_linkedFrameReflow == 1 && relayout) {
            // A grown continuation takes back the lines its chain pushed on.
            CTextBody* c = contentBody;
            const int first = FirstLineOfChainFrame(c, std::max(0, GetChainIndex()));
            const int para = std::clamp(int(limitParagraph), 0, c->paragraphs.GetCount() - 1);
            const int end = std::clamp(c->paragraphs[para].firstLine, first, c->lines.GetCount() - 1);
            Relayout guard;
            c->ReformatLines(first, std::max(end, first + 1), TRUE, TRUE);
        }
    }
    if (changed) {
        const CFrame* saved = g_keptTops.self;
        g_keptTops.self = this;
        GetPageRect(-1, lastPageRect, FALSE);
        g_keptTops.self = saved;
    }
}

CFrame* CFrame::AppendChainFrame()
{
    if (heightMode == 2 || !contentBody || !document || g_suspendChainFrames)
        return nullptr;
    const std::vector<CFrame*>& chain = contentBody->ChainFrames();
    CFrame* last = chain.empty() ? this : chain.back();
    while (last->next)
        last = last->next;
    const int p = std::max(0, FirstPage(last->GetPageRange(TRUE)));
    // The page format of the later of the sections of pages p and p + 1.
    PageFormat* format = last->GetPageFormat();
    CTextBody* main = document->GetMainBody();
    if (main && document->GetSectionCount()) {
        const int s = std::clamp(document->FindSectionAt(main->lines[FirstLineOfChainFrame(main, p + 1)].start), 0,
                                 document->GetSectionCount() - 1);
        if (s > last->GetSectionIndex())
            format = &document->GetSection(s).Effective();
    }
    const INT left = format ? format->LeftMargin() : last->x;
    const INT w = format ? format->PrintableWidth() : last->width;
    CTextBody* header = document->GetPageHeaderBody(p + 1);
    auto* frame = new CFrame(document, anchorBody, contentBody, left, 0, w, 0, p + 1,
                             reinterpret_cast<LONG_PTR>(header ? header->firstFrame.get() : nullptr), 1, 9, 0, 1, 26, 0, 0);
    frame->maxHeight = last->maxHeight;
    frame->noteSpace = last->noteSpace;
    const unsigned long long before = ChainLink::Changes();
    contentBody->ChainFrames();
    last->next = frame;
    contentBody->NoteChainFrameAppended(frame, before);
    if (anchorBody) {
        anchorBody->anchoredFrames.Append(frame);
    } else {
        document->frames.push_back(frame);
        frame->RegisterPage(document, contentBody->kind == CTextBody::MainText && !frame->next);
    }
    frame->UpdateRect(FALSE);
    return frame;
}

void CFrame::DeferPageFrameUpdates(BOOL defer)
{
    if (defer) {
        ++g_deferPageUpdates;
        return;
    }
    if (g_deferPageUpdates <= 0 || --g_deferPageUpdates > 0)
        return;
    if (!g_deferredDocument) {
        g_deferredMoved.clear();
        return;
    }
    CWDocument* document = g_deferredDocument;
    g_deferredDocument = nullptr;
    // The first frame of every page-level chain, a frame after the one it is placed below, so
    // that one pass mostly settles a stack of them; passes go on while any moves (as many as a
    // frame's updates may nest).
    std::vector<std::pair<int, CFrame*>> order;
    for (CFrame* f : document->PageFrames())
        if (f->contentBody && f->contentBody->firstFrame == f)
            order.emplace_back(0, f);
    const int n = int(order.size());
    for (auto& [hops, f] : order)
        for (CFrame* r = f; hops < n; ++hops) {
            const bool placedBelow = r->vAnchor == 3 || r->vAnchor == 9 || r->vAnchor == 10 || r->vAnchor == 14;
            CFrame* ref = placedBelow ? RefFrame(r->vRef) : nullptr;
            if (!ref || ref == r)
                break;
            r = ref;
        }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ++g_deferPageUpdates;
    ++g_keptTops.depth;
    SectionQuery sections;
    for (int pass = 0; pass < 8; ++pass) {
        g_keptTops.Clear();
        bool moved = false;
        for (const auto& entry : order) {
            CFrame* f = entry.second;
            if (FollowsOnlyItsChain(f, n + 1))
                continue;
            const RECT old = f->rect;
            f->UpdateRect(FALSE);
            moved = moved || f->rect.left != old.left || f->rect.top != old.top || f->rect.right != old.right ||
                    f->rect.bottom != old.bottom;
        }
        if (!moved)
            break;
    }
    if (--g_keptTops.depth == 0)
        g_keptTops.Clear();
    --g_deferPageUpdates;
    g_deferredDocument = nullptr;
    g_deferredMoved.clear();
}

void CFrame::KeepPlacedTops(BOOL keep)
{
    if (keep) {
        if (g_keptTops.depth++ == 0)
            g_keptTops.Clear();
    } else if (g_keptTops.depth > 0 && --g_keptTops.depth == 0) {
        g_keptTops.Clear();
    }
}

void CFrame::HoldSections(BOOL hold)
{
    if (hold) {
        ++g_sectionMemo.depth;
    } else if (g_sectionMemo.depth > 0 && --g_sectionMemo.depth == 0) {
        g_sectionMemo.made = false;
        g_sectionMemo.document = nullptr;
        g_sectionMemo.firstSection.clear();
    }
}

void CFrame::SuspendChainFrames(BOOL suspend) { g_suspendChainFrames = suspend ? 1 : 0; }

void CTextBody::BringFrameToFront(CFrame* frame)
{
    const int n = anchoredFrames.GetCount();
    for (int i = 0; i < n; ++i)
        if (anchoredFrames[i] == frame) {
            std::swap(anchoredFrames[i], anchoredFrames[n - 1]);
            return;
        }
}

void CTextBody::BringFrameForward(CFrame* frame)
{
    for (int i = 0; i + 1 < anchoredFrames.GetCount(); ++i)
        if (anchoredFrames[i] == frame) {
            std::swap(anchoredFrames[i], anchoredFrames[i + 1]);
            return;
        }
}

namespace {

// A line's offset in its chain frame: its top less the top of its column's first line, plus
// how far its block of columns stands below the frame's first block (a block after a continuous
// break stands lower on the page than its lines' tops say: they run on from the columns before).
INT OffsetInColumn(const CTextBody* b, int line)
{
    const int index = b->FindColumnBlockAt(b->lines[line].start);
    const ColumnBlock& block = b->columnBlocks[index];
    const int column = b->FindColumnAt(b->lines[line].start);
    int first = block.firstLine[std::clamp(column, 0, 5)];
    if (first < 0)
        first = block.firstLine[0];
    const int frame = b->FindFrameIndexAt(b->lines[line].start);
    const int frameBlock = frame >= 0 && frame < b->frameStarts.GetCount() ? b->frameStarts[frame] : index;
    const INT below = frameBlock >= 0 && frameBlock < index ? block.top - b->columnBlocks[frameBlock].top : 0;
    return below + b->lines[line].top - LineTop(b, first);
}

} // namespace

void CFrame::AddWrapObstacle(int a, CTextBody* body, int h)
{
    if (!body || a < 0 || a >= body->lines.GetCount() - 1 || !body->lines[a].segments)
        return;
    RECT F{};
    GetPageRect(std::max(0, FirstPage(GetPageRange(TRUE))), F, FALSE);
    body->AddLineObstacle(a, F, h, 0, wrapSide);
}

void CTextBody::AddLineObstacle(int a, const RECT& F, int h, int gapRight, int side)
{
    CTextBody* body = this;
    if (a < 0 || a >= lines.GetCount() - 1 || !lines[a].segments)
        return;
    CFrame* P = GetChainFrame(std::max(0, FindFrameIndexAt(lines[a].start)));
    if (!P)
        return;
    RECT R{};
    P->GetPageRect(-1, R, TRUE);
    // The line's band is where the line is drawn: the main text stands at the top margin, above
    // its frame's inner top, and a picture at a paragraph's top cut the line before it.
    const LONGLONG y = LONGLONG(P->GetTextOrigin(-1).y) + OffsetInColumn(body, a);
    if (F.bottom < y)
        return;
    // A line that opens a table meets what stands level with the table's first row: as tall as
    // the whole table, it met an obstacle far below and left an empty line before the table for
    // each line's worth of the table above it.
    if (GetCharAt(lines[a].start) == 1)
        if (auto* table = static_cast<GFieldTable*>(GetTableFieldAt(lines[a].start)))
            h = std::min(h, std::max(1, table->GetFirstRowHeight()));
    const LONGLONG origin = LONGLONG(R.left) + body->GetLineColumnOffset(a);
    // The frame's part inside the line's band, in the line's coordinates.
    const LONGLONG top = std::max<LONGLONG>(F.top, y), bottom = std::min<LONGLONG>(F.bottom, y + std::max(h, 1));
    LONGLONG left = std::max<LONGLONG>(F.left, origin), right = F.right;
    if (top >= bottom || left >= right)
        return;
    left -= origin;
    right -= origin;
    SegmentTable& segs = *body->lines[a].segments;
    // The side the text may not use is taken up to the line's edge; the wider side is measured
    // from the object's own edges.
    bool textRight = true;
    if (side >= 1 && side <= 3) {
        const LONGLONG lineLeft = segs[0].x, lineRight = lineLeft + GetLineWidth(a, -1);
        if (side == 3)
            side = LONGLONG(F.left) - origin - lineLeft >= lineRight - (LONGLONG(F.right) - origin) ? 1 : 2;
        if (side == 1) {
            right = std::max(right, lineRight);
            textRight = false;
        } else {
            left = std::min(left, lineLeft);
        }
    }
    for (int k = 1; k < segs.GetCount(); ++k)
        if (segs[k].x < right && segs[k].x + segs[k].width > left) {
            left = std::min<LONGLONG>(left, segs[k].x);
            right = std::max<LONGLONG>(right, LONGLONG(segs[k].x) + segs[k].width);
        }
    if (textRight)
        right += std::max(gapRight, 0);
    const INT x = INT(std::clamp<LONGLONG>(left, INT_MIN, INT_MAX));
    const INT w = INT(std::clamp<LONGLONG>(right - left, 0, INT_MAX));
    // Ordered by x: merged into a preceding obstacle that reaches it, swallowing those it covers.
    int at = 1;
    while (at < segs.GetCount() && segs[at].x < x)
        ++at;
    if (at > 1 && LONGLONG(segs[at - 1].x) + segs[at - 1].width >= x) {
        LineSegment& prev = segs[at - 1];
        prev.width = INT(std::max<LONGLONG>(LONGLONG(prev.x) + prev.width, LONGLONG(x) + w) - prev.x);
        delete[] prev.advances;
        prev.advances = nullptr;
        --at;
    } else {
        segs.InsertAt(at, LineSegment{x, w, -1, nullptr});
    }
    const LONGLONG reach = LONGLONG(segs[at].x) + segs[at].width;
    while (at + 1 < segs.GetCount() && segs[at + 1].x <= reach) {
        LineSegment& next = segs[at + 1];
        segs[at].width = INT(std::max<LONGLONG>(reach, LONGLONG(next.x) + next.width) - segs[at].x);
        delete[] next.advances;
        segs.RemoveAt(at + 1);
    }
}

int CFrame::FindAnchorParagraphAtTop()
{
    if (!anchorBody)
        return 0;
    const int page = std::max(0, FirstPage(GetPageRange(TRUE)));
    const int first = FirstLineOfChainFrame(anchorBody, page);
    const int after = std::max(first, FirstLineOfChainFrame(anchorBody, page + 1));
    RECT r{};
    CalcRect(-1, r, FALSE);
    int line = after;
    for (int l = first; l < after && l < anchorBody->lines.GetCount() - 1; ++l)
        if (OffsetInColumn(anchorBody, l) >= r.top) {
            line = l > first ? l - 1 : l;
            break;
        }
    line = std::clamp(line, 0, anchorBody->lines.GetCount() - 1);
    return std::min(anchorBody->FindParagraphOfLine(line), std::max(0, anchorBody->paragraphs.GetCount() - 2));
}

void CTextBody::SnapColumnFrames(int minimumBlock)
{
    for (int i = 0; i < anchoredFrames.GetCount(); ++i) {
        CFrame* f = anchoredFrames[i];
        if (f->hAnchor != 2 || f->hRef / 10 <= minimumBlock)
            continue;
        const int page = std::clamp(CFrame::FirstPage(f->GetPageRange(TRUE)), 0, std::max(0, frameStarts.GetCount() - 2));
        const int firstBlock = std::clamp(frameStarts[page], 0, columnBlocks.GetCount() - 2);
        const int endBlock = page + 1 < frameStarts.GetCount() ? std::min(frameStarts[page + 1], columnBlocks.GetCount() - 1)
                                                               : columnBlocks.GetCount() - 1;
        RECT r{};
        f->CalcRect(-1, r, FALSE);
        // The last block of the page whose top lies above the frame's top.
        int block = firstBlock;
        for (int k = firstBlock + 1; k < endBlock; ++k)
            if (columnBlocks[k].top - columnBlocks[firstBlock].top < r.top)
                block = k;
        const ColumnBlock& b = columnBlocks[block];
        const int count = (b.count & 0xFF) >= 8 ? 1 : std::clamp(b.Columns(), 1, 6);
        INT left = f->GetLeft();
        int column = 0;
        while (column + 1 < count && left >= b.columns[column][0] + b.columns[column][1]) {
            left -= b.columns[column][0] + b.columns[column][1];
            ++column;
        }
        f->hRef = LONG_PTR(block) * 10 + column;
        f->SetLeft(left);
    }
}
