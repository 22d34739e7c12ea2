// Frame geometry, header and footer frames, page frames between them and page records.
#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"

#include <vector>

namespace {

class Frames : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    PageFormat& Format() { return doc->GetSection(0).Effective(); }
    CFrame* FrameOf(int body) { return doc->GetBody(body)->firstFrame; }
    // A text frame on the page with its own body.
    CFrame* TextFrame(INT x, INT y, INT width, INT height)
    {
        auto* body = new CTextBody(doc, CTextBody::FrameBody);
        doc->bodies.push_back(body);
        auto* frame = new CFrame(doc, nullptr, body, x, y, width, height, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        body->firstFrame = frame;
        doc->frames.push_back(frame);
        return frame;
    }
    CWDocument* doc = nullptr;
};

// A footnote object whose note body has a frame of a fixed height.
class NoteField : public GField {
public:
    NoteField(CTextBody* body, int pos, CTextBody* note) : GField(body, pos), note(note) { m_nKind = FootNote; }
    CTextBody* GetNoteBody() const override { return note; }
    CTextBody* note;
};

} // namespace

TEST_F(Frames, TextFramesAreKeptOnThePage)
{
    const INT P = Format().Width(), L = Format().LeftMargin();
    CFrame* f = TextFrame(L + 100, 500, 400, 300);
    f->SetLeft(-50); // partly off the page's left edge
    EXPECT_EQ(f->GetLeft(), -L);
    f->SetWidth(P + 500); // wider than the page
    EXPECT_EQ(f->width, P);
    EXPECT_EQ(f->GetLeft(), -L);
    f->SetLeft(P - 200); // runs off the right edge: cut at it
    EXPECT_EQ(f->GetLeft() + f->width + L, P);

    // A header frame keeps what is set.
    CFrame* header = FrameOf(2);
    header->SetLeft(-5000);
    EXPECT_EQ(header->x, -5000);
}

TEST_F(Frames, BottomAnchoredFrameEndsAtThePageBottom)
{
    auto* frame = new CFrame(doc, nullptr, nullptr, 0, 0, 400, 300, 0, 0, 1, 6, 2, 1, 0, 0, 1);
    doc->frames.push_back(frame);
    frame->UpdateRect(FALSE);
    RECT r{};
    frame->GetPageRect(-1, r, FALSE);
    EXPECT_EQ(r.bottom, Format().Height());
    EXPECT_EQ(r.bottom - r.top, 300);
}

TEST_F(Frames, HeaderFramesFollowTheSwitchesAndPages)
{
    CFrame* header = FrameOf(2);
    Format().Switches() = 1; // the older combined value
    EXPECT_GT(header->GetHeight(), 0);
    EXPECT_EQ(Format().Switches(), 6);
    Format().Switches() = 4; // footers only
    EXPECT_EQ(header->GetHeight(), 0);
    EXPECT_GT(FrameOf(5)->GetHeight(), 0);

    struct Case {
        int firstDiffers, oddEvenDiffers, body, page;
        BOOL on;
    };
    const Case cases[] = {
        {0, 0, 2, 0, TRUE},  {0, 0, 2, 1, TRUE},  {0, 1, 2, 1, FALSE}, {0, 1, 3, 1, TRUE},  {0, 1, 3, 2, FALSE},
        {1, 0, 2, 0, FALSE}, {1, 0, 1, 0, TRUE},  {1, 0, 1, 1, FALSE}, {0, 0, 1, 0, FALSE}, {1, 1, 6, 0, FALSE},
        {0, 1, 6, 3, TRUE},  {0, 0, 5, 2, TRUE},  {0, 0, 4, 0, FALSE},
    };
    for (const Case& c : cases) {
        Format().FirstPageDiffers() = c.firstDiffers;
        Format().OddEvenDiffers() = c.oddEvenDiffers;
        EXPECT_EQ(FrameOf(c.body)->IsOnPage(c.page), c.on)
            << "body " << c.body << " page " << c.page << " first " << c.firstDiffers << " odd/even " << c.oddEvenDiffers;
    }
}

