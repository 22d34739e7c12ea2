/*
 * Drives the macro editor, its dialogs, module tree and class browser without a screen. Answers
 * for dialogs are queued first, then a call on the macro manager, a module or a dialog opens the
 * windows, and the tests read the resulting text, caret, colours and selection. The manager is one
 * shared object and keeps its registered documents between calls, so each test creates its own
 * documents and the fixture closes the editor afterwards. Help lookup and dialog layout are
 * checked here too.
 */
#include "MacroTestSupport.h"

#include "libs/qvmcommon/editor/ModulesTreeView.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/ui/BrowserData.h"
#include "libs/qvmcommon/ui/ClassBrowser.h"
#include "libs/qvmcommon/ui/MacrosDlg.h"
#include "libs/qvmcommon/ui/ResizingDialog.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/HtmlHelp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace macrotest;

namespace {

// Gives each test a registered global document and a document template for the editor. Tests must
// create their own document before they ask for modules.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainFrame();
        // Drops answers left by an earlier test, which could otherwise reply to the wrong dialog.
        HeadlessScriptSetForTesting({});
        if (!s_template) {
            s_template = new CMultiDocTemplate(1432, RUNTIME_CLASS(CMFSyntaxEditDoc), RUNTIME_CLASS(CMFSyntaxEditFrame),
                                               RUNTIME_CLASS(CMFSyntaxEditView));
            // The application keeps the template from here on, so it is made once and reused by
            // later tests, not deleted by the fixture.
            AfxGetApp()->AddDocTemplate(s_template);
            CMFMacroMgr::GetTheMFMacroMgr()->SetMultiDocTemplateForSyntaxEdit(s_template);
        }
        // The flag is set before OnNewDocument, because the collection registers as the global one
        // at that point.
        global.SetGlobalFlag(TRUE);
        global.OnNewDocument();
    }
    void TearDown() override
    {
        // The editor is closed while the global document still exists, and Pump then handles the
        // messages that closing left in the queue.
        if (CMFSyntaxEditDoc* editor = CMFMacroMgr::GetTheMFMacroMgr()->FindActiveMFSyntaxEditDoc())
            editor->OnCloseDocument();
        Pump();
        HeadlessScriptSetForTesting({});
    }
    CMFSyntaxEditDoc* EditorDoc() { return CMFMacroMgr::GetTheMFMacroMgr()->FindActiveMFSyntaxEditDoc(); }

    static inline CMultiDocTemplate* s_template = nullptr;
    TestMacroDoc global{u"Global"};
};

TEST_F(Editor, MacrosDialogCreatesModuleDotMacroAndTheEditorOpensAtIt)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* mod = doc.GetMacroModules()->GetModule(0);
    mod->SetModuleName(u"Mod");
    // A macro that stands before the new one, so that a caret on the right header is not just a
    // caret on the first line.
    mod->CreateNewMacro(u"Other", u"", u"", 0);
    // For dialog 1423 this puts "Mod.Foo" into control 55113 and then answers with button 55114.
    // The name before the dot selects the module, the rest names the macro.
    HeadlessScriptSetForTesting({{u"#1423", 55114, {{55113, u"Mod.Foo"}}}});
    CQVArray collections;
    collections.Add(doc.GetMacroModules());
    EXPECT_EQ(CMFMacroMgr::GetTheMFMacroMgr()->ShowMacrosDlg(collections), 1);
    ASSERT_TRUE(mod->IsOwnMacro(u"Foo"));
    CMFSyntaxEditDoc* editor = EditorDoc();
    ASSERT_NE(editor, nullptr);
    CMFSyntaxEditView* view = editor->GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_GT(editor->GetTextBuffer().GetLineCount(), 3);
    // The line is read from the caret and its text compared, so the test does not depend on how
    // many lines precede the new macro.
    int line = view->GetCursorPos().y;
    CString lineText(editor->GetTextBuffer().GetLineChars(line));
    EXPECT_EQ(Str(lineText), u"Sub Foo()");
    EXPECT_TRUE(CMFSyntaxEditFrame::IsMacroEditorActive());

    // An OLE server document with automation but no members, and nothing a container embeds.
    EXPECT_TRUE(editor->IsKindOf(RUNTIME_CLASS(COleServerDoc)));
    EXPECT_EQ(editor->GetEmbeddedItem(), nullptr);
    IUnknown* unk = nullptr;
    // The refused interface is the one a container needs for embedding, so the document cannot be
    // embedded through it.
    EXPECT_NE(HRESULT(editor->ExternalQueryInterface(&IID_IOleObject, reinterpret_cast<void**>(&unk))), S_OK);
    // TRUE adds a reference for the caller, which the Release at the end gives back.
    IDispatch* disp = editor->GetIDispatch(TRUE);
    ASSERT_NE(disp, nullptr);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(u"Text");
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
    disp->Release();
}

