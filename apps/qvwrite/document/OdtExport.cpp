// The OpenDocument export: the document goes out as DOCX into a private temporary folder, the
// outside converter beside the program turns that into an .odt there, and only a finished
// result replaces the chosen file.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/application/OdfImport.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Process.h"
#include "platform/win/Sync.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <string>

namespace {

constexpr UINT ExportOdtCommand = 2503;
constexpr UINT SummaryInfoCommand = 45020;

std::u16string Quoted(const std::u16string& s) { return u"\"" + s + u"\""; }
std::u16string SystemPath(const std::u16string& path) { return qvwin::FromUtf8(qvwin::ToLinuxPath(path)); }

void Message(LPCTSTR format, DWORD code)
{
    CString text;
    text.Format(format, int(code));
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

// Removes what this export put into its folder, and the folder.
struct ExportFolder {
    std::u16string folder, docx, odt;
    ~ExportFolder()
    {
        if (folder.empty())
            return;
        DeleteFileW(docx.c_str());
        DeleteFileW(odt.c_str());
        RemoveDirectoryW(folder.c_str());
    }
};

} // namespace

BEGIN_MESSAGE_MAP(CWDocument, CQVDoc)
    ON_COMMAND(ExportOdtCommand, &CWDocument::ExportOdt)
    // The properties sheet shows the counts as they are now.
    ON_COMMAND(SummaryInfoCommand, &CWDocument::ShowSummaryInfo)
END_MESSAGE_MAP()

void CWDocument::ExportOdt()
{
    CFileDialog dialog(FALSE, u"*.odt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"ODF Files (*.odt)|*.odt|",
                       AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    ExportOdtTo(dialog.GetPathName());
}

BOOL CWDocument::ExportOdtTo(const CString& target, DWORD timeoutMs)
{
    ExportFolder work;
    work.folder = CWOdfImport::MakePrivateFolder(u"qvwrite-odt");
    bool exported = false;
    if (!work.folder.empty() && docxWriter) {
        work.docx = work.folder + u"\\export.docx";
        work.odt = work.folder + u"\\export.odt";
        // A copy: the document keeps its own name, type and modified state.
        const BOOL modified = IsModified();
        exported = docxWriter(*this, CString(work.docx.c_str())) != FALSE &&
                   GetFileAttributesW(work.docx.c_str()) != INVALID_FILE_ATTRIBUTES;
        SetModifiedFlag(modified);
    }
    if (!exported) {
        AfxMessageBox(u"export to docx failed", MB_OK | MB_ICONSTOP);
        return FALSE;
    }

    const std::u16string program = LPCTSTR(CWOdfImport::ConverterPath());
    // Every path quoted, the program's too; the converter gets the files by their system paths.
    std::u16string line = Quoted(program) + u" /i " + Quoted(SystemPath(work.docx)) + u" /o " +
                          Quoted(SystemPath(work.odt)) + u" /f";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The converter inherits none of our handles.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Message(u"execution of OdfConverter failed, error code: %d", GetLastError());
        return FALSE;
    }
    CloseHandle(pi.hThread);
    const DWORD wait = WaitForSingleObject(pi.hProcess, timeoutMs);
    if (wait == WAIT_TIMEOUT) {
        // Ended, so that it cannot write behind the user's back later.
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        AfxMessageBox(u"Odf to ooxml conversion did not respond in 30 sec.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (wait != WAIT_OBJECT_0) {
        const DWORD error = GetLastError();
        CloseHandle(pi.hProcess);
        Message(u"Odf to ooxml conversion failed, error code: %d", error);
        return FALSE;
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    // Only a file this run wrote, from a converter that says it succeeded, replaces the target.
    if (exitCode != 0 || GetFileAttributesW(work.odt.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Message(u"Odf to ooxml conversion failed, error code: %d", exitCode);
        return FALSE;
    }
    if (!MoveFileExW(work.odt.c_str(), target.GetString(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        Message(u"Odf to ooxml conversion failed, error code: %d", GetLastError());
        return FALSE;
    }
    return TRUE;
}
