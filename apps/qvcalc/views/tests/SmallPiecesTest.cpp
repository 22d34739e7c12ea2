// Small pieces: the pivot-table list, and the style name box's completion and buttons.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/PivotList.h"
#include "apps/qvcalc/views/StyleNameBox.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/StdControls.h"

#include <memory>
#include <vector>

namespace {

using viewtest::ViewTest;

// Checks that pivot tables are removed from their owning list by address, that a table joins it
// only when the wizard yields one, and that a style name box completes names and switches its
// buttons. The list tests pass a callable in place of the wizard, while the sheet test runs the
// real one from a headless script. The style box tests build a small panel and hand its
// notifications straight to the handler, then read the text and button states back from the
// windows.
TEST(PivotList, RemovesAnyTableItHoldsAndAddsThroughTheWizard)
{
    CSPivotList list;
    for (const char16_t* name : {u"one", u"two", u"three"}) {
        auto t = std::make_unique<CSPivotTable>();
        t->sheet = name;
        list.push_back(std::move(t));
    }
    // This table lives on the stack and was not put in the list. Removal has to look the pointer
    // up first and answer 0 for a stranger or for null, because erasing or deleting on trust would
    // free an object the list does not own.
    CSPivotTable outside;
    EXPECT_EQ(RemovePivotTable(list, &outside), 0);
    EXPECT_EQ(RemovePivotTable(list, nullptr), 0);
    EXPECT_EQ(list.size(), 3u);
    // The pointer passed in dangles after this call, since the list owned the table. The
    // neighbours close up in order, so "one" and "three" become entries 0 and 1.
    EXPECT_EQ(RemovePivotTable(list, list[1].get()), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->sheet, u"one");
    EXPECT_EQ(list[1]->sheet, u"three");
    // The first table is removable too.
    EXPECT_EQ(RemovePivotTable(list, list[0].get()), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->sheet, u"three");

    // An empty pointer from the callable stands for a cancelled wizard: the result is null and no
    // empty entry may be left in the list.
    EXPECT_EQ(AddPivotTable(list, [] { return std::unique_ptr<CSPivotTable>(); }), nullptr);
    EXPECT_EQ(list.size(), 1u);
    CSPivotTable* added = AddPivotTable(list, [] { return std::make_unique<CSPivotTable>(); });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(list.back().get(), added);
}

class PivotListStyle : public ViewTest {};

TEST_F(PivotListStyle, ANewTableTakesTheDefaultDesignStyle)
{
    CString style;
    style.LoadString(10721);
    ASSERT_GT(style.GetLength(), 0) << "the language strings are loaded";
    CSPivotList list;
    CSPivotTable* added = AddPivotTable(list, [] { return std::make_unique<CSPivotTable>(); });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->texts[1], std::u16string(style.GetString(), size_t(style.GetLength())));
}

TEST_F(PivotListStyle, TheWizardOverTheSheetAddsItsTableOnThatSheetAndACancelAddsNothing)
{
    qvmfc::SetStringLoader(nullptr); // the wizard's caption as the program has it
    const char16_t* rows[3][2] = {{u"Region", u"Amount"}, {u"North", u"3"}, {u"South", u"4"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sheet().SetCellText(c, r, rows[r][c]);
    const std::u16string sheetName = u"Data";
    book->RenameSheet(sheet().GetSheetIndex(), sheetName);
    // Read after the string loader was changed, so that the expected name comes from the same
    // source as the one the new table gets.
    CString style;
    style.LoadString(10721);
    constexpr const char16_t* kWizard = u"PivotTable Wizard";

    CSPivotList list;
    // One table is there beforehand, so a cancel must leave the count at 1 rather than merely
    // leave an empty list empty.
    list.push_back(std::make_unique<CSPivotTable>());
    // A script entry names a dialog by its caption, then gives the button to press and the control
    // values to set first. The caption must match the text the program shows.
    HeadlessScriptSetForTesting({{kWizard, IDCANCEL, {}}});
    EXPECT_EQ(AddPivotTable(view, list, grid()), nullptr);
    EXPECT_EQ(list.size(), 1u);

    // Both wizard steps carry the same caption, so the two entries are told apart by their order:
    // Next on the first step, then Finish with the reference Data!$A$1:$B$3 typed in.
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"0"}}},
                                 {kWizard, ID_WIZFINISH, {{1001, sheetName + u"!$A$1:$B$3"}}}});
    CSPivotTable* added = AddPivotTable(view, list, grid());
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the script for later ones.
    HeadlessScriptSetForTesting({});
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().get(), added);
    EXPECT_EQ(added->sheet, sheetName);
    EXPECT_EQ(added->source.kind, 2) << "a cell-range source";
    EXPECT_EQ(added->texts[1], std::u16string(style.GetString(), size_t(style.GetLength())));
}

