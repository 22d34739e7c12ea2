/*
 * Drives the go-to dialog through window messages: choose a kind, put text in the target box,
 * press OK, then look at the selected range and the messages shown. The fixture builds a book
 * whose first sheet spans two print pages, and a helper opens the dialog modelessly and destroys
 * its window when it leaves scope. The last chosen kind outlives a dialog, so the fixture resets
 * it around each test, while the second test depends on it carrying over from one dialog to the
 * next.
 */
#include "apps/qvcalc/datadlg/GotoDialog.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class GotoDialog : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSGotoDialog::ResetCurrentKindForTesting();
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
        // Rows 1 to 10 used; two pages down.
        for (int r = 0; r < 10; ++r)
            Enter(*m_sheet, 2, r, u"x");
        // Row index 80 takes the used area past the first print page, which makes 2 a valid page
        // target and 3 a refused one.
        Enter(*m_sheet, 0, 80, u"far");
    }
    void TearDown() override
    {
        CSGotoDialog::ResetCurrentKindForTesting();
        Close(m_wb);
        BookTest::TearDown();
    }
    // A modeless dialog: click a kind, type a target, press OK.
    struct Run {
        CSGotoDialog d;
        // gtest's ASSERT macros can't be used in a constructor, so a failed Create is recorded
        // here and the test body still runs on.
        explicit Run(CSDoc* sheet) : d(sheet, *sheet->ctx(), nullptr) { EXPECT_TRUE(d.Create(CSIDD_GOTO, nullptr)); }
        ~Run() { d.DestroyWindow(); }
        void Click(int id) { ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
        std::vector<std::u16string> Entries()
        {
            HWND box = ::GetDlgItem(d.m_hWnd, CSIDC_GOTO_TARGET);
            std::vector<std::u16string> out;
            const int n = int(::SendMessageW(box, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                // The reported length leaves out the terminator; CB_GETLBTEXT writes that zero
                // over the string's own terminating one, so no extra element is needed.
                std::u16string s(size_t(::SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(i), 0)), u'\0');
                ::SendMessageW(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
                out.push_back(s);
            }
            return out;
        }
        void Ok(const std::u16string& text)
        {
            ::SetWindowTextW(::GetDlgItem(d.m_hWnd, CSIDC_GOTO_TARGET), text.c_str());
            ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    };
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(GotoDialog, TargetsByKind)
{
    struct Case {
        const char* what;
        int kind;
        std::u16string text;
        // Zero-based left, top, right, bottom: B2..C4 becomes {1, 1, 2, 3}, and row 7 is index 6
        // across columns 0 to 255.
        CSRange range; // left < 0: refused with 10052
    };
    const std::vector<Case> cases{
        {"a range", CSIDC_GOTO_CELL, u"B2..C4", {1, 1, 2, 3}},
        {"a cell with trailing blanks", CSIDC_GOTO_CELL, u"D5  ", {3, 4, 3, 4}},
        {"a reference followed by text", CSIDC_GOTO_CELL, u"A1 B", {-1, 0, 0, 0}},
        {"not a reference", CSIDC_GOTO_CELL, u"hello", {-1, 0, 0, 0}},
        {"a column", CSIDC_GOTO_COLUMN, u"  C", {2, 0, 2, 65535}},
        {"a row", CSIDC_GOTO_ROW, u" 7", {0, 6, 255, 6}},
        {"row 0", CSIDC_GOTO_ROW, u"0", {-1, 0, 0, 0}},
        {"page 3 of 2", CSIDC_GOTO_PAGE, u"3", {-1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        booktest::Shown().clear();
        Run run(m_sheet);
        int flags = 0;
        run.d.selectAndScroll = [&](const CSRangeNode&, int f) { flags = f; };
        run.Click(c.kind);
        run.Ok(c.text);
        if (c.range.left < 0) {
            EXPECT_EQ(booktest::Shown(), std::vector<std::u16string>{u"#10052"});
            EXPECT_EQ(run.d.Selected(), nullptr);
            continue;
        }
        EXPECT_TRUE(booktest::Shown().empty());
        ASSERT_NE(run.d.Selected(), nullptr);
        EXPECT_EQ(run.d.Selected()->Range(), c.range);
        EXPECT_EQ(flags, 6);
    }
}

TEST_F(GotoDialog, ListsPagesOnceAlignsRowsAndRemembersTheKind)
{
    {
        Run run(m_sheet);
        EXPECT_EQ(CSGotoDialog::CurrentKindForTesting(), CSIDC_GOTO_CELL);
        EXPECT_TRUE(run.Entries().empty());
        run.Click(CSIDC_GOTO_PAGE);
        const auto pages = run.Entries();
        ASSERT_EQ(pages.size(), 2u);
        run.Click(CSIDC_GOTO_CELL);
        run.Click(CSIDC_GOTO_PAGE);
        // Coming back to the pages kind must show the same two entries, not four, and must reuse
        // the first pagination, so the counter stays at 1.
        EXPECT_EQ(run.Entries(), pages);
        EXPECT_EQ(run.d.repaginations, 1);
        run.Ok(u"2");
        ASSERT_NE(run.d.Selected(), nullptr);
        EXPECT_EQ(run.d.Selected()->top, m_sheet->GetPrintPageRange(2).top);
    }
    {
        CSDoc* small = m_wb->GetSheet(1);
        Enter(*small, 0, 9, u"last");
        Run run(small);
        EXPECT_EQ(CSGotoDialog::CurrentKindForTesting(), CSIDC_GOTO_PAGE);
        run.Click(CSIDC_GOTO_ROW);
        const auto rows = run.Entries();
        // The sheet's last entry is in row index 9, so the list runs from 1 to 10 and rows[3]
        // below is row 4.
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0], u"1");
        EXPECT_EQ(rows[9], u"10");
        run.Ok(rows[3]);
    }
    // The next dialog opens on the rows kind; without a sheet every kind fails.
    booktest::Shown().clear();
    CSGotoDialog none(nullptr, *m_sheet->ctx(), nullptr);
    ASSERT_TRUE(none.Create(CSIDD_GOTO, nullptr));
    EXPECT_EQ(CSGotoDialog::CurrentKindForTesting(), CSIDC_GOTO_ROW);
    EXPECT_TRUE(none.IsDlgButtonChecked(CSIDC_GOTO_ROW));
    ::SetWindowTextW(::GetDlgItem(none.m_hWnd, CSIDC_GOTO_TARGET), u"1");
    ::SendMessageW(none.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(booktest::Shown(), std::vector<std::u16string>{u"#10052"});
    none.DestroyWindow();
}
