// ScrollWindow moves a window's pixels inside its clip only: what lies outside the clip (a fixed
// pane beside a scrolled one, a header above scrolled rows) keeps its pixels, and what the move
// uncovers inside the clip is left to repaint.
#include "platform/user/WinUser.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 10, kCells = 10; // a 100 x 100 client of 10 x 10 cells

COLORREF cellColour(int col, int row) { return RGB(20 * col + 10, 20 * row + 10, 90); }

LRESULT CALLBACK quietProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(h, m, wp, lp);
}

class ScrollWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = quietProc;
        wc.lpszClassName = u"QvScrollWindowTest";
        RegisterClassExW(&wc);
    }
    void SetUp() override
    {
        m_window = CreateWindowExW(0, u"QvScrollWindowTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        TestPumpMessages();
        // Every cell its own colour, nothing left to paint.
        HDC dc = GetDC(m_window);
        for (int row = 0; row < kCells; ++row)
            for (int col = 0; col < kCells; ++col) {
                HBRUSH brush = CreateSolidBrush(cellColour(col, row));
                const RECT r{col * kCell, row * kCell, (col + 1) * kCell, (row + 1) * kCell};
                FillRect(dc, &r, brush);
                DeleteObject(brush);
            }
        ReleaseDC(m_window, dc);
        ValidateRect(m_window, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        TestPumpMessages();
    }
    COLORREF at(int col, int row)
    {
        HDC dc = GetDC(m_window);
        const COLORREF c = GetPixel(dc, col * kCell + kCell / 2, row * kCell + kCell / 2);
        ReleaseDC(m_window, dc);
        return c;
    }
    HWND m_window = nullptr;
};

std::string describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct Probe {
    int col, row;        // the cell looked at after the scroll
    int fromCol, fromRow; // the cell whose pixels it shows then
};

struct Case {
    const char* what;
    int dx, dy;
    std::optional<RECT> scroll, clip;
    std::vector<Probe> probes;
    RECT invalid; // the bounds of what is left to repaint
};

TEST_F(ScrollWindowTest, MovesPixelsInsideTheClipOnly)
{
    const Case cases[] = {
        {"columns to the left, right of a fixed band",
         -10, 0, std::nullopt, RECT{30, 0, 100, 100},
         {{2, 5, 2, 5}, {0, 0, 0, 0}, {3, 5, 4, 5}, {8, 0, 9, 0}},
         RECT{90, 0, 100, 100}},
        {"columns to the right take nothing from the fixed band",
         10, 0, std::nullopt, RECT{30, 0, 100, 100},
         {{2, 5, 2, 5}, {4, 5, 3, 5}, {9, 9, 8, 9}},
         RECT{30, 0, 40, 100}},
        {"rows up, below a fixed header",
         0, -10, std::nullopt, RECT{0, 20, 100, 100},
         {{5, 1, 5, 1}, {5, 2, 5, 3}, {0, 8, 0, 9}},
         RECT{0, 90, 100, 100}},
        {"both ways in a rectangle that scrolls and clips",
         -10, -10, RECT{20, 20, 80, 80}, RECT{20, 20, 80, 80},
         {{1, 1, 1, 1}, {2, 2, 3, 3}, {6, 6, 7, 7}, {8, 8, 8, 8}, {8, 3, 8, 3}, {3, 8, 3, 8}},
         RECT{20, 20, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(ScrollWindow(m_window, c.dx, c.dy, c.scroll ? &*c.scroll : nullptr, c.clip ? &*c.clip : nullptr));
        for (const Probe& p : c.probes)
            EXPECT_EQ(at(p.col, p.row), cellColour(p.fromCol, p.fromRow))
                << "cell " << p.col << "," << p.row << " should show " << p.fromCol << "," << p.fromRow;
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(m_window, &update, FALSE));
        EXPECT_EQ(describe(update), describe(c.invalid));
    }
}

} // namespace
