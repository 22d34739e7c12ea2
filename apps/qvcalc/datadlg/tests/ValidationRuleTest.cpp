#include "apps/qvcalc/datadlg/ValidationRule.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Parse.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

// Whether the call ends in an archive exception (deleted, as a catcher must).
template <class F>
bool ThrowsArchive(F&& call)
{
    try {
        call();
    } catch (CException* e) {
        const bool archive = dynamic_cast<CArchiveException*>(e) != nullptr;
        e->Delete();
        return archive;
    }
    return false;
}

class Validation : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
        booktest::Shown().clear();
    }
    void TearDown() override
    {
        CSDoc::SetValidationHooks(nullptr, nullptr);
        Close(m_wb);
        BookTest::TearDown();
    }
    cells::CTX& Ctx() { return *m_sheet->ctx(); }
    std::u16string Sep() { return std::u16string(1, GetListSeparartor(Ctx())); }
    static CSValidationRule Rule(BYTE type, BYTE op, std::u16string f1, std::u16string f2 = {})
    {
        CSValidationRule r;
        r.type = type, r.op = op, r.formula1 = std::move(f1), r.formula2 = std::move(f2);
        return r;
    }
    std::u16string Compiled(CSValidationRule rule)
    {
        rule.BuildTestFormula(Ctx(), 1, 1);
        return rule.GetTestFormula() ? rule.GetTestFormula()->PrintText(Ctx()) : u"(none)";
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

CSValidationRule Filled()
{
    CSValidationRule r;
    r.attributes.flags = CSCF_BACKGROUND;
    r.attributes.background = 5;
    r.ignoreBlank = 1, r.inCellList = 1, r.type = CSVT_DECIMAL, r.op = CSVO_NOTBETWEEN;
    r.formula1 = u"=A1", r.formula2 = u"7.5";
    r.showInput = 1, r.inputTitle = u"In", r.inputMessage = u"Type a number";
    r.showError = 1, r.errorTitle = u"Err", r.errorMessage = u"Out of range", r.errorStyle = CSVS_WARNING;
    return r;
}

void ExpectSame(const CSValidationRule& a, const CSValidationRule& b, bool style = true, bool attributes = true)
{
    if (attributes) {
        EXPECT_TRUE(CSCellFormat::IsEqual(a.attributes, b.attributes));
    }
    EXPECT_EQ(a.ignoreBlank, b.ignoreBlank);
    EXPECT_EQ(a.inCellList, b.inCellList);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.op, b.op);
    EXPECT_EQ(a.formula1, b.formula1);
    EXPECT_EQ(a.formula2, b.formula2);
    EXPECT_EQ(a.showInput, b.showInput);
    EXPECT_EQ(a.inputTitle, b.inputTitle);
    EXPECT_EQ(a.inputMessage, b.inputMessage);
    EXPECT_EQ(a.showError, b.showError);
    EXPECT_EQ(a.errorTitle, b.errorTitle);
    EXPECT_EQ(a.errorMessage, b.errorMessage);
    if (style) {
        EXPECT_EQ(a.errorStyle, b.errorStyle);
    }
}

} // namespace