TEST_F(Frames, HiddenHeadersAndFootersLeaveTheWholeTextArea)
{
    Format().Switches() = 0;
    doc->LayoutHeadersFooters(0);
    for (int b = 1; b <= 6; ++b)
        EXPECT_EQ(FrameOf(b)->GetHeight(), 0) << b;
    EXPECT_EQ(FrameOf(0)->maxHeight, Format().PrintableHeight());
}

TEST_F(Frames, ShortPagesGiveWayBelowTheHeader)
{
    CFrame* hf = FrameOf(2);
    CFrame* ff = FrameOf(4);
    const INT T = Format().TopMargin();
    const INT b = hf->GetTop() + hf->GetHeight();
    const INT r = ff->height + ff->y + 20;
    const INT gap = T - b;
    ASSERT_GT(gap, 50);

    // 50 short of room for 200 units of text.
    Format().Height() = T + r + 150;
    doc->LayoutHeadersFooters(0);
    EXPECT_EQ(Format().TopMargin(), T - 50);
    EXPECT_EQ(FrameOf(0)->y, gap - 50);

    // Far too short: the gap stops at 0.
    Format().TopMargin() = T;
    Format().Height() = T + r + 10;
    doc->LayoutHeadersFooters(0);
    EXPECT_EQ(Format().TopMargin(), b);
    EXPECT_EQ(FrameOf(0)->y, 0);
}

TEST_F(Frames, TextHeightIsAtLeastFifty)
{
    Format().BottomEdge() = Format().TopMargin() + 10;
    doc->LayoutHeadersFooters(0);
    EXPECT_EQ(Format().BottomEdge() - Format().TopMargin(), 50);
    EXPECT_EQ(FrameOf(0)->maxHeight, 50);
}

TEST_F(Frames, AChangedHeaderHeightReachesTheOtherHeaders)
{
    CFrame* first = FrameOf(1);
    first->heightMode = 2;
    first->height = 180;
    first->y = 40;
    doc->LayoutHeadersFooters(1);
    for (int b = 1; b <= 3; ++b) {
        EXPECT_EQ(FrameOf(b)->height, 180) << b;
        EXPECT_EQ(FrameOf(b)->y, 40) << b;
    }
    EXPECT_NE(FrameOf(5)->height, 180) << "footers keep theirs";
}

TEST_F(Frames, FootnotesTakeWhatDoesNotFitAboveTheFooter)
{
    CTextBody* main = doc->GetMainBody();
    main->InsertText(0, u"a\x01" u"b\x01", nullptr, FALSE);
    CFrame* ff = FrameOf(4);
    ff->heightMode = 2;
    ff->height = 50;
    ff->y = 100;
    Format().BottomEdge() = Format().Height() - 50 - 100 - 200; // 200 free above the footer
    auto note = [&](int pos, INT height) {
        auto* body = new CTextBody(doc, CTextBody::FootnoteBody);
        doc->bodies.push_back(body);
        body->firstFrame = new CFrame(doc, nullptr, body, 0, 0, 100, height, 0, 0, 1, 1, 2, 1, 0, 0, 0);
        main->fields.InsertAt(main->LowerBoundField(pos), new NoteField(main, pos, body));
        return body->firstFrame;
    };
    EXPECT_EQ(doc->GetFootnoteSpace(0), 0) << "no objects";
    CFrame* a = note(1, 60);
    note(3, 40);
    EXPECT_EQ(doc->GetFootnoteSpace(0), 0) << "100 fits in the 200 above the footer";
    a->height = 210;
    EXPECT_EQ(doc->GetFootnoteSpace(0), 50);
    Format().BottomEdge() = Format().Height() - 100; // no room below the text
    EXPECT_EQ(doc->GetFootnoteSpace(0), 250);
    EXPECT_EQ(doc->GetFootnoteSpace(1), 0) << "not on that page";
}

