#include "libs/qvcore/mail/SendMail.h"

#include "platform/mapi/public/Mapi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"
#include "platform/win/Module.h"

#include <string>
#include <vector>

namespace {

constexpr UINT kMailLoadFailed = 61840, kMailInvalid = 61841, kMailSendFailed = 61842;

CString& MailLibrary()
{
    static CString name = u"MAPI32.DLL";
    return name;
}

std::u16string Decode(const std::string& bytes, UINT codePage)
{
    if (bytes.empty())
        return {};
    int n = MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, bytes.data(),
                                int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::u16string out(size_t(n), u'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

// A text file's characters: UTF-16 or UTF-8 by their byte-order marks, UTF-8 when the bytes are
// valid UTF-8, else the system's ANSI code page.
std::u16string FileText(const std::string& bytes)
{
    if (bytes.size() >= 2 && BYTE(bytes[0]) == 0xFF && BYTE(bytes[1]) == 0xFE) {
        std::u16string out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(char16_t(BYTE(bytes[i]) | (BYTE(bytes[i + 1]) << 8)));
        return out;
    }
    if (bytes.size() >= 3 && BYTE(bytes[0]) == 0xEF && BYTE(bytes[1]) == 0xBB && BYTE(bytes[2]) == 0xBF)
        return Decode(bytes.substr(3), CP_UTF8);
    std::u16string utf8 = Decode(bytes, CP_UTF8);
    return !utf8.empty() ? utf8 : Decode(bytes, CP_ACP);
}

// Reads the whole file; false with the framework's file message shown.
bool ReadBody(const CString& path, std::u16string& text)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        error.ReportError();
        return false;
    }
    std::string bytes;
    TRY
        BYTE chunk[8192];
        for (;;) {
            UINT n = file.Read(chunk, sizeof chunk);
            if (n == 0)
                break;
            bytes.append(reinterpret_cast<const char*>(chunk), n);
        }
    CATCH(CFileException, e)
        e->ReportError();
        return false;
    END_CATCH
    text = FileText(bytes);
    return true;
}

class WaitCursor {
public:
    WaitCursor()
    {
        if (CWinApp* app = AfxGetApp())
            app->BeginWaitCursor();
    }
    ~WaitCursor()
    {
        if (CWinApp* app = AfxGetApp())
            app->EndWaitCursor();
    }
};

} // namespace

void QVSetMailLibraryForTesting(const CString& name) { MailLibrary() = name; }

int QVSendMail(CString path, CString displayName, int asBody)
{
    WaitCursor wait;
    HMODULE module = LoadLibraryW(MailLibrary());
    if (!module) {
        AfxMessageBox(kMailLoadFailed);
        return 0;
    }
    auto send = reinterpret_cast<LPMAPISENDMAILW>(GetProcAddress(module, "MAPISendMailW"));
    if (!send) {
        FreeLibrary(module);
        AfxMessageBox(kMailInvalid);
        return 0;
    }

    std::u16string subject, note;
    MapiFileDescW file{};
    std::u16string filePath = path.GetString(), fileName = displayName.GetString();
    if (asBody) {
        subject = u"Emailing " + fileName + u" as message body.";
        if (!ReadBody(path, note)) {
            FreeLibrary(module);
            return 0;
        }
    } else {
        subject = u"Emailing " + fileName + u" as an attachment.";
        note = u"File " + fileName + u" is attached to this message.";
        file.nPosition = ULONG(-1);
        file.lpszPathName = filePath.data();
        file.lpszFileName = fileName.data();
    }
    MapiMessageW message{};
    message.lpszSubject = subject.data();
    message.lpszNoteText = note.data();
    message.nFileCount = asBody ? 0 : 1;
    message.lpFiles = asBody ? nullptr : &file;

    // Modal by hand: the mail program's window stands above ours while it is open.
    HWND top = nullptr;
    HWND owner = CWnd::GetSafeOwner_(nullptr, &top);
    if (owner) {
        SetCapture(owner);
        SetFocus(nullptr);
    }
    ULONG rc = send(0, reinterpret_cast<ULONG_PTR>(owner), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    if (owner) {
        ReleaseCapture();
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
        SetFocus(owner);
    }
    if (top)
        EnableWindow(top, TRUE);
    FreeLibrary(module);
    if (rc != SUCCESS_SUCCESS && rc != MAPI_USER_ABORT && rc != MAPI_E_LOGON_FAILURE)
        AfxMessageBox(kMailSendFailed);
    return 1;
}
