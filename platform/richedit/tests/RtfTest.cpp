/*
 * Drives the RTF and plain text streams of the text services through a TestHost, and checks what
 * the reader makes of its input and what the writer gives back. Most tests build a fresh host and
 * Services, feed a string to StreamIn, then read the story through Text, CharFormatOf and
 * ParaFormatOf. Round-trip tests write one story, read it into a second Services and compare text,
 * formats and the RTF written again. Positions in the checks are character offsets into the story,
 * where a paragraph mark counts as one character, so a change to a sample's text moves them.
 */
#include "platform/richedit/tests/TestHost.h"

#include <gtest/gtest.h>

namespace {

// A document with every format the writer carries, built through the messages.
void BuildSample(Services& s)
{
    // The ranges below are offsets into this text: "bold" is 6 to 10, the first paragraph's mark
    // is at 42, and the later paragraphs start at 43, 55 and 66.
    s.ts->TxSetText(u"Plain bold italic under strike red sup sub\rCentered \u00E9\u4E2D\rBullet one\rBullet two");
    auto cf = [&](LONG a, LONG b, DWORD mask, DWORD effects, auto&& more) {
        s.Select(a, b);
        CHARFORMAT2W f{};
        f.cbSize = sizeof f;
        // Only what the mask names is changed, so each call adds its format and leaves the rest of
        // the range's format alone.
        f.dwMask = mask;
        f.dwEffects = effects;
        more(f);
        s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&f));
    };
    auto none = [](CHARFORMAT2W&) {};
    cf(6, 10, CFM_BOLD, CFE_BOLD, none);
    cf(11, 17, CFM_ITALIC | CFM_SIZE | CFM_FACE, CFE_ITALIC, [](CHARFORMAT2W& f) {
        f.yHeight = 280;
        // 24 bytes are the eleven letters of the name and its terminating null, two bytes each.
        std::memcpy(f.szFaceName, u"Courier New", 24);
    });
    cf(18, 23, CFM_UNDERLINE, CFE_UNDERLINE, none);
    cf(24, 30, CFM_STRIKEOUT, CFE_STRIKEOUT, none);
    // CFM_COLOR also governs CFE_AUTOCOLOR, so the zero effects turn the automatic colour off;
    // otherwise crTextColor would not count.
    cf(31, 34, CFM_COLOR, 0, [](CHARFORMAT2W& f) { f.crTextColor = RGB(255, 0, 0); });
    cf(35, 38, CFM_SUPERSCRIPT, CFE_SUPERSCRIPT, none);
    cf(39, 42, CFM_SUBSCRIPT, CFE_SUBSCRIPT, none);
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET;
    pf.wAlignment = PFA_CENTER;
    pf.dySpaceBefore = 120;
    pf.dySpaceAfter = 240;
    pf.dxStartIndent = 720;
    pf.dxRightIndent = 360;
    // The offset places later lines relative to the first one: the first line starts at 720 twips
    // and the others at 720 - 360 = 360.
    pf.dxOffset = -360;
    // A caret is enough, as a paragraph format applies to the whole paragraph it stands in; 44 is
    // inside "Centered".
    s.Select(44, 44);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    PARAFORMAT2 bullets{};
    bullets.cbSize = sizeof bullets;
    bullets.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET | PFM_TABSTOPS | PFM_LINESPACING;
    bullets.wNumbering = PFN_BULLET;
    bullets.dxStartIndent = 0;
    bullets.dxOffset = 360;
    bullets.cTabCount = 2;
    bullets.rgxTabs[0] = 1440;
    // The top byte carries the tab's alignment and the low 24 bits its position: a right-aligned
    // tab at 2880 twips, which Dump prints as 2000b40.
    bullets.rgxTabs[1] = 2880 | (2 << 24);
    bullets.bLineSpacingRule = 1;
    // From inside the first bullet paragraph to inside the second, so both take the format
    // although neither is wholly selected.
    s.Select(56, 72);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&bullets));
}

struct RunDump {
    std::vector<std::pair<LONG, LONG>> charRuns;
    std::vector<std::pair<LONG, LONG>> paraRuns;
};