TEST_F(Frames, PageRecordsFollowInsertedAndRemovedPages)
{
    CTextBody* main = doc->GetMainBody();
    CFrame* page0 = main->firstFrame;
    auto page = [&] { return new CFrame(doc, nullptr, main, 0, 0, 100, 100, 0, 0, 1, 0, 0, 1, 0, 0, 0); };
    CFrame* page1 = page();
    CFrame* page2 = page();
    page0->next = page1;
    page1->RegisterPage(doc);
    page1->next = page2;
    page2->RegisterPage(doc);
    auto index = [&](CFrame* f) { return doc->pageGroups.at(f->serial)->pageIndex; };
    EXPECT_EQ(index(page1), 1);
    EXPECT_EQ(index(page2), 2);

    CFrame* inserted = page();
    page0->next = inserted;
    inserted->next = page1;
    inserted->RegisterPage(doc);
    EXPECT_EQ(index(page0), 0);
    EXPECT_EQ(index(inserted), 1);
    EXPECT_EQ(index(page1), 2);
    EXPECT_EQ(index(page2), 3);

    page0->next = page1;
    doc->UnregisterPage(inserted->serial);
    delete inserted;
    EXPECT_EQ(index(page1), 1);
    EXPECT_EQ(index(page2), 2);
    doc->UnregisterPage(12345); // unknown: nothing
    EXPECT_EQ(doc->pageGroups.size(), 3u);
}

TEST_F(Frames, AChainIsWalkedAgainOnlyWhenALinkThatMayBeOneOfItsOwnChanges)
{
    // A note's frame made for each page changed a link of its own chain, and the main text
    // walked all its pages again for it.
    CFrame* first = TextFrame(300, 300, 400, 300);
    first->heightMode = 0;
    CTextBody* body = first->contentBody;
    CFrame* other = TextFrame(300, 900, 400, 300);
    other->heightMode = 0;
    ASSERT_EQ(body->GetChainFrameCount(), 1);
    const unsigned walk = body->chainWalk;
    ASSERT_NE(other->AppendChainFrame(), nullptr);
    EXPECT_EQ(other->CountChainFrames(), 2);
    EXPECT_EQ(body->GetChainFrameCount(), 1);
    EXPECT_EQ(body->chainWalk, walk) << "another chain's links changed";

    CFrame* second = first->AppendChainFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(body->GetChainFrameCount(), 2);
    EXPECT_EQ(second->GetChainIndex(), 1);
    // A link whose chain is not known (a frame of no body) may be one of any chain's.
    const unsigned linked = body->chainWalk;
    auto* loose = new CFrame(doc, nullptr, nullptr, 0, 0, 100, 100, 0, 0, 1, 1, 2, 1, 0, 0, 0);
    loose->next = second;
    EXPECT_EQ(body->GetChainFrameCount(), 2);
    EXPECT_NE(body->chainWalk, linked);
    loose->next = nullptr;
    delete loose;
    // Its own links: walked anew.
    first->next = nullptr;
    EXPECT_EQ(body->GetChainFrameCount(), 1);
    first->next = second;
    EXPECT_EQ(body->GetChainFrameCount(), 2);
    EXPECT_EQ(body->GetChainFrame(1), second);
}

