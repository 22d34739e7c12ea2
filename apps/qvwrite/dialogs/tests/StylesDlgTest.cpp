// The styles dialog on a document: finding, creating, renaming, modifying, deleting and
// applying styles, shortcuts and kinds.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/StylesDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/mfcui/DialogControls.h"

using namespace wpdtest;

namespace {
class StylesDialog : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        doc = new CWDocument;
        body = doc->GetMainBody();
        const int saved = doc->recordUndo;
        doc->recordUndo = 0;
        body->InsertText(0, u"Alpha beta\rGamma", nullptr, FALSE);
        doc->recordUndo = saved;
        body->SetCaret(0);
    }
    void TearDown() override
    {
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        dlg.reset();
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    void Open(const std::u16string& selectionStyle = u"Heading")
    {
        dlg = std::make_unique<CWStylesDlg>(doc, body, selectionStyle);
        ASSERT_TRUE(dlg->Create(CWStylesDlg::IDD, frame));
    }
    void Type(int id, const std::u16string& text) { AfxSetControlValueForTesting(::GetDlgItem(dlg->m_hWnd, id), text); }
    bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, id)) != FALSE; }
    std::u16string Shown() const
    {
        CString name;
        dlg->m_list.GetText(dlg->m_list.GetCurSel(), name);
        return name.GetString();
    }
    int Find(const std::u16string& prefixed) const { return dlg->FindStyle(prefixed); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    std::unique_ptr<CWStylesDlg> dlg;
};
} // namespace

TEST_F(StylesDialog, OpensOnTheSelectionsStyleAndFollowsTheTypedName)
{
    Open(u"heading 2");
    EXPECT_EQ(Shown(), u"Heading 2");
    EXPECT_FALSE(Enabled(55328));
    Type(55353, u"normal");
    EXPECT_EQ(Shown(), u"Normal");
    EXPECT_FALSE(Enabled(55328));
    EXPECT_TRUE(Enabled(55326));
    Type(55353, u"Quote");
    EXPECT_TRUE(Enabled(55328));
    EXPECT_FALSE(Enabled(55326));
    EXPECT_FALSE(Enabled(55327));
}

TEST_F(StylesDialog, NewStylesStayOnlyWhenConfirmed)
{
    Open(u"Normal");
    const size_t before = doc->namedStyles.size();
    Type(55353, u"Quote");
    HeadlessScriptSetForTesting({{u"Text Properties", IDCANCEL, {}}});
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55328, BN_CLICKED), 0);
    EXPECT_LT(Find(u"(M) Quote"), 0);
    // Based on a character style, the new style is a character style with its formats.
    const int normal = Find(u"(M) Normal");
    ASSERT_GE(normal, 0);
    doc->namedStyles[size_t(normal)].name[1] = u'm';
    dlg->FillList();
    dlg->SelectName(u"Normal");
    Type(55353, u"Quote");
    HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {}}});
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55328, BN_CLICKED), 0);
    const int quote = Find(u"(m) Quote");
    ASSERT_GE(quote, 0);
    EXPECT_EQ(doc->namedStyles[size_t(quote)].name[1], u'm');
    const GFontStyle& made = doc->FontStyleAt(doc->namedStyles[size_t(quote)].font);
    const GFontStyle& base = doc->FontStyleAt(doc->namedStyles[size_t(normal)].font);
    EXPECT_EQ(std::u16string(made.GetFaceName()), std::u16string(base.GetFaceName()));
    EXPECT_LE(doc->namedStyles.size(), before + 1);
}

