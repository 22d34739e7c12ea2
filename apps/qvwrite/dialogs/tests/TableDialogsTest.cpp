// The small table dialogs run headless: their limits, results and the insert picture.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/TableDialogs.h"
#include "platform/gdi/Gdi.h"

using namespace wpdtest;

namespace {
class TableDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
    }
};
} // namespace

TEST_F(TableDialogs, CountsOutsideTheirLimitsAreRefused)
{
    struct Case {
        const char16_t* name;
        int id;
        const char16_t* typed;
        bool accepted;
    };
    const Case cases[] = {
        {u"#14135", 55294, u"31", false}, {u"#14135", 55294, u"30", true},   {u"#14135", 55291, u"0", false},
        {u"#14137", 55501, u"51", false}, {u"#14137", 55501, u"50", true},   {u"#14136", 55311, u"21", false},
        {u"#14136", 55311, u"20", true},  {u"#14148", 55502, u"11", false}, {u"#14148", 55502, u"10", true},
        {u"#14148", 55502, u"abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        HeadlessScriptSetForTesting({{c.name, IDOK, {{c.id, c.typed}}}});
        std::unique_ptr<CDialog> dlg;
        const std::u16string name = c.name;
        if (name == u"#14135")
            dlg = std::make_unique<CWInsertTableDlg>(14942);
        else if (name == u"#14137")
            dlg = std::make_unique<CWInsertTableRows>();
        else if (name == u"#14136")
            dlg = std::make_unique<CWInsertTableColumns>();
        else
            dlg = std::make_unique<CWInsertRowColDlg>();
        EXPECT_EQ(dlg->DoModal(), c.accepted ? IDOK : IDCANCEL);
    }
}

TEST_F(TableDialogs, InsertTableTakesItsCaptionAndDefaults)
{
    CWInsertTableDlg dlg(14943);
    HeadlessScriptSetForTesting({{u"#14135", IDOK, {}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nColumns, 2);
    EXPECT_EQ(dlg.m_nRows, 2);
    CWInsertTableDlg shown(14943, frame);
    ASSERT_TRUE(shown.Create(CWInsertTableDlg::IDD, frame));
    CString caption;
    shown.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"Split Cells"));
    shown.DestroyWindow();
}

TEST_F(TableDialogs, TableToTextSeparators)
{
    struct Case {
        std::vector<std::pair<int, std::u16string>> values;
        const char16_t* separator;
        int flag;
    };
    const Case cases[] = {
        {{}, u"\r", 0},
        {{{55473, u"0"}, {55475, u"1"}, {55479, u"1"}}, u", ", 1},
        {{{55473, u"0"}, {55476, u"1"}}, u";", 0},
        {{{55473, u"0"}, {55477, u"1"}}, u"", 0},
        {{{55473, u"0"}, {55477, u"1"}, {55478, u" | "}}, u" | ", 0},
    };
    for (const Case& c : cases) {
        CWTable2TextDlg dlg;
        HeadlessScriptSetForTesting({{u"#14100", IDOK, c.values}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        std::u16string separator;
        int flag = -1;
        dlg.GetResult(separator, flag);
        EXPECT_EQ(separator, c.separator);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(TableDialogs, InsertRowsOrColumnsOpensOnRowsBeforeAndOne)
{
    CWInsertRowColDlg dlg;
    HeadlessScriptSetForTesting({{u"#14148", 55507, {{55506, u"0"}, {55507, u"1"}}}, {u"#14148", IDOK, {}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCount, 1);
    EXPECT_EQ(dlg.m_nMode, 1);
    EXPECT_EQ(dlg.m_nPosition, 0);
}

TEST_F(TableDialogs, TheInsertPictureMarksTheMiddleLineAndTheSide)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 80, 80);
    HGDIOBJ old = SelectObject(dc, bmp);
    CWInsertRowColDlg::DrawPreview(dc, 0, 1, POINT{20, 20});
    EXPECT_EQ(GetPixel(dc, 13, 13), RGB(0, 0, 0));        // frame corner
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255));  // square
    EXPECT_EQ(GetPixel(dc, 25, 35), RGB(202, 203, 255));  // middle row fill
    EXPECT_EQ(GetPixel(dc, 25, 30), RGB(89, 89, 255));    // its frame
    EXPECT_EQ(GetPixel(dc, 16, 45), RGB(0, 0, 0));        // arrow below: m = y + 25
    EXPECT_EQ(GetPixel(dc, 16, 25), RGB(255, 255, 255));  // nothing above
    CWInsertRowColDlg::DrawPreview(dc, 1, 0, POINT{20, 20});
    EXPECT_EQ(GetPixel(dc, 35, 25), RGB(202, 203, 255));  // middle column fill
    EXPECT_EQ(GetPixel(dc, 25, 16), RGB(0, 0, 0));        // arrow left: n = x + 5
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}
