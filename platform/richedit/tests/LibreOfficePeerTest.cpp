// RTF exchanged with LibreOffice: the RTF we write, converted by LibreOffice to .docx and read
// with python3-docx, has our paragraphs and runs; the RTF LibreOffice writes from a .docx that
// python3-docx made reads into ours with the same runs. Both conversions run in one go, each
// with its own LibreOffice profile.
#include "platform/richedit/tests/TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What both sides hold, in the dump form of tests/data/docx_peer.py (list paragraphs' indents
// are the list's and not compared).
const char* const kExpected = "P align=center li=0 fi=0 ri=0 sb=0 sa=0 list=0\n"
                              "R Arial 20 - 000000 Plain \n"
                              "R Arial 20 b 000000 bold\n"
                              "R Arial 20 - 000000  \n"
                              "R Arial 20 i 000000 italic\n"
                              "R Arial 20 - 000000  \n"
                              "R Arial 20 u 000000 under\n"
                              "R Arial 20 - 000000  \n"
                              "R Arial 20 s 000000 strike\n"
                              "R Arial 20 - 000000  \n"
                              "R Arial 20 - ff0000 red\n"
                              "R Arial 20 - 000000  \n"
                              "R Arial 20 ^ 000000 sup\n"
                              "R Arial 20 - 000000  \n"
                              "R Arial 20 _ 000000 sub\n"
                              "P align=right li=720 fi=-360 ri=360 sb=120 sa=240 list=0\n"
                              "R Courier New 28 - 000000 Courier \n"
                              "R Times New Roman 24 b 000000 Times caf\u00e9\n"
                              "P align=left li=* fi=* ri=0 sb=0 sa=0 list=1\n"
                              "R Arial 20 - 000000 First bullet\n"
                              "P align=left li=* fi=* ri=0 sb=0 sa=0 list=1\n"
                              "R Arial 20 - 000000 Second bullet\n";

// Encodes each UTF-16 unit on its own in one to three bytes, which covers the characters this
// test's documents hold. For example U+00E9 is below 0x800, so it becomes 0xC0 | 3 = C3, then 0x80
// | 0x29 = A9.
std::string Utf8(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

// Builds the document kExpected describes. The ranges below are character positions in this text,
// with each \r counting as one: the marks stand at 42, 61 and 74, so the paragraphs start at 0,
// 43, 62 and 75. Changing a word shifts every range after it, and kExpected must follow.
void Build(Services& s)
{
    s.ts->TxSetText(u"Plain bold italic under strike red sup sub\rCourier Times caf\u00e9\rFirst bullet\rSecond bullet");
    // Formats the characters from a up to, not including, b. The mask limits the change to the
    // named attributes, so the rest keep the host's default; more fills in fields that are not
    // effect bits and runs before the message is sent.
    auto cf = [&](LONG a, LONG b, DWORD mask, DWORD effects, auto&& more) {
        CHARFORMAT2W f{};
        f.cbSize = sizeof f;
        f.dwMask = mask;
        f.dwEffects = effects;
        more(f);
        s.Select(a, b);
        s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&f));
    };
    auto none = [](CHARFORMAT2W&) {};
    cf(6, 10, CFM_BOLD, CFE_BOLD, none);
    cf(11, 17, CFM_ITALIC, CFE_ITALIC, none);
    cf(18, 23, CFM_UNDERLINE, CFE_UNDERLINE, none);
    cf(24, 30, CFM_STRIKEOUT, CFE_STRIKEOUT, none);
    // CFM_COLOR has the same bit value as CFE_AUTOCOLOR, so effects of 0 under this mask turn the
    // automatic colour off and let crTextColor count.
    cf(31, 34, CFM_COLOR, 0, [](CHARFORMAT2W& f) { f.crTextColor = RGB(255, 0, 0); });
    cf(35, 38, CFM_SUPERSCRIPT, CFE_SUPERSCRIPT, none);
    cf(39, 42, CFM_SUBSCRIPT, CFE_SUBSCRIPT, none);
    // The range takes in the blank after "Courier", so that the blank belongs to this run and not
    // to one of its own. The 24 bytes are eleven UTF-16 units and the terminating zero.
    cf(43, 51, CFM_FACE | CFM_SIZE, 0, [](CHARFORMAT2W& f) {
        std::memcpy(f.szFaceName, u"Courier New", 24);
        f.yHeight = 280;
    });
    cf(51, 61, CFM_FACE | CFM_SIZE | CFM_BOLD, CFE_BOLD, [](CHARFORMAT2W& f) {
        std::memcpy(f.szFaceName, u"Times New Roman", 32);
        f.yHeight = 240;
    });
    PARAFORMAT2 centre{};
    centre.cbSize = sizeof centre;
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;
    // Paragraph formatting applies to whole paragraphs, so an empty selection anywhere inside one
    // is enough; 44 below likewise reaches the whole second paragraph.
    s.Select(0, 0);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&centre));
    PARAFORMAT2 right{};
    right.cbSize = sizeof right;
    right.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT | PFM_SPACEBEFORE | PFM_SPACEAFTER;
    right.wAlignment = PFA_RIGHT;
    right.dxStartIndent = 360; // first line at 360, the others at 720
    right.dxOffset = 360;
    right.dxRightIndent = 360;
    right.dySpaceBefore = 120;
    right.dySpaceAfter = 240;
    s.Select(44, 44);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&right));
    PARAFORMAT2 bullets{};
    bullets.cbSize = sizeof bullets;
    bullets.dwMask = PFM_NUMBERING | PFM_OFFSET;
    bullets.wNumbering = PFN_BULLET;
    bullets.dxOffset = 360;
    // The range starts in the first bullet paragraph and ends inside the second, which formats
    // both.
    s.Select(62, 80);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&bullets));
}

