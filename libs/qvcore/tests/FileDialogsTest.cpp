#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "libs/qvcore/files/QVFileDialog.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/SysInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

OSVERSIONINFOEXW Version(DWORD platform, DWORD major, DWORD minor, BYTE productType = VER_NT_WORKSTATION,
                         const char16_t* sp = u"")
{
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.wProductType = productType;
    for (int i = 0; sp[i] && i < 127; ++i)
        v.szCSDVersion[i] = sp[i];
    return v;
}

class CDialogsApp : public CQVApp {
public:
    CDialogsApp()
    {
        m_pszAppName = u"QvCoreDialogsTest";
        SetRegistryKey(u"Orvanta 5.0");
    }
    CString GetTemplatePath() override { return m_templates; }
    CString m_templates;
};

// A registry of its own, a documents folder with "docs\a.txt", a templates folder with
// "templates\t.qzp" and an "other" folder; the Windows version and current folder put back.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("qvcore_fd_" + std::to_string(::getpid()));
        for (const char* d : {"docs", "templates", "other"})
            fs::create_directories(m_root / d);
        std::ofstream(m_root / "docs" / "a.txt") << "a";
        std::ofstream(m_root / "templates" / "t.qzp") << "t";
        ::setenv("XDG_DOCUMENTS_DIR", (m_root / "docs").c_str(), 1);
        WCHAR cwd[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, cwd);
        m_savedCwd = cwd;
        m_app.m_templates = Win("templates") + u"\\";
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        SetWindowsVersionForTesting(nullptr);
        SetCurrentDirectoryW(m_savedCwd.c_str());
        HeadlessScriptSetForTesting({});
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(m_root);
    }
    CString Win(const char* sub) const { return CString(qvwin::FromLinuxPath((m_root / sub).string()).c_str()); }
    static void UseVersion(const OSVERSIONINFOEXW& v) { SetWindowsVersionForTesting(&v); }

    TempConfigDir m_registry;
    qvcoretest::LanguageScope m_language;
    CDialogsApp m_app;
    fs::path m_root;
    std::u16string m_savedCwd;
};

TEST_F(FileDialogs, VersionCodeTable)
{
    struct Case {
        OSVERSIONINFOEXW v;
        int code;
    } cases[] = {
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, u" C"), 1},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, u" A"), 0},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, u" A"), 4},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10), 3},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 90), 6},
        {Version(VER_PLATFORM_WIN32_NT, 3, 51), 2},
        {Version(VER_PLATFORM_WIN32_NT, 4, 0), 5},
        {Version(VER_PLATFORM_WIN32_NT, 5, 0), 7},
        {Version(VER_PLATFORM_WIN32_NT, 5, 2), 7},
        {Version(VER_PLATFORM_WIN32_NT, 5, 1), 8},
        {Version(VER_PLATFORM_WIN32_NT, 6, 0), 10},
        {Version(VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER), 11},
        {Version(VER_PLATFORM_WIN32_NT, 6, 1), 12},
        {Version(VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_SERVER), 13},
        {Version(VER_PLATFORM_WIN32_NT, 6, 2), 14},
        {Version(VER_PLATFORM_WIN32_NT, 6, 3), 10},
        {Version(VER_PLATFORM_WIN32_NT, 10, 0), 0},
    };
    for (const Case& c : cases) {
        UseVersion(c.v);
        CXAppUI ui;
        EXPECT_EQ(ui.GetOSCode(), c.code) << c.v.dwMajorVersion << "." << c.v.dwMinorVersion;
        CQVFileDialog* dlg = ui.CreateFileDialog(TRUE, nullptr, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(dynamic_cast<BXFileDialog*>(dlg) != nullptr, c.code < 7);
        EXPECT_EQ(dynamic_cast<CQVFileDialogEx*>(dlg) != nullptr, c.code >= 7);
        delete dlg;
    }
    // XP with the reserved byte 3, and no extended record at all.
    OSVERSIONINFOEXW xp = Version(VER_PLATFORM_WIN32_NT, 5, 1);
    xp.wReserved = 3;
    UseVersion(xp);
    EXPECT_EQ(CXAppUI().GetOSCode(), 9);
    SetWindowsVersionForTesting(&xp, TRUE);
    EXPECT_EQ(CXAppUI().GetOSCode(), 8);
}