TEST_F(Validation, CriteriaCompileByTypeAndOperator)
{
    const std::u16string s = Sep();
    struct Case {
        CSValidationRule rule;
        std::u16string want;
    };
    const std::vector<Case> cases{
        {Rule(CSVT_ANY, 0, u""), u"TRUE"},
        {Rule(CSVT_WHOLE, CSVO_BETWEEN, u"1", u"10"), u"AND(1<=B2" + s + u"10>=B2)"},
        {Rule(CSVT_WHOLE, CSVO_NOTBETWEEN, u"1", u"10"), u"OR(1>B2" + s + u"10<B2)"},
        {Rule(CSVT_DECIMAL, CSVO_EQUAL, u"2", u"garbage("), u"2=B2"},
        {Rule(CSVT_DECIMAL, CSVO_NOTEQUAL, u"2"), u"2<>B2"},
        {Rule(CSVT_DATE, CSVO_GREATER, u"=A1"), u"B2>A1"},
        {Rule(CSVT_TIME, CSVO_LESS, u"3"), u"B2<3"},
        {Rule(CSVT_DECIMAL, CSVO_GREATEREQUAL, u"3"), u"B2>=3"},
        {Rule(CSVT_DECIMAL, CSVO_LESSEQUAL, u"3"), u"B2<=3"},
        {Rule(CSVT_TEXTLENGTH, CSVO_GREATER, u"3"), u"LEN(B2)>3"},
        {Rule(CSVT_LIST, 0, u"a" + s + u" b " + s + u"c"), u"NOT(ISERROR(FINDEX(B2" + s + u"{\"a\"" + s + u"\"b\"" + s + u"\"c\"})))"},
        {Rule(CSVT_LIST, 0, u"word"), u"NOT(ISERROR(FINDEX(B2" + s + u"\"word\")))"},
        {Rule(CSVT_LIST, 0, u"=D1..D3"), u"NOT(ISERROR(FINDEX(B2" + s + u"D1..D3)))"},
        {Rule(CSVT_CUSTOM, CSVO_BETWEEN, u"=A1>0", u"garbage("), u"A1>0"},
        {Rule(CSVT_CUSTOM, 0, u"=NOPE("), u"(none)"},
        {Rule(CSVT_DECIMAL, 9, u"1"), u"(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(booktest::U8(Compiled(c.rule)), booktest::U8(c.want)) << booktest::U8(c.rule.formula1);
}

TEST_F(Validation, EntriesByTypeAndOperator)
{
    const std::u16string s = Sep();
    Enter(*m_sheet, 3, 0, u"red");
    Enter(*m_sheet, 3, 1, u"green");
    Enter(*m_sheet, 3, 2, u"blue");
    struct Case {
        CSValidationRule rule;
        const char16_t* entry;
        bool valid;
    };
    const std::vector<Case> cases{
        {Rule(CSVT_ANY, 0, u""), u"anything", true},
        {Rule(CSVT_ANY, 0, u""), u"#N/A", true},
        {Rule(CSVT_WHOLE, CSVO_BETWEEN, u"1", u"10"), u"10", true},
        {Rule(CSVT_WHOLE, CSVO_BETWEEN, u"1", u"10"), u"2.5", false},
        {Rule(CSVT_WHOLE, CSVO_BETWEEN, u"1", u"10"), u"11", false},
        {Rule(CSVT_WHOLE, CSVO_BETWEEN, u"1", u"10"), u"five", false},
        {Rule(CSVT_WHOLE, CSVO_NOTBETWEEN, u"1", u"10"), u"11", true},
        {Rule(CSVT_DECIMAL, CSVO_GREATER, u"0"), u"2.5", true},
        {Rule(CSVT_DECIMAL, CSVO_GREATER, u"0"), u"text", false},
        {Rule(CSVT_TEXTLENGTH, CSVO_GREATER, u"3"), u"abcd", true},
        {Rule(CSVT_TEXTLENGTH, CSVO_GREATER, u"3"), u"abc", false},
        {Rule(CSVT_LIST, 0, u"a" + s + u"b" + s + u"c"), u"b", true},
        {Rule(CSVT_LIST, 0, u"a" + s + u"b" + s + u"c"), u"d", false},
        {Rule(CSVT_LIST, 0, u"=D1..D3"), u"green", true},
        {Rule(CSVT_LIST, 0, u"=D1..D3"), u"pink", false},
        {Rule(CSVT_CUSTOM, 0, u"=B2>A1"), u"1", true},
        {Rule(CSVT_CUSTOM, 0, u"=B2>A1"), u"-1", false},
        {Rule(CSVT_CUSTOM, 0, u"=NOPE("), u"x", true},
        {Rule(9, 0, u"1"), u"1", false},
    };
    int cancelled = 0;
    CSDoc::SetValidationHooks([&](const CSValidationRule&) { ++cancelled; return IDCANCEL; }, nullptr);
    for (const Case& c : cases) {
        CSValidationRule rule = c.rule;
        rule.showError = 1;
        m_sheet->SetValidationRule(1, 1, rule);
        Enter(*m_sheet, 1, 1, u"");
        const int before = cancelled;
        m_sheet->SetCellText(1, 1, c.entry);
        EXPECT_EQ(cancelled == before, c.valid) << booktest::U8(c.entry) << " " << booktest::U8(rule.formula1);
    }
}

TEST_F(Validation, DatesAndTimesHaveTheirOwnKinds)
{
    CCCellValue date, time, number;
    date.Set(Ctx(), u"2024-03-04");
    time.Set(Ctx(), u"10:30");
    number.Set(Ctx(), u"4");
    ASSERT_EQ(date.GetSubKind(), NSK_DATE);
    ASSERT_EQ(time.GetSubKind(), NSK_TIME);
    EXPECT_FALSE(Rule(CSVT_DECIMAL, 0, u"").CheckValueKind(date));
    EXPECT_TRUE(Rule(CSVT_DATE, 0, u"").CheckValueKind(date));
    EXPECT_FALSE(Rule(CSVT_DATE, 0, u"").CheckValueKind(time));
    EXPECT_TRUE(Rule(CSVT_TIME, 0, u"").CheckValueKind(time));
    EXPECT_TRUE(Rule(CSVT_DECIMAL, 0, u"").CheckValueKind(number));
    EXPECT_TRUE(Rule(CSVT_WHOLE, 0, u"").CheckValueKind(number));
}

// Emptying a validated cell removes the cell; its rule stays at its place (the entry was tested
// with the rule the removal had freed).
TEST_F(Validation, EmptyingACellKeepsItsRule)
{
    CSValidationRule rule = Rule(CSVT_WHOLE, CSVO_GREATER, u"0");
    rule.showError = 1;
    int answer = IDOK;
    CSDoc::SetValidationHooks([&](const CSValidationRule&) { return answer; }, nullptr);
    Enter(*m_sheet, 1, 1, u"5");
    m_sheet->SetValidationRule(1, 1, rule);
    Enter(*m_sheet, 1, 1, u"");
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"");
    ASSERT_NE(m_sheet->GetValidationRule(1, 1), nullptr) << "emptied";
    CSDoc::SetValidationHooks(nullptr, nullptr);
}

TEST_F(Validation, AlertAnswersKeepRestoreOrReopen)
{
    struct Case {
        int answer;
        int result; // what the commit answers
        const char16_t* shown;
        bool reopened;
    };
    const std::vector<Case> cases{
        {IDOK, 1, u"-5", false},    {IDIGNORE, 1, u"-5", false}, {IDRETRY, 0, u"5", true},
        {IDNO, 0, u"5", true},      {IDCANCEL, 1, u"5", false},  {IDABORT, 1, u"5", false},
        {IDYES, 1, u"5", false},    {0, 1, u"5", false},
    };
    CSValidationRule rule = Rule(CSVT_WHOLE, CSVO_GREATER, u"0");
    rule.showError = 1;
    // The hooks outlive each case: what they write lives as long as the loop.
    std::u16string reopened;
    int answer = 0;
    CSDoc::SetValidationHooks([&](const CSValidationRule&) { return answer; },
                              [&](int, int, std::u16string_view text) { reopened = std::u16string(text); });
    for (const Case& c : cases) {
        answer = 0;
        Enter(*m_sheet, 1, 1, u"");
        m_sheet->RemoveValidationRule(1, 1);
        Enter(*m_sheet, 1, 1, u"5");
        m_sheet->SetValidationRule(1, 1, rule);
        reopened.clear();
        answer = c.answer;
        EXPECT_EQ(m_sheet->SetCellText(1, 1, u"-5"), c.result) << c.answer;
        EXPECT_EQ(Text(*m_sheet, 1, 1), c.shown) << c.answer;
        EXPECT_EQ(!reopened.empty(), c.reopened) << c.answer;
    }
    // Without its own alert the rule shows the generic message and keeps the entry.
    rule.showError = 0;
    m_sheet->SetValidationRule(1, 1, rule);
    booktest::Shown().clear();
    EXPECT_EQ(m_sheet->SetCellText(1, 1, u"-7"), 1);
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"-7");
    ASSERT_EQ(booktest::Shown().size(), 1u);
    EXPECT_EQ(booktest::U8(booktest::Shown()[0]), "#10467");
}

