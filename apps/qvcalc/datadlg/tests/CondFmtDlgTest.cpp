#include "apps/qvcalc/datadlg/CondFmtDlg.h"

#include "apps/qvcalc/datadlg/SheetDialogs.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Formula.h"

#include <memory>
#include <string>

using booktest::BookTest;

namespace {

class CondFmt : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        // The dialog's lists and messages come from the language resources.
        qvmfc::SetStringLoader(nullptr);
        booktest::Shown().clear();
    }
    void TearDown() override
    {
        CSCondFmtDlg::SetNamePrompt(nullptr);
        qvmfc::SetStringLoader(booktest::Strings);
        Close(m_wb);
        BookTest::TearDown();
    }
    std::unique_ptr<CSCondFmtDlg> Open(const CSConditionalFormat* cf, int col, int row)
    {
        CSFormat start;
        start.SetDefaults();
        auto dlg = std::make_unique<CSCondFmtDlg>(start, m_wb, cf, col, row);
        EXPECT_TRUE(dlg->Create(CSIDD_CONDITIONAL_FORMAT, nullptr));
        return dlg;
    }
    static void Select(CSCondFmtDlg& d, int id, int index)
    {
        ::SendMessageW(::GetDlgItem(d.m_hWnd, id), CB_SETCURSEL, WPARAM(index), 0);
        if (id == CSIDC_COND_KIND)
            d.OnKindChange();
        else
            d.OnOperatorChange();
    }
    static void Type(CSCondFmtDlg& d, const char16_t* one, const char16_t* two = u"")
    {
        d.SetDlgItemText(CSIDC_COND_VALUE1, one);
        d.SetDlgItemText(CSIDC_COND_VALUE2, two);
        d.OnValueChange();
    }
    static bool Enabled(CSCondFmtDlg& d, int id) { return ::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id)) != 0; }
    static bool Visible(CSCondFmtDlg& d, int id)
    {
        return (::GetWindowLongW(::GetDlgItem(d.m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    std::string Printed(const CCFormula* f) { return f ? booktest::U8(f->PrintText(*m_wb->GetSheet(0)->ctx())) : "null"; }
    CSWorkbook* m_wb = nullptr;
};

int Rows(CSCondFmtDlg& d)
{
    return int(::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_COND_LIST), LVM_GETITEMCOUNT, 0, 0));
}

} // namespace

