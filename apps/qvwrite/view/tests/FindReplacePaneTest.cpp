// The find and replace panes: find next with its direction and history, replace steps, replace
// all as one undo step, and the commands that show the panes.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/FindReplacePanes.h"

#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/FrameWnd.h"

#include <string>
#include <vector>

namespace {

int g_shown = 0;
int CountShown(LPCWSTR, UINT, UINT)
{
    ++g_shown;
    return IDOK;
}

class ViewFindReplacePanes : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        qvwtest::AppFixture::SetUp();
        PaneFindHistory().clear();
        PaneReplaceHistory().clear();
        PaneLastFindText().clear();
        g_shown = 0;
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        qvmfc::SetMessageBoxHook(&CountShown);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        if (app)
            Finish(*app);
        qvwtest::AppFixture::TearDown();
    }
    template <typename Pane> Pane* FramePane()
    {
        for (COrvantaPaneBase* p : frame->m_taskPanes)
            if (auto* pane = dynamic_cast<Pane*>(p))
                return pane;
        return nullptr;
    }
    void SetText(std::u16string_view text)
    {
        body->InsertText(0, text, nullptr, TRUE);
        doc->LayoutAllBodies();
        view->OnUpdate(nullptr, 0, nullptr);
        body->SetSelection(0, 0);
        body->SetCaret(0);
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    std::u16string Selected() const { return body->GetTextRange(body->selStart, body->selEnd); }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CWMainFrame* frame = nullptr;
};

TEST_F(ViewFindReplacePanes, TheCommandsShowTheFramesPanes)
{
    auto* find = FramePane<CWFindPane>();
    auto* replace = FramePane<CWReplacePane>();
    ASSERT_NE(find, nullptr);
    ASSERT_NE(replace, nullptr);
    EXPECT_FALSE(find->IsWindowVisible()) << "made hidden";
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    ASSERT_NE(manager, nullptr);
    view->SendMessage(WM_COMMAND, 38516, 0);
    EXPECT_EQ(manager->getActivePane(), find);
    view->SendMessage(WM_COMMAND, 38524, 0);
    EXPECT_EQ(manager->getActivePane(), replace);
    EXPECT_NE(find->getName(), replace->getName());
}

// The replace pane opens with its Options and Direction groups collapsed: their check boxes and
// radio buttons are hidden (they lay over the Direction caption and the Replace with field),
// and expanding Options shows its boxes with the groups below moved clear of them.
TEST_F(ViewFindReplacePanes, ACollapsedGroupsControlsAreHiddenUntilItOpens)
{
    auto* replace = FramePane<CWReplacePane>();
    ASSERT_NE(replace, nullptr);
    view->SendMessage(WM_COMMAND, 38524, 0);
    ASSERT_TRUE(replace->IsWindowVisible());
    CWnd& matchCase = replace->Button(CWFindReplaceBasePane::IdMatchCase);
    CWnd& down = replace->Button(CWFindReplaceBasePane::IdDirectionDown);
    for (CWnd* box : {&matchCase, &down})
        EXPECT_FALSE(box->IsWindowVisible()) << "a collapsed group's control shows";
    CXTPTaskPanelGroup* options = replace->GetPanel().FindGroup(1);
    ASSERT_NE(options, nullptr);
    options->SetExpanded(TRUE);
    EXPECT_TRUE(matchCase.IsWindowVisible());
    EXPECT_FALSE(down.IsWindowVisible()) << "Direction stays collapsed";
    CRect box, field;
    matchCase.GetWindowRect(&box);
    replace->m_replaceField.GetWindowRect(&field);
    EXPECT_GT(field.top, box.bottom) << "the Replace with field lies under the open options";
    options->SetExpanded(FALSE);
    EXPECT_FALSE(matchCase.IsWindowVisible());
}

TEST_F(ViewFindReplacePanes, EscapeGivesTheFocusBackToTheDocumentAndDisarmsTheTools)
{
    view->SendMessage(WM_COMMAND, 38516, 0);
    auto* find = FramePane<CWFindPane>();
    ASSERT_NE(find, nullptr);
    find->m_findField.SetFocus();
    ASSERT_NE(::GetFocus(), view->m_hWnd);
    view->m_nInsertTool = CWView::InsertCalloutTool;
    view->m_nFrameMode = CWView::FrameLinkMode;
    frame->SendMessage(WM_COMMAND, 38506, 0);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    EXPECT_EQ(view->m_nInsertTool, 0);
    EXPECT_EQ(view->m_nFrameMode & CWView::FrameLinkMode, 0);
}

