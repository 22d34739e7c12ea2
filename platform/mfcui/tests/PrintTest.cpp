#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Run(const std::string& cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

bool HavePoppler() { return fs::exists("/usr/bin/pdftotext") && fs::exists("/usr/bin/pdfinfo"); }

int PdfPages(const std::string& path)
{
    std::string info = Run("/usr/bin/pdfinfo '" + path + "' 2>/dev/null");
    auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfText(const std::string& path) { return Run("/usr/bin/pdftotext -layout '" + path + "' - 2>/dev/null"); }

// Works in a fresh folder (the PDF printer writes next to the current folder) with its own
// configuration store and application.
class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = fs::current_path();
        fs::current_path(m_dir.path());
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // Leave no message behind (closing a main frame posts WM_QUIT).
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                ::DispatchMessageW(&msg);
        fs::current_path(m_old);
    }
    TempConfigDir m_dir;
    fs::path m_old;
};

std::vector<std::string> g_hooks;

class CPagesDoc : public CDocument {
    DECLARE_DYNCREATE(CPagesDoc)
public:
    std::vector<std::u16string> m_lines;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override
    {
        std::ifstream in{fs::path(std::u16string(lpszPathName))};
        if (!in)
            return FALSE;
        std::string line;
        while (std::getline(in, line))
            m_lines.emplace_back(line.begin(), line.end());
        // A file this document refuses saying why, as a reader does an encrypted one.
        if (!m_lines.empty() && m_lines[0] == u"locked") {
            AfxMessageBox(u"The file is password-protected.", MB_OK | MB_ICONWARNING);
            return FALSE;
        }
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CPagesDoc, CDocument)

// Prints one page per line of its document (three when it has none), "Page n" on each.
class CPagesView : public CView {
public:
    UINT m_pages = 3;
    BOOL m_prepare = TRUE;
    std::u16string Line(UINT page) const
    {
        auto* doc = static_cast<CPagesDoc*>(GetDocument());
        if (doc != nullptr && page <= doc->m_lines.size())
            return doc->m_lines[page - 1];
        return u"Page " + std::u16string(1, char16_t(u'0' + page));
    }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        g_hooks.push_back("prepare");
        auto* doc = static_cast<CPagesDoc*>(GetDocument());
        pInfo->SetMaxPage(doc && !doc->m_lines.empty() ? UINT(doc->m_lines.size()) : m_pages);
        return m_prepare && DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override
    {
        g_hooks.push_back(pDC->IsPrinting() ? "begin printing" : "begin");
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        CView::OnPrepareDC(pDC, pInfo);
        if (pInfo != nullptr)
            g_hooks.push_back("dc " + std::to_string(pInfo->m_nCurPage));
        pDC->SetMapMode(MM_LOENGLISH);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        g_hooks.push_back("print " + std::to_string(pInfo->m_nCurPage));
        EXPECT_EQ(pInfo->m_rectDraw, CRect(0, 0, 850, -1100)); // a letter page in 0.01 inch
        CView::OnPrint(pDC, pInfo);
        CFont font;
        font.CreatePointFont(240, u"Arial", pDC);
        CFont* old = pDC->SelectObject(&font);
        std::u16string text = Line(pInfo->m_nCurPage);
        pDC->TextOut(100, -100, text.c_str(), int(text.size()));
        pDC->SelectObject(old);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { g_hooks.push_back("end"); }
};

class CPagesTemplate : public CDocTemplate {
public:
    std::vector<std::unique_ptr<CPagesView>>* views = nullptr;
    CPagesTemplate() : CDocTemplate(0, RUNTIME_CLASS(CPagesDoc), nullptr, nullptr) {}
    CDocument* OpenDocumentFile(LPCTSTR path, BOOL = TRUE) override
    {
        CDocument* doc = CreateNewDocument();
        if (doc == nullptr)
            return nullptr;
        if (path != nullptr && !doc->OnOpenDocument(path)) {
            delete doc;
            return nullptr;
        }
        if (path != nullptr)
            doc->SetPathName(path, FALSE);
        auto view = std::make_unique<CPagesView>();
        if (!view->CreateEx(0, AfxRegisterWndClass(0), u"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr))
            return nullptr;
        doc->AddView(view.get());
        views->push_back(std::move(view));
        return doc;
    }
};

// A view with a document titled "report" and no frame.
struct PrintSetup {
    CWinApp app{u"QvPrintTest"};
    CPagesDoc* doc = new CPagesDoc;
    CPagesView view;
    PrintSetup()
    {
        doc->m_bAutoDelete = FALSE;
        doc->SetTitle(u"report");
        EXPECT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), u"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        doc->AddView(&view);
        g_hooks.clear();
    }
    ~PrintSetup()
    {
        doc->RemoveView(&view);
        view.DestroyWindow();
        delete doc;
    }
    void Print(UINT id) { view.SendMessage(WM_COMMAND, id, 0); }
};

TEST_F(PrintFixture, DirectPrintWritesEveryPageInHookOrder)
{
    PrintSetup s;
    s.Print(ID_FILE_PRINT_DIRECT);
    std::vector<std::string> expected = {"prepare", "begin printing", "dc 1", "dc 1", "print 1", "dc 2", "dc 2",
                                         "print 2", "dc 3", "dc 3", "print 3", "end"};
    EXPECT_EQ(g_hooks, expected);
    ASSERT_TRUE(fs::exists("report.pdf"));
    EXPECT_FALSE(fs::exists("report.pdf.part"));
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    EXPECT_EQ(PdfPages("report.pdf"), 3);
    std::string text = PdfText("report.pdf");
    auto p1 = text.find("Page 1"), p2 = text.find("Page 2"), p3 = text.find("Page 3");
    ASSERT_NE(p1, std::string::npos) << text;
    ASSERT_NE(p2, std::string::npos) << text;
    ASSERT_NE(p3, std::string::npos) << text;
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
}

TEST_F(PrintFixture, UnknownPageCountPrintsOnePage)
{
    PrintSetup s;
    s.view.m_pages = 0xFFFF;
    s.Print(ID_FILE_PRINT_DIRECT);
    std::vector<std::string> expected = {"prepare", "begin printing", "dc 1", "dc 1", "print 1", "dc 2", "end"};
    EXPECT_EQ(g_hooks, expected);
    if (HavePoppler()) {
        EXPECT_EQ(PdfPages("report.pdf"), 1);
    }
}

// Page counts past the dialog's 16-bit fields are kept whole: a range up to the dialog's last
// page runs to the document's, past page 65,535.
TEST_F(PrintFixture, PageCountsPast65535AreKeptWhole)
{
    CPrintInfo info;
    info.SetMaxPage(70000);
    EXPECT_EQ(info.GetMaxPage(), 70000u);
    EXPECT_EQ(info.m_pPD->m_pd.nMaxPage, 0xFFFF);
    info.m_pPD->m_pd.nToPage = 0xFFFF;
    EXPECT_EQ(info.GetToPage(), 70000u);
    info.m_pPD->m_pd.nToPage = 100;
    EXPECT_EQ(info.GetToPage(), 100u);

    PrintSetup s;
    s.view.m_pages = 65540;
    std::string out = (fs::current_path() / "tail.pdf").string();
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_FROMPAGE, u"65530"}, {QV_PD_TOPAGE, u"65535"}, {QV_PD_TOFILE, u"1"}}},
                                 {u"Print to File", IDOK, {{0x480, std::u16string(out.begin(), out.end())}}}});
    s.Print(ID_FILE_PRINT);
    std::vector<std::string> printed;
    for (const std::string& hook : g_hooks)
        if (hook.rfind("print ", 0) == 0)
            printed.push_back(hook);
    ASSERT_EQ(printed.size(), 11u);
    EXPECT_EQ(printed.front(), "print 65530");
    EXPECT_EQ(printed.back(), "print 65540");
    if (HavePoppler()) {
        EXPECT_EQ(PdfPages(out), 11);
    }
}