TEST_F(Validation, CopiesKeepCriteriaAndTestButNotTheAttributes)
{
    CSValidationRule r = Filled();
    r.BuildTestFormula(Ctx(), 1, 1);
    const CSValidationRule copy(r);
    ExpectSame(copy, r, true, false);
    EXPECT_FALSE(copy.attributes.HasAttributes());
    ASSERT_NE(copy.GetTestFormula(), nullptr);
    EXPECT_NE(copy.GetTestFormula(), r.GetTestFormula());
}

TEST_F(Validation, ArchiveFormRoundTripsWithItsStyle)
{
    const CSValidationRule r = Filled();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        r.WriteArchive(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CSValidationRule back;
    {
        CArchive ar(&file, CArchive::load);
        back.ReadArchive(ar);
    }
    ExpectSame(back, r);

    // The form other writers give (show error stored as 1) reads as a stop; short input throws.
    const std::vector<BYTE> plain = calctest::Store([](CArchive& ar) {
        CSCellFormat().WriteTo(ar);
        ar << BYTE(CSVT_WHOLE) << BYTE(CSVO_EQUAL) << CString(u"1") << CString(u"") << 0 << 0 << 0 << 7;
        ar << CString(u"T") << CString(u"M");
    });
    CSValidationRule stop;
    calctest::Load(plain, [&](CArchive& ar) { stop.ReadArchive(ar); });
    EXPECT_EQ(stop.showError, 1);
    EXPECT_EQ(stop.errorStyle, CSVS_STOP);
    EXPECT_EQ(stop.errorMessage, u"M");
    for (size_t n = 0; n < plain.size(); n += 3) {
        CSValidationRule cut = Filled();
        const std::vector<BYTE> part(plain.begin(), plain.begin() + long(n));
        EXPECT_TRUE(ThrowsArchive([&] { calctest::Load(part, [&](CArchive& ar) { cut.ReadArchive(ar); }); })) << n;
        EXPECT_EQ(cut.formula1, u"=A1");
    }
}

TEST_F(Validation, RecordFormRoundTripsAndRefusesDamage)
{
    CSValidationRule r = Filled();
    r.BuildTestFormula(Ctx(), 2, 9);
    std::vector<BYTE> bytes;
    WriteValidationRecord(bytes, 2, 9, r);
    int col = -1, row = -1;
    size_t used = 0;
    CSValidationRule back;
    ASSERT_TRUE(ReadValidationRecord(bytes, col, row, back, &used));
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 9);
    ExpectSame(back, r);
    EXPECT_EQ(back.GetTestFormula(), nullptr); // compiled again on demand

    for (size_t n = 0; n < bytes.size(); ++n) {
        CSValidationRule cut = Rule(CSVT_LIST, 0, u"kept");
        std::u16string reason;
        EXPECT_FALSE(ReadValidationRecord(std::span(bytes.data(), n), col, row, cut, nullptr, &reason)) << n;
        EXPECT_EQ(cut.formula1, u"kept");
    }
    // A column past the sheet is refused.
    std::vector<BYTE> off;
    WriteValidationRecord(off, 300, 0, r);
    EXPECT_FALSE(ReadValidationRecord(off, col, row, back));
}

