/*
 * Drives the text services through the windowless interface and compares text, formats, selection,
 * undo state and notifications with exact values. Apart from the tests of creation and loading, a
 * test puts a TestHost on the stack and a Services over it, then works by TxSendMessage,
 * ITextServices calls or the document object. The host has to be declared first, so that it is
 * destroyed after the services that point at it. Expected offsets count UTF-16 units, with a
 * paragraph mark as one unit and the final mark included in the story. Reading a format back goes
 * through the selection, so a helper such as CharFormatOf moves the caret between steps.
 */
#include "platform/richedit/tests/TestHost.h"

#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Covers the refusals first and then one good creation, whose object must leave no reference
// behind on either side.
TEST(TextServices, CreationChecksItsArguments)
{
    TestHost host;
    // A value that is not null shows that the failing call itself clears the out pointer.
    IUnknown* unk = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CreateTextServices(nullptr, nullptr, &unk), E_INVALIDARG);
    EXPECT_EQ(unk, nullptr);
    // A non-null outer object asks for aggregation. The host is valid here, so the outer pointer
    // is the only reason to refuse.
    EXPECT_EQ(CreateTextServices(reinterpret_cast<IUnknown*>(&host), &host, &unk), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CreateTextServices(nullptr, &host, &unk), S_OK);
    // The services are not a text host themselves, and the failed query must not add a reference,
    // or the Release below would not reach 0.
    ITextHost* notHost = nullptr;
    EXPECT_EQ(unk->QueryInterface(IID_ITextHost, reinterpret_cast<void**>(&notHost)), E_NOINTERFACE);
    EXPECT_EQ(unk->Release(), 0u);
    // TestHost starts its count at 1, so 1 after creation and release means that nothing was
    // added, or that it was given back.
    EXPECT_EQ(host.refs, 1u) << "the services hold the host without a reference";
}

TEST(TextServices, LoadedByNameIsTheLinkedLibrary)
{
    // The mixed-case name checks that the lookup by module name ignores case.
    HMODULE m = LoadLibraryW(u"riched20.DLL");
    ASSERT_NE(m, nullptr);
    auto create = reinterpret_cast<PCreateTextServices>(GetProcAddress(m, "CreateTextServices"));
    // Equal addresses mean that code loading the library at run time and code linked to it share
    // one implementation, not two copies with separate state.
    EXPECT_EQ(create, &CreateTextServices);
    FreeLibrary(m);
}

TEST(TextServices, TextAlwaysEndsWithTheFinalParagraphMark)
{
    TestHost host;
    Services s(host);
    EXPECT_EQ(s.Text(), u"\r");
    // CR LF and a lone LF both become a single CR in the story, so 15 units go in and 13 are
    // stored, plus the final mark.
    ASSERT_EQ(s.ts->TxSetText(u"one\r\ntwo\nthree"), S_OK);
    EXPECT_EQ(s.Text(), u"one\rtwo\rthree\r");
    // A null text changes nothing.
    EXPECT_EQ(s.ts->TxSetText(nullptr), S_OK);
    EXPECT_EQ(s.Text(), u"one\rtwo\rthree\r");
    WCHAR buf[64];
    // WM_GETTEXT goes the other way: each inner mark comes out as CR LF and the final mark is left
    // out, giving 3 + 2 + 3 + 2 + 5 = 15 without the terminator.
    EXPECT_EQ(s.Send(WM_GETTEXT, 64, LPARAM(buf)), 15);
    EXPECT_EQ(std::u16string(buf), u"one\r\ntwo\r\nthree");
    EXPECT_EQ(s.Send(WM_GETTEXTLENGTH), 15);
    WCHAR small[5];
    // A buffer of 5 holds 4 units and the terminator. The cut falls between the CR and the LF of
    // the first break, so the text ends in a bare CR.
    EXPECT_EQ(s.Send(WM_GETTEXT, 5, LPARAM(small)), 4);
    EXPECT_EQ(std::u16string(small), u"one\r");
    // An empty string does replace the text, unlike the null pointer above, and leaves just the
    // final mark.
    s.ts->TxSetText(u"");
    EXPECT_EQ(s.Text(), u"\r");
}

