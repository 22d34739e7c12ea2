// Links and inline pictures through HTML: an A with "href" becomes a link cell and a link cell
// becomes an A again; pictures and embedded objects are written as JPEG img elements.
#include "apps/qvwrite/html/HtmlImport.h"
#include "apps/qvwrite/html/HtmlSave.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pages go to a scratch directory, are opened as documents, saved again and compared as text, so
// the reading and the writing of links are checked against each other. Open turns a page into a
// document, Links and Text look into it, and Save hands the written page back as a string. The
// component registrations and their flags are shared by the whole suite, so a test that changes
// them has to put them back. The picture test starts from a document built in code, with Halves
// painting its bitmap red on the left and green on the right.
COLORREF Halves(int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 160, 0); }

class HtmlLinks : public qvwtest::WriteTest {
protected:
    // Documents end through OnCloseDocument instead of delete, also when an ASSERT leaves the test
    // early.
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    static void SetUpTestSuite()
    {
        // COM has to be up before the registrations. A flag left false makes the tests that need
        // that component skip.
        CoInitialize(nullptr);
        s_pictures = qvwtest::RegisterPictureObject(s_pictureCookie);
        s_fields = qvcoretest::RegisterFieldControl(s_fieldCookie);
    }
    static void TearDownTestSuite()
    {
        if (s_pictures)
            CoRevokeClassObject(s_pictureCookie);
        qvcoretest::RevokeFieldControl(s_fieldCookie);
        // Cleared so that no flag claims a registration that has been revoked.
        s_pictures = s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        WriteTest::SetUp();
        // The test's name and the process id keep parallel runs out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("qv_htmllink_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // With an error_code a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }
    Doc Open(const std::string& page)
    {
        const std::filesystem::path file = dir / "page.htm";
        // The temporary stream closes at the end of this statement, so the page is complete on
        // disk before it is opened.
        std::ofstream(file, std::ios::binary) << page;
        Doc doc(new CWDocument);
        EXPECT_TRUE(OpenHtmlDocument(*doc, CString(file.u16string().c_str())));
        return doc;
    }
    // The range stops three short of the body's length; for these pages the result still ends in
    // the last paragraph's "\r", which the expected strings carry.
    static std::u16string Text(CWDocument* doc)
    {
        CTextBody* b = doc->GetMainBody();
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }
    // Tail cells are passed over so that a link counts once. The pointers are the body's own
    // entries, to be used only while the document is open.
    static std::vector<GCell*> Links(CWDocument* doc)
    {
        std::vector<GCell*> out;
        CTextBody* b = doc->GetMainBody();
        for (int i = 0; i < b->fields.GetCount(); ++i)
            if (auto* cell = dynamic_cast<GCell*>(b->fields[i]); cell && !cell->IsTail())
                out.push_back(cell);
        return out;
    }
    // Each call overwrites out.htm, so the returned string is the only copy of an earlier save.
    std::string Save(CWDocument& doc, INT type)
    {
        const std::filesystem::path file = dir / "out.htm";
        EXPECT_TRUE(SaveHtmlDocument(doc, CString(file.u16string().c_str()), type));
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::filesystem::path dir;
    static inline bool s_pictures = false, s_fields = false;
    static inline DWORD s_pictureCookie = 0, s_fieldCookie = 0;
};

} // namespace

TEST_F(HtmlLinks, AnchorsBecomeLinkCellsAndGoBackOut)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    // The entity in the address must be decoded, and the line feed and blank inside the text must
    // shrink to one blank.
    Doc doc = Open("<html><body><p>See <a href=\"http://example.org/x?a=1&amp;b=2\">the\n site</a> now, "
                   "<a name=\"here\">anchor text</a>.</p></body></html>");
    const auto links = Links(doc.get());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(std::u16string(links[0]->GetHyperlink().GetString()), u"http://example.org/x?a=1&b=2");
    EXPECT_EQ(std::u16string(links[0]->GetString().GetString()), u"the site");
    // The link stands in the text as its object; an A without address keeps its text.
    EXPECT_EQ(Text(doc.get()), u"See \1 now, anchor text.\r");
    // Lower bounds only: a cell that was never given a size fails here.
    EXPECT_GE(links[0]->m_nWidth, 200);
    EXPECT_GE(links[0]->m_nHeight, 50);

    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(*doc, type);
        EXPECT_NE(page.find("<a href=\"http://example.org/x?a=1&amp;b=2\">the site</a>"), std::string::npos) << page;
        // Read back, the page gives the link again.
        Doc back = Open(page);
        const auto again = Links(back.get());
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(std::u16string(again[0]->GetHyperlink().GetString()), u"http://example.org/x?a=1&b=2");
    }
}

