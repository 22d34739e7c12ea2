#include "platform/user/Clipboard.h"

#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_clip;
UINT g_custom;

HGLOBAL globalText(const char16_t* s)
{
    size_t n = (std::char_traits<char16_t>::length(s) + 1) * 2;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), s, n);
    GlobalUnlock(h);
    return h;
}

std::u16string textOf(HANDLE h)
{
    auto* p = static_cast<const char16_t*>(GlobalLock(h));
    std::u16string s = p ? p : u"";
    GlobalUnlock(h);
    return s;
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_RENDERFORMAT:
        g_clip.push_back("RENDERFORMAT " + std::to_string(wp == g_custom ? 0 : wp));
        SetClipboardData((UINT)wp, globalText(u"rendered late"));
        return 0;
    case WM_RENDERALLFORMATS:
        g_clip.push_back("RENDERALLFORMATS"); // and renders nothing
        return 0;
    case WM_DESTROYCLIPBOARD:
        g_clip.push_back("DESTROYCLIPBOARD");
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"QvClipOwner";
        RegisterClassW(&wc);
        m_owner = CreateWindowW(u"QvClipOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        g_custom = RegisterClipboardFormatW(u"Qv Native Format");
        g_clip.clear();
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        if (IsWindow(m_owner))
            DestroyWindow(m_owner);
    }
    HWND m_owner = nullptr;
};

TEST_F(ClipboardTest, RoundTripsDataAndConvertsText)
{
    ASSERT_TRUE(OpenClipboard(m_owner));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_UNICODETEXT, globalText(u"caf\u00e9"));
    SetClipboardData(g_custom, globalText(u"native"));
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), m_owner);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(CF_UNICODETEXT)), u"caf\u00e9");
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"native");
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(ansi);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "caf\xe9");
    GlobalUnlock(ansi);
    EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_UNICODETEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), g_custom);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    CloseClipboard();

    WCHAR name[64];
    EXPECT_EQ(GetClipboardFormatNameW(g_custom, name, 64), 16);
    EXPECT_EQ(std::u16string(name), u"Qv Native Format");
    EXPECT_EQ(RegisterClipboardFormatW(u"qv native format"), g_custom);
}

TEST_F(ClipboardTest, DelayedRenderingAsksTheOwner)
{
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(g_custom, nullptr), nullptr);
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"rendered late");
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"rendered late"); // asked once
    CloseClipboard();
    DestroyWindow(m_owner); // CF_UNICODETEXT is still promised: the owner renders everything
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"rendered late");
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)); // never rendered: dropped
    CloseClipboard();
    EXPECT_EQ(g_clip, (std::vector<std::string>{"RENDERFORMAT 0", "RENDERALLFORMATS"}));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(ClipboardTest, RequiresOpeningAndIsHeldByOneThread)
{
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    bool otherOpened = true;
    std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_EQ(GetOpenClipboardWindow(), m_owner);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    DWORD seq = GetClipboardSequenceNumber();
    EmptyClipboard(); // the previous owner hears of it
    EXPECT_GT(GetClipboardSequenceNumber(), seq);
    CloseClipboard();
    EXPECT_EQ(g_clip, (std::vector<std::string>{"DESTROYCLIPBOARD"}));
}

} // namespace
