// CQVApp: shell commands, document macros, other programs of the suite, DDE and the
// application's own commands.
#include "libs/qvcore/app/QVApp.h"

#include "libs/qvcore/app/CommandLine.h"
#include "platform/mfcui/MdiChildWnd.h"

#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVOleIPFrame.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/OleApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Atom.h"
#include "platform/win/File.h"
#include "platform/win/Process.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/RunApplication.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvshare/ui/Windows.h"

using namespace qvcore;

namespace {

struct SuiteRow {
    const char16_t* ext;
    const char16_t* program;
    const char16_t* windowClass;
};

constexpr SuiteRow kSuite[] = {
    {u".qzw", u"qvwrite", u"Morvo Write"},     {u".qzp", u"qvwrite", u"Morvo Write"},
    {u".qzs", u"qvcalc", u"Morvo Calculate"},  {u".qxt", u"qvcalc", u"Morvo Calculate"},
    {u".qzb", u"QVDATA", u"Orvanta Database"}, {u".qzx", u"QVPAINT", u"Orvanta Paint"},
};

const SuiteRow* RowFor(const CString& fourChars)
{
    for (const SuiteRow& r : kSuite)
        if (lstrcmpiW(r.ext, fourChars) == 0)
            return &r;
    return nullptr;
}

// Set while a command from outside (DDE or WM_OPENFILE) opens documents: a macro named with
// them runs only when the user agrees.
int g_outsideCommand = 0;

struct OutsideScope {
    OutsideScope() { ++g_outsideCommand; }
    ~OutsideScope() { --g_outsideCommand; }
};

} // namespace

BOOL CQVApp::ParseDocMacroStr(CString& path, CString& macro)
{
    // An existing file whose name holds "#" stays a plain path.
    DWORD a = GetFileAttributesW(path);
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    int hash = path.ReverseFind(u'#');
    if (hash < 4)
        return 0;
    if (!RowFor(path.Mid(hash - 4, 4)))
        return 0;
    macro = path.Mid(hash + 1);
    path = path.Left(hash);
    return 1;
}

BOOL CQVApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    if (rCmdInfo.m_strFileName.IsEmpty())
        return CWinApp::ProcessShellCommand(rCmdInfo);
    const CString original = rCmdInfo.m_strFileName;
    CString name = original;
    name.Trim();
    // The "#" follows the document's extension: three letters, or one of the suite's documents'.
    std::u16string file, macroName;
    const bool macroNamed = qvcore::SplitDocumentMacro(name.GetString(), file, macroName);
    CString macro;
    if (macroNamed) {
        macro = macroName.c_str();
        name = file.c_str();
    }
    const bool hasDot = name.ReverseFind(u'.') >= 0;
    BOOL result = TRUE;
    // A name without an extension and without a macro is a file all the same: it opens (or says
    // why not) rather than being dropped without a word.
    if (hasDot || !macroNamed) {
        rCmdInfo.m_strFileName = name;
        result = CWinApp::ProcessShellCommand(rCmdInfo);
    }
    if (macroNamed)
        result = RunMacro(macro, hasDot ? TRUE : FALSE, name);
    rCmdInfo.m_strFileName = original;
    return result;
}

CDocument* CQVApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    CString path = lpszFileName ? lpszFileName : u"";
    CString macro;
    if (!ParseDocMacroStr(path, macro))
        return CWinApp::OpenDocumentFile(lpszFileName);
    CDocument* doc = CWinApp::OpenDocumentFile(path);
    if (!doc)
        return nullptr;
    if (g_outsideCommand > 0) {
        // A macro named by another program runs only when the user agrees.
        CString question;
        question.Format(u"Run the macro \"%s\" of %s?", macro.GetString(), path.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return doc;
    }
    RunMacro(macro, 1, path);
    return doc;
}

BOOL CQVApp::OpenDocMacro(const CString& text)
{
    if (!text.IsEmpty() && text[0] == u'#') {
        RunMacro(text.Mid(1), 0, CString());
        return 1;
    }
    CString path = text;
    CString macro;
    if (!ParseDocMacroStr(path, macro))
        return 0;
    const SuiteRow* row = RowFor(path.Right(4));
    if (!row)
        return 0;
    if (HWND other = FindWindowW(row->windowClass, nullptr)) {
        ATOM atom = GlobalAddAtomW(text);
        ::SendMessageW(other, WM_OPENFILE, 0, LPARAM(atom)); // the receiver deletes the atom
        SetForegroundWindow(other);
        return 1;
    }
    RunApplication(row->program, text); // a program that is not installed fails silently
    return 1;
}