TEST_F(Frames, DestroyingFramesKeepsChainsAndBodiesConsistent)
{
    CFrame* lone = TextFrame(300, 300, 400, 300);
    CTextBody* loneBody = lone->contentBody;
    const size_t bodies = doc->bodies.size();
    lone->Destroy();
    EXPECT_EQ(doc->bodies.size(), bodies - 1);
    EXPECT_EQ(std::count(doc->bodies.begin(), doc->bodies.end(), loneBody), 0);
    EXPECT_EQ(std::count(doc->frames.begin(), doc->frames.end(), lone), 0);

    // A chain of three: the middle one goes, the others stay linked.
    CFrame* first = TextFrame(300, 300, 400, 300);
    first->heightMode = 0;
    CFrame* second = first->AppendChainFrame();
    ASSERT_NE(second, nullptr);
    CFrame* third = first->AppendChainFrame();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(first->CountChainFrames(), 3);
    EXPECT_EQ(third->GetChainIndex(), 2);
    second->Destroy();
    EXPECT_EQ(first->next, third);
    EXPECT_EQ(first->CountChainFrames(), 2);
    first->Destroy();
    EXPECT_EQ(third->contentBody->firstFrame, third);

    CFrame::SuspendChainFrames(TRUE);
    EXPECT_EQ(third->AppendChainFrame(), nullptr);
    CFrame::SuspendChainFrames(FALSE);
    third->heightMode = 2;
    EXPECT_EQ(third->AppendChainFrame(), nullptr) << "a fixed height never continues";
}

TEST_F(Frames, AContinuationPageHangsBelowTheNextHeader)
{
    CFrame* page0 = FrameOf(0);
    CFrame* page1 = page0->AppendChainFrame();
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(page1->vAnchor, 9);
    EXPECT_EQ(page1->hRef, 1);
    EXPECT_EQ(page1->vRef, reinterpret_cast<LONG_PTR>(doc->GetPageHeaderBody(1)->firstFrame.get()));
    EXPECT_EQ(page1->maxHeight, page0->maxHeight);
    EXPECT_EQ(page1->width, Format().PrintableWidth());
    EXPECT_EQ(CFrame::FirstPage(page1->GetPageRange(TRUE)), 1);
    EXPECT_EQ(page1->GetChainIndex(), 1);

    CTextBody* main = doc->GetMainBody();
    auto* a = new CFrame(doc, main, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 2, 1, 0, 0, 0);
    auto* b = new CFrame(doc, main, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 2, 1, 0, 0, 0);
    auto* c = new CFrame(doc, main, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 2, 1, 0, 0, 0);
    for (CFrame* f : {a, b, c})
        main->anchoredFrames.Append(f);
    main->BringFrameForward(a);
    EXPECT_EQ(main->anchoredFrames[1], a);
    main->BringFrameToFront(b);
    EXPECT_EQ(main->anchoredFrames[2], b);
    EXPECT_EQ(main->anchoredFrames[0], c);
    EXPECT_EQ(a->name, CString(u"Frame 1"));
}

TEST_F(Frames, ColumnFramesSnapAndAnchorParagraphs)
{
    CTextBody* main = doc->GetMainBody();
    main->InsertText(0, u"aa\rbb\rcc\rdd", nullptr, FALSE);
    for (int i = 0; i < main->lines.GetCount(); ++i)
        main->lines[i].top = 50 * i;
    ColumnBlock& block = main->columnBlocks[0];
    block.count = 2;
    block.columns[0][0] = 800;
    block.columns[0][1] = 20;
    block.columns[1][0] = 800;
    block.firstLine[1] = -1;

    // Left 900 in block 0 column 0 lies in column 1, 80 from its left.
    auto* f = new CFrame(doc, main, nullptr, 900, 120, 100, 100, 0, 0, 2, 0, 2, 1, 0, 0, 1);
    main->anchoredFrames.Append(f);
    main->SnapColumnFrames(-1);
    EXPECT_EQ(f->hRef, 1);
    EXPECT_EQ(f->x, 80);
    EXPECT_EQ(f->GetLeft(), 900);
    main->SnapColumnFrames(0);
    EXPECT_EQ(f->hRef, 1) << "blocks up to the minimum are left";

    // Top 120 (the constructor keeps a text-area kind's distance from the margin): the first
    // line at or below it is line 3, one step back is paragraph 2.
    f->y = 120;
    EXPECT_EQ(f->FindAnchorParagraphAtTop(), 2);
    f->y = 0;
    EXPECT_EQ(f->FindAnchorParagraphAtTop(), 0);
    f->y = 5000;
    EXPECT_EQ(f->FindAnchorParagraphAtTop(), main->paragraphs.GetCount() - 2) << "below every line";
}