TEST_F(CondFmt, StartsEmptyAndRefusesAHalfFilledEditor)
{
    auto d = Open(nullptr, 1, 1);
    EXPECT_EQ(Rows(*d), 0);
    EXPECT_FALSE(Enabled(*d, IDOK));
    EXPECT_FALSE(Enabled(*d, CSIDC_COND_ADD));
    EXPECT_FALSE(Visible(*d, CSIDC_COND_DOCUMENTS));
    // Between with value 1 only: Add stays off, OK says 10449 and adds nothing.
    Select(*d, CSIDC_COND_OPERATOR, 0);
    Type(*d, u"1");
    EXPECT_FALSE(Enabled(*d, CSIDC_COND_ADD));
    ::SendMessageW(d->m_hWnd, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(booktest::Shown().size(), 1u);
    EXPECT_EQ(booktest::U8(booktest::Shown()[0]), "Enter a value for every box of the condition.");
    EXPECT_EQ(d->WorkingCopy().GetConditionCount(), 0);
    Type(*d, u"1", u"5");
    EXPECT_TRUE(Enabled(*d, CSIDC_COND_ADD));
    d->DestroyWindow();
}

TEST_F(CondFmt, AnEqualConditionUpdatesItsRow)
{
    auto d = Open(nullptr, 0, 0);
    Select(*d, CSIDC_COND_OPERATOR, 2); // equal to
    EXPECT_FALSE(Visible(*d, CSIDC_COND_VALUE2));
    Type(*d, u"7");
    ASSERT_TRUE(d->OnAdd());
    Select(*d, CSIDC_COND_OPERATOR, 4); // greater than
    Type(*d, u"9");
    ASSERT_TRUE(d->OnAdd());
    EXPECT_EQ(Rows(*d), 2);
    EXPECT_TRUE(Enabled(*d, IDOK));
    // The same condition again with a red fill: only the first row's format changes.
    Select(*d, CSIDC_COND_OPERATOR, 2);
    Type(*d, u"7");
    const_cast<CSFormat&>(d->EditedFormat()).Record().SetBackground(3);
    ASSERT_TRUE(d->OnAdd());
    EXPECT_EQ(Rows(*d), 2);
    const CSConditionalFormat& w = d->WorkingCopy();
    ASSERT_EQ(w.GetConditionCount(), 2);
    EXPECT_EQ(w.GetCondition(0)->op, CSCOND_EQUAL);
    EXPECT_EQ(w.GetCondition(0)->format->Record().background, 3);
    EXPECT_EQ(w.GetCondition(1)->op, CSCOND_GREATER);
    // Selecting a row loads it into the editor.
    d->OnConditionSelected(1);
    CString value;
    d->GetDlgItemText(CSIDC_COND_VALUE1, value);
    EXPECT_EQ(booktest::U8(value.GetString()), "9");
    d->DestroyWindow();
}

TEST_F(CondFmt, FormulasGainTheirEqualsSignAndTheSecondValueComesBack)
{
    auto d = Open(nullptr, 0, 0);
    Select(*d, CSIDC_COND_OPERATOR, 0); // between: two values
    EXPECT_TRUE(Visible(*d, CSIDC_COND_VALUE2));
    Select(*d, CSIDC_COND_KIND, 1);
    EXPECT_FALSE(Visible(*d, CSIDC_COND_VALUE2));
    EXPECT_FALSE(Visible(*d, CSIDC_COND_OPERATOR));
    Type(*d, u"A1>0");
    ASSERT_TRUE(d->OnAdd());
    const CSCondition* c = d->WorkingCopy().GetCondition(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->op, 0);
    ASSERT_NE(c->first, nullptr);
    EXPECT_NE(c->first->GetType(), FK_CONST);
    EXPECT_EQ(Printed(c->first.get()), "A1>0");
    Select(*d, CSIDC_COND_KIND, 0);
    EXPECT_TRUE(Visible(*d, CSIDC_COND_VALUE2));
    EXPECT_TRUE(Visible(*d, CSIDC_COND_OPERATOR));
    // A cell-value condition keeps its text as typed: a constant.
    Select(*d, CSIDC_COND_OPERATOR, 2);
    Type(*d, u"abc");
    ASSERT_TRUE(d->OnAdd());
    EXPECT_EQ(d->WorkingCopy().GetCondition(1)->first->GetType(), FK_CONST);
    d->DestroyWindow();
}

TEST_F(CondFmt, ANamedEntryMovesItsReferencesToTheNewCell)
{
    auto d = Open(nullptr, 1, 1); // B2
    Select(*d, CSIDC_COND_KIND, 1);
    Type(*d, u"=A1>0");
    CSCondFmtDlg::SetNamePrompt([](std::u16string& name) {
        name = u"Positive";
        return true;
    });
    ASSERT_TRUE(d->OnSaveNamed());
    EXPECT_EQ(Rows(*d), 0);
    EXPECT_EQ(d->WorkingCopy().GetConditionCount(), 0);
    ASSERT_EQ(m_wb->NamedConditionalFormats().count(u"Positive"), 1u);
    d->DestroyWindow();

    auto e = Open(nullptr, 3, 4); // D5: two columns and three rows further
    ASSERT_TRUE(e->OnTakeOverNamed(u"Positive"));
    ASSERT_EQ(e->WorkingCopy().GetConditionCount(), 1);
    EXPECT_EQ(Printed(e->WorkingCopy().GetCondition(0)->first.get()), "C4>0");
    EXPECT_TRUE(Enabled(*e, IDOK));
    // Saving under the name again asks first; No keeps the library as it was.
    booktest::Answer() = IDNO;
    Select(*e, CSIDC_COND_KIND, 1);
    Type(*e, u"=B1>1");
    EXPECT_FALSE(e->OnSaveNamed());
    booktest::Answer() = IDOK;
    EXPECT_EQ(Printed(m_wb->NamedConditionalFormats().at(u"Positive")->GetCondition(0)->first.get()), "A1>0");
    e->DestroyWindow();
}

TEST_F(CondFmt, TheNamePromptAsksAgainForAnEmptyNameAndCancelSavesNothing)
{
    auto d = Open(nullptr, 0, 0);
    Select(*d, CSIDC_COND_KIND, 1);
    Type(*d, u"=A1>0");
    HeadlessScriptSetForTesting({{u"#11347", IDOK, {{CSIDC_INPUT_TEXT, u""}}}, {u"#11347", IDOK, {{CSIDC_INPUT_TEXT, u"Again"}}}});
    ASSERT_TRUE(d->OnSaveNamed());
    EXPECT_EQ(m_wb->NamedConditionalFormats().count(u"Again"), 1u);
    Type(*d, u"=A1>1");
    HeadlessScriptSetForTesting({{u"#11347", IDCANCEL, {}}});
    EXPECT_FALSE(d->OnSaveNamed());
    EXPECT_EQ(m_wb->NamedConditionalFormats().size(), 1u);
    HeadlessScriptSetForTesting({});
    d->DestroyWindow();
}

// Add follows the texts as they are typed (edit-change notifications of either value box):
// the first value must be there, the second too while its box shows.
TEST_F(CondFmt, AddIsEnabledByTheTypedValues)
{
    struct Case {
        int op; // 0 between (two boxes), 2 equal (one box)
        const char16_t* one;
        const char16_t* two;
        bool enabled;
    } cases[] = {
        {2, u"5", u"", true},    {2, u"", u"", false},    {2, u"", u"9", false}, {2, u"5", u"9", true},
        {0, u"5", u"", false},   {0, u"", u"9", false},   {0, u"", u"", false},  {0, u"5", u"9", true},
    };
    auto d = Open(nullptr, 1, 1);
    for (const Case& c : cases) {
        Select(*d, CSIDC_COND_OPERATOR, c.op);
        EXPECT_EQ(Visible(*d, CSIDC_COND_VALUE2), c.op == 0);
        d->SetDlgItemText(CSIDC_COND_VALUE1, c.one);
        ::SendMessageW(d->m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_COND_VALUE1, EN_CHANGE),
                       LPARAM(::GetDlgItem(d->m_hWnd, CSIDC_COND_VALUE1)));
        d->SetDlgItemText(CSIDC_COND_VALUE2, c.two);
        ::SendMessageW(d->m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_COND_VALUE2, EN_CHANGE),
                       LPARAM(::GetDlgItem(d->m_hWnd, CSIDC_COND_VALUE2)));
        EXPECT_EQ(Enabled(*d, CSIDC_COND_ADD), c.enabled)
            << c.op << " '" << booktest::U8(c.one) << "' '" << booktest::U8(c.two) << "'";
    }
    d->DestroyWindow();
}

