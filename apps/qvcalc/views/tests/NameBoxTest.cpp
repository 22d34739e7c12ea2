// The name box: a defined name selects its areas, a typed reference selects itself, a new
// valid name is defined for the selection, an invalid one shows 10670; the list keeps the text.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/RangeNameCombo.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class NameBox : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        box = frame.GetNameBox();
        ASSERT_TRUE(box->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 120, 200}, &frame, 40100));
        box->SetFrameData(&frame);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        ViewTest::TearDown();
    }
    void Enter(const char16_t* text)
    {
        box->SetWindowText(text);
        box->SetFocus();
        TestInputKeyPress(VK_RETURN);
        TestPumpMessages();
    }
    RECT Current() { return grid().GetRangeList().back().range; }
    CSRangeNameCombo* box = nullptr;
};

TEST_F(NameBox, GoesToNamesAndReferencesAndDefinesNewNames)
{
    grid().SelectRangeWithActive(RECT{1, 1, 2, 3}, POINT{1, 1});
    Enter(u"Totals");
    EXPECT_TRUE(book->GetNameManager().HasName(u"Totals"));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(::GetFocus(), hwnd());

    Enter(u"D5");
    RECT r = Current();
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(grid().GetActiveCell().y, 4);

    Enter(u"Totals");
    r = CSGridView::Normalize(Current());
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 3);

    Enter(u"2x");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10670");
    EXPECT_FALSE(book->GetNameManager().HasName(u"2x"));

    box->SetWindowText(u"typed");
    box->RefillNames();
    EXPECT_EQ(box->GetCount(), 1);
    CString text;
    box->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"typed");
}

TEST_F(NameBox, ASheetQualifiedReferenceSelectsItsCellsOnThatSheet)
{
    const std::u16string name(book->GetSheetName(0).GetString());
    // The test's sheet names are resource numbers ("#…"), so the name is quoted.
    Enter((u"'" + name + u"'!C7").c_str());
    EXPECT_TRUE(g_messages.empty());
    const RECT r = Current();
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(grid().GetActiveCell().y, 6);
}

TEST_F(NameBox, TheDropDownKeepsTheTypedTextAndAChosenNameIsSelected)
{
    grid().SelectRangeWithActive(RECT{4, 8, 5, 9}, POINT{4, 8});
    Enter(u"Block");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    box->SetWindowText(u"typed");
    // The toolkit reflects the box's notifications to it.
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, MAKEWPARAM(40100, CBN_DROPDOWN), LPARAM(box->m_hWnd));
    EXPECT_EQ(box->GetCount(), 1);
    CString text;
    box->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"typed");
    box->SetCurSel(0);
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, MAKEWPARAM(40100, CBN_SELENDOK), LPARAM(box->m_hWnd));
    const RECT r = CSGridView::Normalize(Current());
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 9);
    EXPECT_EQ(::GetFocus(), hwnd());
}

} // namespace
