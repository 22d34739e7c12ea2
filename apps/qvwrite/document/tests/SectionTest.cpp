#include "apps/qvwrite/document/Section.h"

#include "WriteTestEnv.h"

#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/Print.h"

namespace {

class Sections : public qvwtest::WriteTest {};

PageFormat Sized(INT w, INT h, INT orientation = 1)
{
    PageFormat f;
    f.InitFromPrinter();
    f.Width() = w;
    f.Height() = h;
    f.Orientation() = orientation;
    f.SetPaperIndexFromSize();
    return f;
}

// Gives the main body n pages, page p starting with a line at position p.
void MakePages(CTextBody* body, int n)
{
    while (body->lines.GetCount())
        body->RemoveLine(0);
    body->columnBlocks.RemoveAll();
    body->frameStarts.RemoveAll();
    body->text.OpenGap(0, n);
    body->hyphenFlags.OpenGap(0, n);
    for (int p = 0; p <= n; ++p) {
        LineRecord line = CTextBody::NewLine(p == n ? body->GetTextLength() - 1 : p);
        body->lines.Append(line);
        ColumnBlock block{};
        block.start = line.start;
        block.count = p == n ? ColumnBlock::SentinelCount : 1;
        block.firstLine[0] = p;
        body->columnBlocks.Append(block);
        body->frameStarts.Append(p);
    }
}

} // namespace

TEST_F(Sections, PaperIndexBySize)
{
    EXPECT_EQ(PaperTable().size(), 118u);
    EXPECT_EQ(Sized(2159, 2794).PaperIndex(), 0);
    EXPECT_EQ(Sized(2158, 2795).PaperIndex(), 0) << "within 2 units";
    EXPECT_EQ(Sized(2155, 2794).PaperIndex(), 256);
    EXPECT_EQ(Sized(2970, 2100, 0).PaperIndex(), 2) << "landscape A4";
    PageFormat f;
    f.SetPaperIndexFromCode(9);
    EXPECT_EQ(f.PaperIndex(), 2);
    f.SetPaperIndexFromCode(9999);
    EXPECT_EQ(f.PaperIndex(), 256);
    EXPECT_EQ(f.w[24], 9999);
}

TEST_F(Sections, DefaultsAndOlderSwitches)
{
    PageFormat f;
    f.InitFromPrinter();
    EXPECT_EQ(f.Width(), 2100);
    EXPECT_EQ(f.LeftMargin(), 254);
    EXPECT_EQ(f.RightEdge(), 2100 - 254);
    EXPECT_EQ(f.BottomEdge(), 2970 - 254);
    EXPECT_EQ(f.Switches(), 6);
    f.Switches() = 1;
    EXPECT_TRUE(f.HeaderOn());
    EXPECT_EQ(f.Switches(), 6);
    f.Switches() = 2;
    EXPECT_TRUE(f.HeaderOn());
    EXPECT_FALSE(f.FooterOn());

    const SectionRecord s = SectionRecord::MakeDefault();
    EXPECT_EQ(s.labelFormat.w[2], 875);
    EXPECT_EQ(s.labelFormat.w[7], 525);
    EXPECT_EQ(s.labelSettings[2], 0x7FFFFFFF);
    EXPECT_EQ(s.sheetSettings[3], 25);
}

TEST_F(Sections, PageFormatFileFormIs97Bytes)
{
    PageFormat f = Sized(2159, 2794);
    f.w[20] = -7;
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { f.Write(ar); });
    ASSERT_EQ(bytes.size(), PageFormat::StoredSize);
    EXPECT_EQ(bytes[0], 0);
    PageFormat back;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Read(ar); });
    EXPECT_EQ(back, f);
    auto cut = bytes;
    cut.pop_back();
    EXPECT_TRUE(qvwtest::ThrowsArchive([&] { qvwtest::LoadBytes(cut, [&](CArchive& ar) { back.Read(ar); }); }));
}

