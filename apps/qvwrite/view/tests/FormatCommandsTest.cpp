// The view's formatting commands: toggles and their states, alignments, text colour, clear
// formatting, quick styles, the custom style, line spacing and the generated-list presets.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/Tool.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/QVApp.h"
#include "support/qvspell/Speller.h"

#include "platform/mfcui/PropertySheet.h"
#include "platform/user/TestInput.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <functional>

namespace {

// Runs the word processor headless, types text into its view and changes it through command
// messages, control notifications and direct calls. Each result is read back from the main body's
// stored formats, the undo count and the state that the update handlers report. ViewFormat starts
// the application for a test and holds the view, document and body that the tests share;
// ViewPainter adds a test clock and mouse presses at text positions. Positions count characters
// from 0, lengths are stored in tenths of a millimetre, and commands are given by number. Dialog
// scripts have to be set before the command that opens the dialog.
constexpr UINT CmdUndo = 57643, CmdBold = 38535, CmdItalic = 38545, CmdStrikeOut = 38556, CmdUnderline = 38559;
constexpr UINT CmdCentre = 38548, CmdLeft = 38550;

// Stands in for a menu item or button while an update handler runs, and keeps what the handler
// reports. Both fields start at -1, so a handler that never calls Enable or sets a check can be
// told from one that says 0.
class RecordingUI : public CCmdUI {
public:
    explicit RecordingUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // A radio mark is kept as check 1, so Checked() reads radio-style and tick-style handlers
    // alike.
    void SetRadio(BOOL on) override { checked = on ? 1 : 0; }
    int enabled = -1;
    int checked = -1;
};

// Keeps one running application per test. The view, document and body pointers are fetched once in
// SetUp and stay in use until TearDown finishes the application.
class ViewFormat : public qvwtest::AppFixture {
protected:
    // The last zoom, the custom style and the test input are reset before Start, as they would
    // otherwise carry over from an earlier test in the same process. An ASSERT here leaves only
    // SetUp itself; GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        CWView::ResetCustomStyleForTesting();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        // Typed test input goes to the window with the focus, so Type() needs the view to have it.
        view->SetFocus();
        TestPumpMessages();
    }
    // Scripted dialogs and queued input are dropped first, so that closing the application cannot
    // use them up. The application is finished before the base fixture is torn down, and the check
    // covers a Start that returned nothing.
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // The body is three positions longer than the text typed into it. After typing "text" its
    // length is 7, so the range 0 to 4 gives back just those letters, and the last typed character
    // stands at length - 4.
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    // SendMessage returns after the command has run; the pump then handles whatever the command
    // posted, so the caller sees the settled state.
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // Gives 0 for off, 1 for on and 2 for a mixed selection, or -1 if no handler set a check. It
    // asks the handler directly, so no toolbar has to be visible.
    int Checked(UINT id)
    {
        RecordingUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.checked;
    }
    // Gives 1 or 0 as the handler enabled or disabled the command, or -1 if it never called
    // Enable.
    int Enabled(UINT id)
    {
        RecordingUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    }
    // Tests compare this count before and after an action: one more means the change is a single
    // undo step, the same count means nothing was recorded. An undo lowers it again.
    int Steps() const { return doc->undoStack->GetUndoCount(); }
    // A box's notification whose header is the value's address.
    LRESULT NotifyValue(UINT id, UINT code, void* value)
    {
        LRESULT result = 0;
        // The cast only carries an address. What lies there is no NMHDR but an int for the size
        // box or UTF-16 text for the font box, so the value must have the type that the
        // notification code calls for.
        AFX_NOTIFY notify{&result, static_cast<tagNMHDR*>(value)};
        // MFC routes a notification through OnCmdMsg with the code in the low word and WM_NOTIFY
        // in the high word. Without the high word it would be looked up as a plain command.
        view->OnCmdMsg(id, int(MAKELONG(code, WM_NOTIFY)), &notify, nullptr);
        TestPumpMessages();
        return result;
    }
    // Plays the part of a control whose value has just been entered. It goes through the view's
    // window procedure, unlike NotifyValue, which enters at OnCmdMsg and can therefore hand back
    // the handler's result.
    void Execute(UINT id, CXTPControl& control)
    {
        NMXTPCONTROL nm{};
        nm.hdr.hwndFrom = view->m_hWnd;
        nm.hdr.idFrom = id;
        nm.hdr.code = CBN_XTP_EXECUTE;
        nm.pControl = &control;
        view->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
        TestPumpMessages();
    }
    // Looks for the exact stored name, with its "(M) " prefix and in the same case. The result is
    // an index into namedStyles, or -1 if there is no such style.
    int Named(const char16_t* name) const
    {
        for (size_t i = 0; i < doc->namedStyles.size(); ++i)
            if (std::u16string_view(doc->namedStyles[i].name) == name)
                return int(i);
        return -1;
    }
    std::unique_ptr<CWApp> app;
    // These three point into objects that the application keeps; they must not be used after
    // Finish.
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

// Each case makes the same change twice: through the view at the caret, and by hand on a copy of
// the plain format. Text typed afterwards must have the second one's face, size, colour and
// effects. The text before the caret ends in a blank, as a caret touching a word would make the
// command format that word instead.
TEST_F(ViewFormat, AChangeAtABareCaretIsTheCaretsFormatWithTheChangeAndTypingTakesIt)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void(GFontStyle&)> expected; // the change made to the caret's format
    };
    // ApplyFontSize takes half points: 40 of them are 20 pt, and 20 * 254 / 72 = 70.6 is stored as
    // 71.
    const Case cases[] = {
        {"bold", [this] { Command(CmdBold); }, [](GFontStyle& f) { f.SetEffect(GFontStyle::Bold, 1); }},
        {"italic", [this] { Command(CmdItalic); }, [](GFontStyle& f) { f.SetEffect(GFontStyle::Italic, 1); }},
        {"underline", [this] { Command(CmdUnderline); },
         [](GFontStyle& f) {
             f.SetEffect(GFontStyle::Underline, 1);
             f.m_nUnderlineKind = 0;
         }},
        {"strike-out", [this] { Command(CmdStrikeOut); },
         [](GFontStyle& f) { f.SetEffect(GFontStyle::StrikeOut, 1); }},
        {"colour", [this] { view->ApplyTextColor(RGB(200, 0, 0)); },
         [](GFontStyle& f) { f.SetColor(RGB(200, 0, 0)); }},
        {"size", [this] { view->ApplyFontSize(40); }, [](GFontStyle& f) { f.SetSize(71); /* 20 pt in 0.1 mm */ }},
        {"face", [this] { view->ApplyFontName(u"DejaVu Serif"); },
         [](GFontStyle& f) { f.SetFaceName(u"DejaVu Serif"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts with no typed text, so that position 2 and the last typed character
        // belong to this round alone.
        body->DeleteRange(0, body->GetTextLength() - 3, TRUE);
        Type(u"Plain start ");
        // Held as a copy, since the body is changed below while this format is still needed for
        // both comparisons.
        const GFontStyle plain = body->GetFontStyleAt(2);
        ASSERT_NE(plain.GetFaceName()[0], u'\0');
        c.change();
        Type(u"typed");
        GFontStyle want = plain;
        c.expected(want);
        // "Plain start " and "typed" make 17 characters and the length 20, so length - 4 is 16,
        // the final "d".
        const GFontStyle& got = body->GetFontStyleAt(body->GetTextLength() - 4);
        EXPECT_EQ(std::u16string(got.GetFaceName()), std::u16string(want.GetFaceName()));
        EXPECT_EQ(got.m_nSize, want.m_nSize);
        EXPECT_EQ(got.m_crColor, want.m_crColor);
        // Only the low four effect bits are compared. The mask is checked separately, because an
        // effect bit can be 0 either as "off" or as "not defined", and typed text has to state
        // each one.
        EXPECT_EQ(got.m_wEffects & 0x0F, want.m_wEffects & 0x0F);
        EXPECT_EQ(got.m_wEffectMask & 0x0F, 0x0F) << "every effect is defined";
        // The text before the caret kept its format.
        EXPECT_TRUE(body->GetFontStyleAt(2).IsEqual(plain));
        // The boxes and buttons show the typed text's format.
        body->SetSelection(body->GetTextLength() - 4, body->GetTextLength() - 4);
        // Only the italic round expects 1 here; the others make sure that their change did not
        // switch italics on as well.
        EXPECT_EQ(Checked(CmdItalic), (want.m_wEffects & GFontStyle::Italic) ? 1 : 0);
    }
}

// The size box shows a word of small capitals at the size it was given, its lower-case letters
// (which stand reduced) too: it showed no size over the word and the reduced one inside it.
TEST_F(ViewFormat, TheSizeOfSmallCapitalsIsTheSizeTheyWereGiven)
{
    body->DeleteRange(0, body->GetTextLength() - 3, TRUE);
    Type(u"Plain Small capitals");
    // Only the small capitals and the size are set in this style, so applying it is a partial
    // change and leaves the face and colour to the text.
    GFontStyle small;
    small.SetEffect(GFontStyle::SmallCaps, 1);
    small.SetSize(85); // 24 points
    // Positions 6 to 20 hold "Small capitals"; the "S" at 6 keeps the full size, while the "a" at
    // 8 is stored smaller.
    body->ApplyFontStyle(6, 20, small);
    ASSERT_LT(body->GetFontStyleAt(8).m_nSize, 85) << "lower-case small capitals stand reduced";
    // Half points are expected, so 24 pt is 48. The ranges are the whole phrase, a caret among
    // lower-case letters, a few lower-case letters, the capital alone, and lastly the plain word
    // too, where two given sizes meet and -1 says that there is no single one.
    const struct {
        int start, end;
        int halfPoints;
    } cases[] = {{6, 20, 48}, {8, 8, 48}, {9, 11, 48}, {6, 7, 48}, {0, 20, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        body->SetSelection(c.start, c.end);
        // The caret is set along with the selection, so that the size is not read at a place left
        // over from the round before.
        body->SetCaret(c.end);
        EXPECT_EQ(view->GetSelectionFontSize(), c.halfPoints);
    }
}

TEST_F(ViewFormat, TogglesShowTheirStateAtTheCaretAndUnderlineBecomesSingle)
{
    Type(u"some words here");
    // Positions 5 to 10 are "words"; "some" lies before it at 0 and "here" after it at 11.
    body->SetSelection(5, 10);
    Command(CmdStrikeOut);
    EXPECT_TRUE(body->GetFontStyleAt(6).m_wEffects & GFontStyle::StrikeOut);
    EXPECT_EQ(Checked(CmdStrikeOut), 1);
    // Over plain and struck-out text: mixed.
    body->SetSelection(0, 10);
    // 2 is the third state of a check mark, neither on nor off.
    EXPECT_EQ(Checked(CmdStrikeOut), 2);
    // The caret inside the word: the state is read at the caret, the command takes the word.
    body->SetSelection(12, 12);
    EXPECT_EQ(Checked(CmdBold), 0);
    Command(CmdUnderline);
    // The caret at 12 stands inside "here", so the underline has to reach back to its first letter
    // at 11, while the "s" of "words" at 9 stays without one.
    EXPECT_TRUE(body->GetFontStyleAt(11).m_wEffects & GFontStyle::Underline);
    // Kind 0 is what the underline command leaves behind, the single line.
    EXPECT_EQ(body->GetFontStyleAt(11).m_nUnderlineKind, 0);
    EXPECT_FALSE(body->GetFontStyleAt(9).m_wEffects & GFontStyle::Underline);
}

TEST_F(ViewFormat, MixedTextLosesTheEffectAndACaretAtAWordsEdgeTakesTheWord)
{
    // "plain" is at 0 to 4, "bold" at 6 to 9, the two blanks at 10 and 11, and "x" at 12. The
    // double blank gives the last part a caret position that touches no word.
    Type(u"plain bold  x");
    body->SetSelection(6, 10);
    Command(CmdBold);
    body->SetSelection(0, 10);
    ASSERT_EQ(Checked(CmdBold), 2);
    // A mixed selection counts as having the effect, so the toggle takes it away from all of it
    // rather than setting it on the rest. Both words are plain afterwards, which the next steps
    // start from.
    Command(CmdBold);
    for (int at : {1, 7})
        EXPECT_FALSE(body->GetFontStyleAt(at).m_wEffects & GFontStyle::Bold) << at;
    // Right behind "plain", then right before "bold": each whole word, nothing more.
    body->SetSelection(5, 5);
    Command(CmdBold);
    EXPECT_TRUE(body->GetFontStyleAt(0).m_wEffects & GFontStyle::Bold);
    EXPECT_TRUE(body->GetFontStyleAt(4).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
    body->SetSelection(6, 6);
    Command(CmdBold);
    EXPECT_TRUE(body->GetFontStyleAt(9).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(10).m_wEffects & GFontStyle::Bold);
    // Between two blanks only the typing format changes.
    body->SetSelection(11, 11);
    // The caret at 11 has a blank on either side, so neither neighbour may turn italic; the change
    // waits for the next typed character.
    Command(CmdItalic);
    EXPECT_FALSE(body->GetFontStyleAt(10).m_wEffects & GFontStyle::Italic);
    EXPECT_FALSE(body->GetFontStyleAt(12).m_wEffects & GFontStyle::Italic);
}

TEST_F(ViewFormat, AlignmentTakesTheCaretsParagraphAndASecondClickGoesBackToLeft)
{
    // The paragraph mark is a character too: "one" is 0 to 2, the mark 3 and "two" starts at 4, so
    // position 5 reads the second paragraph.
    Type(u"one\rtwo");
    body->SetSelection(1, 1);
    Command(CmdCentre);
    // Stored alignments start at 1 for left; 2 is centred, and 3 is what command 38551 sets.
    EXPECT_EQ(body->GetParaFormatAt(0).m_nAlign, 2);
    EXPECT_NE(body->GetParaFormatAt(5).m_nAlign, 2);
    EXPECT_EQ(Checked(CmdCentre), 1);
    EXPECT_EQ(Checked(CmdLeft), 0);
    Command(CmdCentre);
    EXPECT_EQ(body->GetParaFormatAt(0).m_nAlign, 1);
    EXPECT_EQ(Checked(CmdLeft), 1);
    // Takes back only the second click, so the paragraph is centred again and not in its first
    // state.
    Command(CmdUndo);
    EXPECT_EQ(body->GetParaFormatAt(0).m_nAlign, 2);
    // Over both paragraphs, one undo step.
    body->SetSelection(0, 6);
    const int steps = Steps();
    Command(38551);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(body->GetParaFormatAt(0).m_nAlign, 3);
    EXPECT_EQ(body->GetParaFormatAt(5).m_nAlign, 3);
}

TEST_F(ViewFormat, TextColourRemembersTheLastChoice)
{
    Type(u"red text");
    body->SetSelection(0, 3);
    // A COLORREF keeps red in its lowest byte, so the scripted 0x0000ff is RGB(255, 0, 0), red and
    // not blue.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"0x0000ff"}}}});
    Command(38987);
    EXPECT_EQ(body->GetFontStyleAt(1).m_crColor, RGB(255, 0, 0));
    EXPECT_EQ(view->GetSelectionTextColor(), RGB(255, 0, 0));
    // Slot 0 of the colour buttons holds the last text colour. The split button reads it further
    // down, and choosing automatic overwrites it with 0.
    EXPECT_EQ(CWOptions::Get().m_colorButtons[0], RGB(255, 0, 0));
    // The split button applies the remembered colour to the word at the caret.
    body->SetSelection(6, 6);
    const int steps = Steps();
    Command(38702);
    EXPECT_EQ(Steps(), steps + 1);
    // The caret at 6 is inside "text", which starts at 4, so the colour also has to reach the
    // letter at 5.
    EXPECT_EQ(body->GetFontStyleAt(5).m_crColor, RGB(255, 0, 0));
    // Automatic: 0, remembered, and checked.
    EXPECT_EQ(Checked(38985), 0);
    Command(38985);
    EXPECT_EQ(body->GetFontStyleAt(5).m_crColor, COLORREF(0));
    EXPECT_EQ(Checked(38985), 1);
    EXPECT_EQ(CWOptions::Get().m_colorButtons[0], COLORREF(0));
    // A cancelled colour dialog changes nothing.
    HeadlessScriptSetForTesting({{u"Color", IDCANCEL, {}}});
    body->SetSelection(0, 3);
    Command(38987);
    // "red" still has the colour from the first dialog; the automatic colour above went only to
    // the word "text".
    EXPECT_EQ(body->GetFontStyleAt(1).m_crColor, RGB(255, 0, 0));
}

TEST_F(ViewFormat, ClearFormattingIsOneStep)
{
    Type(u"plain bold");
    body->SetSelection(6, 10);
    Command(CmdBold);
    ASSERT_TRUE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
    // A caret inside the bold word, with nothing selected: clearing takes the whole word, just as
    // the toggles do.
    body->SetSelection(8, 8);
    const int steps = Steps();
    Command(42041);
    EXPECT_FALSE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
    EXPECT_EQ(Steps(), steps + 1);
    // A single undo must bring the bold back, so the clearing may not be split into a character
    // step and a paragraph step.
    Command(CmdUndo);
    EXPECT_TRUE(body->GetFontStyleAt(7).m_wEffects & GFontStyle::Bold);
}

TEST_F(ViewFormat, QuickStylesApplyByNameAndShowTheCurrentStyle)
{
    Type(u"Title words\rbody");
    // Stored names of built-in styles begin with "(M) ", and the command finds its style by that
    // full name rather than by a fixed index.
    const int h2 = Named(u"(M) Heading 2");
    ASSERT_GE(h2, 0);
    body->SetSelection(2, 2);
    EXPECT_EQ(Checked(38706), 0);
    const int steps = Steps();
    Command(38706); // Ctrl+Alt+2
    EXPECT_EQ(Steps(), steps + 1);
    // A paragraph refers to its style in two parts: named says that it has one, and style is the
    // index into namedStyles. The index means nothing without the flag.
    EXPECT_EQ(body->paragraphs[0].named, 1);
    EXPECT_EQ(body->paragraphs[0].style, h2);
    EXPECT_NE(body->paragraphs[1].style, h2);
    EXPECT_EQ(view->GetCurrentStyleIndex(), h2);
    EXPECT_EQ(Checked(38706), 1);
    EXPECT_EQ(Checked(38705), 0);
    // Without a style of that name the command does nothing.
    doc->namedStyles[size_t(h2)].SetName(u"(M) Renamed");
    body->SetSelection(13, 13);
    const int before = Steps();
    // The lookup by name now fails, so the paragraph keeps its style and no empty undo step is
    // left behind.
    Command(38706);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Checked(38706), 0);
}

TEST_F(ViewFormat, TheStyleNameIsTheStyleThatDescribesTheCharacters)
{
    Type(u"Title words\rbody");
    body->SetSelection(2, 2);
    Command(38706); // Heading 2
    body->SetSelection(3, 3);
    EXPECT_EQ(view->GetSelectionStyleName(), u"Heading 2");
    // Italic words in the heading's paragraph: no style has those characters.
    body->SetSelection(0, 11);
    Command(CmdItalic);
    body->SetSelection(3, 3);
    // The name is empty and the index -1 once the characters differ from the style, although the
    // paragraph had Heading 2 applied. A style box therefore shows nothing rather than a style
    // that no longer fits.
    EXPECT_EQ(view->GetSelectionStyleName(), u"");
    EXPECT_EQ(view->GetCurrentStyleIndex(), -1);
}

TEST_F(ViewFormat, TheQuickStylesWithoutKeysFindTheirBuiltInStyles)
{
    Type(u"Some words\rmore");
    // The cases run one after another on the same paragraph, each replacing the style before it,
    // so every command makes a real change and adds its one step.
    const struct {
        UINT command;
        const char16_t* name;
    } cases[] = {{38703, u"(M) Default"}, {38704, u"(M) Hanging Indent"}, {38709, u"(M) Body Text"}, {38710, u"(M) Indent"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const int style = Named(c.name);
        ASSERT_GE(style, 0);
        body->SetSelection(2, 2);
        const int steps = Steps();
        Command(c.command);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(body->paragraphs[0].style, style);
        EXPECT_EQ(view->GetCurrentStyleIndex(), style);
        EXPECT_EQ(Checked(c.command), 1);
        EXPECT_NE(body->paragraphs[1].style, style);
    }
    // The indents come with the styles: the hanging indent's lines after the first at 64.
    body->SetSelection(2, 2);
    Command(38704);
    // 64 tenths of a millimetre is 6.4 mm.
    EXPECT_EQ(body->GetParaFormatAt(0).m_nLeftIndent.value, 64);
}

TEST_F(ViewFormat, CustomStyleIsAddedOnceAndModifiedThroughTheSheet)
{
    Type(u"text");
    ASSERT_LT(Named(u"(M) Custom1"), 0);
    // Added without formats; OK stores the sheet's formats in it as one step.
    HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {}}});
    const int steps = Steps();
    Command(38711);
    const int custom = Named(u"(M) Custom1");
    ASSERT_GE(custom, 0);
    // The new style goes at the end of the list, so the indices that paragraphs already hold stay
    // valid.
    EXPECT_EQ(custom, int(doc->namedStyles.size()) - 1);
    EXPECT_GE(doc->namedStyles[size_t(custom)].font, 0);
    EXPECT_GE(doc->namedStyles[size_t(custom)].para, 0);
    EXPECT_EQ(Steps(), steps + 1);
    // The second time the style is there: no second entry; Cancel changes nothing.
    const size_t count = doc->namedStyles.size();
    HeadlessScriptSetForTesting({{u"Text Properties", IDCANCEL, {}}});
    Command(38711);
    EXPECT_EQ(doc->namedStyles.size(), count);
    EXPECT_EQ(Steps(), steps + 1);
    // Cancel recorded nothing, so the one undo here reaches the step made by the first OK and the
    // count is back where it began.
    Command(CmdUndo);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ViewFormat, LineSpacingIsCheckedOnlyForItsExactValue)
{
    Type(u"one\rtwo");
    body->SetSelection(1, 1);
    Command(38715);
    // 2.5 has an exact binary form, so comparing the floats for equality is sound here.
    EXPECT_EQ(body->GetParaFormatAt(0).m_fLineSpacing, 2.5f);
    EXPECT_EQ(Checked(38715), 1);
    EXPECT_EQ(Checked(38712), 0);
    // The other paragraph kept its spacing.
    EXPECT_NE(body->GetParaFormatAt(5).m_fLineSpacing, 2.5f);
    const int steps = Steps();
    Command(38715);
    // Setting the spacing that the paragraph already has records no step, so repeated clicks do
    // not fill the undo stack.
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ViewFormat, ContentsPresetsInsertAGeneratedList)
{
    Type(u"Chapter\rtext\r");
    body->SetSelection(0, 0);
    Command(38705); // Heading 1 on "Chapter"
    // Puts the caret into the empty last paragraph, behind the second mark, so the list lands
    // after the text that it lists.
    body->SetSelection(body->GetTextLength() - 3, body->GetTextLength() - 3);
    Command(38908);
    GFieldTOC* toc = nullptr;
    // Fields of all kinds share one array, so the list is found by its type. With several lists
    // the last would win; at this point only one has been inserted.
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (auto* f = dynamic_cast<GFieldTOC*>(body->fields[i]))
            toc = f;
    ASSERT_NE(toc, nullptr);
    // Source 0 builds the list from headings, here down to three levels; the caption preset below
    // uses source 2.
    EXPECT_EQ(toc->m_nSource, 0);
    EXPECT_EQ(toc->m_nLevels, 3);
    EXPECT_FALSE(toc->m_levelMap.empty());
    // The caret ends up directly behind the start of the new field.
    EXPECT_EQ(body->caretPos, toc->m_nPos + 1);
    std::vector<GFieldTOC::Record> entries;
    toc->CollectEntries(entries);
    // Only "Chapter" has a heading style; "text" and the empty paragraph must not produce entries.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::u16string(entries[0].text.GetString()), u"Chapter");
    // A preset of captions lists what the captions give (none here).
    Command(38743);
    int lists = 0;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (auto* f = dynamic_cast<GFieldTOC*>(body->fields[i])) {
            ++lists;
            // The first list is told apart by its address, so its own source of 0 is not held
            // against the caption preset. The final count of 2 shows that the second list did not
            // replace the first.
            if (f != toc) {
                EXPECT_EQ(f->m_nSource, 2);
            }
        }
    EXPECT_EQ(lists, 2);
}

TEST_F(ViewFormat, FontBoxesConvertHalfPointsAndShowTheRange)
{
    Type(u"sized text");
    body->SetSelection(0, 5);
    // 21 half points (10.5 pt) are stored as 37 tenths of a millimetre.
    int half = 21;
    const int steps = Steps();
    // Code 2028 hands a size in half points to the view, 2027 asks for the current one and 2029
    // hands over a face name. The result 1 says that the notification was handled.
    EXPECT_EQ(NotifyValue(42308, 2028, &half), 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(body->GetFontStyleAt(2).m_nSize, 37);
    int asked = 0;
    EXPECT_EQ(NotifyValue(42308, 2027, &asked), 1);
    // Half points survive the rounding to tenths of a millimetre: 10.5 * 254 / 72 = 37.04 is
    // stored as 37, and 37 * 72 / 254 * 2 = 20.98 gives 21 again.
    EXPECT_EQ(asked, 21);
    // The size box shows whole points.
    CXTPControlSizeComboBox size;
    qvtool::ControlCmdUI ui;
    ui.m_nID = 42308;
    ui.m_pControl = &size;
    view->OnCmdMsg(42308, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    // The half point is dropped rather than rounded up: 10.5 pt shows as 10.
    EXPECT_EQ(std::u16string(size.GetEditText().GetString()), u"10");
    // Over mixed sizes there is no single size.
    body->SetSelection(0, 10);
    EXPECT_EQ(view->GetSelectionFontSize(), -1);
    // A typed size: 12 points over the word at the caret.
    body->SetSelection(8, 8);
    size.SetEditText(u"12");
    Execute(42308, size);
    // 12 * 254 / 72 = 42.3, stored as 42. The caret at 8 is in "text", so "sized" at 0 to 4 keeps
    // its 37.
    EXPECT_EQ(body->GetFontStyleAt(7).m_nSize, 42);
    EXPECT_NE(body->GetFontStyleAt(2).m_nSize, 42);
    // Text the box cannot read changes nothing.
    size.SetEditText(u"big");
    const int before = Steps();
    Execute(42308, size);
    EXPECT_EQ(Steps(), before);
}

TEST_F(ViewFormat, FontNameIsCutTo31AndShownUpToASemicolon)
{
    Type(u"faces");
    body->SetSelection(0, 5);
    std::u16string face = u"Liberation Serif Extra Long Name Beyond";
    EXPECT_EQ(NotifyValue(42307, 2029, face.data()), 1);
    // A Windows face name has room for 32 characters with its terminating zero, so 31 are kept and
    // this name ends in "Long Nam".
    EXPECT_EQ(std::u16string(body->GetFontStyleAt(1).GetFaceName()), face.substr(0, 31));
    CXTPControlFontComboBox box;
    box.SetEditText(u"Liberation Sans;Arial");
    Execute(42307, box);
    // The stored face keeps the whole entry with the semicolon; only what the box shows is
    // shortened.
    EXPECT_EQ(std::u16string(body->GetFontStyleAt(1).GetFaceName()), u"Liberation Sans;Arial");
    qvtool::ControlCmdUI ui;
    ui.m_nID = 42307;
    ui.m_pControl = &box;
    // The box is emptied first, so that the text read afterwards can only have come from the
    // update handler.
    box.SetEditText(u"");
    view->OnCmdMsg(42307, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(std::u16string(box.GetEditText().GetString()), u"Liberation Sans");
    // An empty name is ignored.
    const int steps = Steps();
    box.SetEditText(u"");
    Execute(42307, box);
    EXPECT_EQ(Steps(), steps);
}

// The boxes the frame's bars hold are the framework's plain combo boxes, not the toolkit's size
// and font boxes: what is entered in them reaches the selection all the same.
TEST_F(ViewFormat, TheFramesFontBoxesSetTheSelectionsSizeAndFace)
{
    auto* frame = dynamic_cast<CWMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_TRUE(bars && bars->GetContextMenus());
    // The mini toolbar is kept among the context menus and is found there by its id.
    auto* mini = dynamic_cast<CXTPMiniToolBar*>(bars->GetContextMenus()->FindCommandBar(CWMainFrame::MiniBarId));
    ASSERT_NE(mini, nullptr);
    auto* size = dynamic_cast<CXTPControlComboBox*>(mini->GetControls()->FindControl(42308));
    auto* name = dynamic_cast<CXTPControlComboBox*>(mini->GetControls()->FindControl(42307));
    ASSERT_TRUE(size && name);
    // If this box were the toolkit's own size box, the test would pass without trying the path for
    // plain combo boxes.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CXTPControlSizeComboBox, size), nullptr) << "the test covers a plain box";

    Type(u"sized text");
    const int rest = body->GetFontStyleAt(8).m_nSize;
    // Points are turned into tenths of a millimetre: 9 gives 31.75, stored as 32. Blanks around
    // the number are ignored and a comma works as the decimal sign, so "10,5" is 10.5 pt. A word,
    // an empty text and a negative number are refused.
    const struct {
        const char16_t* typed;
        int tenths; // the stored size of the selected word afterwards; 0: unchanged
    } cases[] = {
        {u" 9 ", 32}, {u"12", 42}, {u"10,5", 37}, {u"20", 71}, {u"big", 0}, {u"", 0}, {u"-4", 0},
    };
    for (const auto& c : cases) {
        body->SetSelection(0, 5);
        // Read again in each round, as a refused entry must leave the size of the round before,
        // not the size the text was typed with.
        const int was = body->GetFontStyleAt(2).m_nSize;
        const int steps = Steps();
        size->SetEditText(c.typed);
        Execute(42308, *size);
        // Narrows the UTF-16 entry for the failure message; that works since the entries are plain
        // ASCII.
        const std::string label(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_EQ(body->GetFontStyleAt(2).m_nSize, c.tenths ? c.tenths : was) << label;
        EXPECT_EQ(Steps(), steps + (c.tenths ? 1 : 0)) << label;
        EXPECT_EQ(body->GetFontStyleAt(8).m_nSize, rest) << "the rest keeps its size: " << label;
    }
    // The box then shows the selection's size in whole points.
    qvtool::ControlCmdUI ui;
    ui.m_nID = 42308;
    ui.m_pControl = size;
    size->SetEditText(u"");
    view->OnCmdMsg(42308, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    // 20 was the last entry accepted; the three refused ones after it left the selection at 71
    // tenths.
    EXPECT_EQ(std::u16string(size->GetEditText().GetString()), u"20");

    name->SetEditText(u"Liberation Mono");
    Execute(42307, *name);
    EXPECT_EQ(std::u16string(body->GetFontStyleAt(2).GetFaceName()), u"Liberation Mono");
    // The face goes to the selected word only; position 8 is in the unselected "text".
    EXPECT_NE(std::u16string(body->GetFontStyleAt(8).GetFaceName()), u"Liberation Mono");
    ui.m_nID = 42307;
    ui.m_pControl = name;
    name->SetEditText(u"");
    view->OnCmdMsg(42307, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(std::u16string(name->GetEditText().GetString()), u"Liberation Mono");
}

// A size picked from the size box's drop-down gallery sets the selection's size, as if entered.
TEST_F(ViewFormat, ASizePickedFromTheSizeBoxsGallerySetsTheSelectionsSize)
{
    auto* frame = dynamic_cast<CWMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    auto* size = dynamic_cast<CXTPControlComboBox*>(ribbon->FindControl(42308));
    ASSERT_NE(size, nullptr);
    // The drop-down is reached through the combo box's own popup, so the test covers the link from
    // the gallery back to the box.
    auto* popup = dynamic_cast<CXTPControlComboBoxGalleryPopupBar*>(size->GetCommandBar());
    ASSERT_NE(popup, nullptr);
    CXTPControlGallery* gallery = popup->GetGalleryControl();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->GetID(), 42160);

    Type(u"sized text");
    const int rest = body->GetFontStyleAt(8).m_nSize;
    // Item 0 is 8 pt (28.2, stored as 28), item 8 is 20 pt (70.6, stored as 71) and item 15 is 72
    // pt (exactly 254). Each pick differs from the size before it, so each must add one step.
    const struct {
        int item;   // the gallery's item
        int tenths; // the stored size of the selected word afterwards
    } cases[] = {{8, 71}, {0, 28}, {15, 254}};
    for (const auto& c : cases) {
        body->SetSelection(0, 5);
        const int steps = Steps();
        gallery->SelectAndExecute(c.item);
        TestPumpMessages();
        EXPECT_EQ(body->GetFontStyleAt(2).m_nSize, c.tenths) << c.item;
        EXPECT_EQ(Steps(), steps + 1) << c.item;
        EXPECT_EQ(body->GetFontStyleAt(8).m_nSize, rest) << c.item;
    }
}

TEST_F(ViewFormat, StyleBoxNamesHaveNoPrefixAndApplyIgnoresCase)
{
    Type(u"styled");
    const int h2 = Named(u"(M) Heading 2");
    ASSERT_GE(h2, 0);
    CString name;
    view->GetStyleName(h2, name);
    EXPECT_EQ(std::u16string(name.GetString()), u"Heading 2");
    // The count is one past the last index. The name still holds "Heading 2" from the call before,
    // so an empty result shows that the view clears it for an index out of range.
    view->GetStyleName(view->GetStyleCount(), name);
    EXPECT_TRUE(name.IsEmpty());
    body->SetSelection(2, 2);
    // The name comes as the box would give it, without the prefix and here in lower case, and must
    // still find "(M) Heading 2".
    view->ApplyStyleByName(u"heading 2");
    EXPECT_EQ(body->paragraphs[0].named, 1);
    EXPECT_EQ(body->paragraphs[0].style, h2);
    const int steps = Steps();
    view->ApplyStyleByName(u"No Such Style");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ViewFormat, ColourGalleryAndSelectorApplyTheirColours)
{
    Type(u"gallery");
    body->SetSelection(0, 7);
    CXTPCommandBars bars;
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(&bars, 38986);
    // The ids 100 and 101 differ from the indices 0 and 1, and the colour travels as the item's
    // data. The handler has to go from the selected index to that data.
    items->AddItem(u"blue", 100)->SetData(RGB(0, 0, 255));
    items->AddItem(u"green", 101)->SetData(RGB(0, 128, 0));
    CXTPControlGallery gallery;
    gallery.SetItems(items);
    // Nothing selected: result 0, nothing changes.
    gallery.SetSelectedItem(-1);
    NMXTPCONTROL nm{};
    nm.hdr.idFrom = 38986;
    nm.hdr.code = CBN_XTP_EXECUTE;
    nm.pControl = &gallery;
    // Starts at -1, so that the 0 expected below must have been written by the handler.
    LRESULT result = -1;
    AFX_NOTIFY notify{&result, &nm.hdr};
    view->OnCmdMsg(38986, int(MAKELONG(100, WM_NOTIFY)), &notify, nullptr);
    EXPECT_EQ(result, 0);
    gallery.SetSelectedItem(1);
    view->OnCmdMsg(38986, int(MAKELONG(100, WM_NOTIFY)), &notify, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(body->GetFontStyleAt(3).m_crColor, RGB(0, 128, 0));
    // A colour from the gallery is remembered in the same slot as one from the dialog, which is
    // how the popup further down comes to show it.
    EXPECT_EQ(CWOptions::Get().m_colorButtons[0], RGB(0, 128, 0));
    // The gallery checks the remembered colour's item; the popup shows it.
    qvtool::ControlCmdUI ui;
    ui.m_nID = 38986;
    ui.m_pControl = &gallery;
    view->OnCmdMsg(38986, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    // The checked item is named by its id, not by its index, so it is compared with the id of item
    // 1.
    EXPECT_EQ(gallery.GetCheckedItem(), gallery.GetItem(1)->GetID());
    CXTPControlPopupColor popup;
    ui.m_nID = 38702;
    ui.m_pControl = &popup;
    view->OnCmdMsg(38702, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(popup.GetColor(), RGB(0, 128, 0));
    // The selector's colour goes on the text, and it shows the selection's colour.
    CXTPControlColorSelector selector;
    selector.SetColor(RGB(200, 0, 0));
    // notify points at the header inside nm, so changing nm is enough to send the same
    // notification for another control.
    nm.pControl = &selector;
    nm.hdr.idFrom = 39026;
    view->OnCmdMsg(39026, int(MAKELONG(100, WM_NOTIFY)), &notify, nullptr);
    EXPECT_EQ(body->GetFontStyleAt(3).m_crColor, RGB(200, 0, 0));
    // The colour is wiped before the update, so the red read back must come from the selected
    // text.
    selector.SetColor(0);
    ui.m_nID = 39026;
    ui.m_pControl = &selector;
    view->OnCmdMsg(39026, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(selector.GetColor(), RGB(200, 0, 0));
}

TEST_F(ViewFormat, AddToDictionaryTakesTheWordAtTheCaret)
{
    CSpeller* speller = app->GetSpeller();
    if (!speller)
        GTEST_SKIP() << "no speller";
    SpellItem item;
    item.text = u"qvzzwrd";
    // Kind 1 is the answer for an unknown word. Any other answer means that no dictionary could
    // judge it, or that it is known already, and adding it would prove nothing.
    if (speller->spellWord(item).kind != 1)
        GTEST_SKIP() << "no dictionary for the primary language";
    Type(u"a qvzzwrd here");
    body->SetSelection(4, 4);
    Command(38661);
    // The same lookup now gives 0, a known word. The text itself must stay as typed.
    EXPECT_EQ(speller->spellWord(item).kind, 0);
    EXPECT_EQ(Text(), u"a qvzzwrd here");
    // Between two blanks there is no word to add.
    body->SetSelection(14, 14);
    // The two blanks land at 14 and 15, so the caret at 15 has a blank on each side and touches no
    // word.
    Type(u"  ");
    body->SetSelection(15, 15);
    EXPECT_FALSE(view->AddWordAtCaretToDictionary());
}

TEST_F(ViewFormat, ThesaurusReplacesTheWordAndPutsTheCaretBack)
{
    CWOptions& options = CWOptions::Get();
    const SHORT language = options.m_nSpellLanguage;
    options.m_nSpellLanguage = 1;
    // Puts the language back on every way out of the test, including the skip just below; the
    // options are shared by the whole process.
    struct Restore {
        CWOptions& o;
        SHORT l;
        ~Restore() { o.m_nSpellLanguage = l; }
    } restore{options, language};
    if (Enabled(38612) != 1)
        GTEST_SKIP() << "no thesaurus for the language";
    Type(u"I am happy today");
    // The caret in the word's last letter: after "glad" it lies past the new word.
    body->SetSelection(9, 9);
    body->SetCaret(9);
    const int steps = Steps();
    HeadlessScriptSetForTesting({{u"Thesaurus", IDOK, {{1, u"glad"}}}});
    Command(38612);
    EXPECT_EQ(Text(), u"I am glad today");
    // "happy" covers 5 to 9 and "glad" only 5 to 8, so position 9 is now directly behind the new
    // word. The caret keeps its number and nothing stays selected.
    EXPECT_EQ(body->caretPos, 9);
    EXPECT_EQ(body->selStart, body->selEnd);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"I am happy today");

    // Cancel changes nothing; between two blanks no word is looked up.
    HeadlessScriptSetForTesting({{u"Thesaurus", IDCANCEL, {}}});
    body->SetSelection(6, 6);
    body->SetCaret(6);
    Command(38612);
    EXPECT_EQ(Text(), u"I am happy today");
    EXPECT_EQ(body->caretPos, 6);
    body->SetSelection(16, 16);
    body->SetCaret(16);
    Type(u"  ");
    // Empties the log, so that the loop below sees only what the last command wrote and not the
    // dialogs opened earlier.
    HeadlessLogTakeForTesting();
    body->SetSelection(17, 17);
    body->SetCaret(17);
    Command(38612);
    EXPECT_EQ(body->selStart, 17);
    EXPECT_EQ(body->selEnd, 17);
    // No line may name the dialog: without a word it must not open at all, and the selection stays
    // where it was.
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        EXPECT_EQ(line.find(u"Thesaurus"), std::u16string::npos);
}

TEST_F(ViewFormat, GrammarIsOfferedForItsLanguagesOnly)
{
    CWOptions& options = CWOptions::Get();
    const SHORT language = options.m_nSpellLanguage;
    // Language numbers with the expected state; -1 stands for no language.
    const struct Case {
        SHORT language;
        int enabled;
    } cases[] = {{1, 1}, {2, 1}, {3, 0}, {6, 1}, {7, 1}, {10, 1}, {12, 0}, {-1, 0}};
    for (const Case& c : cases) {
        options.m_nSpellLanguage = c.language;
        EXPECT_EQ(Enabled(38658), c.enabled) << c.language;
    }
    options.m_nSpellLanguage = 1;
    Type(u"One sentence. And another!");
    // The text has nothing to correct, so the check has to run to its end and leave it as it was.
    Command(38658);
    EXPECT_EQ(Text(), u"One sentence. And another!");
    // Restored by hand, which is enough since the test has no ASSERT that could leave it early.
    options.m_nSpellLanguage = language;
}

TEST_F(ViewFormat, HyphenationMarksTheWordsOfTheSelectionOrAtTheCaret)
{
    CWOptions& options = CWOptions::Get();
    const SHORT language = options.m_nSpellLanguage;
    struct Restore {
        CWOptions& o;
        SHORT l;
        ~Restore() { o.m_nSpellLanguage = l; }
    } restore{options, language};
    // Offered only while no spelling language is set.
    for (const auto& [lang, enabled] : {std::pair<SHORT, int>{-1, 1}, {1, 0}, {3, 0}}) {
        options.m_nSpellLanguage = lang;
        EXPECT_EQ(Enabled(38653), enabled) << lang;
    }
    // The hyphenation patterns come from the system's dictionary file, so the rest is skipped on a
    // machine without it.
    if (access("/usr/share/hyphen/hyph_en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hyphen-en-us is not installed";
    options.m_nSpellLanguage = 1;
    Type(u"a hyphenation example");
    // Draws one sign per character, "h" where bit 2 of the hyphen flags is set. The bit sits on
    // the last letter before a possible break: in hy-phen-ation, which starts at 2, that is the
    // "y" at 3 and the "n" at 7.
    auto points = [&] {
        std::string out;
        for (int i = 0; i < body->GetTextLength() - 3; ++i)
            out += (body->hyphenFlags[i] & 2) ? 'h' : '-';
        return out;
    };
    // A selection inside the first long word takes that word whole, and no other.
    body->SetSelection(4, 6);
    Command(38653);
    EXPECT_EQ(points(), "---h---h-------------");
    // Without a selection, the word at the caret: ex-am-ple.
    body->SetSelection(16, 16);
    body->SetCaret(16);
    Command(38653);
    // The marks of the first word are still there, so hyphenating one word does not clear those of
    // another. "example" starts at 14 and gets its marks at 15 and 17.
    EXPECT_EQ(points(), "---h---h-------h-h---");
    EXPECT_EQ(Text(), u"a hyphenation example");
}

TEST_F(ViewFormat, LengthBoxesShowTheOptionsUnitAndTakeAnyUnit)
{
    CWOptions& options = CWOptions::Get();
    const INT units = options.m_nUnits;
    options.m_nUnits = 2; // cm
    Type(u"one\rtwo");
    body->SetSelection(0, 0);
    CXTPControlEdit edit;
    qvtool::ControlCmdUI ui;
    ui.m_nID = 38821;
    ui.m_pControl = &edit;
    // Runs the update handler for the given box and returns the text it wrote. One edit control
    // serves for all the boxes, as the id alone tells the view which length is meant.
    auto show = [&](UINT id) {
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return std::u16string(edit.GetEditText().View());
    };
    auto type = [&](UINT id, const char16_t* text) {
        edit.SetEditText(CString(text));
        Execute(id, edit);
    };
    // Imitates a click on the box's arrows. The direction is given twice, in the code and in the
    // sign of iDelta, and the two have to agree.
    auto spin = [&](UINT id, int delta) {
        NMXTPUPDOWN nm{};
        nm.hdr.hwndFrom = view->m_hWnd;
        nm.hdr.idFrom = id;
        nm.hdr.code = delta > 0 ? XTP_FN_SPINUP : XTP_FN_SPINDOWN;
        nm.pControl = &edit;
        nm.iDelta = delta;
        view->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
        TestPumpMessages();
    };
    auto left = [&] { return body->GetParaFormatAt(0).m_nLeftIndent.value; };

    const int steps = Steps();
    type(38821, u"0.5 in");
    // Half an inch is 12.7 mm, stored as 127; the box shows the same length in the options' unit
    // as 1.27 cm.
    EXPECT_EQ(left(), 127);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(show(38821), u"1.27 cm");
    spin(38821, 1);
    // One step up adds a hundredth of a centimetre, which is one stored tenth of a millimetre.
    EXPECT_EQ(left(), 128);
    // Without a unit the options' unit counts.
    type(38821, u"2");
    EXPECT_EQ(left(), 200);
    // Refused: an unknown unit, a negative length, an indent past its limit.
    for (const char16_t* refused : {u"3 furlongs", u"-1 cm", u"20 cm"}) {
        type(38821, refused);
        EXPECT_EQ(left(), 200) << std::string(refused, refused + 3).c_str();
    }
    // The space after takes at most the page's text height.
    type(38824, u"12 pt");
    // 12 pt is 42.3 tenths of a millimetre, stored as 42. The 40 cm tried next are refused, so the
    // value stays.
    EXPECT_EQ(body->GetParaFormatAt(0).m_nSpaceAfter.value, 42);
    type(38824, u"40 cm");
    EXPECT_EQ(body->GetParaFormatAt(0).m_nSpaceAfter.value, 42);
    // Over both paragraphs, different indents before: both take the typed one.
    body->SetSelection(0, body->GetTextLength() - 3);
    type(38822, u"15 mm");
    EXPECT_EQ(body->GetParaFormatAt(0).m_nRightIndent.value, 150);
    EXPECT_EQ(body->GetParaFormatAt(body->ParagraphStart(1)).m_nRightIndent.value, 150);
    // Reached on every run, as the test uses only EXPECT checks, so later tests find the unit they
    // expect.
    options.m_nUnits = units;
}

// The left indent box moves the whole paragraph, as a word processor's Indent Left does: the
// first line keeps its offset from the left indent (it stood where it was, so a first-line
// indent became a hanging one). One undo step puts both back; a hanging first line stops at
// the margin.
TEST_F(ViewFormat, LeftIndentBoxMovesTheFirstLineAlong)
{
    Type(u"indented first line\rhanging first line");
    const int second = body->ParagraphStart(1);
    body->SetParaLeftIndent(0, 0, 50);
    body->SetParaFirstLineIndent(0, 0, 150);
    body->SetParaLeftIndent(second, second, 100);
    body->SetParaFirstLineIndent(second, second, 0);
    CXTPControlEdit edit;
    auto type = [&](const char16_t* text) {
        edit.SetEditText(CString(text));
        Execute(38821, edit);
    };
    auto indents = [&](int at) {
        const GParaStyle& f = body->GetParaFormatAt(at);
        return std::to_string(f.m_nLeftIndent.value) + " " + std::to_string(f.m_nFirstIndent.value);
    };
    struct Case {
        int at;
        const char16_t* typed;
        const char* after;
    };
    // Each case starts where the one before ended in that paragraph. At 10 mm the first gets 100
    // and 100 + 100 = 200. The second goes to 150 and 150 - 100 = 50, and at 4 mm to 40 and 40 -
    // 100 = -60, which stops at 0.
    for (const Case& c : {Case{0, u"10 mm", "100 200"}, Case{0, u"0 mm", "0 100"}, Case{second, u"15 mm", "150 50"},
                          Case{second, u"4 mm", "40 0"}}) {
        body->SetSelection(c.at, c.at);
        body->SetCaret(c.at);
        const std::string before = indents(c.at);
        const int steps = Steps();
        type(c.typed);
        EXPECT_EQ(indents(c.at), c.after) << std::string(c.typed, c.typed + 2);
        EXPECT_EQ(Steps(), steps + 1);
        Command(CmdUndo);
        EXPECT_EQ(indents(c.at), before);
        // Typed once more after the undo, since the next case and the last check build on this
        // value.
        type(c.typed);
    }
    // Over both paragraphs, each keeps its own offset.
    body->SetSelection(0, body->GetTextLength() - 3);
    type(u"20 mm");
    EXPECT_EQ(indents(0), "200 300");
    // The stop at the margin shortened the second paragraph's offset from 100 to 40, so its first
    // line now lands at 200 - 40 = 160, while the first paragraph keeps its 100 and lands at 300.
    EXPECT_EQ(indents(second), "200 160");
}

TEST_F(ViewFormat, AClickOnAContentsEntryGoesToItsHeading)
{
    Type(u"Intro\rChapter\rtext\r");
    body->SetSelection(body->ParagraphStart(1), body->ParagraphStart(1));
    Command(38705); // Heading 1 on "Chapter"
    body->SetSelection(body->GetTextLength() - 3, body->GetTextLength() - 3);
    Command(38908);
    GFieldTOCEntry* entry = nullptr;
    // The loop ends at the first entry found; "Chapter" is the only heading, so that entry belongs
    // to it.
    for (int i = 0; i < body->fields.GetCount() && !entry; ++i)
        entry = dynamic_cast<GFieldTOCEntry*>(body->fields[i]);
    ASSERT_NE(entry, nullptr);
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();
    UserTestClockEnableForTesting(TRUE);
    int x = 0, y = 0;
    SIZE size{};
    // The caret rectangle is in document coordinates and has to be converted before it can serve
    // as a mouse position.
    view->GetCaretRect(body, entry->m_nPos, x, y, &size);
    view->DocToDevice(x, y);
    // Three pixels to the right and half the caret's height down, so the click falls on the
    // entry's line and not on its edge.
    const int px = x + 3, py = y + view->ToDevice(size.cy, FALSE) / 2;
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, px, py);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, px, py);
    TestPumpMessages();
    // The test clock moves only when told to, so anything that waits for time after the click
    // needs this step and a pump before the caret is checked.
    UserTestClockAdvanceForTesting(2000);
    TestPumpMessages();
    UserTestClockEnableForTesting(FALSE);
    EXPECT_EQ(body->caretPos, entry->m_nTarget);
    // Paragraphs count from 0, so 1 is "Chapter", behind "Intro".
    EXPECT_EQ(body->FindParagraphAt(body->caretPos), 1);
}

TEST_F(ViewFormat, SpellingOptionsOpenOnTheSpellingPage)
{
    CWOptions& options = CWOptions::Get();
    // The scripts enter the opposite of this value, so a change can be seen whichever way the
    // option was set at the start.
    const INT suggest = options.m_bAlwaysSuggest;
    // Cancel keeps the options; OK takes the page's choice (a control only that page has).
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {{55354, suggest ? u"0" : u"1"}}}});
    Command(43200);
    EXPECT_EQ(options.m_bAlwaysSuggest, suggest);
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55354, suggest ? u"0" : u"1"}}}});
    Command(43200);
    EXPECT_EQ(options.m_bAlwaysSuggest, suggest ? 0 : 1);
    options.m_bAlwaysSuggest = suggest;
}

// ---- format painter ----

namespace {

constexpr UINT CmdFormatPainter = 38872;

// Adds real mouse presses to ViewFormat. The test clock runs only while a test is active, and each
// press moves it on.
class ViewPainter : public ViewFormat {
protected:
    void SetUp() override
    {
        ViewFormat::SetUp();
        // Presses far apart on the test clock: never a double click.
        UserTestClockEnableForTesting(TRUE);
    }
    // The clock is switched back before the base class shuts the application down, so closing does
    // not run on a clock that stands still.
    void TearDown() override
    {
        UserTestClockEnableForTesting(FALSE);
        ViewFormat::TearDown();
    }
    // Turns a text position into a window point one pixel inside the character and halfway down
    // the caret's height, so that a press there hits that character.
    POINT PointOf(int pos)
    {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(body, pos, x, y, &size);
        view->DocToDevice(x, y);
        return POINT{x + 1, y + view->ToDevice(size.cy, FALSE) / 2};
    }
    // Both points are worked out before the press, so a change that the press makes to the layout
    // cannot shift the target. Moving the clock on by 1000 afterwards keeps the next press from
    // counting as a double click.
    void Drag(int from, int to)
    {
        const POINT a = PointOf(from), b = PointOf(to);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, a.x, a.y);
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, b.x, b.y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, b.x, b.y);
        TestPumpMessages();
        UserTestClockAdvanceForTesting(1000);
        TestPumpMessages();
    }
    // A drag from a point to itself, so it also sends a mouse move, but over no distance.
    void Click(int pos) { Drag(pos, pos); }
    // Each character as B (bold) or - (not).
    std::string BoldMap() const
    {
        std::string out;
        for (int i = 0; i < body->GetTextLength() - 3; ++i)
            out += (body->GetFontStyleAt(i).m_wEffects & GFontStyle::Bold) ? 'B' : '-';
        return out;
    }
    int Steps() const { return doc->undoStack->GetUndoCount(); }
};

} // namespace