// A text that ends with a paragraph mark keeps its empty last paragraph, however the whole text
// is set: the final mark comes after the text's own marks (read-outs that drop the final mark
// lost the last one, and an editor saved one paragraph fewer).
TEST(TextServices, ATextEndingWithAMarkKeepsItsEmptyLastParagraph)
{
    TestHost host;
    Services s(host);
    // Pairs a label for failure messages with one way to replace the whole text. The lambdas hold
    // s by reference, so the table must not outlive it.
    struct Case {
        const char* how;
        std::function<void(const char16_t*)> set;
    };
    const Case cases[] = {
        {"TxSetText", [&](const char16_t* t) { s.ts->TxSetText(t); }},
        {"WM_SETTEXT", [&](const char16_t* t) { s.Send(WM_SETTEXT, 0, LPARAM(t)); }},
        {"EM_SETTEXTEX", [&](const char16_t* t) {
             SETTEXTEX st{ST_DEFAULT, 1200};
             s.Send(EM_SETTEXTEX, WPARAM(&st), LPARAM(t));
         }},
        {"EM_SETTEXTEX keeping undo", [&](const char16_t* t) {
             SETTEXTEX st{ST_KEEPUNDO, 1200};
             s.Send(EM_SETTEXTEX, WPARAM(&st), LPARAM(t));
         }},
    };
    // All routes run on the same services, so each set must also clear what the one before it
    // left.
    for (const Case& c : cases) {
        c.set(u"one\r");
        EXPECT_EQ(s.Text(), u"one\r\r") << c.how;
        // The pair CR LF is one mark, and the final mark makes two. Taking CR and LF as separate
        // marks would give three.
        c.set(u"\r\n");
        EXPECT_EQ(s.Text(), u"\r\r") << c.how;
        // Text without a mark of its own gets the final mark alone, so the extra mark of the
        // earlier steps comes from the text and is not added blindly.
        c.set(u"one");
        EXPECT_EQ(s.Text(), u"one\r") << c.how;
    }
}

TEST(TextServices, SelectionAndReplacement)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"hello world");
    // An end of -1 means the end of the story: 11 characters and the final mark give 12.
    s.Select(0, -1);
    EXPECT_EQ(s.Selection().cpMin, 0);
    EXPECT_EQ(s.Selection().cpMax, 12) << "select-all takes the final mark";
    s.Select(6, 11);
    // The new word is put in at 6 and is 5 units long, so the caret ends collapsed at 11.
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"there"));
    EXPECT_EQ(s.Text(), u"hello there\r");
    EXPECT_EQ(s.Selection().cpMin, 11);
    EXPECT_EQ(s.Selection().cpMax, 11);
    // The caret never stands after the final mark.
    s.Select(50, 50);
    EXPECT_EQ(s.Selection().cpMin, 11);
    DWORD a = 0, b = 0;
    s.Select(2, 4);
    // The message answers in two ways, packed in the result and through the two pointers, and both
    // must agree.
    EXPECT_EQ(s.Send(EM_GETSEL, WPARAM(&a), LPARAM(&b)), MAKELRESULT(2, 4));
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 4u);
    WCHAR sel[8];
    // The returned count leaves out the terminator that is also written, so the buffer needs one
    // unit more than the selection.
    EXPECT_EQ(s.Send(EM_GETSELTEXT, 0, LPARAM(sel)), 2);
    EXPECT_EQ(std::u16string(sel), u"ll");
}