TEST_F(FileDialogs, ShellRouteRemembersTheFolderWithoutBackslashAndTheType)
{
    for (DWORD minor : {0u, 1u, 2u}) {
        UseVersion(Version(VER_PLATFORM_WIN32_NT, 6, minor));
        HeadlessScriptSetForTesting({{u"Open", IDOK, {{1136, u"2"}, {1148, u"a.txt"}}}});
        int index = 1;
        CString path = CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(), u"All|*.*|Text|*.txt||", index,
                                                     CString(), Win("docs"), CString(), -1, 0x1006);
        EXPECT_EQ(path, Win("docs") + u"\\a.txt");
        EXPECT_EQ(index, 2);
        EXPECT_EQ(m_app.GetProfileString(u"", u"LastOpenDir"), Win("docs"));
    }
    // Cancelled: no path, the type selected still reported.
    HeadlessScriptSetForTesting({{u"Open", IDCANCEL, {{1136, u"2"}}}});
    int index = 1;
    EXPECT_TRUE(CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(), u"All|*.*|Text|*.txt||", index, CString(),
                                              Win("docs"), CString(), -1, 0x1006)
                    .IsEmpty());
    EXPECT_EQ(index, 2);
}

TEST_F(FileDialogs, ShellSaveIgnoresAnInitialFolderWithoutBackslash)
{
    m_app.WriteProfileString(u"", u"LastSaveDir", Win("other"));
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, u"new"}}}});
    int index = 1;
    CString path = CQVFileDlgManager::ShowDialog(FALSE, CString(), u"txt", u"Text|*.txt||", index, CString(),
                                                 Win("docs"), CString(), -1, 6);
    EXPECT_EQ(path, Win("other") + u"\\new.txt");
}

TEST_F(FileDialogs, ClassicRouteForServersAndOldSystems)
{
    for (const OSVERSIONINFOEXW& v : {Version(VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER),
                                      Version(VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_SERVER),
                                      Version(VER_PLATFORM_WIN32_NT, 5, 1), Version(VER_PLATFORM_WIN32_NT, 4, 0)}) {
        UseVersion(v);
        m_app.WriteProfileInt(u"", u"RememberLastOpen", 0);
        HeadlessScriptSetForTesting({{u"Open", IDOK, {{1148, u"a.txt"}}}});
        int index = 1;
        CString path = CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(), u"Text|*.txt||", index, CString(),
                                                     Win("docs"), CString(), -1, 0x1006);
        EXPECT_EQ(path, Win("docs") + u"\\a.txt");
        // The classic dialog keeps the folder with its backslash and, not remembering, leaves
        // the default folder alone.
        EXPECT_EQ(m_app.GetProfileString(u"", u"LastOpenDir"), Win("docs") + u"\\");
        EXPECT_EQ(m_app.GetProfileString(u"", u"DefaultOpenDir"), Win("docs") + u"\\");
    }
}

TEST_F(FileDialogs, ClassicCancelRestoresTheCurrentFolderAndTemplateTypeJumps)
{
    UseVersion(Version(VER_PLATFORM_WIN32_NT, 5, 0));
    SetCurrentDirectoryW(Win("other"));
    // Type 2 is the template type: the dialog goes to the templates folder, and back when the
    // type changes again; then the user goes elsewhere and cancels.
    HeadlessScriptSetForTesting({{u"Save As", IDCANCEL, {{1136, u"2"}, {1136, u"1"}, {1137, Win("templates").GetString()}}}});
    int index = 1;
    EXPECT_TRUE(CQVFileDlgManager::ShowDialog(FALSE, CString(), u"qzw", u"Doc|*.qzw|Template|*.qzp||", index,
                                              CString(), CString(), Win("templates") + u"\\", 2, 6)
                    .IsEmpty());
    WCHAR cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    EXPECT_EQ(CString(cwd), Win("other"));
    EXPECT_EQ(index, 1);

    // Saved as a template: the templates folder becomes the last save folder, not the default.
    m_app.WriteProfileString(u"", u"DefaultSaveDir", Win("docs") + u"\\");
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1136, u"2"}, {1148, u"new"}}}});
    index = 1;
    CString path = CQVFileDlgManager::ShowDialog(FALSE, CString(), u"qzp", u"Doc|*.qzw|Template|*.qzp||", index,
                                                 CString(), CString(), Win("templates") + u"\\", 2, 6);
    EXPECT_EQ(path, Win("templates") + u"\\new.qzp");
    EXPECT_EQ(m_app.GetProfileString(u"", u"LastSaveDir"), Win("templates") + u"\\");
    EXPECT_EQ(m_app.GetProfileString(u"", u"DefaultSaveDir"), Win("docs") + u"\\");
}