// What the user needs while the library is closed lies inside the dialog: the condition list,
// Delete, OK, Cancel and the library button; the library's own list lies outside it until shown.
TEST_F(CondFmt, TheConditionsPartIsInsideTheDialogAndTheLibraryComesBelowIt)
{
    auto d = Open(nullptr, 1, 1);
    auto inside = [&](int id) {
        RECT client{}, r{};
        ::GetClientRect(d->m_hWnd, &client);
        ::GetWindowRect(::GetDlgItem(d->m_hWnd, id), &r);
        POINT bottom{r.left, r.bottom};
        ::ScreenToClient(d->m_hWnd, &bottom);
        return bottom.y <= client.bottom;
    };
    for (const bool library : {false, true, false}) {
        ::SendMessageW(d->m_hWnd, WM_COMMAND, library ? CSIDC_COND_SHOW_LIBRARY : CSIDC_COND_HIDE_LIBRARY, 0);
        for (int id : {int(CSIDC_COND_LIST), int(CSIDC_COND_DELETE), IDOK, IDCANCEL, int(CSIDC_COND_SHOW_LIBRARY)})
            EXPECT_TRUE(inside(id)) << id << (library ? " with the library" : " without it");
        EXPECT_EQ(inside(CSIDC_COND_NAMED), library);
    }
    d->DestroyWindow();
}
