// The presentation program's start-up and exit, in-process: the steps in order, printing from
// the command line (exit code and PDF), register-only mode, embedded starts and opening a
// presentation once; the registry store and the user's folders live in a temporary folder.
#include "apps/qvshow/application/PApp.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "apps/qvshow/pptx/ViewNotifications.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "platform/richedit/public/RichEdit.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/GdiplusSession.h"
#include "apps/qvshow/ui/MainFrame.h"
#include "apps/qvshow/ui/SlideView.h"
#include "apps/qvshow/ui/ThumbnailRenderer.h"
#include "support/qvtool/docking/DockingPaneManager.h"
#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/pptconv/public/Pptconv.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/qvshare/pdf/PrintToPdf.h"
#include "support/qvshare/summary/SummInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Steps = std::vector<std::string>;

// Declared ahead of its body, which stands far below, because tests on both sides of the
// definition call it.
std::string Output(const std::string& command);

// The drawing server's and the graphics component's classes, registered in process from their
// modules (the program finds them through the registry store the installation fills).
void RegisterServers()
{
    // The registrations are process-wide and SetUp runs before each test, so the flag lets only
    // the first call do the work. It is set before the loop, so a module that failed to load is
    // not tried again by the next test.
    static bool done = false;
    if (done)
        return;
    done = true;
    // One row pairs a module with the classes to fetch from it. A class that a test creates
    // through COM has to stand in the row of the module that implements it.
    const struct {
        const char16_t* module;
        std::vector<CLSID> classes;
    } servers[] = {
        {u"qvdraw", {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                     CLSID_TextArt, CLSID_Group}},
        {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}},
        {u"pptconv", {CLSID_QVPPTImport, CLSID_QVPPTExport}},
    };
    // The module handles are not freed: the factories registered below run code inside those
    // modules for the rest of the process.
    for (const auto& server : servers) {
        HMODULE module = LoadLibraryW(server.module);
        // The pointer is null both when the module does not load and when it lacks the export. The
        // inner loop then skips the row's classes, so a missing module shows up later, in a test
        // that needs one of its objects, and not here.
        auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                          : nullptr;
        for (const CLSID& clsid : server.classes) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            // COM holds its own reference to a registered factory, so the Release that follows
            // gives back only this function's one. The cookie is dropped because the registration
            // is meant to last until the process ends.
            CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
            factory->Release();
        }
    }
}

// Records what an update handler says.
// The document's slide view (a page of its frame's tabbed view).
CPSlideView* SlideViewOf(CDocument* doc)
{
    // GetNextView moves the position on, which is why the loop has no step of its own. The other
    // views of a document fail the cast and are passed over; a null document starts with a null
    // position and gives null.
    for (POSITION v = doc ? doc->GetFirstViewPosition() : nullptr; v;)
        if (auto* view = dynamic_cast<CPSlideView*>(doc->GetNextView(v)))
            return view;
    return nullptr;
}

// Stands in for a menu item or button: a test sets m_nID, calls DoUpdate with a command target and
// then reads what the update handler decided. Both overrides pass the call on to CCmdUI, so the
// framework's own handling still takes place.
struct RecordingCmdUI : CCmdUI {
    void Enable(BOOL on) override
    {
        enabled = on;
        CCmdUI::Enable(on);
    }
    void SetCheck(int check) override
    {
        checked = check;
        CCmdUI::SetCheck(check);
    }
    // Minus one is neither TRUE nor FALSE, so a test that expects either one fails when no handler
    // called Enable. The check value below starts at minus one for the same reason.
    BOOL enabled = -1;
    int checked = -1;
};

// Fixture for tests that run a real CPApp in this process. SetUp redirects folders, working
// directory and step log; a test then calls Start, works on the application and calls Finish
// before the object goes. TearDown puts back the process-wide state, which would otherwise reach
// the next test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterServers();
        // Done before any test body runs, because several tests save a deck through the model
        // before they have started an application.
        msoxie::InstallPackageRoute();
        // The program's data lands under the test's own folder; the mail test later looks for its
        // outbox below this one.
        Point("XDG_DATA_HOME", m_config.file("data"));
        // The XDG rules ask for a runtime folder that only its owner can enter, hence the mode
        // 0700 set right after the folder is made.
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        // Kept before the change of folder below, since TearDown needs the old one to return to.
        m_cwd = std::filesystem::current_path();
        std::filesystem::create_directories(m_config.file("work"));
        std::filesystem::current_path(m_config.file("work")); // the PDF of /p goes here
        // The lambda holds this fixture's address while s_stepLog is static, so TearDown has to
        // clear it before the fixture is destroyed. Steps of both the start and the exit are
        // appended to the same list.
        CPApp::s_stepLog = [this](const char* step) { steps.emplace_back(step); };
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process. Leaving the test's folder first also
        // means the process no longer stands in it when m_config is destroyed after TearDown.
        std::filesystem::current_path(m_cwd);
        CPApp::s_stepLog = nullptr;
        qvmfc::SetCommandLineArgs({});
        // Drops answers that no dialog asked for, so that they cannot be given to a dialog of the
        // next test.
        HeadlessScriptSetForTesting({});
        // An empty saved value stands for a variable that was not set, and such a variable is
        // removed again instead of being set to nothing.
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
    }
    // Remembers the variable's old value, makes the folder and points the variable at it. Use it
    // once per name in a test: TearDown restores in the order of saving, so a second entry would
    // put back the folder set by the first.
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // Runs the start-up with the given command line, without the program name. The application is
    // returned even when InitInstance gave FALSE, as it does after a print or a registration,
    // because ExitInstance must still run; pass `started` to see that result.
    std::unique_ptr<CPApp> Start(std::vector<std::u16string> args, BOOL* started = nullptr)
    {
        // Limits the log to this start, so a test that starts two applications can check each
        // one's steps alone.
        steps.clear();
        // The arguments are put in place before the application is built, so that its construction
        // and InitInstance both find them.
        qvmfc::SetCommandLineArgs(std::move(args));
        auto app = std::make_unique<CPApp>();
        const BOOL ok = app->InitInstance();
        if (started)
            *started = ok;
        return app;
    }
    // Takes an application down in the order the framework would: documents, main window,
    // ExitInstance. The result is the program's exit code, for example 1 after a command-line
    // print that printed nothing. Every started application needs this call, also one whose start
    // returned FALSE.
    int Finish(CPApp& app)
    {
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        // The window has just been destroyed, so the pointer is cleared before ExitInstance can
        // look at it.
        app.m_pMainWnd = nullptr;
        const int result = app.ExitInstance();
        MSG msg;
        // Leftover messages are taken out without being dispatched, as their windows are gone.
        // Without this the next application started on this thread would find them in its queue.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        return result;
    }
    // A presentation of `texts.size()` slides saved through the model; hidden ones by index.
    std::u16string Deck(const std::string& name, const std::vector<std::u16string>& texts, std::vector<int> hidden = {})
    {
        // The document is made alone, without template, frame or view, so it does not count among
        // the documents of the application's template. There is no delete: OnCloseDocument ends
        // its life, as in MFC.
        auto* doc = new CPDoc;
        EXPECT_TRUE(doc->OnNewDocument());
        // A new document already has one slide, so only the rest are inserted: for four texts the
        // loop runs three times. An empty list would still give a deck of one slide.
        for (size_t i = 1; i < texts.size(); ++i)
            doc->InsertNewSlide(12, false, false);
        for (size_t i = 0; i < texts.size(); ++i) {
            CPSlide* slide = doc->Slides()->GetAt(int(i)).get();
            CPRectF box{50, 60, 670, 160};
            // Objects of kind 202 carry text, which is why GetText is used here without a check;
            // kind 1, used by other tests, gives a null text.
            slide->NewObject(202, &box)->GetText()->StoreText(texts[i]);
            // `hidden` holds zero-based slide indexes, and flag 0x0004 is what keeps a slide out
            // of the print: four texts with {2} print as three pages.
            for (int h : hidden)
                if (h == int(i))
                    slide->Animation().flags |= 0x0004;
        }
        const std::u16string path = qvwin::FromUtf8(m_config.file(name));
        // Saving comes before the close, which invalidates the document pointer. The path handed
        // back is the one tests pass on the command line.
        EXPECT_TRUE(msoxie::save_presentation(doc, path).ok);
        doc->OnCloseDocument();
        return path;
    }
    // The pages of a PDF ("/Type /Page" objects), 0 when it is missing.
    static int PdfPages(const std::string& path)
    {
        // A missing file leaves the stream in a failed state and the string empty, so the search
        // below finds nothing and the count stays 0.
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int pages = 0;
        // The search text is also the start of "/Type /Pages", the page tree's node, so twelve
        // characters are compared to leave that one out. This counts plain text: it relies on page
        // objects written uncompressed with exactly one space between the two names.
        for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
            if (bytes.compare(at, 12, "/Type /Pages") != 0)
                ++pages;
        return pages;
    }
    // Reads a text value below HKEY_CLASSES_ROOT, the key's default value when no name is given.
    // An absent key gives "<missing>" and an absent value "<no value>", so a test can tell the two
    // apart from real content.
    static std::u16string ReadClassesRoot(const std::u16string& key, const char16_t* value = nullptr)
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return u"<missing>";
        // The zeroed buffer ends the text even when the stored data has no terminator. A value
        // that does not fit makes the query fail and is reported as "<no value>".
        WCHAR data[300] = {};
        DWORD size = sizeof data, type = 0;
        const LSTATUS status = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(h);
        return status == ERROR_SUCCESS ? std::u16string(data) : u"<no value>";
    }

    // Every file a test makes lies under this folder. As a member it exists before SetUp asks it
    // for paths and outlasts TearDown.
    TempConfigDir m_config;
    // Variable name and former value, empty when the variable was not set.
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::filesystem::path m_cwd;
    Steps steps;
};

// Pins the whole ordinary start: the order of the steps, the maximised window, the single new
// presentation with its slide view and the services that must be gone after the exit.
TEST_F(AppTest, StartsInOrderWithANewPresentationMaximisedAndEnds)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // The full list is compared, so a step added, dropped or moved in InitInstance fails here.
    // Tests for other kinds of start look only at the last step.
    EXPECT_EQ(steps, (Steps{"ordinary start", "drawing servers", "ole", "framework started", "settings", "template",
                            "main frame", "placement", "shell command", "started"}));
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(::IsZoomed(app->m_pMainWnd->m_hWnd)) << "no stored placement: maximised";
    EXPECT_NE(app->GetWheelMessage(), 0u);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr) << "a new presentation";
    EXPECT_EQ(doc->Slides()->GetCount(), 1);
    EXPECT_NE(SlideViewOf(doc), nullptr);
    // The minor version starts at 9 because the expected answer is 0: only a call that really
    // wrote the value can pass.
    WORD major = 0, minor = 9;
    EXPECT_EQ(qvcom::GuidToString(app->GetApplicationLibraryIID(&major, &minor)),
              u"{5F5F6E11-0325-48E2-B286-767822B1FFD2}");
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_TRUE(qvshow::GdiplusStarted()) << "the slide view started GDI+";
    EXPECT_EQ(Finish(*app), 0);
    // The exit steps are logged into the same list as the start, so its last entry now comes from
    // ExitInstance.
    EXPECT_EQ(steps.back(), "exited");
    EXPECT_FALSE(qvshow::GdiplusStarted()) << "the exit stopped it";
}

