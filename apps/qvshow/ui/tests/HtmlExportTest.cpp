// The HTML export: the wizard's output path, template list, pages and Finish with the design
// file, then the whole command under the headless script with the export engine, its pages
// checked by xmllint.
#include "apps/qvshow/ui/HtmlExportWizard.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <utility>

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

bool LogHas(const std::u16string& what);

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
    // The output page's Advanced button opens its dialog for the picture folder; then the other
    // pages' controls and Finish.
    HeadlessScriptSetForTesting({
        Answer(u"Save as Web Page", 55137, {{55114, out + u"\\index.html"}}),
        Answer(u"Advanced", IDOK, {{55139, u"1"}, {55140, u"img"}}),
        Answer(u"Save as Web Page", 55141, {{55103, u"1"}, {55105, u"1"}, {55093, u"1"}, {55119, u"00:07"}}),
        Answer(u"Save Design", IDCANCEL),
        Answer(u"Web Page Saved", IDCANCEL),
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
    // The offer to open the pages showed the main page's path.
    bool offered = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        offered = offered || line.find(u"Web Page Saved") != std::u16string::npos;
    EXPECT_TRUE(offered);
}

TEST_F(HtmlExport, ACancelledWizardWritesNothing)
{
    Doc doc = NewDoc();
    // The document's command opens the wizard's window; no one answers it.
    HeadlessLogTakeForTesting();
    EXPECT_TRUE(doc->OnCmdMsg(40255, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(LogHas(u"Property sheet \"Save as Web Page\" -> Cancel"));
    EXPECT_FALSE(fs::exists(dir / "qvdesign.dat"));
    EXPECT_FALSE(fs::exists(dir / "web"));
}

namespace {

// The wizard opened as a window, its pages' handles by index.
struct OpenWizard {
    HtmlExportSettings record{};
    HtmlExportUI::CExportWizard wizard;
    OpenWizard(const CPColorScheme& scheme, const std::u16string& name = u"") : wizard(record, scheme, name)
    {
        created = wizard.Create();
    }
    ~OpenWizard()
    {
        if (::IsWindow(wizard.m_hWnd))
            wizard.DestroyWindow();
        FreeSettings(record);
    }
    HWND Page(int i)
    {
        wizard.SetActivePage(i);
        return wizard.GetPage(i)->m_hWnd;
    }
    void Press(int id) { ::SendMessageW(wizard.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool created = false;
};

std::u16string Text(HWND page, int id)
{
    char16_t buffer[512] = {};
    ::GetWindowTextW(::GetDlgItem(page, id), buffer, 512);
    return buffer;
}

bool Checked(HWND page, int id) { return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Click(HWND page, int id) { ::SendMessageW(::GetDlgItem(page, id), BM_CLICK, 0, 0); }

bool LogHas(const std::u16string& what)
{
    bool found = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        found = found || line.find(what) != std::u16string::npos;
    return found;
}

// The program's message boxes while it lives, answered OK.
struct Messages {
    Messages()
    {
        Shown().clear();
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            Shown().push_back(text ? text : u"");
            return IDOK;
        });
    }
    ~Messages() { qvmfc::SetMessageBoxHook(nullptr); }
    static std::vector<std::u16string>& Shown()
    {
        static std::vector<std::u16string> shown;
        return shown;
    }
    // The texts shown since the last call.
    static std::vector<std::u16string> Take() { return std::exchange(Shown(), {}); }
};

} // namespace

// Seven pages from their templates in the wizard's order, Back and Next between them, Finish on
// every page; each page shows the record when it is shown.
TEST_F(HtmlExport, TheWizardIsAWindowOfSevenPages)
{
    OpenWizard w(scheme, u"C:\\Talks\\Q3 review.ppt");
    ASSERT_TRUE(w.created);
    ASSERT_EQ(w.wizard.GetPageCount(), 7);
    const int controls[7] = {55114, 55089, 55116, 55090, 55112, 55101, 55122};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.wizard.GetActiveIndex(), i);
        const HWND page = w.wizard.GetPage(i)->m_hWnd;
        ASSERT_NE(page, nullptr) << i;
        EXPECT_NE(::GetDlgItem(page, controls[i]), nullptr) << "page " << i << " from its template";
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w.wizard.m_hWnd, 55141))) << "Finish on page " << i;
        w.Press(55143);
    }
    w.Press(55142);
    EXPECT_EQ(w.wizard.GetActiveIndex(), 5) << "Back";
    // The output page made up the path; the type page's kinds come from the language library.
    EXPECT_TRUE(Text(w.wizard.GetPage(0)->m_hWnd, 55114).ends_with(u"\\Q3 review\\index.html"));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(w.wizard.GetPage(3)->m_hWnd, 55092), CB_GETCOUNT, 0, 0), 4);
    // The colour page's five swatches stand on the placeholder, one under the other.
    const HWND colours = w.wizard.GetPage(6)->m_hWnd;
    for (int id = 55036; id <= 55040; ++id)
        EXPECT_NE(::GetDlgItem(colours, id), nullptr) << id;
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(colours, 55123)));
}

