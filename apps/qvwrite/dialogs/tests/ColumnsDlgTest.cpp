// The columns page (measure edits take spin positions, tenths of a millimetre here): counts, equal and free widths, gaps, and the preview's geometry.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/ColumnsDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {
class Columns : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1; // millimetres
    }
    // Runs the sheet with only the columns page over `block` (1600 wide) and the given values.
    INT_PTR Run(ColumnBlock& block, std::vector<std::pair<int, std::u16string>> values, bool* reported = nullptr)
    {
        CWTextProp::Inputs in;
        in.columns = &block;
        in.textWidth = 1600;
        CWTextProp sheet(in);
        HeadlessScriptSetForTesting({{u"Text Properties", IDOK, std::move(values)}});
        const INT_PTR result = sheet.DoModal();
        if (reported)
            *reported = sheet.m_in.columns != nullptr;
        return result;
    }
    static ColumnBlock Free3()
    {
        ColumnBlock b{};
        b.count = 3;
        b.columns[0][0] = 500;
        b.columns[0][1] = 50;
        b.columns[1][0] = 500;
        b.columns[1][1] = 50;
        b.columns[2][0] = 500;
        b.separator = 0;
        b.equalWidths = 0;
        return b;
    }
    static ColumnBlock One()
    {
        ColumnBlock b{};
        b.count = 1;
        b.columns[0][0] = 1600;
        b.equalWidths = 1;
        return b;
    }
};

std::vector<int> Widths(const ColumnBlock& b)
{
    std::vector<int> out;
    for (int i = 0; i < b.Columns(); ++i) {
        out.push_back(b.columns[i][0]);
        out.push_back(b.columns[i][1]);
    }
    return out;
}
} // namespace

TEST_F(Columns, CountsAreClampedAndLaidOutEqually)
{
    struct Case {
        const char16_t* typed;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {u"3", {510, 35, 510, 35, 510, 0}},
        {u"7", {237, 35, 237, 35, 237, 35, 237, 35, 237, 35, 237, 0}},
        {u"0", {1600, 0}},
        {u"2", {782, 35, 782, 0}},
    };
    for (const Case& c : cases) {
        ColumnBlock block = One();
        bool reported = false;
        EXPECT_EQ(Run(block, {{55273, c.typed}}, &reported), 1);
        EXPECT_EQ(Widths(block), c.expected) << std::string(c.typed, c.typed + 1);
        EXPECT_EQ(reported, c.expected.size() > 2);
        EXPECT_EQ(block.equalWidths, 1);
    }
}

TEST_F(Columns, FreeWidthsTakeFromTheNeighbour)
{
    struct Case {
        std::vector<std::pair<int, std::u16string>> values;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Column 1 widened by 5 mm: column 2 gives it.
        {{{55376, u"550"}}, {550, 50, 450, 50, 500, 0}},
        // The last column takes from the one before it.
        {{{55162, u"3"}, {55376, u"550"}}, {500, 50, 450, 50, 550, 0}},
        // A width that would leave the neighbour under 10 mm is refused.
        {{{55376, u"950"}}, {500, 50, 500, 50, 500, 0}},
        {{{55376, u"900"}}, {900, 50, 100, 50, 500, 0}},
        // Below 10 mm is 10 mm.
        {{{55376, u"20"}}, {100, 50, 900, 50, 500, 0}},
        // A wider gap narrows the next column.
        {{{55345, u"100"}}, {500, 100, 450, 50, 500, 0}},
        // Column 9 does not exist: the last one is shown.
        {{{55162, u"9"}, {55376, u"450"}}, {500, 50, 550, 50, 450, 0}},
    };
    for (const Case& c : cases) {
        ColumnBlock block = Free3();
        EXPECT_EQ(Run(block, c.values), 1);
        EXPECT_EQ(Widths(block), c.expected);
        EXPECT_EQ(block.equalWidths, 0);
    }
}