// Every format of every run, as the helper would list them.
std::string Dump(Services& s)
{
    std::string out;
    ITextRange* r = nullptr;
    s.doc->Range(0, 0, &r);
    LONG moved = 0, prev = 0, end = 0;
    // MoveEnd carries the end to the next change of character format. Setting the start to that
    // end then collapses the range for the next run, and at the end of the story the end stays
    // put, which stops the loop.
    r->MoveEnd(tomCharFormat, 1, &moved);
    r->GetEnd(&end);
    std::vector<std::pair<LONG, LONG>> runs;
    while (end != prev) {
        runs.emplace_back(prev, end);
        prev = end;
        r->SetStart(end);
        r->MoveEnd(tomCharFormat, 1, &moved);
        r->GetEnd(&end);
    }
    r->Release();
    for (auto [a, b] : runs) {
        CHARFORMAT2W f = s.CharFormatOf(a, b);
        char buf[256];
        std::string face(f.szFaceName, f.szFaceName + std::char_traits<char16_t>::length(f.szFaceName));
        // Automatic colours are left out of the effects, and automatic text colour is shown as
        // ffffff in place of a crTextColor that does not apply. Colours print with blue first, so
        // pure red is c0000ff.
        std::snprintf(buf, sizeof buf, "%d-%d %s %d e%08x c%06x\n", int(a), int(b), face.c_str(), int(f.yHeight),
                      unsigned(f.dwEffects & ~(CFE_AUTOBACKCOLOR | CFE_AUTOCOLOR)),
                      unsigned((f.dwEffects & CFE_AUTOCOLOR) ? 0xFFFFFFu : f.crTextColor));
        out += buf;
    }
    std::u16string text = s.Text();
    LONG p = 0;
    // Steps from one paragraph start to the next, and relies on the text ending in a \r: in the
    // sample p goes 0, 43, 55, 66 and then 77, the text's size, which ends the loop.
    while (p < LONG(text.size())) {
        PARAFORMAT2 pf = s.ParaFormatOf(p, p);
        char buf[256];
        std::snprintf(buf, sizeof buf, "para %d a%d si%d ri%d o%d sb%d sa%d n%d t%d:%x,%x ls%d/%d\n", int(p),
                      pf.wAlignment, int(pf.dxStartIndent), int(pf.dxRightIndent), int(pf.dxOffset),
                      int(pf.dySpaceBefore), int(pf.dySpaceAfter), pf.wNumbering, pf.cTabCount,
                      unsigned(pf.rgxTabs[0]), unsigned(pf.rgxTabs[1]), pf.bLineSpacingRule, int(pf.dyLineSpacing));
        out += buf;
        p = LONG(text.find(u'\r', size_t(p))) + 1;
    }
    return out;
}

TEST(Rtf, RoundTripKeepsEveryRun)
{
    TestHost host;
    Services a(host);
    BuildSample(a);
    std::string rtf = StreamOut(a);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the header.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);

    TestHost host2;
    Services b(host2);
    EXPECT_GT(StreamIn(b, rtf), 0);
    EXPECT_EQ(b.Text(), a.Text());
    EXPECT_EQ(Dump(b), Dump(a));
    // What the services write, not what they read.
    EXPECT_EQ(StreamOut(b), rtf);
}

// A story whose last paragraph is empty keeps it through RTF written and read again (the
// presentation editor's undo steps and its clipboard copies go that way): the reader takes the
// last \par as the final mark, so the writer gives that paragraph's mark one.
TEST(Rtf, AnEmptyLastParagraphSurvivesTheRoundTrip)
{
    // The last text has no empty last paragraph; it guards against a writer that adds a \par where
    // none is needed.
    for (const std::u16string text : {u"one\r", u"\r", u"one\r\r", u"one"}) {
        TestHost host;
        Services a(host);
        a.ts->TxSetText(text.c_str());
        const std::string rtf = StreamOut(a);
        TestHost host2;
        Services b(host2);
        EXPECT_GT(StreamIn(b, rtf), 0);
        EXPECT_EQ(b.Text(), a.Text()) << rtf;
        EXPECT_EQ(StreamOut(b), rtf);
    }
}

