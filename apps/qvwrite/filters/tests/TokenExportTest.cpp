// Documents written into token files: the header's sequence, the clipboard's form without page
// setup, and text that the token import reads back with its formats.
#include "apps/qvwrite/filters/TokenExport.h"
#include "apps/qvwrite/filters/TokenImport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "support/qvshare/summary/SummInfo.h"

#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TokenExport : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        file = std::filesystem::temp_directory_path() / ("qv_w4wexp_" + std::to_string(::getpid()) + ".tok");
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        TW4WWriter::s_clipboard = false;
        WriteTest::TearDown();
    }
    static Doc New()
    {
        Doc doc(new CWDocument);
        doc->OnNewDocument();
        return doc;
    }
    // The names of the tokens written, text runs as "'text'".
    std::vector<std::string> Written(CWDocument* doc)
    {
        EXPECT_EQ(ExportToTokenFile(qvwin::FromLinuxPath(file.string()), doc), 1);
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string bytes = s.str();
        std::vector<std::string> out;
        size_t i = 0;
        while (i < bytes.size()) {
            if (bytes.compare(i, 2, "\x1B\x1D") == 0) {
                const size_t end = bytes.find('\x1E', i);
                out.push_back(bytes.substr(i + 2, std::min<size_t>(3, end - i - 2)));
                i = end + 1;
            } else {
                const size_t next = bytes.find("\x1B\x1D", i);
                out.push_back("'" + bytes.substr(i, next - i) + "'");
                i = next == std::string::npos ? bytes.size() : next;
            }
        }
        return out;
    }
    std::filesystem::path file;
};

TEST_F(TokenExport, EmptyDocumentAndClipboardForms)
{
    Doc doc = New();
    const std::vector<std::string> full = Written(doc.get());
    const std::vector<std::string> header = {"DID", "SSI", "FDT", "SLG", "POR", "PGW", "SFL", "HTM", "HM2",
                                             "FBM", "FM0", "STP", "SBP", "NPG", "RSM", "SPN"};
    // HM: the two lines between a new document's header and its text.
    ASSERT_GE(full.size(), header.size() + 1);
    EXPECT_EQ(std::vector<std::string>(full.begin(), full.begin() + long(header.size())), header);
    EXPECT_EQ(full.back(), "HNL");
    EXPECT_NE(std::find(full.begin(), full.end(), "IPS"), full.end());

    TW4WWriter::s_clipboard = true;
    const std::vector<std::string> clip = Written(doc.get());
    for (const char* name : {"POR", "PGW", "SFL", "RSM", "SPN", "IPS"})
        EXPECT_EQ(std::find(clip.begin(), clip.end(), name), clip.end()) << name;
    EXPECT_EQ(clip[3], "SLG");
}

TEST_F(TokenExport, TextReadsBackWithItsFormats)
{
    Doc doc = New();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Plain bold\tend\rCaf\u00e9 \u0439", nullptr, FALSE);
    GFontStyle bold;
    bold.Reset();
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(6, 10, bold);
    const std::vector<std::string> tokens = Written(doc.get());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "BBT"), tokens.end());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "EBT"), tokens.end());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "TAB"), tokens.end());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "XCS"), tokens.end());

    Doc back = New();
    ASSERT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), back.get()), 1);
    CTextBody* b = back->GetMainBody();
    // A character the code page lacks is written as "?".
    EXPECT_EQ(b->GetTextRange(0, b->GetTextLength() - 3), u"Plain bold\tend\rCaf\u00e9 ?");
    EXPECT_EQ(b->GetFontStyleAt(7).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(b->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(b->GetFontStyleAt(11).GetEffect(GFontStyle::Bold), 1);
}

// Header and footer bodies with text go out as blocks in the order the first section's switches
// give, each closed by HFX with its placement and pages, and come back into the same kinds.
TEST_F(TokenExport, HeadersAndFootersGoOutAsBlocksAndComeBack)
{
    Doc doc = New();
    doc->GetMainBody()->InsertText(0, u"Main text", nullptr, FALSE);
    const std::vector<std::pair<int, std::u16string>> texts = {{1, u"First head"}, {2, u"Head"}, {5, u"Foot"}};
    for (const auto& [kind, text] : texts) {
        CTextBody* body = doc->GetHeaderFooterBody(-1, kind);
        ASSERT_NE(body, nullptr) << kind;
        body->InsertText(0, text, nullptr, FALSE);
    }
    doc->GetSection(0).Effective().FirstPageDiffers() = 1;
    const std::vector<std::string> tokens = Written(doc.get());
    // Default header, default footer, first-page header; the empty first-page footer is left out.
    std::vector<std::string> blocks;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i] == "HF1" || tokens[i] == "HF2" || tokens[i] == "HFX" || (!blocks.empty() && blocks.back() != "HFX" &&
                                                                              tokens[i].front() == '\''))
            blocks.push_back(tokens[i]);
    EXPECT_EQ(blocks, (std::vector<std::string>{"HF2", "'Head'", "HFX", "HF1", "'Foot'", "HFX", "HF2", "'First head'",
                                                "HFX"}));
    // The blocks stand between the page setup and the main text.
    const auto spn = std::find(tokens.begin(), tokens.end(), "SPN");
    const auto main = std::find(tokens.begin(), tokens.end(), "'Main text'");
    ASSERT_NE(main, tokens.end());
    EXPECT_LT(spn, std::find(tokens.begin(), tokens.end(), "HF2"));
    EXPECT_GT(main, std::find(tokens.begin(), tokens.end(), "HFX"));

    Doc back = New();
    ASSERT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), back.get()), 1);
    for (const auto& [kind, text] : texts) {
        CTextBody* body = back->GetHeaderFooterBody(-1, kind);
        ASSERT_NE(body, nullptr) << kind;
        EXPECT_EQ(body->GetTextRange(0, body->GetTextLength() - 3), text) << kind;
    }
    EXPECT_EQ(back->GetSection(0).Effective().FirstPageDiffers(), 1);
    CTextBody* b = back->GetMainBody();
    EXPECT_EQ(b->GetTextRange(0, b->GetTextLength() - 3), u"Main text");

    // The clipboard's form has no blocks.
    TW4WWriter::s_clipboard = true;
    const std::vector<std::string> clip = Written(doc.get());
    for (const char* name : {"HF1", "HF2", "HFX"})
        EXPECT_EQ(std::find(clip.begin(), clip.end(), name), clip.end()) << name;
}

