// Documents written into token files: the header's sequence, the clipboard's form without page
// setup, and text that the token import reads back with its formats.
#include "apps/qvwrite/filters/TokenExport.h"
#include "apps/qvwrite/filters/TokenImport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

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
    const std::vector<std::string> header = {"DID", "SSI", "FDT", "SLG", "POR", "PGW", "SFL", "HTM", "HM0",
                                             "FBM", "FM0", "STP", "SBP", "NPG", "RSM", "SPN"};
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

} // namespace