TEST(Rtf, WrittenRtfAfterReadingIsOurOwn)
{
    TestHost host;
    Services s(host);
    std::string in = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b world}\\par}";
    // Eleven letters and spaces and the one \par make 12; that \par becomes the final mark and
    // opens no further paragraph.
    EXPECT_EQ(StreamIn(s, in), 12);
    EXPECT_EQ(s.Text(), u"Hello world\r");
    std::string out = StreamOut(s);
    EXPECT_NE(out, in);
    EXPECT_TRUE(s.CharFormatOf(6, 11).dwEffects & CFE_BOLD);
    // \fs counts half points and yHeight twips, so 24 is 12 points, or 240.
    EXPECT_EQ(s.CharFormatOf(0, 5).yHeight, 240);
}

TEST(Rtf, ReaderDecodesText)
{
    const struct {
        const char* rtf;
        const char16_t* text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9}", u"caf\u00E9\r"},
        {"{\\rtf1\\ansicpg1251 \\'e0\\'e1}", u"\u0430\u0431\r"},
        {"{\\rtf1\\uc1 a\\u8364?b}", u"a\u20ACb\r"},
        {"{\\rtf1\\uc2 a\\u8364??b}", u"a\u20ACb\r"},
        {"{\\rtf1\\uc0 a\\u-3913 b}", u"a\uF0B7b\r"},
        {"{\\rtf1 a\\u70000?b}", u"ab\r"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 X;}}\\f0 \\'82\\'a0}", u"\u3042\r"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\'b7}", u"\uF0B7\r"},
        {"{\\rtf1 a\\tab b\\line c\\par d}", u"a\tb\vc\rd\r"},
        {"{\\rtf1 \\{x\\}\\\\\\~}", u"{x}\\\u00A0\r"},
        {"{\\rtf1 x{\\*\\unknown hidden}y\\unknownword z}", u"xyz\r"},
        {"{\\rtf1 a{\\pict\\wmetafile8 0102ff}b{\\object{\\*\\objdata 0000}{\\result r}}c}", u"abc\r"},
        {"{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 12}}}", u"12\r"},
        {"{\\rtf1 a\\bin3 {}}b}", u"ab\r"},
        {"{\\rtf1 trailing}garbage", u"trailing\r"},
        {"{\\rtf1 unclosed {\\b group", u"unclosed group\r"},
        {"{\\rtf1 a\\emdash b\\bullet}", u"a\u2014b\u2022\r"},
    };
    for (auto& c : cases) {
        TestHost host;
        Services s(host);
        // Starts as a failure, so the S_OK checked below has to come from the stream call.
        HRESULT hr = E_FAIL;
        StreamIn(s, c.rtf, SF_RTF, &hr);
        EXPECT_EQ(hr, S_OK) << c.rtf;
        EXPECT_EQ(s.Text(), c.text) << c.rtf;
    }
}

// A \page, and a \sect whose next section starts a new page (the default kind), give the
// paragraph after them a page break before; \pagebb gives its own. They were only paragraph ends,
// and a \sect right after a \par an empty paragraph. A \page before its paragraph's text (\par\page)
// gives that paragraph the break and adds none; a paragraph it leaves empty stays on the page before
// (as LibreOffice reads them). It added an empty paragraph.
TEST(Rtf, PageAndSectionBreaksStartTheNextParagraphOnANewPage)
{
    // The section kind lasts until \sectd or another \sbk word: in the \sbknone row c starts no
    // page, because its \sect carries no \sectd, and d does, because \sectd brings the default
    // back. In the \par\page\page row the first \page leaves an empty paragraph on the old page
    // and b takes the break, hence 001. A \page in a skipped destination does nothing.
    const struct {
        const char* rtf;
        const char* starts; // per paragraph: 1 when it starts a new page
    } cases[] = {
        {"{\\rtf1 a\\par b\\page c\\par d}", "0010"},
        {"{\\rtf1 a\\par\\pard\\pagebb b\\par\\pard c}", "010"},
        {"{\\rtf1 a\\sect\\sectd\\sbkpage b\\par c}", "010"},
        {"{\\rtf1 a\\par\\sect\\sectd\\sbkpage b\\par c}", "010"},
        {"{\\rtf1 a\\sect b\\par c}", "010"},
        {"{\\rtf1 a\\sect\\sectd\\sbknone b\\sect c\\sect\\sectd d}", "0001"},
        {"{\\rtf1 a{\\*\\unknown x\\page}b\\par c}", "00"},
        {"{\\rtf1 a\\par\\page b\\par c}", "010"},
        {"{\\rtf1 a\\par\\page{\\b b}\\par c}", "010"},
        {"{\\rtf1 a\\par\\page\\par b}", "001"},
        {"{\\rtf1 a\\page\\par b}", "010"},
        {"{\\rtf1 a\\par\\page\\page b}", "001"},
    };
    for (auto& c : cases) {
        TestHost host;
        Services s(host);
        HRESULT hr = E_FAIL;
        StreamIn(s, c.rtf, SF_RTF, &hr);
        ASSERT_EQ(hr, S_OK) << c.rtf;
        const std::u16string text = s.Text();
        std::string starts;
        for (size_t at = 0; at < text.size(); at = text.find(u'\r', at) + 1) {
            // EM_GETPARAFORMAT answers for the selection, so the caret is put at the paragraph's
            // start first.
            s.Select(LONG(at), LONG(at));
            PARAFORMAT2 pf{};
            pf.cbSize = sizeof pf;
            s.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
            starts += (pf.wEffects & PFE_PAGEBREAKBEFORE) ? '1' : '0';
            // Without this, a text with no further \r would make npos + 1 wrap to 0 and start the
            // walk again from the top.
            if (text.find(u'\r', at) == std::u16string::npos)
                break;
        }
        EXPECT_EQ(starts, c.starts) << c.rtf;
    }
}