// cbSize tells the services which record they were given. The text is split into three pairs of
// characters: 0 to 2 takes the small record, 2 to 4 the large one, and 4 to 6 stays unformatted to
// catch a refused record that is applied anyway.
TEST(TextServices, BothFormatRecordSizesApplyAndOthersAreRefused)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abcdef");

    CHARFORMATW small{};
    small.cbSize = sizeof small;
    small.dwMask = CFM_ITALIC | CFM_SIZE;
    small.dwEffects = CFE_ITALIC;
    small.yHeight = 280;
    s.Select(0, 2);
    EXPECT_EQ(s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&small)), TRUE);

    CHARFORMAT2W big{};
    big.cbSize = sizeof big;
    // The bold and underline effect bits are not in this mask. They are expected to follow from
    // the weight and the underline type.
    big.dwMask = CFM_WEIGHT | CFM_BACKCOLOR | CFM_UNDERLINETYPE;
    big.wWeight = FW_BOLD;
    big.crBackColor = RGB(1, 2, 3);
    big.bUnderlineType = CFU_UNDERLINEDOUBLE;
    s.Select(2, 4);
    EXPECT_EQ(s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&big)), TRUE);

    CHARFORMAT2W first = s.CharFormatOf(0, 2);
    EXPECT_TRUE(first.dwEffects & CFE_ITALIC);
    EXPECT_EQ(first.yHeight, 280);
    CHARFORMAT2W second = s.CharFormatOf(2, 4);
    EXPECT_TRUE(second.dwEffects & CFE_BOLD) << "a weight of 700 is bold";
    EXPECT_EQ(second.crBackColor, RGB(1, 2, 3));
    EXPECT_TRUE(second.dwEffects & CFE_UNDERLINE);
    EXPECT_EQ(second.bUnderlineType, CFU_UNDERLINEDOUBLE);

    // Read through the small record: its mask covers only its own fields.
    s.Select(2, 4);
    CHARFORMATW read{};
    read.cbSize = sizeof read;
    // The message returns the mask of what it filled in. This range also carries a weight and a
    // background colour, which the small record has no fields for, so their bits must be missing,
    // while bold still shows as an effect.
    DWORD mask = DWORD(s.Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&read)));
    EXPECT_EQ(mask & ~DWORD(CFM_ALL), 0u);
    EXPECT_TRUE(read.dwEffects & CFE_BOLD);

    // A record of any other size is refused and changes nothing.
    for (UINT size : {0u, 60u, 91u, 93u, 120u}) {
        // The copy is a valid record but for its size, so the size alone can cause the refusal. 91
        // and 93 miss the 92 bytes of CHARFORMATW by one on either side.
        CHARFORMAT2W odd = big;
        odd.cbSize = size;
        odd.dwMask = CFM_ITALIC;
        odd.dwEffects = CFE_ITALIC;
        s.Select(4, 6);
        // Starting from S_OK makes the error seen below the one this call returned.
        HRESULT hr = S_OK;
        EXPECT_EQ(s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&odd), &hr), 0) << size;
        EXPECT_EQ(hr, E_INVALIDARG) << size;
    }
    EXPECT_FALSE(s.CharFormatOf(4, 6).dwEffects & CFE_ITALIC);
    PARAFORMAT2 pf{};
    // One byte more than the 156 of PARAFORMAT, so the paragraph message must compare sizes
    // exactly too.
    pf.cbSize = 157;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    HRESULT hr = S_OK;
    EXPECT_EQ(s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf), &hr), 0);
    EXPECT_EQ(hr, E_INVALIDARG);
}

TEST(TextServices, SelectionFormatMaskNamesOnlyWhatIsCommon)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abcd");
    s.Bold(0, 2);
    // The range covers bold text (0 to 2) and plain text (2 to 4). The bold bit drops out of the
    // mask because the values differ, while size and face are the same throughout and stay in.
    CHARFORMAT2W mixed = s.CharFormatOf(0, 4);
    EXPECT_FALSE(mixed.dwMask & CFM_BOLD);
    EXPECT_TRUE(mixed.dwMask & CFM_SIZE);
    EXPECT_TRUE(mixed.dwMask & CFM_FACE);
    CHARFORMAT2W whole = s.CharFormatOf(0, 2);
    EXPECT_TRUE(whole.dwMask & CFM_BOLD);
    EXPECT_TRUE(whole.dwEffects & CFE_BOLD);
    EXPECT_EQ(std::u16string(whole.szFaceName), u"Arial");
    EXPECT_EQ(whole.yHeight, 200) << "the host's default format";
}

// Formatting an empty selection changes no text. The format is kept for the next insertion, which
// is why the replacement follows directly, with no call that moves the caret in between.
TEST(TextServices, FormatAtTheCaretIsWhatTypingTakes)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"ab");
    s.Select(2, 2);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_ITALIC;
    cf.dwEffects = CFE_ITALIC;
    s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"cd"));
    EXPECT_TRUE(s.CharFormatOf(2, 4).dwEffects & CFE_ITALIC);
    // The characters before the caret must not pick up the italic.
    EXPECT_FALSE(s.CharFormatOf(0, 2).dwEffects & CFE_ITALIC);
}

