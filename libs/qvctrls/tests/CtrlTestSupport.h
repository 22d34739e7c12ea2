// Helpers of the controls' tests: a parent window that logs what its children tell it, and
// the pixels of a painted window.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ctrltest {

// One message a parent received: its number and parameters.
struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};
inline std::vector<Received> g_received;
inline LRESULT g_notifyAnswer = 0;

// Logs WM_COMMAND, WM_NOTIFY (its code in wParam), WM_KEYDOWN, scrolls and the private range.
inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        g_received.push_back({msg, WPARAM(hdr->code), LPARAM(hdr->idFrom)});
        return g_notifyAnswer;
    }
    if (msg == WM_COMMAND || msg == WM_KEYDOWN || msg == WM_HSCROLL || msg == WM_VSCROLL ||
        (msg >= WM_USER && msg < 0x8000)) {
        g_received.push_back({msg, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ParentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ParentProc;
            wc.lpszClassName = u"QvCtrlsTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_parent = CreateWindowExW(0, u"QvCtrlsTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        m_parentWnd.Attach(m_parent);
        g_received.clear();
        g_notifyAnswer = 0;
    }
    void TearDown() override
    {
        m_parentWnd.Detach();
        DestroyWindow(m_parent);
        TestPumpMessages();
        g_received.clear();
    }
    // The messages of one number the parent got, in order.
    static std::vector<Received> Only(UINT msg)
    {
        std::vector<Received> out;
        for (const Received& r : g_received)
            if (r.msg == msg)
                out.push_back(r);
        return out;
    }
    // A plain child window with the id, for a control to subclass.
    HWND MakeItem(int id, RECT r, DWORD style = 0, LPCWSTR cls = u"QvCtrlsTestItem", LPCWSTR text = u"")
    {
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DefWindowProcW;
            wc.style = CS_DBLCLKS;
            wc.lpszClassName = u"QvCtrlsTestItem";
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered)
            return nullptr;
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, m_parent, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    }
    HWND m_parent = nullptr;
    CWnd m_parentWnd;
};

// An MFC parent (so that controls see their notifications reflected) that logs the same
// messages as ParentProc into g_received.
class LogWnd : public CWnd {
public:
    BOOL Make(int width = 500, int height = 400)
    {
        return CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            g_received.push_back({msg, WPARAM(hdr->code), LPARAM(hdr->idFrom)});
        } else if (msg == WM_COMMAND || msg == WM_KEYDOWN || msg == WM_HSCROLL || msg == WM_VSCROLL ||
                   (msg >= WM_USER && msg < 0x8000)) {
            g_received.push_back({msg, wParam, lParam});
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// The client area of a window as painted now (children included), to read pixels from.
class Picture {
public:
    explicit Picture(HWND hwnd)
    {
        std::string path = std::filesystem::temp_directory_path().string() + "/qvctrls-" +
                           std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(hwnd)) +
                           ".png";
        if (UserSaveWindowPng(hwnd, path.c_str()))
            m_bitmap = GdiLoadBitmapPng(path.c_str());
        std::remove(path.c_str());
        m_dc = CreateCompatibleDC(nullptr);
        if (m_bitmap)
            m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Picture()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    bool ok() const { return m_bitmap != nullptr; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    // The first x in [from, to) on row y whose pixel has the colour; -1 when none.
    int FindX(int y, int from, int to, COLORREF colour) const
    {
        for (int x = from; x < to; ++x)
            if (at(x, y) == colour)
                return x;
        return -1;
    }

private:
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
};

} // namespace ctrltest