// The description the services left on the thread's error object, taken off it.
std::u16string TakeErrorDescription()
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the object and clears it from the thread, so a second call would not
    // find it again. The reference is then ours to release, as the string is ours to free;
    // SysFreeString accepts null.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return u"(no error object)";
    BSTR text = nullptr;
    std::u16string description;
    if (SUCCEEDED(info->GetDescription(&text)) && text)
        description = text;
    SysFreeString(text);
    info->Release();
    return description;
}

// Refused RTF leaves the text as it was, and the thread's error object says what is wrong and at
// which byte.
TEST(Rtf, BadRtfLeavesTheTextAsItWasAndSaysWhy)
{
    std::string deep = "{\\rtf1 ";
    // With the header's own group, 600 more braces reach depth 601. Group 513 is the 512th of
    // them, at byte 7 + 511 = 518.
    for (int i = 0; i < 600; ++i)
        deep += "{";
    deep += "x";
    // Offsets count from the first byte of the input, leading white space included, which gives
    // byte 4 for the \rtg1 row. In the \bin99 row the data would start at byte 15, after the
    // header, "a", the control word and its space. The last row needs its explicit length, or the
    // string would stop at the null byte it is there to test.
    const struct {
        std::string rtf;
        std::u16string why;
    } cases[] = {
        {"plain text, not RTF", u"it is not RTF: it does not start with {\\rtf (at byte 0)"},
        {"  \r\n{\\rtg1 nearly}", u"it is not RTF: it does not start with {\\rtf (at byte 4)"},
        {"{\\rt", u"it is not RTF: it does not start with {\\rtf (at byte 0)"},
        // The 513th group's brace: 7 bytes of header, then one a byte.
        {deep, u"its groups nest deeper than 512 (at byte 518)"},
        {"{\\rtf1 a\\bin99 b}", u"it is cut short: a \\bin of 99 bytes runs past the end (at byte 15)"},
        {"{\\rtf1 a\\bin-1 b}", u"a \\bin has no length (at byte 15)"},
        {"{\\rtf1 a\\bin b}", u"a \\bin has no length (at byte 13)"},
        {"", u"it is empty"},
        {std::string(" \r\n\0", 4), u"it is empty"},
    };
    for (const auto& c : cases) {
        TestHost host;
        Services s(host);
        s.ts->TxSetText(u"keep me");
        // Both results start out as success, so the checks fail unless the call sets them.
        HRESULT hr = S_OK;
        DWORD error = 0;
        // Clears what an earlier call may have left on the thread, so that the description read
        // below belongs to this stream.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(StreamIn(s, c.rtf, SF_RTF, &hr, &error), 0) << c.rtf;
        EXPECT_TRUE(FAILED(hr)) << c.rtf;
        EXPECT_NE(error, 0u) << c.rtf;
        EXPECT_EQ(s.Text(), u"keep me\r") << c.rtf;
        EXPECT_EQ(TakeErrorDescription(), c.why) << c.rtf;
    }
}