TEST_F(PrintFixture, DialogChoosesRangeAndFile)
{
    PrintSetup s;
    std::string out = (fs::current_path() / "chosen.pdf").string();
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_FROMPAGE, u"2"}, {QV_PD_TOPAGE, u"3"}, {QV_PD_TOFILE, u"1"}}},
                                 {u"Print to File", IDOK, {{0x480, std::u16string(out.begin(), out.end())}}}});
    s.Print(ID_FILE_PRINT);
    std::vector<std::string> expected = {"prepare", "begin printing", "dc 2", "dc 2", "print 2",
                                         "dc 3", "dc 3", "print 3", "end"};
    EXPECT_EQ(g_hooks, expected);
    EXPECT_FALSE(fs::exists("report.pdf"));
    ASSERT_TRUE(fs::exists(out));
    if (HavePoppler()) {
        EXPECT_EQ(PdfPages(out), 2);
        EXPECT_EQ(PdfText(out).find("Page 1"), std::string::npos);
    }
}

TEST_F(PrintFixture, CancelledOrRefusedPrintingWritesNothing)
{
    struct Case {
        const char* name;
        std::vector<HeadlessAnswer> script;
        BOOL prepare;
        std::vector<std::string> hooks;
    } cases[] = {
        {"dialog cancelled", {{u"Print", IDCANCEL, {}}}, TRUE, {"prepare"}},
        {"file dialog cancelled", {{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDCANCEL, {}}}, TRUE,
         {"prepare"}},
        {"view refuses", {}, FALSE, {"prepare"}},
    };
    for (const Case& c : cases) {
        PrintSetup s;
        s.view.m_prepare = c.prepare;
        HeadlessScriptSetForTesting(c.script);
        s.Print(ID_FILE_PRINT);
        EXPECT_EQ(g_hooks, c.hooks) << c.name;
        EXPECT_TRUE(fs::is_empty(fs::current_path())) << c.name;
    }
}

