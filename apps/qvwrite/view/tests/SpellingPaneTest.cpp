// Spelling through the main frame's spelling pane: F7 shows the pane and checks the caret body,
// a second F7 ends the check; the pane's actions reach the text.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/frames/SpellWalk.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvspell/Speller.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The message box hook is a plain function pointer with no object behind it, so what it sees is
// kept at namespace level. SetUp empties the list, which lets a test compare its size with an
// exact count.
std::vector<std::u16string> g_messages;
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    // A null text is stored as an empty entry, so the message still counts. The caller gets IDOK
    // at once and no box waits for a user.
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

// Starts the application on one document and gathers what a spelling check touches: view, body,
// frame, pane and speller. SetUp stops at the first one it cannot find, so the tests use these
// pointers without checking them again.
class ViewSpelling : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        // A skip here still leads to TearDown, with no application started; that is why TearDown
        // tests app before it restores the language and finishes.
        if (!std::filesystem::exists("/usr/share/hunspell/en_US.dic"))
            GTEST_SKIP() << "no English dictionary";
        qvwtest::AppFixture::SetUp();
        g_messages.clear();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        qvmfc::SetMessageBoxHook(&RecordMessage);
        // The options are shared, so the language found is kept and put back in TearDown before
        // the application finishes.
        language = CWOptions::Get().m_nSpellLanguage;
        CWOptions::Get().m_nSpellLanguage = 1;
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
        ASSERT_NE(manager, nullptr);
        // The frame's task panes have different types, and the cast picks out the spelling pane.
        // With no match, pane stays null and the assertion below ends the setup.
        for (COrvantaPaneBase* p : frame->m_taskPanes)
            if (auto* found = dynamic_cast<CQVSpellPane*>(p))
                pane = found;
        ASSERT_NE(pane, nullptr);
        speller = app->GetSpeller();
        ASSERT_NE(speller, nullptr);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        if (app) {
            CWOptions::Get().m_nSpellLanguage = language;
            Finish(*app);
        }
        qvwtest::AppFixture::TearDown();
    }
    void SetText(std::u16string_view text, int caret)
    {
        // The text goes in front of whatever the body holds. Layout and view are brought up to
        // date before the caret is set, so that the caret is placed in lines that exist. Selection
        // and caret get the same position, which leaves nothing selected.
        body->InsertText(0, text, nullptr, TRUE);
        doc->LayoutAllBodies();
        view->OnUpdate(nullptr, 0, nullptr);
        body->SetSelection(caret, caret);
        body->SetCaret(caret);
    }
    // F7 as the frame's keys take it.
    void PressF7()
    {
        // The key goes straight to the frame's PreTranslateMessage and not through the queue, so
        // the expectation tells whether the frame itself took it. The loop afterwards empties the
        // queue, so that work posted by the command is done before the caller looks.
        MSG msg{};
        msg.hwnd = view->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_F7;
        EXPECT_TRUE(frame->PreTranslateMessage(&msg)) << "F7 is a key of the frame";
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The body's length counts three places more than the text put into it, so they are left out
    // here.
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    std::u16string Selected() const { return body->GetTextRange(body->selStart, body->selEnd); }
    std::u16string PaneWord()
    {
        CXTPTaskPanelGroupItem* item = pane->FindItem(CQVSpellPane::ItemWord);
        return item ? std::u16string(item->GetCaption().GetString()) : u"<none>";
    }

    // Owns the application. The pointers below are borrowed from it and are not to be used once
    // Finish has run.
    std::unique_ptr<CWApp> app;
    SHORT language = -1;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CWMainFrame* frame = nullptr;
    COrvantaPanesManager* manager = nullptr;
    CQVSpellPane* pane = nullptr;
    CSpeller* speller = nullptr;
};

} // namespace

