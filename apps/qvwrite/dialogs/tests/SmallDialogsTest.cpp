// The page list of the print dialog, the date/time field code of custom formats and the
// hyperlink dialog with its formula.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/DateTimeCode.h"
#include "apps/qvwrite/dialogs/HyperlinkDlg.h"
#include "apps/qvwrite/dialogs/InputDialogs.h"
#include "apps/qvwrite/dialogs/PageRangeList.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"

#include <memory>

using namespace wpdtest;

TEST(PageRangeList, ItemsAndRanges)
{
    struct Case {
        const char16_t* text;
        std::vector<INT> pages;
    };
    const Case cases[] = {
        {u"1,3, 5-7", {1, 3, 5, 6, 7}},
        {u"5-5", {5}},
        {u"7-5", {}},
        {u"1,,2", {1, 2}},
        {u",", {}},
        {u"", {}},
        {u"1-3-5", {}},
        {u" 1 2 ", {12}},
        {u"a,2", {2}},
        {u"3-", {}},
        {u"-3", {}},
        {u"99999999999", {}},
        {u"1-99999999", {}},
    };
    for (const Case& c : cases) {
        std::vector<INT> pages;
        ParsePageRangeList(c.text, pages);
        EXPECT_EQ(pages, c.pages) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(DateTimeCode, CustomFormatsSplitAtTheFirstCharacterOfTheOtherKind)
{
    struct Case {
        const char16_t* text;
        const char16_t* tail;
    };
    const Case cases[] = {
        {u"dd.MM.yyyy HH:mm", u"#dfdd.MM.yyyy #tfHH:mm"},
        {u"HH:mm", u"#tfHH:mm"},
        {u"MMMM yyyy", u"#dfMMMM yyyy"},
        {u"HH:mm dd.MM.", u"#tfHH:mm #dfdd.MM."},
        {u"", u"#tf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeCodeFromCustom(1031, 1, c.text), u"#lcid1031#calid1" + std::u16string(c.tail));
    EXPECT_TRUE(IsStorableDateTimeFormat(u"dd.MM.yyyy"));
    EXPECT_FALSE(IsStorableDateTimeFormat(u"dd #MM"));
}

namespace {
class Hyperlink : public DialogTest {};

// The address and text the cell engine reads back from a HYPERLINK formula.
std::pair<std::u16string, std::u16string> ReadBack(const std::u16string& formula)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    std::unique_ptr<CCFormula> f(ParseFormula(ctx, formula.c_str()));
    if (!f || f->GetType() < FK_OP)
        return {u"<not parsed>", {}};
    auto* op = static_cast<CCOpFormula*>(f.get());
    if (op->GetFunc() != &HYPERLINKFunc || op->GetArgs().GetCount() != 2)
        return {u"<not a link>", {}};
    std::u16string parts[2];
    for (int i = 0; i < 2; ++i) {
        CCCellValue v;
        op->GetArgs().GetAt(i)->Eval(ctx, v);
        parts[i] = v.PrintText(ctx.GetLCTX(), 2);
    }
    return {parts[0], parts[1]};
}
} // namespace

TEST_F(Hyperlink, QuotesInAddressAndTextSurviveTheFormula)
{
    const std::u16string address = u"http://example.org/?q=\"x\"";
    const std::u16string text = u"say \"hi\", then go";
    const std::u16string formula = HyperlinkFormula(address, text, u',');
    EXPECT_EQ(formula, u"= HYPERLINK(\"http://example.org/?q=\"\"x\"\"\" , \"say \"\"hi\"\", then go\")");
    const auto back = ReadBack(formula);
    EXPECT_EQ(back.first, address);
    EXPECT_EQ(back.second, text);
    // An empty text shows the address.
    EXPECT_EQ(HyperlinkFormula(u"http://", u"", u';'), u"= HYPERLINK(\"http://\" ; \"http://\")");

    SetLocale("de_DE.UTF-8");
    EXPECT_EQ(UserListSeparator(u'!'), u';');
    SetLocale("en_US.UTF-8");
    EXPECT_EQ(UserListSeparator(u'!'), u',');
}

TEST_F(Hyperlink, TheDialogReturnsWhatWasTyped)
{
    if (language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    CWInsertHyperlinkDlg dlg(CString(), CString(u"http://"));
    HeadlessScriptSetForTesting({{u"#14142", IDOK, {{55426, u"Home"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strAddress, CString(u"http://"));
    EXPECT_EQ(dlg.m_strText, CString(u"Home"));
}

namespace {
class InputDialogs : public DialogTest {};
} // namespace

TEST_F(InputDialogs, TheyExchangeTheirFields)
{
    if (language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    CWInputDlg input;
    input.m_strPrompt = u"Name:";
    input.m_strValue = u"old";
    HeadlessScriptSetForTesting({{u"#14117", IDOK, {{55198, u"new"}}}});
    EXPECT_EQ(input.DoModal(), IDOK);
    EXPECT_EQ(input.m_strValue, CString(u"new"));
    EXPECT_EQ(input.m_strCaption, CString(u"Input"));

    CWIndexEntryDlg entry(u"Term", TRUE);
    HeadlessScriptSetForTesting({{u"#14145", IDOK, {{55452, u"0"}}}});
    EXPECT_EQ(entry.DoModal(), IDOK);
    EXPECT_EQ(entry.m_strEntry, CString(u"Term"));
    EXPECT_EQ(entry.m_bHidden, 0);

    // The label box takes 30 characters at most: a longer one keeps the dialog open.
    CWDlgNewLabel label;
    HeadlessScriptSetForTesting({{u"#14118", IDOK, {{55200, std::u16string(31, u'x')}}}});
    EXPECT_EQ(label.DoModal(), IDCANCEL);
    CWDlgNewLabel label30;
    HeadlessScriptSetForTesting({{u"#14118", IDOK, {{55200, std::u16string(30, u'x')}}}});
    EXPECT_EQ(label30.DoModal(), IDOK);
    EXPECT_EQ(label30.m_strLabel.GetLength(), 30);
}