TEST_F(Sections, HeaderByPageIndexAndFlags)
{
    CWDocument* doc = new CWDocument;
    CTextBody* main = doc->GetMainBody();
    MakePages(main, 3);
    PageFormat& f = doc->GetSection(0).format;
    struct Case {
        INT first, oddEven;
        int page, kind;
    };
    const Case cases[] = {{0, 0, 0, 2}, {1, 0, 0, 1}, {1, 0, 1, 2}, {0, 1, 1, 3}, {0, 1, 2, 2}, {1, 1, 1, 3}};
    for (const Case& c : cases) {
        f.FirstPageDiffers() = c.first;
        f.OddEvenDiffers() = c.oddEven;
        EXPECT_EQ(doc->GetPageHeaderBody(c.page), doc->GetBody(c.kind)) << c.first << c.oddEven << c.page;
        EXPECT_EQ(doc->GetPageFooterBody(c.page), doc->GetBody(c.kind + 3));
    }
    doc->OnCloseDocument();
}

TEST_F(Sections, LabelSheets)
{
    CWDocument* doc = new CWDocument;
    CTextBody* main = doc->GetMainBody();
    MakePages(main, 2);
    SectionRecord& s = doc->GetSection(0);
    EXPECT_EQ(doc->CountSectionSheets(0), 2);
    s.alternative = 1;
    struct Case {
        INT cols, rows, skipFlag, skip, perRecord;
        int sheets;
    };
    const Case cases[] = {
        {3, 8, 1, 5, 1, 1},                  // (5 + 2) / 24 rounded up
        {3, 8, 0, 5, 1, 1},                  // skip count without its flag
        {3, 8, 0, 0, 0, 2},                  // a full sheet per record (page)
        {0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 1, 2}, // unset: one label per sheet
        {0, 8, 0, 0, 1, 1},                  // zero columns count as one
        {0x7FFFFFFF, 3, 0, 0, 1, 1},
        {-4, 5, 1, 9, 1, 3},                 // (9 + 2) / 5 rounded up
    };
    for (const Case& c : cases) {
        s.LabelColumns() = c.cols;
        s.LabelRows() = c.rows;
        s.SkipFlag() = c.skipFlag;
        s.SkipCount() = c.skip;
        s.LabelsPerRecord() = c.perRecord;
        EXPECT_EQ(doc->CountSectionSheets(0), c.sheets) << c.cols << "x" << c.rows;
    }
    int rest = -1;
    EXPECT_EQ(doc->SheetToSection(0, rest), 0);
    EXPECT_EQ(rest, 0);
    doc->OnCloseDocument();
}

TEST_F(Sections, NewFormatsTakeTheDefaultPrintersPaperAndOrientation)
{
    const struct {
        short paper, orientation;
        INT width, height, orientationWord, paperIndex, ownCode;
    } cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, 2100, 2970, 1, 2, 0},
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 2159, 2794, 1, 0, 0},
        {DMPAPER_A4, DMORIENT_LANDSCAPE, 2970, 2100, 0, 2, 0},
        {DMPAPER_LEGAL, DMORIENT_LANDSCAPE, 3556, 2159, 0, 1, 0},
        // A paper of the printer's own keeps its code; the size is the page-setup dialog's.
        {300, DMORIENT_PORTRAIT, 2100, 2970, 1, 2, 300},
    };
    for (const auto& c : cases) {
        qvmfc::SetDefaultPrinterPaperForTesting(c.paper, c.orientation);
        PageFormat::AskPrinterAgainForTesting();
        PageFormat f;
        f.InitFromPrinter();
        EXPECT_EQ(f.Width(), c.width) << c.paper;
        EXPECT_EQ(f.Height(), c.height) << c.paper;
        EXPECT_EQ(f.Orientation(), c.orientationWord) << c.paper;
        EXPECT_EQ(f.PaperIndex(), c.paperIndex) << c.paper;
        EXPECT_EQ(f.w[24], c.ownCode) << c.paper;
        EXPECT_EQ(f.LeftMargin(), 254);
        EXPECT_EQ(f.RightEdge(), c.width - 254);
        EXPECT_EQ(f.BottomEdge(), c.height - 254);
        EXPECT_EQ(f.w[23], 0) << "the printer's settings say nothing of colour";
    }
    // The printer is asked once a process: a change of its paper reaches formats made after the
    // next ask only.
    qvmfc::SetDefaultPrinterPaperForTesting(DMPAPER_LETTER, DMORIENT_PORTRAIT);
    PageFormat before;
    before.InitFromPrinter();
    EXPECT_EQ(before.Width(), 2100);
    EXPECT_EQ(SectionRecord::MakeDefault().format.Width(), 2100);
    PageFormat::AskPrinterAgainForTesting();
    EXPECT_EQ(SectionRecord::MakeDefault().format.Width(), 2159);
}