TEST(Rtf, ReaderChecksTableIndexes)
{
    TestHost host;
    Services s(host);
    // Colour 0 is the empty entry before the first semicolon and means the automatic colour; green
    // is 1. Font 99 and colour 77 are in no table, so "b" keeps Times and "d" keeps the green of
    // "c".
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0\\green128\\blue0;}"
                      "\\f0 a\\f99 b\\cf1 c\\cf77 d\\cf0 e}";
    StreamIn(s, rtf);
    EXPECT_EQ(s.Text(), u"abcde\r");
    EXPECT_EQ(std::u16string(s.CharFormatOf(1, 2).szFaceName), u"Times");
    EXPECT_EQ(s.CharFormatOf(2, 4).crTextColor, RGB(0, 128, 0)) << "an unknown colour keeps the current one";
    EXPECT_TRUE(s.CharFormatOf(4, 5).dwEffects & CFE_AUTOCOLOR);
}

TEST(Rtf, ListTableBulletsAndNumbers)
{
    // The shape of lists as LibreOffice writes them.
    TestHost host;
    Services s(host);
    std::string rtf =
        "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext "
        "\\'01\\u61623 ?;}{\\levelnumbers;}}\\listid1}{\\list{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext "
        "\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid2}}{\\listoverridetable{\\listoverride\\listid1\\ls1}"
        "{\\listoverride\\listid2\\ls2}}"
        "\\pard{\\listtext\\'b7\\tab}\\ilvl0\\ls1\\li360\\fi-360 one\\par"
        "\\pard{\\listtext 3.\\tab}\\ls2\\li720\\fi-360 two\\par"
        "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}three\\par"
        "\\pard\\sl276\\slmult1\\qj plain}";
    StreamIn(s, rtf);
    EXPECT_EQ(s.Text(), u"one\rtwo\rthree\rplain\r");
    PARAFORMAT2 one = s.ParaFormatOf(0, 0);
    EXPECT_EQ(one.wNumbering, PFN_BULLET);
    // RTF gives the left indent of the body and the first line relative to it; the record wants
    // the first line and then the rest. \li360\fi-360 becomes a start of 360 - 360 = 0 and an
    // offset of 360, and the \li720 item starts at 360.
    EXPECT_EQ(one.dxStartIndent, 0);
    EXPECT_EQ(one.dxOffset, 360);
    PARAFORMAT2 two = s.ParaFormatOf(4, 4);
    EXPECT_EQ(two.wNumbering, PFN_ARABIC);
    EXPECT_EQ(two.wNumberingStart, 3);
    EXPECT_EQ(two.dxStartIndent, 360);
    EXPECT_EQ(s.ParaFormatOf(8, 8).wNumbering, PFN_BULLET);
    PARAFORMAT2 plain = s.ParaFormatOf(14, 14);
    EXPECT_EQ(plain.wNumbering, 0);
    EXPECT_EQ(plain.wAlignment, PFA_JUSTIFY);
    EXPECT_EQ(plain.bLineSpacingRule, 5);
    // \sl276 with \slmult1 is 276/240 = 1.15 lines. Rule 5 counts in twentieths of a line, so the
    // value is 1.15 * 20 = 23.
    EXPECT_EQ(plain.dyLineSpacing, 23);
}

// The labels the writer puts as text before each list paragraph, for readers that do not number it.
std::vector<std::string> WrittenLabels(Services& s)
{
    std::vector<std::string> labels;
    const std::string rtf = StreamOut(s);
    for (size_t at = rtf.find("{\\listtext"); at != std::string::npos; at = rtf.find("{\\listtext", at + 1)) {
        // The label lies between the first space after \listtext and the \tab that closes the
        // group, so "{\listtext 1.\tab}" gives "1.". A group without that shape yields "?", which
        // fails the comparison instead of vanishing from the list.
        size_t from = rtf.find(' ', at), to = rtf.find("\\tab}", at);
        if (from == std::string::npos || to == std::string::npos || from > to)
            labels.push_back("?");
        else
            labels.push_back(rtf.substr(from + 1, to - from - 1));
    }
    return labels;
}

