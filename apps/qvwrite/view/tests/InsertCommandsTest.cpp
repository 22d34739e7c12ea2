// The insert, edit and dialog commands through the view's command dispatch: what each puts at
// the caret, that a cancelled dialog changes nothing, and that one command is one undo step.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "apps/qvwrite/view/tests/ViewTestFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/Shading.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/view/GotoPane.h"

#include "libs/qvcore/panes/PaneBase.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/ui/ProgressStatusBar.h"
#include "support/qvspell/Speller.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlColor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Redo is sent as CmdUndo + 1 throughout the tests, so the two command ids have to stay next to
// each other.
constexpr UINT CmdUndo = 57643;

// Stands in for a menu item or button: DoUpdate runs the command's update handler, and the
// overrides store what the handler sets instead of changing a control.
class RecordingUI : public CCmdUI {
public:
    explicit RecordingUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // -1 means the handler never called Enable, which keeps "not handled" apart from FALSE, so a
    // check for FALSE fails when no handler ran.
    int enabled = -1;
    int checked = -1;
};

// The helpers here work on the main body that the base fixture supplies. A test that moves to a
// header or a footnote must address that body itself.
class ViewInsertCommands : public qvwtest::ViewTestFixture {
protected:
    void SetUp() override
    {
        ViewTestFixture::SetUp();
        if (view)
            FocusView();
    }
    // Sends the id as a menu would, with no notification code and no control handle. The send
    // returns after the handler has run, and the pump then works off what the handler posted, so
    // the checks that follow see the finished state.
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    int Update(UINT id)
    {
        RecordingUI ui(id);
        // FALSE asks DoUpdate not to disable an item that has no handler. With TRUE, a missing
        // handler would look the same as a handler that disables the command.
        ui.DoUpdate(view, FALSE);
        return ui.enabled;
    }
    // Returns the check state as the handler gave it: 0 off, 1 on, 2 undetermined, or -1 when no
    // check was set.
    int Checked(UINT id)
    {
        RecordingUI ui(id);
        ui.DoUpdate(view, FALSE);
        return ui.checked;
    }
    // Inserts at position 0 in front of whatever the body holds, so it gives exactly this text
    // only in a body that is still empty. The caret is a character position in the new text and is
    // set last, after layout and the view's update.
    void SetText(std::u16string_view text, int caret)
    {
        // The set-up text is no step of its own.
        const INT recording = doc->recordUndo;
        // The old value is put back rather than a fixed 1, so a test that has switched recording
        // off keeps it off.
        doc->recordUndo = 0;
        body->InsertText(0, text, nullptr, TRUE);
        doc->recordUndo = recording;
        doc->LayoutAllBodies();
        view->OnUpdate(nullptr, 0, nullptr);
        body->SetSelection(caret, caret);
        body->SetCaret(caret);
    }
    // Counts in the main body alone; fields in notes and headers are not seen. The kind is
    // compared as an int because some tests pass a GField enumerator and others a plain number.
    int FieldsOfKind(int kind) const
    {
        int n = 0;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            n += int(body->fields[i]->m_nKind) == kind ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(ViewInsertCommands, EachFieldCommandInsertsItsObjectAsOneStep)
{
    struct Case {
        UINT command;
        const char16_t* dialog; // null: no dialog
        // Pairs of a control id and the text that the script puts into that control before the
        // dialog closes.
        std::vector<std::pair<int, std::u16string>> values;
        int kind;
    };
    const Case cases[] = {
        {38579, u"#14126", {}, GField::PageNum},
        {38572, nullptr, {}, 8},
        {38692, u"#14145", {{55451, u"Term"}}, 20},
        {38575, u"#14113", {}, GField::FootNote},
        {38568, u"#14107", {{55170, u"Figure"}}, GField::Caption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Starting at 0 gives the caret check below its number: an object takes one character
        // position, so the caret ends at 1.
        body->SetCaret(0);
        const int before = body->fields.GetCount();
        if (c.dialog) {
            // Cancel leaves the document as it was.
            HeadlessScriptSetForTesting({{c.dialog, IDCANCEL, {}}});
            Command(c.command);
            EXPECT_EQ(body->fields.GetCount(), before);
            // The same dialog is now answered with OK and the values, so the difference between
            // the two runs comes from the answer alone.
            HeadlessScriptSetForTesting({{c.dialog, IDOK, c.values}});
        }
        // Cleared directly before the command, so that a set flag afterwards can come from this
        // insertion and not from the undo of the round before.
        doc->SetModifiedFlag(FALSE);
        Command(c.command);
        // Exactly one is right in every round because the round ends by undoing its own object.
        ASSERT_EQ(FieldsOfKind(c.kind), 1);
        EXPECT_TRUE(doc->IsModified());
        // A footnote's caret goes into the note; every other command leaves it after the object.
        if (c.kind != GField::FootNote) {
            EXPECT_EQ(view->GetCaretBody()->caretPos, 1);
        }
        // A footnote leaves its note as the active body. The main body is made active again so
        // that the undo and the next round start from the same place for every command.
        view->SetActiveTextBody(body);
        Command(CmdUndo);
        EXPECT_EQ(FieldsOfKind(c.kind), 0) << "one undo step takes the object out";
        EXPECT_EQ(body->fields.GetCount(), before);
    }
}

TEST_F(ViewInsertCommands, TheIndexEntryStartsFromTheSelectionAndGoesAfterIt)
{
    SetText(u"alpha beta", 0);
    body->SetSelection(6, 10);
    // The script gives no text for the entry, so the "beta" found below can only have come from
    // the selection.
    HeadlessScriptSetForTesting({{u"#14145", IDOK, {}}});
    Command(38692);
    ASSERT_EQ(FieldsOfKind(20), 1);
    // The selection runs from 6 to 10, so the entry is looked for at 10, directly behind the
    // selected word. Had it replaced the word, it would stand at 6.
    const auto* entry = static_cast<GFieldIndexEntry*>(body->GetFieldAt(10));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->m_strText.View()), u"beta");
}

TEST_F(ViewInsertCommands, TheTableOfContentsCommandsRunTheDialog)
{
    for (UINT command : {38690u, 38747u}) {
        SCOPED_TRACE(command);
        // Counted anew in each round, since nothing is undone here: the first command's table is
        // still in the text when the second command runs and must find one more.
        const int before = FieldsOfKind(17);
        HeadlessScriptSetForTesting({{u"#14144", IDCANCEL, {}}});
        Command(command);
        EXPECT_EQ(FieldsOfKind(17), before);
        HeadlessScriptSetForTesting({{u"#14144", IDOK, {}}});
        Command(command);
        EXPECT_EQ(FieldsOfKind(17), before + 1);
    }
}

TEST_F(ViewInsertCommands, TheFootnoteIsOnlyForTheMainText)
{
    EXPECT_EQ(Update(38575), TRUE);
    Command(38617); // the header becomes the active body
    ASSERT_NE(view->GetCaretBody(), body);
    EXPECT_EQ(Update(38575), FALSE);
    // The script would accept the dialog, so the zero counts below show that the command itself
    // does nothing in a header, and not that an answer was lacking.
    HeadlessScriptSetForTesting({{u"#14113", IDOK, {}}});
    Command(38575);
    EXPECT_EQ(FieldsOfKind(GField::FootNote), 0);
    // The header is checked as well, because FieldsOfKind looks at the main body and would miss a
    // note mark put into the header.
    EXPECT_EQ(view->GetCaretBody()->fields.GetCount(), 0);
}

TEST_F(ViewInsertCommands, DeleteLeavesTheReferenceMarkAtTheHeadOfAFootnote)
{
    SetText(u"text", 4);
    HeadlessScriptSetForTesting({{u"#14113", IDOK, {}}});
    Command(38575);
    HeadlessScriptSetForTesting({});
    // One footnote was inserted, so the loop finds one body of this kind. The null check covers
    // the case where the command made none.
    CTextBody* note = nullptr;
    for (int i = 0; i < doc->GetBodyCount(); ++i)
        if (doc->GetBody(i)->kind == CTextBody::FootnoteBody)
            note = doc->GetBody(i);
    ASSERT_NE(note, nullptr);
    // A field stands in the text as the character 1, with its object held separately under the
    // same position; both halves are checked before the key is pressed.
    ASSERT_EQ(note->text[0], 1);
    ASSERT_NE(note->GetFieldAt(0), nullptr);
    ASSERT_EQ(note->GetFieldAt(0)->m_nKind, GField::FootNote);
    view->SetActiveTextBody(note);
    note->SetSelection(0, 0);
    note->SetCaret(0);
    // The last three positions of a body are its fixed end and not typed text, so they are left
    // out of the comparison.
    const std::u16string before = note->GetTextRange(0, note->GetTextLength() - 3);
    // The key press goes to the window with the focus, not to a given view, so the focus is set
    // before the input.
    view->SetFocus();
    TestInputKeyPress(VK_DELETE);
    TestPumpMessages();
    EXPECT_EQ(note->GetTextRange(0, note->GetTextLength() - 3), before);
    // In the main text the same mark goes like any character.
    view->SetActiveTextBody(body);
    // When there is no mark, find returns npos, which becomes -1 as an int and stops the test at
    // the next line.
    const int mark = int(body->GetText().find(char16_t(1)));
    ASSERT_GE(mark, 0);
    body->SetSelection(mark, mark);
    body->SetCaret(mark);
    TestInputKeyPress(VK_DELETE);
    TestPumpMessages();
    EXPECT_EQ(FieldsOfKind(GField::FootNote), 0);
}

TEST_F(ViewInsertCommands, ASymbolReplacesTheSelectionInItsFaceAndTheNextDialogStartsThere)
{
    SetText(u"abc", 0);
    // Read before the symbol goes in, as the reference for the typing format checked later.
    const std::u16string face(body->GetFontStyleAt(0).GetFaceName());
    body->SetSelection(1, 2);
    HeadlessScriptSetForTesting({{u"#32270", IDOK, {{32271, u"Wingdings"}, {32272, u"J"}}}});
    Command(38581);
    EXPECT_EQ(Text(), u"aJc");
    EXPECT_EQ(std::u16string(body->GetFontStyleAt(1).GetFaceName()), u"Wingdings");
    // The selection from 1 to 2 is the "b". One character replaces one, and the caret stands
    // behind the new one at 2.
    EXPECT_EQ(body->caretPos, 2);
    // Typing goes on in the text's own face.
    EXPECT_TRUE(body->pendingActive);
    // The pending format is what the next typed character takes. Without it, typing behind the
    // symbol would go on in the symbol's face.
    EXPECT_EQ(std::u16string(body->pendingFormat.GetFaceName()), face);
    // Makes the check above mean something: if the text were in Wingdings already, the two faces
    // could not be told apart.
    EXPECT_NE(face, u"Wingdings");

    // The next dialog opens on the face used last.
    CXCharMapDialog::m_strFont = u"Symbol";
    HeadlessScriptSetForTesting({{u"#32270", IDCANCEL, {}}});
    // The remembered face was just overwritten with another one, and the dialog is cancelled.
    // Finding Wingdings afterwards therefore shows that the command set it before opening the
    // dialog.
    Command(38581);
    EXPECT_EQ(std::u16string(CXCharMapDialog::m_strFont.View()), u"Wingdings");
    EXPECT_EQ(Text(), u"aJc");

    // The cancelled dialog in between recorded no step, so a single undo reaches the replacement.
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"abc") << "the replacement is one undo step";
}

