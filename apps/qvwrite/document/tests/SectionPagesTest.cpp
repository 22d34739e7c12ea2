#include "apps/qvwrite/document/Section.h"

#include "WriteTestEnv.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

namespace {

class SectionPages : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        main = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // "one", a section break, "two": two sections sharing the first one's headers.
    void TwoSections()
    {
        main->InsertText(0, u"one", nullptr, TRUE);
        main->InsertChar(3, 8, TRUE);
        main->InsertText(4, u"two", nullptr, TRUE);
        ASSERT_EQ(doc->GetSectionCount(), 2);
    }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
};

} // namespace

TEST_F(SectionPages, NewSectionSharesTheSourcesHeaders)
{
    SectionRecord source = doc->GetSection(0);
    source.alternative = 1;
    source.LabelColumns() = 3;
    const SectionRecord s = CWDocument::NewSectionFrom(40, source);
    EXPECT_EQ(s.start, 40);
    EXPECT_EQ(s.sharesHeaders, 1);
    EXPECT_EQ(s.alternative, 1);
    EXPECT_EQ(s.labelSettings, source.labelSettings);
    EXPECT_EQ(s.headerFooter, source.headerFooter);
}

TEST_F(SectionPages, OwnHeadersAndFootersForASection)
{
    TwoSections();
    EXPECT_EQ(doc->GetSection(1).sharesHeaders, 1);
    EXPECT_EQ(doc->FindSectionOfHeaderBody(doc->GetBody(2)), 0);
    doc->CreateSectionHeaderFooters(1);
    const SectionRecord& s = doc->GetSection(1);
    EXPECT_EQ(s.sharesHeaders, 0);
    EXPECT_EQ(doc->GetBodyCount(), 13);
    EXPECT_EQ(int(doc->frames.size()), 13);
    const INT anchors[6][2] = {{1, 12}, {3, 4}, {4, 5}, {1, 13}, {3, 7}, {4, 8}};
    const PageFormat& f = doc->GetSection(1).Effective();
    for (int k = 1; k <= 6; ++k) {
        CTextBody* b = s.headerFooter[size_t(k - 1)];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, k);
        EXPECT_NE(b, doc->GetBody(k));
        EXPECT_EQ(doc->FindSectionOfHeaderBody(b), 1);
        EXPECT_EQ(b->FindSectionAt(0), 1) << "what the layout asks for the header's page width";
        CFrame* frame = b->firstFrame;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->hAnchor, anchors[k - 1][0]) << k;
        EXPECT_EQ(frame->vAnchor, anchors[k - 1][1]) << k;
        EXPECT_EQ(frame->x, f.w[4]);
        EXPECT_EQ(frame->width, f.w[6] - f.w[4]);
        EXPECT_EQ(frame->y, f.w[5] - 127) << "headers and footers are on";
        EXPECT_EQ(frame->hPadding, 26);
    }
    EXPECT_EQ(doc->FindSectionOfHeaderBody(main), 0);
}

TEST_F(SectionPages, EffectiveFormatAndPages)
{
    SectionRecord& s = doc->GetSection(0);
    EXPECT_EQ(&doc->GetSectionPageFormat(0, TRUE), &s.format);
    s.alternative = 1;
    EXPECT_EQ(&doc->GetSectionPageFormat(0, TRUE), &s.labelFormat);
    EXPECT_EQ(&doc->GetSectionPageFormat(0, FALSE), &s.format);
    EXPECT_EQ(&doc->GetSectionPageFormat(9, FALSE), &s.format) << "a bad index reads section 0";
    int first = -1, end = -1;
    doc->GetSectionPages(0, first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 1);
}

TEST_F(SectionPages, PageSetupMovesFramesAndColumns)
{
    main->InsertText(0, u"some text", nullptr, TRUE);
    struct Case {
        RECT margins;
        BOOL distances;
        INT rightEdge, bottomEdge, paper;
    };
    const Case cases[] = {
        {{300, 200, 300, 250}, TRUE, 1859, 2544, 0},
        {{300, 200, 1800, 2500}, FALSE, 1800, 2500, 0},
    };
    for (const Case& c : cases) {
        doc->SetSectionPageSetup(0, c.margins, SIZE{2159, 2794}, c.distances, FALSE);
        const PageFormat& f = doc->GetSection(0).format;
        EXPECT_EQ(f.w[2], 2159);
        EXPECT_EQ(f.w[4], 300);
        EXPECT_EQ(f.w[6], c.rightEdge);
        EXPECT_EQ(f.w[7], c.bottomEdge);
        EXPECT_EQ(f.w[0], c.paper);
        EXPECT_EQ(main->firstFrame->x, 300);
        EXPECT_EQ(main->firstFrame->width, c.rightEdge - 300);
        EXPECT_EQ(doc->GetBody(2)->firstFrame->width, c.rightEdge - 300);
        EXPECT_EQ(main->columnBlocks[0].columns[0][0], c.rightEdge - 300);
    }
    // In label mode a change of the normal format leaves the pages alone.
    doc->GetSection(0).alternative = 1;
    doc->SetSectionPageSetup(0, RECT{100, 100, 100, 100}, SIZE{2100, 2970}, TRUE, FALSE);
    EXPECT_EQ(doc->GetSection(0).format.w[4], 100);
    EXPECT_EQ(main->firstFrame->x, 300);
    EXPECT_EQ(doc->GetSection(0).labelFormat.w[2], 875);
}

