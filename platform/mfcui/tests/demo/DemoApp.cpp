// A small MDI program on the MFC classes, run by the end-to-end test. It opens the document
// named on its command line, stamps it through a command the view handles (with a modal
// dialog), counts its lines through a command only the document handles, saves a picture of
// its view, and closes; with /p it prints the document instead. Every step appends a line to
// the file named by QV_DEMO_LOG; QV_DEMO_SCRIPT names the headless answers, one a line:
// <name>|<button>[|<control id>=<value>...]; QV_DEMO_PNG is where the view's picture goes.

#include "platform/mfc/Archive.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Utf.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_DEMOTYPE = 129;
constexpr UINT IDD_STAMP = 200;
constexpr UINT IDC_STAMP_TEXT = 1000;
constexpr UINT ID_DEMO_STAMP = 32771;
constexpr UINT ID_DEMO_COUNT = 32772;
constexpr UINT WM_DEMO_STEP = WM_APP + 1;

void Log(const std::string& line)
{
    // The file is opened and closed for each line, so what was logged before a crash is already
    // written. With QV_DEMO_LOG unset, nothing is logged.
    if (const char* path = std::getenv("QV_DEMO_LOG")) {
        std::ofstream out(path, std::ios::app);
        out << line << '\n';
    }
}

std::string Utf8(const CString& s) { return qvwin::ToUtf8(s.GetString()); }

// Reads the headless answers; a line that does not parse is logged and skipped.
void LoadScript()
{
    const char* path = std::getenv("QV_DEMO_SCRIPT");
    if (path == nullptr)
        return;
    std::ifstream in(path);
    std::vector<HeadlessAnswer> answers;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        // For example, "Stamp|1|1000=hello" splits into the name Stamp, button 1, which is IDOK,
        // and the text hello for control 1000.
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '|');)
            fields.push_back(f);
        if (fields.size() < 2) {
            Log("script line skipped: " + line);
            continue;
        }
        HeadlessAnswer a;
        a.name = qvwin::FromUtf8(fields[0]);
        a.button = std::atoi(fields[1].c_str());
        for (size_t i = 2; i < fields.size(); ++i) {
            // Only the first equals sign divides, so 1000=a=b sets a=b. A field without one is
            // dropped, and the rest of the answer is kept.
            const size_t eq = fields[i].find('=');
            if (eq != std::string::npos)
                a.values.emplace_back(std::atoi(fields[i].substr(0, eq).c_str()),
                                      qvwin::FromUtf8(fields[i].substr(eq + 1)));
        }
        answers.push_back(std::move(a));
    }
    HeadlessScriptSetForTesting(std::move(answers));
}

class CDemoDoc : public CDocument {
    DECLARE_DYNCREATE(CDemoDoc)
public:
    // UTF-8 text without line ends; Serialize adds them on saving and strips them on loading.
    std::vector<std::string> m_lines;

    BOOL OnOpenDocument(LPCTSTR lpszPathName) override
    {
        // The base opens the file and calls Serialize, so m_lines is filled by the time the result
        // is logged.
        const BOOL ok = CDocument::OnOpenDocument(lpszPathName);
        Log(std::string("document open ") + (ok ? "ok" : "failed"));
        return ok;
    }
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override
    {
        const BOOL ok = CDocument::OnSaveDocument(lpszPathName);
        Log(std::string("document save ") + (ok ? "ok" : "failed"));
        return ok;
    }
    void OnCloseDocument() override
    {
        // Logged first, because the base may delete the document.
        Log("document close");
        CDocument::OnCloseDocument();
    }
    // The file is plain UTF-8 lines.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            for (const std::string& l : m_lines) {
                ar.Write(l.data(), UINT(l.size()));
                ar.Write("\n", 1);
            }
            return;
        }
        std::string all;
        char buf[4096];
        // Read returns 0 at the end of the file. Everything is gathered before splitting, so a
        // line that crosses a 4096-byte block stays whole.
        for (UINT n; (n = ar.Read(buf, sizeof buf)) > 0;)
            all.append(buf, n);
        m_lines.clear();
        // A final newline adds no empty line: "a\nb\n" gives two lines, so saving and loading
        // again keeps the count.
        std::stringstream ss(all);
        for (std::string l; std::getline(ss, l);)
            m_lines.push_back(l);
    }

protected:
    afx_msg void OnCount()
    {
        // Both numbers are taken before the new line is added: a document of three lines logs 3,
        // gains "lines: 3" and then holds four.
        Log("document: count " + std::to_string(m_lines.size()));
        m_lines.push_back("lines: " + std::to_string(m_lines.size()));
        // Closing a modified document brings up the question whether to save it.
        SetModifiedFlag();
        UpdateAllViews(nullptr);
    }
    DECLARE_MESSAGE_MAP()
};
// The view has no entry for ID_DEMO_COUNT, so the command sent to the frame passes by the view and
// is handled here.
IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)
BEGIN_MESSAGE_MAP(CDemoDoc, CDocument)
    ON_COMMAND(ID_DEMO_COUNT, &CDemoDoc::OnCount)
END_MESSAGE_MAP()

class CStampDlg : public CDialog {
public:
    explicit CStampDlg(CWnd* pParent) : CDialog(IDD_STAMP, pParent) {}
    // The text the dialog opens with; it stays "stamp" unless the control is changed before OK.
    CString m_text = u"stamp";

protected:
    // Runs in both directions: member to control when the dialog opens, control to member on OK.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_STAMP_TEXT, m_text); }
};