TEST_F(ViewInsertCommands, TheColumnBlockAndTheOptionalHyphen)
{
    SetText(u"ab", 1);
    Command(38569);
    // Two paragraph ends go in at position 1: "a" is 0, the ends are 1 and 2, and "b" moves to 3.
    // The caret at 2 stands in the empty paragraph between them, which is the new one-column
    // block.
    EXPECT_EQ(Text(), u"a\r\rb");
    EXPECT_EQ(body->caretPos, 2);
    EXPECT_EQ(body->columnBlocks[body->FindColumnBlockAt(2)].count, 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"ab");

    // At the start of the text a hyphenation point has no character to follow.
    body->SetSelection(0, 0);
    body->SetCaret(0);
    // The flag is cleared so that the check below can tell a command that did nothing from one
    // that changed the document without a visible effect.
    doc->SetModifiedFlag(FALSE);
    Command(38988);
    EXPECT_EQ(body->hyphenFlags[0] & 1, 0);
    EXPECT_FALSE(doc->IsModified());
    body->SetSelection(2, 2);
    body->SetCaret(2);
    Command(38988);
    // The mark belongs to the character before the caret: with the caret at 2 it is set on index
    // 1. Bit 1 is the hyphenation point; the spelling tests read bit 4 of the same flags.
    EXPECT_EQ(body->hyphenFlags[1] & 1, 1);
    EXPECT_EQ(body->hyphenFlags[0] & 1, 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ViewInsertCommands, TheOneColumnBlockKeepsTheSeparatorAndEqualWidthsOfItsBlock)
{
    SetText(u"ab", 1);
    // Written straight into the block, which records no undo step, so the one undo in the loop
    // takes back the column command and not this preparation.
    body->columnBlocks[body->FindColumnBlockAt(1)].separator = 1;
    body->columnBlocks[body->FindColumnBlockAt(1)].equalWidths = 1;
    Command(38569);
    ASSERT_EQ(Text(), u"a\r\rb");
    // Round 0 checks the block as the command made it, round 1 the block as redo rebuilt it. The
    // redo at the end of each round sets up the next.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The index and the reference are taken anew in each round and not used past the undo,
        // because undo and redo change the array of blocks.
        const ColumnBlock& block = body->columnBlocks[body->FindColumnBlockAt(2)];
        EXPECT_EQ(block.Columns(), 1);
        EXPECT_EQ(block.separator, 1);
        EXPECT_EQ(block.equalWidths, 1);
        Command(CmdUndo);
        EXPECT_EQ(Text(), u"ab");
        EXPECT_EQ(body->columnBlocks[body->FindColumnBlockAt(1)].separator, 1);
        Command(CmdUndo + 1);
        ASSERT_EQ(Text(), u"a\r\rb") << "redo";
    }
}