// Our services' text in the peer's dump form.
std::string Dump(Services& s)
{
    std::ostringstream out;
    std::u16string text = s.Text();
    LONG p = 0;
    while (p < LONG(text.size())) {
        // e is the position just after the paragraph's mark, 43 for the first paragraph. The loop
        // counts on a mark closing the last paragraph too, since e is what carries p forward.
        LONG e = LONG(text.find(u'\r', size_t(p))) + 1;
        PARAFORMAT2 pf = s.ParaFormatOf(p, p);
        const char* align = pf.wAlignment == PFA_CENTER  ? "center"
                            : pf.wAlignment == PFA_RIGHT ? "right"
                            : pf.wAlignment == PFA_JUSTIFY ? "justify"
                                                           : "left";
        out << "P align=" << align;
        // A list paragraph's indents are written as stars, as the peer's dump does. Otherwise li
        // is where the lines after the first start and fi is the first line relative to them: a
        // start indent of 360 with an offset of 360 gives li=720 fi=-360.
        if (pf.wNumbering)
            out << " li=* fi=*";
        else
            out << " li=" << pf.dxStartIndent + pf.dxOffset << " fi=" << -pf.dxOffset;
        out << " ri=" << pf.dxRightIndent << " sb=" << pf.dySpaceBefore << " sa=" << pf.dySpaceAfter
            << " list=" << (pf.wNumbering ? 1 : 0) << "\n";
        LONG r = p;
        // Stops before the mark at e - 1, so the mark's own format never shows and an empty
        // paragraph gives no R line.
        while (r < e - 1) {
            ITextRange* range = nullptr;
            s.doc->Range(r, r, &range);
            LONG moved = 0, end = 0;
            // The range starts empty at r, and moving its end by one tomCharFormat unit takes it
            // to the end of the uniformly formatted run, from 0 to 6 for "Plain ".
            range->MoveEnd(tomCharFormat, 1, &moved);
            range->GetEnd(&end);
            range->Release();
            // A run can go on past the mark when the next paragraph has the same format, as the
            // two bullets do; the run from 62 is cut at 74.
            end = std::min(end, e - 1);
            CHARFORMAT2W cf = s.CharFormatOf(r, end);
            std::string flags;
            flags += (cf.dwEffects & CFE_BOLD) ? "b" : "";
            flags += (cf.dwEffects & CFE_ITALIC) ? "i" : "";
            flags += (cf.dwEffects & CFE_UNDERLINE) ? "u" : "";
            flags += (cf.dwEffects & CFE_STRIKEOUT) ? "s" : "";
            flags += (cf.dwEffects & CFE_SUPERSCRIPT) ? "^" : "";
            flags += (cf.dwEffects & CFE_SUBSCRIPT) ? "_" : "";
            // An automatic colour is written as black, whatever crTextColor holds.
            COLORREF c = (cf.dwEffects & CFE_AUTOCOLOR) ? 0 : cf.crTextColor;
            char color[8];
            std::snprintf(color, sizeof color, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
            // yHeight is in twips and a tenth of it is half-points, so 280 twips (14 points)
            // prints as 28.
            out << "R " << Utf8(cf.szFaceName) << " " << cf.yHeight / 10 << " " << (flags.empty() ? "-" : flags) << " "
                << color << " " << Utf8(std::u16string_view(text).substr(size_t(r), size_t(end - r))) << "\n";
            r = end;
        }
        p = e;
    }
    return out.str();
}

std::string ReadFile(const fs::path& p)
{
    // Binary mode hands the RTF on byte for byte; a file that cannot be opened gives an empty
    // string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// The exit status is not passed on, so callers judge by the text.
std::string Capture(const std::string& cmd)
{
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    pclose(f);
    return out;
}

TEST(LibreOfficePeer, RtfBothWays)
{
    const char* soffice = "/usr/bin/soffice";
    // A machine without the tools skips the test instead of failing it.
    if (access(soffice, X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) or /usr/bin/python3 is not installed";
    // The probe prints 1 only if the import succeeds.
    if (Capture("/usr/bin/python3 -c 'import docx; print(1)' 2>/dev/null") != "1\n")
        GTEST_SKIP() << "python3-docx is not installed";
    // The process id keeps the files of test runs going on at once apart.
    fs::path dir = fs::temp_directory_path() / ("qv_richedit_peer_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string script = std::string(QV_TEST_DATA_DIR) + "/docx_peer.py";

    TestHost host;
    Services ours(host);
    Build(ours);
    // Checked before any conversion, so that a mistake in Build or Dump is not taken for a
    // difference made by LibreOffice.
    ASSERT_EQ(Dump(ours), kExpected) << "the document as built";
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // LibreOffice opens it.
        std::ofstream(dir / "ours.rtf", std::ios::binary) << StreamOut(ours);
    }
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' make '" + (dir / "theirs.docx").string() + "'").c_str()), 0);

    // Both conversions at once, each LibreOffice with a profile of its own.
    auto convert = [&](const char* name, const char* to, const char* input) {
        // With a shared profile the second soffice would hand its work to the running one or be
        // refused. The output keeps the input's base name, so ours.rtf becomes ours.docx in the
        // same directory.
        return std::string("'") + soffice + "' -env:UserInstallation=file://" + (dir / name).string() +
               " --headless --norestore --convert-to " + to + " --outdir '" + dir.string() + "' '" +
               (dir / input).string() + "' >/dev/null 2>&1";
    };
    std::string both = "(" + convert("p1", "docx", "ours.rtf") + ") & (" + convert("p2", "rtf", "theirs.docx") +
                       ") & wait";
    // A plain wait returns 0 however the background jobs ended, so a failed conversion shows only
    // in the two file checks that follow.
    ASSERT_EQ(std::system(("sh -c \"" + both + "\"").c_str()), 0);
    ASSERT_TRUE(fs::exists(dir / "ours.docx")) << "LibreOffice did not convert our RTF";
    ASSERT_TRUE(fs::exists(dir / "theirs.rtf")) << "LibreOffice did not write RTF";

    // Ours, through LibreOffice, as python3-docx reads it.
    std::string read = Capture("/usr/bin/python3 '" + script + "' dump '" + (dir / "ours.docx").string() + "'");
    EXPECT_EQ(read, kExpected);

    // LibreOffice's RTF, as we read it.
    TestHost host2;
    Services theirs(host2);
    // Starts as a failure, so the check below passes only if StreamIn reports success.
    HRESULT hr = E_FAIL;
    StreamIn(theirs, ReadFile(dir / "theirs.rtf"), SF_RTF, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Dump(theirs), kExpected);

    // Reached only if no ASSERT returned early, so the files of such a run stay on disk; setting
    // the variable keeps them otherwise.
    if (!std::getenv("QV_KEEP_PEER_FILES"))
        fs::remove_all(dir);
}

} // namespace