TEST_F(Editor, YesOnAScriptErrorOpensTheEditorAtTheErrorLine)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* mod = doc.GetMacroModules()->GetModule(0);
    int found = 0, pos = 0;
    CString err;
    ASSERT_TRUE(mod->ImportFromText(u"Sub Calc()\r\n a = 1\r\n b = a / 0\r\nEnd Sub\r\n", 1, 0, 1, found, err, pos));
    // The answer is matched by part of the message text; Yes is what leads from the error to the
    // editor.
    HeadlessScriptSetForTesting({{u"Division by zero", IDYES, {}}});
    // The run fails and gives 0, even though the editor was opened.
    EXPECT_EQ(mod->ExecuteMacroOnce(u"Calc"), 0);
    CMFSyntaxEditDoc* editor = EditorDoc();
    ASSERT_NE(editor, nullptr);
    CMFSyntaxEditView* view = editor->GetTextView();
    ASSERT_NE(view, nullptr);
    // Lines count from 0: the header is 0, "a = 1" is 1 and the division is 2.
    EXPECT_EQ(view->GetCursorPos().y, 2);
    EXPECT_EQ(Str(CString(editor->GetTextBuffer().GetLineChars(2))), u" b = a / 0");
}

TEST_F(Editor, DeletingTheOnlyMacroDisablesEveryAction)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    doc.GetMacroModules()->GetModule(0)->CreateNewMacro(u"Only", u"", u"", 0);
    CMFMacrosDlg dlg(MainFrame());
    CQVArray collections;
    collections.Add(doc.GetMacroModules());
    ASSERT_TRUE(dlg.Init(collections));
    ASSERT_TRUE(dlg.Create(1423, MainFrame()));
    CWnd* combo = dlg.GetDlgItem(55120);
    // Setting the selection by message sends no change notification, so the handler is called by
    // hand on the next line.
    combo->SendMessage(CB_SETCURSEL, 2); // document macros
    dlg.ProcessSelchangeCbMacroIn();
    // Shows that the button was enabled while the macro existed; without this the later checks
    // would pass for a dialog that had disabled everything from the start.
    ASSERT_TRUE(dlg.GetDlgItem(55115)->IsWindowEnabled());
    dlg.ProcessBtnDelete();
    EXPECT_FALSE(doc.GetMacroModules()->GetModule(0)->IsOwnMacro(u"Only"));
    for (int id : {55114, 55115, 55116, 55117, 55118, 55119})
        EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    dlg.DestroyWindow();
}

