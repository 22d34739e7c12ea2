// The print host's page mapping, the PDF export's paper and names, and the picture export: the
// slide list, the folders and the wizard's run under the headless script.
#include "apps/qvshow/ui/DrawOperationHost.h"
#include "apps/qvshow/ui/ImageExport.h"
#include "apps/qvshow/ui/PrintDialog.h"
#include "apps/qvshow/ui/SlideView.h"
#include "libs/qvcore/view/PrintJob.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

using qvshowtest::ShowTest;

TEST(PrintHost, FitsTheSlideCentredInThePage)
{
    CPDrawOperationHost host;
    EXPECT_EQ(host.GetTargetKind(), -1);
    EXPECT_EQ(host.m_slides->GetCount(), 0);
    // A landscape slide on a portrait page: the width decides.
    ASSERT_EQ(host.PreparePage(nullptr, nullptr, RECT{0, 0, 4800, 6600}, 720, 540), E_FAIL) << "no graphics";
    EXPECT_EQ(host.m_device.left, 0);
    EXPECT_EQ(host.m_device.top, 1500);
    EXPECT_EQ(host.m_device.right, 4800);
    EXPECT_EQ(host.m_device.bottom, 5100);
    float origin[2] = {0, 0}, corner[2] = {720, 540};
    host.DocToDevice(origin);
    host.DocToDevice(corner);
    EXPECT_FLOAT_EQ(origin[0], 0);
    EXPECT_FLOAT_EQ(origin[1], 1500);
    EXPECT_FLOAT_EQ(corner[0], 4800);
    EXPECT_FLOAT_EQ(corner[1], 5100);
    host.DeviceToDoc(corner);
    EXPECT_NEAR(corner[0], 720, 1e-3);
    EXPECT_NEAR(corner[1], 540, 1e-3);
    EXPECT_FLOAT_EQ(host.DeviceUnitsPerDocUnit(), 4800.0f / 720.0f);
    EXPECT_FLOAT_EQ(host.DocUnitsPerDeviceUnit(), 1.0f / (4800.0f / 720.0f));
    float size[2] = {72, 36};
    host.DocSizeToDevice(size);
    EXPECT_FLOAT_EQ(size[0], 480);
    EXPECT_FLOAT_EQ(size[1], 240);
    // Pages below a point and empty targets are refused before any division.
    EXPECT_EQ(host.PreparePage(nullptr, nullptr, RECT{0, 0, 4800, 6600}, 0, 540), E_INVALIDARG);
    EXPECT_EQ(host.PreparePage(nullptr, nullptr, RECT{0, 0, 0, 6600}, 720, 540), E_INVALIDARG);
}

TEST(PdfExport, PaperNamesAndXpsPath)
{
    struct Paper {
        int width, height, orientation;
        int paperWidth, paperLength, dmOrientation;
    } papers[] = {
        {720, 540, 0, 1904, 2539, 2}, // landscape: the slide's height gives the width
        {720, 540, 1, 2539, 1904, 1},
        {540, 720, 2, 1904, 2539, 1},
        {720, 540, 7, 2539, 1904, 1},
        {100000, 0, 1, 32767, 1, 1}, // kept within the device mode's 16 bits
    };
    for (const Paper& p : papers) {
        int w = 0, l = 0, o = 0;
        CPSlideView::PdfPaper(p.width, p.height, p.orientation, w, l, o);
        EXPECT_EQ(w, p.paperWidth) << p.orientation;
        EXPECT_EQ(l, p.paperLength) << p.orientation;
        EXPECT_EQ(o, p.dmOrientation) << p.orientation;
    }
    const struct {
        const char16_t* title;
        const char16_t* name;
    } names[] = {{u"Q3 review", u"Q3"}, {u"a/b.c", u"a_b_c"}, {u"x:y*z", u"x_y_z"}, {u"deck.pptx", u"deck_pptx"},
                 {u"who?", u"who"}, {u"", u""}};
    for (const auto& n : names)
        EXPECT_EQ(CPSlideView::ProposedPdfName(n.title), CString(n.name)) << qvwin::ToUtf8(n.title);
    EXPECT_EQ(qvcore::print::XpsPathOf(u"/out/talk.PDF"), CString(u"/out/talk.xps"));
    EXPECT_EQ(qvcore::print::XpsPathOf(u"/out/talk"), CString(u"/out/talk.xps"));
}

