// The metric edit takes digits, backspace and the locale's one-character decimal separator.
#include "libs/qvctrls/edit/MetricEdit.h"

#include "CtrlTestSupport.h"

#include <cstdlib>

namespace {

class MetricEditTest : public ctrltest::ParentTest {
protected:
    void SetUp() override
    {
        ctrltest::ParentTest::SetUp();
        ASSERT_TRUE(AfxRegisterControlClasses());
        ASSERT_TRUE(m_edit.SubclassWindow(MakeItem(50, {0, 0, 100, 20}, 0, u"Edit")));
        // The flag tells an unset variable from an empty one, so TearDown can restore either state
        // for the tests that follow.
        if (const char* old = std::getenv("LC_ALL"))
            m_oldLocale = old, m_hadLocale = true;
    }
    void TearDown() override
    {
        if (m_hadLocale)
            ::setenv("LC_ALL", m_oldLocale.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        m_edit.DestroyWindow();
        ctrltest::ParentTest::TearDown();
    }
    // Sends the text as WM_CHAR, one character at a time, because the filter works on typed
    // characters; SetWindowText goes past it.
    CString Type(std::u16string_view text)
    {
        m_edit.SetWindowText(u"");
        for (char16_t c : text)
            m_edit.SendMessage(WM_CHAR, c, 1);
        CString out;
        m_edit.GetWindowText(out);
        return out;
    }
    QVComCtrl::CMetricEdit m_edit;
    std::string m_oldLocale;
    bool m_hadLocale = false;
};

TEST_F(MetricEditTest, OnlyDigitsBackspaceAndTheLocalesSeparator)
{
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    // The minus, the space, the letters and the comma are dropped, and the 3 joins what is left.
    EXPECT_EQ(Type(u"-12.5 cm,3"), CString(u"12.53"));
    EXPECT_EQ(Type(u"12\b4"), CString(u"14"));
    EXPECT_EQ(Type(u"1\x03\x16\x18"), CString(u"1")) << "Ctrl+C, Ctrl+V and Ctrl+X arrive as characters";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The same edit now takes the comma and drops the dot, so the separator is not fixed when the
    // window is subclassed.
    EXPECT_EQ(Type(u"12.5,75"), CString(u"125,75"));
    m_edit.SetWindowText(u"-3 mm");
    CString set;
    m_edit.GetWindowText(set);
    EXPECT_EQ(set, CString(u"-3 mm")) << "text the program sets is not filtered";
}

} // namespace