TEST_F(ViewFindReplacePanes, ActivationTakesAPlainSelectionElseTheLastFindText)
{
    auto* pane = FramePane<CWFindPane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"ab cd");
    PaneLastFindText() = u"last";
    auto field = [&] {
        CString t;
        pane->m_findField.GetWindowText(t);
        return std::u16string(t.GetString(), size_t(t.GetLength()));
    };
    body->SetSelection(0, 5); // a space between the letters
    pane->onActivate();
    EXPECT_EQ(field(), u"last");
    body->SetSelection(3, 5);
    pane->onActivate();
    EXPECT_EQ(field(), u"cd");
    pane->onDeactivate();
    EXPECT_EQ(PaneLastFindText(), u"cd");
}

TEST_F(ViewFindReplacePanes, FindNextByDirectionWithOneHistoryEntry)
{
    auto* pane = FramePane<CWFindPane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"fish one Fish two fish");
    EXPECT_FALSE(pane->FindNext()) << "an empty find text";
    EXPECT_EQ(g_shown, 0);
    pane->m_findField.SetWindowText(u"fish");
    // All: every match in turn, case ignored; a search that began at the start ends with its
    // message and the caret back where it began.
    for (int at : {0, 9, 18}) {
        ASSERT_TRUE(pane->FindNext());
        EXPECT_EQ(body->selStart, at);
        EXPECT_EQ(body->selEnd, at + 4);
    }
    EXPECT_FALSE(pane->FindNext());
    EXPECT_EQ(g_shown, 1);
    EXPECT_EQ(body->selStart, body->selEnd);
    EXPECT_EQ(body->caretPos, 0);
    EXPECT_EQ(PaneFindHistory(), std::vector<std::u16string>{u"fish"});
    EXPECT_EQ(pane->m_findField.GetCount(), 1);
    // Match case, down from the start: the two lower-case ones, then the end message.
    pane->Button(CWFindReplaceBasePane::IdMatchCase).SetCheck(BST_CHECKED);
    pane->Button(CWFindReplaceBasePane::IdDirectionDown).SetCheck(BST_CHECKED);
    for (int at : {0, 18}) {
        ASSERT_TRUE(pane->FindNext());
        EXPECT_EQ(body->selStart, at);
    }
    EXPECT_FALSE(pane->FindNext());
    EXPECT_EQ(g_shown, 2);
    EXPECT_EQ(body->selStart, body->selEnd);
    // Up from the end, whole words: "fish" at 0 only ("fishy" is no whole word).
    pane->Button(CWFindReplaceBasePane::IdDirectionDown).SetCheck(BST_UNCHECKED);
    pane->Button(CWFindReplaceBasePane::IdDirectionUp).SetCheck(BST_CHECKED);
    pane->Button(CWFindReplaceBasePane::IdMatchCase).SetCheck(BST_UNCHECKED);
    pane->Button(CWFindReplaceBasePane::IdWholeWord).SetCheck(BST_CHECKED);
    body->SetSelection(0, 0);
    body->InsertText(body->GetTextLength() - 3, u" fishy", nullptr, TRUE);
    body->SetCaret(body->GetTextLength() - 3);
    body->SetSelection(body->caretPos, body->caretPos);
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(body->selStart, 18);
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(body->selStart, 9);
    // Another text goes first; finding the first again moves it back to the front.
    pane->Button(CWFindReplaceBasePane::IdDirectionUp).SetCheck(BST_UNCHECKED);
    pane->Button(CWFindReplaceBasePane::IdDirectionAll).SetCheck(BST_CHECKED);
    pane->m_findField.SetWindowText(u"two");
    ASSERT_TRUE(pane->FindNext());
    pane->m_findField.SetWindowText(u"fish");
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(PaneFindHistory(), (std::vector<std::u16string>{u"fish", u"two"}));
    EXPECT_EQ(pane->m_findField.GetCount(), 2);
}

