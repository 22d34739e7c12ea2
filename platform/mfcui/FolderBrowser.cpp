#include "platform/mfcui/FolderBrowser.h"

#include "platform/com/ObjBase.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/internal/FileDialogFrame.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/ShlObj.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

// One item, as the shell lays one out (a byte count first), then the terminating empty item.
// The item's text is the folder's Windows path; empty for the drives folder.
struct _ITEMIDLIST {
    USHORT cb;
};

namespace {

constexpr const char16_t* kBrowserClass = u"QvBrowseForFolder";
constexpr int kFolderBox = 14148;

PIDLIST_ABSOLUTE MakeItemList(const std::u16string& path)
{
    const size_t itemBytes = sizeof(USHORT) + (path.size() + 1) * sizeof(char16_t);
    if (itemBytes > 0xFFFF)
        return nullptr;
    auto* bytes = static_cast<unsigned char*>(CoTaskMemAlloc(itemBytes + sizeof(USHORT)));
    if (!bytes)
        return nullptr;
    const USHORT cb = USHORT(itemBytes), end = 0;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    std::memcpy(bytes + itemBytes, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// The item's path; empty for the drives folder. Copied out, as an item need not be aligned.
std::u16string PathOf(PCIDLIST_ABSOLUTE pidl)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(pidl);
    USHORT cb = 0;
    std::memcpy(&cb, bytes, sizeof cb);
    std::u16string path((cb - sizeof cb) / sizeof(char16_t), u'\0');
    std::memcpy(path.data(), bytes + sizeof cb, path.size() * sizeof(char16_t));
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    return path;
}

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsWithin(const std::u16string& path, const std::u16string& root)
{
    if (root.empty())
        return true;
    std::error_code ec;
    const auto folder = std::filesystem::weakly_canonical(qvwin::ToLinuxPath(path), ec);
    const auto top = std::filesystem::weakly_canonical(qvwin::ToLinuxPath(root), ec);
    if (ec)
        return false;
    const auto rel = folder.lexically_relative(top);
    return !rel.empty() && *rel.begin() != "..";
}

struct Browser {
    std::u16string selection; // empty: the drives folder
    const BROWSEINFOW* info = nullptr;
    HWND window = nullptr;

    void Select(std::u16string path)
    {
        selection = std::move(path);
        if (info->lpfn) {
            if (PIDLIST_ABSOLUTE pidl = MakeItemList(selection)) {
                info->lpfn(window, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), info->lParam);
                CoTaskMemFree(pidl);
            }
        }
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Browser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == BFFM_SETSELECTIONW && lParam) {
            const std::u16string path = wParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam))
                                               : PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
            if (IsFolder(path))
                self->Select(path);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

// The folder's name as the browser gives it back; the path itself for a root.
void GiveDisplayName(const BROWSEINFOW& info, const std::u16string& path)
{
    if (!info.pszDisplayName)
        return;
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string name = !path.empty() ? path.substr(slash == std::u16string::npos ? 0 : slash + 1) : u"Computer";
    if (name.empty())
        name = path;
    name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
    std::memcpy(info.pszDisplayName, name.c_str(), (name.size() + 1) * sizeof(char16_t));
}

// The browser a user answers on a display: the file dialog's frame in its folder form, which
// shows the folders below the root and chooses one of them.
class DisplayBrowser final : public qvmfc::FileDialogHost {
public:
    DisplayBrowser(const BROWSEINFOW& info, std::u16string root) : m_info(info), m_root(std::move(root)) {}

    PIDLIST_ABSOLUTE Run();

    bool FolderChanging(const std::u16string& folder) override { return IsWithin(folder, m_root); }
    void FolderChanged() override { Tell(m_frame->Folder()); }
    void SelectionChanged() override
    {
        const std::u16string name = m_frame->NameText();
        const std::u16string path = name.empty() ? m_frame->Folder() : m_frame->Resolve(name);
        if (IsFolder(path))
            Tell(path);
    }
    void TypeChanged() override {}
    bool Choose(const std::u16string& path, size_t) override
    {
        if (!IsWithin(path, m_root)) {
            MessageBoxW(m_frame->Window(), (path + u"\nThis folder is not one that can be chosen here.").c_str(),
                        u"Browse For Folder", MB_OK | MB_ICONWARNING);
            return false;
        }
        m_chosen = path;
        m_finished = true;
        return true;
    }
    void Cancel() override { m_finished = true; }
    bool FrameMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (msg != BFFM_SETSELECTIONW || !lParam)
            return false;
        const std::u16string path = wParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam))
                                           : PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
        if (IsFolder(path) && m_frame->Navigate(path, true))
            m_frame->SetNameText(u"");
        *result = 0;
        return true;
    }

private:
    void Tell(const std::u16string& path)
    {
        if (!m_info.lpfn)
            return;
        if (PIDLIST_ABSOLUTE pidl = MakeItemList(path)) {
            m_info.lpfn(m_frame->Window(), BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), m_info.lParam);
            CoTaskMemFree(pidl);
        }
    }

    const BROWSEINFOW& m_info;
    std::u16string m_root;
    std::unique_ptr<qvmfc::FileDialogFrame> m_frame;
    std::u16string m_chosen;
    bool m_finished = false;
};