// A link keeps its address and its text when the text stands in formats inside the anchor
// (as LibreOffice writes links and note numbers), a reference within the page stays one, and
// the blanks around a link's text still part it from the words beside it.
TEST_F(HtmlLinks, LinksInFormatsAndWithinThePageStay)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    Doc doc = Open("<p>portal, <a href=\"http://example.org/\"><font color=\"#1155cc\"><u>ITN\nTrialShare</u></font></a>."
                   " note<a href=\"#sdfootnote1sym\"><sup>1</sup></a> and <a href=\"mailto:a@b.org\"> mail </a>end</p>");
    const std::vector<std::u16string> addresses = {u"http://example.org/", u"#sdfootnote1sym", u"mailto:a@b.org"};
    auto addressesOf = [](const std::vector<GCell*>& links) {
        std::vector<std::u16string> out;
        for (GCell* cell : links)
            out.emplace_back(cell->GetHyperlink().GetString());
        return out;
    };
    EXPECT_EQ(addressesOf(Links(doc.get())), addresses);
    // The blanks inside " mail " end up outside the link: the leading one merges with the blank
    // after "and", the trailing one parts the link from "end".
    EXPECT_EQ(Text(doc.get()), u"portal, \1. note\1 and \1 end\r");
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(*doc, type);
        // The font and underline inside the anchor are not written back; the link holds its bare
        // text.
        EXPECT_NE(page.find("<a href=\"http://example.org/\">ITN TrialShare</a>"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"#sdfootnote1sym\">1</a>"), std::string::npos) << page;
        // "note" touches its number in the source, so no blank may appear between them.
        EXPECT_EQ(page.find("note "), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"mailto:a@b.org\">mail</a> end"), std::string::npos) << page;
        Doc back = Open(page);
        EXPECT_EQ(addressesOf(Links(back.get())), addresses);
    }
}

// A link to a file beside the page is read resolved against the page (so that it can be
// followed) and written relative to the page again, as it was.
TEST_F(HtmlLinks, RelativeLinksStayRelative)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    // page.htm and out.htm lie in the same directory, so an address resolved against the first
    // comes out as the same relative path from the second.
    Doc doc = Open("<p><a href=\"sub/other.doc\">beside</a> <a href=\"../up.html\">above</a> "
                   "<a href=\"http://example.org/a\">away</a></p>");
    ASSERT_EQ(Links(doc.get()).size(), 3u);
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(*doc, type);
        EXPECT_NE(page.find("<a href=\"sub/other.doc\">beside</a>"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"../up.html\">above</a>"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"http://example.org/a\">away</a>"), std::string::npos) << page;
    }
}

// Without the field control a link cannot become a cell, so the import leaves its words as plain
// text and the address does not show.
TEST_F(HtmlLinks, WithoutFieldItemsTheLinkTextStays)
{
    qvcoretest::RevokeFieldControl(s_fieldCookie);
    s_fields = false;
    Doc doc = Open("<p>See <a href=\"http://example.org/\">the site</a> now</p>");
    EXPECT_TRUE(Links(doc.get()).empty());
    EXPECT_EQ(Text(doc.get()), u"See the site now\r");
    // Tearing down and setting up again keeps the COM calls paired and restores the control for
    // later tests. The checks above are EXPECTs, so a failure still reaches this point.
    TearDownTestSuite();
    SetUpTestSuite();
}

TEST_F(HtmlLinks, PicturesAreWrittenAsJpegsOfTheirSize)
{
    if (!s_pictures)
        GTEST_SKIP() << "the graphics component is not built beside the tests";
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"ab", nullptr, FALSE);
    // Position 1 puts the picture between "a" and "b".
    auto* picture = new GImage(1, qvwtest::MakeDib(4, 2, Halves), body);
    // The size is in 0.1 mm: 254 by 127 is 1 by 0.5 inch, which at 96 pixels an inch gives the 96
    // by 48 looked for below.
    picture->SetSize(254, 127);
    body->InsertField(picture, FALSE);
    const std::string page = Save(*doc, HtmlPlainType);
    const size_t img = page.find("<img src=\"out_files/image");
    ASSERT_NE(img, std::string::npos) << page;
    EXPECT_NE(page.find("width=96 height=48>", img), std::string::npos);
    // The 10 skips <img src=" so that start is the first character of the path, which runs to the
    // closing quote and is relative to the page.
    const size_t start = img + 10, end = page.find('"', start);
    const std::filesystem::path jpeg = dir / page.substr(start, end - start);
    ASSERT_TRUE(std::filesystem::is_regular_file(jpeg));
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    // Pixel (10, 24) lies well inside the red left half, and the loose limits allow for JPEG loss.
    // The format is read from f, since the converted copy no longer carries it.
    const std::string cmd = "/usr/bin/python3 -c \"import sys\ntry:\n from PIL import Image\nexcept ImportError:\n "
                            "print('skip'); sys.exit()\nf = Image.open(sys.argv[1])\nim = f.convert('RGB')\nr, g, b = "
                            "im.getpixel((10, 24))\nprint(f.format, im.size, r > 200 and g < 80)\" " +
                            jpeg.string();
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    // A missing imaging module is told by the script's own output, so this has to come before the
    // comparison. If popen failed, out is empty and the comparison fails.
    if (out.rfind("skip", 0) == 0)
        GTEST_SKIP() << "python3-pil is missing";
    EXPECT_EQ(out, "JPEG (96, 48) True\n");
}