// The page class must be creatable exactly while the application runs, so creation is tried before
// the start, during the run and after the exit.
TEST_F(AppTest, ServesTheChartDataSheetPageWhileItRuns)
{
    // Tries a real creation and releases the object at once, so the probe leaves no reference
    // behind that could keep the class in use.
    auto page = [] {
        IPropertyPage* made = nullptr;
        const HRESULT hr = CoCreateInstance(CLSID_QVDataSourcePage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                            reinterpret_cast<void**>(&made));
        if (made)
            made->Release();
        return SUCCEEDED(hr) && made;
    };
    // Without this check a registration left over in the process would let the success further
    // down pass for the wrong reason.
    ASSERT_FALSE(page());
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    EXPECT_TRUE(page()) << "the page a chart's data source names";
    EXPECT_EQ(Finish(*app), 0);
    EXPECT_FALSE(page()) << "revoked at exit";
}

// Follows /p through both outcomes: a deck that prints gives exit code 0 and a PDF, while a deck
// with nothing to show and a missing file give 1.
TEST_F(AppTest, PrintsFromTheCommandLineAPagePerShownSlide)
{
    const std::u16string deck = Deck("deck.pptx", {u"One", u"Two", u"Hidden", u"Four"}, {2});
    // The counter is static and runs on across tests, so only the difference is compared.
    const int before = CPSlideView::s_nJobsPrinted;
    // Starts as TRUE so that the expected FALSE can only come from InitInstance.
    BOOL started = TRUE;
    auto app = Start({u"/p", deck}, &started);
    EXPECT_FALSE(started) << "printing ends the program";
    EXPECT_EQ(Finish(*app), 0);
    EXPECT_EQ(CPSlideView::s_nJobsPrinted, before + 1);
    // The PDF is named after the deck with ".pdf" added and lands in the working directory, which
    // SetUp moved to "work". Four slides less the hidden one make three pages.
    EXPECT_EQ(PdfPages(m_config.file("work/deck.pptx.pdf")), 3);
    // The first application is destroyed before the loop starts others, so no two of them exist
    // together.
    app.reset();

    // Nothing to print: every slide hidden; a presentation that does not open.
    const std::u16string hidden = Deck("hidden.pptx", {u"Gone"}, {0});
    // The second path names a file that was never written, which covers the open that fails; the
    // first opens properly but has no page to print.
    for (const std::u16string& path : {hidden, qvwin::FromUtf8(m_config.file("missing.pptx"))}) {
        auto failing = Start({u"/p", path});
        EXPECT_EQ(Finish(*failing), 1) << qvwin::ToUtf8(path);
    }
    // A job without pages must not leave an empty PDF behind either.
    EXPECT_FALSE(std::filesystem::exists(m_config.file("work/hidden.pptx.pdf")));
}

// A print from the command line shows no window, so the slide lists draw no thumbnail; the same
// deck opened in the program has its thumbnails once the window is painted.
TEST_F(AppTest, APrintFromTheCommandLineDrawsNoThumbnail)
{
    const std::u16string deck = Deck("thumbs.pptx", {u"One", u"Two", u"Three"});
    // A running total for the whole process, compared by difference in both halves of the test.
    const int before = CPThumbnailRenderer::RenderedCountForTesting();
    auto app = Start({u"/p", deck});
    EXPECT_EQ(Finish(*app), 0);
    EXPECT_EQ(PdfPages(m_config.file("work/thumbs.pptx.pdf")), 3);
    EXPECT_EQ(CPThumbnailRenderer::RenderedCountForTesting(), before);
    app.reset();

    BOOL started = FALSE;
    auto shown = Start({deck}, &started);
    ASSERT_TRUE(started);
    // Opening alone draws no thumbnails: they come with painting, so the queued messages have to
    // be handled before the count is read.
    TestPumpMessages();
    // A lower bound, since only the three slides' thumbnails are certain and further drawing does
    // no harm.
    EXPECT_GE(CPThumbnailRenderer::RenderedCountForTesting(), before + 3) << "the pane's thumbnails";
    Finish(*shown);
}

// A .ppt LibreOffice writes is printed from the command line through the filter: a page per
// shown slide, holding the slides' words.
TEST_F(AppTest, PrintsAPptLibreOfficeWrites)
{
    // Both tools are needed, one to write the .ppt and one to read the PDF's words, so the test is
    // skipped unless both can be run.
    if (::access("/usr/bin/soffice", X_OK) != 0 || ::access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdftotext is missing";
    // A flat OpenDocument presentation of three pages. The second page has the style that hides
    // it, so two printed pages are expected, and the rectangle on the first page checks that a
    // shape without words does no harm.
    std::ofstream(m_config.file("peer.fodp"), std::ios::binary) << R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles><style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style></office:automatic-styles>
<office:body><office:presentation>
<draw:page draw:name="one"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Printed opening words</text:p></draw:text-box></draw:frame><draw:rect svg:x="2cm" svg:y="8cm" svg:width="5cm" svg:height="3cm"/></draw:page>
<draw:page draw:name="two" draw:style-name="dp2"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Secret slide</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="three"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Closing remarks</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>
)XML";
    // The time limit ends a converter that hangs, and the profile folder of its own keeps the run
    // away from the user's LibreOffice settings.
    const std::string office = "/usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                               m_config.file("office") + " --headless --norestore";
    // The exit status is not looked at; whether the .ppt exists afterwards is what the next check
    // decides on.
    std::system((office + " --convert-to ppt --outdir '" + m_config.file("") + "' '" + m_config.file("peer.fodp") +
                 "' >/dev/null 2>&1")
                    .c_str());
    ASSERT_TRUE(std::filesystem::exists(m_config.file("peer.ppt"))) << "LibreOffice wrote no .ppt";
    auto app = Start({u"/p", qvwin::FromUtf8(m_config.file("peer.ppt"))});
    EXPECT_EQ(Finish(*app), 0);
    const std::string pdf = m_config.file("work/peer.ppt.pdf");
    EXPECT_EQ(PdfPages(pdf), 2);
    // The final dash sends the extracted words to standard output, where Output collects them.
    const std::string text = Output("/usr/bin/pdftotext -raw '" + pdf + "' -");
    EXPECT_NE(text.find("Printed opening words"), std::string::npos) << text;
    EXPECT_NE(text.find("Closing remarks"), std::string::npos) << text;
    // The page count alone would not show which slide was left out, so the hidden slide's words
    // must be absent as well.
    EXPECT_EQ(text.find("Secret slide"), std::string::npos) << text;
}

// Slides print as drawing and words, their pictures as themselves, each stored once however many
// slides show it: a slide had been a page-sized picture, and each page had carried its own copy
// of every picture (a 200-slide deck wrote 21 MB). Two parts of the same pixels count as one.
TEST_F(AppTest, PrintsSlidesAsWordsWithEachPictureStoredOnce)
{
    if (::access("/usr/bin/pdftotext", X_OK) != 0 || ::access("/usr/bin/pdfimages", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdftotext or /usr/bin/pdfimages is missing";
    // A 3 x 2 PNG of one colour.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00"
                          "\x02\x08\x02\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
                          "\xc0\x00\x41\x0c\x70\x16\x00\x41\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e\x44"
                          "\xae\x42\x60\x82",
                          73);
    // Gives one picture element. `id` has to differ within a slide and `rel` has to be the
    // relationship id of an image part of that slide. The size of 2000000 by 1333333 keeps the
    // picture's 3 to 2 shape.
    auto picture = [](int id, const char* rel, long x) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><p:cNvPicPr/><p:nvPr/>"
               "</p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rel + "\"/><a:stretch><a:fillRect/></a:stretch>"
               "</p:blipFill><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"3000000\"/><a:ext cx=\"2000000\" "
               "cy=\"1333333\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    const std::u16string image = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    pptxtest::DeckSpec spec;
    const int slides = 4;
    for (int i = 0; i < slides; ++i) {
        // Every slide shows image1 (rId2); the even ones image2 as well, the same pixels again.
        std::string tree = pptxtest::Shape(2, "", 457200, 457200, 8000000, 1000000,
                                           "<a:p><a:r><a:t>Quarterly figures page " + std::to_string(i + 1) +
                                               "</a:t></a:r></a:p>") +
                           picture(3, "rId2", 457200);
        // The second picture starts at 4000000, clear of the first one, which ends at 457200 +
        // 2000000 = 2457200. Both are therefore really drawn and neither hides the other.
        if (i % 2 == 0)
            tree += picture(4, "rId3", 4000000);
        spec.slides.push_back({tree});
        // The last field is the index of the slide the part belongs to. The order of the additions
        // decides the relationship ids, so image1 has to be added before image2 to get rId2.
        spec.extras.push_back({u"/ppt/media/image1.png", u"image/png", image, png, size_t(i)});
        if (i % 2 == 0)
            spec.extras.push_back({u"/ppt/media/image2.png", u"image/png", image, png, size_t(i)});
    }
    const std::u16string deck = qvwin::FromUtf8(m_config.file("pictures.pptx"));
    ASSERT_TRUE(pptxtest::WriteDeck(deck, spec));
    auto app = Start({u"/p", deck});
    EXPECT_EQ(Finish(*app), 0);
    const std::string pdf = m_config.file("work/pictures.pptx.pdf");
    // An ASSERT, because the checks on words and images below mean little when the pages
    // themselves are wrong.
    ASSERT_EQ(PdfPages(pdf), slides);
    const std::string text = Output("/usr/bin/pdftotext -raw '" + pdf + "' -");
    for (int i = 1; i <= slides; ++i)
        EXPECT_NE(text.find("Quarterly figures page " + std::to_string(i)), std::string::npos) << text;
    // pdfimages -list: page, num, type, width, height, ..., object id; one row a drawing.
    std::vector<std::string> objects;
    const std::string list = Output("/usr/bin/pdfimages -list '" + pdf + "'");
    // Takes the listing line by line; `at` moves past each line end, and text after the last line
    // end is not read.
    for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
        std::istringstream row(list.substr(at, end - at));
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
        // The two heading lines fall out here: the column names fill every field but the page is
        // no number, and the row of dashes is a single word, so the reading fails.
        if (!(row >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object) ||
            page.find_first_not_of("0123456789") != std::string::npos)
            continue;
        EXPECT_EQ(width + "x" + height, "3x2") << list; // no page-sized picture of the slide
        objects.push_back(object);
    }
    // Image1 is drawn on all four slides and image2 on slides 0 and 2, so 4 + 4 / 2 = 6 rows are
    // expected.
    EXPECT_EQ(objects.size(), size_t(slides + slides / 2)) << list;
    // All rows must name the same object as the first one, which proves that the pixels are stored
    // once. An empty list would pass this line, but the size check above has already failed then.
    EXPECT_EQ(std::count(objects.begin(), objects.end(), objects.empty() ? "" : objects.front()), long(objects.size()))
        << list;
}