TEST_F(SectionPages, HeaderAndFooterDistances)
{
    const INT header = doc->GetHeaderOffset(0), footer = doc->GetFooterOffset(0);
    const INT top = doc->GetSection(0).Effective().w[5];
    doc->SetHeaderFooterMargins(header + 40, -1, 0, TRUE, FALSE);
    EXPECT_EQ(doc->GetHeaderOffset(0), header + 40);
    EXPECT_EQ(doc->GetFooterOffset(0), footer) << "a negative distance leaves the footer";
    EXPECT_EQ(doc->GetSection(0).Effective().w[5], top + 40);
    doc->SetHeaderFooterMargins(-1, footer + 30, -1, FALSE, FALSE);
    EXPECT_EQ(doc->GetFooterOffset(0), footer + 30);
    EXPECT_EQ(doc->GetHeaderOffset(7), 0);
}

TEST_F(SectionPages, ImportedGeometry)
{
    PageFormat& f = doc->GetSection(0).Effective();
    f.LeftMargin() = 0;
    const INT right = f.RightEdge();
    doc->ApplyPageGeometry(FALSE);
    EXPECT_EQ(f.LeftMargin(), 318);
    EXPECT_EQ(main->columnBlocks[0].columns[0][0], right - 318);
    doc->ApplyPageGeometry(TRUE);
    EXPECT_EQ(f.LeftMargin(), 287);
    EXPECT_EQ(f.RightEdge(), right + 31);
    EXPECT_EQ(main->columnBlocks[0].columns[0][0], right - 318) << "an inset of 31 on both sides";
    EXPECT_EQ(main->firstFrame->x, 287);
}

TEST_F(SectionPages, DeletingASectionBreakKeepsSharedHeadersAndMovesOwnOnes)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own headers" : "shared headers");
        doc->OnCloseDocument();
        doc = new CWDocument;
        main = doc->GetMainBody();
        TwoSections();
        if (own)
            doc->CreateSectionHeaderFooters(1);
        const auto first = doc->GetSection(0).headerFooter;
        const auto second = doc->GetSection(1).headerFooter;
        ASSERT_EQ(second == first, !own);
        const int bodies = doc->GetBodyCount(), frames = int(doc->frames.size());
        doc->undoStack->Clear();
        main->DeleteRange(3, 4, TRUE);
        ASSERT_EQ(doc->GetSectionCount(), 1);
        auto* group = dynamic_cast<CWOpBigUndo*>(doc->undoStack->Slot(doc->undoStack->GetTop()));
        ASSERT_NE(group, nullptr);
        auto* op = dynamic_cast<CWOpDeleteSection*>(group->m_pNested->Slot(0));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->bodiesPrivate, own ? 1 : 0) << "shared bodies are not the step's";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(doc->GetSection(0).headerFooter, first) << "the first section keeps its own";
            EXPECT_EQ(doc->GetBodyCount(), own ? bodies - 6 : bodies);
            EXPECT_EQ(int(doc->frames.size()), own ? frames - 6 : frames);
            doc->undoStack->Undo(-1);
            ASSERT_EQ(doc->GetSectionCount(), 2);
            EXPECT_EQ(doc->GetSection(1).headerFooter, second);
            EXPECT_EQ(doc->GetSection(1).sharesHeaders, own ? 0 : 1);
            EXPECT_EQ(doc->GetBodyCount(), bodies) << "no body twice in the list";
            EXPECT_EQ(int(doc->frames.size()), frames);
            doc->undoStack->Redo(-1);
            ASSERT_EQ(doc->GetSectionCount(), 1);
        }
        // The step leaves the stack in its done state: only bodies of its own go with it.
        doc->undoStack->Clear();
        for (size_t k = 0; k < 6; ++k) {
            ASSERT_EQ(doc->GetSection(0).headerFooter[k], first[k]);
            EXPECT_EQ(first[k]->kind, int(k + 1));
        }
        EXPECT_EQ(doc->GetBodyCount(), own ? bodies - 6 : bodies);
        main->InsertText(3, u"x", nullptr, TRUE);
        EXPECT_EQ(main->GetText(), std::u16string(u"onextwo\r\f"));
    }
}