TEST_F(ViewInsertCommands, APageBreakIsLeftOutWhereTheNextPageBeginsAfterTheCaret)
{
    std::u16string text;
    for (int i = 0; i < 120; ++i)
        text += u"A paragraph of plain text\r";
    text += u"end";
    SetText(text, 0);
    ASSERT_GT(body->frameStarts.GetCount(), 2) << "the text fills more than one page";
    // The first position on page 2. The two asserts below pin the boundary, so that second - 1 is
    // certain to be the last position of page 1.
    const int second = body->GetFrameStartPos(1);
    ASSERT_EQ(body->FindFrameIndexAt(second - 1), 0);
    ASSERT_EQ(body->FindFrameIndexAt(second), 1);

    struct Case {
        int caret;
        std::u16string inserted;
        int caretAfter;
    };
    // The caret lands behind what was inserted: 5 plus two characters gives 7, and second - 1 plus
    // one gives second.
    const Case cases[] = {
        {5, u"\r\f", 7},                     // mid-page: a paragraph end and the break
        {second - 1, u"\r", second},          // the next character begins page 2: the end alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        // Each case leaves the text as it found it, so this is the same text both times, and the
        // position worked out for the page boundary still holds in the second case.
        const std::u16string before = Text();
        body->SetSelection(c.caret, c.caret);
        body->SetCaret(c.caret);
        Command(38578);
        std::u16string expected = before;
        expected.insert(size_t(c.caret), c.inserted);
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(body->caretPos, c.caretAfter);
        Command(CmdUndo);
        EXPECT_EQ(Text(), before) << "one step takes back exactly what went in";
        Command(CmdUndo + 1);
        EXPECT_EQ(Text(), expected);
        // Takes the redone break out again. Leaving it in would move the page boundary and spoil
        // the next case.
        Command(CmdUndo);
    }
}