TEST_F(ViewPainter, AClickPaintsTheWordUnderItOnceAsOneStep)
{
    Type(u"alpha beta gamma");
    body->SetSelection(0, 5);
    Command(CmdBold);
    ASSERT_EQ(BoldMap(), "BBBBB-----------");
    body->SetSelection(2, 2);
    // The painter takes its format from the place of the caret when the command comes, here inside
    // the bold "alpha".
    body->SetCaret(2);
    Command(CmdFormatPainter);
    EXPECT_EQ(Checked(CmdFormatPainter), 1);
    const int steps = Steps();
    // Inside "gamma".
    Click(13);
    // The click at 13 falls inside "gamma", which runs from 11 to 15, and paints all of it.
    EXPECT_EQ(BoldMap(), "BBBBB------BBBBB");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Checked(CmdFormatPainter), 0);
    // The painter is off: a click only places the caret.
    Click(8);
    EXPECT_EQ(BoldMap(), "BBBBB------BBBBB");
    // The plain click recorded nothing, so this undo takes back the painted word and leaves the
    // bold of "alpha".
    Command(CmdUndo);
    EXPECT_EQ(BoldMap(), "BBBBB-----------");
}

// The painter's cursor shows as soon as the command turns it on, before the mouse moves.
TEST_F(ViewPainter, ThePaintersCursorShowsAtTheCommand)
{
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    Command(CmdFormatPainter);
    EXPECT_NE(::GetCursor(), arrow);
    EXPECT_NE(::GetCursor(), nullptr);
    // The command is a toggle, so the second call switches the painter off and ends the test in
    // the normal state.
    Command(CmdFormatPainter);
}

