// Token files an import filter would make, read into a document: text and character formats,
// paragraph ends, tabs, XCS charsets and margins against indents.
#include "apps/qvwrite/filters/TokenImport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::string Tok(const std::string& body)
{
    return "\x1B\x1D"s + body + "\x1E";
}

class TokenImport : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    Doc Import(const std::string& tokens)
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("qv_w4wimp_" + std::to_string(::getpid()) + ".tok");
        std::ofstream(file, std::ios::binary) << tokens;
        Doc doc(new CWDocument);
        doc->OnNewDocument();
        EXPECT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), doc.get()), 1);
        // The reader deletes the token file.
        EXPECT_FALSE(std::filesystem::exists(file));
        return doc;
    }
    static std::u16string Text(CWDocument* doc)
    {
        CTextBody* b = doc->GetMainBody();
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }
};

TEST_F(TokenImport, TextFormatsAndParagraphs)
{
    Doc doc = Import("Plain " + Tok("BBT") + "bold" + Tok("EBT") + " a" + Tok("TAB0") + "b" + Tok("HNL") + "next" +
                     Tok("HEX0A") + Tok("ITO") + "it" + Tok("ITF") + Tok("TAB1\x1F") + Tok("XYZ") + Tok("HNL"));
    CTextBody* body = doc->GetMainBody();
    // The last paragraph end is the document's own.
    EXPECT_EQ(Text(doc.get()), u"Plain bold a\tb\rnext\rit");
    EXPECT_EQ(body->GetFontStyleAt(7).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(body->GetFontStyleAt(12).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(20).GetEffect(GFontStyle::Italic), 1);

    // A Cyrillic character from its XCS token, its fallback dropped, with charset 204.
    Doc cyr = Import("a" + Tok("XCS1251\x1F" "E9\x1F") + "_b" + Tok("HNL"));
    EXPECT_EQ(Text(cyr.get()), u"a\u0439b");
    EXPECT_EQ(cyr->GetMainBody()->GetFontStyleAt(1).m_nCharSet, 204);
    EXPECT_NE(cyr->GetMainBody()->GetFontStyleAt(0).m_nCharSet, 204);
}

TEST_F(TokenImport, MarginsBeforeTextIndentsAfter)
{
    // 2 inches from the left, the right text edge at 7 inches.
    const std::string rsm = Tok("RSM0\x1F" "0\x1F" "20\x1F" "70\x1F" "2880\x1F" "10080\x1F");
    const std::string indent = Tok("RSM0\x1F" "0\x1F" "30\x1F" "60\x1F" "4320\x1F" "8640\x1F");
    Doc doc = Import(rsm + "one" + Tok("HNL") + indent + "two" + Tok("HNL"));
    PageFormat& page = doc->GetSection(0).Effective();
    EXPECT_EQ(page.LeftMargin(), 508);
    EXPECT_EQ(page.RightEdge(), 1778);
    CTextBody* body = doc->GetMainBody();
    EXPECT_EQ(Text(doc.get()), u"one\rtwo");
    const GParaStyle first = body->GetParaFormatAt(0);
    const GParaStyle second = body->GetParaFormatAt(5);
    EXPECT_EQ(first.m_nLeftIndent.value, 0);
    EXPECT_EQ(second.m_nLeftIndent.value, 254);
    EXPECT_EQ(second.m_nFirstIndent.value, 254);
    EXPECT_EQ(second.m_nRightIndent.value, 254);

    // Centred, then back to the left after a paragraph end that resets.
    Doc aligned = Import(Tok("BCA") + "mid" + Tok("HNL") + "left" + Tok("HNL"));
    EXPECT_EQ(aligned->GetMainBody()->GetParaFormatAt(0).m_nAlign, 2);
    EXPECT_EQ(aligned->GetMainBody()->GetParaFormatAt(4).m_nAlign, 1);
}

TEST_F(TokenImport, HeaderAndFooterBlocks)
{
    const std::string hf2 = Tok("HF200\x1F" "0\x1F" "10\x1F" "75\x1F" "1\x1F" "1\x1F");
    const std::string hf1 = Tok("HF100\x1F" "0\x1F" "10\x1F" "75\x1F" "1\x1F" "1\x1F");
    Doc doc = Import(hf2 + "Head" + Tok("HNL") + Tok("HFX3\x1F" "04\x1F" "240\x1F" "3\x1F") + hf1 + Tok("BBT") +
                     "Foot" + Tok("HFX3\x1F" "0A\x1F" "240\x1F" "1\x1F") + hf2 + "Again" +
                     Tok("HFX3\x1F" "04\x1F" "240\x1F" "3\x1F") + "Body" + Tok("HNL"));
    EXPECT_EQ(Text(doc.get()), u"Body");
    SectionRecord& section = doc->GetSection(0);
    auto text = [](CTextBody* b) { return b ? b->GetTextRange(0, b->GetTextLength() - 3) : std::u16string(u"-"); };
    // "04": the default header; a second block for it is dropped.
    EXPECT_EQ(text(section.headerFooter[1]), u"Head");
    // "0A" on page 1: the first-page footer, and the first page differs.
    EXPECT_EQ(text(section.headerFooter[3]), u"Foot");
    EXPECT_EQ(section.headerFooter[3]->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(section.Effective().FirstPageDiffers(), 1);
}

TEST_F(TokenImport, ATwoRowTable)
{
    // Two columns: 1440..4320 and 4536..7200 twips.
    const std::string cds = Tok("CDS08\x1F" "2\x1F" "9\x1F" "27\x1F" "0\x1F" "30\x1F" "46\x1F" "0\x1F"
                                "1440\x1F" "4320\x1F" "0\x1F" "4536\x1F" "7200\x1F" "0\x1F");
    const std::string bro = Tok("BRO2\x1F" "1\x1F" "360\x1F" "1111\x1F" "0808\x1F" "1\x1F" "0\x1F");
    auto cell = [](int k, const std::string& text) {
        return Tok("BCO" + std::to_string(k) + "\x1F" "1\x1F" "1\x1F" "0\x1F" "0\x1F" "0\x1F" "0\x1F") + text +
               Tok("HNL") + Tok("HCB");
    };
    Doc doc = Import("before" + Tok("HNL") + cds + Tok("BCM") + bro + cell(1, "a") + cell(2, "b") + Tok("ECM") + cds +
                     Tok("BCM") + bro + cell(1, "c") + cell(2, "d") + Tok("ECM") + "after" + Tok("HNL"));
    CTextBody* body = doc->GetMainBody();
    EXPECT_EQ(Text(doc.get()), u"before\r\x01\rafter");
    GFieldTable* field = nullptr;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            field = static_cast<GFieldTable*>(body->fields[i]);
    ASSERT_NE(field, nullptr);
    CTable* table = field->m_pTable;
    ASSERT_EQ(table->GetRowCount(), 2);
    const char16_t* expect[2][2] = {{u"a", u"b"}, {u"c", u"d"}};
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(table->GetRow(r)->m_items.size(), 2u);
        for (int c = 0; c < 2; ++c) {
            CTextBody* cellBody = table->GetRow(r)->m_items[size_t(c)]->GetCell()->GetContent()->GetBody();
            EXPECT_EQ(cellBody->GetTextRange(0, cellBody->GetTextLength() - 3), expect[r][c]) << r << c;
        }
    }
    // The first cell from 19 tenths left of its column to the middle of the gap after it.
    EXPECT_EQ(table->GetRow(0)->m_items[0]->GetWidth(), 546);
    // "0808": no top and no bottom line on the second cell.
    TableBorderLine top;
    table->GetRow(0)->m_items[1]->GetBorderLine(top, 2);
    EXPECT_EQ(top.visible, 0);
    std::vector<const char*> faults;
    EXPECT_TRUE(table->CheckGrid(&faults));
}

// A border code names the cell's own sides: where one of two cells meeting at an edge has a
// line and the other none, the table's end gives the other the same line.
TEST_F(TokenImport, CellsMeetingAtAnEdgeShareItsLine)
{
    const std::string cds = Tok("CDS08\x1F" "2\x1F" "9\x1F" "27\x1F" "0\x1F" "30\x1F" "46\x1F" "0\x1F"
                                "1440\x1F" "4320\x1F" "0\x1F" "4536\x1F" "7200\x1F" "0\x1F");
    auto bro = [](const std::string& first, const std::string& second) {
        return Tok("BRO2\x1F" "1\x1F" "360\x1F" + first + "\x1F" + second + "\x1F" "1\x1F" "0\x1F");
    };
    auto cell = [](int k) {
        return Tok("BCO" + std::to_string(k) + "\x1F" "1\x1F" "1\x1F" "0\x1F" "0\x1F" "0\x1F" "0\x1F") + "x" +
               Tok("HNL") + Tok("HCB");
    };
    struct Side {
        int row, item, line, visible;
    };
    struct Case {
        const char* what;
        const char *upper, *lower; // the second cells' codes: top, left, bottom, right
        std::vector<Side> expect;
    };
    // Lines: 0 left, 1 right, 2 top, 3 bottom.
    const Case cases[] = {
        {"the lower cell has none", "1111", "0808",
         {{1, 1, 0, 1}, {1, 1, 2, 1}, {1, 1, 1, 0}, {1, 1, 3, 0}, {0, 1, 3, 1}}},
        {"the upper cell has none below", "1101", "1111", {{0, 1, 3, 1}, {1, 1, 2, 1}, {0, 1, 1, 1}}},
        {"neither has one", "1101", "0111", {{0, 1, 3, 0}, {1, 1, 2, 0}}},
    };
    for (const Case& c : cases) {
        Doc doc = Import(cds + Tok("BCM") + bro("1111", c.upper) + cell(1) + cell(2) + Tok("ECM") + cds + Tok("BCM") +
                         bro("1111", c.lower) + cell(1) + cell(2) + Tok("ECM") + "after" + Tok("HNL"));
        CTextBody* body = doc->GetMainBody();
        GFieldTable* field = nullptr;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == GField::Table)
                field = static_cast<GFieldTable*>(body->fields[i]);
        ASSERT_NE(field, nullptr) << c.what;
        CTable* table = field->m_pTable;
        ASSERT_EQ(table->GetRowCount(), 2) << c.what;
        for (const Side& side : c.expect) {
            TableBorderLine line;
            table->GetRow(side.row)->m_items[size_t(side.item)]->GetBorderLine(line, side.line);
            EXPECT_EQ(line.visible, side.visible) << c.what << ": row " << side.row << " line " << side.line;
        }
    }
}