TEST_F(ViewInsertCommands, FormatCaptionChangesTheCaptionAtTheCaretAsOneStep)
{
    // Nothing without a caption at the caret.
    HeadlessScriptSetForTesting({{u"#14107", IDOK, {{55170, u"Table"}}}});
    // The dialog would be accepted with "Table", so the missing caption afterwards shows that this
    // command does not insert one.
    Command(38539);
    EXPECT_EQ(FieldsOfKind(GField::Caption), 0);

    HeadlessScriptSetForTesting({{u"#14107", IDOK, {{55170, u"Figure"}}}});
    Command(38568);
    ASSERT_EQ(FieldsOfKind(GField::Caption), 1);
    // The insertion left the caret behind the caption, at 1. It goes back to 0 so that the caption
    // is the object at the caret.
    body->SetSelection(0, 0);
    body->SetCaret(0);
    HeadlessScriptSetForTesting({{u"#14107", IDOK, {{55170, u"Table"}}}});
    Command(38539);
    auto* caption = static_cast<GCaption*>(body->GetFieldAt(0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::u16string(caption->m_strLabel.View()), u"Table");
    // Takes back the change of label alone. Had the change been joined to the insertion, the
    // caption would be gone.
    Command(CmdUndo);
    // Fetched again because an undo may put a different object at this position; the earlier
    // pointer is not relied on.
    caption = static_cast<GCaption*>(body->GetFieldAt(0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::u16string(caption->m_strLabel.View()), u"Figure");
}

TEST_F(ViewInsertCommands, DeleteAndChangeCaseThroughTheirCommands)
{
    SetText(u"hello WORLD", 0);
    EXPECT_EQ(Update(38515), TRUE);
    Command(38515);
    EXPECT_EQ(Text(), u"ello WORLD");
    // The end of the typed text lies three positions before the body's length, and Delete must not
    // reach past it.
    body->SetCaret(body->GetTextLength() - 3);
    body->SetSelection(body->caretPos, body->caretPos);
    EXPECT_EQ(Update(38515), FALSE) << "nothing to delete at the end";

    body->SetSelection(0, body->GetTextLength() - 3);
    // A value is filled in and then cancelled, so the test would notice a dialog that applied its
    // choice before it was closed.
    HeadlessScriptSetForTesting({{u"#14108", IDCANCEL, {{55537, u"1"}}}});
    Command(38540);
    EXPECT_EQ(Text(), u"ello WORLD");
    HeadlessScriptSetForTesting({{u"#14108", IDOK, {{55533, u"0"}, {55537, u"1"}}}});
    // A second command id for the same dialog. It raises the first letter of each word and lowers
    // the rest, so "ello WORLD" becomes "Ello World".
    Command(38591);
    EXPECT_EQ(Text(), u"Ello World");
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"ello WORLD");
}

TEST_F(ViewInsertCommands, PageSetupCommandsOfTheSection)
{
    // More paper sizes is the page setup.
    HeadlessScriptSetForTesting({{u"#14143", IDOK, {{1137, u"Letter"}}}});
    Command(39037);
    // Page sizes are held in tenths of a millimetre and w[2] is the width: Letter is 215.9 mm
    // wide, hence 2159, and A4 is 210 mm, hence 2100.
    EXPECT_EQ(doc->GetSection(0).format.w[2], 2159);
    HeadlessScriptSetForTesting({{u"#14143", IDOK, {{1137, u"A4"}}}});
    // Another command that runs the same dialog. Because Letter was set just before, reaching 2100
    // needs a real change.
    Command(38795);
    EXPECT_EQ(doc->GetSection(0).format.w[2], 2100);

    // The header and footer options change the section's first-page setting.
    doc->SetModifiedFlag(FALSE);
    HeadlessScriptSetForTesting({{u"#14116", IDOK, {{55209, u"1"}}}});
    Command(39051);
    EXPECT_NE(doc->GetSection(0).Effective().FirstPageDiffers(), 0);
    EXPECT_TRUE(doc->IsModified());
    HeadlessScriptSetForTesting({{u"#14116", IDCANCEL, {{55209, u"0"}}}});
    // The script clears the box and then cancels, so the setting made by the first command has to
    // survive.
    Command(38561);
    EXPECT_NE(doc->GetSection(0).Effective().FirstPageDiffers(), 0);
}

TEST_F(ViewInsertCommands, TheBorderColourPickerRecoloursTheParagraphBorders)
{
    SetText(u"text", 0);
    CXTPControlPopupColor picker;
    picker.SetColor(RGB(200, 0, 0));
    // The notification is built by hand, since no popup is open. The handler reads the colour from
    // the picker through pControl and reports back through the result.
    NMXTPCONTROL nm{};
    nm.hdr.idFrom = 38724;
    nm.hdr.code = CBN_XTP_EXECUTE;
    nm.pControl = &picker;
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &nm.hdr};
    // With the no-line style the colour is kept but no border is drawn.
    view->m_nBorderPenStyle = 5;
    // MFC routes a notification through OnCmdMsg with the message in the high word of the code and
    // the notification code in the low word.
    view->OnCmdMsg(38724, int(MAKELONG(100, WM_NOTIFY)), &notify, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(view->m_crBorder, RGB(200, 0, 0));
    // -1 means no border group covers the selection, so the colour was stored in the view without
    // touching the paragraph.
    EXPECT_EQ(body->FindBorderGroupAtSelection(), -1);

    view->m_nBorderPenStyle = 0;
    picker.SetColor(RGB(0, 0, 200));
    view->OnCmdMsg(38724, int(MAKELONG(100, WM_NOTIFY)), &notify, nullptr);
    const int g = body->FindBorderGroupAtSelection();
    ASSERT_GE(g, 0);
    // Two sides are looked at, so a handler that recoloured just one edge would be noticed.
    EXPECT_EQ(COLORREF(body->borderGroups[g].top[0]), RGB(0, 0, 200));
    EXPECT_EQ(COLORREF(body->borderGroups[g].left[0]), RGB(0, 0, 200));
}

TEST_F(ViewInsertCommands, FindNextGoesThroughTheFramesPane)
{
    SetText(u"one fish two fish", 0);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CWFindReplaceBasePane* pane = nullptr;
    // Takes the first find pane in the frame's list. The dynamic cast gives null for the other
    // panes, which are passed over.
    for (COrvantaPaneBase* p : frame->m_taskPanes)
        if (auto* search = dynamic_cast<CWFindReplaceBasePane*>(p); search && !pane)
            pane = search;
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(frame->FindFindReplacePane(), pane) << "the frame's own lookup is the one the command uses";
    ASSERT_TRUE(ShowFindReplacePane(false));
    pane->m_findField.SetWindowText(u"");
    // The command's state follows the text in the find field: empty disables it, any text to look
    // for enables it.
    EXPECT_EQ(Update(38517), FALSE);
    pane->m_findField.SetWindowText(u"fish");
    EXPECT_EQ(Update(38517), TRUE);
    Command(38517);
    // Compares the selected text and not its position, so it shows that a match was selected but
    // not which of the two.
    EXPECT_EQ(body->GetTextRange(body->selStart, body->selEnd), u"fish");
}

TEST_F(ViewInsertCommands, PasteLinkPastesTheClipboard)
{
    // The options are shared by the whole process, so the value is saved here and put back at the
    // end. The checks between are EXPECTs, which go on after a failure, so the restoring line is
    // reached.
    const INT smart = CWOptions::Get().m_nSmartCutPaste;
    CWOptions::Get().m_nSmartCutPaste = 0; // the text as it is, without smart spacing
    SetText(u"abc", 0);
    body->SetSelection(0, 3);
    // Copies the selected "abc" to the clipboard; the selection is then closed at 3 so that the
    // paste adds to the text instead of replacing it.
    Command(38512);
    body->SetSelection(3, 3);
    body->SetCaret(3);
    EXPECT_EQ(Update(38522), TRUE);
    Command(38522);
    EXPECT_EQ(Text(), u"abcabc");
    CWOptions::Get().m_nSmartCutPaste = smart;
}

TEST_F(ViewInsertCommands, AnEnvelopeTakesTheAddressIntoANewDocument)
{
    // Nothing is selected: the address is found as the paragraphs up to the first empty one, so
    // the greeting behind the blank line stays out of the envelope.
    SetText(u"Ann Smith\rHigh Street 1\rTown\r\rDear Ann", 0);
    HeadlessScriptSetForTesting({{u"#14143", IDCANCEL, {}}});
    Command(38675);
    EXPECT_EQ(GetActiveWView(), view) << "a cancelled envelope makes no document";

    HeadlessScriptSetForTesting({{u"#14143", IDOK, {}}});
    Command(38675);
    CWView* envelope = GetActiveWView();
    // A cancelled run leaves the same view active, and the accepted run has to bring up another
    // one. Without this stop the checks below would read the source document.
    ASSERT_NE(envelope, view);
    CWDocument* made = envelope->GetWDocument();
    CTextBody* text = made->GetMainBody();
    EXPECT_EQ(text->GetTextRange(0, text->GetTextLength() - 3), u"Ann Smith\rHigh Street 1\rTown");
    const PageFormat& f = made->GetSection(0).format;
    EXPECT_EQ(f.w[1], 0) << "landscape";
    EXPECT_GT(f.w[2], f.w[3]);
    // The source is left without a selection.
    EXPECT_EQ(body->selStart, body->selEnd);
}

TEST_F(ViewInsertCommands, ThePageLayoutEntriesAreCheckedByTheSection)
{
    struct Step {
        UINT command; // 0: margins of 20 mm on every side
        std::vector<UINT> checked, unchecked;
    };
    // The steps build on each other. In the third, 38793 from the second step stays checked while
    // 38791 gives way to 38792, so paper size and orientation are checked independently.
    const Step steps[] = {
        {38794, {38794, 38791, 38926}, {38793, 38795, 38792, 57605}},
        {38793, {38793}, {38794, 38795}},
        {38792, {38792, 38793}, {38791}},
        {38929, {38929}, {38926, 57605}},
        {0, {57605}, {38926, 38927, 38928, 38929}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        if (step.command) {
            Command(step.command);
        } else {
            // A copy, not a reference, since the call below changes the section. The page size
            // goes back in unchanged, so only the margins differ.
            const PageFormat f = doc->GetSection(0).Effective();
            view->ApplySectionPageSetup(0, f.w[2], f.w[3], 200, 200, 200, 200);
        }
        for (UINT id : step.checked)
            EXPECT_EQ(Checked(id), 1) << id;
        for (UINT id : step.unchecked)
            EXPECT_EQ(Checked(id), 0) << id;
    }
}

TEST_F(ViewInsertCommands, GoToShowsTheFramesGoToPane)
{
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    ASSERT_NE(manager, nullptr);
    manager->showPanes(0);
    Command(38519);
    EXPECT_FALSE(manager->isPaneClosed());
    // The cast gives null both when no pane is active and when the active one is of another class,
    // so this one check covers both.
    EXPECT_NE(dynamic_cast<CWGotoPane*>(manager->getActivePane()), nullptr);
}

TEST_F(ViewInsertCommands, TheShadingButtonsApplyTheFramesShading)
{
    SetText(u"shaded", 0);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->m_shading.background = RGB(255, 255, 0);
    frame->m_shading.percent = 100;
    frame->m_shading.kind = 1;
    // The shading comes from the frame, not from the view or the command, which is why the frame's
    // fields are filled in first.
    Command(38910);
    const int g = body->FindShadeGroupAtSelection();
    ASSERT_GE(g, 0);
    EXPECT_EQ(Update(38544), FALSE) << "frame properties outside a frame";
}

TEST_F(ViewInsertCommands, TheViewKeepsTheLastShadingAndThePresetsTakeItsColours)
{
    SetText(u"shaded", 0);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    // A new view starts from the program's shading.
    EXPECT_EQ(view->m_aShade, frame->m_shading);
    // The presets are one table for the whole process. The copy serves as the reference for the
    // fields that must not change and is written back at the end.
    std::vector<WShading> before(ShadingPresets(), ShadingPresets() + kShadingPresetCount);
    frame->m_shading = WShading{RGB(0, 128, 0), RGB(255, 0, 255), 40, 1};
    Command(38911);
    EXPECT_EQ(view->m_aShade, frame->m_shading);
    // Copies the two colours into every preset but leaves percent and kind, so each preset keeps
    // its own pattern in the new colours.
    view->ApplyShadeToPresets();
    for (int i = 0; i < kShadingPresetCount; ++i) {
        EXPECT_EQ(ShadingPresets()[i].background, RGB(0, 128, 0)) << i;
        EXPECT_EQ(ShadingPresets()[i].foreground, RGB(255, 0, 255)) << i;
        EXPECT_EQ(ShadingPresets()[i].percent, before[size_t(i)].percent) << i;
        EXPECT_EQ(ShadingPresets()[i].kind, before[size_t(i)].kind) << i;
    }
    std::copy(before.begin(), before.end(), ShadingPresets());
}

TEST_F(ViewInsertCommands, PrintPreviewStartsOnceWithTheDefaultPrinter)
{
    SetText(u"preview", 0);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    Command(57609);
    EXPECT_TRUE(frame->m_bPreviewModeActive);
    CPreviewView* preview = nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    // GetNextView moves the position on and sets it to null after the last view, which ends the
    // loop.
    while (pos)
        if (auto* v = dynamic_cast<CPreviewView*>(doc->GetNextView(pos)))
            preview = v;
    ASSERT_NE(preview, nullptr);
    // The close is sent to the preview itself and can destroy it, so the pointer is not used after
    // this line.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    TestPumpMessages();
    EXPECT_FALSE(frame->m_bPreviewModeActive);
}

TEST_F(ViewInsertCommands, TheRulerPanesCountOnlyWhenShown)
{
    EXPECT_TRUE(view->HasVisibleSplitPane());
    EXPECT_TRUE(view->HasVisibleVSplitPane());
    CFrameWnd* child = view->GetParentFrame();
    ASSERT_NE(child, nullptr);
    // The ruler commands go to the parent frame and not through Command, which sends to the view.
    // Each is a toggle, so sending it a second time brings the ruler back.
    child->SendMessage(WM_COMMAND, 38621, 0); // the vertical ruler off
    TestPumpMessages();
    EXPECT_TRUE(view->HasVisibleSplitPane());
    EXPECT_FALSE(view->HasVisibleVSplitPane());
    child->SendMessage(WM_COMMAND, 38618, 0); // the horizontal ruler off
    TestPumpMessages();
    EXPECT_FALSE(view->HasVisibleSplitPane());
    // Both on again: the options keep the choice for the next documents.
    child->SendMessage(WM_COMMAND, 38618, 0);
    child->SendMessage(WM_COMMAND, 38621, 0);
    TestPumpMessages();
    EXPECT_TRUE(view->HasVisibleSplitPane());
    EXPECT_TRUE(view->HasVisibleVSplitPane());
}

TEST_F(ViewInsertCommands, TheLineOriginIsTheFramesCornerPlusTheLinesPlace)
{
    SetText(u"one\rtwo\rthree", 0);
    ASSERT_GE(body->lines.GetCount(), 4);
    const POINT frame = view->GetFrameOrigin(body, 0);
    // The frame's corner is given with the page's place in the view included. Taking the page
    // offset off leaves the distance from the page's own top.
    const int frameTop = frame.y - view->GetPageOffset(0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Reads the origin back from a memory device context. A position or line of -1 leaves that
    // level out, so the three calls below add page, frame and line one after the other.
    auto origin = [&](int position, int line) {
        view->SetDCOrigin(body, dc, position, 0, line);
        POINT o{};
        ::GetWindowOrgEx(dc, &o);
        return std::pair{o.x, o.y};
    };
    // The page's corner; the frame's corner; the third line below it (y grows upward).
    EXPECT_EQ(origin(-1, -1), std::pair(0, 0));
    EXPECT_EQ(origin(0, -1), std::pair(-frame.x, frameTop));
    const int third = body->lines[2].start;
    // A line's place counts from the first line's top, not from the page, so the difference of the
    // two tops is added to the frame's corner.
    EXPECT_EQ(origin(third, 2), std::pair(-frame.x, frameTop + body->lines[2].top - body->lines[0].top));
    ::DeleteDC(dc);
}

TEST_F(ViewInsertCommands, CutWithoutASelectionTakesTheWordAtTheCaret)
{
    SetText(u"one two three", 5);
    Command(38513);
    // Position 5 lies inside "two", which runs from 4 to 7. The three letters go and both spaces
    // stay, hence the double space.
    EXPECT_EQ(Text(), u"one  three");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    // Without a handle the pointer stays null and the comparison runs against an empty text, so a
    // missing format is a failed check and not a crash. The text is copied out before the unlock.
    const auto* text = h ? static_cast<const char16_t*>(GlobalLock(h)) : nullptr;
    EXPECT_EQ(std::u16string(text ? text : u""), u"two");
    if (h)
        GlobalUnlock(h);
    // Closed before the undo, since the clipboard can be held open by one user at a time.
    CloseClipboard();
    // One undo step, named for the cut, brings it back.
    ASSERT_NE(doc->undoStack, nullptr);
    EXPECT_EQ(doc->undoStack->GetUndoDescription(0), CString(u"Cut"));
    Command(57643);
    EXPECT_EQ(Text(), u"one two three");
}

TEST_F(ViewInsertCommands, TheZoomSliderSetsAFixedZoom)
{
    CWCustomFrameData* data = GetCustomFrameData();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pStatusBar, nullptr);
    auto* slider = dynamic_cast<CXStatusBarZoomPane*>(data->m_pStatusBar->FindPane(CWCustomFrameData::IdZoomSlider));
    ASSERT_NE(slider, nullptr);
    // Moving the slider alone does not zoom; the command that follows reads its position and
    // applies it. 150 and 70 test both halves of the slider, above and below 100.
    slider->UpdatePositionByZoom(150);
    Command(42389);
    EXPECT_EQ(view->GetZoomMode(), 4);
    EXPECT_EQ(view->GetZoomPercent(), 150);
    slider->UpdatePositionByZoom(70);
    Command(42389);
    EXPECT_EQ(view->GetZoomPercent(), 70);
}

TEST_F(ViewInsertCommands, AZoomChangeShowsInTheZoomPaneAndTheRulers)
{
    CWCustomFrameData* data = GetCustomFrameData();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pStatusBar, nullptr);
    CXTPStatusBarPane* button = data->m_pStatusBar->FindPane(CWCustomFrameData::IdZoomButton);
    ASSERT_NE(button, nullptr);
    CWHRulerBar* ruler = view->GetHRuler();
    ASSERT_NE(ruler, nullptr);
    view->SetZoom(4, 100);
    const int full = ruler->GetTextRight() - ruler->GetTextLeft();
    view->SetZoom(4, 50);
    // The pane is read directly after SetZoom with no messages pumped, so the zoom change itself
    // has to write the text.
    EXPECT_EQ(button->GetText(), CString(u"50%"));
    // Straight away, before any repaint: the ruler's text width halves with the zoom.
    EXPECT_NEAR(ruler->GetTextRight() - ruler->GetTextLeft(), full / 2, 2);
    view->OnZoomIn();
    CString shown;
    // The text is built from the view's own percentage, so the test does not depend on how large a
    // zoom-in step is.
    shown.Format(u"%d%%", view->GetZoomPercent());
    EXPECT_EQ(button->GetText(), shown);
}

TEST_F(ViewInsertCommands, TheModifiedPaneFollowsTheDocumentAtEveryCaretUpdate)
{
    CWCustomFrameData* data = GetCustomFrameData();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pStatusBar, nullptr);
    CXTPStatusBarPane* pane = data->m_pStatusBar->FindPane(CWCustomFrameData::IdMode2);
    ASSERT_NE(pane, nullptr);
    doc->SetModifiedFlag(FALSE);
    view->UpdateCaret(TRUE);
    // An unmodified document shows three spaces, not an empty text.
    EXPECT_EQ(pane->GetText(), CString(u"   "));
    TestInputText(u"x");
    TestPumpMessages();
    ASSERT_TRUE(doc->IsModified());
    // Named as what it tells (it said "EXT", the extend mode's mark).
    EXPECT_EQ(pane->GetText(), CString(u"Modified"));
    // A save clears it at the next idle update, the caret unmoved.
    doc->SetModifiedFlag(FALSE);
    // Runs the status bar's idle update by hand. No caret update happens here, so the pane has to
    // read the document's flag on this path too.
    data->m_pStatusBar->OnUpdateCmdUI(dynamic_cast<CFrameWnd*>(AfxGetMainWnd()), FALSE);
    EXPECT_EQ(pane->GetText(), CString(u"   "));
}

