#include "platform/mfcui/internal/FileDialogFrame.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/Display.h"
#include "platform/user/OwnerDraw.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/ShlObj.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace qvmfc {

FileDialogHost::~FileDialogHost() = default;

int FileDialogHost::Overwrite(const std::u16string&) { return 0; }

bool FileDialogHost::FrameMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

namespace {

constexpr const char16_t* kFrameClass = u"QvCommonFileDialog";
constexpr int kUpButton = 0xA001;
constexpr int kSizeHeader = 0xA002;
constexpr int kNameHeader = 0xA003;
constexpr int kTimeHeader = 0xA004;
constexpr int kRowHeight = 20;
constexpr int kClientWidth = 600, kClientHeight = 384;
constexpr int kListTop = 58, kListBottom = 310;
// The look-in box's choice is taken once its notification has returned.
constexpr UINT kGoToLookIn = WM_APP + 0x51;
constexpr UINT kRefreshList = WM_APP + 0x52;

std::u16string WindowText(HWND h)
{
    int n = GetWindowTextLengthW(h);
    std::u16string s(size_t(n) + 1, u'\0');
    n = GetWindowTextW(h, s.data(), n + 1);
    s.resize(size_t(n < 0 ? 0 : n));
    return s;
}

std::u16string Trimmed(std::u16string s)
{
    size_t b = s.find_first_not_of(u' ');
    if (b == std::u16string::npos)
        return {};
    size_t e = s.find_last_not_of(u' ');
    s = s.substr(b, e - b + 1);
    // A name may come quoted, as it does with spaces in it.
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"')
        s = s.substr(1, s.size() - 2);
    return s;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAbsolute(const std::u16string& name)
{
    return (!name.empty() && IsSeparator(name[0])) || (name.size() >= 2 && name[1] == u':');
}

// A folder is named without its closing separator, a root ("\", "C:\") excepted.
std::u16string WithoutSeparator(std::u16string path)
{
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == u':'))
        path.pop_back();
    return path;
}

std::u16string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? WithoutSeparator(qvwin::FromLinuxPath(home)) : std::u16string();
}

// The system's own path, as its user knows it.
std::u16string Shown(const std::string& linux) { return qvwin::FromUtf8Name(linux); }

// A path of the dialog's as messages name it: the system's path.
std::u16string ShownPath(const std::u16string& windows)
{
    const std::string linux = qvwin::ToLinuxPath(windows);
    return linux.empty() ? windows : Shown(linux);
}

bool Writable(const std::u16string& path)
{
    const std::string linux = qvwin::ToLinuxPath(path);
    return !linux.empty() && ::access(linux.c_str(), W_OK) == 0;
}

// Whether a file can be made in the folder: one is made and removed again, as the dialog does
// on Windows, since permissions alone do not say it (a read-only mount, a folder of the system).
bool CanCreateIn(const std::u16string& folder)
{
    const std::string linux = qvwin::ToLinuxPath(folder);
    if (linux.empty())
        return false;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string probe = linux + (linux.back() == '/' ? "" : "/") + ".qv-save-test-" +
                                  std::to_string(::getpid()) + "-" + std::to_string(++counter);
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// "*.ext" with nothing more: ext, else empty.
std::u16string SimpleExtension(const std::u16string& pattern)
{
    std::u16string first = pattern.substr(0, pattern.find(u';'));
    first = Trimmed(first);
    if (first.size() > 2 && first.compare(0, 2, u"*.") == 0 && first.find_first_of(u"*?", 2) == std::u16string::npos)
        return first.substr(2);
    return {};
}

bool MatchesAll(const std::u16string& pattern)
{
    for (size_t at = 0; at <= pattern.size();) {
        size_t end = pattern.find(u';', at);
        std::u16string one = Trimmed(pattern.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at));
        if (one == u"*" || one == u"*.*")
            return true;
        if (end == std::u16string::npos)
            break;
        at = end + 1;
    }
    return false;
}

std::u16string SizeText(unsigned long long bytes)
{
    const std::string digits = std::to_string((bytes + 1023) / 1024);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    grouped += " KB";
    return std::u16string(grouped.begin(), grouped.end());
}

std::u16string TimeText(std::time_t t)
{
    std::tm local{};
    char buf[32] = {};
    if (!localtime_r(&t, &local) || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local) == 0)
        return {};
    return std::u16string(buf, buf + std::strlen(buf));
}