// The templates the build installs beside the program are where the wizard looks for them (the
// language's abbreviation names their folder): the page lists them, and a visit leaves one chosen,
// so Finish goes on.
TEST_F(HtmlExport, TheBuiltInTemplatesAreListedAndAVisitKeepsOneChosen)
{
    OpenWizard w(scheme);
    ASSERT_TRUE(w.created);
    const fs::path root = qvwin::ToLinuxPath(w.wizard.BuiltInRoot());
    ASSERT_TRUE(fs::is_directory(root)) << root << " holds the built-in templates";
    const HWND page = w.Page(HtmlExportUI::CExportWizard::kTemplatePage);
    const HWND combo = ::GetDlgItem(page, 55116);
    EXPECT_GT(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_GE(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    w.Page(HtmlExportUI::CExportWizard::kTitlePage);
    EXPECT_TRUE(Str(w.record.TemplateFolder).starts_with(w.wizard.BuiltInRoot()));
    SysReAllocString(&w.record.OutputPath, (qvwin::FromLinuxPath(dir.string()) + u"\\index.html").c_str());
    auto ask = [](std::u16string&) { return false; };
    auto no = [](const std::u16string&) { return false; };
    EXPECT_EQ(w.wizard.Finish(ask, no), 0u);
}

// A page chosen by its tab sets Back and Next as Back and Next do: the last page offers no Next
// and the first no Back (they stayed as the first page had left them).
TEST_F(HtmlExport, BackAndNextFollowAPageChosenByItsTab)
{
    OpenWizard w(scheme);
    ASSERT_TRUE(w.created);
    const HWND sheet = w.wizard.m_hWnd;
    std::set<int> seen;
    RECT client{};
    ::GetClientRect(sheet, &client);
    // Along the tab row, left to right and back: each tab that a click reaches.
    for (int pass = 0; pass < 2; ++pass)
        for (int step = 0; step <= client.right / 4; ++step) {
            const int x = pass == 0 ? step * 4 : client.right - step * 4;
            ::SendMessageW(sheet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 12));
            ::SendMessageW(sheet, WM_LBUTTONUP, 0, MAKELPARAM(x, 12));
            const int active = w.wizard.GetActiveIndex();
            seen.insert(active);
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(sheet, 55143)) != FALSE, active < 6) << "Next on page " << active;
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(sheet, 55142)) != FALSE, active > 0) << "Back on page " << active;
        }
    EXPECT_TRUE(seen.count(0) && seen.count(6)) << "the tabs reach the first and the last page";
}