TEST(ImageExport, SlideLists)
{
    const struct {
        const char16_t* text;
        std::optional<std::vector<int>> slides;
    } cases[] = {
        {u"3; 1-2;3", std::vector<int>{1, 2, 3}},
        {u";;5;;2-3;", std::vector<int>{2, 3, 5}},
        {u"1-5", std::vector<int>{1, 2, 3, 4, 5}},
        {u"4-4", std::vector<int>{4}},
        {u"2-", std::nullopt},  // the missing end counts as 0
        {u"6", std::nullopt},   // past the five slides
        {u"0", std::nullopt},
        {u"0-2", std::nullopt},
        {u"3-1", std::nullopt},
        {u"1,2", std::nullopt}, // a comma is not allowed
        {u"99999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<int> out{42};
        const bool ok = ImageExportUI::ParseSlideList(c.text, 5, out);
        EXPECT_EQ(ok, c.slides.has_value()) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(out, c.slides.value_or(std::vector<int>{})) << qvwin::ToUtf8(c.text);
    }
}

class ImageExportFiles : public ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        HMODULE graphics = LoadLibraryW(u"support_graphics");
        auto get = graphics ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                  GetProcAddress(graphics, "DllGetClassObject"))
                            : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            factory->Release();
            s_graphics = true;
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        // A folder of this process: ctest runs these tests side by side, and the time-based seed can repeat.
        dir = std::filesystem::temp_directory_path() /
              ("qvshow-pictures-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    // The width and height of a PNG file, or 0 x 0.
    static std::pair<int, int> PngSize(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        unsigned char header[24] = {};
        if (!in.read(reinterpret_cast<char*>(header), 24) || header[1] != 'P')
            return {0, 0};
        auto be = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
        return {be(16), be(20)};
    }
    static HeadlessAnswer Answer(int button, std::vector<std::pair<int, std::u16string>> values)
    {
        HeadlessAnswer a;
        a.name = u"Save as Pictures";
        a.button = button;
        a.values = std::move(values);
        return a;
    }
    static inline bool s_graphics = false;
    std::filesystem::path dir;
};

TEST_F(ImageExportFiles, FoldersAreCreatedLevelByLevel)
{
    const std::filesystem::path deep = dir / "2024" / "Talk";
    EXPECT_TRUE(ImageExportUI::CreateFolderPath(deep.u16string() + u"\\"));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(ImageExportUI::CreateFolderPath(deep.u16string())) << "an existing folder is fine";
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(ImageExportUI::CreateFolderPath((dir / "file" / "below").u16string()));
}

TEST_F(ImageExportFiles, TheListedSlidesAreSavedAtTheChosenSize)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    Doc doc = NewDoc();
    for (int i = 0; i < 4; ++i)
        doc->InsertNewSlide(12, false, false);
    ASSERT_EQ(doc->Slides()->GetCount(), 5);
    const std::u16string folder = (dir / "out" / "Pictures").u16string(); // made by Finish
    // A bad list keeps the wizard open: the message, then the corrected answer finishes.
    HeadlessScriptSetForTesting({
        Answer(55141, {{55160, folder}, {55167, u"slide"}, {55164, u"1"}, {55166, u"0-2"}, {55170, u"PNG Portable Network Graphics (*.png)"},
                       {55083, u"800"}, {55084, u"600"}}),
        Answer(55141, {{55166, u"1-2;4"}}),
    });
    RunImageExport(doc.get());
    for (int n : {1, 2, 4}) {
        const auto file = dir / "out" / "Pictures" / ("slide" + std::to_string(n) + ".png");
        EXPECT_EQ(PngSize(file), std::make_pair(800, 600)) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "Pictures" / "slide3.png"));
    EXPECT_EQ(CPGlobalSettings::Instance().pictureWidth, 800) << "the size is remembered";
    // Nobody answers: the wizard is cancelled and nothing is written.
    std::filesystem::remove_all(dir);
    RunImageExport(doc.get());
    EXPECT_FALSE(std::filesystem::exists(dir));
}