// The panel plays the dialog: the handler gets only its window handle and finds the box and the
// buttons by their control ids.
class StyleBox : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(panel.CreateEx(0, AfxRegisterWndClass(0), u"Styles", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                   frame.m_hWnd, nullptr));
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 150, 150}, &panel, IDC_S_STYLE_NAME));
        for (int id : {IDC_S_STYLE_ADD, IDC_S_STYLE_DELETE, IDC_S_STYLE_LOAD}) {
            auto b = std::make_unique<CButton>();
            ASSERT_TRUE(b->Create(u"", WS_CHILD | WS_VISIBLE, RECT{160, 0, 200, 20}, &panel, UINT(id)));
            // The buttons start disabled, so one found enabled later was switched on by the
            // handler.
            b->EnableWindow(FALSE);
            buttons.push_back(std::move(b));
        }
        for (const char16_t* s : {u"Body", u"Heading", u"Total"})
            box.AddString(s);
    }
    // Children go before the panel and the panel before the base fixture, whose frame owns it.
    void TearDown() override
    {
        buttons.clear();
        panel.DestroyWindow();
        ViewTest::TearDown();
    }
    // Setting the text from code sends no CBN_EDITCHANGE, so the notification is passed by hand,
    // with the control id in the low word and the code in the high word.
    void Type(const char16_t* text)
    {
        box.SetWindowText(text);
        CSStyleNameBox::OnCommand(panel.m_hWnd, MAKEWPARAM(IDC_S_STYLE_NAME, CBN_EDITCHANGE));
    }
    std::u16string Text()
    {
        CString s;
        box.GetWindowText(s);
        return std::u16string(s.GetString(), size_t(s.GetLength()));
    }
    bool On(int id) { return ::IsWindowEnabled(::GetDlgItem(panel.m_hWnd, id)) != FALSE; }
    CWnd panel;
    CComboBox box;
    std::vector<std::unique_ptr<CButton>> buttons;
};

TEST_F(StyleBox, TypingCompletesAndTheButtonsFollow)
{
    struct Case {
        const char16_t* typed;
        const char16_t* shown;
        bool add, del, load;
    };
    // A name in the list can be deleted or loaded but not added, a new one only added, and an
    // empty box does nothing. Matching ignores case and takes the list's spelling: "total" becomes
    // "Total".
    const Case cases[] = {
        {u"Hea", u"Heading", false, true, true},
        {u"hea", u"Heading", false, true, true},
        {u"Xyz", u"Xyz", true, false, false},
        {u"", u"", false, false, false},
        {u"total", u"Total", false, true, true},
    };
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Text(), c.shown);
        EXPECT_EQ(On(IDC_S_STYLE_ADD), c.add);
        EXPECT_EQ(On(IDC_S_STYLE_DELETE), c.del);
        EXPECT_EQ(On(IDC_S_STYLE_LOAD), c.load);
    }
    // Typing an unknown name first leaves Add on and the others off, so picking "Body" has to flip
    // all three. SetCurSel sends no notification either, hence the explicit CBN_SELCHANGE.
    Type(u"Xyz");
    box.SetCurSel(0);
    CSStyleNameBox::OnCommand(panel.m_hWnd, MAKEWPARAM(IDC_S_STYLE_NAME, CBN_SELCHANGE));
    EXPECT_FALSE(On(IDC_S_STYLE_ADD));
    EXPECT_TRUE(On(IDC_S_STYLE_DELETE));
    EXPECT_TRUE(On(IDC_S_STYLE_LOAD));
    // The panel has no control with this id, yet the command must count as handled and leave Load
    // enabled.
    EXPECT_TRUE(CSStyleNameBox::OnCommand(panel.m_hWnd, MAKEWPARAM(IDC_S_STYLE_ALL_PAGES, BN_CLICKED)));
    EXPECT_TRUE(On(IDC_S_STYLE_LOAD));
}

} // namespace