// The format set at the caret of an empty paragraph is its mark's too: what is typed there,
// then on after Enter, keeps it (the second paragraph of a text typed into an empty one took the
// host's default size).
TEST(TextServices, AFormatSetInAnEmptyParagraphReachesTheParagraphsTypedAfterIt)
{
    TestHost host;
    Services s(host);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE;
    // yHeight is in twips, 20 to a point, so this is 640 against the host's default of 200.
    cf.yHeight = 32 * 20;
    s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    // The CR arrives as a typed character and splits the paragraph. No selection is set
    // beforehand, so typing starts at the beginning of the empty story.
    for (WCHAR c : std::u16string_view(u"one\rtwo"))
        s.Send(WM_CHAR, c);
    EXPECT_EQ(s.Text(), u"one\rtwo\r");
    EXPECT_EQ(s.CharFormatOf(0, 3).yHeight, 32 * 20);
    // The mark typed after "one" is at 3, so "two" covers 4 to 7.
    EXPECT_EQ(s.CharFormatOf(4, 7).yHeight, 32 * 20);
}

// A paragraph's format belongs to the mark that ends it. In this text the marks are at 3, 7 and
// 13. The test sets a format from a caret, reads it back over one paragraph and over two, and then
// inserts and deletes marks to see which format stays.
TEST(TextServices, ParagraphFormatsFollowTheirParagraphs)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"one\rtwo\rthree");
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_SPACEAFTER | PFM_NUMBERING;
    pf.wAlignment = PFA_CENTER;
    pf.dxStartIndent = 360;
    pf.dySpaceAfter = 120;
    pf.wNumbering = PFN_BULLET;
    s.Select(5, 5); // inside "two"
    // A caret anywhere in the paragraph is enough. The whole paragraph takes the format, not just
    // the text from the caret on.
    EXPECT_EQ(s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf)), TRUE);
    PARAFORMAT2 two = s.ParaFormatOf(4, 8);
    EXPECT_EQ(two.wAlignment, PFA_CENTER);
    EXPECT_EQ(two.dxStartIndent, 360);
    EXPECT_EQ(two.dySpaceAfter, 120);
    EXPECT_EQ(two.wNumbering, PFN_BULLET);
    EXPECT_EQ(s.ParaFormatOf(0, 0).wAlignment, PFA_LEFT);
    PARAFORMAT2 span = s.ParaFormatOf(0, 8);
    // The first paragraph is left-aligned and the second centred, so the alignment is not common
    // to the range and its bit is cleared.
    EXPECT_FALSE(span.dwMask & PFM_ALIGNMENT);
    // A relative indent adds to the current one.
    PARAFORMAT rel{};
    // The shorter record is accepted as well, and the indent becomes 360 + 100 = 460.
    rel.cbSize = sizeof rel;
    rel.dwMask = PFM_OFFSETINDENT;
    rel.dxStartIndent = 100;
    s.Select(5, 5);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&rel));
    EXPECT_EQ(s.ParaFormatOf(5, 5).dxStartIndent, 460);
    // A new paragraph typed inside "two" keeps its format; joining two paragraphs takes the
    // format of the surviving mark.
    s.Select(6, 6);
    // The new mark splits "two" into "tw", ending at 6, and "o", starting at 7. Both halves must
    // be centred.
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"\r"));
    EXPECT_EQ(s.Text(), u"one\rtw\ro\rthree\r");
    EXPECT_EQ(s.ParaFormatOf(4, 4).wAlignment, PFA_CENTER);
    EXPECT_EQ(s.ParaFormatOf(7, 7).wAlignment, PFA_CENTER);
    // Deletes the mark of "one". The joined paragraph now ends with the mark of "tw", so the
    // left-aligned first paragraph becomes centred.
    s.Select(3, 4);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u""));
    EXPECT_EQ(s.Text(), u"onetw\ro\rthree\r");
    EXPECT_EQ(s.ParaFormatOf(0, 0).wAlignment, PFA_CENTER);
}

