// The HTML export: the wizard's output path, template list, pages and Finish with the design
// file, then the whole command under the headless script with the export engine, its pages
// checked by xmllint.
#include "apps/qvshow/ui/HtmlExportWizard.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdlib.h>

namespace {

using qvshowtest::ShowTest;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class HtmlExport : public ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        const struct {
            const char16_t* module;
            std::vector<CLSID> classes;
        } servers[] = {
            {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}},
            {u"support_htmlexport", {CLSID_HtmlExport}},
        };
        for (const auto& server : servers) {
            HMODULE module = LoadLibraryW(server.module);
            auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                    GetProcAddress(module, "DllGetClassObject"))
                              : nullptr;
            for (const CLSID& clsid : server.classes) {
                IUnknown* factory = nullptr;
                if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                    s_cookies.push_back(cookie);
                factory->Release();
                s_servers.insert(server.module);
            }
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        char pattern[] = "/tmp/qvshow-html-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        design = (dir / "qvdesign.dat").u16string();
        HtmlExportUI::CExportWizard::SetDesignPathForTesting(design);
        scheme.SetColor(0, RGB(255, 255, 255));
        scheme.SetColor(1, RGB(0, 0, 0));
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        HtmlExportUI::CExportWizard::SetDesignPathForTesting({});
        fs::remove_all(dir);
        ShowTest::TearDown();
    }
    static HeadlessAnswer Answer(const char16_t* caption, int button,
                                 std::vector<std::pair<int, std::u16string>> values = {})
    {
        HeadlessAnswer a;
        a.name = caption;
        a.button = button;
        a.values = std::move(values);
        return a;
    }
    static std::u16string Str(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

    static inline std::set<std::u16string> s_servers;
    fs::path dir;
    std::u16string design;
    CPColorScheme scheme;
};

} // namespace

