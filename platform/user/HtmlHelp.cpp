#include "platform/user/HtmlHelp.h"

#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
std::vector<HtmlHelpCall> g_calls;

HWND HelpWindow()
{
    static HWND window = nullptr;
    if (window && IsWindow(window))
        return window;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"HH Parent";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"HH Parent", u"HTML Help", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return window;
}

// The compiled help file of "<file>::/<topic>><window>".
std::u16string ChmOf(LPCWSTR pszFile)
{
    std::u16string file = pszFile ? pszFile : u"";
    size_t cut = file.find(u"::");
    if (cut != std::u16string::npos)
        file.resize(cut);
    cut = file.find(u'>');
    if (cut != std::u16string::npos)
        file.resize(cut);
    return file;
}

bool Exists(const std::u16string& file)
{
    if (file.empty())
        return false;
    DWORD a = GetFileAttributesW(file.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData)
{
    HtmlHelpCall call;
    call.caller = hwndCaller;
    call.file = pszFile ? pszFile : u"";
    call.command = uCommand;
    call.data = dwData;
    switch (uCommand) {
    case HH_CLOSE_ALL:
        call.succeeded = true;
        break;
    case HH_DISPLAY_TOPIC:
    case HH_DISPLAY_TOC:
    case HH_DISPLAY_INDEX:
    case HH_DISPLAY_SEARCH:
    case HH_HELP_CONTEXT:
    case HH_TP_HELP_CONTEXTMENU:
    case HH_TP_HELP_WM_HELP:
        call.succeeded = Exists(ChmOf(pszFile));
        break;
    case HH_DISPLAY_TEXT_POPUP:
        if (const auto* popup = reinterpret_cast<const HH_POPUP*>(dwData)) {
            call.popupId = popup->idString;
            call.popupText = popup->pszText ? popup->pszText : u"";
            call.popupAt = popup->pt;
            call.popupFore = popup->clrForeground;
            call.popupBack = popup->clrBackground;
            call.popupMargins = popup->rcMargins;
            call.popupFont = popup->pszFont ? popup->pszFont : u"";
            // A popup taken from a topic of a file needs the file; one with its own text none.
            call.succeeded = pszFile ? Exists(ChmOf(pszFile)) : popup->pszText != nullptr;
        }
        break;
    default:
        break;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_calls.push_back(call);
    }
    if (!call.succeeded) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return HelpWindow();
}

std::vector<HtmlHelpCall> HtmlHelpCallsTakeForTesting()
{
    std::lock_guard<std::mutex> g(g_lock);
    return std::exchange(g_calls, {});
}