// Only the exact lower-case switch registers and ends; the same word with capitals is an ordinary
// start. The first half also checks what the registration leaves in the registry.
TEST_F(AppTest, RegisterOnlyIsTheFirstArgumentInItsOwnCase)
{
    // An older registration of .pps with subkeys goes first.
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, u".pps\\Old\\Deeper", u"x");
    BOOL started = TRUE;
    auto app = Start({u"/registeronly"}, &started);
    EXPECT_FALSE(started) << "registers and ends";
    EXPECT_EQ(steps.back(), "registered");
    // The main window does get made in this mode, so Finish has one to destroy; it is just not
    // shown.
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_FALSE(::IsWindowVisible(app->m_pMainWnd->m_hWnd)) << "no window shown";
    Finish(*app);
    EXPECT_EQ(ReadClassesRoot(u".ppt"), u"OrvantaPresentation.Document");
    EXPECT_EQ(ReadClassesRoot(u".pps"), u"OrvantaPresentation.Document");
    EXPECT_EQ(ReadClassesRoot(u".pps\\ShellNew", u"NullFile"), u"");
    // The value written below .pps before the start must be gone: the registration clears the
    // extension's old subkeys and does not merely overwrite its type.
    EXPECT_EQ(ReadClassesRoot(u".pps\\Old"), u"<missing>");
    const std::u16string print = ReadClassesRoot(u"Applications\\QVPRES~1.exe\\shell\\print\\command");
    // The file name is quoted in the command so that a path with spaces arrives as one argument
    // after /p.
    EXPECT_NE(print.find(u"/p \"%1\""), std::u16string::npos) << qvwin::ToUtf8(print);
    // The command is registered in two places, under the document type and under the application's
    // key, and the two must not drift apart.
    EXPECT_EQ(ReadClassesRoot(u"OrvantaPresentation.Document\\shell\\open\\command"),
              ReadClassesRoot(u"Applications\\QVPRES~1.exe\\shell\\open\\command"));
    app.reset();

    // Nothing is registered by this start; it is expected to go on like one without a switch.
    auto normal = Start({u"/RegisterOnly"}, &started);
    EXPECT_FALSE(normal->IsRegisterOnly());
    EXPECT_NE(steps.back(), "registered");
    Finish(*normal);
}

TEST_F(AppTest, AnotherProgramsExtensionIsKept)
{
    // A start with /Automation makes no presentation, which keeps the frame the only target that
    // can answer the updates below.
    auto app = Start({u"/Automation"});
    // Without a presentation the frame's own topic answers: no zoom, an empty disabled field.
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // Compare the test of the document commands, where the same two ids are enabled because a view
    // is there to answer.
    for (UINT id : {UINT(IMP_commands_mainframe::kZoomBox), UINT(IMP_commands_mainframe::kStatusPosition)}) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        EXPECT_EQ(ui.enabled, FALSE) << id;
    }
    // Put in place after the start, so that the direct call below is the one that meets another
    // program's type.
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, u".pps", u"Other.Show");
    // FALSE means nothing was set, and that covers the ShellNew key too, although TRUE was passed
    // for it.
    EXPECT_FALSE(app->RegisterFileExtension(u".pps", TRUE));
    EXPECT_EQ(ReadClassesRoot(u".pps"), u"Other.Show");
    EXPECT_EQ(ReadClassesRoot(u".pps\\ShellNew"), u"<missing>");
    // With the foreign entry deleted the very same call has to succeed, which shows that the
    // refusal came from the entry and not from the arguments.
    qvshow::registry::DeleteTree(HKEY_CLASSES_ROOT, u".pps");
    EXPECT_EQ(ReadClassesRoot(u".pps"), u"<missing>");
    EXPECT_TRUE(app->RegisterFileExtension(u".pps", TRUE));
    EXPECT_EQ(ReadClassesRoot(u".pps"), u"OrvantaPresentation.Document");
    Finish(*app);
}

// Both switches, one with a slash and one with a dash, must end the start at "embedded" with a
// TRUE result: the program stays alive to serve its caller and shows no window.
TEST_F(AppTest, EmbeddedStartsReturnBeforeTheWindowIsShown)
{
    for (const char16_t* arg : {u"/Automation", u"-Embedding"}) {
        BOOL started = FALSE;
        auto app = Start({arg}, &started);
        EXPECT_TRUE(started);
        EXPECT_EQ(steps.back(), "embedded");
        ASSERT_NE(app->m_pMainWnd, nullptr);
        EXPECT_FALSE(::IsWindowVisible(app->m_pMainWnd->m_hWnd)) << qvwin::ToUtf8(arg);
        Finish(*app);
    }
}

TEST_F(AppTest, AnOpenPresentationIsActivatedNotOpenedTwice)
{
    auto app = Start({u"/Automation"});
    // The deck is written while the application runs, but by a document outside its template, so
    // it does not disturb the count below.
    const std::u16string path = Deck("open.pptx", {u"Only"});
    CDocument* first = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(first, nullptr);
    // The same pointer must come back; a second document with the same content would not pass.
    EXPECT_EQ(app->OpenDocumentFile(path.c_str()), first);
    int open = 0;
    // GetNextDoc moves the position on, so the loop's step is free to do the counting.
    for (POSITION pos = app->GetPTemplate()->GetFirstDocPosition(); pos; ++open)
        app->GetPTemplate()->GetNextDoc(pos);
    EXPECT_EQ(open, 1);
    Finish(*app);
}

