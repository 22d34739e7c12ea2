// "QVLINE" and "QVUNDERLINE": their state messages and what they paint.
#include "libs/qvctrls/line/LineCtrl.h"

#include "CtrlTestSupport.h"

namespace {

using ctrltest::Picture;

class LineCtrlTest : public ctrltest::ParentTest {
protected:
    // Makes the control 20 pixels high at (10, 10) in the parent. The pictures below use the
    // control's own coordinates, so its last column is width - 1.
    HWND Make(LPCWSTR cls, LPCWSTR text, int width = 200, DWORD style = 0)
    {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, 20, m_parent,
                               reinterpret_cast<HMENU>(INT_PTR(77)), nullptr, nullptr);
    }
    // The caption's measured rectangle, as the control measures it.
    static RECT Measure(LPCWSTR text, bool bold)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // Starts from the stock GUI font and changes the weight alone, so the expected positions
        // follow whatever font the machine has.
        LOGFONTW lf{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        if (bold)
            lf.lfWeight = FW_BOLD;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT draws nothing; it sets the right and bottom edges, which from a start at 0
        // are the caption's width and height.
        DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        // A font must not be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return r;
    }
};

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(LineCtrlTest, DefaultsAndSettersOfBothClasses)
{
    HWND line = Make(u"QVLINE", u"Lines");
    HWND under = Make(u"QVUNDERLINE", u"Colors");
    ASSERT_TRUE(line && under);
    // The classes differ in their defaults: blue text and distance 6 for the line, black text and
    // distance 2 for the underline.
    EXPECT_EQ(SendMessageW(line, QVLM_GETTEXTCOLOR, 0, 0), LRESULT(RGB(0, 70, 213)));
    EXPECT_EQ(SendMessageW(under, QVLM_GETTEXTCOLOR, 0, 0), 0);
    EXPECT_EQ(SendMessageW(line, QVLM_GETDISTANCE, 0, 0), 6);
    EXPECT_EQ(SendMessageW(under, QVLM_GETDISTANCE, 0, 0), 2);
    EXPECT_EQ(SendMessageW(line, QVLM_GETLINEWIDTH, 0, 0), 1);
    EXPECT_EQ(SendMessageW(line, QVLM_GETLINECOLOR, 0, 0), LRESULT(GetSysColor(COLOR_BTNSHADOW)));

    CQVLineCtrl wrapper;
    ASSERT_TRUE(wrapper.SubclassWindow(line));
    // Empties the update region, so the check after the three setters sees what they invalidate
    // and nothing older.
    TestPumpMessages();
    wrapper.SetLineColor(kRed);
    wrapper.SetLineWdith(3);
    wrapper.SetDistToLine(9);
    EXPECT_EQ(wrapper.GetLineColor(), kRed);
    EXPECT_EQ(wrapper.GetLineWidth(), 3);
    EXPECT_EQ(wrapper.GetDistToLine(), 9);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(line, &update, FALSE)) << "a wrapper's setter does not repaint";
    // The wrapper reads this colour back although it was set by message: both ways reach the same
    // state of the control.
    SendMessageW(line, QVLM_SETTEXTCOLOR, 1, kRed);
    EXPECT_TRUE(GetUpdateRect(line, &update, FALSE)) << "2036 with wParam 1 repaints";
    EXPECT_EQ(wrapper.GetTextColor(), kRed);
    TestPumpMessages();
    // WM_USER is 1024, so this is message 2038. The pump before it cleared the repaint that the
    // text colour had asked for.
    EXPECT_EQ(SendMessageW(line, WM_USER + 1014, 1, 5), 0);
    EXPECT_FALSE(GetUpdateRect(line, &update, FALSE)) << "2038 is not handled";
    // The window goes on living after the wrapper object, so it is detached first.
    wrapper.UnsubclassWindow();

    WCHAR buf[4];
    // The size of 4 includes the terminating null: "Colors" is cut to "Col" and the answer counts
    // the 3 characters copied.
    EXPECT_EQ(SendMessageW(under, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buf)), 3);
    EXPECT_EQ(std::u16string(buf), u"Col");
    SendMessageW(under, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Position"));
    WCHAR full[32];
    EXPECT_EQ(SendMessageW(under, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(full)), 8);
}

TEST_F(LineCtrlTest, LineRunsFromTheCaptionsEndAndGreysWhenDisabled)
{
    HWND line = Make(u"QVLINE", u"Lines", 200, WS_DISABLED);
    ASSERT_TRUE(line);
    SendMessageW(line, QVLM_SETLINECOLOR, 0, kRed);
    const RECT m = Measure(u"Lines", false);
    // The line's row is one above the middle of the caption: a caption 16 pixels high gives 16 / 2
    // - 1 = 7.
    const int y = (m.top + m.bottom) / 2 - 1;
    {
        Picture p(line);
        ASSERT_TRUE(p.ok());
        // The line starts at the caption's width plus the default distance of 6, and the check
        // after it shows that it reaches the last column.
        EXPECT_EQ(p.FindX(y, 0, 200, kRed), m.right + 6) << "created disabled, drawn as enabled";
        EXPECT_EQ(p.at(199, y), kRed);
    }
    EnableWindow(line, TRUE); // WM_ENABLE comes only with a change
    EnableWindow(line, FALSE);
    {
        Picture p(line);
        // FindX answers -1 when the colour is nowhere in the row.
        EXPECT_EQ(p.FindX(y, 0, 200, kRed), -1);
        EXPECT_EQ(p.at(199, y), GetSysColor(COLOR_GRAYTEXT));
        EXPECT_EQ(p.FindX(y, 0, m.right, RGB(0, 70, 213)), -1) << "the caption greys too";
    }
}

TEST_F(LineCtrlTest, ACaptionWiderThanTheWindowHidesTheLine)
{
    HWND line = Make(u"QVLINE", u"A caption far wider than its window", 60);
    ASSERT_TRUE(line);
    SendMessageW(line, QVLM_SETLINECOLOR, 0, kRed);
    Picture p(line);
    ASSERT_TRUE(p.ok());
    // Looks through all 20 rows, so a line drawn at an unexpected height would be found as well.
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(p.FindX(y, 0, 60, kRed), -1) << y;
}

TEST_F(LineCtrlTest, WithoutCaptionTheLineStartsAtTheDistance)
{
    HWND line = Make(u"QVLINE", nullptr);
    ASSERT_TRUE(line);
    SendMessageW(line, QVLM_SETLINECOLOR, 0, kRed);
    Picture p(line);
    // With no caption to measure, the row comes from the window's height, 20 / 2 - 1 = 9, and the
    // start is the distance of 6 from the left edge.
    EXPECT_EQ(p.FindX(20 / 2 - 1, 0, 200, kRed), 6);
}

TEST_F(LineCtrlTest, UnderlineRunsBelowTheBoldCaption)
{
    HWND under = Make(u"QVUNDERLINE", u"Colors");
    ASSERT_TRUE(under);
    SendMessageW(under, QVLM_SETLINECOLOR, 0, kRed);
    // This class draws its caption bold, so the measurement must be bold too.
    const RECT m = Measure(u"Colors", true);
    Picture p(under);
    ASSERT_TRUE(p.ok());
    // The underline starts at column 0, not after the text, and lies the default distance of 2
    // below the caption: a height of 16 puts it in row 18.
    EXPECT_EQ(p.FindX(m.bottom + 2, 0, 200, kRed), 0);
    EXPECT_EQ(p.at(199, m.bottom + 2), kRed);
}

} // namespace