// A frame's top in its anchor body's flow (what text and hit tests meet) and where it is drawn
// on the page are one place, whether y counts from the page's top edge (kind 1) or from the
// text area (kind 0).
TEST_F(Frames, AnAnchoredFramesTopInTheFlowIsWhereItIsDrawn)
{
    CTextBody* main = doc->GetMainBody();
    main->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
    doc->LayoutAllBodies();
    RECT page{};
    main->firstFrame->GetPageRect(0, page, FALSE);
    for (const INT kind : {0, 1}) {
        SCOPED_TRACE(kind);
        // 30 mm from the page's top edge either way.
        auto* f = new CFrame(doc, main, nullptr, 0, 300, 100, 100, 0, 0, 1, kind, 2, 1, 0, 0, 1);
        main->anchoredFrames.Append(f);
        f->UpdateRect(TRUE);
        RECT drawn{};
        f->GetPageRect(0, drawn, FALSE);
        EXPECT_EQ(drawn.top, 300);
        EXPECT_EQ(f->GetTop() - main->lines[0].top + page.top, drawn.top);
    }
}

TEST_F(Frames, TextMovedIntoAWiderChainFrameBreaksForItsWidth)
{
    const INT L = Format().LeftMargin();
    CFrame* narrow = TextFrame(L + 100, 500, 400, 300);
    CTextBody* body = narrow->contentBody;
    auto* wide = new CFrame(doc, nullptr, body, L + 100, 1000, 1200, 300, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    doc->frames.push_back(wide);
    narrow->next = wide;
    std::u16string text;
    for (int k = 0; k < 60; ++k)
        text += u"word ";
    body->InsertText(0, text, nullptr, FALSE);
    body->ReformatAll();
    ASSERT_GE(body->frameStarts.GetCount(), 3);
    const int second = body->frameStarts[1];
    ASSERT_GT(second, 0);
    ASSERT_LT(second, body->columnBlocks.GetCount() - 1);
    RECT inner{};
    wide->CalcRect(-1, inner, TRUE);
    EXPECT_EQ(body->columnBlocks[second].columns[0][0], inner.right - inner.left);
    // Lines in the wide frame hold more words than those in the narrow one.
    const int firstWide = body->BlockFirstLine(second);
    ASSERT_GT(firstWide, 1);
    ASSERT_LT(firstWide + 1, body->lines.GetCount() - 1);
    const int narrowLine = body->lines[1].start - body->lines[0].start;
    const int wideLine = body->lines[firstWide + 1].start - body->lines[firstWide].start;
    EXPECT_GT(wideLine, narrowLine * 2);
    // The layout is settled: laying out again breaks the same lines.
    std::vector<int> starts;
    for (int l = 0; l < body->lines.GetCount(); ++l)
        starts.push_back(body->lines[l].start);
    body->ReformatAll();
    std::vector<int> again;
    for (int l = 0; l < body->lines.GetCount(); ++l)
        again.push_back(body->lines[l].start);
    EXPECT_EQ(again, starts);
}

TEST_F(Frames, AGrowingChainFrameKeepsItsTextDownToThePageBottomBeforeTheNextFrame)
{
    const INT L = Format().LeftMargin();
    for (const INT mode : {1, 2}) {
        SCOPED_TRACE(mode);
        CFrame* first = TextFrame(L + 100, 500, 400, 300);
        first->heightMode = mode;
        CTextBody* body = first->contentBody;
        // The next frame of the chain stands above, beside it: it does not bound the first.
        auto* next = new CFrame(doc, nullptr, body, L + 600, 100, 400, 300, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        doc->frames.push_back(next);
        first->next = next;
        std::u16string text;
        for (int k = 0; k < 60; ++k)
            text += u"word ";
        body->InsertText(0, text, nullptr, FALSE);
        body->ReformatAll();
        ASSERT_GE(body->frameStarts.GetCount(), 2);
        const bool moved = body->frameStarts.GetCount() > 2 && body->frameStarts[1] < body->columnBlocks.GetCount() - 1;
        // At least its height: it grows and keeps the text; a fixed height passes the rest on.
        EXPECT_EQ(moved, mode == 2);
        if (mode == 1) {
            EXPECT_GT(first->GetHeight(), 300);
        }
    }
}

TEST_F(Frames, FramesPlacedBelowAMovedFrameFollowItAndOthersStay)
{
    const INT L = Format().LeftMargin();
    // A stack: b below a, c below b; d below a frame of its own that stays.
    CFrame* a = TextFrame(L, 500, 400, 300);
    CFrame* other = TextFrame(L + 500, 500, 400, 300);
    auto below = [&](CFrame* ref, INT y) {
        CFrame* f = TextFrame(L, y, 400, 100);
        f->vAnchor = 9;
        f->vRef = reinterpret_cast<LONG_PTR>(ref);
        f->maxHeight = 1000;
        return f;
    };
    CFrame* b = below(a, 10);
    CFrame* c = below(b, 20);
    CFrame* d = below(other, 30);
    for (CFrame* f : {a, other, b, c, d})
        f->UpdateRect(FALSE);
    const INT top = a->rect.top;
    ASSERT_EQ(b->rect.top, a->rect.bottom + 10);
    ASSERT_EQ(c->rect.top, b->rect.bottom + 20);
    const RECT kept = d->rect;
    // Moved at once, and in a batch brought up to date at its end.
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch);
        a->y += 200;
        if (batch)
            CFrame::DeferPageFrameUpdates(TRUE);
        a->UpdateRect(FALSE);
        if (batch)
            CFrame::DeferPageFrameUpdates(FALSE);
        EXPECT_EQ(a->rect.top, top + (batch ? 400 : 200));
        EXPECT_EQ(b->rect.top, a->rect.bottom + 10);
        EXPECT_EQ(c->rect.top, b->rect.bottom + 20);
        EXPECT_EQ(d->rect.top, kept.top);
        EXPECT_EQ(d->rect.bottom, kept.bottom);
    }
}