// The helper's set_char_format_runs: runs applied in order, later ones win where they overlap.
TEST(TextServices, OverlappingRunsLaterWins)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abcdefgh");
    struct RunSpec {
        LONG start, end;
        COLORREF color;
    };
    // The runs share 4 to 6, and blue is applied second, so red is left on 0 to 4 only.
    const RunSpec runs[] = {{0, 6, RGB(255, 0, 0)}, {4, 8, RGB(0, 0, 255)}};
    for (const RunSpec& r : runs) {
        s.Select(r.start, r.end);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = r.color;
        s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    }
    EXPECT_EQ(s.CharFormatOf(0, 4).crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(s.CharFormatOf(4, 8).crTextColor, RGB(0, 0, 255));
    // The colour bit stays set only if the overlap has one colour throughout.
    EXPECT_TRUE(s.CharFormatOf(4, 6).dwMask & CFM_COLOR);
}

// The event mask starts at 0, so the first text change goes unreported. The counts in the host
// only grow, so later checks compare totals and not single events.
TEST(TextServices, EventMaskGatesNotifications)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abc");
    EXPECT_EQ(host.Count(EN_CHANGE), 0u);
    // The result is the previous mask, here 0.
    EXPECT_EQ(s.Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE), 0);
    EXPECT_EQ(s.Send(EM_GETEVENTMASK), ENM_CHANGE | ENM_SELCHANGE);
    s.Select(1, 1);
    EXPECT_EQ(host.Count(EN_SELCHANGE), 1u);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"x"));
    EXPECT_EQ(host.Count(EN_CHANGE), 1u) << "one change, one notification";
    // Changing a format also counts as a change of the content. Bold moves the selection as well,
    // so the selection count is not looked at again after this.
    s.Bold(0, 2);
    EXPECT_EQ(host.Count(EN_CHANGE), 2u);
    s.Send(EM_SETEVENTMASK, 0, 0);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"y"));
    EXPECT_EQ(host.Count(EN_CHANGE), 2u);
}

// The insertion and the bold are two separate steps in the history, undone in reverse order.
// Reading formats moves the selection between the steps, and this must neither add a step nor
// throw one away.
TEST(TextServices, UndoRestoresTextAndFormats)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abc");
    EXPECT_EQ(s.Send(EM_CANUNDO), FALSE) << "setting the text clears the history";
    s.Select(3, 3);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"def"));
    s.Bold(0, 3);
    EXPECT_EQ(s.Text(), u"abcdef\r");
    EXPECT_EQ(s.Send(EM_UNDO), TRUE);
    EXPECT_FALSE(s.CharFormatOf(0, 3).dwEffects & CFE_BOLD);
    EXPECT_EQ(s.Text(), u"abcdef\r");
    EXPECT_EQ(s.Send(EM_UNDO), TRUE);
    EXPECT_EQ(s.Text(), u"abc\r");
    // The format check above left the selection at 0 to 3, so a start of 3 shows that the undo
    // itself put the caret back where the insertion began.
    EXPECT_EQ(s.Selection().cpMin, 3);
    EXPECT_EQ(s.Send(EM_UNDO), FALSE);
    EXPECT_EQ(s.Send(EM_REDO), TRUE);
    EXPECT_EQ(s.Text(), u"abcdef\r");
    LONG done = 0;
    // EM_REDO has already brought back the text, so one step is left. Asking for 5 does that one
    // and reports the shortfall as S_FALSE with the real count.
    EXPECT_EQ(s.doc->Redo(5, &done), S_FALSE);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s.CharFormatOf(0, 3).dwEffects & CFE_BOLD);
    // Here as many steps exist as are asked for, so the result is S_OK.
    EXPECT_EQ(s.doc->Undo(2, &done), S_OK);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(s.Text(), u"abc\r");
    // A limit of 0 stops recording.
    EXPECT_EQ(s.Send(EM_SETUNDOLIMIT, 0), 0);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"x"));
    EXPECT_EQ(s.Send(EM_CANUNDO), FALSE);
    // The message returns the limit now in force, as it did with 0 above.
    EXPECT_EQ(s.Send(EM_SETUNDOLIMIT, 100), 100);
}

TEST(TextServices, UndoOfParagraphChanges)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"one\rtwo");
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    s.Select(0, 0);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    // Removes "e", the mark and "tw", which leaves "on" and "o" in one paragraph. The
    // right-aligned mark is gone, so the left alignment of the final mark applies.
    s.Select(2, 6);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u""));
    EXPECT_EQ(s.Text(), u"ono\r");
    EXPECT_EQ(s.ParaFormatOf(0, 0).wAlignment, PFA_LEFT);
    // One undo takes back the deletion only. The mark returns with its right alignment, and the
    // earlier alignment step stays done.
    s.Send(EM_UNDO);
    EXPECT_EQ(s.Text(), u"one\rtwo\r");
    EXPECT_EQ(s.ParaFormatOf(0, 0).wAlignment, PFA_RIGHT);
    EXPECT_EQ(s.ParaFormatOf(4, 4).wAlignment, PFA_LEFT);
}