TEST_F(ViewFindReplacePanes, ReplaceSearchesFirstAndReplacesOnlyAMatch)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"a cat, a cat, a dog");
    pane->m_findField.SetWindowText(u"cat");
    pane->m_replaceField.SetWindowText(u"bird");
    // The first step only searches.
    pane->OnItemClick(CWReplacePane::IdReplace);
    EXPECT_EQ(Text(), u"a cat, a cat, a dog");
    EXPECT_EQ(Selected(), u"cat");
    // A selection that is not the find text only searches.
    body->SetSelection(16, 19);
    pane->Replace();
    EXPECT_EQ(Text(), u"a cat, a cat, a dog");
    EXPECT_EQ(body->selStart, 2) << "round from the start";
    pane->Replace();
    EXPECT_EQ(Text(), u"a bird, a cat, a dog");
    EXPECT_EQ(body->selStart, 10) << "the next match selected";
    // A bare caret is no match: nothing is inserted there.
    body->SetSelection(0, 0);
    pane->Replace();
    EXPECT_EQ(Text(), u"a bird, a cat, a dog");
    EXPECT_EQ(Selected(), u"cat");
    // A replacement of 255 characters stays whole; a longer one is cut to those 255.
    struct Case {
        size_t typed, kept;
    };
    for (const Case& c : {Case{255, 255}, Case{256, 255}, Case{300, 255}}) {
        body->RemoveRange(0, body->GetTextLength() - 3, TRUE, TRUE);
        SetText(u"a cat, a dog");
        pane->m_replaceField.SetWindowText(std::u16string(c.typed, u'x').c_str());
        // From a bare caret the first step finds, the second replaces.
        pane->Replace();
        ASSERT_EQ(Selected(), u"cat");
        pane->Replace();
        EXPECT_EQ(Text(), u"a " + std::u16string(c.kept, u'x') + u", a dog") << c.typed;
    }
}

TEST_F(ViewFindReplacePanes, ReplaceAllEndsWhereTheUserWillNotGoRound)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"ab x ab");
    body->SetCaret(3);
    pane->Button(CWFindReplaceBasePane::IdDirectionUp).SetCheck(BST_CHECKED);
    pane->m_findField.SetWindowText(u"ab");
    pane->m_replaceField.SetWindowText(u"X");
    // Up from the middle: the match before the caret, then the question whether to go on
    // from the end, answered no.
    pane->ReplaceAll();
    EXPECT_EQ(Text(), u"X x ab");
    EXPECT_EQ(g_shown, 1) << "asked once";
    pane->Button(CWFindReplaceBasePane::IdDirectionUp).SetCheck(BST_UNCHECKED);
}

TEST_F(ViewFindReplacePanes, ReplaceAllIsOneUndoStep)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    // The replacement holds the find text: it is never matched again.
    SetText(u"ab ab x ab");
    body->SetCaret(5);
    pane->m_findField.SetWindowText(u"ab");
    pane->m_replaceField.SetWindowText(u"abab");
    const int steps = doc->undoStack->GetUndoCount();
    pane->OnItemClick(CWReplacePane::IdReplaceAll);
    EXPECT_EQ(Text(), u"abab abab x abab");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Text(), u"ab ab x ab");
    // Up from the end: the same, each replacement left behind.
    pane->Button(CWFindReplaceBasePane::IdDirectionUp).SetCheck(BST_CHECKED);
    body->SetCaret(body->GetTextLength() - 3);
    pane->ReplaceAll();
    EXPECT_EQ(Text(), u"abab abab x abab");
    doc->undoStack->Undo(-1);
    pane->Button(CWFindReplaceBasePane::IdDirectionUp).SetCheck(BST_UNCHECKED);
    // Nothing to replace: the text and the undo stack stay.
    pane->m_findField.SetWindowText(u"zz");
    const int after = doc->undoStack->GetUndoCount();
    pane->ReplaceAll();
    EXPECT_EQ(Text(), u"ab ab x ab");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), after);
}

} // namespace

namespace {

TEST_F(ViewFindReplacePanes, EnterSearchesAndSpecialCharactersGoToTheTargetField)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"one\ttwo");
    pane->m_findField.SetWindowText(u"two");
    pane->m_findField.SendMessage(WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(Selected(), u"two");
    auto text = [](CComboBox& c) {
        CString t;
        c.GetWindowText(t);
        return std::u16string(t.GetString(), size_t(t.GetLength()));
    };
    const char16_t tab = textFRG::CSpecialCharDictionarySingleton::getInstance()->GetSpecialCharSymbol(1);
    // No saved selection: appended at the end of the find field.
    pane->m_findField.SetWindowText(u"one");
    pane->SendMessage(WM_COMMAND, 38997, 0);
    EXPECT_EQ(text(pane->m_findField), std::u16string(u"one^") + tab);
    // The replace field takes the focus and becomes the target; a saved selection is replaced.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(CWReplacePane::IdReplaceCombo, CBN_SETFOCUS), 0);
    pane->m_replaceField.SetWindowText(u"abc");
    pane->m_nSavedSelStart = 1;
    pane->m_nSavedSelEnd = 2;
    pane->SendMessage(WM_COMMAND, 38997, 0);
    EXPECT_EQ(text(pane->m_replaceField), std::u16string(u"a^") + tab + u"c");
    EXPECT_EQ(text(pane->m_findField), std::u16string(u"one^") + tab);
    // Searching with the special character finds the tab.
    pane->m_findField.SetWindowText((std::u16string(u"^") + tab).c_str());
    body->SetSelection(0, 0);
    body->SetCaret(0);
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(Selected(), u"\t");
}

} // namespace