TEST_F(PrintFixture, FailedPrinterLeavesNoFileAndSaysSo)
{
    fs::create_directory("taken");
    struct Case {
        const char* name;
        std::string out;
        std::vector<std::string> hooks;
    } cases[] = {
        {"cannot start", (fs::current_path() / "missing" / "out.pdf").string(), {"prepare", "begin printing", "end"}},
        {"cannot finish", (fs::current_path() / "taken").string(),
         {"prepare", "begin printing", "dc 1", "dc 1", "print 1", "dc 2", "dc 2", "print 2", "dc 3", "dc 3", "print 3",
          "end"}},
    };
    for (const Case& c : cases) {
        PrintSetup s;
        HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}},
                                     {u"Print to File", IDOK, {{0x480, std::u16string(c.out.begin(), c.out.end())}}}});
        HeadlessLogTakeForTesting();
        s.Print(ID_FILE_PRINT);
        EXPECT_EQ(g_hooks, c.hooks) << c.name;
        std::vector<fs::path> left;
        for (const auto& e : fs::recursive_directory_iterator(fs::current_path()))
            left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<fs::path>{"taken"}) << c.name;
        bool reported = false;
        for (const auto& line : HeadlessLogTakeForTesting())
            reported |= line.find(u"Could not start print job.") != std::u16string::npos;
        EXPECT_TRUE(reported) << c.name;
    }
}

TEST_F(PrintFixture, CommandLinePrintOpensPrintsAndCloses)
{
    {
        std::ofstream f("letter.txt");
        f << "Dear reader\nSecond sheet\n";
    }
    std::vector<std::unique_ptr<CPagesView>> views;
    CWinApp app(u"QvPrintTest");
    auto* tmpl = new CPagesTemplate;
    tmpl->views = &views;
    app.AddDocTemplate(tmpl);
    for (const char16_t* flag : {u"/p", u"/pt"}) {
        fs::remove("letter.txt.pdf");
        g_hooks.clear();
        std::vector<std::u16string> args = {flag, u"letter.txt"};
        if (std::u16string(flag) == u"/pt")
            args.insert(args.end(), {QV_PRINTER_DEVICE, QV_PRINTER_DRIVER, QV_PRINTER_PORT});
        qvmfc::SetCommandLineArgs(args);
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_FALSE(app.ProcessShellCommand(info)) << "the program ends after printing";
        std::vector<std::string> expected = {"prepare", "begin printing", "dc 1", "dc 1", "print 1",
                                             "dc 2", "dc 2", "print 2", "end"};
        EXPECT_EQ(g_hooks, expected);
        ASSERT_TRUE(fs::exists("letter.txt.pdf"));
        POSITION pos = tmpl->GetFirstDocPosition();
        EXPECT_EQ(pos, nullptr) << "the document is closed";
        if (HavePoppler()) {
            EXPECT_EQ(PdfPages("letter.txt.pdf"), 2);
            std::string text = PdfText("letter.txt.pdf");
            EXPECT_NE(text.find("Dear reader"), std::string::npos) << text;
            EXPECT_NE(text.find("Second sheet"), std::string::npos) << text;
        }
    }
    {
        std::ofstream f("damaged.txt");
        f << "locked\n";
    }
    // The one message: the file's state where the open said nothing, and where the open said
    // why, what it said (no guess at the file's kind, and no second line of its own).
    struct Case {
        const char16_t* file;
        const char16_t* said;
    } cases[] = {
        {u"absent.txt", u"\"absent.txt\" was not printed: it could not be opened: there is no such file."},
        {u"damaged.txt", u"\"damaged.txt\" was not printed: The file is password-protected."},
    };
    for (const Case& c : cases) {
        qvmfc::SetCommandLineArgs({u"/p", c.file});
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        HeadlessLogTakeForTesting();
        EXPECT_FALSE(app.ProcessShellCommand(info));
        const std::vector<std::u16string> log = HeadlessLogTakeForTesting();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.said);
        EXPECT_FALSE(fs::exists(std::u16string(c.file) + u".pdf"));
    }
    qvmfc::SetCommandLineArgs({});
}