// The option pages' rules, each through the page's own controls.
TEST_F(HtmlExport, TheOptionPagesFollowTheirControls)
{
    OpenWizard w(scheme);
    ASSERT_TRUE(w.created);
    // Title page: clearing the lines' box disables the lines and keeps their values.
    SysReAllocString(&w.record.TitleLines[1], u"Second");
    w.record.Flags |= 0x4;
    HWND title = w.Page(HtmlExportUI::CExportWizard::kTitlePage);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(title, 55097)));
    Click(title, 55095);
    for (int id : {55096, 55097, 55098, 55099, 55100, 55134, 55125})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(title, id))) << id;
    w.Page(HtmlExportUI::CExportWizard::kImagePage);
    EXPECT_EQ(w.record.Flags & 0x4, 0u);
    EXPECT_EQ(Str(w.record.TitleLines[1]), u"Second");
    // Image page: the size radio follows the numbers; 1024 x 768 is no preset.
    const struct {
        DWORD width, height;
        int radio;
        bool editable;
    } sizes[] = {{1024, 764, 55107, false}, {1024, 768, 55108, true}};
    for (const auto& c : sizes) {
        w.Page(HtmlExportUI::CExportWizard::kTitlePage);
        w.record.ImageWidth = c.width;
        w.record.ImageHeight = c.height;
        HWND image = w.Page(HtmlExportUI::CExportWizard::kImagePage);
        EXPECT_TRUE(Checked(image, c.radio)) << c.height;
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(image, 55120)) != FALSE, c.editable) << c.height;
    }
    HWND image = w.Page(HtmlExportUI::CExportWizard::kImagePage);
    Click(image, 55105);
    EXPECT_EQ(Text(image, 55120) + u" x " + Text(image, 55121), u"640 x 480");
    w.Page(HtmlExportUI::CExportWizard::kColorPage);
    EXPECT_EQ(w.record.ImageWidth, 640u);
    // Colour page: a swatch's pick makes the colours the user's own at once.
    w.record.ColorChoice = 0;
    HWND colours = w.Page(HtmlExportUI::CExportWizard::kTypePage);
    colours = w.Page(HtmlExportUI::CExportWizard::kColorPage);
    EXPECT_TRUE(Checked(colours, 55136));
    ::SendMessageW(colours, WM_COMMAND, MAKEWPARAM(55038, BN_CLICKED), 0);
    ::SendMessageW(colours, WM_USER + 0x100, RGB(10, 20, 30), 0);
    EXPECT_EQ(w.record.ColorChoice, 2u);
    EXPECT_TRUE(Checked(colours, 55110));
    // Type page: the time shows as hours, minutes and seconds; the down arrow stops at 00:00.
    w.Page(HtmlExportUI::CExportWizard::kTitlePage);
    w.record.Flags |= 0x2;
    w.record.AdvanceSeconds = 3725;
    HWND type = w.Page(HtmlExportUI::CExportWizard::kTypePage);
    EXPECT_EQ(Text(type, 55119), u"01:02:05");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(type, 55092))) << "the kinds only for the second radio";
    Click(type, 55091);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(type, 55092)));
    ::SetWindowTextW(::GetDlgItem(type, 55119), u"00:00");
    NMUPDOWN down{};
    down.hdr.hwndFrom = ::GetDlgItem(type, 55131);
    down.hdr.idFrom = 55131;
    down.hdr.code = UDN_DELTAPOS;
    down.iDelta = 1;
    ::SendMessageW(type, WM_NOTIFY, 55131, reinterpret_cast<LPARAM>(&down));
    EXPECT_EQ(Text(type, 55119), u"00:00");
    down.iDelta = -1;
    ::SendMessageW(type, WM_NOTIFY, 55131, reinterpret_cast<LPARAM>(&down));
    EXPECT_EQ(Text(type, 55119), u"00:01");
    w.Page(HtmlExportUI::CExportWizard::kTitlePage);
    EXPECT_EQ(w.record.AdvanceSeconds, 1u);
    EXPECT_EQ(w.record.Flags & 0x1, 0x1u);
}