TEST_F(Editor, ColouringRespellsKeywordsAndFindsNumbersAndComments)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* mod = doc.GetMacroModules()->GetModule(0);
    mod->CreateNewMacro(u"Go", u"", u"", 0);
    ASSERT_TRUE(CMFMacroMgr::GetTheMFMacroMgr()->ProcessEditMacroText(nullptr));
    CMFSyntaxEditDoc* editor = EditorDoc();
    ASSERT_NE(editor, nullptr);
    // Each line serves one check: keywords, a word ending in "rem", numbers, a name after a dot,
    // an opened comment and the line that follows it.
    editor->SetBufferText(u"dim x as long\r\nPremium = 1\r\nx = 0x1F + 12.5E+3 + 0x + 1a\r\nobj.close\r\n/* c\r\ny = 2");
    CMFSyntaxEditView* view = editor->GetTextView();
    CCrystalTextBuffer& buf = editor->GetTextBuffer();
    CCrystalTextView::TEXTBLOCK blocks[64];
    int n = 0;
    // The returned state must be passed to the next line, as it carries an open comment across
    // line ends. The block count is written to the last argument.
    DWORD state = view->ParseLine(0, 0, blocks, n);
    EXPECT_EQ(Str(CString(buf.GetLineChars(0))), u"Dim x As Long");
    // The colour at a position is that of the last block starting at or before it. The blocks and
    // their count are captured by reference, so the lambda sees the latest parsed line.
    auto colorAt = [&](int pos) {
        int color = -1;
        for (int i = 0; i < n; ++i)
            if (blocks[i].m_nCharPos <= pos)
                color = blocks[i].m_nColorIndex;
        return color;
    };
    EXPECT_EQ(colorAt(0), COLORINDEX_KEYWORD);
    EXPECT_EQ(colorAt(6), COLORINDEX_KEYWORD);
    EXPECT_EQ(colorAt(10), COLORINDEX_KEYWORD);
    EXPECT_EQ(colorAt(4), COLORINDEX_NORMALTEXT);
    // Respelling a keyword while colouring must not mark the text as changed by the user.
    EXPECT_FALSE(buf.IsModified());
    state = view->ParseLine(state, 1, blocks, n);
    EXPECT_EQ(colorAt(0), COLORINDEX_NORMALTEXT);
    EXPECT_EQ(colorAt(2), COLORINDEX_COMMENT); // "rem" ends at the "m" of "Premium"
    state = view->ParseLine(state, 2, blocks, n);
    // Position 4 starts 0x1F and position 11 starts 12.5E+3, whose dot, exponent and sign all
    // belong to the one number.
    EXPECT_EQ(colorAt(4), COLORINDEX_NUMBER);
    EXPECT_EQ(colorAt(11), COLORINDEX_NUMBER);
    EXPECT_EQ(colorAt(21), COLORINDEX_NORMALTEXT); // 0x alone
    EXPECT_EQ(colorAt(26), COLORINDEX_NORMALTEXT); // 1a
    state = view->ParseLine(state, 3, blocks, n);
    // After a dot the word is a member name, so "close" keeps its small letter.
    EXPECT_EQ(Str(CString(buf.GetLineChars(3))), u"obj.close");
    state = view->ParseLine(state, 4, blocks, n);
    // Bit 4 of the state says that the comment is still open at the end of the line.
    EXPECT_EQ(state & 4u, 4u);
    // With that state the "y" gets the comment colour, while the 2 at position 4 is still coloured
    // as a number.
    view->ParseLine(state, 5, blocks, n);
    EXPECT_EQ(colorAt(0), COLORINDEX_COMMENT);
    EXPECT_EQ(colorAt(4), COLORINDEX_NUMBER);

    // In a JScript module keywords are coloured but keep their spelling.
    CMFMacroModule* js = doc.GetMacroModules()->CreateNewModule(QVMACRO_JSCRIPT, u"Js", QVMACROMODULE_DOCUMENT);
    doc.GetMacroModules()->InternalAddModule(js);
    // The editor takes its language from the selected module, so the selection has to come before
    // the new text is parsed.
    ASSERT_TRUE(editor->GetTreeView()->SelectModule(CMFMacroMgr::PDoc2DocID(&doc), js->GetModuleId()));
    editor->SetBufferText(u"if (x) dim = 1;");
    // State 0 starts afresh, without the comment left open by the earlier text.
    view->ParseLine(0, 0, blocks, n);
    EXPECT_EQ(Str(CString(buf.GetLineChars(0))), u"if (x) dim = 1;");
    EXPECT_EQ(colorAt(0), COLORINDEX_KEYWORD);
}