TEST(HtmlExportPaths, TheOutputPathIsMadeUpFromTheLastFolderAndTheDocument)
{
    const struct {
        const char16_t* last;
        const char16_t* document;
        const char16_t* path;
    } cases[] = {
        {u"", u"C:\\Talks\\Q3 review.ppt", u"C:\\Docs\\Q3 review\\index.html"},
        {u".\\", u"", u"C:\\Docs\\index.html"},
        {u"D:\\Web", u"a.b.ppt", u"D:\\Web\\a.b\\index.html"},
        {u"D:\\Web\\", u"Talk", u"D:\\Web\\Talk\\index.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlExportUI::MakeOutputPath(c.last, u"C:\\Docs", c.document), c.path) << qvwin::ToUtf8(c.path);
}

TEST(HtmlExportPaths, TemplateFoldersSplitAndSizesPickTheirRadio)
{
    std::u16string scan, name;
    HtmlExportUI::SplitTemplateFolder(u"C:\\Prog\\HTMLTemplate\\ENU\\Board\\", scan, name);
    EXPECT_EQ(scan, u"C:\\Prog\\HTMLTemplate\\ENU\\");
    EXPECT_EQ(name, u"Board");
    HtmlExportUI::SplitTemplateFolder(u"", scan, name);
    EXPECT_TRUE(scan.empty() && name.empty());
    const struct {
        DWORD width, height;
        int radio;
    } sizes[] = {{640, 480, 55105}, {800, 600, 55106}, {1024, 764, 55107}, {1024, 768, 55108}, {0, 0, 55108}};
    for (const auto& s : sizes)
        EXPECT_EQ(HtmlExportUI::SizeRadioFor(s.width, s.height), s.radio) << s.width << " x " << s.height;
}

TEST_F(HtmlExport, TheTemplateListSkipsTheBuiltInCommonFolderOnly)
{
    for (const char* sub : {"root/Board", "root/common", "root/Plain", "own/common", "own/Mine"})
        fs::create_directories(dir / sub);
    const std::u16string root = qvwin::FromLinuxPath((dir / "root").string()) + u"\\";
    const std::u16string own = qvwin::FromLinuxPath((dir / "own").string());
    auto names = [](const std::vector<HtmlExportUI::TemplateEntry>& list) {
        std::multiset<std::pair<int, std::u16string>> out;
        for (const auto& e : list)
            out.insert({e.data, e.name});
        return out;
    };
    const std::multiset<std::pair<int, std::u16string>> both = {
        {0, u"Board"}, {0, u"Plain"}, {1, u"Mine"}, {1, u"common"}};
    EXPECT_EQ(names(HtmlExportUI::ListTemplates(root, own)), both);
    // The built-in root typed in another case lists the built-in templates once.
    std::u16string upper = root;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    const std::multiset<std::pair<int, std::u16string>> builtIn = {{0, u"Board"}, {0, u"Plain"}};
    EXPECT_EQ(names(HtmlExportUI::ListTemplates(root, upper)), builtIn);
    EXPECT_TRUE(HtmlExportUI::ListTemplates(root, u"").empty());
}

TEST_F(HtmlExport, FinishChecksTheRecordAndKeepsDesigns)
{
    HtmlExportSettings record{};
    HtmlExportUI::CExportWizard wizard(record, scheme, u"C:\\Talks\\Q3 review.ppt");
    EXPECT_EQ(Str(record.FileExtension), u"html");
    EXPECT_EQ(record.Colors[0], RGB(255, 255, 255));
    int asked = 0;
    auto ask = [&](std::u16string& name) {
        ++asked;
        name = name.empty() ? u"Mine" : name;
        return true;
    };
    auto no = [](const std::u16string&) { return false; };
    EXPECT_EQ(wizard.Finish(ask, no), 17427u) << "no output path";
    const std::u16string folder = qvwin::FromLinuxPath(dir.string());
    SysReAllocString(&record.OutputPath, (folder + u"\\missing\\index.html").c_str());
    EXPECT_EQ(wizard.Finish(ask, no), 17426u) << "the folder is missing and the user says no";
    SysReAllocString(&record.OutputPath, (folder + u"\\index.html").c_str());
    SysFreeString(record.TemplateFolder);
    record.TemplateFolder = nullptr;
    EXPECT_EQ(wizard.Finish(ask, no), 17428u) << "no template";
    // The defaults: the design file is written without asking for a name.
    SysReAllocString(&record.TemplateFolder, Str(wizard.Defaults().TemplateFolder).c_str());
    EXPECT_EQ(wizard.Finish(ask, no), 0u);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fs::file_size(dir / "qvdesign.dat"), 26u);
    // A changed colour is kept under a name; chosen again and changed, the name is offered.
    record.Colors[2] = RGB(1, 2, 3);
    EXPECT_EQ(wizard.Finish(ask, no), 0u);
    EXPECT_EQ(asked, 1);
    ASSERT_NE(wizard.Store().Find(u"Mine"), nullptr);
    {
        HtmlExportSettings again{};
        HtmlExportUI::CExportWizard second(again, scheme, u"");
        ASSERT_EQ(second.Store().GetCount(), 1);
        second.mode = HtmlExportUI::CExportWizard::Mode::SavedDesign;
        second.selectedDesign = u"Mine";
        second.LeaveDesignPage();
        EXPECT_EQ(again.Colors[2], RGB(1, 2, 3));
        SysReAllocString(&again.OutputPath, (folder + u"\\index.html").c_str());
        std::u16string offered;
        // Unchanged: the chosen design needs no new name.
        EXPECT_EQ(second.Finish([&](std::u16string& n) { offered = n; return true; }, no), 0u);
        EXPECT_TRUE(offered.empty());
        again.Colors[3] = RGB(9, 9, 9);
        EXPECT_EQ(second.Finish([&](std::u16string& n) { offered = n; return true; }, no), 0u);
        EXPECT_EQ(offered, u"Mine");
        EXPECT_EQ(second.Store().GetCount(), 1);
        EXPECT_EQ(second.Store().Find(u"Mine")->Colors[3], RGB(9, 9, 9));
        // Deleting the only design goes back to the defaults.
        EXPECT_EQ(second.DeleteSelectedDesign(), 0u);
        EXPECT_EQ(second.mode, HtmlExportUI::CExportWizard::Mode::Defaults);
        EXPECT_EQ(second.DeleteSelectedDesign(), 17425u);
        FreeSettings(again);
    }
    FreeSettings(record);
}

TEST_F(HtmlExport, LeavingTheDesignPageForTheDefaultsKeepsTheOutputChoices)
{
    HtmlExportSettings record{};
    HtmlExportUI::CExportWizard wizard(record, scheme, u"");
    SysReAllocString(&record.OutputPath, u"C:\\Web\\index.html");
    SysReAllocString(&record.FileExtension, u"htm");
    SysReAllocString(&record.ImageFolder, u"pics");
    SysReAllocString(&record.TitleText, u"Talk");
    record.ImageWidth = 1024;
    wizard.LeaveDesignPage();
    EXPECT_EQ(Str(record.OutputPath), u"C:\\Web\\index.html");
    EXPECT_EQ(Str(record.FileExtension), u"htm");
    EXPECT_EQ(Str(record.ImageFolder), u"pics");
    EXPECT_TRUE(Str(record.TitleText).empty());
    EXPECT_EQ(record.ImageWidth, 800u);
    FreeSettings(record);
}

TEST_F(HtmlExport, TheCommandWritesAPagePerSlideThatXmllintParses)
{
    if (!s_servers.count(u"support_htmlexport") || !s_servers.count(u"support_graphics"))
        GTEST_SKIP() << "the export engine or the graphics component is not built";
    Doc doc = NewDoc();
    doc->InsertNewSlide(2, false, false);
    doc->InsertNewSlide(2, false, false);
    ASSERT_EQ(doc->Slides()->GetCount(), 3);
    const char16_t* titles[] = {u"Q3 <review>", u"Sales & costs", u"Outlook"};
    for (int i = 0; i < 3; ++i) {
        CPSlide* slide = doc->Slides()->GetAt(i).get();
        slide->RefreshLayout();
        CPSlideObject* title = slide->FindPlaceholder(15) ? slide->FindPlaceholder(15) : slide->FindPlaceholder(13);
        ASSERT_TRUE(title && title->EnsureText());
        title->GetText()->StoreText(titles[i]);
    }
    const std::u16string out = qvwin::FromLinuxPath((dir / "web" / "site").string());
    HeadlessScriptSetForTesting({
        Answer(u"Save as Web Page", 55141,
               {{55114, out + u"\\index.html"}, {55139, u"1"}, {55140, u"img"}, {55103, u"1"}, {55105, u"1"},
                {55093, u"1"}, {55119, u"00:07"}}),
        Answer(u"Save Design", IDCANCEL),
    });
    // The folder does not exist: the question's default (Yes) goes on and the folders are made.
    RunHtmlExport(doc.get());
    const fs::path web = dir / "web" / "site";
    ASSERT_TRUE(fs::exists(web / "index.html"));
    const std::string index = ReadAll(web / "index.html");
    EXPECT_NE(index.find("Q3 &lt;review&gt;"), std::string::npos);
    EXPECT_NE(index.find("href=\"slide3.html\""), std::string::npos);
    for (int n = 1; n <= 3; ++n) {
        const fs::path page = web / ("slide" + std::to_string(n) + ".html");
        const fs::path picture = web / "img" / ("slide" + std::to_string(n) + ".png");
        ASSERT_TRUE(fs::exists(page)) << page;
        EXPECT_TRUE(fs::exists(picture)) << picture;
        const std::string html = ReadAll(page);
        EXPECT_NE(html.find("src=\"img/slide" + std::to_string(n) + ".png\""), std::string::npos);
        EXPECT_NE(html.find("width=\"640\" height=\"480\""), std::string::npos);
        // Advancing on its own after 7 seconds, except on the last page.
        EXPECT_EQ(html.find("content=\"7;url=slide" + std::to_string(n + 1) + ".html\"") != std::string::npos, n < 3);
        // The PNG's size is the chosen one.
        const std::string png = ReadAll(picture);
        ASSERT_GE(png.size(), 24u);
        auto be = [&](int at) {
            return int(BYTE(png[at])) << 24 | int(BYTE(png[at + 1])) << 16 | int(BYTE(png[at + 2])) << 8 |
                   int(BYTE(png[at + 3]));
        };
        EXPECT_EQ(be(16), 640);
        EXPECT_EQ(be(20), 480);
    }
    EXPECT_NE(ReadAll(web / "slide2.html").find("Sales &amp; costs"), std::string::npos);
    // Every page parses as HTML without an error.
    if (fs::exists("/usr/bin/xmllint")) {
        const std::string command = "/usr/bin/xmllint --html --noout '" + (web / "index.html").string() + "' '" +
                                    (web / "slide1.html").string() + "' '" + (web / "slide2.html").string() + "' '" +
                                    (web / "slide3.html").string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string messages;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            messages += buffer;
        EXPECT_EQ(pclose(pipe), 0) << messages;
        EXPECT_TRUE(messages.empty()) << messages;
    }
    // The design file was written (the defaults changed, the name was not given).
    EXPECT_TRUE(fs::exists(dir / "qvdesign.dat"));
}

TEST_F(HtmlExport, ACancelledWizardWritesNothing)
{
    Doc doc = NewDoc();
    RunHtmlExport(doc.get());
    EXPECT_FALSE(fs::exists(dir / "qvdesign.dat"));
    EXPECT_FALSE(fs::exists(dir / "web"));
}