BOOL CQVApp::RunMacro(const CString& name, BOOL bUseDocumentMacros, const CString& documentPath)
{
    CQVDoc* active = nullptr;
    if (bUseDocumentMacros)
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd))
            if (CMDIChildWnd* child = frame->MDIGetActive())
                active = dynamic_cast<CQVDoc*>(child->GetActiveDocument());
    int result = seams::Get().runMacro(name, bUseDocumentMacros, active);
    if (result <= 0) {
        CString format;
        format.LoadString(23495);
        if (format.IsEmpty())
            format = u"The macro %s of %s could not be run.";
        CString message;
        message.Format(format, name.GetString(),
                       bUseDocumentMacros ? documentPath.GetString() : u"GLOBAL Macros");
        AfxMessageBox(message, MB_OK);
        return 0;
    }
    return 1;
}

BOOL CQVApp::RunApplication(LPCTSTR lpszProgram, LPCTSTR lpszArgument)
{
    // An argument vector: the program's own path and the argument, no shell in between.
    CString program = GetPath().GetProgramFolder() + lpszProgram + u".EXE";
    std::u16string line = qvwin::QuoteArgument(std::u16string(program.GetString()));
    if (lpszArgument && *lpszArgument)
        line += u" " + qvwin::QuoteArgument(lpszArgument);
    PROCESS_INFORMATION pi{};
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    BOOL ok = CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi);
    if (!ok) {
        std::u16string alone = qvwin::QuoteArgument(std::u16string(program.GetString()));
        ok = CreateProcessW(program, alone.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi);
    }
    if (ok) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return ok;
}

// ---- DDE ----

void CQVApp::initDDE()
{
    EnableShellOpen();
    m_pDdeHandler = seams::Get().createDdeHandler(this);
    if (m_pDdeHandler && !m_pDdeHandler->Init())
        m_pDdeHandler.reset();
}

void CQVApp::exitDDE(BOOL bFinal)
{
    if (m_pDdeHandler && m_pDdeHandler->Exit(bFinal) && bFinal)
        m_pDdeHandler.reset();
}

void CQVApp::execDDECommand()
{
    if (m_pDdeHandler)
        m_pDdeHandler->RunQueue();
}

void CQVApp::endOfInitInstance()
{
    execDDECommand();
    exitDDE(FALSE);
}

BOOL CQVApp::OnDDECommand(LPTSTR lpszCommand)
{
    std::unique_ptr<CXLogoWnd> logo;
    if (!m_bStartup) {
        UINT bitmap = 0;
        switch (WhoAmI()) {
        case 0:
        case 1:
            bitmap = 1230;
            break;
        case 2:
            bitmap = 1233;
            break;
        case 3:
            bitmap = 1232;
            break;
        case 4:
            bitmap = 1234;
            break;
        case 5:
            bitmap = 1235;
            break;
        case 6:
            bitmap = 5294;
            break;
        case 7:
            bitmap = 1236;
            break;
        case 8:
            bitmap = 1237;
            break;
        case 9:
            bitmap = 1238;
            break;
        default:
            break;
        }
        if (bitmap) {
            logo = std::make_unique<CXLogoWnd>(bitmap);
            logo->BeginLogo();
        }
    }
    BOOL result;
    {
        OutsideScope outside;
        result = CWinApp::OnDDECommand(lpszCommand);
    }
    if (logo)
        logo->EndLogo();
    m_bStartup = TRUE;
    return result;
}

void CQVApp::UpdateDefaultAssociatins()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(m_pMainWnd);
    if (!frame)
        return;
    frame->SetDdeCaching(TRUE);
    frame->SendMessage(2130);
    frame->FlushDdeCmdCache();
}

void CQVApp::ShowIPMMessages() { seams::Get().ipmShowBubblePushMsg(); }

// ---- commands ----

void CQVApp::OnFileNew()
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (CDocTemplate* t = pos ? GetNextDocTemplate(pos) : nullptr)
        t->OpenDocumentFile(nullptr, TRUE);
}

void CQVApp::ShowMacroDlg(CQVDoc* pDoc) { seams::Get().showMacrosDialog(pDoc); }