TEST(Rtf, ListLevelsThatAParagraphFormatHoldsDropTheirLabelText)
{
    // One list whose first level takes the template of each row; its second level shows both
    // numbers ("1.1."), which no paragraph format holds.
    struct Case {
        // The RTF number format: 0 is arabic, 1 and 2 upper and lower roman, 3 and 4 upper and
        // lower letters, 5 ordinal, 23 a bullet and 255 no number.
        const char* nfc;
        // The first \' byte is the length of the label and \'00 stands for the first level's
        // number. "\'02\'00." is therefore two characters, the number and a period, and "\'0a\'00.
        // Chapter" is ten.
        const char* levelText;
        // The label as ready text. It must disappear when the paragraph's numbering shows the same
        // thing, or the reader would see it twice, and must stay when the numbering cannot show
        // it.
        const char* listText;
        int ilvl;
        std::u16string text;
        WORD numbering;
        WORD style;
    };
    const Case cases[] = {
        {"0", "\\'02\\'00.", "1.\\tab", 0, u"item\r", PFN_ARABIC, PFNS_PERIOD},
        {"4", "\\'02\\'00)", "a)\\tab", 0, u"item\r", PFN_LCLETTER, PFNS_PAREN},
        {"2", "\\'03(\\'00)", "(i)\\tab", 0, u"item\r", PFN_LCROMAN, PFNS_PARENS},
        {"3", "\\'01\\'00", "A\\tab", 0, u"item\r", PFN_UCLETTER, PFNS_PLAIN},
        {"1", "\\'02\\'00.", "I.\\tab", 0, u"item\r", PFN_UCROMAN, PFNS_PERIOD},
        {"23", "\\'01\\u8226 ?", "\\u8226 ?\\tab", 0, u"item\r", PFN_BULLET, 0},
        {"23", "\\'01\\u61623 ?", "\\'b7\\tab", 0, u"item\r", PFN_BULLET, 0},
        // Kept as text: other words around the number, an ordinal, both levels' numbers, a
        // bullet that is a letter.
        {"0", "\\'0a\\'00. Chapter", "1. Chapter\\tab", 0, u"1. Chapter\titem\r", 0, 0},
        {"5", "\\'01\\'00", "1st\\tab", 0, u"1st\titem\r", 0, 0},
        {"0", "\\'02\\'00.", "1.1.\\tab", 1, u"1.1.\titem\r", 0, 0},
        {"255", "\\'00", "\\tab", 0, u"item\r", 0, 0},
        {"23", "\\'01o", "o\\tab", 0, u"o\titem\r", 0, 0},
    };
    for (const Case& c : cases) {
        TestHost host;
        Services s(host);
        const std::string rtf = std::string("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc") + c.nfc +
                                "\\levelstartat1{\\leveltext " + c.levelText +
                                ";}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext "
                                "\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}}\\listid7}}"
                                "{\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                                "\\pard\\plain{\\listtext\\pard\\plain " + c.listText + "}\\ilvl" +
                                std::to_string(c.ilvl) + "\\ls1\\li720\\fi-360 item\\par}";
        StreamIn(s, rtf);
        EXPECT_EQ(s.Text(), c.text) << c.levelText;
        PARAFORMAT2 pf = s.ParaFormatOf(0, 0);
        EXPECT_EQ(pf.wNumbering, c.numbering) << c.levelText;
        // Only number formats have a style for the marks around them; the mask picks those bits
        // out of wNumberingStyle.
        if (c.numbering > PFN_BULLET) {
            EXPECT_EQ(pf.wNumberingStyle & 0x7F00, c.style) << c.levelText;
        }
    }
}

TEST(Rtf, ListTextOfAnUnknownListIsKeptOnce)
{
    TestHost host;
    Services s(host);
    // No list table: the label is all the file says of the list.
    StreamIn(s, "{\\rtf1\\pard{\\listtext\\f0 7.\\tab}\\ls3 seventh\\par\\pard{\\listtext\\tab}plain\\par"
                "\\pard{\\pntext 3)\\tab}no pn\\par}");
    // A label that is only a tab says nothing and is dropped, so "plain" stands alone, while a
    // \pntext with no \pn to describe it is kept like the one of the unknown list.
    EXPECT_EQ(s.Text(), u"7.\tseventh\rplain\r3)\tno pn\r");
    EXPECT_EQ(s.ParaFormatOf(0, 0).wNumbering, 0);
}