// Enter in the name box presses the default button at once, as the dialog manager does on
// Windows (before the key's release reaches the box).
WNDPROC g_nameBoxProc = nullptr;
LRESULT CALLBACK NameBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    }
    if (msg == WM_CHAR && wParam == u'\r')
        return 0;
    return CallWindowProcW(g_nameBoxProc, h, msg, wParam, lParam);
}

// Backspace in the list goes up one level, F5 reads the folder again, Enter is OK.
WNDPROC g_listProc = nullptr;
LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN && (wParam == VK_BACK || wParam == VK_F5 || wParam == VK_RETURN)) {
        if (wParam == VK_F5)
            SendMessageW(GetParent(h), kRefreshList, 0, 0);
        else
            SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(wParam == VK_RETURN ? IDOK : kUpButton, BN_CLICKED), 0);
        return 0;
    }
    if (msg == WM_CHAR && (wParam == u'\b' || wParam == u'\r'))
        return 0;
    return CallWindowProcW(g_listProc, h, msg, wParam, lParam);
}

void DrawGlyph(HDC dc, int x, int y, bool folder)
{
    HPEN pen = CreatePen(PS_SOLID, 1, folder ? RGB(160, 120, 20) : RGB(90, 90, 90));
    HBRUSH brush = CreateSolidBrush(folder ? RGB(240, 200, 90) : RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    if (folder) {
        const POINT tab[] = {{x, y + 3}, {x + 6, y + 3}, {x + 8, y + 5}, {x + 15, y + 5}, {x + 15, y + 14}, {x, y + 14}};
        Polygon(dc, tab, 6);
    } else {
        const POINT page[] = {{x + 2, y}, {x + 10, y}, {x + 14, y + 4}, {x + 14, y + 15}, {x + 2, y + 15}};
        Polygon(dc, page, 5);
        MoveToEx(dc, x + 10, y, nullptr);
        LineTo(dc, x + 10, y + 4);
        LineTo(dc, x + 14, y + 4);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

} // namespace

FileDialogFrame::FileDialogFrame(FileDialogHost& host, Setup setup) : m_host(host), m_setup(std::move(setup))
{
    if (!m_setup.types.empty()) {
        m_typeIndex = m_setup.typeIndex;
        if (m_typeIndex < 1 || size_t(m_typeIndex) > m_setup.types.size())
            m_typeIndex = 1;
    }
}

FileDialogFrame::~FileDialogFrame()
{
    if (m_frame) {
        SetWindowLongPtrW(m_frame, GWLP_USERDATA, 0);
        DestroyWindow(m_frame);
    }
}

HWND FileDialogFrame::Item(int id) const { return m_frame ? GetDlgItem(m_frame, id) : nullptr; }

bool FileDialogFrame::Create(HWND owner)
{
    static const bool registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &FileDialogFrame::FrameProc;
        wc.lpszClassName = kFrameClass;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered || !AfxRegisterControlClasses())
        return false;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    const int clientHeight = kClientHeight + (m_setup.readOnlyBox ? 26 : 0);
    RECT outer{0, 0, kClientWidth, clientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    const std::u16string title = !m_setup.title.empty() ? m_setup.title
                                 : m_setup.foldersOnly    ? u"Browse For Folder"
                                 : m_setup.open           ? u"Open"
                                                          : u"Save As";
    m_frame = CreateWindowExW(0, kFrameClass, title.c_str(), style, 0, 0, int(outer.right - outer.left),
                              int(outer.bottom - outer.top), owner, nullptr, nullptr, nullptr);
    if (!m_frame)
        return false;
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    struct Control {
        const char16_t* cls;
        std::u16string text;
        DWORD style;
        int id;
        RECT r;
    };
    const int lw = kClientWidth - 20; // the list's width
    const std::vector<Control> controls = {
        {u"Static", u"Look &in:", SS_LEFT, stc4, {10, 14, 95, 30}},
        {u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, cmb2, {100, 10, 480, 260}},
        {u"Button", u"Up one level", BS_PUSHBUTTON | WS_TABSTOP, kUpButton, {490, 9, 590, 33}},
        {u"Static", u"Name", SS_LEFT, kNameHeader, {36, 40, lw - 250, 56}},
        {u"Static", u"Size", SS_RIGHT, kSizeHeader, {lw - 240, 40, lw - 160, 56}},
        {u"Static", u"Date modified", SS_LEFT, kTimeHeader, {lw - 140, 40, lw, 56}},
        // The folder's view takes the height its dialog gives it, whole rows or not.
        {u"ListBox", u"",
         LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, lst1,
         {10, kListTop, 10 + lw, kListBottom}},
        {u"Static",
         !m_setup.fileNameLabel.empty() ? m_setup.fileNameLabel : m_setup.foldersOnly ? u"&Folder:" : u"File &name:",
         SS_LEFT, stc3,
         {10, 324, 95, 340}},
        {u"ComboBox", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP, cmb13, {100, 320, 480, 450}},
        {u"Static", u"Files of &type:", SS_LEFT, stc2, {10, 354, 95, 370}},
        {u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, cmb1, {100, 350, 480, 500}},
        // Left out below when the dialog shows no read-only box.
        {u"Button", u"Open as &read-only", BS_AUTOCHECKBOX | WS_TABSTOP, chx1, {100, 380, 340, 400}},
        {u"Static", m_setup.instruction, SS_LEFT, stc1, {10, 350, 480, 380}},
        // The buttons after the boxes and the read-only box in the tab order: Tab from the name
        // goes to the type.
        {u"Button",
         !m_setup.okLabel.empty() ? m_setup.okLabel
         : m_setup.foldersOnly    ? u"OK"
         : m_setup.open           ? u"&Open"
                                  : u"&Save",
         BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, {490, 319, 590, 343}},
        {u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, {490, 349, 590, 373}},
    };
    for (const Control& c : controls) {
        if (c.id == (m_setup.foldersOnly ? stc2 : stc1) || (m_setup.foldersOnly && (c.id == cmb1 || c.id == kSizeHeader)) ||
            (c.id == chx1 && !m_setup.readOnlyBox))
            continue;
        HWND h = CreateWindowExW(0, c.cls, c.text.c_str(), c.style | WS_CHILD | WS_VISIBLE, int(c.r.left),
                                 int(c.r.top), int(c.r.right - c.r.left), int(c.r.bottom - c.r.top), m_frame,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
        if (!h)
            return false;
    }
    if (m_setup.readOnlyBox)
        SendMessageW(Item(chx1), BM_SETCHECK, m_setup.readOnlyChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Item(cmb13), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NameBoxProc)));
    if (!g_nameBoxProc)
        g_nameBoxProc = old;
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Item(lst1), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProc)));
    if (!g_listProc)
        g_listProc = old;
    HWND types = Item(cmb1);
    for (const FileDialogType& t : m_setup.types)
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.name.c_str()));
    if (m_typeIndex > 0)
        SendMessageW(types, CB_SETCURSEL, WPARAM(m_typeIndex - 1), 0);
    Rebase();
    return true;
}

