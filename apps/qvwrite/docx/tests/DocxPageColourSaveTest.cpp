// The pages' colour goes back into the file it came from: a calendar's pale yellow pages came
// back white once saved.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "libs/pagefx/background/PageBackground.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace docxtest;

namespace {

// An empty string comes back when the package does not open, the part is missing or it has no
// stream, so a failed read looks to the searches below like an element that is not there.
std::string ReadPart(const std::filesystem::path& file, const std::u16string& name)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
    if (!part || !part->stream())
        return {};
    auto bytes = part->stream()->content();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(Import, ThePageColourIsSavedAndShowsAgain)
{
    // The colour counts only together with the setting that shows it: the second case has the same
    // background element as the first but no displayBackgroundShape, and so expects no colour.
    struct Case {
        const char* background;
        bool shown;
        bool coloured;
    } cases[] = {
        {"<w:background w:color=\"FFFFCC\"/>", true, true},
        {"<w:background w:color=\"FFFFCC\"/>", false, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.background) + (c.shown ? " shown" : ""));
        const std::string document = Wrap("document", std::string(c.background) +
                                                          "<w:body><w:p><w:r><w:t>text</w:t></w:r></w:p></w:body>");
        const std::string settings = Wrap("settings", c.shown ? "<w:displayBackgroundShape/>" : "");
        Doc doc = OpenParts(PackageParts{document, {{"settings", settings}}, {}});
        ASSERT_TRUE(doc);
        // Checks the import before anything is written, so that a later mismatch points to the
        // export.
        ASSERT_EQ(doc->GetPageBackground().IsColorBackgroundSet(), c.coloured);
        const std::filesystem::path saved = dir / "colour.docx";
        DocxExporter exporter(doc.get(), saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        // The colour and the setting that shows it, or neither.
        const std::string xml = ReadPart(saved, u"/word/document.xml");
        const std::string shown = ReadPart(saved, u"/word/settings.xml");
        EXPECT_EQ(xml.find("w:background") != std::string::npos, c.coloured) << xml.substr(0, 400);
        EXPECT_EQ(shown.find("displayBackgroundShape") != std::string::npos, c.coloured) << shown;
        Doc again = Open(saved);
        ASSERT_TRUE(again);
        CPageBackground& background = again->GetPageBackground();
        EXPECT_EQ(background.IsColorBackgroundSet(), c.coloured);
        if (c.coloured) {
            EXPECT_EQ(background.m_color, RGB(0xFF, 0xFF, 0xCC));
        }
        if (!c.coloured)
            continue;
        // LibreOffice prints the saved file's pages pale yellow.
        if (!std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdftoppm")) {
            // Leaves the loop's round rather than skipping the test, since the checks above have
            // already run.
            std::printf("LibreOffice or pdftoppm is not installed: the peer check is skipped\n");
            continue;
        }
        // The profile under dir keeps this run apart from an open LibreOffice. A run cut off by
        // timeout ends with a nonzero status and fails here.
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                               "-env:UserInstallation=file://" + (dir / "profile").string() +
                               " --convert-to pdf --outdir . colour.docx >/dev/null 2>&1")
                                  .c_str()),
                  0);
        const PagePixels page = RenderFirstPage(dir / "colour.pdf", 20, dir);
        ASSERT_GT(page.width, 0);
        // A corner of the page, away from the text.
        const unsigned char* corner = &page.rgb[(size_t(page.height - 3) * size_t(page.width) + 3) * 3];
        EXPECT_EQ(int(corner[0]), 0xFF);
        EXPECT_EQ(int(corner[1]), 0xFF);
        // Blue may be off by 2, 0xCA to 0xCE, while red and green must be full.
        EXPECT_NEAR(int(corner[2]), 0xCC, 2);
    }
}