// Saves chosen slides as pictures through the dialog, prints the same deck and compares the two
// results pixel by pixel, which ties the picture export and the print to one look.
TEST_F(AppTest, SlidePicturesMatchThePrintedPages)
{
    auto app = Start({u"/Automation"});
    const std::u16string path = Deck("five.pptx", {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"});
    CDocument* doc = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    POSITION views = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(views);
    ASSERT_NE(view, nullptr);
    const std::u16string folder = qvwin::FromUtf8(m_config.file("pictures"));
    // A scripted answer names the dialog by its title, gives the button to press and lists control
    // ids with the text to put in. It has to be set before the command, since the dialog opens and
    // closes within SendMessage.
    HeadlessAnswer answer;
    answer.name = u"Save as Pictures";
    answer.button = 55141;
    // The range "1-2;4" picks slides 1, 2 and 4 out of five, so slide 3 proves that the gap is
    // respected. The values 800 and 600 are the picture size that the comparison relies on.
    answer.values = {{55160, folder}, {55167, u"slide"}, {55164, u"1"}, {55166, u"1-2;4"},
                     {55170, u"0"}, {55083, u"800"}, {55084, u"600"}};
    HeadlessScriptSetForTesting({answer});
    view->SendMessage(WM_COMMAND, IMP_commands_document::kCmdSavePictures, 0); // reaches the document
    for (const char* name : {"slide1.png", "slide2.png", "slide4.png"})
        EXPECT_TRUE(std::filesystem::exists(m_config.file("pictures/") + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(m_config.file("pictures/slide3.png")));
    // The same slides printed: each picture matches its page drawn at 800 x 600.
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
    // Direct printing goes to the same place as /p: the working directory, under the deck's name
    // with ".pdf" added.
    const std::string pdf = m_config.file("work/five.pptx.pdf");
    ASSERT_EQ(PdfPages(pdf), 5);
    // The application is finished before the tools are looked for, because a skip returns from the
    // test at once and would leave it running.
    Finish(*app);
    if (::access("/usr/bin/pdftoppm", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "poppler's pdftoppm or python3-pil is missing";
    const std::string script = m_config.file("compare.py");
    // Exits with 2 when a size is wrong, with 1 when the pages differ and with 0 when they match.
    // The measure is the mean difference per colour channel, below 4 out of 255, which lets
    // slightly different edge smoothing through but not a misplaced or missing text.
    std::ofstream(script) << R"py(import sys
from PIL import Image, ImageChops, ImageStat
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
if a.size != (800, 600) or b.size != a.size:
    sys.exit(2)
mean = sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3
sys.exit(0 if mean < 4 else 1)
)py";
    for (int n : {1, 2, 4}) {
        const std::string page = m_config.file("page" + std::to_string(n));
        // A page of 720 x 540 points is 10 x 7.5 inches, and at 80 dots per inch that gives the
        // 800 x 600 pixels the script insists on. With -singlefile the output name gets no page
        // number added.
        const std::string render = "/usr/bin/pdftoppm -r 80 -png -singlefile -f " + std::to_string(n) + " -l " +
                                   std::to_string(n) + " '" + pdf + "' '" + page + "'";
        ASSERT_EQ(std::system(render.c_str()), 0);
        const std::string compare = "/usr/bin/python3 '" + script + "' '" + m_config.file("pictures/slide") +
                                    std::to_string(n) + ".png' '" + page + ".png'";
        EXPECT_EQ(std::system(compare.c_str()), 0) << "slide " << n;
    }
}

// Takes the zoom through each of its ways in: direct calls, the wheel with Ctrl, the frame's
// notifications and the view's commands. Each of them must keep the factor between 0.1 and 4.
TEST_F(AppTest, TheSlideViewZoomsWithinItsRange)
{
    auto app = Start({});
    TestPumpMessages(); // the window is painted before the user acts: the slide's layout is applied
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    CDocument* doc = app->GetPTemplate()->GetNextDoc(pos);
    ASSERT_NE(doc, nullptr);
    auto* view = SlideViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsFit());
    EXPECT_FLOAT_EQ(view->GetZoom(), view->GetFitZoom());
    // A value over the top is cut to 4, not refused.
    view->SetZoom(5.0f, false);
    EXPECT_FLOAT_EQ(view->GetZoom(), 4.0f);
    view->SetZoom(2.0f, false);
    EXPECT_NEAR(view->GetZoom(), 2.0f, 1e-5);
    view->SetZoom(0.3f, true);
    EXPECT_FLOAT_EQ(view->GetZoom(), view->GetFitZoom()) << "fitting ignores the value";
    // One wheel notch is 120 and changes the factor by 0.1, so -240 takes 1.0 to 0.8. The last
    // rows test the limits: 0.15 less one notch would be 0.05 and stops at 0.1.
    const struct {
        float start;
        short delta;
        float expected;
    } wheels[] = {{1.0f, 120, 1.1f}, {1.0f, -240, 0.8f}, {0.1f, -120, 0.1f}, {4.0f, 120, 4.0f}, {0.15f, -120, 0.1f}};
    for (const auto& w : wheels) {
        view->SetZoom(w.start, false);
        // The wheel message carries its distance in the upper half of wParam; the cast to WORD
        // keeps the bits of a negative distance intact.
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(w.delta)), 0);
        EXPECT_NEAR(view->GetZoom(), w.expected, 1e-4) << w.start << " " << w.delta;
        // Turning the wheel ends the fitting state, even where the limit keeps the factor as it
        // was.
        EXPECT_FALSE(view->IsFit());
    }
    // The zoom request the frame's commands route to the active view.
    PZoomNotify query;
    // The header must name the zoom control and the request's code, as the view tells a query from
    // a setting by that code. The answer comes back in the same structure.
    query.hdr.idFrom = CPView::kZoomControl;
    query.hdr.code = CPView::kQueryZoom;
    query.hdr.hwndFrom = view->m_hWnd;
    EXPECT_EQ(view->SendMessage(WM_NOTIFY, CPView::kZoomControl, LPARAM(&query)), 1);
    // Still 0.1, the value that the last row of the wheel table left behind.
    EXPECT_NEAR(query.zoom, 0.1f, 1e-4);
    EXPECT_EQ(query.fit, 0);
    EXPECT_EQ(query.list, CString(u"25%\n50%\n75%\n100%\n200%\n400%\nFit"));
    PZoomNotify set;
    set.hdr = query.hdr;
    set.hdr.code = CPView::kSetZoom;
    set.zoom = 0.5f;
    // The same control id with the other code: the factor now travels from the caller to the view.
    view->SendMessage(WM_NOTIFY, CPView::kZoomControl, LPARAM(&set));
    EXPECT_NEAR(view->GetZoom(), 0.5f, 1e-4);
    // The view's commands: zoom steps, fitting, select all and the position text.
    view->SetZoom(1.0f, false);
    view->SendMessage(WM_COMMAND, IMP_commands_slide_view::kCmdZoomIn, 0);
    EXPECT_NEAR(view->GetZoom(), 1.1f, 1e-4);
    view->SetZoom(0.1f, false);
    view->SendMessage(WM_COMMAND, IMP_commands_slide_view::kCmdZoomOut, 0);
    EXPECT_NEAR(view->GetZoom(), 0.1f, 1e-4) << "the view keeps its lower bound";
    view->SendMessage(WM_COMMAND, IMP_commands_slide_view::kCmdFit, 0);
    EXPECT_TRUE(view->IsFit());
    auto* pdoc = dynamic_cast<CPDoc*>(doc);
    CPSlide* slide = pdoc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    view->SendMessage(WM_COMMAND, IMP_commands_slide_view::kCmdSelectAll, 0);
    // Select All takes the objects of the current slide, so the count must equal the slide's own
    // list.
    EXPECT_EQ(pdoc->GetSelection()->GetObjectCount(), int(slide->ObjectsInZOrder().size()));
    EXPECT_GT(pdoc->GetSelection()->GetObjectCount(), 0) << "the title slide's placeholders";
    EXPECT_NE(view->PositionText().Find(u"1"), -1) << qvwin::ToUtf8(view->PositionText().GetString());
    Finish(*app);
}

// Runs the program twice on one settings store: the first run arranges the panes and stores them
// as its frame goes, the second must find them again.
TEST_F(AppTest, ChildFramesKeepAPaneLayoutPerViewMode)
{
    // Sets the screen height for one block and clears it in the destructor, so the override also
    // ends when an ASSERT leaves the test early.
    struct ScreenHeight {
        explicit ScreenHeight(int h) { CChildFrame::s_screenHeightForTesting = h; }
        ~ScreenHeight() { CChildFrame::s_screenHeightForTesting = 0; }
    };
    // Takes a snapshot of the manager's layout and gives the entry for the pane, or an empty state
    // when the layout does not list it.
    auto paneOf = [](CChildFrame* frame, UINT id) {
        CXTPDockingPaneLayout layout(frame->GetPaneManager());
        frame->GetPaneManager()->GetLayout(&layout);
        for (const auto& pane : layout.m_panes)
            if (pane.id == id)
                return pane;
        return CXTPDockingPaneLayout::PaneState{};
    };
    // Goes from the template's first document to its first view and on to the frame around it;
    // each missing link gives null and not a crash.
    auto frameOf = [](CPApp& app) -> CChildFrame* {
        POSITION pos = app.GetPTemplate()->GetFirstDocPosition();
        CDocument* doc = app.GetPTemplate()->GetNextDoc(pos);
        POSITION views = doc ? doc->GetFirstViewPosition() : nullptr;
        CView* view = views ? doc->GetNextView(views) : nullptr;
        return view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
    };
    {
        // Declared before the application so that the frame is already built for a small screen,
        // where the side panes get the size 145.
        ScreenHeight small(600);
        auto app = Start({});
        CChildFrame* frame = frameOf(*app);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(paneOf(frame, CChildFrame::kPaneSorter).size, 145);
        EXPECT_EQ(paneOf(frame, CChildFrame::kPaneOutline).size, 145);
        EXPECT_TRUE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneNotes)) << "notes start closed";
        EXPECT_FALSE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneSorter));
        // A first visit to the master view shows no panes; the normal view comes back as it was.
        frame->SetViewMode(3);
        for (UINT id : {CChildFrame::kPaneSorter, CChildFrame::kPaneOutline, CChildFrame::kPaneNotes})
            EXPECT_TRUE(frame->GetPaneManager()->IsPaneClosed(id)) << id;
        // Mode 2 is the normal view and mode 3 the master view. Coming back must restore the
        // normal view's own arrangement, not keep the empty one of the masters.
        frame->SetViewMode(2);
        EXPECT_FALSE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneSorter));
        // A pane command twice returns the pane to its first state; the update shows it.
        frame->SendMessage(WM_COMMAND, CChildFrame::kCmdPaneNotes, 0);
        // Notes started closed, so the command opens them, and they stay open to the end of this
        // run; the second run looks for exactly this.
        EXPECT_FALSE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneNotes));
        frame->SendMessage(WM_COMMAND, CChildFrame::kCmdPaneSorter, 0);
        EXPECT_TRUE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneSorter));
        frame->SendMessage(WM_COMMAND, CChildFrame::kCmdPaneSorter, 0);
        EXPECT_FALSE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneSorter));
        // An unknown mode has to leave the current one and its panes alone.
        frame->SetViewMode(7);
        EXPECT_EQ(frame->GetViewMode(), 2) << "other modes change nothing";
        Finish(*app); // the layouts are stored as the frame goes
    }
    auto app = Start({});
    CChildFrame* frame = frameOf(*app);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneNotes)) << "the stored normal layout";
    // No screen height is forced in this run, so the 145 has to come from the store.
    EXPECT_EQ(paneOf(frame, CChildFrame::kPaneSorter).size, 145) << "as stored";
    // Each view mode is stored under a section of its own; "_SortView" has nine characters, hence
    // Right(9).
    EXPECT_TRUE(CChildFrame::LayoutSection(4).Right(9) == CString(u"_SortView"));
    Finish(*app);
}

// Calls the frame's preview handling directly, on and off, and separates what the window shows
// from what the pane manager remembers.
TEST_F(AppTest, APrintPreviewPutsTheSidePanesAsideUntilItEnds)
{
    auto app = Start({});
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    CDocument* doc = app->GetPTemplate()->GetNextDoc(pos);
    POSITION views = doc ? doc->GetFirstViewPosition() : nullptr;
    CView* view = views ? doc->GetNextView(views) : nullptr;
    auto* frame = view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
    ASSERT_NE(frame, nullptr);
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    CXTPDockingPaneManager* panes = frame->GetPaneManager();
    ASSERT_NE(panes, nullptr);
    // The notes may start closed, so they are opened first to give the preview two panes to put
    // aside.
    if (panes->IsPaneClosed(CChildFrame::kPaneNotes))
        frame->SendMessage(WM_COMMAND, CChildFrame::kCmdPaneNotes, 0);
    TestPumpMessages();
    // The window showing a pane is a child of the pane's container.
    auto shown = [&](UINT id) {
        CXTPDockingPane* pane = panes->FindPane(id);
        // A pane without a child window counts as not shown. Asking Windows about the container is
        // deliberate: the manager's own closed state does not change during a preview and would
        // not tell.
        CWnd* child = pane ? pane->GetChild() : nullptr;
        HWND container = child && child->m_hWnd ? ::GetParent(child->m_hWnd) : nullptr;
        return container && ::IsWindowVisible(container);
    };
    ASSERT_TRUE(shown(CChildFrame::kPaneSorter));
    ASSERT_TRUE(shown(CChildFrame::kPaneNotes));

    // The same state object goes into both calls, since what is put aside at the start is needed
    // again at the end.
    CPrintPreviewState state;
    frame->OnSetPreviewMode(TRUE, &state);
    EXPECT_TRUE(panes->IsPreviewMode());
    EXPECT_TRUE(main->IsPreviewMode()) << "the framework's handling follows";
    EXPECT_FALSE(shown(CChildFrame::kPaneSorter));
    EXPECT_FALSE(shown(CChildFrame::kPaneNotes));
    EXPECT_FALSE(panes->IsPaneClosed(CChildFrame::kPaneNotes)) << "the panes' own states are kept";
    frame->OnSetPreviewMode(FALSE, &state);
    EXPECT_FALSE(main->IsPreviewMode());
    EXPECT_TRUE(shown(CChildFrame::kPaneSorter));
    EXPECT_TRUE(shown(CChildFrame::kPaneNotes));
    Finish(*app);
}