TEST_F(ViewInsertCommands, ReleasingCtrlOverALinkTipGivesTheIBeam)
{
    // The system cursors are shared, so comparing handles is enough to tell them apart, and they
    // are not to be destroyed.
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW), beam = ::LoadCursorW(nullptr, IDC_IBEAM);
    ::SetCursor(arrow);
    view->SendMessage(WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(::GetCursor(), arrow) << "no tip shown";
    // Set by hand in place of hovering over a link. The Shift release comes next to show that it
    // takes Control, not just any key, to change the cursor.
    view->m_bLinkTipShown = TRUE;
    view->SendMessage(WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(::GetCursor(), arrow);
    view->SendMessage(WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(::GetCursor(), beam);
    view->m_bLinkTipShown = FALSE;
}

TEST_F(ViewInsertCommands, PasteSpecialTakesTheChosenFormatOnly)
{
    SetText(u"abc", 0);
    body->SetSelection(0, 3);
    Command(38512);
    body->SetSelection(3, 3);
    body->SetCaret(3);
    // Cancel pastes nothing.
    HeadlessScriptSetForTesting({{u"Paste Special", IDCANCEL, {}}});
    Command(38523);
    EXPECT_EQ(Text(), u"abc");
    // Entry 2 is the plain text.
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"2"}}}});
    Command(38523);
    EXPECT_EQ(Text(), u"abcabc");
    // Entry 1 is a page effect, which the clipboard does not hold: the copy goes in as an object
    // of the program's own class, without a message.
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"1"}}}, {u"could not be pasted", IDOK, {}}});
    Command(38523);
    // The object is the single character 1 behind the text.
    EXPECT_EQ(Text(), u"abcabc\x01");
    HeadlessAnswer unused;
    // The message's answer was put in the script in advance. If it can still be taken here, no
    // message box used it up.
    EXPECT_TRUE(HeadlessScriptTake(u"", u"could not be pasted", &unused)) << "no message";
    // Empties the script so that an unused answer is not left for a later test.
    HeadlessScriptSetForTesting({});
}

