// The number spin edit: typed text is kept between 1 and the limit, and the scroll steps stop
// at both ends.
#include "apps/qvcalc/frame/SpinEdit.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

namespace {

class SpinEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Spin", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 80, 20), &frame, 1100));
    }
    void TearDown() override
    {
        edit.DestroyWindow();
        frame.DestroyWindow();
    }
    std::u16string Shown() const
    {
        CString text;
        edit.GetWindowText(text);
        return std::u16string(text.GetString(), size_t(text.GetLength()));
    }
    void Type(std::u16string_view text) { ASSERT_TRUE(AfxSetControlValueForTesting(edit.GetSafeHwnd(), text)); }
    void Scroll(UINT code) { edit.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0); }

    CFrameWnd frame;
    CSSpinEdit edit;
};

} // namespace

TEST_F(SpinEdit, TypedNumbersStayBetweenOneAndTheLimit)
{
    struct Case {
        DWORD maximum;
        const char16_t* typed;
        const char16_t* shown;
        int value;
    } cases[] = {
        {100, u"250", u"100", 100}, {100, u"0", u"1", 1},         {100, u"-5", u"100", 100}, {100, u"42", u"42", 42},
        {100, u"100", u"100", 100}, {100, u"abc", u"1", 1},       {0xFFFFFFFF, u"250000", u"250000", 250000},
        {0xFFFFFFFF, u"0", u"1", 1}, {0xFFFFFFFF, u"-3", u"1", 1},
    };
    for (const Case& c : cases) {
        edit.SetMaximum(c.maximum);
        Type(c.typed);
        EXPECT_EQ(Shown(), c.shown) << qvwin::ToUtf8(c.typed) << " up to " << c.maximum;
        EXPECT_EQ(edit.GetValue(), c.value) << qvwin::ToUtf8(c.typed) << " up to " << c.maximum;
    }
}

TEST_F(SpinEdit, StepsStopAtOneAndAtTheLimit)
{
    edit.SetMaximum(3);
    Type(u"1");
    Scroll(SB_LINEDOWN);
    EXPECT_EQ(Shown(), u"1");
    EXPECT_EQ(edit.GetValue(), 1);
    Scroll(SB_LINEUP);
    Scroll(SB_LINEUP);
    Scroll(SB_LINEUP);
    EXPECT_EQ(Shown(), u"3");
    EXPECT_EQ(edit.GetValue(), 3);
    Scroll(SB_LINEDOWN);
    EXPECT_EQ(Shown(), u"2");
    // Other codes only rewrite the text: a rewrite is not read back as typing.
    Scroll(SB_THUMBPOSITION);
    EXPECT_EQ(Shown(), u"2");
    EXPECT_EQ(edit.GetValue(), 2);
}