// File > Print Preview tells the main frame, which has the active presentation's side panes step
// aside; closing the preview brings them back.
TEST_F(AppTest, ThePrintPreviewCommandPutsTheActivePresentationsPanesAside)
{
    // Covers the full way of the command from the child frame to the main frame and back, where
    // the test before calls the frame's handler itself.
    auto app = Start({});
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    CDocument* doc = app->GetPTemplate()->GetNextDoc(pos);
    POSITION views = doc ? doc->GetFirstViewPosition() : nullptr;
    CView* view = views ? doc->GetNextView(views) : nullptr;
    auto* frame = view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
    ASSERT_NE(frame, nullptr);
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    CXTPDockingPaneManager* panes = frame->GetPaneManager();
    ASSERT_NE(panes, nullptr);
    TestPumpMessages();
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    // Messages are handled after the command and again after the close, so that the windows have
    // settled before they are looked at.
    TestPumpMessages();
    EXPECT_TRUE(main->IsPreviewMode());
    EXPECT_TRUE(panes->IsPreviewMode());
    // The preview stands in the main frame's pane; the MDI client steps aside until it ends.
    HWND preview = ::GetDlgItem(main->m_hWnd, AFX_IDW_PANE_FIRST);
    ASSERT_NE(preview, nullptr);
    // The id of the first pane normally belongs to the MDI client. During the preview another
    // window holds it, and the checks after the close expect the client to have it back.
    EXPECT_NE(preview, main->m_hWndMDIClient);
    // FromHandlePermanent finds just windows that have a C++ object of their own, so a null or a
    // foreign window fails the cast.
    EXPECT_NE(dynamic_cast<CPreviewView*>(CWnd::FromHandlePermanent(preview)), nullptr);
    EXPECT_FALSE(::IsWindowVisible(main->m_hWndMDIClient));
    ::SendMessage(preview, WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    TestPumpMessages();
    EXPECT_FALSE(main->IsPreviewMode());
    EXPECT_FALSE(panes->IsPreviewMode());
    EXPECT_EQ(::GetDlgItem(main->m_hWnd, AFX_IDW_PANE_FIRST), main->m_hWndMDIClient);
    EXPECT_TRUE(::IsWindowVisible(main->m_hWndMDIClient));
    Finish(*app);
}

// Sends document commands in at the main frame and checks what arrives in the document. The steps
// build on one another: the second slide added first is what the later slide and show settings
// work with.
TEST_F(AppTest, DocumentCommandsRouteFromTheFrame)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    // Calls the routing itself and returns whether some target took the command, which a window
    // message would not report.
    auto command = [&](UINT id) { return frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
    // Gives the enabled state and the check as a pair. The target is a parameter because the
    // ribbon's commands are asked separately from the frame.
    auto update = [&](CCmdTarget* target, UINT id) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(target, TRUE);
        return std::make_pair(ui.enabled, ui.checked);
    };
    // New slides: after the title slide (layout 2) layout 3, then the last one chosen.
    ASSERT_TRUE(command(IMP_commands_document_slides::kCmdNewSlide));
    EXPECT_EQ(doc->Slides()->GetCount(), 2);
    auto* added = dynamic_cast<CPNormalSlide*>(doc->GetSelection()->GetCurrentSlide());
    ASSERT_NE(added, nullptr);
    // The layout of a new slide may still be waiting to be applied, as no message has been handled
    // since; the pending number counts as long as there is one.
    EXPECT_EQ(added->PendingLayout() > 0 ? added->PendingLayout() : added->GetLayoutId(), 3);
    doc->SlideCommands()->m_lastLayout = 7;
    // The current slide is the one just added with layout 3, so the remembered layout applies.
    // Back on the title slide the fixed answer 3 takes over again.
    EXPECT_EQ(doc->SlideCommands()->NextLayout(), 7);
    command(IMP_commands_document_slides::kCmdFirst);
    EXPECT_EQ(doc->SlideCommands()->NextLayout(), 3) << "after a slide of layout 2";
    command(IMP_commands_document_slides::kCmdLast);
    // Slide indexes start at 0, so the last of two slides is 1.
    EXPECT_EQ(doc->GetSelection()->GetCurrentSlide()->GetIndex(), 1);
    EXPECT_EQ(update(frame, IMP_commands_document_slides::kCmdNewSlide).first, TRUE);
    doc->ShowMasters();
    EXPECT_EQ(update(frame, IMP_commands_document_slides::kCmdNewSlide).first, FALSE) << "not while masters are edited";
    doc->ShowSlides();
    // The grid twice restores it; the update follows.
    const int grid = CPGlobalSettings::Instance().displayGrid;
    command(IMP_commands_document::kCmdShowGrid);
    EXPECT_EQ(update(frame, IMP_commands_document::kCmdShowGrid).second, grid ? 0 : 1);
    // The default of -1 is a value the command does not store, so a missing entry cannot pass for
    // 0 or 1.
    EXPECT_EQ(int(app->GetProfileInt(u"View", u"DisplayGrid", -1)), grid ? 0 : 1) << "stored at once";
    command(IMP_commands_document::kCmdShowGrid);
    EXPECT_EQ(CPGlobalSettings::Instance().displayGrid, grid);
    EXPECT_EQ(int(app->GetProfileInt(u"View", u"DisplayGrid", -1)), grid);
    // The ribbon's grid id is the classic grid dialog, update included; a spacing below 3 keeps
    // the dialog open.
    IMP_commands_mainframe_ribbon* ribbon = frame->RibbonCommands();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(update(ribbon, 40325).first, TRUE);
    EXPECT_EQ(update(ribbon, 40399).first, FALSE) << "an id nobody handles";
    HeadlessAnswer refused, accepted;
    refused.name = accepted.name = u"Grid and Guides";
    refused.values = {{55154, u"2.5"}, {55152, u"1"}};
    accepted.values = {{55154, u"4"}};
    // Two answers for one command: 2.5 is below the least spacing of 3, so the dialog stays open
    // and takes the second answer with 4.
    HeadlessScriptSetForTesting({refused, accepted});
    EXPECT_TRUE(ribbon->OnCmdMsg(40325, CN_COMMAND, nullptr, nullptr));
    EXPECT_FLOAT_EQ(doc->Settings().gridStep, 4.0f);
    EXPECT_EQ(CPGlobalSettings::Instance().displayGrid, 1);
    // Put back directly, because the settings object lives on after this application.
    CPGlobalSettings::Instance().displayGrid = grid;

    // Page setup from the size list (entry 3: 1008 x 756), as one undoable step.
    HeadlessScriptSetForTesting({{u"Page Setup", IDOK, {{55007, u"3"}}}});
    // The new page is 14 by 10.5 inches at 72 points to the inch, against a width of 720 before.
    command(IMP_commands_document::kCmdPageSetup);
    EXPECT_EQ(doc->Settings().pageSetup.width, 1008);
    EXPECT_EQ(doc->Settings().pageSetup.height, 756);
    // A single Undo must bring the old page back, which shows that width and height were changed
    // in one step.
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(doc->Settings().pageSetup.width, 720);
    // Show setup: a range running backwards keeps the dialog open; the next answer is taken.
    HeadlessScriptSetForTesting({{u"Set Up Show", IDOK, {{55057, u"1"}, {55058, u"2"}, {55060, u"1"}}},
                                 {u"Set Up Show", IDOK, {{55058, u"1"}, {55060, u"2"}}}});
    // The first answer asks for slides 2 to 1 and is refused. The second asks for 1 to 2, which
    // fits the two slides the document has by now.
    command(IMP_commands_document::kCmdShowSetup);
    EXPECT_FALSE(doc->SlideShowSettings().IsAllSlides());
    EXPECT_EQ(doc->SlideShowSettings().firstSlide, 1);
    EXPECT_EQ(doc->SlideShowSettings().lastSlide, 2);
    // Summary information: the statistics follow the presentation before the sheet shows.
    command(IMP_commands_document::kCmdSummary);
    ASSERT_NE(doc->GetSummInfo(), nullptr);
    EXPECT_EQ(doc->GetSummInfo()->GetNumSlides(), DWORD(doc->Slides()->GetCount()));
    // The zoom box asks the active view; the status field is the view's.
    EXPECT_EQ(update(frame, IMP_commands_mainframe::kZoomBox).first, TRUE);
    EXPECT_EQ(update(frame, IMP_commands_mainframe::kStatusPosition).first, TRUE) << "the view's field";
    // The zoom dialog through the view: 66 % is a preset.
    HeadlessScriptSetForTesting({{u"Zoom", IDOK, {{55030, u"66"}}}});
    command(IMP_commands_slide_view::kCmdZoomDialog);
    auto* view = SlideViewOf(doc);
    ASSERT_NE(view, nullptr);
    // The dialog works in whole percent, so 66 becomes a factor of 0.66, and choosing a preset
    // ends the fitting state.
    EXPECT_NEAR(view->GetZoom(), 0.66f, 1e-3);
    EXPECT_FALSE(view->IsFit());
    Finish(*app);
}