TEST_F(Editor, DeclarationsAreFoundAfterSubWithAnyBlanks)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* mod = doc.GetMacroModules()->GetModule(0);
    int found = 0, errorPos = -1;
    CString errorText;
    ASSERT_EQ(mod->ImportFromText(u"Public Sub Bar()\r\nEnd Sub\r\nSub   Foo()\r\nEnd Sub\r\n"
                                  u"' Sub Go\r\nSub GoHome()\r\nEnd Sub\r\n",
                                  FALSE, FALSE, TRUE, found, errorText, errorPos),
              1);
    CMFMacroAddress at;
    ASSERT_TRUE(mod->GetAddress(u"Foo", at));
    CMFMacroMgr* mgr = CMFMacroMgr::GetTheMFMacroMgr();
    ASSERT_TRUE(mgr->ProcessEditMacroText(&at));
    CMFSyntaxEditView* view = EditorDoc()->GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCursorPos().y, 2);
    struct Case {
        const char16_t* name;
        int line;
    } cases[] = {{u"Foo", 2}, {u"foo", 2}, {u"Bar", -1}, {u"Go", 5}, {u"Missing", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(mgr->GetLineOfDeclaration(c.name, view), c.line) << qvwin::ToUtf8(c.name);
}

TEST(MacroManager, GlobalCollectionIsTheFirstRegisteredAndVisibilityFiltersTheEditorsList)
{
    EnsureEnvironment();
    CMFMacroMgr* mgr = CMFMacroMgr::GetTheMFMacroMgr();
    TestMacroDoc first(u"First"), second(u"Second"), hidden(u"Hidden");
    first.SetGlobalFlag(TRUE);
    second.SetGlobalFlag(TRUE);
    // The order of these two calls decides the result: both documents carry the global flag, and
    // the one registered first supplies the global collection.
    first.OnNewDocument();
    second.OnNewDocument();
    EXPECT_EQ(mgr->GetGlobalModuleCollection(), first.GetMacroModules());
    // The document still registers while hidden; the flag affects the list made for the editor,
    // not the full list.
    hidden.SetVisibleFlag(FALSE);
    hidden.OnNewDocument();

    CDWordArray all;
    mgr->Collections2Documents(all);
    VARIANT visible;
    VariantInit(&visible);
    ASSERT_EQ(mgr->GetExistsDocuments(&visible), S_OK);
    ASSERT_EQ(visible.vt, VT_ARRAY | VT_I4);
    LONG ub = -1;
    SafeArrayGetUBound(visible.parray, 1, &ub);
    std::vector<LONG> ids;
    // The upper bound is inclusive, and its start value of -1 makes the loop run zero times if it
    // could not be read.
    for (LONG i = 0; i <= ub; ++i) {
        LONG id = 0;
        SafeArrayGetElement(visible.parray, &i, &id);
        ids.push_back(id);
    }
    // Clearing the variant frees the array; the ids were copied to the vector before that.
    VariantClear(&visible);
    LONG hiddenId = CMFMacroMgr::PDoc2DocID(&hidden);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), hiddenId), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), CMFMacroMgr::PDoc2DocID(&second)), 1);
    bool listed = false;
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
        listed = listed || LONG(all.GetAt(i)) == hiddenId;
    EXPECT_TRUE(listed);
    // Unknown ids are refused.
    BSTR title = nullptr;
    EXPECT_EQ(mgr->GetDocumentTitle(hiddenId + 1000, &title), TYPE_E_ELEMENTNOTFOUND);

    // The global collection closes: none remains until another registers.
    first.OnCloseDocument();
    // The second document is still open and has the global flag, yet it does not move up. Code
    // that asks for the global collection must be ready for null.
    EXPECT_EQ(mgr->GetGlobalModuleCollection(), nullptr);
    TestMacroDoc third(u"Third");
    third.SetGlobalFlag(TRUE);
    third.OnNewDocument();
    EXPECT_EQ(mgr->GetGlobalModuleCollection(), third.GetMacroModules());
}