namespace {

std::u16string Caption(CXTPTaskPanelGroupItem* item)
{
    return item ? std::u16string(item->GetCaption().GetString()) : u"<none>";
}

TEST_F(ViewFindReplacePanes, AFontCriterionFromTheFormatMenuNarrowsTheSearchUntilCleared)
{
    auto* pane = FramePane<CWFindPane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"bold plain bold.");
    GFontStyle bold = body->GetFontStyleAt(11);
    bold.SetEffect(1, TRUE);
    body->ApplyFontStyle(11, 15, bold); // the full stop after it stays plain
    // The format link's menu, its font entry, and the font dialog's bold.
    TestPopupMenuChoose(CWFindReplaceBasePane::CmdFontCriterion);
    HeadlessScriptSetForTesting({{u"Font", IDOK, {{3, u"700"}}}});
    pane->OnItemClick(CWFindReplaceBasePane::IdFormatMenu);
    TestPumpMessages();
    HeadlessScriptSetForTesting({});
    ASSERT_NE(pane->GetFontCriterion(), nullptr);
    EXPECT_TRUE(pane->GetFontCriterion()->IsBold());
    EXPECT_FALSE(pane->GetFontCriterion()->IsSizeSet());
    EXPECT_EQ(Caption(pane->m_pCriteria), u"Format:\tFont: Bold");
    pane->m_findField.SetWindowText(u"bold");
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(body->selStart, 11) << "only the bold one";
    EXPECT_FALSE(pane->FindNext()) << "the search began at the start: it ends there";
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(body->selStart, 11) << "a new search";
    body->SetSelection(0, 0);
    body->SetCaret(0);
    pane->OnItemClick(CWFindReplaceBasePane::IdClearCriteria);
    EXPECT_EQ(pane->GetFontCriterion(), nullptr);
    EXPECT_EQ(Caption(pane->m_pCriteria), u"");
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(body->selStart, 0);
    // A font dialog closed with nothing chosen takes the criterion away.
    pane->SetFontCriterion(textFRG::Font{});
    HeadlessScriptSetForTesting({{u"Font", IDOK, {}}});
    pane->SendMessage(WM_COMMAND, CWFindReplaceBasePane::CmdFontCriterion, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(pane->GetFontCriterion(), nullptr);
}

TEST_F(ViewFindReplacePanes, TheCriteriaCaptionNamesTheStyleAndTheFontsChoices)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    ASSERT_GE(doc->namedStyles.size(), 2u);
    const std::u16string name(doc->namedStyles[1].Name().substr(4));
    pane->SetStyleCriterion(2);
    textFRG::Font font;
    std::copy_n(u"Arial", 5, font.faceName);
    font.styleFlags = textFRG::kFontItalic | textFRG::kFontUnderline;
    font.size = 12;
    font.color = 0xff;
    font.colorSet = 1;
    pane->SetFontCriterion(font);
    pane->RefreshCriteriaCaption();
    EXPECT_EQ(Caption(pane->m_pCriteria), u"Style: " + name + u", Font: Arial, Italic, Underline, Size: 12, Color:       ff");
    // A style outside the document's leaves the caption as it was.
    pane->SetStyleCriterion(int(doc->namedStyles.size()) + 1);
    pane->RefreshCriteriaCaption();
    EXPECT_EQ(Caption(pane->m_pCriteria), u"Style: " + name + u", Font: Arial, Italic, Underline, Size: 12, Color:       ff");
    // The replace field's criteria are its own, with their own caption.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(CWReplacePane::IdReplaceCombo, CBN_SETFOCUS), 0);
    EXPECT_EQ(pane->GetStyleCriterion(), nullptr);
    pane->SetFontCriterion(font);
    pane->RefreshCriteriaCaption();
    EXPECT_EQ(Caption(pane->m_pReplaceCriteria), u"Format:\tFont: Arial, Italic, Underline, Size: 12, Color:       ff");
    pane->OnItemClick(CWReplacePane::IdReplaceClearCriteria);
    EXPECT_EQ(pane->m_pReplaceFont, nullptr);
    EXPECT_EQ(Caption(pane->m_pReplaceCriteria), u"");
    EXPECT_NE(pane->m_state.m_pFontFormat, nullptr) << "the find field's stay";
}