// Goes through the notification helpers that the ribbon's controls use. A return of 1 means that a
// target took the request and 0 that none did; the same request goes to the selected objects or,
// during editing, to the text editor.
TEST_F(AppTest, RequestsFromTheFrameReachTheViewTheEditorAndTheSelectedObjects)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    auto* view = SlideViewOf(doc);
    ASSERT_NE(view, nullptr);
    CPSelection* selection = doc->GetSelection();
    CPSlide* slide = selection->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);

    // The zoom box's requests: a factor, fitting, and the query's answer.
    EXPECT_EQ(msoxie::NotifyZoom(frame, 2.0f), 1);
    // Factor and flag start with values other than the expected ones, so an answer that was not
    // written is noticed.
    float zoom = 0;
    bool fit = true;
    CString list;
    ASSERT_EQ(msoxie::QueryZoom(frame, zoom, fit, list), 1);
    EXPECT_FLOAT_EQ(zoom, 2.0f);
    EXPECT_FALSE(fit);
    EXPECT_FALSE(list.IsEmpty());
    // A negative factor is the request to fit the slide to the window.
    EXPECT_EQ(msoxie::NotifyZoom(frame, -1.0f), 1);
    ASSERT_EQ(msoxie::QueryZoom(frame, zoom, fit, list), 1);
    EXPECT_TRUE(fit);
    EXPECT_EQ(msoxie::QueryZoom(nullptr, zoom, fit, list), 0) << "no target, no answer";

    // Nothing selected: no text target answers, the selection query says none.
    selection->SelectObject(nullptr, 0);
    // Starts at 7, which is neither answer, so the 0 has to come from the query.
    BYTE has = 7;
    EXPECT_EQ(msoxie::QueryHasSelection(frame, has), 1);
    EXPECT_EQ(has, 0);
    CHARFORMAT2W bold{};
    bold.cbSize = sizeof bold;
    // The mask says which parts of the format count; with only the bold bit set, font, size and
    // colour of the runs must stay as they are.
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    EXPECT_EQ(msoxie::NotifyCharFormat(frame, bold), 0);

    // Two text boxes and a plain shape selected: the changes reach both texts, each request one
    // undo step; the shape without text leaves them.
    CPRectF a{50, 50, 300, 100}, b{50, 200, 300, 260}, c{400, 50, 500, 150};
    CPSlideObject* first = slide->NewObject(202, &a);
    CPSlideObject* second = slide->NewObject(202, &b);
    CPSlideObject* shape = slide->NewObject(1, &c);
    ASSERT_TRUE(first && second && shape);
    first->GetText()->ChangeText(u"hello world");
    second->GetText()->ChangeText(u"two\rlines");
    // The first object is selected with one code and the others with a second code that adds to
    // the selection, so three objects are selected at the end.
    selection->SelectObject(first, 0xF0000004);
    selection->SelectObject(second, 0xF0000001);
    selection->SelectObject(shape, 0xF0000001);
    ASSERT_EQ(selection->GetObjectCount(), 3);
    EXPECT_EQ(msoxie::QueryHasSelection(frame, has), 1);
    EXPECT_EQ(has, 1);
    // Creating the objects and their texts has filled the undo stack; emptied here, its count
    // afterwards is that of the request alone.
    doc->UndoStack().Clear();
    auto runsBold = [](CPSlideObject* o) {
        const auto& runs = o->GetText()->CharRuns();
        // Without the check for an empty list all_of would call a text without runs bold.
        return !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const CharRun& r) { return (r.format.style & kStyleBold) != 0; });
    };
    EXPECT_EQ(msoxie::NotifyCharFormat(frame, bold), 1);
    EXPECT_TRUE(runsBold(first));
    EXPECT_TRUE(runsBold(second));
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u) << "one step for both texts";
    ASSERT_TRUE(doc->Undo());
    EXPECT_FALSE(runsBold(first));
    EXPECT_FALSE(runsBold(second));
    // The selection is made anew so that the next request does not depend on what the undo left
    // selected.
    selection->SelectObject(first, 0xF0000004);
    selection->SelectObject(second, 0xF0000001);
    selection->SelectObject(shape, 0xF0000001);
    EXPECT_EQ(msoxie::NotifyCharFormat(frame, bold), 1);
    // Formatting must pass over the plain shape and not give it a text of its own.
    EXPECT_EQ(shape->GetText(), nullptr);
    CHARFORMAT2W asked{};
    asked.dwMask = 0x80000007;
    ASSERT_EQ(msoxie::QueryCharFormat(frame, asked), 1);
    EXPECT_TRUE(asked.dwEffects & CFE_BOLD);
    EXPECT_EQ(msoxie::NotifyTextCommand(frame, CPText::kUpperCase), 1);
    EXPECT_EQ(first->GetText()->GetString(), u"HELLO WORLD");
    // The paragraph break inside the text has to survive the change of case.
    EXPECT_EQ(second->GetText()->GetString(), u"TWO\rLINES");
    // The request carries a command number, and a number outside the case commands is turned down
    // without touching the texts.
    EXPECT_EQ(msoxie::NotifyTextCommand(frame, 42106), 0) << "not a case command";
    PARAFORMAT2 centre{};
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;
    EXPECT_EQ(msoxie::NotifyParaFormat(frame, centre), 1);
    PARAFORMAT2 para{};
    ASSERT_EQ(msoxie::QueryParaFormat(frame, para), 1);
    EXPECT_EQ(para.wAlignment, PFA_CENTER);
    // The returned mask names the fields that the query filled in, numbering and alignment, so a
    // caller knows what it may read.
    EXPECT_EQ(para.dwMask, DWORD(PFM_NUMBERING | PFM_ALIGNMENT));
    EXPECT_EQ(msoxie::NotifyVerticalAnchor(frame, 2), 1);
    LONG anchor = -1;
    ASSERT_EQ(msoxie::QueryVerticalAnchor(frame, anchor), 1);
    EXPECT_EQ(anchor, 2);
    EXPECT_EQ(second->GetVerticalAnchor(), 2);
    // Anchor 2 was taken just before, and 3 lies outside the accepted values, so the request must
    // report 0.
    EXPECT_EQ(msoxie::NotifyVerticalAnchor(frame, 3), 0);
    // Only the direction of the change is checked, since the width of a size step depends on the
    // size it starts from.
    const int sizeBefore = first->GetText()->CharRuns().front().format.size;
    EXPECT_EQ(msoxie::NotifyFontSizeStep(frame, true), 1);
    EXPECT_GT(first->GetText()->CharRuns().front().format.size, sizeBefore);
    // A format without mask takes the runs back to the style's.
    CHARFORMAT2W reset{};
    EXPECT_EQ(msoxie::NotifyCharFormat(frame, reset), 1);
    EXPECT_FALSE(runsBold(first));

    // While text is edited the editor takes them: its selection changes, and the object's text
    // follows when editing ends.
    selection->SelectObject(first, 0xF0000004);
    ASSERT_TRUE(view->BeginTextEdit(first));
    CPTextEdit* edit = view->TextEditor();
    ASSERT_NE(edit, nullptr);
    // From 0 to -1 is RichEdit's way of saying the whole text.
    CHARRANGE all{0, -1};
    LRESULT ignored = 0;
    // The editor has no window of its own to send to, so the message goes through its text
    // services.
    edit->Services()->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&all), &ignored);
    CHARFORMAT2W italic{};
    italic.dwMask = CFM_ITALIC;
    italic.dwEffects = CFE_ITALIC;
    // The object is still selected, but the open editor comes first; the query below must read the
    // editor's selection too.
    EXPECT_EQ(msoxie::NotifyCharFormat(frame, italic), 1);
    CHARFORMAT2W shown{};
    ASSERT_EQ(msoxie::QueryCharFormat(frame, shown), 1);
    EXPECT_TRUE(shown.dwEffects & CFE_ITALIC);
    // Ending the edit writes the editor's text back to the object, so the runs may be read only
    // after this call.
    view->EndTextEdit();
    const auto& runs = first->GetText()->CharRuns();
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs.front().format.style & kStyleItalic);

    // The galleries: a new slide of the chosen row's layout below, and the layout of the
    // selected slides.
    const int slides = doc->Slides()->GetCount();
    const int row = qvshow::layoutgrid::RowOfCode(12);
    // Row and layout code are turned into each other both ways first; if the tables disagreed, the
    // requests below would test the wrong layout.
    ASSERT_EQ(qvshow::layoutgrid::CodeOfRow(row), 12);
    EXPECT_EQ(msoxie::NotifyNewSlideItem(frame, qvshow::layoutgrid::ResourceOfRow(row)), 1);
    EXPECT_EQ(doc->Slides()->GetCount(), slides + 1);
    auto* added = dynamic_cast<CPNormalSlide*>(selection->GetCurrentSlide());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->PendingLayout() > 0 ? added->PendingLayout() : added->GetLayoutId(), 12);
    const int other = qvshow::layoutgrid::RowOfCode(3);
    // The layout is applied although the answer is 0, so here the slide itself has to be asked and
    // not the return value.
    EXPECT_EQ(msoxie::NotifySlideLayoutItem(frame, qvshow::layoutgrid::ResourceOfRow(other)), 0) << "applied, result left 0";
    EXPECT_EQ(added->PendingLayout() > 0 ? added->PendingLayout() : added->GetLayoutId(), 3);

    // An object active in place puts the frame's own bars aside; leaving brings them back.
    CPCntrItem::SetFrameUI(true);
    EXPECT_TRUE(frame->IsActiveOLEMode());
    CPCntrItem::SetFrameUI(false);
    EXPECT_FALSE(frame->IsActiveOLEMode());
    Finish(*app);
}

// Presses the text buttons as a user would, through the main frame's window messages, and asks for
// their state before and after. Several buttons read state that another button's update has
// fetched, so the order of the updates matters throughout.
TEST_F(AppTest, TextCommandsOfTheFrameFormatTheSelectedText)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSelection* selection = doc->GetSelection();
    CPSlide* slide = selection->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    // Sent as a window message, so a command runs through the frame's whole command handling and
    // not just its routing function.
    auto command = [&](UINT id) { frame->SendMessage(WM_COMMAND, id, 0); };
    auto update = [&](UINT id) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        return std::make_pair(ui.enabled, ui.checked);
    };

    // Nothing selected: no text answers, the buttons are off.
    selection->SelectObject(nullptr, 0);
    EXPECT_EQ(update(IMP_commands_text::kCmdBold).first, FALSE);
    EXPECT_EQ(update(IMP_commands_text::kCmdItalic).first, FALSE);
    EXPECT_EQ(update(IMP_commands_text::kCmdParaCenter).first, FALSE);
    EXPECT_EQ(update(IMP_commands_text::kCmdVerticalBottom).first, FALSE);

    CPRectF box{50, 50, 300, 100};
    CPSlideObject* text = slide->NewObject(202, &box);
    ASSERT_NE(text, nullptr);
    text->GetText()->ChangeText(u"hello world");
    selection->SelectObject(text, 0xF0000004);
    // True only when there are runs and each has the style, so a partly formatted text counts as
    // not formatted.
    auto allHave = [&](int style) {
        const auto& runs = text->GetText()->CharRuns();
        return !runs.empty() && std::all_of(runs.begin(), runs.end(), [&](const CharRun& r) { return (r.format.style & style) != 0; });
    };

    // Each toggle inverts what the last update found; the check follows.
    struct Toggle {
        UINT id;
        int style;
    };
    for (Toggle t : {Toggle{IMP_commands_text::kCmdBold, kStyleBold}, Toggle{IMP_commands_text::kCmdItalic, kStyleItalic},
                     Toggle{IMP_commands_text::kCmdUnderline, kStyleUnderline}}) {
        SCOPED_TRACE(t.id);
        // The bold button's update is the one that queries the text's format; the italic and
        // underline updates only read what it found. It therefore runs first here and again after
        // each change.
        EXPECT_EQ(update(IMP_commands_text::kCmdBold).first, TRUE); // the query
        EXPECT_EQ(update(t.id).second, 0);
        command(t.id);
        EXPECT_TRUE(allHave(t.style));
        update(IMP_commands_text::kCmdBold);
        EXPECT_EQ(update(t.id).second, 1);
        // The toggle goes by the state found in the last update, so without the refresh above this
        // press would set the style a second time.
        command(t.id);
        EXPECT_FALSE(allHave(t.style)) << "a second press takes it off";
    }
    // The query is renewed because the loop's last press came after the last update; a toggle from
    // old state could go the wrong way.
    update(IMP_commands_text::kCmdBold);
    command(IMP_commands_text::kCmdBold);
    ASSERT_TRUE(allHave(kStyleBold));
    // Bold was set directly on the runs just before, so its absence afterwards shows that they
    // went back to the style.
    command(IMP_commands_text::kCmdClearFormatting);
    EXPECT_FALSE(allHave(kStyleBold)) << "back to the style's formatting";

    const int size = text->GetText()->CharRuns().front().format.size;
    EXPECT_EQ(update(IMP_commands_text::kCmdSizePlus).first, TRUE);
    command(IMP_commands_text::kCmdSizePlus);
    const int grown = text->GetText()->CharRuns().front().format.size;
    EXPECT_GT(grown, size);
    // Compared with the grown size only: stepping up and down again need not meet the starting
    // size exactly.
    command(IMP_commands_text::kCmdSizeMinus);
    EXPECT_LT(text->GetText()->CharRuns().front().format.size, grown);
    command(CPText::kUpperCase);
    EXPECT_EQ(text->GetText()->GetString(), u"HELLO WORLD");

    // Alignment, with the checks from the paragraph query.
    EXPECT_EQ(update(IMP_commands_text::kCmdParaCenter), std::make_pair(BOOL(TRUE), 0));
    command(IMP_commands_text::kCmdParaCenter);
    EXPECT_EQ(update(IMP_commands_text::kCmdParaCenter), std::make_pair(BOOL(TRUE), 1));
    EXPECT_EQ(update(IMP_commands_text::kCmdParaLeft).second, 0);
    command(IMP_commands_text::kCmdParaRight);
    // As with bold above, the centre button's update does the paragraph query and the other
    // alignment buttons read its result.
    update(IMP_commands_text::kCmdParaCenter);
    EXPECT_EQ(update(IMP_commands_text::kCmdParaRight).second, 1);

    // The vertical anchor.
    command(IMP_commands_text::kCmdVerticalBottom);
    // The anchors are numbered: bottom is 2 and, further down, centre is 1.
    EXPECT_EQ(text->GetVerticalAnchor(), 2);
    EXPECT_EQ(update(IMP_commands_text::kCmdVerticalBottom), std::make_pair(BOOL(TRUE), 1));
    command(IMP_commands_text::kCmdVerticalCenter);
    EXPECT_EQ(text->GetVerticalAnchor(), 1);
    // The bottom button's update fetches the anchor for both buttons, so it comes before the
    // centre button is asked.
    update(IMP_commands_text::kCmdVerticalBottom);
    EXPECT_EQ(update(IMP_commands_text::kCmdVerticalCenter).second, 1);
    Finish(*app);
}

