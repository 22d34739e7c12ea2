// What typing a separator after a word does in the view: an address becomes a link cell and the
// autocorrect list replaces the word.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"

#include <string>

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