// The page-setup tokens: each length's twips field replaces its coarse one, and the layout goes
// whole into the first section's page format once it leaves a text area.
TEST_F(TokenImport, PageSetupTokensShapeThePage)
{
    const std::string por = Tok("POR1\x1F");
    // Letter landscape: 11 x 8.5 inches, top 1, bottom 1.5, left 1, right edge at 10 inches (the
    // document keeps a top margin below its header).
    const std::string pgw = Tok("PGW110\x1F" "15840\x1F");
    const std::string sfl = Tok("SFL0\x1F" "0\x1F" "51\x1F" "36\x1F" "12240\x1F" "8640\x1F");
    const std::string stp = Tok("STP0\x1F" "3\x1F" "1440\x1F");
    const std::string sbp = Tok("SBP9\x1F" "2160\x1F");
    const std::string rsm = Tok("RSM0\x1F" "0\x1F" "10\x1F" "100\x1F" "1440\x1F" "14400\x1F");
    struct Case {
        const char* what;
        std::string tokens;
        INT width, height, left, right, top, bottom, orientation;
    };
    const Case cases[] = {
        {"all", por + pgw + sfl + stp + sbp + rsm, 2794, 2159, 254, 2540, 254, 2159 - 381, 0},
        // Only the coarse fields: columns of 144 twips, lines of 240.
        {"coarse", Tok("PGW85\x1F") + Tok("SFL0\x1F" "0\x1F" "66\x1F") + Tok("STP0\x1F" "6\x1F") + Tok("SBP6\x1F") +
                       Tok("RSM0\x1F" "0\x1F" "10\x1F" "75\x1F"),
         2159, 2794, 254, 1905, 254, 2794 - 254, 1},
        // A second width moves the right text edge with the page's side.
        {"second width", pgw + sfl + stp + sbp + rsm + Tok("PGW0\x1F" "14400\x1F"), 2540, 2159, 254, 2286, 254,
         2159 - 381, 1},
    };
    for (const Case& c : cases) {
        Doc doc = Import(c.tokens + "text" + Tok("HNL"));
        const PageFormat& page = doc->GetSection(0).Effective();
        EXPECT_EQ(page.w[2], c.width) << c.what;
        EXPECT_EQ(page.w[3], c.height) << c.what;
        EXPECT_EQ(page.w[4], c.left) << c.what;
        EXPECT_EQ(page.w[6], c.right) << c.what;
        EXPECT_EQ(page.w[5], c.top) << c.what;
        EXPECT_EQ(page.w[7], c.bottom) << c.what;
        EXPECT_EQ(page.w[1], c.orientation) << c.what;
        EXPECT_EQ(Text(doc.get()), u"text") << c.what;
    }

    // A layout without a text area is not taken: the page stays as it was.
    Doc fresh(new CWDocument);
    fresh->OnNewDocument();
    const PageFormat before = fresh->GetSection(0).Effective();
    Doc bad = Import(Tok("SBP0\x1F" "99999\x1F") + Tok("PGW0\x1F" "0\x1F") + "text" + Tok("HNL"));
    const PageFormat& kept = bad->GetSection(0).Effective();
    EXPECT_EQ(kept.w[2], before.w[2]);
    EXPECT_EQ(kept.w[3], before.w[3]);
    EXPECT_EQ(kept.w[7], before.w[7]);
    fresh.reset();

    // A first-page block before the page setup keeps its switch.
    Doc blocks = Import(Tok("HF100\x1F" "0\x1F" "10\x1F" "75\x1F" "1\x1F" "1\x1F") + "Foot" +
                        Tok("HFX3\x1F" "0A\x1F" "240\x1F" "1\x1F") + pgw + sfl + "text" + Tok("HNL"));
    EXPECT_EQ(blocks->GetSection(0).Effective().FirstPageDiffers(), 1);
    EXPECT_EQ(blocks->GetSection(0).Effective().w[2], 2794);
}

// HTM and FBM: the header's distance from the page top and the footer's from the bottom.
TEST_F(TokenImport, HeaderAndFooterDistances)
{
    Doc doc = Import(Tok("HTM3\x1F" "720\x1F") + Tok("FBM1\x1F" "288\x1F") + "text" + Tok("HNL"));
    EXPECT_EQ(doc->GetHeaderOffset(0), 127);
    EXPECT_EQ(doc->GetFooterOffset(0), 51);
    // Only the coarse field; a distance past half the page is not taken.
    Doc coarse = Import(Tok("HTM2\x1F") + Tok("FBM9999\x1F") + "text" + Tok("HNL"));
    EXPECT_EQ(coarse->GetHeaderOffset(0), 85);
    Doc fresh(new CWDocument);
    fresh->OnNewDocument();
    EXPECT_EQ(coarse->GetFooterOffset(0), fresh->GetFooterOffset(0));
}

} // namespace
