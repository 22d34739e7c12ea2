#include "apps/qvshow/text/TextExchange.h"

#include "apps/qvshow/text/Text.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

namespace {

struct TextHolder {
    CPText* t = new CPText;
    ~TextHolder() { t->ExternalRelease(); }
};

std::vector<BYTE> CharChunk(LONG start, LONG end, DWORD mask, SHORT symbolFont)
{
    std::vector<CharRun> runs(1);
    runs[0].start = start;
    runs[0].end = end;
    runs[0].format.mask = mask;
    runs[0].format.symbolFont = symbolFont;
    return qvshow::packed::WriteCharFormats(runs);
}

} // namespace

TEST(TextExchange, RichTextRoundTrip)
{
    TextHolder h;
    BSTR one = SysAllocString(u"x");
    EXPECT_EQ(qvshow::exchange::SetText(*h.t, 1, one), S_OK);
    SysFreeString(one);
    EXPECT_EQ(h.t->ByteLength(), 3);
    BSTR out = nullptr;
    EXPECT_EQ(qvshow::exchange::GetText(*h.t, 1, &out), S_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(SysStringByteLen(out), 3u);
    SysFreeString(out);
    EXPECT_EQ(qvshow::exchange::GetText(*h.t, 0, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    BSTR plain = SysAllocString(u"abc");
    qvshow::exchange::SetText(*h.t, 0, plain);
    SysFreeString(plain);
    EXPECT_EQ(qvshow::exchange::GetText(*h.t, 0, &out), S_OK);
    EXPECT_EQ(std::u16string(out), u"abc");
    SysFreeString(out);
    EXPECT_EQ(qvshow::exchange::GetText(*h.t, 0, nullptr), E_INVALIDARG);
}

TEST(TextExchange, SymbolRunsAreSplitAndConverted)
{
    TextHolder h;
    h.t->StoreText(u"A\uF041B");
    std::vector<BYTE> chunk = CharChunk(0, 3, kCharSymbolFont | kCharSize, 5);
    ASSERT_EQ(qvshow::exchange::SetCharformats(*h.t, 1, chunk), S_OK);
    EXPECT_EQ(h.t->GetString(), u"AAB");
    const auto& runs = h.t->CharRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].format.symbolFont, -1);
    EXPECT_FALSE(runs[0].format.mask & kCharSymbolFont);
    EXPECT_EQ(runs[1].start, 1);
    EXPECT_EQ(runs[1].format.symbolFont, 5);
    EXPECT_EQ(runs[2].format.symbolFont, -1);
    // Runs past the text end stop at it.
    h.t->ReplaceRunsForImport({}, {});
    ASSERT_EQ(qvshow::exchange::SetCharformats(*h.t, 1, CharChunk(2, 40, kCharSymbolFont, 5)), S_OK);
    ASSERT_EQ(h.t->CharRuns().size(), 1u);
    EXPECT_EQ(h.t->CharRuns()[0].end, 3);
}

// A symbol font's characters, narrowed for showing, go back to the filter in the private-use
// form they came in, and only they: read again they are that font's characters once more. (They
// went out as plain letters and came back as text of the run's other font: "\uF065" printed as
// "e", not as the symbol font's epsilon.)
TEST(TextExchange, SymbolCharactersGoBackAsTheyCame)
{
    TextHolder h;
    const std::u16string given = u"x\uF065 and \uF06D=\uF0D6";
    h.t->StoreText(given);
    std::vector<CharRun> runs(3);
    runs[0].start = 0;
    runs[0].end = 1;
    runs[1].start = 1;
    runs[1].end = 7;
    runs[1].format.mask = kCharSymbolFont;
    runs[1].format.symbolFont = 2;
    runs[2].start = 7;
    runs[2].end = 11;
    runs[2].format.mask = kCharSymbolFont;
    runs[2].format.symbolFont = 2;
    const std::vector<BYTE> chunks = qvshow::packed::WriteCharFormats(runs);
    ASSERT_EQ(qvshow::exchange::SetCharformats(*h.t, 3, chunks), S_OK);
    EXPECT_EQ(h.t->GetString(), u"xe and m=\u00D6");
    BSTR out = nullptr;
    ASSERT_EQ(qvshow::exchange::GetText(*h.t, 0, &out), S_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(std::u16string(out, SysStringLen(out)), given);
    SysFreeString(out);
}

TEST(TextExchange, AnswerTable)
{
    TextHolder h;
    LONG count = 9;
    std::vector<BYTE> out(4);
    EXPECT_EQ(qvshow::exchange::GetParaformats(*h.t, &count, &out), S_FALSE);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(qvshow::exchange::GetCharformats(*h.t, &count, &out), S_FALSE);
    EXPECT_EQ(qvshow::exchange::GetParaformats(*h.t, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(qvshow::exchange::GetSpecInfo(*h.t, &count, &out), S_FALSE);
    EXPECT_EQ(qvshow::exchange::GetRulerInfo(*h.t, &out), S_FALSE);
    std::vector<BYTE> some(56);
    EXPECT_EQ(qvshow::exchange::SetParaformats(*h.t, 0, some), S_FALSE);
    EXPECT_EQ(qvshow::exchange::SetParaformats(*h.t, 1, {}), E_INVALIDARG);
    EXPECT_EQ(qvshow::exchange::SetParaformats(*h.t, 2, some), E_INVALIDARG);
    EXPECT_TRUE(h.t->ParaRuns().empty());
    EXPECT_EQ(qvshow::exchange::SetParaformats(*h.t, 1, some), S_OK);
    EXPECT_EQ(qvshow::exchange::SetParaformats(*h.t, 1, some), S_OK);
    EXPECT_EQ(h.t->ParaRuns().size(), 2u);
    EXPECT_EQ(qvshow::exchange::GetParaformats(*h.t, &count, &out), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out.size(), 112u);
    EXPECT_EQ(qvshow::exchange::SetSpecInfo(*h.t, 1, std::vector<BYTE>(19)), E_INVALIDARG);
    EXPECT_EQ(qvshow::exchange::SetSpecInfo(*h.t, 1, std::vector<BYTE>(20)), S_OK);
    EXPECT_EQ(qvshow::exchange::GetSpecInfo(*h.t, &count, &out), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(qvshow::exchange::ClearFormat(*h.t), S_OK);
    EXPECT_TRUE(h.t->ParaRuns().empty());
    EXPECT_EQ(h.t->LanguageRuns().size(), 1u);
    CPRulerInfo ruler;
    ruler.mask = 0x08;
    ruler.leftMargin[0] = 144;
    std::vector<BYTE> bytes(CPRulerInfo::kBytes);
    ruler.Write(std::span<BYTE, CPRulerInfo::kBytes>(bytes.data(), CPRulerInfo::kBytes));
    EXPECT_EQ(qvshow::exchange::SetRulerInfo(*h.t, std::span<const BYTE>(bytes).first(100)), S_FALSE);
    EXPECT_EQ(qvshow::exchange::SetRulerInfo(*h.t, bytes), S_OK);
    EXPECT_EQ(qvshow::exchange::GetRulerInfo(*h.t, &out), S_OK);
    EXPECT_EQ(out, bytes);
}

// A PowerPoint 97-2003 paragraph format whose flags turn the bullet on but say it has no font or
// colour of its own (2 font, 4 colour) leaves both to the text, whatever fields it carries; the
// drawing took them (a master's body whose bullet colour is the scheme's background drew white
// bullets). Flags that give them keep them; a format without bullet flags keeps what it gives.
TEST(TextExchange, BulletFontAndColourApplyOnlyWhereTheFlagsSay)
{
    struct Case {
        DWORD mask;
        WORD flags;
        DWORD kept; // of kParaBulletFont | kParaBulletColor
    };
    const DWORD both = kParaBulletFont | kParaBulletColor;
    const Case cases[] = {
        {kParaBullet | both, 1, 0},
        {kParaBullet | both, 1 | 2, kParaBulletFont},
        {kParaBullet | both, 1 | 4, kParaBulletColor},
        {kParaBullet | both, 1 | 2 | 4 | 8, both},
        {kParaBullet | both, 0, both},
        {both, 0, both},
    };
    for (const Case& c : cases) {
        TextHolder h;
        BSTR text = SysAllocString(u"ab");
        qvshow::exchange::SetText(*h.t, 0, text);
        SysFreeString(text);
        std::vector<ParaRun> runs(1);
        runs[0].start = 0;
        runs[0].end = 3;
        runs[0].format.mask = c.mask;
        runs[0].format.bulletFlags = c.flags;
        runs[0].format.bulletFont = 3;
        runs[0].format.bulletColor = 0x00000000; // the scheme's background
        const std::vector<BYTE> block = qvshow::packed::WriteParaFormats(runs);
        ASSERT_EQ(qvshow::exchange::SetParaformats(*h.t, 1, block), S_OK);
        ASSERT_EQ(h.t->ParaRuns().size(), 1u);
        EXPECT_EQ(h.t->ParaRuns()[0].format.mask & both, c.kept) << c.mask << " " << c.flags;
        EXPECT_EQ(h.t->ParaRuns()[0].format.mask & ~both, c.mask & ~both) << c.mask << " " << c.flags;
    }
}