// The object model's saved state and the modify flag of the messages are one state seen from
// opposite sides, so a change through either must show in the other.
TEST(TextServices, SavedClearsAndSets)
{
    TestHost host;
    Services s(host);
    LONG saved = 0;
    s.doc->GetSaved(&saved);
    EXPECT_EQ(saved, tomTrue);
    // Setting the text from outside also marks the document as changed, although it leaves nothing
    // to undo.
    s.ts->TxSetText(u"text");
    s.doc->GetSaved(&saved);
    EXPECT_EQ(saved, tomFalse);
    EXPECT_EQ(s.Send(EM_GETMODIFY), TRUE);
    s.doc->SetSaved(tomTrue);
    s.doc->GetSaved(&saved);
    EXPECT_EQ(saved, tomTrue);
    EXPECT_EQ(s.Send(EM_GETMODIFY), FALSE);
    s.Bold(0, 2);
    s.doc->GetSaved(&saved);
    EXPECT_EQ(saved, tomFalse) << "a format change is a change";
    s.Send(EM_SETMODIFY, FALSE);
    s.doc->GetSaved(&saved);
    EXPECT_EQ(saved, tomTrue);
}

TEST(TextServices, PropertyBitsAreWhatTheHostReports)
{
    TestHost host;
    // This must be set before the services are built, because the constructor announces the bits.
    // The announced value has 0xA0 set and the host's answer does not, so the options below show
    // that the services ask the host and do not trust the announcement.
    host.propertyBits = 0x443;
    Services s(host); // announces 0x4E3 as the helper does, the host answers 0x443
    LRESULT options = s.Send(EM_GETOPTIONS);
    EXPECT_TRUE(options & ECO_NOHIDESEL) << "hide selection is off in the host's answer";
    EXPECT_FALSE(options & ECO_AUTOWORDSELECTION);
    // The host's state is changed first and announced second. In the other order the services
    // could still read the old bits.
    host.propertyBits = 0x4443;
    EXPECT_EQ(s.ts->OnTxPropertyBitsChange(0x44E3, 0x4443), S_OK);
    EXPECT_TRUE(s.Send(EM_GETOPTIONS) & ECO_SAVESEL);
    // Read-only from the host stops editing through the object model.
    host.propertyBits = 0x447;
    s.ts->OnTxPropertyBitsChange(TXTBIT_READONLY, TXTBIT_READONLY);
    ITextRange* r = nullptr;
    ASSERT_EQ(s.doc->Range(0, 0, &r), S_OK);
    BSTR b = SysAllocString(u"x");
    // The text argument is valid, so the refusal can come only from the read-only state.
    EXPECT_EQ(r->SetText(b), E_ACCESSDENIED);
    SysFreeString(b);
    r->Release();
}

TEST(TextServices, DefaultFormatChangeReachesTextInTheDefault)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abcd");
    s.Bold(0, 2);
    // The format is changed in the host's own record, and the call below tells the services to
    // fetch it again. The size doubles from 200 to 400.
    host.charFormat.yHeight = 400;
    s.ts->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    EXPECT_EQ(s.CharFormatOf(2, 4).yHeight, 400);
    // Only bold was set on these characters, yet their size no longer follows the default.
    EXPECT_EQ(s.CharFormatOf(0, 2).yHeight, 200) << "formatted text keeps its own size";
    CHARFORMAT2W def{};
    def.cbSize = sizeof def;
    s.Send(EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&def));
    EXPECT_EQ(def.yHeight, 400);
    // The test host starts with an empty paragraph mask, so the bit is needed for the alignment to
    // count.
    host.paraFormat.dwMask = PFM_ALIGNMENT;
    host.paraFormat.wAlignment = PFA_CENTER;
    s.ts->OnTxPropertyBitsChange(TXTBIT_PARAFORMATCHANGE, TXTBIT_PARAFORMATCHANGE);
    EXPECT_EQ(s.ParaFormatOf(0, 0).wAlignment, PFA_CENTER);
}

