// What typing a separator after a word does in the view: an address becomes a link cell, the
// autocorrect list replaces the word and the capital corrections that the options switch on
// apply (the fixture starts with them off); a shortcut typed after text comes after it.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"

#include <array>
#include <string>
#include <utility>

namespace {

// The running program with the field control's class registered, so that links can be made.
class ViewTyping : public qvwtest::AppFixture {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
        auto* entry = new CQVAutoCorrectItem(CString(u"teh"), CString(u"the"));
        entry->SetIsAutoReplace(1);
        list.AddAutoCorrItem(entry, FALSE, FALSE);
        CTextBody::SetAutoCorrectListForTesting(&list);
        CWOptions::Get().m_bAutoURLRecognition = 1;
    }
    void TearDown() override
    {
        CWOptions::Get().m_autoCorrect = {1, 1, 1, 1};
        CTextBody::SetAutoCorrectListForTesting(nullptr);
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // One character at a time, as a user types: each separator is handled on its own.
    void TypeSlowly(std::u16string_view text)
    {
        for (char16_t c : text) {
            TestInputText(std::u16string(1, c));
            TestPumpMessages();
        }
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }

    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
    CQVAutoCorrArr list;
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(ViewTyping, ASeparatorRunsLinksAndAutocorrect)
{
    struct Case {
        std::u16string_view typed;
        std::u16string_view expected; // \x01 stands for a link cell
    };
    const Case cases[] = {
        {u"teh", u"teh"},                        // no separator yet
        {u"I saw teh ", u"I saw the "},           // the list
        {u"teh.", u"the."},                      // punctuation separates too
        {u"see www.example.org ", u"see \x01 "}, // a link
        {u"ONe two ", u"ONe two "},              // the capitals are left as typed
    };
    for (const Case& c : cases) {
        body->Reset();
        body->SetCaret(0);
        TypeSlowly(c.typed);
        EXPECT_EQ(Text(), c.expected) << std::string(CStringA(CString(c.typed.data(), int(c.typed.size()))));
        if (const size_t at = c.expected.find(u'\x01'); at != std::u16string_view::npos) {
            auto* cell = dynamic_cast<GCell*>(body->GetFieldAt(int(at)));
            ASSERT_TRUE(cell);
            EXPECT_EQ(std::u16string(cell->GetHyperlink().GetString()), u"http://www.example.org");
            // The caret stays behind the separator.
            EXPECT_EQ(body->caretPos, int(at) + 2);
        }
    }
}

TEST_F(ViewTyping, WordsTypedInABatchAreLeftAsTheyAre)
{
    // Only a separator typed last runs the checks: text arriving as one batch keeps its words.
    TestInputText(u"teh www.example.org teh");
    TestPumpMessages();
    EXPECT_EQ(Text(), u"teh www.example.org teh");
}

TEST_F(ViewTyping, AShortcutTypedAfterTextActsOnTheTextBeforeIt)
{
    // Text and a Control chord waiting together, as on a busy display: the chord is the
    // frame's shortcut (Select All), taken after the text it follows.
    TestInputText(u"ab");
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKey('A', TRUE);
    TestInputKey('A', FALSE);
    TestInputKey(VK_CONTROL, FALSE);
    MSG m;
    for (int n = 0; n < 10000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT; ++n)
        if (!app->PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(body->selStart, 0);
    EXPECT_EQ(body->selEnd, 2);
}

TEST_F(ViewTyping, TheCapitalCorrectionsFollowTheirSwitches)
{
    struct Case {
        std::array<INT, 4> on; // two capitals, sentence, table cell, Caps Lock
        std::u16string_view typed;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, u"hello ", u"Hello "},
        {{1, 1, 1, 1}, u"The end. next ", u"The end. Next "},
        {{1, 1, 1, 1}, u"Ok a. next ", u"Ok a. next "}, // one letter is no sentence
        {{1, 1, 1, 1}, u"THE ", u"THE "},
        {{0, 1, 1, 1}, u"THe ", u"THe "},
        {{1, 0, 0, 1}, u"hello THe ", u"hello The "},
        {{0, 0, 1, 0}, u"hello ", u"hello "}, // the cell switch is for cells only
    };
    for (const Case& c : cases) {
        CWOptions::Get().m_autoCorrect = c.on;
        body->Reset();
        body->SetCaret(0);
        TypeSlowly(c.typed);
        EXPECT_EQ(Text(), c.expected) << std::string(CStringA(CString(c.typed.data(), int(c.typed.size()))));
    }

    // The capital at a paragraph start is a step of its own.
    CWOptions::Get().m_autoCorrect = {1, 1, 1, 1};
    body->Reset();
    body->SetCaret(0);
    TypeSlowly(u"hello ");
    ASSERT_EQ(Text(), u"Hello ");
    doc->UndoSteps(1);
    EXPECT_EQ(Text(), u"hello ");
}

TEST_F(ViewTyping, ACellsFirstWordTakesTheCellSwitch)
{
    auto* table = new CTable;
    auto* row = new TableRow(table, 100);
    table->m_rows.push_back(row);
    auto* cell = new CTableItemCell(row, 400);
    row->AddItem(cell);
    cell->SetContent(new CWTableCellContent(body, cell, 400, 100));
    GFieldTable::AppendTo(body, table);
    table->Release();
    body->ReformatAll();
    view->AfterEdit(0);
    CTextBody* cellBody = cell->GetContent()->GetBody();
    for (const auto& [on, expected] : {std::pair{std::array<INT, 4>{0, 1, 0, 0}, u"first "},
                                       std::pair{std::array<INT, 4>{0, 0, 1, 0}, u"First "}}) {
        CWOptions::Get().m_autoCorrect = on;
        cellBody->Reset();
        view->SetActiveTextBody(cellBody, TRUE);
        ASSERT_EQ(view->GetCaretBody(), cellBody);
        TypeSlowly(u"first ");
        EXPECT_EQ(cellBody->GetTextRange(0, cellBody->GetTextLength() - 3), expected);
    }
}