TEST_F(ViewInsertCommands, APasteThatCannotReadWhatIsOfferedSaysSo)
{
    SetText(u"abc", 3);
    // Replaces the clipboard's contents with one registered format, or with nothing when the name
    // is null. A failed ASSERT inside ends the lambda only, not the test.
    auto offer = [](const char16_t* name, const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        if (name) {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
            std::memcpy(GlobalLock(h), bytes.c_str(), bytes.size() + 1);
            GlobalUnlock(h);
            // From here on the system owns the memory, so it is not freed by the test.
            SetClipboardData(RegisterClipboardFormatW(name), h);
        }
        CloseClipboard();
    };
    HeadlessAnswer unused;
    // RTF that does not read, with no text beside it: the message, the text stays.
    offer(u"Rich Text Format", "not rich text at all");
    HeadlessScriptSetForTesting({{u"could not be pasted", IDOK, {}}});
    Command(38521);
    EXPECT_EQ(Text(), u"abc");
    // The opposite of the check for silence: the answer is gone from the script because the
    // message box took it.
    EXPECT_FALSE(HeadlessScriptTake(u"", u"could not be pasted", &unused)) << "the message was shown";
    // An empty clipboard pastes nothing and says nothing.
    offer(nullptr, {});
    HeadlessScriptSetForTesting({{u"could not be pasted", IDOK, {}}});
    Command(38521);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_TRUE(HeadlessScriptTake(u"", u"could not be pasted", &unused)) << "no message";
    HeadlessScriptSetForTesting({});
}