PIDLIST_ABSOLUTE DisplayBrowser::Run()
{
    qvmfc::FileDialogFrame::Setup setup;
    setup.foldersOnly = true;
    setup.instruction = m_info.lpszTitle ? m_info.lpszTitle : u"";
    m_frame = std::make_unique<qvmfc::FileDialogFrame>(*this, setup);
    if (!m_frame->Create(m_info.hwndOwner))
        return nullptr;
    // From the root, else from the home folder; the callback may choose another folder.
    std::u16string start = m_root;
    if (start.empty())
        if (const char* home = std::getenv("HOME"); home && home[0] == '/')
            start = qvwin::FromLinuxPath(home);
    if (start.empty() || !m_frame->Navigate(start, false))
        m_frame->Navigate(u"\\", false);
    if (m_info.lpfn) {
        m_info.lpfn(m_frame->Window(), BFFM_INITIALIZED, 0, m_info.lParam);
        for (MSG msg; PeekMessageW(&msg, m_frame->Window(), 0, 0, PM_REMOVE);)
            DispatchMessageW(&msg);
    }
    CWnd window;
    window.Attach(m_frame->Window());
    const BOOL ownerWasDisabled = m_info.hwndOwner ? EnableWindow(m_info.hwndOwner, FALSE) : FALSE;
    m_frame->Show();
    qvmfc::RunHeadlessModalLoop(
        window, [this] { return m_finished; }, [](bool) { return FALSE; }, [this](bool) { m_finished = true; });
    if (m_info.hwndOwner && !ownerWasDisabled)
        EnableWindow(m_info.hwndOwner, TRUE);
    window.Detach();
    m_frame.reset();
    if (m_chosen.empty())
        return nullptr;
    PIDLIST_ABSOLUTE chosen = MakeItemList(m_chosen);
    if (chosen)
        GiveDisplayName(m_info, m_chosen);
    return chosen;
}

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (!lpbi)
        return nullptr;
    const std::u16string browseRoot = lpbi->pidlRoot ? PathOf(lpbi->pidlRoot) : std::u16string();
    // On a display the user chooses; headless, the script does.
    if (UserDisplayAvailable())
        return DisplayBrowser(*lpbi, browseRoot).Run();
    static const bool registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Browser::Proc;
        wc.lpszClassName = kBrowserClass;
        return RegisterClassW(&wc) != 0;
    }();
    const std::u16string title = lpbi->lpszTitle && *lpbi->lpszTitle ? lpbi->lpszTitle : u"Browse For Folder";
    const std::u16string root = lpbi->pidlRoot ? PathOf(lpbi->pidlRoot) : std::u16string();
    Browser browser;
    browser.info = lpbi;
    browser.selection = root;
    browser.window = registered ? CreateWindowExW(0, kBrowserClass, title.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 320, 400,
                                                  lpbi->hwndOwner, nullptr, nullptr, nullptr)
                                : nullptr;
    if (!browser.window)
        return nullptr;
    SetWindowLongPtrW(browser.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&browser));
    if (lpbi->lpfn) {
        lpbi->lpfn(browser.window, BFFM_INITIALIZED, 0, lpbi->lParam);
        // A callback may post its selection rather than send it.
        for (MSG msg; PeekMessageW(&msg, browser.window, 0, 0, PM_REMOVE);)
            DispatchMessageW(&msg);
    }

    PIDLIST_ABSOLUTE chosen = nullptr;
    for (HeadlessAnswer a;;) {
        if (!HeadlessScriptTake(title, u"", &a)) {
            HeadlessLog(u"Folder browser \"" + title + u"\" cancelled: no one to answer it");
            break;
        }
        if (a.button != IDOK) {
            HeadlessLog(u"Folder browser \"" + title + u"\" -> Cancel (scripted)");
            break;
        }
        std::u16string path = browser.selection;
        for (const auto& [id, value] : a.values)
            if (id == kFolderBox)
                path = value;
        // A folder is named without its closing separator, except a drive's root ("C:\\").
        while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/') && !(path.size() == 3 && path[1] == u':'))
            path.pop_back();
        const bool fileSystem = !path.empty();
        if ((fileSystem && !IsFolder(path)) || (!fileSystem && (lpbi->ulFlags & BIF_RETURNONLYFSDIRS)) ||
            (fileSystem && !IsWithin(path, root))) {
            HeadlessLog(u"Folder browser \"" + title + u"\": " + (fileSystem ? u"\"" + path + u"\"" : u"the drives folder") +
                        u" is not a folder it offers");
            continue;
        }
        chosen = MakeItemList(path);
        if (chosen)
            GiveDisplayName(*lpbi, path);
        HeadlessLog(u"Folder browser \"" + title + u"\" -> \"" + path + u"\" (scripted)");
        break;
    }
    DestroyWindow(browser.window);
    return chosen;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    pszPath[0] = 0;
    const std::u16string path = pidl ? PathOf(pidl) : std::u16string();
    if (path.empty() || path.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return TRUE;
}

HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* ppidl)
{
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    WCHAR path[MAX_PATH] = {};
    if (csidl != CSIDL_DRIVES && FAILED(SHGetFolderPathW(hwnd, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return E_INVALIDARG;
    *ppidl = MakeItemList(csidl == CSIDL_DRIVES ? std::u16string() : std::u16string(path));
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}
