// The find and replace sheet run headless over a document's main text.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/FindReplace.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/user/Menu.h"

#include <memory>

using namespace wpdtest;

namespace {

constexpr const char16_t* kTitle = u"Find and Replace";

class FindReplace : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        FindHistory().clear();
        ReplaceHistory().clear();
        CWFindDlg::s_bFoundBefore = false;
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        FindHistory().clear();
        ReplaceHistory().clear();
        DialogTest::TearDown();
    }
    void SetText(std::u16string_view text)
    {
        const int saved = doc->recordUndo;
        doc->recordUndo = 0;
        body->InsertText(0, text, nullptr, FALSE);
        doc->recordUndo = saved;
        body->SetCaret(0);
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 2); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(FindReplace, ReplaceAllOfATextByOneThatHoldsItEndsAsOneUndoStep)
{
    SetText(u"banana");
    const std::u16string before = Text();
    ASSERT_EQ(before.substr(0, 6), u"banana");
    const int undoBefore = doc->undoStack->GetUndoCount();
    HeadlessScriptSetForTesting(
        {{kTitle, 55338, {{55205, u"a"}, {55339, u"aa"}}}, {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38524);
    EXPECT_EQ(Text().substr(0, 9), u"baanaanaa");
    EXPECT_FALSE(Logged(u"was not found"));
    EXPECT_EQ(doc->undoStack->GetUndoCount(), undoBefore + 1);
    doc->undoStack->Undo(1);
    EXPECT_EQ(Text(), before);

    // A later unsuccessful search reports again.
    HeadlessScriptSetForTesting({{kTitle, 55207, {{55205, u"zzz"}}}, {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38524);
    EXPECT_TRUE(Logged(u"was not found"));
}

TEST_F(FindReplace, ATextSearchedTwiceIsListedOnce)
{
    SetText(u"banana");
    HeadlessScriptSetForTesting({{kTitle, 55203, {{55204, u"an"}}},
                                 {kTitle, 55203, {}},
                                 {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38516);
    ASSERT_EQ(FindHistory().size(), 1u);
    EXPECT_EQ(FindHistory()[0].GetText(), u"an");
    // The second match starts at 3: the next search starts one past it.
    EXPECT_EQ(FindHistory()[0].NextStart, 4);
    EXPECT_EQ(body->selStart, 3);
    EXPECT_EQ(body->selEnd, 5);

    HeadlessScriptSetForTesting({{kTitle, 55203, {{55204, u"na"}}}, {kTitle, 55203, {{55204, u"an"}}},
                                 {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38516);
    ASSERT_EQ(FindHistory().size(), 2u);
    EXPECT_EQ(FindHistory()[0].GetText(), u"na");
    EXPECT_EQ(FindHistory()[1].GetText(), u"an");
}

TEST_F(FindReplace, ChangingMatchCaseBetweenFindAndReplaceSearchesAgain)
{
    SetText(u"banana");
    // Without a change Replace replaces the match Find Next selected.
    HeadlessScriptSetForTesting({{kTitle, 55207, {{55205, u"A"}, {55339, u"x"}}},
                                 {kTitle, 55340, {}},
                                 {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38524);
    EXPECT_EQ(Text().substr(0, 6), u"bxnana");

    // Match case switched on after Find Next: Replace only searches (and finds no "A").
    HeadlessScriptSetForTesting({{kTitle, 55207, {{55205, u"a"}, {55339, u"y"}}},
                                 {kTitle, 55265, {{55265, u"1"}}},
                                 {kTitle, 55340, {{55205, u"A"}}},
                                 {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38524);
    EXPECT_EQ(Text().substr(0, 6), u"bxnana");
}

TEST_F(FindReplace, UpwardsReplaceAllEndsBeforeEachReplacement)
{
    SetText(u"aaa");
    body->SetCaret(3);
    HeadlessScriptSetForTesting({{kTitle, 55338, {{55205, u"a"}, {55339, u"aa"}, {55192, u"0"}, {55197, u"1"}}},
                                 {kTitle, IDCANCEL, {}}});
    RunFindReplaceCommand(body, 38524);
    EXPECT_EQ(Text().substr(0, 6), u"aaaaaa");
}

TEST_F(FindReplace, SpecialCharactersGoWhereTheSelectionWas)
{
    CWReplaceDlg page(body, 2, 0, 0);
    // No combo box had the focus yet: nothing happens.
    page.InsertSpecialChar(1);
    EXPECT_EQ(page.m_nActiveSide, 2);
}

TEST_F(FindReplace, ItemsCopyTheirTextCutTo255)
{
    FindReplaceItem a;
    a.SetText(std::u16string(300, u'q'));
    EXPECT_EQ(a.GetText().size(), 255u);
    EXPECT_EQ(a.Scope, 2);
    a.NextStart = 7;
    FindReplaceItem b(a);
    EXPECT_EQ(b.GetText(), a.GetText());
    EXPECT_EQ(b.NextStart, 7);
    std::vector<FindReplaceItem> history;
    PutInHistory(history, a, true);
    FindReplaceItem c;
    c.SetText(u"other");
    PutInHistory(history, c, true);
    b.NextStart = 9;
    PutInHistory(history, b, true);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].NextStart, 9);
    EXPECT_EQ(history[1].GetText(), u"other");
}

namespace {

// The sheet on one page, kept after it closes so that the pages' conditions can be read.
struct Sheet {
    Sheet(CTextBody* body, int page) : dialog(u"Find and Replace", body, 2, 0, 0)
    {
        dialog.SetTreeViewMode(false, false, false);
        dialog.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        dialog.SetActivePage(page);
    }
    CWFindReplaceGotoDlg dialog;
};

} // namespace

TEST_F(FindReplace, TheFormatMenuSetsAndClearsTheFocusedSidesStyleCondition)
{
    ASSERT_GE(doc->namedStyles.size(), 2u);
    const std::u16string second(doc->namedStyles[1].Name().substr(4));
    {
        Sheet sheet(body, 1);
        TestPopupMenuChoose(55485);
        HeadlessScriptSetForTesting(
            {{kTitle, 55491, {}}, {u"#14101", IDOK, {{55487, second}}}, {kTitle, IDCANCEL, {}}});
        sheet.dialog.DoModal();
        // The page opens with the focus in its first field, the find text's: its side takes
        // the condition.
        ASSERT_NE(sheet.dialog.m_replace.m_style[0], nullptr);
        EXPECT_EQ(sheet.dialog.m_replace.m_style[0]->GetStyle(), 2);
        EXPECT_EQ(sheet.dialog.m_replace.m_style[1], nullptr);
    }
    {
        // The empty entry clears the condition again; Cancel changes nothing.
        Sheet sheet(body, 1);
        TestPopupMenuChoose(55485);
        TestPopupMenuChoose(55485);
        HeadlessScriptSetForTesting({{kTitle, 55491, {}},
                                     {u"#14101", IDOK, {{55487, second}}},
                                     {kTitle, 55491, {}},
                                     {u"#14101", IDCANCEL, {{55487, u""}}},
                                     {kTitle, IDCANCEL, {}}});
        sheet.dialog.DoModal();
        EXPECT_NE(sheet.dialog.m_replace.m_style[0], nullptr);
    }
    {
        Sheet sheet(body, 1);
        TestPopupMenuChoose(55485);
        TestPopupMenuChoose(55485);
        HeadlessScriptSetForTesting({{kTitle, 55491, {}},
                                     {u"#14101", IDOK, {{55487, second}}},
                                     {kTitle, 55491, {}},
                                     {u"#14101", IDOK, {{55487, u""}}},
                                     {kTitle, IDCANCEL, {}}});
        sheet.dialog.DoModal();
        EXPECT_EQ(sheet.dialog.m_replace.m_style[0], nullptr);
    }
}

TEST_F(FindReplace, TheFindPagesFontConditionGoesIntoTheConditionSet)
{
    Sheet sheet(body, 0);
    TestPopupMenuChoose(55488);
    HeadlessScriptSetForTesting({{kTitle, 55484, {}},
                                 {u"Font", IDOK, {{1, u"Arial"}, {2, u"120"}, {3, u"700"}, {4, u"1"}}},
                                 {kTitle, IDCANCEL, {}}});
    sheet.dialog.DoModal();
    const auto& font = sheet.dialog.m_find.m_font[0];
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::u16string(font->GetFontName()), u"Arial");
    EXPECT_TRUE(font->IsBold());
    EXPECT_TRUE(font->IsItalic());
    EXPECT_FALSE(font->IsUnderline());
    EXPECT_EQ(font->GetSize(), 12);
    std::unique_ptr<textFRG::IFormatCheckerArray> set(sheet.dialog.m_find.BuildConditionSet());
    EXPECT_NE(set, nullptr);

    // A font dialog closed with nothing chosen removes the condition.
    Sheet again(body, 0);
    TestPopupMenuChoose(55488);
    TestPopupMenuChoose(55488);
    HeadlessScriptSetForTesting({{kTitle, 55484, {}},
                                 {u"Font", IDOK, {{1, u"Arial"}}},
                                 {kTitle, 55484, {}},
                                 {u"Font", IDOK, {}},
                                 {kTitle, IDCANCEL, {}}});
    again.dialog.DoModal();
    EXPECT_EQ(again.dialog.m_find.m_font[0], nullptr);
}

TEST_F(FindReplace, TheSpecialMenuTypesIntoTheFindText)
{
    SetText(u"a\tb");
    Sheet sheet(body, 0);
    TestPopupMenuChoose(38997);
    HeadlessScriptSetForTesting({{kTitle, 55480, {}}, {kTitle, 55203, {}}, {kTitle, IDCANCEL, {}}});
    sheet.dialog.DoModal();
    ASSERT_EQ(FindHistory().size(), 1u);
    EXPECT_EQ(FindHistory()[0].GetText(), u"^t");
    EXPECT_FALSE(Logged(u"was not found"));
}