// The design page lists the saved designs; choosing one and leaving the page takes its choices
// (the output path stays); Delete moves the selection; View and Delete need a selection.
TEST_F(HtmlExport, TheDesignPageTakesDeletesAndShowsDesigns)
{
    {
        HtmlExportSettings first{};
        HtmlExportUI::CExportWizard maker(first, scheme, u"");
        first.Colors[2] = RGB(1, 2, 3);
        maker.Store().Add(u"Blue", first);
        first.Colors[2] = RGB(4, 5, 6);
        maker.Store().Add(u"Red", first);
        ASSERT_TRUE(maker.Store().Save(design));
        FreeSettings(first);
    }
    OpenWizard w(scheme);
    ASSERT_TRUE(w.created);
    ::SetWindowTextW(::GetDlgItem(w.Page(HtmlExportUI::CExportWizard::kOutputPage), 55114), u"C:\\Web\\index.html");
    HWND page = w.Page(HtmlExportUI::CExportWizard::kDesignPage);
    const HWND list = ::GetDlgItem(page, 55089);
    ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(Checked(page, 55087));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 55133)));
    Messages messages;
    Click(page, 55135);
    EXPECT_EQ(Messages::Take(), std::vector<std::u16string>{u"Select a design first."}) << "View without a selection";
    ASSERT_TRUE(AfxSetControlValueForTesting(list, u"Red"));
    EXPECT_TRUE(Checked(page, 55088) && !Checked(page, 55087));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 55133)));
    w.Page(HtmlExportUI::CExportWizard::kTemplatePage);
    EXPECT_EQ(w.record.Colors[2], RGB(4, 5, 6));
    EXPECT_EQ(Str(w.record.OutputPath), u"C:\\Web\\index.html");
    // View shows the design as a tree.
    page = w.Page(HtmlExportUI::CExportWizard::kDesignPage);
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "the chosen design is selected again";
    HeadlessScriptSetForTesting({Answer(u"#17206", IDOK)});
    Click(page, 55135);
    EXPECT_TRUE(LogHas(u"Dialog \"Design\" -> OK")) << "the view dialog was shown";
    // Delete the last entry: the one before it is selected.
    Click(page, 55133);
    ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(w.wizard.selectedDesign, u"Blue");
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    Click(page, 55133);
    EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Checked(page, 55087));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 55088)));
}

TEST_F(HtmlExport, TheDesignViewNamesEveryChoice)
{
    HtmlExportSettings record{};
    HtmlExportUI::CExportWizard wizard(record, scheme, u"");
    SysReAllocString(&record.ImageFolder, u"pics");
    record.ImageFormat = 2;
    record.ImageWidth = 640;
    record.ImageHeight = 480;
    record.ColorChoice = 1;
    const std::vector<HtmlExportUI::DesignLine> lines = HtmlExportUI::DesignViewLines(u"Mine", record);
    int roots = 0;
    std::u16string all;
    for (const auto& line : lines) {
        roots += line.level == 0;
        all += std::u16string(size_t(line.level), u' ') + line.text + u"\n";
    }
    EXPECT_EQ(roots, 8);
    EXPECT_EQ(lines.front().text, u"Design: Mine");
    for (const char16_t* expected : {u"\n Pictures in a folder of their own: Yes\n  Picture folder: pics\n",
                                     u"\n Format: PNG\n Size: 640 x 480\n", u"\nColors: Browser colors\n"})
        EXPECT_NE(all.find(expected), std::u16string::npos) << qvwin::ToUtf8(all);
    FreeSettings(record);
}

