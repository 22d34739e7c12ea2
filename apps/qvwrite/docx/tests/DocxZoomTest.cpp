// The settings' zoom: read into the view's mode and percentage, applied to the views of the
// document being opened, and written back from the active view on saving.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/view/WView.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

using namespace docxtest;

namespace {

const std::string kZoomed = "<w:p><w:r><w:t>Zoomed</w:t></w:r></w:p>";

std::string Settings(const std::filesystem::path& file)
{
    std::string out;
    if (FILE* p = popen(("/usr/bin/unzip -p '" + file.string() + "' word/settings.xml").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class DocxZoom : public Import {};

} // namespace

TEST_F(DocxZoom, SettingsZoomReadsAsTheViewsModeAndPercent)
{
    struct Case {
        const char* zoom;
        std::optional<std::pair<int, int>> expected; // mode, percent
    };
    const Case cases[] = {
        {"<w:zoom w:percent=\"150\"/>", std::pair{4, 150}},
        // A percentage with its sign is the same percentage, not a thousandth of it.
        {"<w:zoom w:percent=\"150%\"/>", std::pair{4, 150}},
        {"<w:zoom w:val=\"none\" w:percent=\"80\"/>", std::pair{4, 80}},
        {"<w:zoom w:val=\"bestFit\" w:percent=\"90\"/>", std::pair{0, 90}},
        {"<w:zoom w:val=\"fullPage\" w:percent=\"60\"/>", std::pair{1, 60}},
        {"<w:zoom w:val=\"textFit\" w:percent=\"120\"/>", std::pair{3, 120}},
        {"<w:zoom w:val=\"fullPage\"/>", std::pair{1, 100}},
        // Held to the range a view shows.
        {"<w:zoom w:percent=\"90000\"/>", std::pair{4, 500}},
        {"<w:zoom w:percent=\"5\"/>", std::pair{4, 10}},
        {"<w:zoom w:percent=\"0\"/>", std::nullopt},
        {"<w:zoom w:percent=\"many\"/>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        PackageParts parts{kZoomed, {{"settings", Wrap("settings", c.zoom)}}, {}};
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "zoom.docx", parts).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported) << c.zoom;
        const auto& zoom = importer.FileZoom();
        ASSERT_EQ(zoom.has_value(), c.expected.has_value()) << c.zoom;
        if (zoom) {
            EXPECT_EQ(zoom->mode, c.expected->first) << c.zoom;
            EXPECT_EQ(zoom->percent, c.expected->second) << c.zoom;
        }
    }
}

// Opened through the program, a file's zoom reaches the document's view; saved, the view's zoom
// goes back into the settings on the same scale.
class DocxZoomInProgram : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        dir = std::filesystem::path(m_config.file("docs"));
        std::filesystem::create_directories(dir);
        InstallDocxReader();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
    }
    void TearDown() override
    {
        if (app)
            Finish(*app);
        CWDocument::docxReader = nullptr;
        CWView::ResetLastZoomForTesting();
        AppFixture::TearDown();
    }
    CWView* ViewOf(CDocument* doc)
    {
        POSITION at = doc ? doc->GetFirstViewPosition() : nullptr;
        return at ? dynamic_cast<CWView*>(doc->GetNextView(at)) : nullptr;
    }

    std::unique_ptr<CWApp> app;
    std::filesystem::path dir;
};

TEST_F(DocxZoomInProgram, AFilesZoomReachesTheViewAndIsSavedBack)
{
    const std::filesystem::path file =
        WritePackage(dir / "zoom.docx", {kZoomed, {{"settings", Wrap("settings", "<w:zoom w:percent=\"150\"/>")}}, {}});
    auto* doc = dynamic_cast<CWDocument*>(app->OpenDocumentFile(file.u16string().c_str()));
    ASSERT_NE(doc, nullptr);
    CWView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetZoomMode(), 4);
    EXPECT_EQ(view->GetZoomPercent(), 150);

    const std::filesystem::path saved = dir / "saved.docx";
    {
        DocxExporter exporter(doc, saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    EXPECT_NE(Settings(saved).find("<w:zoom w:percent=\"150\"/>"), std::string::npos) << Settings(saved);
    // A named mode is written with its percentage.
    view->SetZoom(1, 70);
    {
        DocxExporter exporter(doc, saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    const std::string settings = Settings(saved);
    EXPECT_NE(settings.find("w:val=\"fullPage\""), std::string::npos) << settings;
    auto* again = new CWDocument;
    {
        DocxImporter importer(again, saved.u16string());
        EXPECT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_TRUE(importer.FileZoom());
        EXPECT_EQ(importer.FileZoom()->mode, 1);
        // The whole page's percentage is what fits the view.
        EXPECT_EQ(importer.FileZoom()->percent, view->GetZoomPercent());
    }
    again->OnCloseDocument();
}

TEST_F(DocxZoomInProgram, ALibreOfficeFilesZoomReachesTheView)
{
    if (std::system("test -x /usr/bin/soffice") != 0)
        GTEST_SKIP() << "LibreOffice is missing (/usr/bin/soffice)";
    std::ofstream(dir / "plain.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
           "<text:p>Written by LibreOffice</text:p></office:text></office:body></office:document>";
    const std::string command = "cd '" + dir.string() + "' && timeout 180 /usr/bin/soffice --headless "
                                "-env:UserInstallation=file://" + dir.string() + "/lo --convert-to docx plain.fodt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path file = dir / "plain.docx";
    // LibreOffice writes its view's percentage (100 % when converting).
    ASSERT_NE(Settings(file).find("<w:zoom w:percent=\"100\"/>"), std::string::npos) << Settings(file);
    // The next view opens at the last zoom; the file's zoom replaces it.
    CWView* first = GetActiveWView();
    ASSERT_NE(first, nullptr);
    first->SetZoom(4, 250);
    auto* doc = dynamic_cast<CWDocument*>(app->OpenDocumentFile(file.u16string().c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->GetMainBody()->GetText().find(u"Written by LibreOffice"), std::u16string::npos);
    CWView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetZoomMode(), 4);
    EXPECT_EQ(view->GetZoomPercent(), 100);
}
