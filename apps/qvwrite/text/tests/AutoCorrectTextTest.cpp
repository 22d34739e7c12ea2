// Autocorrect entries replacing the text just typed, entries made from a range, and addresses
// becoming link fields.
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"

#include <string>

namespace {

CQVAutoCorrectItem* Entry(const char16_t* replace, const char16_t* with, bool automatic = true)
{
    auto* item = new CQVAutoCorrectItem(CString(replace), CString(with));
    item->SetIsAutoReplace(automatic ? 1 : 0);
    return item;
}

class AutoCorrectText : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        list.AddAutoCorrItem(Entry(u"teh", u"the"), FALSE, FALSE);
        list.AddAutoCorrItem(Entry(u"ad hoc", u"ad-hoc"), FALSE, FALSE);
        list.AddAutoCorrItem(Entry(u"cant", u"can't", false), FALSE, FALSE);
        CQVAutoCorrectItem* bold = Entry(u"bb", u"Bold text");
        CHARFORMATW cf{};
        cf.cbSize = sizeof(cf);
        cf.dwMask = CFM_BOLD;
        cf.dwEffects = CFE_BOLD;
        bold->AddFormat(CHARRANGE{0, 4}, cf);
        list.AddAutoCorrItem(bold, FALSE, FALSE);
        CTextBody::SetAutoCorrectListForTesting(&list);
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        CTextBody::SetAutoCorrectListForTesting(nullptr);
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // The text as typed, the separator after the word last; the caret stands after it.
    std::u16string Typed(const std::u16string& text)
    {
        body->Reset();
        body->InsertText(0, text, nullptr, FALSE);
        body->SetCaret(int(text.size()));
        body->AutoCorrectBefore(int(text.size()) - 1);
        return body->GetTextRange(0, body->GetTextLength() - 3);
    }

    CQVAutoCorrArr list;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(AutoCorrectText, TheTextBeforeTheSeparatorIsReplacedWordByWordBack)
{
    struct Case {
        const char16_t* typed;
        const char16_t* expected;
        int caret;
    } cases[] = {
        {u"see teh ", u"see the ", 8},
        {u"teh,", u"the,", 4},
        // Two words, the last alone unknown.
        {u"an ad hoc ", u"an ad-hoc ", 10},
        // Not automatic; not the whole word; nothing known.
        {u"I cant ", u"I cant ", 7},
        {u"steh ", u"steh ", 5},
        {u"nothing ", u"nothing ", 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Typed(c.typed), c.expected) << std::string(CStringA(c.typed));
        EXPECT_EQ(body->caretPos, c.caret) << std::string(CStringA(c.typed));
    }
    // At the very start nothing is looked up.
    body->AutoCorrectBefore(0);
    EXPECT_EQ(body->GetTextRange(0, 8), u"nothing ");
}

TEST_F(AutoCorrectText, AFormattedEntryBringsItsFormatsAndIsOneUndoStep)
{
    doc->recordUndo = 1;
    EXPECT_EQ(Typed(u"x bb "), u"x Bold text ");
    EXPECT_EQ(body->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(5).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(body->GetFontStyleAt(7).GetEffect(GFontStyle::Bold), 1);
    doc->UndoSteps(1);
    EXPECT_EQ(body->GetTextRange(0, 5), u"x bb ");
}

TEST_F(AutoCorrectText, AnEntryTakesTheRangeWithItsRuns)
{
    body->InsertText(0, u"plain bold", nullptr, FALSE);
    body->SetFontEffects(6, 10, GFontStyle::Bold);
    CQVAutoCorrectItem item;
    EXPECT_EQ(body->FillAutoCorrectItem(item, 4, 4), 0);
    ASSERT_EQ(body->FillAutoCorrectItem(item, 3, 10), 1);
    EXPECT_EQ(std::u16string(item.GetStrWith().GetString()), u"in bold");
    EXPECT_TRUE(item.IsFormatted());
    const CRRngFrmtArr& runs = item.GetFormatArrayRef();
    ASSERT_EQ(runs.GetCount(), 2);
    EXPECT_EQ(runs.GetFormat(0).m_range.cpMin, 0);
    EXPECT_EQ(runs.GetFormat(0).m_range.cpMax, 3);
    EXPECT_EQ(runs.GetFormat(1).m_range.cpMin, 3);
    EXPECT_EQ(runs.GetFormat(1).m_range.cpMax, 7);
    EXPECT_TRUE(runs.GetFormat(1).m_format.dwEffects & CFE_BOLD);
    EXPECT_FALSE(runs.GetFormat(0).m_format.dwEffects & CFE_BOLD);

    // Typed back through the list, the entry gives the same text and formats.
    item.SetStrReplace(CString(u"ib"));
    item.SetIsAutoReplace(1);
    list.AddAutoCorrItem(&item, TRUE, FALSE);
    EXPECT_EQ(Typed(u"ib "), u"in bold ");
    EXPECT_EQ(body->GetFontStyleAt(4).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
}

TEST_F(AutoCorrectText, AddressesBecomeLinkFields)
{
    // Link cells are items of the field control server, registered here from its module.
    CoInitialize(nullptr);
    DWORD cookie = 0;
    if (!qvcoretest::RegisterFieldControl(cookie)) {
        CoUninitialize();
        GTEST_SKIP() << "the field control server is missing";
    }
    struct Revoke {
        DWORD cookie;
        ~Revoke()
        {
            CoRevokeClassObject(cookie);
            CoUninitialize();
        }
    } revoke{cookie};
    // Field items take their names from string 23418; "#23418" is no valid name.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
        out = id == 23418 ? u"Field" : u"#" + qvwin::FromUtf8(std::to_string(id));
        return TRUE;
    });

    // Typed quotes stay straight.
    CWOptions::Get().m_bUseSmartQuotes = 0;
    struct Case {
        const char16_t* typed;
        const char16_t* expected;
        const char16_t* link; // null: no link
    } cases[] = {
        {u"visit www.example.org now", u"visit \x01 now", u"http://www.example.org"},
        // Glued to other characters: taken together with them.
        {u"see (me@example.org) ok", u"see \x01 ok", u"mailto:(me@example.org)"},
        // Quotes in the address are doubled in the formula and come back whole.
        {u"go www.x\"y.org ok", u"go \x01 ok", u"http://www.x\"y.org"},
        {u"plain words here", u"plain words here", nullptr},
    };
    for (const Case& c : cases) {
        body->Reset();
        const std::u16string text = c.typed;
        body->InsertText(0, text, nullptr, FALSE);
        const size_t space = text.find(u' ', 6);
        // The separator typed after the word is at a; the caret after it.
        body->SetCaret(int(space) + 1);
        body->MakeHyperlinkAt(int(space));
        const std::u16string now = body->GetTextRange(0, body->GetTextLength() - 3);
        EXPECT_EQ(now, c.expected) << std::string(CStringA(c.typed));
        if (!c.link)
            continue;
        const int at = int(now.find(u'\x01'));
        auto* cell = dynamic_cast<GCell*>(body->GetFieldAt(at));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->IsHyperlink());
        EXPECT_EQ(std::u16string(cell->GetHyperlink().GetString()), c.link);
        // The caret keeps its place after the separator.
        EXPECT_EQ(body->caretPos, at + 2);
    }

    // The option off: the address stays text.
    CWOptions::Get().m_bAutoURLRecognition = 0;
    body->Reset();
    body->InsertText(0, u"www.example.org ", nullptr, FALSE);
    body->MakeHyperlinkAt(3);
    EXPECT_EQ(body->GetTextRange(0, 16), u"www.example.org ");
}
