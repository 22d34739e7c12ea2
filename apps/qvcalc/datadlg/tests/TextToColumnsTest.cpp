// Text to columns over a sheet through the scripted wizard: delimited fields into the columns
// beside, empty fields kept, blank lines skipped, the spreadsheet's own remembered choices, the
// refused selections, one undo step and the sheet's right edge.
#include "apps/qvcalc/datadlg/TextToColumns.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

constexpr const char16_t* kTitle = u"Text to Columns";

class TextToColumns : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        qvmfc::SetStringLoader(nullptr); // the wizard's title and qualifiers as the program has them
        ResetTextToColumnsChoicesForTesting();
        HeadlessScriptSetForTesting({});
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        ResetTextToColumnsChoicesForTesting();
        Close(m_wb);
        BookTest::TearDown();
    }
    // The delimited page with the semicolon box pressed, consecutive-as-one as given.
    static std::vector<HeadlessAnswer> Semicolons(bool asOne, bool skipBlank = false)
    {
        std::vector<HeadlessAnswer> script{
            {kTitle, ID_WIZNEXT, {{1382, u"0"}, {1383, u"1"}, {1404, skipBlank ? u"1" : u"0"}}},
            {kTitle, 1392, {{1392, u"1"}}},
        };
        if (asOne)
            script.push_back({kTitle, 1396, {{1396, u"1"}}});
        script.push_back({kTitle, ID_WIZFINISH, {}});
        return script;
    }
    BOOL Run(const CSRange& range) { return RunTextToColumns(*m_sheet, &range, 1); }
    std::u16string Row(int row, int columns)
    {
        std::u16string out;
        for (int c = 0; c < columns; ++c)
            out += (c ? u"|" : u"") + Text(*m_sheet, c, row);
        return out;
    }

    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(TextToColumns, DelimitedFieldsGoIntoTheColumnsBeside)
{
    struct Case {
        const char* what;
        bool asOne;
        std::u16string row0;
    };
    const std::vector<Case> cases{
        {"an empty field keeps its column", false, u"a||b|"},
        {"consecutive delimiters as one", true, u"a|b||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sheet->ClearRange(CSRange{0, 0, 5, 5}, 15);
        Enter(*m_sheet, 0, 0, u"a;;b");
        Enter(*m_sheet, 0, 1, u"12;x");
        HeadlessScriptSetForTesting(Semicolons(c.asOne));
        ASSERT_TRUE(Run(CSRange{0, 0, 0, 1}));
        EXPECT_EQ(Row(0, 4), c.row0);
        EXPECT_EQ(Row(1, 3), u"12|x|");
        // Entered as typed: the number is a number.
        EXPECT_EQ(m_sheet->GetCellValueText(0, 1), u"12");
    }
    // One undo step puts the lines back.
    m_sheet->Undo();
    EXPECT_EQ(Row(0, 3), u"a;;b||");
    EXPECT_EQ(Row(1, 2), u"12;x|");
}

TEST_F(TextToColumns, BlankLinesAreSkippedAndChoicesRemembered)
{
    Enter(*m_sheet, 0, 0, u"a;b");
    Enter(*m_sheet, 0, 1, u"   ");
    Enter(*m_sheet, 1, 1, u"keep");
    Enter(*m_sheet, 0, 2, u"c;d");
    HeadlessScriptSetForTesting(Semicolons(false, true));
    ASSERT_TRUE(Run(CSRange{0, 0, 0, 5})); // rows past the last used one are no lines
    EXPECT_EQ(Row(0, 2), u"a|b");
    EXPECT_EQ(Row(1, 2), u"   |keep");
    EXPECT_EQ(Row(2, 2), u"c|d");

    // The next wizard starts delimited with the semicolon; another program's choices stay apart.
    const CST2CMemory memory = SpreadsheetTextToColumnsMemory();
    EXPECT_EQ(*memory.fixed, 0);
    EXPECT_EQ(std::u16string(memory.delims->GetString()), u";");
    EXPECT_TRUE(CST2CDelimitedDlg::m_GlobalDelims.IsEmpty());
    Enter(*m_sheet, 0, 4, u"e;f");
    HeadlessScriptSetForTesting({{kTitle, ID_WIZNEXT, {}}, {kTitle, ID_WIZFINISH, {}}});
    ASSERT_TRUE(Run(CSRange{0, 4, 0, 4}));
    EXPECT_EQ(Row(4, 2), u"e|f");
}

TEST_F(TextToColumns, OnlyOneOpenColumnIsSplit)
{
    Enter(*m_sheet, 0, 0, u"a;b");
    Enter(*m_sheet, 1, 0, u"c;d");
    // No wizard runs for these: the script would answer it.
    HeadlessScriptSetForTesting(Semicolons(false));
    const CSRange two[2] = {{0, 0, 0, 0}, {1, 0, 1, 0}};
    EXPECT_FALSE(RunTextToColumns(*m_sheet, two, 2));
    EXPECT_FALSE(Run(CSRange{0, 0, 1, 0}));
    EXPECT_EQ(Row(0, 2), u"a;b|c;d");
    // Nor for a column without texts: the script's answer stays unused.
    HeadlessScriptSetForTesting({{kTitle, IDCANCEL, {}}});
    EXPECT_FALSE(Run(CSRange{3, 0, 3, 5}));
    HeadlessAnswer unused;
    EXPECT_TRUE(HeadlessScriptTake(kTitle, u"", &unused));
    // Cancel writes nothing.
    HeadlessScriptSetForTesting({{kTitle, IDCANCEL, {}}});
    EXPECT_FALSE(Run(CSRange{0, 0, 0, 0}));
    EXPECT_EQ(Row(0, 2), u"a;b|c;d");
}

TEST_F(TextToColumns, FieldsStopAtTheLastColumn)
{
    const int last = m_sheet->GetLastColumn();
    Enter(*m_sheet, last - 1, 0, u"a;b;c");
    HeadlessScriptSetForTesting(Semicolons(false));
    ASSERT_TRUE(Run(CSRange{last - 1, 0, last - 1, 0}));
    EXPECT_EQ(Text(*m_sheet, last - 1, 0), u"a");
    EXPECT_EQ(Text(*m_sheet, last, 0), u"b");
    EXPECT_EQ(Text(*m_sheet, 0, 0), u""); // nothing wrapped round
    ASSERT_EQ(booktest::Shown().size(), 1u);
}