// A table's row is one paragraph here: a cell's list cannot number it, so each cell keeps its
// label as text (the first one was dropped, the row numbered by it).
TEST(Rtf, ListLabelsInTableCellsStayText)
{
    TestHost host;
    Services s(host);
    StreamIn(s, "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
                "\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                "\\trowd\\cellx2000\\cellx4000\\pard\\intbl{\\listtext 1.\\tab}\\ls1 one\\cell"
                "\\pard\\intbl{\\listtext 2.\\tab}\\ls1 two\\cell\\row\\pard after\\par}");
    // The tab after "1." comes from the label and the one after "one" from the end of the cell;
    // \row gives the paragraph mark.
    EXPECT_EQ(s.Text(), u"1.\tone\t2.\ttwo\t\rafter\r");
    EXPECT_EQ(s.ParaFormatOf(0, 0).wNumbering, 0);
}

TEST(Rtf, OldFormNumberingTakesOnlyTheFormsItHolds)
{
    TestHost host;
    Services s(host);
    StreamIn(s, "{\\rtf1"
                "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}one\\par"
                "\\pard{\\pntext (b)\\tab}{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart2{\\pntxtb (}{\\pntxta )}}two\\par"
                "\\pard{\\pntext 1st\\tab}{\\*\\pn\\pnlvlbody\\pnord\\pnstart1}three\\par"
                "\\pard{\\pntext Step 4:\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart4{\\pntxtb Step }{\\pntxta :}}four\\par}");
    // \pntxtb and \pntxta are the text before and after the number. Parentheses or a period fit a
    // numbering style, but "Step " and the ordinal do not, so those two paragraphs keep their
    // labels and have no numbering.
    EXPECT_EQ(s.Text(), u"one\rtwo\r1st\tthree\rStep 4:\tfour\r");
    EXPECT_EQ(s.ParaFormatOf(0, 0).wNumbering, PFN_ARABIC);
    PARAFORMAT2 two = s.ParaFormatOf(4, 4);
    EXPECT_EQ(two.wNumbering, PFN_LCLETTER);
    EXPECT_EQ(two.wNumberingStyle & 0x7F00, PFNS_PARENS);
    EXPECT_EQ(two.wNumberingStart, 2);
    EXPECT_EQ(s.ParaFormatOf(8, 8).wNumbering, 0);
    EXPECT_EQ(s.ParaFormatOf(18, 18).wNumbering, 0);
}

TEST(Rtf, NestedAndInterruptedListsCountAsTheirLevels)
{
    // Numbers at the first level, letters at the second; a plain paragraph between items.
    TestHost host;
    Services s(host);
    const std::string list =
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}\\listid1}"
        "{\\list{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid2}}"
        "{\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}";
    auto item = [](int ls, int level, const char* label, const char* text) {
        return std::string("\\pard{\\listtext ") + label + "\\tab}\\ls" + std::to_string(ls) + "\\ilvl" +
               std::to_string(level) + " " + text + "\\par";
    };
    StreamIn(s, "{\\rtf1" + list + item(1, 0, "1.", "one") + item(1, 1, "a)", "one a") + item(1, 1, "b)", "one b") +
                    item(1, 0, "2.", "two") + item(1, 1, "a)", "two a") + "\\pard between\\par" +
                    item(1, 0, "3.", "three") + item(2, 0, "5.", "five") + item(2, 0, "6.", "six") + "}");
    EXPECT_EQ(s.Text(), u"one\rone a\rone b\rtwo\rtwo a\rbetween\rthree\rfive\rsix\r");
    // Eight labels for nine paragraphs, as "between" has none. It does not break the count either:
    // "three" goes on with 3. The letters start again at a) under 2., and the second list starts
    // at its own 5.
    const std::vector<std::string> shown = {"1.", "a)", "b)", "2.", "a)", "3.", "5.", "6."};
    EXPECT_EQ(WrittenLabels(s), shown);
    // Our own writing reads back to the same numbers, each label once.
    const std::string written = StreamOut(s);
    TestHost again;
    Services back(again);
    StreamIn(back, written);
    // If a label were kept as text besides numbering its paragraph, it would show up here as extra
    // characters.
    EXPECT_EQ(back.Text(), s.Text());
    EXPECT_EQ(WrittenLabels(back), shown);
}

