// The owner-drawn tool button: split clicks, check and group rules, types and text styles,
// the hot look and the disabled look.
#include "libs/qvctrls/button/FooButton.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "platform/mfcui/Dc.h"

#include "CtrlTestSupport.h"

namespace {

using ctrltest::g_received;

// Records, for each click a button reports, whether its split part was hit.
class ClickParent : public ctrltest::LogWnd {
public:
    // One entry for each click that came from a FooButton, in order.
    std::vector<bool> multiClicks;
    // The flag is read while BN_CLICKED is being delivered, because the button clears it once the
    // click is over; a test that asked afterwards would find false.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            if (auto* b = dynamic_cast<FooButton*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))))
                multiClicks.push_back(b->isMultiClicked());
        return ctrltest::LogWnd::WindowProc(msg, wParam, lParam);
    }
};

// Works the buttons by real mouse input on a parent that notes each click's split flag. Make
// creates a button and gives it its type, Click presses and releases it, and a Picture shows how
// it looks at that moment. The buttons are locals of the tests, so they are destroyed before
// TearDown destroys the parent. Groups, the reference count and the gradient entry are static in
// FooButton and so shared by all buttons alive.
class FooButtonTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_parent.Make()); }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        TestPumpMessages();
        g_received.clear();
    }
    // Each id its own row, so that the mouse finds the button.
    bool Make(FooButton& b, int type, int id, LPCWSTR text = u"Go", CRect r = CRect(10, 10, 90, 34))
    {
        // Ids start at 1. Rows are 30 pixels apart and the default button is 24 high, so id 2
        // covers 40 to 64 and never overlaps id 1.
        r.OffsetRect(0, 30 * (id - 1));
        if (!b.Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, &m_parent, UINT(id)))
            return false;
        b.setType(type);
        return true;
    }
    // Takes client coordinates of the button. The queue is pumped after each half so that the
    // press has been handled before the release arrives.
    void Click(FooButton& b, int x, int y)
    {
        TestInputMouseAt(b.m_hWnd, WM_LBUTTONDOWN, x, y);
        TestPumpMessages();
        TestInputMouseAt(b.m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
    }
    ClickParent m_parent;
};