TEST_F(Validation, EightBitStringsAreRead)
{
    // An uncompiled rule with its strings as 8-bit records.
    std::vector<BYTE> body(18, 0);
    std::vector<BYTE> rec;
    auto put = [&](WORD type, const std::vector<BYTE>& b) {
        rec.insert(rec.end(), {0, 0, BYTE(type), BYTE(type >> 8), BYTE(b.size()), BYTE(b.size() >> 8), 0, 0});
        rec.insert(rec.end(), b.begin(), b.end());
    };
    put(CSREC_CELLFORMAT, body);
    put(CSREC_FORMULA, {});
    rec.insert(rec.end(), {1, 0, 0, 0, 0, 0, 0, 0, CSVT_LIST, 0});
    put(CSREC_STRING8, {'c', 'a', 'f', 0xE9});
    put(CSREC_STRING16, {});
    rec.insert(rec.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    CSValidationRule r;
    ASSERT_TRUE(r.ReadRecord(rec));
    EXPECT_EQ(r.formula1, u"caf\u00e9");
    EXPECT_EQ(r.ignoreBlank, 1);
    EXPECT_EQ(r.type, CSVT_LIST);
}

TEST_F(Validation, CriteriaMoveWithTheirCellAndTakeApart)
{
    CSValidationRule r = Rule(CSVT_WHOLE, CSVO_BETWEEN, u"=A1", u"=$B$1+C2");
    r.OffsetFormulaTexts(3, 4, 1, 1, Ctx());
    EXPECT_EQ(booktest::U8(r.formula1), "=C4");
    EXPECT_EQ(booktest::U8(r.formula2), "=$B$1+E5");
    CSValidationRule eq = Rule(CSVT_WHOLE, CSVO_EQUAL, u"=A1", u"=A1");
    eq.OffsetFormulaTexts(2, 1, 1, 1, Ctx());
    EXPECT_EQ(booktest::U8(eq.formula1), "=B1");
    EXPECT_EQ(booktest::U8(eq.formula2), "=A1"); // not used by the operator
    CSValidationRule constant = Rule(CSVT_LIST, 0, u"a" + Sep() + u"b");
    constant.OffsetFormulaTexts(5, 5, 0, 0, Ctx());
    EXPECT_EQ(constant.formula1, u"a" + Sep() + u"b");

    auto printed = [&](const CCFormula* f) { return f ? booktest::U8(f->PrintText(Ctx())) : std::string("null"); };
    struct Case {
        CSValidationRule rule;
        std::string first, second;
    };
    const std::vector<Case> cases{
        {Rule(CSVT_WHOLE, CSVO_BETWEEN, u"1", u"10"), "1", "10"},
        {Rule(CSVT_TEXTLENGTH, CSVO_GREATER, u"3"), "3", "null"},
        {Rule(CSVT_DECIMAL, CSVO_EQUAL, u"=A1"), "A1", "null"},
        {Rule(CSVT_LIST, 0, u"=D1..D3"), "D1..D3", "null"},
        {Rule(CSVT_ANY, 0, u""), "null", "null"},
    };
    for (Case c : cases) {
        c.rule.BuildTestFormula(Ctx(), 1, 1);
        const auto [a, b] = CSValidationRule::GetCriteriaOperands(c.rule);
        EXPECT_EQ(printed(a), c.first);
        EXPECT_EQ(printed(b), c.second);
    }
    EXPECT_EQ(CSValidationRule::GetCriteriaOperands(CSValidationRule()).first, nullptr);
}

TEST_F(Validation, RulesTravelWithTheirCells)
{
    CSValidationRule r = Filled();
    r.formula1 = u"=A1";
    Enter(*m_sheet, 1, 1, u"3");
    m_sheet->SetValidationRule(1, 1, r);
    CSCell* source = m_sheet->FindCell(1, 1);
    ASSERT_NE(source, nullptr);
    // The cell's extras carry the rule (the warning style too) to another cell.
    const std::vector<BYTE> extras = calctest::Store([&](CArchive& ar) { source->WriteExtras(Ctx(), ar); });
    CSCell* target = m_sheet->GetOrCreateCell(6, 4);
    calctest::Load(extras, [&](CArchive& ar) { target->ReadExtras(Ctx(), ar); });
    const CSValidationRule* read = m_sheet->GetValidationRule(4, 6);
    ASSERT_NE(read, nullptr);
    ExpectSame(*read, *m_sheet->GetValidationRule(1, 1));
    // A copy of the cell moves the rule's criteria with it.
    CSCell* copy = m_sheet->GetOrCreateCell(3, 2);
    copy->CopyExtras(Ctx(), *source);
    const CSValidationRule* moved = m_sheet->GetValidationRule(2, 3);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(booktest::U8(moved->formula1), "=B3");
    EXPECT_EQ(moved->errorStyle, CSVS_WARNING);
    // An unknown tag is damage.
    const std::vector<BYTE> bad = calctest::Store([](CArchive& ar) { ar << 5; });
    EXPECT_TRUE(ThrowsArchive([&] { calctest::Load(bad, [&](CArchive& ar) { target->ReadExtras(Ctx(), ar); }); }));
}
