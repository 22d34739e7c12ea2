#include "apps/qvwrite/application/OdfImport.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/Process.h"
#include "platform/win/Sync.h"

#include <atomic>
#include <string>

namespace {

CString& ConverterOverride()
{
    static CString path;
    return path;
}

std::u16string Quoted(const std::u16string& s) { return u"\"" + s + u"\""; }

std::u16string SystemPath(const std::u16string& path) { return qvwin::FromUtf8(qvwin::ToLinuxPath(path)); }

void Remove(const std::u16string& folder, const std::u16string& target)
{
    DeleteFileW(target.c_str());
    RemoveDirectoryW(folder.c_str());
}

void Message(LPCTSTR format, DWORD code = 0)
{
    CString text;
    text.Format(format, int(code));
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

} // namespace

void CWOdfImport::SetConverterForTesting(const CString& path) { ConverterOverride() = path; }

CString CWOdfImport::ConverterPath()
{
    if (!ConverterOverride().IsEmpty())
        return ConverterOverride();
    char16_t module[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string path(module, n);
    const size_t slash = path.find_last_of(u"\\/");
    path = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
    return (path + u"odf\\OdfConverter.exe").c_str();
}

CWOdfImport::Outcome CWOdfImport::Convert(const CString& source, DWORD timeoutMs)
{
    m_target.Empty();
    const std::u16string folder = MakePrivateFolder(u"qvwrite-odf");
    if (folder.empty()) {
        const DWORD error = GetLastError();
        Message(u"execution of OdfConverter failed, error code: %d", error);
        return Outcome::StartFailed;
    }
    const std::u16string target = folder + u"\\tmp_imp.docx";
    const CString converter = ConverterPath();
    const std::u16string program = LPCTSTR(converter);
    // Every path is quoted, the program's too, so that blanks in them split nothing; the
    // converter is a program of this system and gets the files by their system paths.
    m_commandLine = (Quoted(program) + u" /i " + Quoted(SystemPath(LPCTSTR(source))) + u" /o " +
                     Quoted(SystemPath(target)) + u" /f")
                        .c_str();
    std::u16string line = LPCTSTR(m_commandLine);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The converter gets none of our handles.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        const DWORD error = GetLastError();
        Remove(folder, target);
        Message(u"execution of OdfConverter failed, error code: %d", error);
        return Outcome::StartFailed;
    }
    CloseHandle(pi.hThread);
    const DWORD wait = WaitForSingleObject(pi.hProcess, timeoutMs);
    if (wait == WAIT_TIMEOUT) {
        // A converter that hangs must not write the target later, behind the user's back.
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        Remove(folder, target);
        AfxMessageBox(u"Odf to ooxml conversion did not respond in 30 sec.", MB_OK | MB_ICONSTOP);
        return Outcome::TimedOut;
    }
    if (wait != WAIT_OBJECT_0) {
        const DWORD error = GetLastError();
        CloseHandle(pi.hProcess);
        Remove(folder, target);
        Message(u"Odf to ooxml conversion failed, error code: %d", error);
        return Outcome::WaitFailed;
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    // Only a target this run wrote, from a converter that says it succeeded, is opened.
    if (exitCode != 0 || GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Remove(folder, target);
        Message(u"Odf to ooxml conversion failed, error code: %d", exitCode);
        return Outcome::ConverterFailed;
    }
    m_target = target.c_str();
    return Outcome::Converted;
}

std::u16string CWOdfImport::MakePrivateFolder(const char16_t* prefix)
{
    char16_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n > MAX_PATH)
        return {};
    static std::atomic<unsigned> counter{0};
    std::u16string base(temp);
    if (!base.empty() && base.back() != u'\\')
        base += u'\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        CString name;
        name.Format(u"%s-%u-%u", prefix, unsigned(GetCurrentProcessId()), counter.fetch_add(1));
        const std::u16string folder = base + LPCTSTR(name);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}
