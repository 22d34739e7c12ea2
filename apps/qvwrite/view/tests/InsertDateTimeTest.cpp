// The insert date and time commands through the started program: the dialog's choice is
// inserted at the caret as a field or as its text, and a double-click on the field reopens it.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

#include <memory>
#include <string>

namespace {

// Each test gets a started program with its active view, document and main body. The last three
// are plain pointers into objects that belong to the program, so they are valid only until
// TearDown finishes it.
class InsertDateTime : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks the program pointer before finishing it.
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        // Answers that a test did not use up are dropped, so they cannot reach a dialog of a later
        // test.
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // Gives null both when the number of fields is not exactly one and when the single field is of
    // another kind, so one null check covers both.
    GDateTime* OnlyField() const
    {
        return body->fields.GetCount() == 1 && body->fields[0]->m_nKind == GField::DateTime
                   ? static_cast<GDateTime*>(body->fields[0])
                   : nullptr;
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

std::u16string Str(const CString& s) { return std::u16string(s.View()); }

} // namespace

TEST_F(InsertDateTime, TheChosenFormatIsInsertedAsAFieldAndReopensOnDoubleClick)
{
    // One scripted answer stands for one dialog: the controls get the listed texts, then the
    // dialog ends with the given button.
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{55313, u"1"}, {55307, u"dd.MM.yyyy HH:mm"}}}});
    Command(38571);
    GDateTime* field = OnlyField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_nPos, 0);
    const std::u16string code = Str(field->m_strSwitches);
    // The chosen format is split in two: "dd.MM.yyyy " keeps its trailing space after #df, and
    // "HH:mm" follows #tf. Only the end is compared, so switches in front of it do not matter.
    EXPECT_TRUE(code.ends_with(u"#dfdd.MM.yyyy #tfHH:mm")) << std::string(code.begin(), code.end());

    // The start-up installed the dialog behind the double-click on the field.
    body->SetCaret(0);
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{55313, u"1"}, {55307, u"HH:mm"}}}});
    body->EditObjectOrSelectWord(view);
    // The field is looked up again because the edit may have put another object in place of the
    // old one.
    field = OnlyField();
    ASSERT_NE(field, nullptr);
    // A format with only a time leaves no #df part between the calendar switch and #tf.
    EXPECT_TRUE(Str(field->m_strSwitches).ends_with(u"#calid1#tfHH:mm"));

    // Cancel inserts nothing.
    HeadlessScriptSetForTesting({{u"#14110", IDCANCEL, {}}});
    Command(38570);
    EXPECT_EQ(body->fields.GetCount(), 1);
}

TEST_F(InsertDateTime, InsertTimeAsPlainText)
{
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{55313, u"1"}, {55307, u"'at' HH"}, {55120, u"0"}}}});
    Command(38582);
    EXPECT_EQ(body->fields.GetCount(), 0);
    const std::u16string text = body->GetTextRange(0, body->GetTextLength() - 3);
    // The quoted word is taken literally and HH gives two digits, so at nine o'clock the text is
    // "at 09": three characters plus two. The digits depend on the clock and are not compared.
    ASSERT_EQ(text.size(), 5u) << std::string(text.begin(), text.end());
    EXPECT_EQ(text.substr(0, 3), u"at ");
    EXPECT_EQ(body->caretPos, 5);
}