// Finish that fails a check shows the page to mend and its message, and the wizard stays; a
// chosen design changed on a later page is offered under its own name and replaced.
TEST_F(HtmlExport, FinishShowsThePageOfAFailedCheckAndOffersTheDesignsName)
{
    const std::u16string folder = qvwin::FromLinuxPath(dir.string());
    {
        OpenWizard w(scheme);
        ASSERT_TRUE(w.created);
        HWND output = w.Page(HtmlExportUI::CExportWizard::kOutputPage);
        ::SetWindowTextW(::GetDlgItem(output, 55114), u"");
        w.Page(HtmlExportUI::CExportWizard::kColorPage);
        Messages messages;
        w.Press(55141);
        EXPECT_EQ(w.wizard.GetActiveIndex(), HtmlExportUI::CExportWizard::kOutputPage);
        EXPECT_EQ(Messages::Take(), std::vector<std::u16string>{u"Enter the file to save the main page as."});
        ::SetWindowTextW(::GetDlgItem(output, 55114), (folder + u"\\index.html").c_str());
        SysFreeString(w.record.TemplateFolder);
        w.record.TemplateFolder = nullptr;
        HWND templates = w.Page(HtmlExportUI::CExportWizard::kTemplatePage);
        ::SetWindowTextW(::GetDlgItem(templates, 55117), u"");
        ::SendMessageW(templates, WM_COMMAND, MAKEWPARAM(55117, EN_KILLFOCUS), 0);
        w.Page(HtmlExportUI::CExportWizard::kImagePage);
        w.Press(55141);
        EXPECT_EQ(w.wizard.GetActiveIndex(), HtmlExportUI::CExportWizard::kTemplatePage);
        EXPECT_EQ(Messages::Take(), std::vector<std::u16string>{u"Choose a template."});
        EXPECT_TRUE(::IsWindow(w.wizard.m_hWnd));
        EXPECT_FALSE(fs::exists(dir / "qvdesign.dat"));
    }
    {
        HtmlExportSettings first{};
        HtmlExportUI::CExportWizard maker(first, scheme, u"");
        first.Colors[2] = RGB(1, 2, 3);
        maker.Store().Add(u"Mine", first);
        ASSERT_TRUE(maker.Store().Save(design));
        FreeSettings(first);
    }
    // Modal, as the command runs it: the design chosen and Next (leaving the output page), then
    // the title changed on its page and Finish; the save dialog offers the design's own name.
    HtmlExportSettings record{};
    HtmlExportUI::CExportWizard wizard(record, scheme, u"");
    HeadlessScriptSetForTesting({
        Answer(u"Save as Web Page", 55143, {{55114, folder + u"\\index.html"}, {55089, u"Mine"}}),
        Answer(u"Save as Web Page", 55141, {{55112, u"Talk"}}),
        Answer(u"Save Design", IDOK),
    });
    EXPECT_EQ(wizard.DoModal(), HtmlExportUI::CExportWizard::kFinish);
    EXPECT_EQ(record.Colors[2], RGB(1, 2, 3)) << "leaving the design page took the design";
    EXPECT_EQ(Str(record.TitleText), u"Talk") << "a later page's change stands";
    ASSERT_EQ(wizard.Store().GetCount(), 1) << "the design is replaced under its name";
    ASSERT_NE(wizard.Store().Find(u"Mine"), nullptr);
    EXPECT_EQ(Str(wizard.Store().Find(u"Mine")->TitleText), u"Talk");
    EXPECT_TRUE(fs::exists(dir / "qvdesign.dat"));
    FreeSettings(record);
}

// Browse: a cancelled save dialog leaves the output box as it was; a chosen file is taken with
// its name in lower case and its folder as the file system spells it.
TEST_F(HtmlExport, BrowseTakesTheChosenFileInLowerCase)
{
    // The framework's file dialogs belong to the program's application object.
    struct BrowseApp : CQVApp {
        BrowseApp()
        {
            m_pszAppName = u"QvShowBrowseTest";
            SetRegistryKey(u"Orvanta 5.0");
        }
    } app;
    OpenWizard w(scheme);
    ASSERT_TRUE(w.created);
    const HWND output = w.Page(HtmlExportUI::CExportWizard::kOutputPage);
    const std::u16string before = Text(output, 55114);
    HeadlessScriptSetForTesting({Answer(u"Save As", IDCANCEL)});
    Click(output, 55115);
    EXPECT_EQ(Text(output, 55114), before);
    HeadlessAnswer unused;
    EXPECT_FALSE(HeadlessScriptTake(u"Save As", u"", &unused)) << "Browse shows the save dialog";
    // A file chosen in the dialog replaces the box's text, its name in lower case.
    const std::u16string folder = qvwin::FromLinuxPath(dir.string());
    app.WriteProfileString(u"", u"LastSaveDir", (folder + u"\\").c_str());
    HeadlessScriptSetForTesting({Answer(u"Save As", IDOK, {{1148, u"Site.HTM"}})});
    Click(output, 55115);
    EXPECT_FALSE(HeadlessScriptTake(u"Save As", u"", &unused)) << "Browse shows the save dialog";
    EXPECT_EQ(Text(output, 55114), folder + u"\\site.htm");
    const struct {
        const char16_t* chosen;
        const char16_t* taken;
    } cases[] = {
        {u"D:\\Web\\Talk.HTM", u"D:\\Web\\talk.htm"},
        {u"\\tmp\\Site\\Index.Html", u"\\tmp\\Site\\index.html"},
        {u"PAGE.HTM", u"page.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlExportUI::BrowsedOutputPath(c.chosen), c.taken) << qvwin::ToUtf8(c.chosen);
}