// Records what the places-bar dialog shows while it runs: the first layout, the selected place
// after each folder change, the box after a key following a place, and a picture of itself.
class CPlacesProbe : public BXFileDialog {
public:
    using BXFileDialog::BXFileDialog;
    struct Step {
        CString folder;
        int place;
        CString box;
    };
    std::vector<Step> steps;
    int placeAtInit = -1;
    CRect client, lookIn, list, nameBox, types, cancel, openSave, container;
    std::vector<CRect> places;
    BOOL okVisible = TRUE;
    CString openSaveText;
    std::string png;
    CRect previewRect;

protected:
    void OnInitDone() override
    {
        BXFileDialog::OnInitDone();
        placeAtInit = GetSelectedPlace();
        GetClientRect(&client);
        HWND frame = ::GetParent(m_hWnd);
        auto rectOf = [this](HWND h) {
            CRect r;
            ::GetWindowRect(h, &r);
            ScreenToClient(&r);
            return r;
        };
        lookIn = rectOf(::GetDlgItem(frame, 1137));
        list = rectOf(::GetDlgItem(frame, 1120));
        nameBox = rectOf(::GetDlgItem(frame, 1148));
        types = rectOf(::GetDlgItem(frame, 1136));
        cancel = rectOf(::GetDlgItem(frame, IDCANCEL));
        okVisible = ::IsWindowVisible(::GetDlgItem(frame, IDOK));
        openSave = rectOf(m_btnOpenSave.m_hWnd);
        m_btnOpenSave.GetWindowText(openSaveText);
        container = rectOf(GetDlgItem(55152)->m_hWnd);
        for (int id = 55153; id <= 55157; ++id)
            places.push_back(rectOf(GetPlaceButton(id)->m_hWnd));
        previewRect = m_rcPreview;
        m_bPreviewChecked = 1;
        // A click on "Desktop".
        HWND desktop = GetPlaceButton(55155)->m_hWnd;
        TestInputMouseAt(desktop, WM_LBUTTONDOWN, 10, 10);
        TestInputMouseAt(desktop, WM_LBUTTONUP, 10, 10);
    }
    void OnFolderChange() override
    {
        BXFileDialog::OnFolderChange();
        Step step{GetFolderPath(), GetSelectedPlace(), CString()};
        if (m_editFileName.m_hWnd && step.place == 55155) {
            // The path a place leaves in the box goes with the next key.
            m_editFileName.SetWindowText(u"C:\\stale");
            m_editFileName.SendMessage(WM_KEYUP, 'A', 0);
            m_editFileName.GetWindowText(step.box);
            m_editFileName.SetWindowText(u"");
        }
        steps.push_back(step);
    }
    void OnFileNameChange() override
    {
        BXFileDialog::OnFileNameChange();
        if (!m_strPreviewPath.IsEmpty() && png.empty()) {
            png = (std::filesystem::temp_directory_path() / ("qvcore_places_" + std::to_string(::getpid()) + ".png"))
                      .string();
            UserSaveWindowPng(m_hWnd, png.c_str());
        }
    }
};