// A frame anchored in a body takes the smallest "Frame n" no other frame of that body has, as
// frames come, go and change places, and the numbers of one body are not another's.
TEST_F(Frames, AnchoredFramesTakeTheSmallestNumberTheirBodyLeavesFree)
{
    CTextBody* main = doc->GetMainBody();
    auto anchored = [&](CTextBody* in) {
        auto* f = new CFrame(doc, in, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 2, 1, 0, 0, 0);
        in->anchoredFrames.Append(f);
        return f;
    };
    auto named = [](int n) {
        CString name;
        name.Format(u"Frame %d", n);
        return name;
    };
    std::vector<CFrame*> made;
    for (int i = 0; i < 12; ++i)
        made.push_back(anchored(main));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(made[size_t(i)]->name, named(i + 1)) << i;
    made[4]->Destroy();
    EXPECT_EQ(anchored(main)->name, CString(u"Frame 5"));
    EXPECT_EQ(anchored(main)->name, CString(u"Frame 13"));
    made[1]->Destroy();
    made[7]->Destroy();
    main->BringFrameToFront(made[0]);
    EXPECT_EQ(anchored(main)->name, CString(u"Frame 2"));
    EXPECT_EQ(anchored(main)->name, CString(u"Frame 8"));
    EXPECT_EQ(anchored(main)->name, CString(u"Frame 14"));
    CFrame* box = TextFrame(100, 100, 500, 300);
    EXPECT_EQ(anchored(box->contentBody)->name, CString(u"Frame 1"));
    EXPECT_EQ(anchored(main)->name, CString(u"Frame 15"));
}