TEST_F(Columns, EqualWidthsMoveTogether)
{
    struct Case {
        int edit;
        const char16_t* value;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, nullptr, {510, 35, 510, 35, 510, 0}}, // switched on: default gaps
        {55376, u"500", {500, 50, 500, 50, 500, 0}},
        {55345, u"200", {400, 200, 400, 200, 400, 0}},
        // A gap too wide for 10 mm columns stops where the columns are 10 mm.
        {55345, u"1000", {100, 650, 100, 650, 100, 0}},
    };
    for (const Case& c : cases) {
        ColumnBlock block = Free3();
        CWColumnsDialog* page = nullptr;
        auto sheet = std::make_unique<CPropertySheet>(u"Columns");
        auto owned = std::make_unique<CWColumnsDialog>(1600, &block);
        page = owned.get();
        page->m_nCount = 3;
        page->m_bEqual = 0;
        for (int i = 0; i < 3; ++i) {
            page->m_cols[i][0] = block.columns[i][0];
            page->m_cols[i][1] = block.columns[i][1];
        }
        sheet->AddPage(page);
        ASSERT_TRUE(sheet->Create(frame));
        page->CheckDlgButton(55201, BST_CHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(55201, BN_CLICKED), LPARAM(::GetDlgItem(page->m_hWnd, 55201)));
        if (c.edit) {
            ASSERT_TRUE(AfxSetControlValueForTesting(::GetDlgItem(page->m_hWnd, c.edit), c.value));
        }
        EXPECT_TRUE(UserSaveWindowPng(page->m_preview.m_hWnd, (root / "columns.png").c_str()));
        sheet->PressButton(PSBTN_OK);
        if (sheet->m_hWnd)
            sheet->DestroyWindow();
        EXPECT_EQ(Widths(block), c.expected) << c.edit;
        EXPECT_EQ(block.equalWidths, 1);
    }
}

TEST_F(Columns, OneColumnKeepsTheWholeWidth)
{
    ColumnBlock block = One();
    bool reported = true;
    EXPECT_EQ(Run(block, {{55376, u"500"}, {55162, u""}}, &reported), 1);
    EXPECT_EQ(Widths(block), (std::vector<int>{1600, 0}));
    EXPECT_FALSE(reported);
}

TEST_F(Columns, SeparatorAndCancel)
{
    ColumnBlock block = Free3();
    bool reported = false;
    EXPECT_EQ(Run(block, {{55250, u"1"}}, &reported), 1);
    EXPECT_EQ(block.separator, 1);
    EXPECT_TRUE(reported);
    ColumnBlock kept = Free3();
    CWTextProp::Inputs in;
    in.columns = &kept;
    in.textWidth = 1600;
    CWTextProp sheet(in);
    HeadlessScriptSetForTesting({{u"Text Properties", IDCANCEL, {{55273, u"5"}}}});
    sheet.DoModal();
    EXPECT_EQ(Widths(kept), Widths(Free3()));
}

TEST(ColumnsPreview, ColumnsScaleIntoTheTextArea)
{
    ColumnBlock block{};
    CWColumnsDialog page(1600, &block);
    page.m_nCount = 2;
    page.m_cols[0][0] = 800;
    page.m_cols[0][1] = 200;
    page.m_cols[1][0] = 600;
    const auto layout = page.Layout(RECT{0, 0, 200, 150});
    EXPECT_EQ(layout.page.right, 198);
    EXPECT_EQ(layout.text.left, 15);
    EXPECT_EQ(layout.text.right, 183);
    // Scale 168 / 1600: 84, gap 21, 63.
    ASSERT_EQ(layout.columns.size(), 2u);
    EXPECT_EQ(layout.columns[0].left, 15);
    EXPECT_EQ(layout.columns[0].right, 99);
    EXPECT_EQ(layout.columns[1].left, 120);
    EXPECT_EQ(layout.columns[1].right, 183);
    EXPECT_EQ(layout.separators, std::vector<int>{109});

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 150);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    page.m_bSeparator = 1;
    page.PaintPreview(dc, RECT{0, 0, 200, 150});
    EXPECT_EQ(::GetPixel(dc, 50, 10), RGB(0, 0, 0));  // a line of column 1
    EXPECT_NE(::GetPixel(dc, 50, 11), RGB(0, 0, 0));  // between two lines
    EXPECT_EQ(::GetPixel(dc, 109, 11), RGB(0, 0, 0)); // the separator
    EXPECT_NE(::GetPixel(dc, 104, 11), RGB(0, 0, 0)); // the gap
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}
