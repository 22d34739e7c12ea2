// Composing with an input method into the view: the composition is written at the caret and
// replaced by the committed result.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/ImeManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/Imm.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <vector>

namespace {

class ViewIme : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        body = view->GetWDocument()->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR(0x04090409)), 0);
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Language(UINT id)
    {
        ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR(id << 16 | id)), 0);
        TestPumpMessages();
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(ViewIme, ThreeComposedCharactersCommittedAsTwo)
{
    Language(0x0411);
    CWIMMgrImpl* ime = view->GetImeManager()->Current();
    ASSERT_NE(ime, nullptr);
    body->InsertText(0, u"ab", nullptr, TRUE);
    body->SetCaret(1);
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"にほん", {}, {}, 3));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"aにほんb");
    EXPECT_EQ(ime->GetCompLength(), 3);
    // Input characters carry attribute 8, the last of the clause 0x40 too (drawn underlined).
    EXPECT_EQ(body->hyphenFlags[1], 8);
    EXPECT_EQ(body->hyphenFlags[3], 8 | 0x40);
    const int steps = view->GetWDocument()->undoStack->GetUndoCount();
    ASSERT_TRUE(TestImeCommit(u"日本"));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"a日本b");
    EXPECT_EQ(ime->GetCompStart(), 3);
    EXPECT_EQ(ime->GetCompLength(), 0);
    EXPECT_EQ(body->caretPos, 3);
    // The composing steps record nothing; the result is one step.
    EXPECT_EQ(view->GetWDocument()->undoStack->GetUndoCount(), steps + 1);
    // The next composition removes nothing after the caret.
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"x", {}, {}, 1));
    ASSERT_TRUE(TestImeCommit(u"x"));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"a日本xb");
}

TEST_F(ViewIme, ACompositionOverASelectionReplacesIt)
{
    Language(0x0804);
    body->InsertText(0, u"hello", nullptr, TRUE);
    body->SetSelection(1, 4);
    ASSERT_TRUE(TestImeStartComposition());
    TestPumpMessages();
    EXPECT_EQ(Text(), u"ho");
    ASSERT_TRUE(TestImeUpdateComposition(u"ni", {}, {}, 2));
    ASSERT_TRUE(TestImeCommit(u"你"));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"h你o");
}

// A Chinese manager whose composition got fewer attributes than characters.
class ShortAttributes : public CWIMMgrImplCn {
public:
    using CWIMMgrImplCn::CWIMMgrImplCn;
    void Prime(int start, int length, int attributes)
    {
        UpdateProperty();
        m_bComposing = 1;
        m_nCompStart = start;
        m_nCompLength = length;
        m_nCompAttrBytes = attributes;
    }
};

// A Chinese composition marks as input the characters the input method gave attributes for.
TEST_F(ViewIme, AChineseUpdateMarksTheCharactersWithAttributesAsInput)
{
    Language(0x0804);
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"nihao", {}, {}, 5));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"nihao");
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(body->hyphenFlags[k], 8) << k;
    // The same update when only two attributes were read: the rest are not input.
    ShortAttributes shortOne(view);
    shortOne.Prime(0, 5, 2);
    shortOne.ProcessComposition(0, GCS_COMPSTR);
    EXPECT_EQ(Text(), u"nihao");
    const std::vector<int> flags{body->hyphenFlags[0], body->hyphenFlags[1], body->hyphenFlags[2], body->hyphenFlags[4]};
    EXPECT_EQ(flags, (std::vector<int>{8, 8, 0, 0}));
    ASSERT_TRUE(TestImeCommit(u"你好"));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"你好");
}

// On the page the composition's line runs just below the text's baseline, inside its line.
TEST_F(ViewIme, ThePageShowsTheCompositionLineJustBelowTheText)
{
    Language(0x0804);
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"nihao", {}, {}, 5));
    TestPumpMessages();
    view->Invalidate(FALSE);
    view->UpdateWindow();
    POINT caret{};
    ::GetCaretPos(&caret);
    CRect client;
    view->GetClientRect(&client);
    HDC dc = ::GetDC(view->m_hWnd);
    int top = -1, bottom = -1;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < std::min<int>(client.right, 600); ++x)
            if (GetPixel(dc, x, y) == RGB(0, 0, 255)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    ::ReleaseDC(view->m_hWnd, dc);
    ASSERT_GE(top, 0) << "the composition shows its line";
    EXPECT_GT(top, caret.y + view->ToDevice(20, FALSE));
    EXPECT_LT(bottom, caret.y + view->ToDevice(65, FALSE)) << "not 5 mm below the text";
    ASSERT_TRUE(TestImeCommit(u"你好"));
    TestPumpMessages();
}

TEST_F(ViewIme, EmptyingTheCompositionRemovesItsText)
{
    Language(0x0412);
    body->InsertText(0, u"ab", nullptr, TRUE);
    body->SetCaret(2);
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"한글", {}, {}, 2));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"ab한글");
    ASSERT_TRUE(TestImeUpdateComposition(u"한", {}, {}, 1));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"ab한");
    ASSERT_TRUE(TestImeCancel());
    TestPumpMessages();
    EXPECT_EQ(Text(), u"ab");
}

// The typing format at the caret (bold chosen with nothing selected, between two spaces) stays on
// the composed text through every update and on the committed result.
TEST_F(ViewIme, TheComposedTextTakesTheTypingFormat)
{
    Language(0x0411);
    body->InsertText(0, u"a  b", nullptr, TRUE);
    body->SetCaret(2);
    GFontStyle bold;
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(2, 2, bold);
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"に", {}, {}, 1));
    ASSERT_TRUE(TestImeUpdateComposition(u"にほん", {}, {}, 3));
    TestPumpMessages();
    EXPECT_EQ(body->GetFontStyleAt(3).GetEffect(GFontStyle::Bold), 1);
    ASSERT_TRUE(TestImeCommit(u"日本"));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"a 日本 b");
    for (const int pos : {2, 3})
        EXPECT_EQ(body->GetFontStyleAt(pos).GetEffect(GFontStyle::Bold), 1) << pos;
    EXPECT_NE(body->GetFontStyleAt(4).GetEffect(GFontStyle::Bold), 1);
}

// A view made while a Japanese keyboard is active knows its character set at once.
TEST_F(ViewIme, TheRecordTakesTheCharsetOfTheActiveLayout)
{
    struct Case {
        UINT language;
        int charset;
    } cases[] = {{0x0411, SHIFTJIS_CHARSET}, {0x0412, HANGUL_CHARSET}, {0x0804, GB2312_CHARSET}, {0x0404, CHINESEBIG5_CHARSET}};
    for (const Case& c : cases) {
        Language(c.language);
        CWIMMgr record(view);
        ASSERT_NE(record.Current(), nullptr);
        EXPECT_EQ(record.Current()->GetCharset(), c.charset) << std::hex << c.language;
    }
}

TEST_F(ViewIme, OtherLanguagesLeaveTheMessagesToTheView)
{
    Language(0x0409);
    EXPECT_EQ(view->GetImeManager()->Current(), nullptr);
}

} // namespace