TEST(TextServices, MaximumLengthCutsInsertions)
{
    TestHost host;
    // The limit has to be in place before the insertion. Of 8 characters 5 go in, the final mark
    // is not counted, and the host is told once.
    host.maxLength = 5;
    Services s(host);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"abcdefgh"));
    EXPECT_EQ(s.Text(), u"abcde\r");
    EXPECT_EQ(host.Count(EN_MAXTEXT), 1u);
}

TEST(TextServices, FindTextAndWordBreaks)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"Find the word here.\rAnd here");
    // An end of -1 searches to the end of the story. The first "here" covers 14 to 18, and the
    // match is reported in chrgText as well as by the returned start.
    FINDTEXTEXW ft{{0, -1}, u"here", {}};
    EXPECT_EQ(s.Send(EM_FINDTEXTEX, FR_DOWN, LPARAM(&ft)), 14);
    EXPECT_EQ(ft.chrgText.cpMax, 18);
    // Without FR_DOWN the search runs backwards, so the range goes from 28 down to 0 and the later
    // "here" at 24 is found first. Case is ignored until FR_MATCHCASE is given.
    FINDTEXTW back{{28, 0}, u"HERE"};
    EXPECT_EQ(s.Send(EM_FINDTEXT, 0, LPARAM(&back)), 24);
    EXPECT_EQ(s.Send(EM_FINDTEXT, FR_MATCHCASE, LPARAM(&back)), -1);
    FINDTEXTW mark{{0, -1}, u"\r"};
    EXPECT_EQ(s.Send(EM_FINDTEXT, FR_DOWN, LPARAM(&mark)), 19);
    FINDTEXTW part{{0, -1}, u"her"};
    // "her" occurs only inside "here", so the whole-word search finds nothing.
    EXPECT_EQ(s.Send(EM_FINDTEXT, FR_DOWN | FR_WHOLEWORD, LPARAM(&part)), -1);

    // A step to the right takes the spaces after the word with it, so 0 and 2 both lead to 5.
    // Punctuation is a unit of its own: from 14 the move stops before the full stop at 18, and
    // from 18 it stops before the mark at 19.
    const struct {
        WPARAM code;
        LONG at;
        LONG expected;
    } breaks[] = {
        {WB_MOVEWORDRIGHT, 0, 5}, {WB_MOVEWORDRIGHT, 2, 5},  {WB_MOVEWORDLEFT, 7, 5},
        {WB_MOVEWORDLEFT, 5, 0},  {WB_MOVEWORDRIGHT, 14, 18}, {WB_MOVEWORDRIGHT, 18, 19},
    };
    for (auto& b : breaks)
        EXPECT_EQ(s.Send(EM_FINDWORDBREAK, b.code, b.at), b.expected) << b.code << " at " << b.at;

    WCHAR buf[16];
    TEXTRANGEW tr{{5, 13}, buf};
    EXPECT_EQ(s.Send(EM_GETTEXTRANGE, 0, LPARAM(&tr)), 8);
    EXPECT_EQ(std::u16string(buf), u"the word");
}

TEST(TextServices, TextOfOtherWidthsThroughGetTextEx)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"a\u00E9\rb");
    GETTEXTLENGTHEX len{GTL_USECRLF, 1200};
    // Two characters, CR LF and one more character make 5. The final mark is not counted.
    EXPECT_EQ(s.Send(EM_GETTEXTLENGTHEX, WPARAM(&len)), 5);
    char bytes[16];
    GETTEXTEX gt{sizeof bytes, GT_USECRLF, 1252, nullptr, nullptr};
    EXPECT_EQ(s.Send(EM_GETTEXTEX, WPARAM(&gt), LPARAM(bytes)), 5);
    // The accented letter comes out as the single byte 0xE9, so the byte count equals the
    // character count.
    EXPECT_EQ(std::string(bytes), "a\xE9\r\nb");
    // With ST_SELECTION only the selected "a" is replaced, where the default flags replace the
    // whole text.
    SETTEXTEX st{ST_SELECTION, 1200};
    s.Select(0, 1);
    s.Send(EM_SETTEXTEX, WPARAM(&st), LPARAM(u"xy"));
    EXPECT_EQ(s.Text(), u"xy\u00E9\rb\r");
}

} // namespace