// The wizard as a window: its picture page lists the language library's formats, offers the
// chosen format's extensions and starts from the remembered size.
TEST_F(ImageExportFiles, ThePicturePageListsTheFormatsAndOffersTheirExtensions)
{
    auto text = [](HWND page, int id) {
        char16_t buffer[128] = {};
        ::GetWindowTextW(::GetDlgItem(page, id), buffer, 128);
        return std::u16string(buffer);
    };
    auto shown = [&](HWND page) {
        std::u16string all;
        for (int id = 55171; id <= 55174; ++id)
            if (::IsWindowVisible(::GetDlgItem(page, id)))
                all += text(page, id) + (::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) ? u"* " : u" ");
        return all;
    };
    auto checkedSize = [](HWND page) {
        for (int id : {55085, 55079, 55080, 55081, 55082})
            if (::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED)
                return id;
        return 0;
    };
    CPGlobalSettings::Instance().pictureWidth = 1024;
    CPGlobalSettings::Instance().pictureHeight = 768;
    {
        ImageExportUI::CWizard wizard(5, 720, 540);
        EXPECT_EQ(wizard.width, 1024) << "a remembered preset stands before the page is shown";
        ASSERT_TRUE(wizard.Create());
        ASSERT_TRUE(wizard.SetActivePage(ImageExportUI::CWizard::kPicturePage));
        const HWND page = wizard.GetPage(ImageExportUI::CWizard::kPicturePage)->m_hWnd;
        ASSERT_NE(page, nullptr);
        const HWND list = ::GetDlgItem(page, 55170);
        ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 13);
        EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
        const std::vector<ImageExportUI::PictureFormat> formats = ImageExportUI::PictureFormats();
        ASSERT_EQ(formats.size(), 13u);
        for (size_t i = 0; i < formats.size(); ++i) {
            char16_t entry[128] = {};
            ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(entry));
            EXPECT_EQ(entry, formats[i].description) << i;
            ASSERT_FALSE(formats[i].extensions.empty()) << i;
            EXPECT_NE(formats[i].description.find(u"(*" + formats[i].extensions[0] + u")"), std::u16string::npos)
                << "an entry names its extension: " << i;
        }
        EXPECT_EQ(formats[0].description, u"PNG Portable Network Graphics (*.png)");
        EXPECT_EQ(shown(page), u".jpg* .jpeg .jpe ") << "JPEG first, its first extension chosen";
        EXPECT_EQ(wizard.extension, u".jpg");
        EXPECT_EQ(checkedSize(page), 55081);
        EXPECT_EQ(text(page, 55083) + u" x " + text(page, 55084), u"1024 x 768");

        ::SendMessageW(list, CB_SETCURSEL, 1, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(55170, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(shown(page), u".bmp* .dib ");
        EXPECT_EQ(wizard.extension, u".bmp");
        ::SendMessageW(::GetDlgItem(page, 55172), BM_CLICK, 0, 0);
        EXPECT_EQ(wizard.extension, u".dib");
        ::SendMessageW(::GetDlgItem(page, 55085), BM_CLICK, 0, 0);
        EXPECT_EQ(text(page, 55083) + u" x " + text(page, 55084), u"720 x 540") << "the slide's own size";
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(55083, EN_SETFOCUS), 0);
        EXPECT_EQ(checkedSize(page), 55082);
        wizard.DestroyWindow();
    }
    // A remembered size of no preset checks the custom size with the slide's own size.
    CPGlobalSettings::Instance().pictureWidth = 500;
    CPGlobalSettings::Instance().pictureHeight = 400;
    ImageExportUI::CWizard wizard(5, 720, 540);
    ASSERT_TRUE(wizard.Create());
    ASSERT_TRUE(wizard.SetActivePage(ImageExportUI::CWizard::kPicturePage));
    const HWND page = wizard.GetPage(ImageExportUI::CWizard::kPicturePage)->m_hWnd;
    EXPECT_EQ(checkedSize(page), 55082);
    EXPECT_EQ(text(page, 55083) + u" x " + text(page, 55084), u"720 x 540");
    wizard.DestroyWindow();
    CPGlobalSettings::Instance().ResetForTesting();
}

// The output page: the list box is usable only for listed slides; Back and Next move between the
// pages, and a failed check shows its page and message and keeps the wizard open.
TEST_F(ImageExportFiles, TheSavePicturesCommandRunsTheWizardAsAWindow)
{
    Doc doc = NewDoc();
    for (int i = 0; i < 2; ++i)
        doc->InsertNewSlide(12, false, false);
    ImageExportUI::CWizard wizard(3, 720, 540);
    ASSERT_TRUE(wizard.Create());
    const HWND output = wizard.GetPage(ImageExportUI::CWizard::kOutputPage)->m_hWnd;
    ASSERT_NE(output, nullptr);
    EXPECT_NE(::GetDlgItem(wizard.m_hWnd, 55141), nullptr) << "the Finish button";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(output, 55166)));
    ::SendMessageW(::GetDlgItem(output, 55164), BM_CLICK, 0, 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(output, 55166)));
    ::SendMessageW(wizard.m_hWnd, WM_COMMAND, MAKEWPARAM(55143, BN_CLICKED), 0);
    EXPECT_EQ(wizard.GetActiveIndex(), ImageExportUI::CWizard::kPicturePage) << "Next";
    ::SendMessageW(wizard.m_hWnd, WM_COMMAND, MAKEWPARAM(55142, BN_CLICKED), 0);
    EXPECT_EQ(wizard.GetActiveIndex(), ImageExportUI::CWizard::kOutputPage) << "Back";
    // Browse puts the chosen folder into the folder box.
    std::filesystem::create_directories(dir / "chosen");
    HeadlessScriptSetForTesting({{u"Choose the folder for the pictures", IDOK, {{14148, (dir / "chosen").u16string()}}}});
    ::SendMessageW(::GetDlgItem(output, 55161), BM_CLICK, 0, 0);
    char16_t folder[260] = {};
    ::GetWindowTextW(::GetDlgItem(output, 55160), folder, 260);
    EXPECT_EQ(std::u16string(folder), (dir / "chosen").u16string());
    // Finish with the list empty: the output page stays, with the message.
    ::SendMessageW(wizard.m_hWnd, WM_COMMAND, MAKEWPARAM(55143, BN_CLICKED), 0);
    ::SendMessageW(wizard.m_hWnd, WM_COMMAND, MAKEWPARAM(55141, BN_CLICKED), 0);
    EXPECT_EQ(wizard.GetActiveIndex(), ImageExportUI::CWizard::kOutputPage) << "the page of the failed check";
    EXPECT_EQ(wizard.choice, ImageExportUI::CWizard::kListedSlides);
    EXPECT_TRUE(::IsWindow(wizard.m_hWnd)) << "still open";
    wizard.DestroyWindow();
    // Through the command, the script answering the pages' controls: the current slide as a bitmap.
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    HeadlessScriptSetForTesting({Answer(55141, {{55160, dir.u16string()}, {55165, u"1"}, {55170, u"1"}})});
    RunImageExport(doc.get());
    const int current = doc->GetSelection()->GetCurrentSlide()->GetIndex() + 1;
    EXPECT_TRUE(std::filesystem::exists(dir / ("slide" + std::to_string(current) + ".bmp")));
    CPGlobalSettings::Instance().ResetForTesting();
}