TEST_F(ViewInsertCommands, TheScriptButtonsShowWhetherTheRangeIsRaisedOrLowered)
{
    SetText(u"abcdef", 0);
    EXPECT_EQ(Checked(38719), 0);
    body->SetSelection(0, 3);
    Command(38719);
    EXPECT_EQ(Checked(38719), 1);
    EXPECT_EQ(Checked(38718), 0);
    EXPECT_EQ(Update(38719), 1);
    // Over raised and plain text alike: on, but not for the whole range.
    body->SetSelection(1, 5);
    // The range from 1 to 5 covers the raised "bc" and the plain "de", which gives the
    // undetermined state 2.
    EXPECT_EQ(Checked(38719), 2);
    body->SetSelection(3, 6);
    Command(38718);
    EXPECT_EQ(Checked(38718), 1);
    // The range from 3 to 6 was never raised, so the raised letters just before it must not show
    // in the button.
    EXPECT_EQ(Checked(38719), 0);
}

TEST_F(ViewInsertCommands, TheUndoAndRedoListsAreEnabledOnlyWithAStepToRun)
{
    EXPECT_EQ(Update(38613), 0);
    EXPECT_EQ(Update(38602), 0);
    TestInputText(u"a");
    TestPumpMessages();
    EXPECT_EQ(Update(38613), 1);
    EXPECT_EQ(Update(38602), 0);
    // The one typed letter moves from the undo side to the redo side, so the two states swap.
    Command(CmdUndo);
    EXPECT_EQ(Update(38613), 0);
    EXPECT_EQ(Update(38602), 1);
    // Without undo recording neither list runs.
    doc->recordUndo = 0;
    // The undone step is still there to redo, so the 0 comes from the recording switch and not
    // from an empty list.
    EXPECT_EQ(Update(38602), 0);
    doc->recordUndo = 1;
}