TEST_F(StylesDialog, RenameModifyAndUndo)
{
    Open(u"Heading 3");
    HeadlessScriptSetForTesting({{u"#14119", IDOK, {{55268, u"Title"}}}});
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55329, BN_CLICKED), 0);
    const int title = Find(u"(M) Title");
    ASSERT_GE(title, 0);
    EXPECT_EQ(Shown(), u"Title");

    const GFontStyle before = doc->FontStyleAt(doc->namedStyles[size_t(title)].font);
    const int undo = doc->undoStack->GetUndoCount();
    // Bold switched (check box 55246 of the font page) in the style's character format.
    HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {{55246, before.m_wEffectMask & 1 ? u"0" : u"1"}}}});
    EXPECT_EQ(dlg->OnModify(false), 1);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), undo + 1);
    EXPECT_FALSE(doc->FontStyleAt(doc->namedStyles[size_t(Find(u"(M) Title"))].font).IsEqual(before));
    doc->undoStack->Undo(1);
    EXPECT_TRUE(doc->FontStyleAt(doc->namedStyles[size_t(Find(u"(M) Title"))].font).IsEqual(before));
    // Cancel changes nothing and records nothing.
    HeadlessScriptSetForTesting({{u"Text Properties", IDCANCEL, {}}});
    EXPECT_EQ(dlg->OnModify(false), 0);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), undo);
}

TEST_F(StylesDialog, ShortcutsAreUniqueAndKindsSwitchAtOnce)
{
    Open(u"Heading 1");
    const int h1 = Find(u"(M) Heading 1");
    auto ctrl = [&](WORD key) {
        dlg->CheckDlgButton(55147, BST_UNCHECKED);
        dlg->CheckDlgButton(55149, BST_UNCHECKED);
        dlg->CheckDlgButton(55148, BST_CHECKED);
        dlg->m_keys.SetCurSel(CWStylesDlg::IndexOfKey(key));
    };
    ctrl('Q');
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55142, CBN_SELCHANGE), 0);
    EXPECT_EQ(doc->namedStyles[size_t(h1)].code, 'Q');
    EXPECT_EQ(doc->namedStyles[size_t(h1)].type, 4);
    EXPECT_EQ(doc->fontStyles[size_t(doc->namedStyles[size_t(h1)].font)].code, 'Q');
    // The same shortcut again, on itself or on another style, is refused.
    for (const char16_t* name : {u"Heading 1", u"Heading 2"}) {
        ASSERT_TRUE(dlg->SelectName(name));
        dlg->OnSelect();
        const int index = dlg->SelectedStyle();
        const SHORT code = doc->namedStyles[size_t(index)].code;
        ctrl('Q');
        HeadlessScriptSetForTesting({{u"already used", IDOK, {}}});
        HeadlessLogTakeForTesting();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55142, CBN_SELCHANGE), 0);
        EXPECT_EQ(doc->namedStyles[size_t(index)].code, code) << std::string(name, name + 9);
    }
    // The kind box changes the style at once.
    ASSERT_TRUE(dlg->SelectName(u"Heading 2"));
    dlg->OnSelect();
    dlg->CheckDlgButton(55146, BST_CHECKED);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55146, BN_CLICKED), 0);
    EXPECT_GE(Find(u"(m) Heading 2"), 0);
    EXPECT_EQ(doc->namedStyles[size_t(Find(u"(m) Heading 2"))].name[1], u'm');
    dlg->CheckDlgButton(55146, BST_UNCHECKED);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55146, BN_CLICKED), 0);
    EXPECT_EQ(doc->namedStyles[size_t(Find(u"(M) Heading 2"))].name[1], u'M');
}

TEST_F(StylesDialog, ApplyAndDelete)
{
    Open(u"Normal");
    body->SetSelection(0, 5);
    ASSERT_TRUE(dlg->SelectName(u"Heading 1"));
    dlg->OnSelect();
    const int undo = doc->undoStack->GetUndoCount();
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55110, BN_CLICKED), 0);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), undo + 1);
    EXPECT_FALSE(Enabled(55110));
    const int h1 = Find(u"(M) Heading 1");
    EXPECT_EQ(body->paragraphs[0].named, 1);
    EXPECT_EQ(body->paragraphs[0].style, h1);
    const GParaStyle look = body->GetParaFormatAt(0);
    const GFontStyle font = body->GetFontStyleAt(1);
    // Deleting the style keeps the look of its text.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(55326, BN_CLICKED), 0);
    EXPECT_LT(Find(u"(M) Heading 1"), 0);
    EXPECT_EQ(body->paragraphs[0].named, 0);
    EXPECT_TRUE(body->GetFontStyleAt(1).IsEqual(font));
    EXPECT_EQ(body->GetParaFormatAt(0).m_nSpaceBefore.value, look.m_nSpaceBefore.value);
}