TEST_F(ViewSpelling, F7ShowsThePaneChecksFromTheCaretAndASecondF7EndsTheCheck)
{
    // Position 12 is the start of "speling": six letters, a space, four letters and a space come
    // before it. The misspelt "wrongg" at 0 shows whether a check starts at the caret or at the
    // top of the text.
    SetText(u"wrongg good speling here", 12);
    // The panes are hidden first, so that an open pane afterwards is the work of F7.
    manager->showPanes(0);
    ASSERT_TRUE(manager->isPaneClosed());
    PressF7();
    EXPECT_FALSE(manager->isPaneClosed());
    EXPECT_EQ(manager->getActivePane(), pane);
    ASSERT_TRUE(speller->isInSpell());
    EXPECT_EQ(speller->getTextProvider(), view->GetSpellProvider());
    // From the caret's word on: the first wrong word after the caret, shown in view and pane.
    EXPECT_EQ(Selected(), u"speling");
    EXPECT_EQ(PaneWord(), u"speling");
    EXPECT_GT(pane->GetSuggestions().GetCount(), 0);
    PressF7();
    EXPECT_FALSE(speller->isInSpell());
    EXPECT_EQ(manager->getActivePane(), pane) << "the pane stays";
    EXPECT_EQ(Text(), u"wrongg good speling here");
    EXPECT_EQ(body->caretPos, 12) << "the caret back where it stood";
    EXPECT_EQ(body->selStart, body->selEnd);
    EXPECT_EQ(g_messages.size(), 1u) << "the check-complete message";
}

TEST_F(ViewSpelling, ThePanesChangeAndIgnoreWorkTheTextUpToTheEnd)
{
    SetText(u"speling is wrongg", 0);
    // Counted after SetText, so a step made by putting in the text does not matter; the later
    // checks compare with this number.
    const int steps = doc->undoStack->GetUndoCount();
    PressF7();
    ASSERT_TRUE(speller->isInSpell());
    ASSERT_EQ(Selected(), u"speling");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps) << "showing a word is no edit";
    CListBox& list = pane->GetSuggestions();
    // The suggestion is looked up by its text because its place in the list depends on the
    // dictionary. If it is missing, the index stays -1 and the assertion stops the test before
    // anything is selected.
    int spelling = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString t;
        list.GetText(i, t);
        if (std::u16string(t.GetString()) == u"spelling")
            spelling = i;
    }
    ASSERT_GE(spelling, 0);
    list.SetCurSel(spelling);
    // The new word is one letter longer, so "wrongg" moves from position 11 to 12. The check has
    // to follow that shift for the selection to match the word exactly.
    pane->onClick(pane->FindItem(CQVSpellPane::ItemChange));
    EXPECT_EQ(Text(), u"spelling is wrongg");
    ASSERT_TRUE(speller->isInSpell());
    EXPECT_EQ(Selected(), u"wrongg");
    EXPECT_EQ(PaneWord(), u"wrongg");
    pane->onClick(pane->FindItem(CQVSpellPane::ItemIgnore));
    // The last word was the end: the check is complete and the pane empties.
    EXPECT_FALSE(speller->isInSpell());
    EXPECT_EQ(PaneWord(), u"");
    EXPECT_EQ(Text(), u"spelling is wrongg");
    EXPECT_EQ(g_messages.size(), 1u);
    // The change was one step.
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Text(), u"speling is wrongg");
    // The pane's link checks again, through the frame to the view.
    pane->onClick(pane->FindItem(CQVSpellPane::ItemLink1));
    // The undo has made the first word wrong again, so a new check stops there and not at the end
    // of the text.
    EXPECT_TRUE(speller->isInSpell());
    EXPECT_EQ(Selected(), u"speling");
}

TEST_F(ViewSpelling, ACheckOfAViewThatClosesEndsWithIt)
{
    SetText(u"one wrongg", 0);
    // A second window on the document, checked and then closed alone.
    CFrameWnd* child = frame->GetActiveFrame();
    ASSERT_NE(child, nullptr);
    frame->SendMessage(WM_COMMAND, 57648, 0); // new window
    CWView* second = GetActiveWView();
    ASSERT_NE(second, nullptr);
    // If the command opened no window, the active view is still the first one; closing it would
    // end the document's own view, so the test gives up here.
    if (second == view)
        GTEST_SKIP() << "no second window on the document";
    second->SendMessage(WM_COMMAND, 38611, 0);
    ASSERT_TRUE(speller->isInSpell());
    ASSERT_EQ(speller->getTextProvider(), second->GetSpellProvider());
    // The provider belongs to the view that goes with this frame, so the speller must let go of
    // it. From here on second points to a destroyed view and must not be used.
    second->GetParentFrame()->DestroyWindow();
    EXPECT_FALSE(speller->isInSpell());
    EXPECT_EQ(speller->getTextProvider(), nullptr);
    // The document's own view checks on.
    view->SendMessage(WM_COMMAND, 42055, 0);
    EXPECT_TRUE(speller->isInSpell());
    EXPECT_EQ(Selected(), u"wrongg");
}