TEST_F(FooButtonTest, TheSplitPartSetsTheMultiClickFlagForTheClickOnly)
{
    FooButton b;
    ASSERT_TRUE(Make(b, FooButton::Type_Multi, 1));
    EXPECT_EQ(b.GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    // The split part starts at 80 - 18 = 62, so 70 hits it and 20 does not.
    Click(b, 70, 10); // within the right 18 pixels of 80
    Click(b, 20, 10);
    EXPECT_EQ(m_parent.multiClicks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(b.isMultiClicked()) << "cleared after the click";
    FooButton plain;
    ASSERT_TRUE(Make(plain, FooButton::Type_Normal, 2));
    // Column 75 would be in the split part of a Type_Multi button; a normal one has none.
    Click(plain, 75, 10);
    EXPECT_EQ(m_parent.multiClicks.back(), false);
}

TEST_F(FooButtonTest, CheckAndGroupRules)
{
    FooButton a, b, c, radio, loose;
    ASSERT_TRUE(Make(a, FooButton::Type_Check, 1));
    ASSERT_TRUE(Make(b, FooButton::Type_Check, 2));
    ASSERT_TRUE(Make(c, FooButton::Type_HotCheck, 3));
    ASSERT_TRUE(Make(radio, FooButton::Type_Radio, 4));
    ASSERT_TRUE(Make(loose, FooButton::Type_Check, 5));
    EXPECT_FALSE(a.addToGroup(u""));
    // The radio and loose buttons stay out of the group, to show what holds without one.
    for (FooButton* x : {&a, &b, &c})
        ASSERT_TRUE(x->addToGroup(u"align"));
    CPtrArray* group = nullptr;
    // The array stays the group's own, not a copy: the same pointer shows 3 members here and 2
    // after b has left.
    FooButton::getButtonGroup(u"align", group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize(), 3);
    a.check(true);
    // Checking one member unchecks the one that was checked, here across two types, Type_Check and
    // Type_HotCheck.
    c.check(true);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(c.isChecked());
    Click(c, 5, 5);
    EXPECT_TRUE(c.isChecked()) << "a grouped button stays checked";
    Click(b, 5, 5);
    EXPECT_TRUE(b.isChecked());
    EXPECT_FALSE(c.isChecked());
    Click(loose, 5, 5);
    EXPECT_TRUE(loose.isChecked());
    Click(loose, 5, 5);
    EXPECT_FALSE(loose.isChecked()) << "an ungrouped check button toggles";
    Click(radio, 5, 5);
    Click(radio, 5, 5);
    EXPECT_TRUE(radio.isChecked()) << "a radio click always checks";
    EXPECT_TRUE(b.removeFromGroup());
    // The second call fails because b is no longer in a group.
    EXPECT_FALSE(b.removeFromGroup());
    EXPECT_EQ(group->GetSize(), 2);
}

TEST_F(FooButtonTest, SetTypeClearsTheCheckAndTextStyleFourHidesTheCaption)
{
    FooButton b;
    ASSERT_TRUE(Make(b, FooButton::Type_CheckBox, 1));
    b.check(true);
    EXPECT_TRUE(b.isChecked());
    b.setType(FooButton::Type_Radio);
    EXPECT_FALSE(b.isChecked()) << "types 9 and 10 lose the check too";
    b.setType(FooButton::Type_Check);
    b.check(true);
    // Changing between the two check types keeps the check, unlike the change from check box to
    // radio above.
    b.setType(FooButton::Type_HotCheck);
    EXPECT_TRUE(b.isChecked());
    // An unknown type is ignored, so the button keeps the type and the check it had.
    b.setType(12);
    EXPECT_EQ(b.getType(), FooButton::Type_HotCheck);
    b.check(false);
    b.setType(FooButton::Type_Normal);
    b.check(true);
    EXPECT_FALSE(b.isChecked()) << "a push button has no check";

    b.setTextStyle(FooButton::Text_Left);
    // Style 4 hides the caption but is not stored: getTextStyle still gives the style set before.
    b.setTextStyle(4);
    EXPECT_EQ(b.getTextStyle(), FooButton::Text_Left);
    ctrltest::Picture p(b.m_hWnd);
    ASSERT_TRUE(p.ok());
    // Row 12 is the middle of the 24 pixel button; 6 columns at each side are left out.
    for (int x = 6; x < 74; ++x)
        ASSERT_NE(p.at(x, 12), GetSysColor(COLOR_BTNTEXT)) << "no caption at " << x;
}

TEST_F(FooButtonTest, AHotButtonIsFlatUntilTheMouseComes)
{
    FooButton b;
    ASSERT_TRUE(Make(b, FooButton::Type_Hot, 1));
    {
        // A Picture keeps the look from when it was made, so each state needs a new one.
        ctrltest::Picture p(b.m_hWnd);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.at(0, 0), GetSysColor(COLOR_BTNFACE));
    }
    TestInputMouseAt(b.m_hWnd, WM_MOUSEMOVE, 5, 5);
    TestPumpMessages();
    EXPECT_TRUE(b.isHovering());
    {
        ctrltest::Picture p(b.m_hWnd);
        EXPECT_EQ(p.at(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
        // The last pixel of an 80 x 24 button: the raised edge is light at the top left and dark
        // at the bottom right.
        EXPECT_EQ(p.at(79, 23), GetSysColor(COLOR_BTNSHADOW));
    }
    b.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(b.isHovering());
}

TEST_F(FooButtonTest, ADisabledButtonIsEmbossedAndEtched)
{
    FooButton b;
    ASSERT_TRUE(Make(b, FooButton::Type_Normal, 1, u"Insert", CRect(10, 10, 110, 34)));
    b.setTextStyle(FooButton::Text_Left);
    b.setBitmapId(13002);
    // Counts the pixels of one colour in columns x0 up to but not including x1, rows 2 to 21,
    // which leaves out the top and bottom edges.
    auto count = [](const ctrltest::Picture& p, COLORREF c, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 2; y < 22; ++y)
                n += p.at(x, y) == c;
        return n;
    };
    {
        ctrltest::Picture p(b.m_hWnd);
        ASSERT_TRUE(p.ok());
        // The bitmap is looked for in columns 5 to 20 and the caption from 26 on, so neither count
        // picks up the other.
        EXPECT_GT(count(p, RGB(0, 128, 0), 5, 21), 0) << "the bitmap's green mark";
        EXPECT_EQ(count(p, RGB(255, 0, 255), 5, 21), 0) << "magenta is transparent";
        EXPECT_GT(count(p, GetSysColor(COLOR_BTNTEXT), 26, 95), 0);
    }
    b.enable(false);
    ctrltest::Picture p(b.m_hWnd);
    EXPECT_EQ(count(p, RGB(0, 128, 0), 5, 21), 0);
    EXPECT_GT(count(p, GetSysColor(COLOR_BTNSHADOW), 5, 21), 0) << "embossed";
    // The highlight is looked for one column further right than the shadow, as the embossed look
    // puts it one pixel off; the caption below is checked the same way.
    EXPECT_GT(count(p, GetSysColor(COLOR_BTNHIGHLIGHT), 6, 22), 0);
    EXPECT_EQ(count(p, GetSysColor(COLOR_BTNTEXT), 26, 95), 0);
    EXPECT_GT(count(p, GetSysColor(COLOR_GRAYTEXT), 26, 95), 0) << "etched caption";
    EXPECT_GT(count(p, GetSysColor(COLOR_BTNHIGHLIGHT), 27, 96), 0);
}

TEST_F(FooButtonTest, GroupsEndWithTheLastButton)
{
    {
        FooButton a;
        ASSERT_TRUE(Make(a, FooButton::Type_Check, 1));
        a.addToGroup(u"g");
        // Counts the buttons alive. The first one loads the gradient function, and the group ends
        // when the count is back at 0.
        EXPECT_EQ(FooButton::m_nRefs, 1);
        EXPECT_NE(FooButton::m_dllGradientFillFunc, nullptr);
    }
    EXPECT_EQ(FooButton::m_nRefs, 0);
    FooButton b;
    CPtrArray* group = nullptr;
    FooButton::getButtonGroup(u"g", group);
    EXPECT_EQ(group, nullptr);
}

TEST_F(FooButtonTest, GradientsWithAndWithoutTheGradientEntry)
{
    // Its only use is to be alive, which keeps the gradient entry loaded for the first drawing.
    FooButton b;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    CDC dc;
    dc.Attach(CreateCompatibleDC(screen));
    CBitmap bm;
    bm.CreateCompatibleBitmap(&dc, 20, 255);
    CBitmap* old = dc.SelectObject(&bm);
    FooButton::drawGradientRect(&dc, CRect(0, 0, 20, 255), RGB(0, 0, 0), RGB(254, 254, 254), true);
    // Read before the second drawing covers the same bitmap.
    const COLORREF top = dc.GetPixel(5, 0), bottom = dc.GetPixel(5, 254);
    // The entry is static, so it is put back at once for later buttons. With null,
    // drawGradientRect draws the bands itself.
    FooGradientFillFunc saved = FooButton::m_dllGradientFillFunc;
    FooButton::m_dllGradientFillFunc = nullptr;
    FooButton::drawGradientRect(&dc, CRect(0, 0, 20, 255), RGB(0, 0, 0), RGB(254, 254, 254), true);
    FooButton::m_dllGradientFillFunc = saved;
    EXPECT_EQ(dc.GetPixel(5, 0), RGB(0, 0, 0));
    // The height of 255 gives one row to each band: 254 * 100 / 255 is 99 in whole numbers. The
    // system's gradient may round differently, so its ends are checked only roughly.
    EXPECT_EQ(dc.GetPixel(5, 100), RGB(99, 99, 99)) << "band i is start + (end - start) * i / 255";
    EXPECT_LT(GetRValue(top), 4);
    EXPECT_GT(GetRValue(bottom), 240);
    // Taken out of the DC first, since bm deletes its bitmap at the end of the scope.
    dc.SelectObject(old);
    DeleteDC(screen);
}

TEST_F(FooButtonTest, ToolTipHasOneToolWithTheText)
{
    FooButton b;
    ASSERT_TRUE(Make(b, FooButton::Type_Normal, 1));
    b.SetToolTipText(u"Insert row");
    // A second text replaces the first one and adds no second tool.
    b.SetToolTipText(u"Insert rows");
    EXPECT_EQ(b.GetToolTip().GetToolCount(), 1);
    CString text;
    b.GetToolTip().GetText(text, &b, 1);
    EXPECT_EQ(text, CString(u"Insert rows"));
}

} // namespace
