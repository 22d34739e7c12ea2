// The chart location dialog: typing a name chooses a new sheet, picking from the list an
// existing one; a new name that a sheet has in any letter case, or one with a blank, is refused.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/views/ChartSheetLocationDlg.h"

#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

namespace {

// Runs the chart location dialog on a workbook with two sheets, with scripted answers in place of
// a user. What was typed or left alone shows in the dialog's answer, its newSheet flag and its
// name.
class ChartLocation : public booktest::BookTest {
protected:
    void SetUp() override
    {
        CSAppSettings::Get().worksheetCount = 2;
        BookTest::SetUp();
        // Set again after the base set-up, so that the new workbook gets two sheets whatever that
        // leaves in the settings.
        CSAppSettings::Get().worksheetCount = 2;
        wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        first = booktest::U8(std::u16string(wb->GetSheetName(0).GetString()));
    }
    void TearDown() override
    {
        // Answers that no dialog used must not reach the next test.
        HeadlessScriptSetForTesting({});
        Close(wb);
        BookTest::TearDown();
    }
    CSWorkbook* wb = nullptr;
    std::string first;
};

TEST_F(ChartLocation, ANewNameIsTakenAndATakenOneRefused)
{
    std::u16string upper = wb->GetSheetName(0).GetString();
    // Takes 32 from the small Latin letters, so "a" (97) becomes "A" (65); other characters stay.
    for (char16_t& ch : upper)
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - 32);
    const struct {
        std::u16string typed;
        bool taken;
    } cases[] = {{u"Chart1", true}, {upper, false}, {u"Two words", false}, {u"", false}};
    for (const auto& c : cases) {
        // The second answer is for a refusal: the dialog then stays open and is cancelled. IDOK
        // therefore means a name taken, IDCANCEL a name refused.
        HeadlessScriptSetForTesting({{u"#11345", IDOK, {{CSIDC_LOCATION_NAME, c.typed}}}, {u"#11345", IDCANCEL, {}}});
        CSObjLocationDlg dialog(nullptr, u"Proposed", wb);
        const INT_PTR answer = dialog.DoModal();
        EXPECT_EQ(answer, c.taken ? IDOK : IDCANCEL) << booktest::U8(c.typed);
        if (c.taken) {
            EXPECT_EQ(dialog.newSheet, 1) << "typing chose a new sheet";
            EXPECT_EQ(booktest::U8(dialog.name), booktest::U8(c.typed));
        }
    }
}

TEST_F(ChartLocation, WithoutTypingTheActiveSheetIsChosen)
{
    HeadlessScriptSetForTesting({{u"#11345", IDOK, {}}});
    CSObjLocationDlg dialog(nullptr, u"Chart1", wb);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.newSheet, 0);
    EXPECT_EQ(booktest::U8(dialog.name), first);
    EXPECT_FALSE(CSObjLocationDlg::IsNewNameAcceptable(*wb, u"?" + std::u16string(wb->GetSheetName(1).GetString())))
        << "a reference to a sheet";
}

} // namespace