// Draws the view into a bitmap and reads single pixels. The grid counts from the slide's centre
// outwards, so dots must appear at equal distances on both sides.
TEST_F(AppTest, TheSlideViewDrawsGridDotsMirroredAboutTheCentre)
{
    auto app = Start({});
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    auto* view = SlideViewOf(doc);
    ASSERT_NE(view, nullptr);
    // The placeholders of the title slide are removed because their own drawing could cover the
    // pixels that are read.
    for (CPSlideObject* o : doc->Slides()->GetFirst()->ObjectsInZOrder())
        o->RemoveWithUndo();
    doc->Settings().gridStep = 36; // half an inch: slide points map to whole pixels at 1:1
    view->SetZoom(1.0f, false);
    CRect client;
    view->GetClientRect(&client);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, client.Width(), client.Height());
    // The bitmap the context came with is kept, as it has to be selected back before the new one
    // may be deleted.
    HGDIOBJ old = SelectObject(memory, bitmap);
    CDC dc;
    dc.Attach(memory);
    // Switched on just for the one drawing and off again straight after, because the setting is
    // shared by the process.
    CPGlobalSettings::Instance().displayGrid = 1;
    view->OnDraw(&dc);
    CPGlobalSettings::Instance().displayGrid = 0;
    const RECT slide = view->DeviceSlideRect();
    const float scale = float(slide.right - slide.left) / 720.0f;
    // Turns a position in slide points into a pixel of the bitmap: the slide's left or top edge
    // plus the scaled distance.
    auto at = [&](float x, float y) {
        return GetPixel(memory, int(float(slide.left) + x * scale), int(float(slide.top) + y * scale));
    };
    EXPECT_EQ(at(360, 270), RGB(0, 0, 0)) << "the centre";
    EXPECT_EQ(at(396, 270), RGB(0, 0, 0)) << "on the centre's row";
    EXPECT_EQ(at(324, 270), RGB(0, 0, 0)) << "mirrored";
    EXPECT_EQ(at(360, 306), RGB(0, 0, 0)) << "on the centre's column";
    // The point lies one step of 36 from the centre both across and down. Dots appear only along
    // every fifth row or column, so this crossing stays empty.
    EXPECT_NE(at(396, 306), RGB(0, 0, 0)) << "off the fifth lines";
    // 540 is 360 + 5 x 36, a fifth column, so a dot shows although the row is just one step down.
    // The mirror below is 360 - 5 x 36 = 180 with 270 - 36 = 234.
    EXPECT_EQ(at(540, 306), RGB(0, 0, 0)) << "the fifth line to the right";
    EXPECT_EQ(at(180, 234), RGB(0, 0, 0)) << "and its mirror";
    // Detached first, so that the CDC does not delete the context which is cleaned up by hand
    // below.
    dc.Detach();
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    Finish(*app);
}

// Collects what a shell command writes to standard output. Error output is not included unless the
// command redirects it, the exit status is not reported, and a command that cannot be started
// gives an empty string.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // fread returns 0 at the end of the output, and each block is added with its length, so
        // zero bytes in it are kept.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Sends the PDF dialog its answers twice: once for an encrypted file with an XPS beside it, once
// for a mail. Outside tools then read the files, so the check does not rest on the program's own
// code.
TEST_F(AppTest, PdfExportEncryptsAddsTheXpsAndMails)
{
    if (::access((std::string(qv_bin_dir) + "/libCDIntf450.so").c_str(), R_OK) != 0)
        GTEST_SKIP() << "the PDF driver library is not beside the test program";
    if (::access("/usr/bin/pdfinfo", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    auto app = Start({u"/Automation"});
    // Three slides with the middle one hidden, hence the two pages expected in the PDF.
    const std::u16string path = Deck("export.pptx", {u"Opening", u"Hidden", u"Closing"}, {1});
    CDocument* doc = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    POSITION views = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(views);
    ASSERT_NE(view, nullptr);
    const std::string pdf = m_config.file("talk.pdf");
    HeadlessScriptSetForTesting({{u"#32330", IDOK,
                                  {{XS_IDC_PDF_FILENAME, qvwin::FromUtf8(pdf)}, {XS_IDC_PDF_XPS, u"1"},
                                   {XS_IDC_PDF_ENCRYPT, u"1"}, {XS_IDC_PDF_OWNERPW, u"owner"}}}});
    const int jobs = CPSlideView::s_nJobsPrinted;
    view->SendMessage(WM_COMMAND, CPSlideView::kCmdExportPdf, 0);
    EXPECT_EQ(CPSlideView::s_nJobsPrinted, jobs + 1);
    // Error output is joined in, so that a PDF which cannot be read explains itself in the failure
    // message.
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "' 2>&1");
    // Compared with pdfinfo's exact spacing between label and value.
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("Encrypted:       yes"), std::string::npos) << info;
    EXPECT_EQ(::access(m_config.file("talk.xps").c_str(), R_OK), 0) << "the XPS beside the PDF";
    if (::access("/usr/bin/unzip", X_OK) == 0) {
        // An XPS file is a ZIP package, so unzip's own test is enough to show that it is whole.
        EXPECT_EQ(std::system(("/usr/bin/unzip -tq '" + m_config.file("talk.xps") + "' >/dev/null").c_str()), 0);
    }
    if (::access("/usr/bin/qpdf", X_OK) == 0) {
        EXPECT_NE(Output("/usr/bin/qpdf --show-encryption '" + pdf + "'").find("R = "), std::string::npos);
    }

    // For mail: one message with the PDF in the outbox.
    const std::string mailed = m_config.file("mailed.pdf");
    HeadlessScriptSetForTesting({{u"#32330", IDOK, {{XS_IDC_PDF_FILENAME, qvwin::FromUtf8(mailed)}}}});
    view->SendMessage(WM_COMMAND, CPSlideView::kCmdSendAsPdf, 0);
    int messages = 0;
    // The outbox lies below the data folder that SetUp redirected, so it can hold only this test's
    // messages.
    const std::filesystem::path outbox = m_config.file("data/orvanta/Outbox");
    if (std::filesystem::exists(outbox))
        for (const auto& entry : std::filesystem::directory_iterator(outbox))
            messages += entry.path().extension() == ".eml";
    EXPECT_EQ(messages, 1);
    // The PDF has to remain at the chosen place even though a copy goes out by mail.
    EXPECT_EQ(::access(mailed.c_str(), R_OK), 0);
    Finish(*app);
}

TEST_F(AppTest, FileOpenUsesTheFormatTableAndActivatesAnOpenPresentation)
{
    CString ext;
    // BuildFilter is static, so the filter can be checked before any application exists.
    const CString openFilter = CPApp::BuildFilter(true, ext);
    EXPECT_NE(openFilter.Find(u"|*.pptx|"), -1) << qvwin::ToUtf8(openFilter.GetString());
    // A file dialog's filter ends with two bars; right before them stands the pattern for all
    // files.
    EXPECT_EQ(openFilter.Right(6), CString(u"|*.*||"));
    // Every extension of a row is a pattern of its own, so "All presentations" lists a .pptx.
    for (const char16_t* row : {u"All presentations|*.ppt;*.pot;*.pps;*.pptx;*.ppsx;*.ppsm;*.potx;*.potm;*.pptm|",
                                u"|Presentation|*.ppt;*.pot|", u"|PowerPoint show|*.ppsx;*.ppsm|",
                                u"|PowerPoint template|*.potx;*.potm|"})
        EXPECT_NE(openFilter.Find(row), -1) << qvwin::ToUtf8(row) << " in " << qvwin::ToUtf8(openFilter.GetString());
    EXPECT_EQ(ext, CString(u"ppt"));
    CString saveExt;
    const CString saveFilter = CPApp::BuildFilter(false, saveExt);
    EXPECT_EQ(saveFilter.Find(u"*.potx"), -1) << "templates are not offered for saving";
    EXPECT_EQ(saveFilter.Find(u"*.pptm"), -1);
    EXPECT_NE(saveFilter.Find(u"Presentation|*.ppt;*.pot|"), -1) << qvwin::ToUtf8(saveFilter.GetString());
    EXPECT_EQ(saveExt, CString(u"ppt")) << "the first entry's first extension without the dot";

    auto app = Start({u"/Automation"});
    CQVDocFmtArr open, save;
    app->FillDocFmtArrOpen(open);
    app->FillDocFmtArrSave(save, 0);
    // The open list takes all seven rows of the format table, 0 to 6, and the save list the four
    // rows 1 to 4.
    EXPECT_EQ(open.GetSize(), 7);
    EXPECT_EQ(save.GetSize(), 4);
    const std::u16string path = Deck("chosen.pptx", {u"Chosen"});
    CString title;
    title.LoadString(61440);
    HeadlessAnswer answer;
    answer.name = title.IsEmpty() ? u"Open" : title.GetString(); // a dialog without a title says "Open"
    answer.values = {{1148, qvwin::FromLinuxPath(qvwin::ToUtf8(path))}}; // the name box, a full path
    // The same answer twice, one for each of the two open commands below.
    HeadlessScriptSetForTesting({answer, answer});
    app->OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr, nullptr);
    app->OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr, nullptr);
    int documents = 0;
    for (POSITION pos = app->GetPTemplate()->GetFirstDocPosition(); pos; ++documents)
        app->GetPTemplate()->GetNextDoc(pos);
    EXPECT_EQ(documents, 1) << "the second open activates the first";
    // The application's other commands are its own.
    HeadlessScriptSetForTesting({{u"Print Setup", IDOK, {}}});
    for (UINT id : {UINT(ID_FILE_PRINT_SETUP), 45039u, UINT(ID_HELP)})
        EXPECT_TRUE(app->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    // Clears what the three commands left unused before the application is closed.
    HeadlessScriptSetForTesting({});
    Finish(*app);
}

// Checks that Save As goes by the presentation's folder and name and not by the process's working
// directory, which SetUp has set to a different folder.
TEST_F(AppTest, SaveAsStartsInThePresentationsOwnFolderWithItsName)
{
    auto app = Start({u"/Automation"});
    const std::u16string path = Deck("own.pptx", {u"Own"});
    auto* doc = dynamic_cast<CPDoc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    CString title;
    title.LoadString(61441);
    // The process works in another folder; only a name is typed.
    HeadlessAnswer answer;
    answer.name = title.IsEmpty() ? u"Save As" : title.GetString();
    // Only a bare name goes into the name box, so the folder has to come from the dialog's own
    // starting place.
    answer.values = {{1148, u"Copy"}};
    HeadlessScriptSetForTesting({answer});
    // A null path makes DoSave ask for one, and TRUE lets the document take the new path, which
    // the second half of the test reads back.
    EXPECT_TRUE(doc->DoSave(nullptr, TRUE));
    const std::filesystem::path beside = std::filesystem::path(m_config.file("own.pptx")).parent_path();
    bool found = false;
    // Compared without extension, since the dialog adds that from the chosen format.
    for (const auto& entry : std::filesystem::directory_iterator(beside))
        found = found || entry.path().stem() == "Copy";
    EXPECT_TRUE(found) << "the copy is saved beside the presentation";
    for (const auto& entry : std::filesystem::directory_iterator(m_config.file("work")))
        EXPECT_NE(entry.path().stem(), "Copy") << "not in the process's folder";
    // Nothing typed: the name offered is the presentation's own.
    const CString saved = doc->GetPathName();
    // The first copy is removed so that the second save does not meet an existing file.
    std::filesystem::remove(qvwin::ToLinuxPath(saved.GetString()));
    HeadlessScriptSetForTesting({{answer.name, IDOK, {}}});
    EXPECT_TRUE(doc->DoSave(nullptr, TRUE));
    EXPECT_EQ(doc->GetPathName(), saved);
    HeadlessScriptSetForTesting({});
    Finish(*app);
}

