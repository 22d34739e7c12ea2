// The date and time dialog run through the scripted modal loop: the code it writes into the
// field for a custom format or a listed one, the refusal of "#", Cancel, and the double-click hook.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/DateTimeDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/text/TextBody.h"

#include <memory>
#include <string>

using namespace wpdtest;

namespace {
class DateTimeDialog : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
    }
    void TearDown() override
    {
        CTextBody::dateTimeDialog = nullptr;
        DialogTest::TearDown();
    }
    // Runs the dialog on the field with the script's entries; the edited copy after OK.
    std::unique_ptr<GDateTime> Run(const GDateTime& field, std::vector<HeadlessAnswer> script, INT_PTR expected,
                                   BOOL* asField = nullptr)
    {
        CWDateTimeDlg dlg(field);
        HeadlessScriptSetForTesting(std::move(script));
        EXPECT_EQ(dlg.DoModal(), expected);
        if (asField)
            *asField = dlg.m_bAsField;
        return dlg.TakeField();
    }
};

std::u16string Str(const CString& s) { return std::u16string(s.View()); }
} // namespace

TEST_F(DateTimeDialog, CustomFormatsGiveTheirDateAndTimeCodes)
{
    struct Case {
        const char16_t* text;
        const char16_t* code;
        const char16_t* date;
        const char16_t* time;
    } cases[] = {
        {u"dd.MM.yyyy HH:mm", u"#lcid1033#calid1#dfdd.MM.yyyy #tfHH:mm", u"dd.MM.yyyy ", u"HH:mm"},
        {u"HH:mm", u"#lcid1033#calid1#tfHH:mm", u"", u"HH:mm"},
        {u"MMMM yyyy", u"#lcid1033#calid1#dfMMMM yyyy", u"MMMM yyyy", u""},
    };
    GDateTime field;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        BOOL asField = FALSE;
        auto edited = Run(field, {{u"#14110", IDOK, {{55313, u"1"}, {55307, c.text}}}}, IDOK, &asField);
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(Str(edited->m_strSwitches), c.code);
        EXPECT_EQ(Str(edited->m_strPicture), c.text);
        EXPECT_EQ(Str(edited->m_strDateFormat), c.date);
        EXPECT_EQ(Str(edited->m_strTimeFormat), c.time);
        EXPECT_EQ(edited->m_nLCID, 1033);
        EXPECT_EQ(edited->m_nCalendar, 1);
        EXPECT_TRUE(asField);
    }
}

TEST_F(DateTimeDialog, AFormatWithAHashIsRefusedWithAMessage)
{
    GDateTime field;
    // Refused: the message is shown and the dialog stays open for the next answer.
    auto edited = Run(field,
                      {{u"#14110", IDOK, {{55313, u"1"}, {55307, u"dd #MM"}}},
                       {u"#14110", IDOK, {{55307, u"dd MM"}}}},
                      IDOK);
    EXPECT_TRUE(Logged(u"cannot contain the character #"));
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(Str(edited->m_strSwitches), u"#lcid1033#calid1#dfdd MM");
    // Refused with no further answer: nothing comes back.
    EXPECT_EQ(Run(field, {{u"#14110", IDOK, {{55313, u"1"}, {55307, u"#"}}}}, IDCANCEL), nullptr);
}

TEST_F(DateTimeDialog, ListedFormatsAndReopeningTheField)
{
    GDateTime field;
    // A field without a language opens with the keyboard's, its first date chosen; with both
    // date and time the code joins them with ", ".
    auto both = Run(field, {{u"#14110", IDOK, {{55178, u"1"}, {55364, u"0"}}}}, IDOK);
    ASSERT_NE(both, nullptr);
    const std::u16string code = Str(both->m_strSwitches);
    EXPECT_EQ(code.rfind(u"#lcid1033#calid1#df", 0), 0u) << std::string(code.begin(), code.end());
    EXPECT_NE(code.find(u", #tf"), std::u16string::npos);
    EXPECT_FALSE(both->m_strTimeFormat.IsEmpty());
    EXPECT_EQ(Str(both->m_strPicture), u"MM/DD/SY, hh:mm");

    // Reopened on a date-only field: its date is selected again, no time, and OK keeps the code.
    GDateTime dateOnly;
    dateOnly.ParseFormatCode(CString(u"#lcid1031#calid1#dfdd.MM.yy"));
    auto again = Run(dateOnly, {{u"#14110", IDOK, {}}}, IDOK);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Str(again->m_strSwitches), u"#lcid1031#calid1#dfdd.MM.yy");
    EXPECT_EQ(Str(again->m_strPicture), u"MM/DD/SY");

    // Cancel gives nothing back and leaves the caller's field alone.
    EXPECT_EQ(Run(dateOnly, {{u"#14110", IDCANCEL, {{55313, u"1"}, {55307, u"HH"}}}}, IDCANCEL), nullptr);
    EXPECT_EQ(Str(dateOnly.m_strSwitches), u"#lcid1031#calid1#dfdd.MM.yy");
}

TEST_F(DateTimeDialog, DoubleClickOnADateOpensTheDialog)
{
    InstallDateTimeDialog();
    CWDocument* doc = new CWDocument;
    CTextBody* body = doc->GetMainBody();
    ASSERT_NE(body, nullptr);
    body->InsertText(0, u"abcd", nullptr, FALSE);
    body->InsertField(new GDateTime(2, nullptr), FALSE);
    body->SetCaret(2);
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{55313, u"1"}, {55307, u"HH:mm"}}}});
    body->EditObjectOrSelectWord(nullptr);
    EXPECT_TRUE(Logged(u"(scripted)"));
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* edited = static_cast<GDateTime*>(body->fields[0]);
    EXPECT_EQ(edited->m_nPos, 2);
    EXPECT_EQ(Str(edited->m_strSwitches), u"#lcid1033#calid1#tfHH:mm");
    doc->OnCloseDocument();
}