void CQVApp::OnMacrosDlg()
{
    CQVDoc* doc = nullptr;
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd))
        if (CMDIChildWnd* child = frame->MDIGetActive())
            doc = dynamic_cast<CQVDoc*>(child->GetActiveDocument());
    ShowMacroDlg(doc);
}

BOOL CQVApp::GetDocMacroCollections(CObArray& arr, BOOL)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (CFrameWnd* active = frame->GetActiveFrame())
            if (auto* doc = dynamic_cast<CQVDoc*>(active->GetActiveDocument()))
                arr.Add(doc);
    return TRUE;
}

void CQVApp::OnMacrosEditor() { seams::Get().editMacroText(); }

void CQVApp::OnMacrosFormEditor() { seams::Get().startFormEditor(); }

void CQVApp::OnMacroAccelerator(UINT nID) { seams::Get().onMacroAccelerator(nID); }

void CQVApp::OnMacroToolbarButtons(UINT nID)
{
    for (const CString& macro : seams::Get().macrosOfToolbarButton(nID))
        RunMacro(macro, 0, CString());
}

void CQVApp::OnExternalTool(UINT nID)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(m_pMainWnd);
    if (!frame)
        return;
    CString command;
    int kind = 0;
    if (!frame->GetExternalToolCommand(nID - 45069, command, kind))
        return;
    std::vector<std::u16string> args = qvwin::SplitCommandLine(command.GetString());
    if (args.empty())
        return;
    BOOL ok = FALSE;
    PROCESS_INFORMATION pi{};
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    if (kind == 2) {
        // A web address: the default browser with the address as its one argument.
        std::u16string line = u"xdg-open " + qvwin::QuoteArgument(std::u16string(command.GetString()));
        ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi);
    } else {
        // An argument vector, started in the folder of the program's full path.
        std::u16string program = args[0];
        CString folder = program.c_str();
        int slash = folder.ReverseFind(u'\\');
        folder = slash >= 0 ? folder.Left(slash) : CString();
        std::u16string line;
        for (const std::u16string& a : args)
            line += (line.empty() ? u"" : u" ") + qvwin::QuoteArgument(a);
        ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                            folder.IsEmpty() ? nullptr : folder.GetString(), &si, &pi);
        if (!ok) {
            std::u16string alone = qvwin::QuoteArgument(program);
            ok = CreateProcessW(program.c_str(), alone.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                                nullptr, &si, &pi);
        }
    }
    if (!ok) {
        AfxMessageBox(23604, MB_OK);
        return;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

void CQVApp::OnWebOpen() { seams::Get().startDownload(m_pMainWnd); }

void CQVApp::OpenFolder(const CString& folder)
{
    int index = -1;
    m_bFileDialogOpen = TRUE;
    OnLoadFileDialogState();
    CString path = seams::Get().showFileDialog(TRUE, CString(), CString(), CString(), folder, CString(), index, 6);
    OnSaveFileDialogState();
    m_bFileDialogOpen = FALSE;
    if (!path.IsEmpty())
        OpenDocumentFile(path);
}

CXTPCommandBars* PASCAL CQVApp::GetCommandBars()
{
    CWnd* main = AfxGetMainWnd();
    if (auto* frame = dynamic_cast<CQVMDIFrame*>(main))
        return frame->GetCommandBars();
    if (auto* ip = dynamic_cast<CQVOleIPFrame*>(main))
        return ip->GetCommandBars();
    return nullptr;
}

void CQVApp::QvUpdateRegistry(REFCLSID clsid, CDocTemplate* pTemplate, int nAppType, LPCTSTR* rglpszRegister,
                              LPCTSTR* rglpszOverwrite)
{
    if (!pTemplate)
        return;
    CString typeId, typeName, newName, filterName, filterExt;
    if (!pTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty())
        return;
    if (!pTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName) || typeName.IsEmpty())
        typeName = typeId;
    if (!pTemplate->GetDocString(newName, CDocTemplate::fileNewName) || newName.IsEmpty())
        newName = typeName;
    pTemplate->GetDocString(filterName, CDocTemplate::filterName);
    pTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
    int icon = 0, position = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        ++position;
        if (GetNextDocTemplate(pos) == pTemplate)
            icon = position;
    }
    AfxOleRegisterServerClass(clsid, typeId, newName, typeName, OLE_APPTYPE(nAppType), rglpszRegister, rglpszOverwrite,
                              icon, filterName, filterExt);
}