TEST_F(ViewFindReplacePanes, ANewDocumentStartsANewSearch)
{
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    ASSERT_NE(manager, nullptr);
    CWFindReplaceBasePane* pane = nullptr;
    for (COrvantaPaneBase* p : manager->GetPanes())
        if ((pane = dynamic_cast<CWFindReplaceBasePane*>(p)) != nullptr)
            break;
    ASSERT_NE(pane, nullptr);
    pane->m_state.m_nDirection = FindRequest::All;
    pane->m_state.m_bWholeWord = 1;
    pane->m_state.m_bMatchCase = 1;
    pane->m_nSavedSelStart = 2;
    pane->m_nSavedSelEnd = 5;
    pane->SetStyleCriterion(2);
    pane->RefreshCriteriaCaption();
    ASSERT_NE(Caption(pane->m_pCriteria), u"");
    app->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
    TestPumpMessages();
    ASSERT_NE(GetActiveWView(), view);
    EXPECT_EQ(pane->m_state.m_nDirection, FindRequest::Down);
    EXPECT_EQ(pane->m_state.m_bWholeWord, 0);
    EXPECT_EQ(pane->m_state.m_bMatchCase, 0);
    EXPECT_EQ(pane->m_state.m_pStyleFormat, nullptr);
    EXPECT_EQ(pane->m_nSavedSelStart, 0);
    EXPECT_EQ(pane->m_nSavedSelEnd, 0);
    EXPECT_EQ(Caption(pane->m_pCriteria), u"");
}

TEST_F(ViewFindReplacePanes, TheReplaceCriteriaFormatTheReplacement)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"a cat, a cat");
    pane->m_findField.SetWindowText(u"cat");
    pane->m_replaceField.SetWindowText(u"dog");
    pane->m_bFindFieldIsTarget = 0;
    textFRG::Font font;
    font.styleFlags = textFRG::kFontItalic;
    font.size = 20;
    pane->SetFontCriterion(font);
    pane->Replace(); // searches
    pane->Replace();
    EXPECT_EQ(Text(), u"a dog, a cat");
    const GFontStyle replaced = body->GetFontStyleAt(2);
    EXPECT_TRUE(replaced.GetEffect(2));
    EXPECT_EQ(replaced.m_nSize, 71) << "20 points in the format's unit";
    EXPECT_FALSE(body->GetFontStyleAt(0).GetEffect(2)) << "only the replacement";
    // The replace style gives the named style's character format.
    pane->m_pReplaceFont.reset();
    ASSERT_GE(doc->namedStyles.size(), 2u);
    pane->SetStyleCriterion(2);
    pane->Replace();
    EXPECT_EQ(Text(), u"a dog, a dog");
    EXPECT_EQ(body->GetFontStyleAt(9).m_nSize, doc->FontStyleAt(doc->namedStyles[1].font).m_nSize);
}

// A face from the replace font takes no character set from the face it replaces; an underline
// without a style gets the plain one.
TEST_F(ViewFindReplacePanes, TheReplaceFontsFaceDropsTheOldCharacterSet)
{
    auto* pane = FramePane<CWReplacePane>();
    ASSERT_NE(pane, nullptr);
    SetText(u"a cat");
    GFontStyle symbol;
    symbol.SetFaceName(u"Symbol");
    symbol.SetCharSet(SYMBOL_CHARSET);
    body->ApplyFontStyle(0, 5, symbol);
    ASSERT_EQ(body->GetFontStyleAt(2).m_nCharSet, SYMBOL_CHARSET);
    pane->m_findField.SetWindowText(u"cat");
    pane->m_replaceField.SetWindowText(u"dog");
    pane->m_bFindFieldIsTarget = 0;
    textFRG::Font font;
    std::copy_n(u"Arial", 5, font.faceName);
    font.styleFlags = textFRG::kFontUnderline;
    pane->SetFontCriterion(font);
    pane->Replace();
    pane->Replace();
    ASSERT_EQ(Text(), u"a dog");
    const GFontStyle replaced = body->GetFontStyleAt(2);
    EXPECT_EQ(std::u16string(replaced.GetFaceName()), u"Arial");
    EXPECT_EQ(replaced.m_nCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(replaced.m_nUnderlineKind, 0);
    EXPECT_EQ(body->GetFontStyleAt(0).m_nCharSet, SYMBOL_CHARSET) << "only the replacement";
}

} // namespace