class CDemoView : public CView {
    DECLARE_DYNCREATE(CDemoView)
public:
    // The cast holds because the only template registered pairs this view with CDemoDoc.
    CDemoDoc* GetDoc() const { return static_cast<CDemoDoc*>(GetDocument()); }

    void OnDraw(CDC* pDC) override
    {
        // Page 1 is printed through this method too, so only drawing that is not printing leaves
        // this line in the log.
        if (!pDC->IsPrinting())
            Log("view draw");
        int y = 10;
        for (const std::string& l : GetDoc()->m_lines) {
            const std::u16string text = qvwin::FromUtf8(l);
            pDC->TextOut(10, y, text.c_str(), int(text.size()));
            // Printer units are much finer than screen pixels, so the step is larger: lines fall
            // at 10, 30, 50 on screen and at 10, 130, 250 on paper.
            y += pDC->IsPrinting() ? 120 : 20;
        }
    }

protected:
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // Set before DoPreparePrinting, so the print job starts with its last page known. Page 1
        // holds the document and page 2 a fixed text.
        pInfo->SetMaxPage(2);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { Log("print begin"); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        Log("print page " + std::to_string(pInfo->m_nCurPage));
        if (pInfo->m_nCurPage == 1) {
            OnDraw(pDC);
        } else {
            const std::u16string text = u"page 2";
            pDC->TextOut(10, 10, text.c_str(), int(text.size()));
        }
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { Log("print end"); }

    afx_msg void OnStamp()
    {
        Log("view: stamp");
        CStampDlg dlg(this);
        // A cancel leaves before the document is touched, so it gains no line and is not marked as
        // modified.
        if (dlg.DoModal() != IDOK) {
            Log("stamp cancelled");
            return;
        }
        Log("stamp " + Utf8(dlg.m_text));
        GetDoc()->m_lines.push_back(Utf8(dlg.m_text));
        GetDoc()->SetModifiedFlag();
        // Comes after the line is added, so the views redraw with it; nullptr means no view is
        // left out.
        GetDoc()->UpdateAllViews(nullptr);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoView, CView)
BEGIN_MESSAGE_MAP(CDemoView, CView)
    ON_COMMAND(ID_DEMO_STAMP, &CDemoView::OnStamp)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
END_MESSAGE_MAP()

// Plays what a user would do, one step a message, each after the one before has finished:
// two commands through the frame, a look at the view, then closing the program.
class CMainFrame : public CMDIFrameWnd {
protected:
    // wParam is the step number: 0 stamps, 1 counts, 2 takes the picture and 3 closes. The closing
    // step returns early, so no step follows it.
    afx_msg LRESULT OnStep(WPARAM wParam, LPARAM)
    {
        switch (wParam) {
        case 0:
            // SendMessage returns only when the handler is done, modal dialog included, so the
            // stamp is in the document before the count starts.
            SendMessage(WM_COMMAND, ID_DEMO_STAMP);
            break;
        case 1:
            SendMessage(WM_COMMAND, ID_DEMO_COUNT);
            break;
        case 2:
            Snapshot();
            break;
        default:
            PostMessage(WM_CLOSE);
            return 0;
        }
        PostMessage(WM_DEMO_STEP, wParam + 1);
        return 0;
    }
    void Snapshot()
    {
        CMDIChildWnd* child = MDIGetActive();
        CView* view = child ? child->GetActiveView() : nullptr;
        const char* png = std::getenv("QV_DEMO_PNG");
        // With no active view or no QV_DEMO_PNG the step passes without a log line.
        if (view != nullptr && png != nullptr)
            Log(std::string("snapshot ") + (UserSaveWindowPng(view->m_hWnd, png) ? "saved" : "failed"));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_MESSAGE(WM_DEMO_STEP, &CMainFrame::OnStep)
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp(u"QvDemo") {}

    BOOL InitInstance() override
    {
        Log("app start");
        LoadScript();
        // Registered before ProcessShellCommand, which needs a template to open the named file.
        // The application owns it from here on.
        AddDocTemplate(new CMultiDocTemplate(IDR_DEMOTYPE, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CMDIChildWnd),
                                             RUNTIME_CLASS(CDemoView)));
        auto* pMainFrame = new CMainFrame;
        if (!pMainFrame->LoadFrame(IDR_MAINFRAME)) {
            delete pMainFrame;
            Log("main frame failed");
            return FALSE;
        }
        // Set before the command line is processed, since commands started from there go through
        // the main window.
        m_pMainWnd = pMainFrame;

        CCommandLineInfo cmdInfo;
        ParseCommandLine(cmdInfo);
        // In MFC this is also false after a /p run has printed, so the steps below are not posted
        // then.
        if (!ProcessShellCommand(cmdInfo))
            return FALSE;
        pMainFrame->ShowWindow(m_nCmdShow);
        pMainFrame->UpdateWindow();

        // Waits in the queue until InitInstance has returned and the message loop runs.
        pMainFrame->PostMessage(WM_DEMO_STEP, 0);
        return TRUE;
    }

    int ExitInstance() override
    {
        const int code = CWinApp::ExitInstance();
        Log("app exit " + std::to_string(code));
        return code;
    }
};

// Constructing it before main registers it as the application object, which is why RunApplication
// is not handed one.
CDemoApp theApp;

} // namespace

int main(int argc, char** argv) { return qvmfc::RunApplication(argc, argv); }
