// A program of two document templates on the framework, started for DDE and ended again: the
// steps the framework takes, in order, as the services it calls see them; DDE commands that
// arrive during start-up run after it; untitled documents are numbered per template.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "libs/qvcore/seams/Seams.h"
#include "libs/qvcore/view/QVView.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
Log g_log;

class CProgramView : public CQVView {
    DECLARE_DYNCREATE(CProgramView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CProgramView, CQVView)

// The DDE service: commands that come while the program starts wait in its queue.
class QueueingDde : public qvcore::seams::DdeHandler {
public:
    explicit QueueingDde(CQVApp* app) : m_app(app) {}
    BOOL Init() override
    {
        g_log.push_back("dde init");
        return TRUE;
    }
    void RunQueue() override
    {
        g_log.push_back("dde run queue");
        for (CString& command : queue)
            m_app->OnDDECommand(command.GetBuffer());
        queue.clear();
    }
    BOOL Exit(BOOL bFinal) override
    {
        g_log.push_back(bFinal ? "dde exit final" : "dde exit");
        return TRUE;
    }
    std::vector<CString> queue;
    CQVApp* m_app;
};
QueueingDde* g_dde = nullptr;

class CTwoTemplateApp : public CQVApp {
public:
    CTwoTemplateApp() { m_pszAppName = u"QvCoreProgramTest"; }
    BOOL InitInstance() override
    {
        if (!CQVApp::InitInstance())
            return FALSE;
        g_log.push_back("framework started");
        // A command that arrives before the program is ready.
        g_dde->queue.push_back(u"[new()]");
        first = new CQVMultiDocTemplate(0, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CQVChildWnd), RUNTIME_CLASS(CProgramView));
        second = new CQVMultiDocTemplate(0, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CQVChildWnd), RUNTIME_CLASS(CProgramView));
        AddDocTemplate(first);
        AddDocTemplate(second);
        first->m_strDocStrings = second->m_strDocStrings = u"\nReport\nReport";
        auto* frame = new CQVMDIFrame(23164);
        if (!frame->Create(nullptr, u"Program"))
            return FALSE;
        m_pMainWnd = frame;
        g_log.push_back("main frame");
        endOfInitInstance();
        return TRUE;
    }
    BOOL OnDDECommand(LPTSTR command) override
    {
        g_log.push_back("dde command " + std::string(command, command + std::char_traits<char16_t>::length(command)));
        return TRUE;
    }
    CQVMultiDocTemplate* first = nullptr;
    CQVMultiDocTemplate* second = nullptr;
};

TEST(Program, TwoTemplatesStartAndEndInTheFrameworksOrder)
{
    TempConfigDir config;
    // The user's data folder (settings and macro files) inside the test's folder.
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", config.file("data").c_str(), 1);
    g_log.clear();
    auto& hooks = qvcore::seams::Get();
    const qvcore::seams::Hooks saved = hooks;
    hooks.createDdeHandler = [](CQVApp* app) {
        auto handler = std::make_unique<QueueingDde>(app);
        g_dde = handler.get();
        return std::unique_ptr<qvcore::seams::DdeHandler>(std::move(handler));
    };
    hooks.ipmInit = [](BOOL dde) {
        g_log.push_back(dde ? "messaging for dde" : "messaging");
        return TRUE;
    };
    hooks.ipmRelease = [] { g_log.push_back("messaging released"); };
    hooks.initGlobalMacros = [] {
        g_log.push_back("macros");
        return TRUE;
    };
    hooks.createDefaultSettings = [] { g_log.push_back("default settings"); }; // no settings file yet
    hooks.closeMacroForms = [] { g_log.push_back("macro forms closed"); };
    hooks.haveGlobalMacros = [] { return true; };
    hooks.writeGlobalSettings = [](CArchive&) {
        g_log.push_back("save settings");
        return TRUE;
    };
    hooks.writeGlobalMacros = [](CArchive&) {
        g_log.push_back("save macros");
        return TRUE;
    };
    qvmfc::SetCommandLineArgs({u"/dde"});
    {
        CTwoTemplateApp app;
        ASSERT_TRUE(app.InitInstance()) << ::testing::PrintToString(g_log);
        EXPECT_EQ(app.GetActiveLanguageID(), qvcore::kEnglishLanguageId);
        EXPECT_NE(app.GetLanguageModule(), nullptr);

        // Untitled documents: each template numbers its own.
        CDocument* a = app.first->OpenDocumentFile(nullptr);
        CDocument* b = app.first->OpenDocumentFile(nullptr);
        CDocument* c = app.second->OpenDocumentFile(nullptr);
        ASSERT_TRUE(a && b && c);
        // Both templates name their documents "Report": the second template's first document
        // would be a second "Report1" and takes the next free number instead.
        EXPECT_EQ(a->GetTitle(), CString(u"Report1"));
        EXPECT_EQ(b->GetTitle(), CString(u"Report2"));
        EXPECT_EQ(c->GetTitle(), CString(u"Report3"));
        CObArray open;
        app.GetOpenDocuments(open);
        EXPECT_EQ(open.GetSize(), 3);

        g_log.push_back("closing");
        app.CloseAllDocuments(TRUE);
        app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        DWORD lang = 0;
        EXPECT_TRUE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"LangID", lang));
        EXPECT_EQ(lang, qvcore::kEnglishLanguageId);
    }
    qvmfc::SetCommandLineArgs({});
    hooks = saved;
    if (oldData)
        ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    const Log expected = {
        "dde init",           "messaging for dde", "macros",        "default settings",      "framework started",
        "main frame",         "dde run queue",     "dde command [new()]", "dde exit",       "closing",
        "dde exit final",     "macro forms closed", "save settings", "save macros",       "messaging released",
    };
    EXPECT_EQ(g_log, expected);
}

} // namespace