TEST_F(ViewPainter, WithCtrlItStaysOnForSeveralWordsAndADragPaintsTheSelection)
{
    Type(u"alpha beta gamma delta");
    body->SetSelection(0, 5);
    Command(CmdBold);
    body->SetSelection(1, 1);
    body->SetCaret(1);
    // Ctrl has to be down at the moment of the command; that is what keeps the painter on after
    // the first word. It is released before the clicks, so these are ordinary presses.
    TestInputKey(VK_CONTROL, TRUE);
    TestPumpMessages();
    Command(CmdFormatPainter);
    TestInputKey(VK_CONTROL, FALSE);
    EXPECT_EQ(Checked(CmdFormatPainter), 1);
    // Behind the last letter of "beta"; the caret there does not become the new source.
    Click(10);
    EXPECT_EQ(BoldMap(), "BBBBB-BBBB------------");
    // A drag paints just the characters it covers, 12 and 13, and not the whole of "gamma" as a
    // click would.
    Drag(12, 14);
    EXPECT_EQ(BoldMap(), "BBBBB-BBBB--BB--------");
    EXPECT_EQ(Checked(CmdFormatPainter), 1);
    // The command again ends it.
    Command(CmdFormatPainter);
    EXPECT_EQ(Checked(CmdFormatPainter), 0);
    Click(19);
    EXPECT_EQ(BoldMap(), "BBBBB-BBBB--BB--------");
}