void FileDialogFrame::Rebase()
{
    RECT client{};
    GetClientRect(m_frame, &client);
    m_baseSize = SIZE{client.right, client.bottom};
    m_based.clear();
    for (HWND h = GetWindow(m_frame, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT*>(&r), 2);
        m_based.push_back({h, r});
    }
}

void FileDialogFrame::GrowClientTo(int width, int height)
{
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(m_frame, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(m_frame, GWL_EXSTYLE)));
    m_suspendLayout = true;
    SetWindowPos(m_frame, nullptr, 0, 0, int(outer.right - outer.left), int(outer.bottom - outer.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_suspendLayout = false;
    Rebase();
}

void FileDialogFrame::Layout()
{
    RECT client{};
    GetClientRect(m_frame, &client);
    const int dx = std::max(0, int(client.right - m_baseSize.cx)), dy = std::max(0, int(client.bottom - m_baseSize.cy));
    // The list grows with the dialog; the boxes in its rows grow across, the buttons keep their
    // distance from the right edge and the rows below the list theirs from the bottom edge.
    enum : unsigned { moveX = 1, moveY = 2, growX = 4, growY = 8 };
    for (const auto& [h, base] : m_based) {
        unsigned how = 0;
        switch (GetDlgCtrlID(h)) {
        case cmb2:
        case kNameHeader: how = growX; break;
        case kUpButton:
        case kSizeHeader:
        case kTimeHeader: how = moveX; break;
        case stc4: how = 0; break;
        case lst1: how = growX | growY; break;
        case cmb13:
        case cmb1:
        case stc1: how = moveY | growX; break;
        case IDOK:
        case IDCANCEL: how = moveX | moveY; break;
        default:
            // A window over the whole client area (a program's own child dialog) covers it
            // still; the others are in the rows below the list.
            how = base.left <= 0 && base.top <= 0 && base.right >= m_baseSize.cx && base.bottom >= m_baseSize.cy
                      ? growX | growY
                      : moveY;
            break;
        }
        RECT r = base;
        if (how & moveX)
            OffsetRect(&r, dx, 0);
        if (how & moveY)
            OffsetRect(&r, 0, dy);
        if (how & growX)
            r.right += dx;
        if (how & growY)
            r.bottom += dy;
        SetWindowPos(h, nullptr, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(m_frame, nullptr, TRUE);
}

void FileDialogFrame::Show()
{
    // Placed before it shows, so that it does not show first where it was made.
    if (UserDisplayAvailable() && !IsWindowVisible(m_frame))
        PlaceDialogForDisplay(m_frame);
    ShowWindow(m_frame, SW_SHOWNORMAL);
    SetActiveWindow(m_frame);
    if (HWND name = Item(cmb13)) {
        SetFocus(name);
        SendMessageW(name, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
}

std::u16string FileDialogFrame::Resolve(const std::u16string& typed) const
{
    std::u16string name = Trimmed(typed);
    if (name.empty())
        return {};
    if (name == u"~" || (name.size() > 1 && name[0] == u'~' && IsSeparator(name[1]))) {
        const std::u16string home = HomeFolder();
        if (!home.empty())
            name = home + name.substr(1);
    }
    std::u16string joined = name;
    if (!IsAbsolute(name))
        joined = m_folder + (m_folder.empty() || IsSeparator(m_folder.back()) ? u"" : u"\\") + name;
    std::u16string full(MAX_PATH * 2, u'\0');
    DWORD n = GetFullPathNameW(joined.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return joined;
    full.resize(n);
    return full;
}

bool FileDialogFrame::Navigate(const std::u16string& path, bool notify)
{
    const std::u16string full = WithoutSeparator(Resolve(path));
    if (full.empty() || !PathIsDirectoryW(full.c_str()) || !m_host.FolderChanging(full))
        return false;
    m_folder = full;
    FillLookIn();
    FillList();
    if (notify)
        m_host.FolderChanged();
    return true;
}

bool FileDialogFrame::GoUp()
{
    const std::string linux = qvwin::ToLinuxPath(m_folder);
    if (linux.empty())
        return false;
    const std::filesystem::path parent = std::filesystem::path(linux).parent_path();
    if (parent.empty() || parent == std::filesystem::path(linux))
        return false;
    return Navigate(qvwin::FromLinuxPath(parent.string()), true);
}

void FileDialogFrame::Refresh()
{
    if (!m_folder.empty())
        FillList();
}

void FileDialogFrame::SelectType(int index1, bool notify)
{
    if (index1 < 1 || size_t(index1) > m_setup.types.size())
        return;
    // A name the save dialog gave the old type's extension takes the new type's.
    if (!m_setup.open && m_setup.typeExtension && m_typeIndex > 0 && index1 != m_typeIndex) {
        const std::u16string name = NameText();
        const std::u16string was = SimpleExtension(m_setup.types[size_t(m_typeIndex - 1)].pattern);
        const std::u16string now = SimpleExtension(m_setup.types[size_t(index1 - 1)].pattern);
        const size_t dot = name.find_last_of(u'.');
        if (!was.empty() && !now.empty() && dot != std::u16string::npos && name.find_first_of(u"\\/", dot) == std::u16string::npos &&
            lstrcmpiW(name.c_str() + dot + 1, was.c_str()) == 0)
            SetNameText(name.substr(0, dot + 1) + now);
    }
    m_typeIndex = index1;
    m_pattern.clear();
    SendMessageW(Item(cmb1), CB_SETCURSEL, WPARAM(index1 - 1), 0);
    FillList();
    if (notify)
        m_host.TypeChanged();
}

std::u16string FileDialogFrame::NameText() const { return WindowText(Item(cmb13)); }

void FileDialogFrame::SetNameText(const std::u16string& text) { SetWindowTextW(Item(cmb13), text.c_str()); }

bool FileDialogFrame::ReadOnlyChecked() const
{
    HWND box = Item(chx1);
    return box && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FileDialogFrame::FillLookIn()
{
    HWND box = Item(cmb2);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    m_lookIn.clear();
    int current = -1;
    auto add = [&](const std::u16string& folder) {
        for (const std::u16string& f : m_lookIn)
            if (lstrcmpiW(f.c_str(), folder.c_str()) == 0)
                return;
        const std::string linux = qvwin::ToLinuxPath(folder);
        const std::u16string shown = linux.empty() ? folder : Shown(linux);
        const LRESULT at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        if (at < 0)
            return;
        SendMessageW(box, CB_SETITEMDATA, WPARAM(at), LPARAM(m_lookIn.size()));
        m_lookIn.push_back(folder);
    };
    // The folders above the one shown, from the top, then the places a user starts from.
    const std::string linux = qvwin::ToLinuxPath(m_folder);
    std::vector<std::u16string> chain;
    for (std::filesystem::path p(linux); !p.empty(); p = p.parent_path()) {
        chain.push_back(WithoutSeparator(qvwin::FromLinuxPath(p.string())));
        if (p == p.parent_path())
            break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        add(*it);
    current = int(m_lookIn.size()) - 1;
    if (const std::u16string home = HomeFolder(); !home.empty())
        add(home);
    WCHAR documents[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) == S_OK)
        add(WithoutSeparator(documents));
    SendMessageW(box, CB_SETCURSEL, WPARAM(current < 0 ? 0 : current), 0);
}

void FileDialogFrame::FillList()
{
    m_entries.clear();
    const std::u16string pattern = !m_pattern.empty() ? m_pattern
                                   : m_typeIndex > 0  ? m_setup.types[size_t(m_typeIndex - 1)].pattern
                                                      : std::u16string(u"*");
    const bool all = pattern.empty() || MatchesAll(pattern);
    const std::string linux = qvwin::ToLinuxPath(m_folder);
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(linux, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string full = it->path().string();
        const std::string leaf = it->path().filename().string();
        if (leaf.empty() || leaf[0] == '.') // hidden, as the system hides them
            continue;
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0)
            continue;
        Entry e;
        const std::u16string windows = qvwin::FromLinuxPath(full);
        e.name = PathFindFileNameW(windows.c_str());
        e.folder = S_ISDIR(st.st_mode);
        e.size = (unsigned long long)st.st_size;
        e.modified = st.st_mtime;
        if (e.name.empty() || (!e.folder && (m_setup.foldersOnly || (!all && !PathMatchSpecW(e.name.c_str(), pattern.c_str())))))
            continue;
        m_entries.push_back(std::move(e));
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        const int c = lstrcmpiW(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    HWND list = Item(lst1);
    if (!list)
        return;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_entries[i].name.c_str()));
        if (at >= 0)
            SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
}

const FileDialogFrame::Entry* FileDialogFrame::Selected() const
{
    HWND list = Item(lst1);
    const LRESULT at = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (at < 0)
        return nullptr;
    const auto i = size_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(at), 0));
    return i < m_entries.size() ? &m_entries[i] : nullptr;
}

std::vector<std::u16string> FileDialogFrame::ListedForTesting() const
{
    std::vector<std::u16string> rows;
    for (const Entry& e : m_entries)
        rows.push_back(e.folder ? e.name + u"\\" : e.name);
    return rows;
}

void FileDialogFrame::OnListCommand(WORD code)
{
    const Entry* e = Selected();
    if (code == LBN_SELCHANGE) {
        if (e && e->folder == m_setup.foldersOnly)
            SetNameText(e->name);
        m_host.SelectionChanged();
    } else if (code == LBN_DBLCLK && e) {
        if (e->folder) {
            const std::u16string name = e->name;
            if (Navigate(name, true) && m_setup.foldersOnly)
                SetNameText(u"");
        } else {
            SetNameText(e->name);
            PressOk();
        }
    }
}

int FileDialogFrame::Ask(const std::u16string& text, UINT type) const
{
    const std::u16string title = WindowText(m_frame);
    return MessageBoxW(m_frame, text.c_str(), title.c_str(), type);
}

void FileDialogFrame::PressOk()
{
    if (m_setup.foldersOnly) {
        const std::u16string text = Trimmed(NameText());
        const std::u16string folder = text.empty() ? m_folder : WithoutSeparator(Resolve(text));
        if (!PathIsDirectoryW(folder.c_str())) {
            Ask(ShownPath(folder) + u"\nThis folder does not exist.\nCheck the name and try again.", MB_OK | MB_ICONWARNING);
            return;
        }
        m_host.Choose(folder, folder.size());
        return;
    }
    // Enter in the list on a folder opens it, whatever the name box holds.
    if (const Entry* e = Selected(); e && e->folder && GetFocus() == Item(lst1)) {
        const std::u16string name = e->name;
        Navigate(name, true);
        return;
    }
    const std::u16string text = Trimmed(NameText());
    if (text.empty())
        return;
    if (text.find_first_of(u"*?") != std::u16string::npos) {
        // A pattern filters the list, from the folder it names if it names one.
        const size_t slash = text.find_last_of(u"\\/");
        if (slash != std::u16string::npos && !Navigate(text.substr(0, slash + 1), true))
            return;
        m_pattern = slash == std::u16string::npos ? text : text.substr(slash + 1);
        FillList();
        return;
    }
    const std::u16string full = Resolve(text);
    if (PathIsDirectoryW(full.c_str())) {
        if (Navigate(full, true))
            SetNameText(u"");
        return;
    }
    const size_t slash = full.find_last_of(u"\\/");
    CheckChoice(full, slash == std::u16string::npos ? 0 : slash + 1);
}

bool FileDialogFrame::CheckChoice(std::u16string full, size_t nameAt)
{
    std::u16string folder = nameAt > 0 ? full.substr(0, nameAt - 1) : m_folder;
    if (folder.empty() || (folder.size() == 2 && folder[1] == u':'))
        folder += u'\\';
    std::u16string name = full.substr(nameAt);
    if (name.find(u'.') == std::u16string::npos && !m_setup.defExt.empty()) {
        // The selected type's own extension when asked for and it names one, else the default.
        std::u16string ext = m_setup.defExt;
        if (m_setup.typeExtension && m_typeIndex > 0)
            if (std::u16string own = SimpleExtension(m_setup.types[size_t(m_typeIndex - 1)].pattern); !own.empty())
                ext = own;
        full += u'.' + ext;
        name += u'.' + ext;
    }
    const bool validate = m_setup.validate;
    if (validate && (m_setup.pathMustExist || m_setup.fileMustExist) && !PathIsDirectoryW(folder.c_str())) {
        Ask(ShownPath(full) + u"\nThe path does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool exists = PathFileExistsW(full.c_str());
    if (validate && m_setup.open && m_setup.fileMustExist && !exists) {
        Ask(name + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!m_setup.open && validate) {
        if (m_setup.testWritable && PathIsDirectoryW(folder.c_str()) && !CanCreateIn(folder)) {
            Ask(ShownPath(folder) + u"\nYou do not have permission to save in this folder.\nChoose another folder.",
                MB_OK | MB_ICONWARNING);
            return false;
        }
        if (m_setup.noReadOnlyReturn && exists && !Writable(full)) {
            Ask(name + u"\nThis file is read-only.\nTry again with a different file name.", MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    if (!m_setup.open && exists) {
        const int response = m_host.Overwrite(full);
        if (response == 2)
            return false;
        if (response == 0 && m_setup.overwritePrompt &&
            Ask(name + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    return m_host.Choose(full, full.size() - name.size());
}

HWND FileDialogFrame::AddControl(const char16_t* cls, const std::u16string& text, DWORD style, int id, int width)
{
    if (!m_frame)
        return nullptr;
    if (m_extraTop == 0) {
        RECT rc{};
        GetClientRect(m_frame, &rc);
        m_extraTop = int(rc.bottom) - 2;
        m_extraX = 100;
        GrowBy(30);
    }
    if (m_extraX + width > kClientWidth - 10) {
        m_extraTop += 30;
        m_extraX = 100;
        GrowBy(30);
    }
    const bool combo = lstrcmpiW(cls, u"ComboBox") == 0;
    HWND h = CreateWindowExW(0, cls, text.c_str(), style | WS_CHILD | WS_VISIBLE, m_extraX, m_extraTop, width,
                             combo ? 160 : 24, m_frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                             nullptr);
    if (h) {
        m_extraX += width + 10;
        Rebase();
    }
    return h;
}

void FileDialogFrame::GrowBy(int height)
{
    RECT client{};
    GetClientRect(m_frame, &client);
    GrowClientTo(int(client.right), int(client.bottom) + height);
}

void FileDialogFrame::DrawEntry(const tagDRAWITEMSTRUCT& dis) const
{
    if (dis.itemID == UINT(-1) || size_t(dis.itemData) >= m_entries.size())
        return;
    const Entry& e = m_entries[size_t(dis.itemData)];
    HDC dc = dis.hDC;
    RECT rc = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawGlyph(dc, int(rc.left) + 6, int(rc.top) + (kRowHeight - 16) / 2, e.folder);
    const int width = int(rc.right - rc.left);
    RECT name{rc.left + 26, rc.top, rc.left + std::max(60, width - 250), rc.bottom};
    DrawTextW(dc, e.name.c_str(), int(e.name.size()), &name, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!e.folder) {
        const std::u16string size = SizeText(e.size);
        RECT sr{rc.left + width - 240, rc.top, rc.left + width - 160, rc.bottom};
        DrawTextW(dc, size.c_str(), int(size.size()), &sr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    const std::u16string when = TimeText(e.modified);
    RECT tr{rc.left + width - 140, rc.top, rc.right, rc.bottom};
    DrawTextW(dc, when.c_str(), int(when.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (dis.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &rc);
}

LRESULT CALLBACK FileDialogFrame::FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* frame = reinterpret_cast<FileDialogFrame*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (frame == nullptr)
        return DefWindowProcW(h, msg, wParam, lParam);
    return frame->OnMessage(msg, wParam, lParam);
}

LRESULT FileDialogFrame::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IDOK) {
            PressOk();
            return 0;
        }
        if (id == IDCANCEL) {
            m_host.Cancel();
            return 0;
        }
        if (id == kUpButton && code == BN_CLICKED) {
            GoUp();
            return 0;
        }
        if (id == lst1) {
            OnListCommand(code);
            return 0;
        }
        if (id == cmb1 && code == CBN_SELCHANGE) {
            const LRESULT sel = SendMessageW(Item(cmb1), CB_GETCURSEL, 0, 0);
            if (sel >= 0 && int(sel) + 1 != m_typeIndex)
                SelectType(int(sel) + 1, true);
            return 0;
        }
        if (id == cmb2 && code == CBN_SELCHANGE) {
            PostMessageW(m_frame, kGoToLookIn, 0, 0);
            return 0;
        }
        break;
    }
    case kGoToLookIn: {
        HWND box = Item(cmb2);
        if (SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0))
            return 0; // chosen when the list closes
        const LRESULT sel = SendMessageW(box, CB_GETCURSEL, 0, 0);
        const auto i = sel >= 0 ? size_t(SendMessageW(box, CB_GETITEMDATA, WPARAM(sel), 0)) : m_lookIn.size();
        if (i < m_lookIn.size() && lstrcmpiW(m_lookIn[i].c_str(), m_folder.c_str()) != 0) {
            const std::u16string folder = m_lookIn[i];
            if (!Navigate(folder, true))
                FillLookIn();
        }
        return 0;
    }
    case kRefreshList:
        Refresh();
        return 0;
    case WM_SIZE:
        if (!m_suspendLayout && wParam != SIZE_MINIMIZED)
            Layout();
        break;
    case WM_GETMINMAXINFO:
        // Never smaller than it was made.
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam); info && m_baseSize.cx > 0) {
            RECT outer{0, 0, m_baseSize.cx, m_baseSize.cy};
            AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(m_frame, GWL_STYLE)), FALSE,
                               DWORD(GetWindowLongPtrW(m_frame, GWL_EXSTYLE)));
            info->ptMinTrackSize = POINT{outer.right - outer.left, outer.bottom - outer.top};
            return 0;
        }
        break;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis && mis->CtlType == ODT_LISTBOX && mis->CtlID == UINT(lst1)) {
            mis->itemHeight = kRowHeight;
            return TRUE;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (dis && dis->CtlType == ODT_LISTBOX && dis->CtlID == UINT(lst1)) {
            DrawEntry(*dis);
            return TRUE;
        }
        break;
    }
    case WM_CLOSE:
        m_host.Cancel();
        return 0;
    default:
        break;
    }
    if (m_host.FrameMessage(msg, wParam, lParam, &result))
        return result;
    return DefWindowProcW(m_frame, msg, wParam, lParam);
}

} // namespace qvmfc