TEST_F(Editor, TreeCommitsOnAClickNotOnArrowKeys)
{
    TestMacroDoc doc(u"Doc");
    doc.OnNewDocument();
    CMFMacroModuleCollection* c = doc.GetMacroModules();
    c->GetModule(0)->CreateNewMacro(u"A", u"", u"", 0);
    CMFMacroModule* second = c->CreateNewModule(QVMACRO_VBSCRIPT, u"Zeta", QVMACROMODULE_DOCUMENT);
    c->InternalAddModule(second);
    second->CreateNewMacro(u"B", u"", u"", 0);
    CMFMacroAddress at;
    c->GetModule(0)->GetAddress(u"A", at);
    ASSERT_TRUE(CMFMacroMgr::GetTheMFMacroMgr()->ProcessEditMacroText(&at));
    CMFSyntaxEditDoc* editor = EditorDoc();
    CMFModulesTreeView* tree = editor->GetTreeView();
    ASSERT_NE(tree, nullptr);
    LONG d = 0, m = 0;
    tree->GetCurrent(d, m);
    // The editor was opened at macro A, so the first module is the current one and its id serves
    // as the reference for the key test.
    EXPECT_EQ(m, c->GetModule(0)->GetModuleId());
    // Edited text is taken over by the commit when another module is clicked.
    editor->SetBufferText(u"Sub A()\r\n x = 2\r\nEnd Sub\r\n");
    // Key presses go to the window with the focus, so the tree needs it first.
    tree->SetFocus();
    TestInputKeyPress(VK_DOWN);
    TestInputKeyPress(VK_DOWN);
    Pump();
    tree->GetCurrent(d, m);
    // The arrows have moved the highlight, but the current module and the edited text stay as they
    // were until a click.
    EXPECT_EQ(m, c->GetModule(0)->GetModuleId());
    HTREEITEM zeta = tree->ItemOf(CMFMacroMgr::PDoc2DocID(&doc), second->GetModuleId());
    ASSERT_NE(zeta, nullptr);
    RECT r{};
    // TRUE asks for the rectangle of the label alone, so its centre is a point on the item's text
    // and not on the indent or button beside it.
    ASSERT_TRUE(tree->GetTreeCtrl().GetItemRect(zeta, &r, TRUE));
    TestInputMouseAt(tree->GetSafeHwnd(), WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TestInputMouseAt(tree->GetSafeHwnd(), WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
    tree->GetCurrent(d, m);
    EXPECT_EQ(m, second->GetModuleId());
    CString text;
    editor->GetAllBufferText(text);
    // The text buffer now shows the second module, and the line typed before the click has been
    // stored in the first one.
    EXPECT_EQ(text, second->GetText());
    EXPECT_NE(c->GetModule(0)->GetText().Find(u"x = 2"), -1);
}

TEST_F(Editor, ClassBrowserTextsAndEnterInsertsAtTheCaret)
{
    CMFBrwserData data;
    ASSERT_EQ(data.Load(qvwin::FromUtf8(std::string(QV_TEST_DATA_DIR) + "/Test.bi").c_str()), S_OK);
    ASSERT_EQ(data.GetCount(), 2);
    auto* cls = static_cast<CMFBrowserInfo_Class*>(data.GetAt(0));
    // Section 0 holds the properties and section 1 the methods of the class.
    ASSERT_EQ(cls->m_sections[0].size(), 1u); // get and put folded by their id
    EXPECT_EQ(cls->m_sections[0][0].flags & 0x18u, 0x18u);
    EXPECT_EQ(Str(CMFBrowserInfo_Class::MemberText(cls->m_sections[0][0], true)), u"Name As String");
    EXPECT_EQ(Str(cls->m_sections[0][0].help), u"The document's name.");
    ASSERT_EQ(cls->m_sections[1].size(), 2u);
    // With TRUE the text includes parameter and return types; with FALSE it has the names alone,
    // which is the form inserted into a macro.
    EXPECT_EQ(Str(CMFBrowserInfo_Class::MemberText(cls->m_sections[1][0], true)), u"Save( flags As long ) As String");
    EXPECT_EQ(Str(CMFBrowserInfo_Class::MemberText(cls->m_sections[1][0], false)), u"Save( flags )");
    EXPECT_EQ(Str(cls->m_sections[1][0].help), u"Saves the document. ");
    EXPECT_EQ(CMFBrowserInfo_Class::MemberText(cls->m_sections[1][1], false).GetLength(), 49);
    auto* en = static_cast<CMFBrowserInfo_Enum*>(data.GetAt(1));
    ASSERT_EQ(en->m_constants.size(), 2u);
    // A constant without a value in the file is kept in the list, with an empty value text.
    EXPECT_EQ(Str(en->m_constants[1].value), u"");

    TestMacroDoc doc;
    doc.OnNewDocument();
    doc.GetMacroModules()->GetModule(0)->CreateNewMacro(u"Go", u"", u"", 0);
    ASSERT_TRUE(CMFMacroMgr::GetTheMFMacroMgr()->ProcessEditMacroText(nullptr));
    CMFSyntaxEditView* view = EditorDoc()->GetTextView();
    view->SetCursorPos(CPoint(0, 0));
    CString member;
    ELEMENT_TYPE type{};
    // The second argument packs the section in its upper 16 bits and the entry in the lower: 1
    // shifted by 16 is section 1, entry 0, the Save method.
    ASSERT_EQ(data.GetMemberText(0, DWORD_PTR(1 << 16), member, type), S_OK);
    GetTheMFClassBrowserShink().FireOnEnter(u"Document", member, type);
    EXPECT_EQ(Str(CString(EditorDoc()->GetTextBuffer().GetLineChars(0)).Left(13)), u"Save( flags )");
    // The inserted text has 13 characters, so the caret moves from column 0 to column 13, just
    // behind it.
    EXPECT_EQ(view->GetCursorPos(), CPoint(13, 0));
    // The view was registered with the browser when the editor opened, so a second registration is
    // refused.
    EXPECT_EQ(GetTheMFClassBrowserShink().Advise(view), E_FAIL);
}

TEST_F(Editor, BrowseFileWithoutBeginLoadsNothing)
{
    auto path = std::filesystem::temp_directory_path() / "qvmacro-nobegin.bi";
    {
        std::ofstream f(path, std::ios::binary);
        const char16_t text[] = u"class X /// no header ///\r\n{\r\n}\r\n";
        // The size in bytes includes the closing null of the literal, and the 2 takes that UTF-16
        // unit off.
        f.write(reinterpret_cast<const char*>(text), sizeof text - 2);
    }
    HeadlessScriptSetForTesting({{u"header is missing", IDOK, {}}});
    CMFBrwserData data;
    EXPECT_EQ(data.Load(qvwin::FromUtf8(path.string()).c_str()), E_UNEXPECTED);
    EXPECT_EQ(data.GetCount(), 0);
    HeadlessAnswer unused;
    // Taking the answer again fails because the load has used it up, which proves that the message
    // was shown.
    EXPECT_FALSE(HeadlessScriptTake(u"", u"header is missing", &unused));
    std::filesystem::remove(path);
}

TEST_F(Editor, ResizingMovesByFractionsAndWritesNothingWhenUntouched)
{
    CResizeParam half;
    half.dGrowX = 0.5;
    // Half of 101 is 50.5, cut to 50, so the width grows from 100 to 150.
    RECT r = CMFResizingDialog::Layout(RECT{10, 10, 110, 60}, half, 101, 0);
    EXPECT_EQ(r.right - r.left, 150);
    CResizeParam move;
    move.dMoveX = 0.5;
    move.dMoveY = 1.0;
    // Half of -7 is -3.5, cut towards zero to -3: left goes from 10 to 7 and right from 110 to
    // 107. The full 20 moves the top from 10 to 30.
    r = CMFResizingDialog::Layout(RECT{10, 10, 110, 60}, move, -7, 20);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 107);

    CMFResizingDialog dlg(1420, MainFrame());
    ASSERT_TRUE(dlg.Create(1420, MainFrame()));
    dlg.DestroyWindow();
    // The default of -1 comes back when no value is stored, so closing an untouched dialog has
    // written neither size nor position.
    EXPECT_EQ(AfxGetApp()->GetProfileInt(u"Dialog58c", u"CX", -1), UINT(-1));
    EXPECT_EQ(AfxGetApp()->GetProfileInt(u"Dialog58c", u"X", -1), UINT(-1));
}

} // namespace

