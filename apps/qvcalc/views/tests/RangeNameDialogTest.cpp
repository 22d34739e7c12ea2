// The range-name dialog: adding, redefining, showing and deleting the workbook's names, and the
// command that opens it.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/views/RangeNameDialog.h"
#include "apps/qvcalc/views/ViewCommands.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Filled by Record and emptied in SetUp, so each test counts only its own messages. It stands
// outside the fixture because the hook is a plain function, which has no fixture to reach.
std::vector<std::u16string> g_said;
// Takes the place of the message box: keeps the text, a null one as empty, and answers IDOK at
// once.
int Record(LPCWSTR text, UINT, UINT)
{
    g_said.emplace_back(text ? text : u"");
    return IDOK;
}

class RangeNames : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        g_said.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    void TearDown() override
    {
        // The hook and the script are set through free functions, not fixture members, so they are
        // cleared here or they would reach into the next test.
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
    static std::u16string Text(CDialog& d, int id)
    {
        CString s;
        d.GetDlgItemText(id, s);
        return std::u16string(s.GetString());
    }
    // Talks to the list box by window messages. LB_SETCURSEL sends the dialog no selection notice,
    // so a test calls ShowSelectedName itself after SetCurSel.
    struct List {
        HWND h;
        explicit List(CDialog& d) : h(::GetDlgItem(d.m_hWnd, CSIDC_RANGE_NAMES)) {}
        int GetCount() const { return int(::SendMessageW(h, LB_GETCOUNT, 0, 0)); }
        int GetCurSel() const { return int(::SendMessageW(h, LB_GETCURSEL, 0, 0)); }
        void SetCurSel(int at) const { ::SendMessageW(h, LB_SETCURSEL, WPARAM(at), 0); }
    };
    CSNameManager& Names() { return book->GetNameManager(); }
};

TEST_F(RangeNames, AddsRedefinesShowsAndDeletesNames)
{
    // Columns 1 to 2 and rows 1 to 3, both ends included: B2:C4, with B2 active.
    grid().SelectRangeWithActive(RECT{1, 1, 2, 3}, POINT{1, 1});
    CSRangeNameDialog d(&frame, &grid());
    // Created without a modal loop, so the test can call the dialog's methods one by one.
    ASSERT_TRUE(d.Create(CSIDD_RANGE_NAME, &frame));
    const std::u16string selection = Text(d, CSIDC_RANGE_REFERENCE);
    EXPECT_FALSE(selection.empty()) << "the selection is offered";

    d.SetDlgItemText(CSIDC_RANGE_NAME, u"Totals");
    d.AddName();
    EXPECT_TRUE(Names().HasName(u"Totals"));
    // A second definition of the name adds no second entry.
    d.SetDlgItemText(CSIDC_RANGE_REFERENCE, u"=D1");
    d.AddName();
    EXPECT_EQ(List(d).GetCount(), 1);
    d.SetDlgItemText(CSIDC_RANGE_NAME, u"Other");
    d.AddName();
    ASSERT_EQ(List(d).GetCount(), 2);
    // An invalid name is refused and the list stays.
    d.SetDlgItemText(CSIDC_RANGE_NAME, u"2x");
    d.AddName();
    // One message in all: the three accepted adds before it said nothing. The assertion also
    // guards the index below.
    ASSERT_EQ(g_said.size(), 1u);
    EXPECT_EQ(g_said[0], u"#10670");
    EXPECT_EQ(List(d).GetCount(), 2);

    // Choosing an entry shows its areas; deleting the last entry chooses the one before it.
    List(d).SetCurSel(0);
    // Totals is entry 0 and Other entry 1, the order they were added in, not the alphabet's.
    d.ShowSelectedName();
    EXPECT_EQ(Text(d, CSIDC_RANGE_NAME), u"Totals");
    EXPECT_EQ(Text(d, CSIDC_RANGE_REFERENCE), Names().GetNameOrThrow(u"Totals").areas.PrintAreas(&sheet()));
    List(d).SetCurSel(1);
    d.DeleteSelectedName();
    EXPECT_FALSE(Names().HasName(u"Other"));
    EXPECT_EQ(List(d).GetCurSel(), 0);
    EXPECT_EQ(Text(d, CSIDC_RANGE_NAME), u"Totals");

    d.DeleteAllNames();
    EXPECT_FALSE(Names().HasName(u"Totals")) << "the names leave the workbook, not only the list";
    EXPECT_EQ(List(d).GetCount(), 0);
    EXPECT_EQ(Text(d, CSIDC_RANGE_NAME), u"");
    d.DestroyWindow();
}

TEST_F(RangeNames, TheNameOfTheSelectionIsChosenWhenTheDialogOpens)
{
    grid().SelectRangeWithActive(RECT{1, 1, 2, 3}, POINT{1, 1});
    {
        // This dialog is gone before the next opens, so only the workbook can carry Block over to
        // it. The selection stays B2:C4 throughout.
        CSRangeNameDialog d(&frame, &grid());
        ASSERT_TRUE(d.Create(CSIDD_RANGE_NAME, &frame));
        d.SetDlgItemText(CSIDC_RANGE_NAME, u"Block");
        d.AddName();
        d.DestroyWindow();
    }
    CSRangeNameDialog d(&frame, &grid());
    ASSERT_TRUE(d.Create(CSIDD_RANGE_NAME, &frame));
    EXPECT_EQ(List(d).GetCurSel(), 0);
    EXPECT_EQ(Text(d, CSIDC_RANGE_NAME), u"Block");
    d.DestroyWindow();
}

TEST_F(RangeNames, TheCommandOpensTheDialogWhenNoCellIsEdited)
{
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    // One answer per showing: the first types the name and presses Add, the second closes the
    // dialog. The script must be in place before the command is sent, as SendMessageW returns only
    // once the command is handled.
    HeadlessScriptSetForTesting({{u"#11304", CSIDC_RANGE_ADD, {{CSIDC_RANGE_NAME, u"First"}}},
                                 {u"#11304", IDCANCEL, {}}});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_INSERT_RANGENAME, 0);
    EXPECT_TRUE(Names().HasName(u"First"));
}

} // namespace