TEST_F(ViewInsertCommands, PastedWordsAreCheckedForSpellingFromTheSelectionsStart)
{
    // Skips before any shared setting is changed, so there is nothing to restore on this way out.
    if (access("/usr/share/hunspell/en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    CSpeller speller;
    speller.setPrimarySpellLanguage(1);
    // The body class keeps a pointer to this local object, so it has to be set back to null before
    // the test returns.
    CTextBody::SetSpellerForTesting(&speller);
    CWOptions& options = CWOptions::Get();
    const INT autoSpell = options.m_bAutoSpell;
    const SHORT language = options.m_nSpellLanguage;
    options.m_bAutoSpell = 1;
    options.m_nSpellLanguage = 1;
    // "xqzt" stands before the pasted text and runs on into it; "zzkk" after the caret is not
    // the paste's.
    SetText(u"xqzt  zzkk", 4);
    // Draws the spelling marks as one letter per character, x where bit 4 is set, so that they can
    // be laid against the text.
    auto marks = [&] {
        std::string out;
        for (int i = 0; i < body->GetTextLength() - 3; ++i)
            out += (body->hyphenFlags[i] & 4) ? 'x' : '-';
        return out;
    };
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string pasted = u"q fine wrnog";
    // The size is in bytes: two for each UTF-16 unit, and one more unit for the closing zero.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * 2);
    std::memcpy(GlobalLock(h), pasted.c_str(), (pasted.size() + 1) * 2);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    Command(38521);
    EXPECT_EQ(Text(), u"xqztq fine wrnog  zzkk");
    // "xqztq" fills 0 to 4 and "wrnog" 11 to 15. The "zzkk" at 18 is misspelled too but stays
    // unmarked, since the check covers what was pasted and the word it runs into.
    EXPECT_EQ(marks(), "xxxxx------xxxxx------");
    // Paste special checks the same way: over a selection, from its start.
    for (int i = 0; i < body->GetTextLength() - 3; ++i)
        body->hyphenFlags[i] = 0;
    // Positions 6 to 10 are "fine", which the same clipboard text now replaces.
    body->SetSelection(6, 10);
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"3"}}}});
    Command(38523);
    EXPECT_EQ(Text(), u"xqztq q fine wrnog wrnog  zzkk");
    const std::string after = marks();
    // In the new text "fine" starts at 8, "wrnog" at 13 and "zzkk" at 26. The flags were cleared
    // beforehand, so any mark comes from this paste.
    EXPECT_EQ(after.substr(8, 4), "----") << after;
    EXPECT_EQ(after.substr(13, 5), "xxxxx") << after;
    // "zzkk" is not the paste's: no new mark.
    EXPECT_EQ(after.substr(26), "----") << after;
    options.m_bAutoSpell = autoSpell;
    options.m_nSpellLanguage = language;
    CTextBody::SetSpellerForTesting(nullptr);
}

TEST_F(ViewInsertCommands, DeleteChecksTheWordsThatMeetAtTheCaret)
{
    if (access("/usr/share/hunspell/en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    CSpeller speller;
    speller.setPrimarySpellLanguage(1);
    CTextBody::SetSpellerForTesting(&speller);
    CWOptions& options = CWOptions::Get();
    const INT autoSpell = options.m_bAutoSpell;
    const SHORT language = options.m_nSpellLanguage;
    options.m_bAutoSpell = 1;
    options.m_nSpellLanguage = 1;
    auto marks = [&] {
        std::string out;
        for (int i = 0; i < body->GetTextLength() - 3; ++i)
            out += (body->hyphenFlags[i] & 4) ? 'x' : '-';
        return out;
    };
    // Two good words become one wrong one when Delete takes the space between them; Ctrl+Delete
    // of the rest leaves a good word again.
    SetText(u"fine word", 4);
    EXPECT_EQ(marks(), "---------");
    view->SetFocus();
    TestInputKeyPress(VK_DELETE);
    TestPumpMessages();
    EXPECT_EQ(Text(), u"fineword");
    EXPECT_EQ(marks(), "xxxxxxxx");
    // Control is held for one key press and let go again. Ctrl+Delete takes the rest of the word
    // from the caret, "word", and the mark on the remaining "fine" has to go with it.
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress(VK_DELETE);
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    EXPECT_EQ(Text(), u"fine");
    EXPECT_EQ(marks(), "----");
    options.m_bAutoSpell = autoSpell;
    options.m_nSpellLanguage = language;
    CTextBody::SetSpellerForTesting(nullptr);
}

TEST_F(ViewInsertCommands, PasteSpecialOffersTheStandardFormatsAndLinksOnlyWhereAllowed)
{
    SetText(u"abc", 0);
    body->SetSelection(0, 3);
    Command(38512);
    body->SetSelection(3, 3);
    body->SetCaret(3);
    HeadlessAnswer unused;
    // Entry 6 is the link to the source, which text from the clipboard cannot give: the message.
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"6"}, {2, u"1"}}}, {u"could not be pasted", IDOK, {}}});
    Command(38523);
    // The refused link leaves text and caret untouched, so the plain paste that follows starts
    // from "abc" with the caret at 3.
    EXPECT_EQ(Text(), u"abc");
    EXPECT_FALSE(HeadlessScriptTake(u"", u"could not be pasted", &unused)) << "the message was shown";
    // A link asked for on the plain text entry, which allows none: the text pastes.
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"2"}, {2, u"1"}}}});
    Command(38523);
    // The request for a link is dropped for an entry that has none, and the copy is pasted as
    // plain text.
    EXPECT_EQ(Text(), u"abcabc");
}
