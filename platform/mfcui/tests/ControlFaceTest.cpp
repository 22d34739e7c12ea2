// The standard controls paint their faces (as the window's picture shows them), and the keys a
// dialog takes for itself while a user answers it on a display.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<int> g_commands;

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED)
        g_commands.push_back(LOWORD(wp));
    return DefWindowProcW(h, msg, wp, lp);
}

constexpr int kEdit = 10, kCheck = 11, kList = 12, kCombo = 13, kGroup = 14;

class ControlFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        WNDCLASSW wc{};
        wc.lpfnWndProc = &HostProc;
        wc.lpszClassName = u"ControlFaceHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&wc);
        m_host = CreateWindowExW(0, u"ControlFaceHost", u"Faces", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        auto make = [&](const char16_t* cls, const char16_t* text, DWORD style, int id, RECT r) {
            return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, m_host, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                   nullptr, nullptr);
        };
        // The group box comes first, over the controls inside it in the sibling order.
        m_group = make(u"Button", u"Group", BS_GROUPBOX, kGroup, {150, 60, 290, 190});
        m_edit = make(u"Edit", u"Typed", WS_TABSTOP, kEdit, {10, 10, 110, 30});
        m_check = make(u"Button", u"Check", BS_AUTOCHECKBOX | WS_TABSTOP, kCheck, {10, 40, 110, 60});
        m_list = make(u"ListBox", u"", WS_TABSTOP, kList, {10, 70, 110, 150});
        m_combo = make(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_TABSTOP, kCombo, {160, 80, 280, 180});
        m_ok = make(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, {120, 10, 200, 34});
        m_cancel = make(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, {210, 10, 290, 34});
        SendMessageW(m_check, BM_SETCHECK, BST_CHECKED, 0);
        for (const char16_t* item : {u"First", u"Second"})
            SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageW(m_list, LB_SETCURSEL, 1, 0);
        SendMessageW(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Chosen"));
        SendMessageW(m_combo, CB_SETCURSEL, 0, 0);
        g_commands.clear();
    }
    void TearDown() override
    {
        if (m_host)
            DestroyWindow(m_host);
        if (m_picture)
            DeleteObject(m_picture);
        std::error_code ec;
        fs::remove(m_path, ec);
    }

    // The host's picture, painted and composed as a display shows it.
    HDC picture()
    {
        m_path = fs::temp_directory_path() / ("faces-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(UserSaveWindowPng(m_host, m_path.c_str()));
        m_picture = GdiLoadBitmapPng(m_path.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, m_picture);
        return dc;
    }
    // The pixels of a rectangle of the host that are not `colour`.
    static int others(HDC dc, RECT r, COLORREF colour)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += GetPixel(dc, x, y) != colour;
        return n;
    }

    HWND m_host = nullptr, m_group = nullptr, m_edit = nullptr, m_check = nullptr, m_list = nullptr,
         m_combo = nullptr, m_ok = nullptr, m_cancel = nullptr;
    HBITMAP m_picture = nullptr;
    fs::path m_path;
};

TEST_F(ControlFace, ControlsPaintTheirFacesAndTexts)
{
    HDC dc = picture();
    ASSERT_NE(m_picture, nullptr);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), field = GetSysColor(COLOR_WINDOW),
                   highlight = GetSysColor(COLOR_HIGHLIGHT);
    struct Case {
        const char* what;
        POINT at;        // a pixel of the face, in the host
        COLORREF colour; // its colour
        RECT text;       // where the control's text or mark shows
        COLORREF back;   // the colour the text stands on
    };
    const Case cases[] = {
        {"edit", {12, 28}, field, {10, 10, 60, 30}, field},
        {"check box", {100, 50}, face, {10, 40, 60, 60}, face},
        {"list's selected item", {100, 70 + 16 + 2}, highlight, {10, 86, 60, 102}, highlight},
        {"list's field", {100, 140}, field, {10, 70, 60, 86}, field},
        {"push button", {125, 30}, face, {140, 12, 180, 32}, face},
        {"combo's field", {165, 84}, field, {162, 82, 230, 96}, field},
        {"group box's inside", {200, 170}, face, {155, 60, 200, 72}, face},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPixel(dc, c.at.x, c.at.y), c.colour) << c.what;
        EXPECT_GT(others(dc, c.text, c.back), 10) << c.what << ": no text";
    }
    // A drop-down combo shows its field: below it the group box's face shows.
    EXPECT_EQ(GetPixel(dc, 200, 150), face);
    DeleteDC(dc);
}

// A trackbar draws its sunken channel, its ticks at both ends below the thumb and the thumb at
// its position, on the dialog's face: no black box; a new position redraws the thumb there.
TEST_F(ControlFace, TrackbarPaintsItsChannelTicksAndThumbWhereItsPositionIs)
{
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    // 130 x 30 at (10, 155): the channel from x 8 to 122 of it, its middle at y 13.
    HWND slider = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 155, 130, 30,
                                  m_host, nullptr, nullptr, nullptr);
    ASSERT_NE(slider, nullptr);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    const COLORREF face = GetSysColor(COLOR_BTNFACE), field = GetSysColor(COLOR_WINDOW),
                   ink = GetSysColor(COLOR_BTNTEXT);
    struct Case {
        int pos;
        int thumbX, freeX; // the thumb's middle, and a place of the channel it leaves free
    };
    for (const Case& c : {Case{0, 18, 110}, Case{100, 132, 30}}) {
        SendMessageW(slider, TBM_SETPOS, TRUE, c.pos);
        HDC dc = picture();
        ASSERT_NE(m_picture, nullptr);
        EXPECT_EQ(GetPixel(dc, c.freeX, 155 + 13), field) << c.pos << ": the channel's inside";
        EXPECT_EQ(GetPixel(dc, c.thumbX, 155 + 13), face) << c.pos << ": the thumb over the channel";
        EXPECT_EQ(GetPixel(dc, 70, 155 + 5), face) << c.pos << ": the ground above the channel";
        for (int tickX : {18, 132})
            EXPECT_EQ(GetPixel(dc, tickX, 155 + 26), ink) << c.pos << ": the end tick at " << tickX;
        EXPECT_LT(30 * 130 - others(dc, {10, 155, 140, 185}, ink), 100) << c.pos << ": a black box";
        DeleteDC(dc);
        DeleteObject(m_picture);
        m_picture = nullptr;
    }
}

TEST_F(ControlFace, DialogKeysPressCancelTheDefaultOrTheFocusedButtonAndMoveTheFocus)
{
    struct Case {
        HWND focus;
        UINT key;
        std::vector<int> commands; // the buttons pressed
        HWND focusAfter;
    };
    const Case cases[] = {
        {m_edit, VK_ESCAPE, {IDCANCEL}, m_edit},
        {m_edit, VK_RETURN, {IDOK}, m_edit},
        {m_cancel, VK_RETURN, {IDCANCEL}, m_cancel},
        {m_edit, VK_TAB, {}, m_check},
        {m_cancel, VK_TAB, {}, m_edit}, // round to the first
        {m_edit, 'A', {}, m_edit},       // not a dialog key
    };
    for (const Case& c : cases) {
        SetFocus(c.focus);
        g_commands.clear();
        const MSG m{c.focus, WM_KEYDOWN, c.key, 0, 0, {}};
        EXPECT_EQ(qvmfc::DialogMessage(m_host, m) != FALSE, c.key != 'A') << c.key;
        EXPECT_EQ(g_commands, c.commands) << c.key;
        EXPECT_EQ(GetFocus(), c.focusAfter) << c.key;
    }
}

} // namespace
