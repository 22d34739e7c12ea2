// Capitalisation corrections on the word just typed: sentences, paragraphs, cells, two initial
// capitals and Caps Lock.
#include "apps/qvwrite/fields/AutoCorrect.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

namespace {

// Runs AutoFormatAsYouType on text placed in a document body and compares the whole text that
// results. Words go in through Typed, which expects the delimiter as the last character and puts
// the caret behind it before correcting. In these cases option 1 acts on two initial capitals, 2
// on sentence starts, 4 on Caps Lock and 8 on the first letter of a cell.
class AutoCorrect : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Types the text (its last character the delimiter) and runs the corrections.
    std::u16string Typed(CTextBody* b, const std::u16string& text, int options)
    {
        // The last three units of the body are not typed text, so insertion, caret and comparison
        // stop at length minus 3: "hello " in an empty body leaves the caret at 6.
        b->InsertText(b->GetTextLength() - 3, text, nullptr, FALSE);
        b->SetCaret(b->GetTextLength() - 3);
        AutoFormatAsYouType(b, options);
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(AutoCorrect, FirstLetterOfAParagraphIsOneUndoStep)
{
    EXPECT_EQ(Typed(body, u"hello ", 2), u"Hello ");
    EXPECT_EQ(body->caretPos, 6);
    // One step takes back the capital alone; the typed word and its space stay.
    doc->UndoSteps(1);
    EXPECT_EQ(body->GetTextRange(0, 6), u"hello ");
}

TEST_F(AutoCorrect, SentencesTwoCapitalsAndCells)
{
    // The text in before goes in uncorrected, so "x" stays small. "end." closes a sentence, the
    // one-letter "a." does not.
    struct Case {
        const char16_t* before;
        const char16_t* typed;
        int options;
        const char16_t* expected;
    } cases[] = {
        {u"The end. ", u"next ", 2, u"The end. Next "},
        {u"x a. ", u"next ", 2, u"x a. next "},
        {u"", u"THe ", 1, u"The "},
        {u"", u"THE ", 1, u"THE "},
        {u"", u"hello ", 1, u"hello "},
        {u"ok, ", u"next ", 2, u"ok, next "},
    };
    for (const Case& c : cases) {
        body->Reset();
        body->InsertText(0, c.before, nullptr, FALSE);
        EXPECT_EQ(Typed(body, c.typed, c.options), c.expected) << std::string(CStringA(c.typed));
    }
    EXPECT_FALSE(IsUpperRun(3, 2, body));

    CTextBody cell(doc, CTextBody::CellBody);
    EXPECT_EQ(Typed(&cell, u"first ", 2), u"first ");
    cell.Reset();
    EXPECT_EQ(Typed(&cell, u"first ", 8), u"First ");
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST_F(AutoCorrect, CapsLockWordIsTurnedAroundAndCapsLockSwitchedOff)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"QvAutoCorrectTest";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, u"QvAutoCorrectTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
    SetFocus(wnd);
    TestInputResetForTesting();
    // Caps Lock off: nothing happens.
    EXPECT_EQ(Typed(body, u"hELLO ", 4), u"hELLO ");
    // GetKeyState follows the messages this thread has taken from its queue, so each press needs a
    // pump before the state is read.
    TestInputKeyPress(VK_CAPITAL);
    TestPumpMessages();
    ASSERT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // A word in capitals is what Caps Lock is for: it stays on.
    body->Reset();
    EXPECT_EQ(Typed(body, u"HELLO ", 4), u"HELLO ");
    // Without this pump a switch-off still in the queue would go unnoticed.
    TestPumpMessages();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    body->Reset();
    EXPECT_EQ(Typed(body, u"hELLO ", 4), u"Hello ");
    TestPumpMessages();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    doc->UndoSteps(1);
    EXPECT_EQ(body->GetTextRange(0, 6), u"hELLO ");
    DestroyWindow(wnd);
    TestInputResetForTesting();
}

} // namespace