namespace {

// A state that takes every press it sees and counts the messages of each kind.
class TakingState : public CWToolState {
public:
    // A result other than 0 tells the view that the press is taken. The count is raised before it
    // is returned, so it is never 0.
    int OnLButtonDown(CWTool&, UINT, int, int) override { return ++downs; }
    int OnRButtonDblClk(CWTool&, UINT, int, int) override { return ++rightDoubles; }
    void Exit(CWTool&) override { ++exits; }
    int downs = 0, rightDoubles = 0, exits = 0;
};

} // namespace

TEST_F(ViewPainter, TheToolSeesThePressFirstAndATakenPressNeverReachesTheText)
{
    Type(u"alpha beta");
    body->SetCaret(2);
    CWTool* tool = view->GetTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->GetState().IsFormatPainter());
    // The tool refers to this object rather than to a copy, as the counts read below show. It
    // lives on the stack, so the tool has to leave it before the test ends, which the painter
    // command does.
    TakingState taking;
    tool->SetState(taking);
    Click(8);
    EXPECT_EQ(taking.downs, 1);
    EXPECT_EQ(body->caretPos, 2) << "the view did not place the caret";
    const POINT at = PointOf(8);
    // Sent without a press before it, so only the handler for right double clicks can have counted
    // it.
    TestInputMouseAt(view->m_hWnd, WM_RBUTTONDBLCLK, at.x, at.y);
    TestPumpMessages();
    EXPECT_EQ(taking.rightDoubles, 1);
    // The painter command leaves the current state for the painter, and back.
    Command(CmdFormatPainter);
    EXPECT_EQ(taking.exits, 1);
    EXPECT_TRUE(tool->GetState().IsFormatPainter());
    Command(CmdFormatPainter);
    EXPECT_FALSE(tool->GetState().IsFormatPainter());
    Click(8);
    // With the default state back, the same click that was swallowed before now reaches the text
    // and moves the caret.
    EXPECT_EQ(body->caretPos, 8);
}