// The page setup and the header and footer distances come back as they went out.
TEST_F(TokenExport, PageSetupGoesOutAndComesBack)
{
    Doc doc = New();
    doc->GetMainBody()->InsertText(0, u"Wide page", nullptr, FALSE);
    doc->SetSectionPageSetup(0, RECT{381, 300, 381, 254}, SIZE{2970, 2100}, TRUE, FALSE);
    doc->GetSection(0).Effective().Orientation() = 0;
    doc->SetHeaderFooterMargins(102, 76, 0, FALSE, FALSE);
    const PageFormat sent = doc->GetSection(0).Effective();
    Written(doc.get());

    Doc back = New();
    // The distances differ from a new document's, so that they must travel.
    ASSERT_NE(back->GetHeaderOffset(0), doc->GetHeaderOffset(0));
    ASSERT_NE(back->GetFooterOffset(0), doc->GetFooterOffset(0));
    ASSERT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), back.get()), 1);
    const PageFormat& page = back->GetSection(0).Effective();
    // Orientation, width, height, left, top, right and bottom edges, each within a twip's rounding.
    for (int w = 1; w <= 7; ++w)
        EXPECT_NEAR(page.w[w], sent.w[w], 1) << w;
    EXPECT_NEAR(back->GetHeaderOffset(0), doc->GetHeaderOffset(0), 1);
    EXPECT_NEAR(back->GetFooterOffset(0), doc->GetFooterOffset(0), 1);
    CTextBody* b = back->GetMainBody();
    EXPECT_EQ(b->GetTextRange(0, b->GetTextLength() - 3), u"Wide page");
}

// SSI carries the summary: subject, author, keywords, comments and title in fields 1, 2, 4, 5, 9.
TEST_F(TokenExport, SummaryGoesIntoSsi)
{
    Doc doc = New();
    CXSummInfo* info = doc->GetSummInfo();
    ASSERT_NE(info, nullptr);
    info->SetSubject(u"Subject");
    info->SetAuthor(u"Ann");
    info->SetKeywords(u"k1 k2");
    info->SetComments(u"two\x1Flines\r");
    info->SetTitle(u"Caf\u00e9");
    Written(doc.get());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string all = bytes.str();
    const size_t at = all.find("\x1B\x1DSSI");
    ASSERT_NE(at, std::string::npos);
    // The title's high byte goes as a character token inside the field (ending the SSI there).
    const TCommandArg ssi(all.substr(at, all.find('\x1E', at) - at + 1));
    ASSERT_GE(ssi.CountArgs(), 9);
    const std::pair<int, std::string> fields[] = {{1, "Subject"}, {2, "Ann"}, {3, ""}, {4, "k1 k2"}, {5, "two lines "}};
    for (const auto& [n, text] : fields) {
        std::string got;
        ssi.GetArgText(n, got);
        EXPECT_EQ(got, text) << n;
    }
    Doc back = New();
    ASSERT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), back.get()), 1);
    CTextBody* b = back->GetMainBody();
    EXPECT_EQ(b->GetTextRange(0, b->GetTextLength() - 3), u"");
}