// A w x h 24-bit picture of one colour.
void WriteBmp(const fs::path& path, int w, int h, COLORREF c)
{
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> f(54 + size_t(stride) * h);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = (unsigned char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &f[54 + size_t(y) * stride + 3 * x];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

TEST_F(FileDialogs, PlacesBarLaysOutGoesToPlacesAndPreviewsThePicture)
{
    fs::create_directories(m_root / "desktop");
    fs::create_directories(m_root / "favourites");
    ::setenv("XDG_DESKTOP_DIR", (m_root / "desktop").c_str(), 1);
    ::setenv("QV_FAVORITES_DIR", (m_root / "favourites").c_str(), 1);
    WriteBmp(m_root / "docs" / "pic.bmp", 40, 20, RGB(255, 0, 0));
    UseVersion(Version(VER_PLATFORM_WIN32_NT, 4, 0));
    // After the click on Desktop: favourites by the look-in box (OK with no name stays), then
    // the other folder, then the picture in the documents folder.
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{1137, Win("favourites").GetString()}}},
                                 {u"Open", IDOK, {{1137, Win("other").GetString()}}},
                                 {u"Open", IDOK, {{1137, Win("docs").GetString()}, {1148, u"pic.bmp"}}}});
    CPlacesProbe dlg(TRUE, 1, 1, nullptr, nullptr, 0, u"All|*.*||", nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), Win("docs") + u"\\pic.bmp");
    ::unsetenv("XDG_DESKTOP_DIR");
    ::unsetenv("QV_FAVORITES_DIR");

    // The first layout, from the child's client rectangle less 5 on each side.
    const int L = 5, T = 5, R = dlg.client.right - 5, B = dlg.client.bottom - 5;
    const int W = dlg.m_nPlacesWidth, X0 = L + W + 5, X1 = X0 + 70;
    EXPECT_GT(W, 40);
    EXPECT_EQ(dlg.lookIn.TopLeft(), CPoint(X0, T));
    EXPECT_EQ(dlg.list, CRect(X0, T + 27, X0 + L + 245, B - 81 + 27)); // the preview is shown
    // A drop-down combo is as high as its field: the name box keeps its place and width.
    EXPECT_EQ(dlg.nameBox.TopLeft(), CPoint(X1, B - 49));
    EXPECT_EQ(dlg.nameBox.right, R - 120);
    EXPECT_LE(dlg.nameBox.bottom, B - 27);
    EXPECT_EQ(dlg.types.TopLeft(), CPoint(X1, B - 22));
    EXPECT_EQ(dlg.cancel, CRect(R - 90, B - 22, R, B));
    EXPECT_EQ(dlg.openSave, CRect(R - 90, B - 49, R, B - 27));
    EXPECT_EQ(dlg.openSaveText, u"&Open");
    EXPECT_TRUE(dlg.m_btnOpenSave.HasImage());
    EXPECT_FALSE(dlg.okVisible);
    EXPECT_EQ(dlg.container, CRect(L, T + 27, L + W, B));
    ASSERT_EQ(dlg.places.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dlg.places[size_t(i)], CRect(L, T + 27 + i * dlg.m_nPlaceHeight, L + W, T + 27 + (i + 1) * dlg.m_nPlaceHeight));
    EXPECT_EQ(dlg.previewRect, CRect(W + 2 * L + 255, T + 27, R, B - 86));
    EXPECT_EQ(dlg.placeAtInit, 55154);

    // Desktop by its button, favourites and a folder of no place by the look-in box; the
    // documents folder last.
    std::map<CString, int> placeOf;
    for (const auto& step : dlg.steps)
        placeOf[step.folder] = step.place;
    EXPECT_EQ(placeOf[Win("desktop")], 55155);
    EXPECT_EQ(placeOf[Win("favourites")], 55156);
    EXPECT_EQ(placeOf[Win("other")], 0);
    ASSERT_FALSE(dlg.steps.empty());
    EXPECT_EQ(dlg.steps.back().place, 55154);
    for (const auto& step : dlg.steps)
        EXPECT_TRUE(step.place != 55155 || step.box.IsEmpty());

    // The picture fits: drawn at its own size in the middle of the preview.
    ASSERT_FALSE(dlg.png.empty());
    HBITMAP shot = GdiLoadBitmapPng(dlg.png.c_str());
    ASSERT_NE(shot, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    auto pixel = [dc](int x, int y) { return GetPixel(dc, x, y); };
    CRect area = dlg.previewRect;
    area.DeflateRect(1, 1, 2, 2);
    const CPoint mid = BXFileDialog::PreviewPlacement(area, CSize(40, 20)).CenterPoint();
    EXPECT_EQ(pixel(mid.x, mid.y), RGB(255, 0, 0));
    EXPECT_EQ(pixel(mid.x + 18, mid.y + 8), RGB(255, 0, 0));
    EXPECT_NE(pixel(mid.x + 23, mid.y), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    fs::remove(dlg.png);
}

TEST(PlacesBar, PreviewPlacementKeepsTheAspect)
{
    const CRect area(10, 10, 110, 60); // 100 x 50
    struct Case {
        CSize picture;
        CRect at;
    } cases[] = {
        {{40, 20}, {40, 25, 80, 45}},  // fits: its own size, centred
        {{200, 20}, {10, 30, 110, 40}}, // too wide only: halved
        {{50, 100}, {47, 10, 72, 60}},  // too tall only: halved
        {{400, 400}, {35, 10, 85, 60}}, // both: the smaller ratio
        {{0, 10}, {60, 35, 60, 35}},    // empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(BXFileDialog::PreviewPlacement(area, c.picture), c.at) << c.picture.cx << "x" << c.picture.cy;
}

} // namespace