namespace {
// Exposes the protected system command handler, so that a test can send commands without a real
// title bar.
class HelpingMacrosDlg : public CMFMacrosDlg {
public:
    void AskHelp() { OnSysCommand(0xF180, 0); }
    void Other() { OnSysCommand(0xF020, 0); } // minimise: not help
};
} // namespace

// The title bar's help button asks HTML Help for the dialog's context in the help files beside
// the application's help path, then the message or the general file, then gives up.
TEST(MacrosDialogHelp, AsksTheHelpFilesInTurnThenTheMessageOrTheGeneralFile)
{
    EnsureEnvironment();
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("qvmacro-help-" + std::to_string(::getpid()));
    fs::create_directories(root / "Program");
    const std::u16string helpPath = qvwin::FromLinuxPath((root / "Program" / "Write.HLP").string());
    CWinApp* app = AfxGetApp();
    LPCTSTR oldPath = app->m_pszHelpFilePath;
    // The application keeps the bare pointer, so the string must outlive its use and the old path
    // has to be put back before the test ends.
    app->m_pszHelpFilePath = helpPath.c_str();
    auto touch = [&](const fs::path& p) { std::ofstream(p) << "chm"; };
    auto help = [&]() {
        // Both logs are emptied first, so that the result covers this one request.
        HtmlHelpCallsTakeForTesting();
        HeadlessLogTakeForTesting();
        HelpingMacrosDlg dlg;
        dlg.m_nIDHelp = 1423;
        dlg.AskHelp();
        std::vector<std::string> seen;
        for (const HtmlHelpCall& c : HtmlHelpCallsTakeForTesting())
            if (c.succeeded)
                seen.push_back(qvwin::ToUtf8(c.file.substr(c.file.find_last_of(u"\\/") + 1)) + " " +
                               std::to_string(c.command) + " " + std::to_string(c.data));
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            seen.push_back(qvwin::ToUtf8(line));
        return seen;
    };
    auto has = [](const std::vector<std::string>& seen, const std::string& what) {
        for (const std::string& s : seen)
            if (s.find(what) != std::string::npos)
                return true;
        return false;
    };

    // Nothing there: the framework's message that help cannot start.
    std::vector<std::string> seen = help();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(has(seen, "Unable to launch help")) << seen[0];
    // The general file one folder up, under the name of string 1577.
    touch(root / "QVMacros.chm");
    // The general file opens with command 0 and data 0, that is without the dialog's context 1423.
    EXPECT_EQ(help(), std::vector<std::string>{"QVMacros.chm 0 0"});
    // The help switch turns that into the message with the context id.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 6.0\\Common", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    RegSetValueExW(key, u"HelpMsgs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    seen = help();
    EXPECT_TRUE(has(seen, "1423")) << (seen.empty() ? "" : seen[0]);
    // The value is removed at once, as it would turn the following lookups into messages too.
    RegDeleteValueW(key, u"HelpMsgs");
    RegCloseKey(key);
    // The shared file one folder up answers before, the program's own in its folder first, and
    // the help path itself (".hlp" read as ".chm") before all.
    touch(root / "qvshared.chm");
    // Files are added from the last choice to the first and earlier ones stay in place. Each new
    // file must therefore win over those already there, which proves the order and not just that a
    // file is found.
    EXPECT_EQ(help(), std::vector<std::string>{"qvshared.chm 15 1423"});
    touch(root / "Program" / "voderiroz.chm");
    EXPECT_EQ(help(), std::vector<std::string>{"voderiroz.chm 15 1423"});
    touch(root / "Program" / "Write.chm");
    EXPECT_EQ(help(), std::vector<std::string>{"Write.chm 15 1423"});

    // Other system commands are not help.
    HtmlHelpCallsTakeForTesting();
    HelpingMacrosDlg().Other();
    EXPECT_TRUE(HtmlHelpCallsTakeForTesting().empty());
    app->m_pszHelpFilePath = oldPath;
    std::error_code ec;
    // The error code overload does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(root, ec);
}