// A line break goes out as HNL only for the rich-text filter's format (19); every laid-out line
// that starts inside a paragraph is a soft line end (SNL), so the words never run together.
TEST_F(TokenExport, LineBreaksAndSoftLineEnds)
{
    Doc doc = New();
    doc->GetMainBody()->InsertText(0, u"a\nb", nullptr, FALSE);
    doc->LayoutAllBodies();
    for (const INT type : {INT(19), INT(33)}) {
        doc->typeCode = type;
        const std::vector<std::string> tokens = Written(doc.get());
        const auto a = std::find(tokens.begin(), tokens.end(), "'a'");
        ASSERT_NE(a, tokens.end()) << type;
        const std::vector<std::string> expected =
            type == 19 ? std::vector<std::string>{"'a'", "HNL", "SNL", "'b'"} : std::vector<std::string>{"'a'", "SNL", "'b'"};
        ASSERT_LE(expected.size(), size_t(tokens.end() - a)) << type;
        EXPECT_EQ(std::vector<std::string>(a, a + long(expected.size())), expected) << type;
    }

    // A centred paragraph wrapped by the layout ends its alignment before each SNL and starts
    // it again after; the paragraph itself ends once, with HNL.
    Doc wrapped = New();
    CTextBody* body = wrapped->GetMainBody();
    std::u16string words;
    for (int i = 0; i < 40; ++i)
        words += u"centred ";
    body->InsertText(0, words.c_str(), nullptr, FALSE);
    body->SetParaAlignment(0, body->GetTextLength() - 3, 2);
    wrapped->LayoutAllBodies();
    const std::vector<std::string> tokens = Written(wrapped.get());
    const auto first = std::find(tokens.begin(), tokens.end(), "CTX");
    ASSERT_NE(first, tokens.end());
    std::string sequence;
    for (auto t = first; t != tokens.end(); ++t)
        if (*t == "CTX" || *t == "ECT" || *t == "SNL" || *t == "HNL")
            sequence += *t + " ";
        else if (t->front() == '\'')
            sequence += "text ";
    const long soft = std::count(tokens.begin(), tokens.end(), "SNL");
    EXPECT_GE(soft, 2);
    std::string expected;
    for (long i = 0; i < soft; ++i)
        expected += "CTX text ECT SNL ";
    expected += "CTX text ECT HNL ";
    EXPECT_EQ(sequence, expected);
}

TEST_F(TokenExport, ATableOfTwoRowsOfThreeCells)
{
    // A 2 × 3 table read from the filters' tokens, written back and read again.
    auto token = [](const std::string& body) { return "\x1B\x1D" + body + "\x1E"; };
    std::string cds = "CDS08\x1F" "3\x1F";
    for (int j = 0; j < 3; ++j)
        cds += std::to_string(10 + 20 * j) + "\x1F" + std::to_string(25 + 20 * j) + "\x1F" "0\x1F";
    for (int j = 0; j < 3; ++j)
        cds += std::to_string(1440 + 2880 * j) + "\x1F" + std::to_string(3960 + 2880 * j) + "\x1F" "0\x1F";
    std::string tokens = "x" + token("HNL");
    for (int r = 0; r < 2; ++r) {
        tokens += token(cds) + token("BCM") + token("BRO3\x1F" "0\x1F" "0\x1F" "1111\x1F" "1111\x1F" "1111\x1F" "1\x1F" "0\x1F");
        for (int k = 1; k <= 3; ++k)
            tokens += token("BCO" + std::to_string(k) + "\x1F" "1\x1F" "1\x1F" "0\x1F" "0\x1F" "0\x1F" "0\x1F") +
                      std::string(1, char('a' + 3 * r + k - 1)) + token("HCB");
        tokens += token("ECM");
    }
    tokens += token("HNL") + "y" + token("HNL");
    std::ofstream(file, std::ios::binary) << tokens;
    Doc doc = New();
    ASSERT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), doc.get()), 1);

    const std::vector<std::string> written = Written(doc.get());
    std::vector<std::string> table;
    for (const std::string& t : written)
        if (t == "CDS" || t == "BCM" || t == "BRO" || t == "BCO" || t == "HCB" || t == "ECM")
            table.push_back(t);
    const std::vector<std::string> row = {"CDS", "BCM", "BRO", "BCO", "HCB", "BCO", "HCB", "BCO", "HCB", "ECM"};
    std::vector<std::string> both = row;
    both.insert(both.end(), row.begin(), row.end());
    EXPECT_EQ(table, both);

    Doc back = New();
    ASSERT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), back.get()), 1);
    CTextBody* body = back->GetMainBody();
    CTable* t = nullptr;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            t = static_cast<GFieldTable*>(body->fields[i])->m_pTable;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetRowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(t->GetRow(r)->m_items.size(), 3u);
        for (int c = 0; c < 3; ++c) {
            CTextBody* cell = t->GetRow(r)->m_items[size_t(c)]->GetCell()->GetContent()->GetBody();
            EXPECT_EQ(cell->GetTextRange(0, cell->GetTextLength() - 3), std::u16string(1, char16_t(u'a' + 3 * r + c)));
        }
    }
    EXPECT_NE(body->GetTextRange(0, body->GetTextLength() - 3).find(u"y"), std::u16string::npos);
}

} // namespace