TEST_F(ImageExportFiles, FinishChecksItsInput)
{
    const struct {
        const char16_t* folder;
        int choice;
        const char16_t* list;
        int width, height;
        UINT message;
    } cases[] = {
        {u"", 0, u"", 10, 10, 17469},
        {u"x", 2, u"", 10, 10, 17470},
        {u"x", 2, u"7", 10, 10, 17470},
        {u"x", 0, u"", 0, 10, 17471},
        {u"x", 0, u"", 10, 10001, 17471},
    };
    for (const auto& c : cases) {
        ImageExportUI::CWizard wizard(5, 720, 540);
        wizard.folder = c.folder;
        wizard.choice = c.choice;
        wizard.listText = c.list;
        wizard.width = c.width;
        wizard.height = c.height;
        EXPECT_EQ(wizard.Finish(), c.message) << c.message;
    }
    ImageExportUI::CWizard wizard(5, 720, 540);
    EXPECT_EQ(wizard.stem, u"slide");
    EXPECT_EQ(wizard.extension, u".jpg");
    wizard.folder = (dir / "made").u16string();
    EXPECT_EQ(wizard.Finish(), 0u);
    EXPECT_EQ(wizard.folder.back(), u'\\') << "a separator is appended";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "made"));
}

} // namespace

namespace {
class SlidePrintDialog : public qvshowtest::ShowTest {};
} // namespace

// The print dialog is the program's own window (a framework one would take the default printer
// unseen); its range must lie within the slides, else it stays open for the next answer.
TEST_F(SlidePrintDialog, TheRangeIsTakenWithinTheSlidesAndAWrongOneKeepsTheDialogOpen)
{
    struct Case {
        const char* name;
        std::vector<HeadlessAnswer> answers;
        bool range;
        WORD from, to;
    };
    const auto answer = [](std::vector<std::pair<int, std::u16string>> values) {
        HeadlessAnswer a;
        a.name = u"Print";
        a.button = IDOK;
        a.values = std::move(values);
        return a;
    };
    const Case cases[] = {
        {"all", {answer({})}, false, 0, 0},
        {"two to three", {answer({{1058, u"1"}, {1152, u"2"}, {1153, u"3"}})}, true, 2, 3},
        {"backwards, then all", {answer({{1058, u"1"}, {1152, u"3"}, {1153, u"2"}}), answer({{1056, u"1"}})}, false, 0, 0},
        {"past the last, then within",
         {answer({{1058, u"1"}, {1152, u"1"}, {1153, u"9"}}), answer({{1058, u"1"}, {1152, u"4"}, {1153, u"4"}})},
         true,
         4,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES);
        dialog.m_pd.nMinPage = 1;
        dialog.m_pd.nMaxPage = 4;
        HeadlessScriptSetForTesting(c.answers);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ((dialog.m_pd.Flags & PD_PAGENUMS) != 0, c.range);
        if (c.range) {
            EXPECT_EQ(dialog.m_pd.nFromPage, c.from);
            EXPECT_EQ(dialog.m_pd.nToPage, c.to);
        }
        EXPECT_NE(dialog.m_pd.hDevNames, nullptr) << "the printer chosen";
        HeadlessScriptSetForTesting({});
    }
}