// Moves from a slide that fits, through an object that sticks out to the left, to one that sticks
// out below, and checks the range, the steps and the wheel for each direction.
TEST_F(AppTest, TheSlideViewScrollsOnlyWhereTheContentLeavesTheWindow)
{
    auto app = Start({});
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    auto* view = SlideViewOf(doc);
    ASSERT_NE(view, nullptr);
    view->SetZoom(0, true);
    view->UpdateScrollBars();
    EXPECT_EQ(view->ScrollRange().left, 0) << "a fitted slide needs no bar";
    EXPECT_EQ(view->ScrollRange().right, 0);
    // An object far left of the slide: the range starts 20 pixels beyond it.
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    CPRectF box{-400, 100, -300, 200};
    CPSlideObject* far = slide->NewObject(1, &box);
    ASSERT_NE(far, nullptr);
    view->UpdateScrollBars();
    const RECT range = view->ScrollRange();
    // The object starts 400 points left of the slide, so the range must reach well beyond the
    // margin of 20 pixels alone, while the right side stays at 0.
    EXPECT_LT(range.left, -20);
    EXPECT_EQ(range.right, 0);
    EXPECT_EQ(range.top, 0) << "nothing leaves vertically";
    EXPECT_EQ(range.bottom, 0);
    // Line steps of 10 pixels within the range.
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    // The first position on the horizontal bar; the range's left end is negative here.
    EXPECT_EQ(view->ScrollPosition().x, range.left);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(view->ScrollPosition().x, range.left + 10);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    // One line of 10 and one page of 100 add up to 110, but the position may not pass the right
    // end at 0.
    EXPECT_EQ(view->ScrollPosition().x, std::min<LONG>(range.left + 110, 0));
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(view->ScrollPosition().x, 0);
    // A wheel notch: one line step of 10 pixels with 3 lines, one page step with page scrolling.
    auto* tall = slide->NewObject(1, &(box = CPRectF{100, 600, 200, 1400}));
    ASSERT_NE(tall, nullptr);
    view->UpdateScrollBars();
    // The wheel steps below add up to 110 pixels; a range above 150 makes sure that the end does
    // not cut them short.
    ASSERT_GT(view->ScrollRange().bottom - view->ScrollRange().top, 150);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    const LONG top = view->ScrollPosition().y;
    // The first number stands for the system's setting of lines per notch, where -1 means a whole
    // page; the second is the distance expected for one notch.
    for (const auto& [lines, step] : {std::pair{3, 10}, std::pair{-1, 100}}) {
        CPSlideView::s_wheelLinesForTesting = lines;
        const LONG before = view->ScrollPosition().y;
        // No key is held, so the wheel scrolls where with Ctrl it would zoom; a negative distance
        // moves down.
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
        EXPECT_EQ(view->ScrollPosition().y - before, step) << lines;
    }
    // The override is static and would otherwise change the wheel in later tests.
    CPSlideView::s_wheelLinesForTesting = 0;
    EXPECT_EQ(view->ScrollPosition().y, top + 110);
    // Arrow keys nudge the selected objects by 5 points.
    doc->GetSelection()->SelectOnlyObject(far);
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    CPRectF moved;
    ASSERT_TRUE(far->GetBoundingRect(moved));
    // One key press moves the left edge from -400 to -395, whatever the zoom.
    EXPECT_NEAR(moved.left, -395, 0.01);
    Finish(*app);
}

// Builds a printer choice by hand, prints to it and expects no print job but a posted export
// command.
TEST_F(AppTest, ThePdfDriverChosenAsAPrinterStartsTheExport)
{
    auto app = Start({u"/Automation"});
    const std::u16string path = Deck("driver.pptx", {u"One"});
    CDocument* doc = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    POSITION views = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(views);
    ASSERT_NE(view, nullptr);
    // The program's printer is the PDF driver by name, without the driver's library loaded.
    const std::u16string names[] = {u"winspool", u"Morvo Driver", u"PDF:"};
    // Counts each name with its terminator: 9 + 13 + 5 = 27 characters follow the structure.
    size_t chars = 0;
    for (const auto& n : names)
        chars += n.size() + 1;
    // Zeroed memory supplies the terminators, so the copying below writes only the letters. The
    // block must be movable, as the printer settings are passed on as a global handle.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + chars * sizeof(char16_t));
    auto* devnames = static_cast<DEVNAMES*>(GlobalLock(handle));
    auto* text = reinterpret_cast<char16_t*>(devnames);
    // The offsets in DEVNAMES count characters from the start of the structure, not bytes. Four
    // WORDs take up four characters, so the names begin at 4, 13 and 26.
    WORD at = WORD(sizeof(DEVNAMES) / sizeof(char16_t));
    WORD* offsets[] = {&devnames->wDriverOffset, &devnames->wDeviceOffset, &devnames->wOutputOffset};
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = at;
        std::copy(names[i].begin(), names[i].end(), text + at);
        at = WORD(at + names[i].size() + 1);
    }
    GlobalUnlock(handle);
    // The handle now belongs to the application, so the test does not free it.
    app->SelectPrinter(handle, nullptr, TRUE);
    HeadlessScriptSetForTesting({{u"Print", IDOK, {}}});
    const int jobs = CPSlideView::s_nJobsPrinted;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(CPSlideView::s_nJobsPrinted, jobs) << "nothing printed";
    MSG msg{};
    // The command was posted, not sent, so it still waits in the queue. Taking it out here also
    // keeps the export from running while the application is closed.
    EXPECT_TRUE(::PeekMessageW(&msg, view->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CPSlideView::kCmdExportPdf) << "the export is posted instead";
    Finish(*app);
}

// Needs no application, since the lookup is static. The rows show that case does not matter, that
// several extensions share an index, and that only the last part of a path counts: "dir.pptx/file"
// has no extension and gives 0.
TEST(AppFormats, DocFormatIndexes)
{
    const struct {
        const char16_t* path;
        int index;
    } cases[] = {{u"a.ppt", 1}, {u"A.POT", 1}, {u"x/y.pps", 2}, {u"deck.pptx", 3}, {u"s.ppsm", 4},
                 {u"t.potx", 5}, {u"m.pptm", 6},   {u"n.doc", 0},   {u"dir.pptx/file", 0}, {u"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CPApp::GetDocFormatIndex(c.path), c.index) << qvwin::ToUtf8(c.path);
}

} // namespace

#include "apps/qvshow/ui/NotesView.h"
#include "apps/qvshow/ui/SlideSorterView.h"
#include "apps/qvshow/ui/TabbedView.h"
#include "support/qvtool/images/ImageManager.h"
#include "platform/user/Clipboard.h"

// Follows commands from the main frame into the child frame: the view commands must switch tab,
// slide collection and pane arrangement together, and an edit command must go to the side pane
// that has the focus.
TEST_F(AppTest, ChildFrameCommandsSwitchTabsAndReachTheFocusedSideViewFirst)
{
    auto app = Start({});
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    POSITION views = doc->GetFirstViewPosition();
    CView* first = views ? doc->GetNextView(views) : nullptr;
    auto* child = first ? dynamic_cast<CChildFrame*>(first->GetParentFrame()) : nullptr;
    ASSERT_NE(child, nullptr);
    CPTabbedView* tabbed = child->TabbedView();
    ASSERT_NE(tabbed, nullptr);
    for (UINT icon : {40201u, 40202u, 40203u, 40253u})
        EXPECT_NE(tabbed->Tabs().GetImageManager()->GetImage(icon, 16), nullptr) << icon;
    // Normal, master and sorter select their tabs from the main frame; the updates check them.
    const struct {
        UINT command;
        int tab;
    } modes[] = {{40253, CPTabbedView::kSorter}, {40203, CPTabbedView::kMaster}, {40201, CPTabbedView::kNormal}};
    for (const auto& m : modes) {
        main->SendMessage(WM_COMMAND, m.command, 0);
        EXPECT_EQ(tabbed->GetSelectedTab(), m.tab) << m.command;
        // Only the master tab turns the document to its masters; the sorter and the normal view
        // both work on the slides.
        EXPECT_EQ(doc->CurrentCollection(), m.tab == CPTabbedView::kMaster ? doc->Masters() : doc->Slides()) << m.command;
        EXPECT_EQ(child->GetViewMode(), m.tab) << "the panes' arrangement follows the tab";
        // After each switch all three buttons are asked, so exactly the chosen one may be checked
        // and the former one must have lost its mark.
        for (const auto& other : modes) {
            RecordingCmdUI ui;
            ui.m_nID = other.command;
            ui.DoUpdate(main, TRUE);
            EXPECT_EQ(ui.enabled, TRUE) << other.command;
            EXPECT_EQ(ui.checked, other.command == m.command ? 1 : 0) << m.command << " " << other.command;
        }
    }
    for (UINT id : {42092u, 42083u}) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(main, TRUE);
        EXPECT_EQ(ui.enabled, TRUE) << id;
    }

    // The panes shown at the start hold their views; a pane shown later gets its own.
    CXTPDockingPane* sorterPane = child->GetPaneManager()->FindPane(CChildFrame::kPaneSorter);
    ASSERT_NE(sorterPane, nullptr);
    ASSERT_FALSE(sorterPane->IsClosed());
    auto* sorter = dynamic_cast<CPSlideSorterView*>(sorterPane->GetChild());
    ASSERT_NE(sorter, nullptr);
    EXPECT_TRUE(sorter->IsPaneMode());
    EXPECT_EQ(sorter->GetDlgCtrlID(), 18071);

    // Paste with the focus in the notes pane goes to the notes, not to the slide.
    if (child->GetPaneManager()->IsPaneClosed(CChildFrame::kPaneNotes))
        child->SendMessage(WM_COMMAND, CChildFrame::kCmdPaneNotes, 0);
    CXTPDockingPane* pane = child->GetPaneManager()->FindPane(CChildFrame::kPaneNotes);
    auto* notes = pane ? dynamic_cast<CPNotesView*>(pane->GetChild()) : nullptr;
    ASSERT_NE(notes, nullptr);
    const std::u16string words = u"Said on the slide";
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // One character more than the text for the terminator that CF_UNICODETEXT needs. The clipboard
    // takes over the block with SetClipboardData, which wants movable memory, so there is no
    // GlobalFree here.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (words.size() + 1) * sizeof(char16_t));
    std::memcpy(::GlobalLock(block), words.c_str(), (words.size() + 1) * sizeof(char16_t));
    ::GlobalUnlock(block);
    ::SetClipboardData(CF_UNICODETEXT, block);
    ::CloseClipboard();
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    // Counted before the paste, as a paste that went to the slide would add an object there.
    const int objects = slide->ObjectCount();
    // The focus decides who gets the command, so it has to be in the notes before the message is
    // sent to the main frame.
    notes->Edit().SetFocus();
    main->SendMessage(WM_COMMAND, 57637, 0);
    CString text;
    notes->Edit().GetWindowText(text);
    // The words may stand anywhere in the notes, so other text in the pane does not disturb the
    // check.
    EXPECT_GE(text.Find(words.c_str()), 0);
    EXPECT_EQ(slide->ObjectCount(), objects);
    Finish(*app);
}