TEST(Rtf, StreamsAndTheirCallbacks)
{
    TestHost host;
    Services s(host);
    // Plain text in the ANSI page and in UTF-16.
    EXPECT_EQ(StreamIn(s, "caf\xe9\r\nbar", SF_TEXT), 8);
    EXPECT_EQ(s.Text(), u"caf\u00E9\rbar\r");
    // Each \r inside the story goes out as \r\n and the final mark is not written, so the bytes
    // equal those read. The count of 8 above takes the pair as one character.
    EXPECT_EQ(StreamOut(s, SF_TEXT), "caf\xe9\r\nbar");
    // The length is given because the second byte is null. The bytes are little-endian, so 14 20
    // is U+2014, and StreamIn counts the result as two characters, not four bytes.
    std::string wide("a\0\x14\x20", 4);
    EXPECT_EQ(StreamIn(s, wide, SF_TEXT | SF_UNICODE), 2);
    EXPECT_EQ(s.Text(), u"a\u2014\r");
    EXPECT_EQ(StreamOut(s, SF_TEXT | SF_UNICODE), wide);

    // Into the selection, as one undoable step.
    s.ts->TxSetText(u"ab");
    s.Select(1, 1);
    EXPECT_EQ(StreamIn(s, "{\\rtf1 {\\b X}}", SF_RTF | SFF_SELECTION), 1);
    EXPECT_EQ(s.Text(), u"aXb\r");
    EXPECT_TRUE(s.CharFormatOf(1, 2).dwEffects & CFE_BOLD);
    // A single undo must take away both the inserted text and its formatting.
    s.Send(EM_UNDO);
    EXPECT_EQ(s.Text(), u"ab\r");

    // A callback that reports more than the buffer holds ends the stream with an error.
    struct Liar {
        static DWORD CALLBACK Read(DWORD_PTR, LPBYTE buf, LONG cb, LONG* pcb)
        {
            // The buffer really is filled and the return value reports success, so only the count
            // shows that something is wrong.
            std::memset(buf, 'x', size_t(cb));
            *pcb = cb + 100;
            return 0;
        }
    };
    EDITSTREAM es{0, 0, Liar::Read};
    s.ts->TxSetText(u"keep");
    s.Send(EM_STREAMIN, SF_TEXT, LPARAM(&es));
    EXPECT_NE(es.dwError, 0u);
    // Unlike refused RTF, which leaves the old text in place, a failed plain text stream has
    // already replaced it: "keep" is gone.
    EXPECT_EQ(s.Text(), u"\r") << "nothing of the overrun is taken";

    // A callback that fails after some data: what came before is read, the error is kept.
    struct Failing {
        static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buf, LONG, LONG* pcb)
        {
            // The cookie points at the test's counter, so the first call delivers data and the
            // second fails. Three bytes are fewer than were asked for, yet the reader calls again,
            // since a short read is not the end of a stream.
            int& calls = *reinterpret_cast<int*>(cookie);
            if (calls++ > 0)
                return 5;
            std::memcpy(buf, "abc", 3);
            *pcb = 3;
            return 0;
        }
    };
    int calls = 0;
    EDITSTREAM fe{DWORD_PTR(&calls), 0, Failing::Read};
    s.Send(EM_STREAMIN, SF_TEXT, LPARAM(&fe));
    EXPECT_EQ(fe.dwError, 5u);
    EXPECT_EQ(s.Text(), u"abc\r");

    // A writer that stops.
    struct Stopping {
        static DWORD CALLBACK Write(DWORD_PTR, LPBYTE, LONG, LONG*) { return 7; }
    };
    EDITSTREAM out{0, 0, Stopping::Write};
    s.Send(EM_STREAMOUT, SF_RTF, LPARAM(&out));
    // The callback's own return value is handed back unchanged, so a caller can tell its error
    // from others.
    EXPECT_EQ(out.dwError, 7u);
}

TEST(Rtf, SetTextExTakesRtf)
{
    TestHost host;
    Services s(host);
    SETTEXTEX st{ST_DEFAULT, CP_ACP};
    // WPARAM carries the address of st and LPARAM the text. The {\rtf at its start has it read as
    // RTF, though nothing in st says so.
    s.Send(EM_SETTEXTEX, WPARAM(&st), LPARAM("{\\rtf1 {\\i slanted} text}"));
    EXPECT_EQ(s.Text(), u"slanted text\r");
    EXPECT_TRUE(s.CharFormatOf(0, 7).dwEffects & CFE_ITALIC);
}

} // namespace