TEST_F(PrintFixture, ApplicationKeepsOnePrinterSelection)
{
    CWinApp app(u"QvPrintTest");
    PRINTDLG pd{};
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
    EXPECT_EQ(pd.hDevNames, app.m_hDevNames);
    CPrintDialog dlg(FALSE);
    dlg.m_pd.hDevNames = app.m_hDevNames;
    dlg.m_pd.hDevMode = app.m_hDevMode;
    EXPECT_EQ(dlg.GetDeviceName(), CString(QV_PRINTER_DEVICE));
    EXPECT_EQ(dlg.GetDriverName(), CString(QV_PRINTER_DRIVER));
    EXPECT_EQ(dlg.GetPortName(), CString(QV_PRINTER_PORT));
    DEVMODEW* dm = dlg.GetDevMode();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(dlg.m_pd.hDevMode);
    CDC dc;
    ASSERT_TRUE(app.CreatePrinterDC(dc));
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)); // landscape
    dc.DeleteDC();

    HeadlessScriptSetForTesting({{u"Print Setup", IDOK, {}}});
    app.OnFilePrintSetup();
    EXPECT_NE(app.m_hDevNames, nullptr);
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
}

// A document of text lines kept as one archived string; its view prints a page per line.
class CLinesDoc : public CPagesDoc {
    DECLARE_DYNCREATE(CLinesDoc)
public:
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override { return CDocument::OnOpenDocument(lpszPathName); }
    void Serialize(CArchive& ar) override
    {
        CString text;
        if (ar.IsStoring())
            return;
        ar >> text;
        std::u16string all(text.GetString());
        size_t start = 0;
        for (size_t nl; (nl = all.find(u'\n', start)) != std::u16string::npos; start = nl + 1)
            m_lines.push_back(all.substr(start, nl - start));
        if (start < all.size())
            m_lines.push_back(all.substr(start));
    }
};
IMPLEMENT_DYNCREATE(CLinesDoc, CPagesDoc)

class CLinesView : public CPagesView {
    DECLARE_DYNCREATE(CLinesView)
};
IMPLEMENT_DYNCREATE(CLinesView, CView)

class CLinesChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CLinesChild)
};
IMPLEMENT_DYNCREATE(CLinesChild, CMDIChildWnd)

TEST_F(PrintFixture, MdiProgramPrintsTheCommandLineFileAndCloses)
{
    {
        CFile file(u"memo.qvd", CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << CString(u"First line\nSecond line\nThird line");
    }
    CWinApp app(u"QvPrintTest");
    auto* tmpl = new CMultiDocTemplate(301, RUNTIME_CLASS(CLinesDoc), RUNTIME_CLASS(CLinesChild),
                                       RUNTIME_CLASS(CLinesView));
    app.AddDocTemplate(tmpl);
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(main->LoadFrame(300));
    app.m_pMainWnd = main;
    g_hooks.clear();

    qvmfc::SetCommandLineArgs({u"/p", u"memo.qvd"});
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    qvmfc::SetCommandLineArgs({});
    EXPECT_FALSE(app.ProcessShellCommand(info));
    EXPECT_EQ(g_hooks.front(), "prepare");
    EXPECT_EQ(g_hooks.back(), "end");
    EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr) << "the document closed with its frame";
    EXPECT_EQ(::GetWindow(static_cast<CMDIFrameWnd*>(main)->m_hWndMDIClient, GW_CHILD), nullptr);
    ASSERT_TRUE(fs::exists("memo.qvd.pdf"));
    if (HavePoppler()) {
        EXPECT_EQ(PdfPages("memo.qvd.pdf"), 3);
        std::string text = PdfText("memo.qvd.pdf");
        EXPECT_NE(text.find("Third line"), std::string::npos) << text;
    }
    main->DestroyWindow();
}

} // namespace
