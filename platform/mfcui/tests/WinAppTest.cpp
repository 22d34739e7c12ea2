#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/RecentFileList.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> g_log;

class CTextDoc : public CDocument {
    DECLARE_DYNCREATE(CTextDoc)
public:
    CString m_text;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text;
        else
            ar >> m_text;
    }
};
IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

class CTextTemplate : public CDocTemplate {
public:
    explicit CTextTemplate(const char16_t* strings) : CDocTemplate(0, RUNTIME_CLASS(CTextDoc), nullptr, nullptr)
    {
        m_strDocStrings = strings;
    }
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL = TRUE) override
    {
        CDocument* pDoc = CreateNewDocument();
        BOOL ok = lpszPathName ? pDoc->OnOpenDocument(lpszPathName) : pDoc->OnNewDocument();
        if (!ok) {
            delete pDoc;
            return nullptr;
        }
        if (lpszPathName)
            pDoc->SetPathName(lpszPathName);
        else
            SetDefaultTitle(pDoc);
        return pDoc;
    }
};

// A window whose timer starts at the second idle pass (so a slow start cannot make it due
// before the loop idles).
CWnd* g_timerAtIdle = nullptr;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"QvTestApp") {}
    BOOL OnIdle(LONG lCount) override
    {
        g_log.push_back("idle " + std::to_string(lCount));
        if (lCount == 1 && g_timerAtIdle != nullptr)
            std::exchange(g_timerAtIdle, nullptr)->SetTimer(1, 10);
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override
    {
        g_log.push_back("exit");
        return CWinApp::ExitInstance();
    }
};

class CPosterWnd : public CWnd {
public:
    void OnTimer(UINT_PTR)
    {
        g_log.push_back("timer");
        KillTimer(1);
        PostQuitMessage(5);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPosterWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

const qvmfc::DocumentHost kHost = {nullptr, nullptr, nullptr, nullptr,
                                   [](LPCTSTR path) {
                                       if (CWinApp* app = AfxGetApp())
                                           app->AddToRecentFileList(path);
                                   },
                                   nullptr};

} // namespace

TEST(WinApp, RunIdlesThenPumpsUntilQuitAndExitsWithItsCode)
{
    g_log.clear();
    TempConfigDir dir;
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    CPosterWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_timerAtIdle = &wnd;
    EXPECT_EQ(app.Run(), 5);
    // Two idle passes before the timer; after the timer (not an idle message) only WM_QUIT.
    ASSERT_GE(g_log.size(), 4u);
    EXPECT_EQ(g_log[0], "idle 0");
    EXPECT_EQ(g_log[1], "idle 1");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "timer"), 1);
    EXPECT_EQ(g_log.back(), "exit");
}

TEST(WinApp, ProfileCommandLineDocumentsAndRecentFiles)
{
    TempConfigDir dir;
    qvmfc::SetDocumentHost(&kHost);
    std::string file = dir.file("note.qvt");
    {
        CTextDoc doc;
        doc.m_text = u"from the command line";
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnSaveDocument(CString(std::u16string(file.begin(), file.end()).c_str())));
    }
    {
        CTestApp app;
        app.SetRegistryKey(u"Qv Test");
        EXPECT_EQ(CString(app.m_pszProfileName), CString(u"QvTestApp"));
        app.LoadStdProfileSettings(4);
        app.AddDocTemplate(new CTextTemplate(u"\nText\nText\nText (*.qvt)\n.qvt\nQv.Text\nQv Text"));
        app.AddDocTemplate(new CTextTemplate(u"\nOther\nOther\nOther (*.qvo)\n.qvo\nQv.Other\nQv Other"));

        qvmfc::SetCommandLineArgs({std::u16string(file.begin(), file.end())});
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
        ASSERT_TRUE(app.ProcessShellCommand(info));
        POSITION pos = app.GetFirstDocTemplatePosition();
        CDocTemplate* text = app.GetNextDocTemplate(pos);
        POSITION dpos = text->GetFirstDocPosition();
        auto* doc = static_cast<CTextDoc*>(text->GetNextDoc(dpos));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_text, CString(u"from the command line"));
        EXPECT_EQ(app.OpenDocumentFile(doc->GetPathName()), doc) << "an open document is not opened twice";

        CCommandLineInfo missing;
        missing.ParseParam(u"/nowhere/absent.qvt", FALSE, TRUE);
        EXPECT_FALSE(app.ProcessShellCommand(missing));
        CCommandLineInfo unreg;
        unreg.ParseParam(u"Unregserver", TRUE, TRUE);
        EXPECT_FALSE(app.ProcessShellCommand(unreg));

        app.WriteProfileInt(u"Settings", u"Runs", 3);
        app.ExitInstance();
    }
    {
        CTestApp again;
        again.SetRegistryKey(u"Qv Test");
        EXPECT_EQ(again.GetProfileInt(u"Settings", u"Runs", 0), 3u);
        again.LoadStdProfileSettings(4);
        ASSERT_NE(again.m_pRecentFileList, nullptr);
        EXPECT_TRUE((*again.m_pRecentFileList)[0].Right(8) == u"note.qvt");
    }
    qvmfc::SetCommandLineArgs({});
    qvmfc::SetDocumentHost(nullptr);
}

TEST(WinApp, MessageBoxesGoThroughTheHeadlessScript)
{
    TempConfigDir dir;
    CTestApp app;
    HeadlessLogTakeForTesting();
    HeadlessScriptSetForTesting({{u"Save changes to", 7 /* IDNO */, {}}});
    CTextDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetTitle(u"Report");
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.SaveModified()) << "No: discard";
    EXPECT_EQ(AfxMessageBox(u"Continue?", MB_YESNO | MB_DEFBUTTON2), IDNO) << "unscripted: the default button";
    EXPECT_EQ(AfxMessageBox(u"Done.", MB_OK), IDOK);
    EXPECT_FALSE(HeadlessLogTakeForTesting().empty());
    HeadlessScriptSetForTesting({});
}

namespace {

// A message id that no resource of the test holds.
constexpr UINT kMissingMessage = 64999;

} // namespace

TEST(WinApp, AMessageWhoseTextIsMissingStillAsksAndSaysSoOnStandardError)
{
    TempConfigDir dir;
    CTestApp app;
    HeadlessLogTakeForTesting();
    const struct {
        UINT type;
        int answer; // the headless script's
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_OK | MB_ICONWARNING, IDOK},
        {MB_YESNOCANCEL, IDCANCEL},
    };
    for (const auto& c : cases) {
        HeadlessScriptSetForTesting({{u"Message 64999", c.answer, {}}});
        ::testing::internal::CaptureStderr();
        const int answer = AfxMessageBox(kMissingMessage, c.type);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << "the box was shown with its buttons and answered, type " << c.type;
        EXPECT_NE(said.find("message 64999 has no text"), std::string::npos) << said;
    }
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
}
