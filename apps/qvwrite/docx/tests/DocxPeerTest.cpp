// Documents written by python3-docx open with the content its generator describes.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

using namespace docxtest;

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        out.push_back(cell);
    if (!line.empty() && line.back() == '\t')
        out.push_back("");
    return out;
}

std::u16string Unescape(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out.push_back(c == 'r' ? u'\r' : c == 'f' ? u'\f' : c == 'b' ? u'\b' : c == 't' ? u'\t' : c == 'n' ? u'\n' : char16_t(c));
        } else {
            out.push_back(char16_t(static_cast<unsigned char>(s[i])));
        }
    }
    return out;
}

bool HaveDocx()
{
    return std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0;
}

} // namespace

TEST_F(Import, PythonDocxDocumentKeepsItsContent)
{
    if (!HaveDocx())
        GTEST_SKIP() << "python3-docx is not installed (/usr/bin/python3 -c 'import docx' fails)";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), (dir / "peer.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    CTextBody* main = doc->GetMainBody();
    CTable* table = importer.LastBuiltTableForTesting();
    std::ifstream in(dir / "expect.txt");
    std::string line;
    int facts = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Split(line);
        ASSERT_FALSE(f.empty());
        ++facts;
        SCOPED_TRACE(line);
        if (f[0] == "text") {
            EXPECT_EQ(main->GetText(), Unescape(f[1]));
        } else if (f[0] == "style_bold") {
            EXPECT_EQ(main->GetFontStyleAt(std::stoi(f[1])).GetEffect(GFontStyle::Bold), std::stoi(f[2]));
        } else if (f[0] == "run") {
            const GFontStyle& font = main->GetFontStyleAt(std::stoi(f[1]));
            const WORD bits[] = {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                                 GFontStyle::Superscript, GFontStyle::Subscript};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(font.GetEffect(bits[k]), std::stoi(f[size_t(2 + k)])) << "effect " << bits[k];
            EXPECT_EQ(std::u16string(font.GetFaceName()), U16(f[8]));
            EXPECT_EQ(font.m_nSize, std::stoi(f[9]));
            const unsigned rgb = unsigned(std::stoul(f[10], nullptr, 16));
            EXPECT_EQ(font.m_crColor, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        } else if (f[0] == "para") {
            const GParaStyle& p = main->GetParaFormatAt(std::stoi(f[1]));
            EXPECT_EQ(p.m_nAlign, std::stoi(f[2]));
            EXPECT_EQ(p.m_nLeftIndent.value, std::stoi(f[3]));
            EXPECT_EQ(p.m_nFirstIndent.value, std::stoi(f[4]));
            EXPECT_EQ(p.m_nRightIndent.value, std::stoi(f[5]));
            EXPECT_EQ(p.m_nSpaceBefore.value, std::stoi(f[6]));
            EXPECT_EQ(p.m_nSpaceAfter.value, std::stoi(f[7]));
        } else if (f[0] == "section") {
            const int s = std::stoi(f[1]);
            ASSERT_LT(s, doc->GetSectionCount());
            PageFormat& page = doc->GetSection(s).format;
            EXPECT_EQ(page.Width(), std::stoi(f[2]));
            EXPECT_EQ(page.Height(), std::stoi(f[3]));
            EXPECT_EQ(page.Orientation(), std::stoi(f[4]));
            EXPECT_EQ(page.LeftMargin(), std::stoi(f[5]));
            EXPECT_EQ(page.TopMargin(), std::stoi(f[6]));
        } else if (f[0] == "hf") {
            CTextBody* body = doc->GetHeaderFooterBody(std::stoi(f[1]), std::stoi(f[2]));
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->GetText(), U16(f.size() > 3 ? f[3] : "") + u"\r\f");
        } else if (f[0] == "table") {
            // Rows of real cells (C) and references to merged cells above (R); the row as wide as the grid.
            ASSERT_NE(table, nullptr);
            std::string shape;
            for (int r = 0; r < table->GetRowCount(); ++r) {
                shape += r ? "|" : "";
                for (CTableItem* item : table->GetRow(r)->m_items)
                    shape += item->m_nKind == CTableItem::RealCell ? 'C' : 'R';
            }
            EXPECT_EQ(shape, f[1]);
            EXPECT_TRUE(table->CheckGrid());
            int width = 0;
            for (CTableItem* item : table->GetRow(0)->m_items)
                width += item->GetWidth();
            EXPECT_NEAR(width, std::stoi(f[2]), 1);
        } else if (f[0] == "cell") {
            ASSERT_NE(table, nullptr);
            CTableItemCell* cell = table->GetRow(std::stoi(f[1]))->m_items[size_t(std::stoi(f[2]))]->GetCell();
            ASSERT_NE(cell->GetContent(), nullptr);
            EXPECT_EQ(cell->GetContent()->GetBody()->GetText(), U16(f[3]) + u"\r\f");
        } else {
            ADD_FAILURE() << "unknown fact";
        }
    }
    EXPECT_GT(facts, 10);
}
