// Character and paragraph exceptions, master text styles and their exchange with the host.
#include "servers/pptconv/presentation/TextFormat.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjBase.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// Copies the written bytes into a vector, so they can be compared with what the builders return.
std::vector<BYTE> Bytes(const RecordOutStream& out) { return {out.Bytes().begin(), out.Bytes().end()}; }

// A host text style that keeps what it is given and gives it back.
class KeptStyle final : public IQVPPTTextStyle {
public:
    // The setters below keep the very pointers they are given, so this object owns those blocks
    // and frees them with the COM task allocator.
    ~KeptStyle()
    {
        for (auto& [i, b] : pf)
            CoTaskMemFree(b);
        for (auto& [i, b] : cf)
            CoTaskMemFree(b);
    }
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    // The counts are constants because the test holds this object on the stack; releasing it must
    // not delete it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The number of levels is the number of paragraph formats kept; with none, the result is
    // S_FALSE.
    STDMETHODIMP GetLevelCount(LONG* n) override { *n = static_cast<LONG>(pf.size()); return *n ? S_OK : S_FALSE; }
    STDMETHODIMP SetLevelParaformat(LONG i, PptParaFormat* p) override { pf[i] = reinterpret_cast<BYTE*>(p); sizes[i] = 0; return S_OK; }
    STDMETHODIMP SetLevelCharformat(LONG i, PptCharFormat* c) override { cf[i] = reinterpret_cast<BYTE*>(c); return S_OK; }
    // Room for the largest block: 48 fixed bytes and 32 tab stops of four bytes, 176 in all.
    STDMETHODIMP GetLevelParaformat(LONG i, PptParaFormat** p) override { return Copy(pf, i, 48 + 4 * 32, reinterpret_cast<BYTE**>(p)); }
    STDMETHODIMP GetLevelCharformat(LONG i, PptCharFormat** c) override { return Copy(cf, i, 24, reinterpret_cast<BYTE**>(c)); }
    std::map<LONG, BYTE*> pf, cf;
    std::map<LONG, int> sizes;

private:
    // Hands out a fresh block on each call, so the receiver can free it without touching the kept
    // one. A level that was not set makes at() throw.
    HRESULT Copy(std::map<LONG, BYTE*>& from, LONG i, size_t n, BYTE** out)
    {
        *out = static_cast<BYTE*>(CoTaskMemAlloc(n));
        std::memset(*out, 0, n);
        // A paragraph block is only as long as its tab stops need, with their count in bytes 34
        // and 35, low byte first. Two stops make 56 bytes; copying the full 176 would read past
        // the kept block, and the rest stays zero.
        size_t have = &from == &cf ? 24 : 48 + 4 * static_cast<size_t>(from.at(i)[34] | from.at(i)[35] << 8);
        std::memcpy(*out, from.at(i), std::min(n, have));
        return S_OK;
    }
};

} // namespace

TEST(CharException, TableOfMasks)
{
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        DWORD mask;
        std::vector<BYTE> writtenMode0;
    };
    // The file's mask bits differ from those in memory: size is 0x20000 in the file and 0x800 in
    // dwMask. In the last case two unknown bits each cost one word, which must be consumed
    // although nothing of it is written back.
    const Case cases[] = {
        {"size only", Cat({U32({0x20000}), U16({24})}), 0x800, Cat({U32({0x20000}), U16({24})})},
        {"bold and italic, style dropped without 0x1000", Cat({U32({0x3}), U16({3})}), 0x3, U32({0})},
        {"font, colour, position", Cat({U32({0xD0000}), U16({2}), U32({0x05000000}), U16({0xFFF6})}), 0xA100,
         Cat({U32({0xD0000}), U16({2}), U32({0x05000000}), U16({0xFFF6})})},
        {"unknown bits are skipped", Cat({U32({0x01120000}), U16({18}), U16({0xAAAA}), U16({0xBBBB})}), 0x800,
         Cat({U32({0x20000}), U16({18})})},
    };
    for (const Case& c : cases) {
        ByteCursor cur(c.file);
        CharFormat cf = ReadCharException(cur);
        EXPECT_FALSE(cur.Failed()) << c.name;
        EXPECT_EQ(cur.Remaining(), 0u) << c.name;
        EXPECT_EQ(cf.dwMask, c.mask) << c.name;
        RecordOutStream out;
        WriteCharException(out, cf, 0);
        EXPECT_EQ(Bytes(out), c.writtenMode0) << c.name;
    }
    // With 0x1000 set the style word is written. Mode 0 keeps the mask 0x3, while mode 1 announces
    // 0xFFFF over the same style.
    CharFormat styled;
    styled.dwMask = 0x1003;
    styled.cfStyle = 3;
    RecordOutStream mode0, mode1;
    WriteCharException(mode0, styled, 0);
    WriteCharException(mode1, styled, 1);
    EXPECT_EQ(Bytes(mode0), Cat({U32({0x3}), U16({3})}));
    EXPECT_EQ(Bytes(mode1), Cat({U32({0xFFFF}), U16({3})}));
    // The mask announces size and colour, but the bytes end after the size.
    auto cutBytes = Cat({U32({0x60000}), U16({1})});
    ByteCursor cut(cutBytes);
    (void)ReadCharException(cut);
    EXPECT_TRUE(cut.Failed());
}

TEST(ParaException, WrapWordTabsAndOrder)
{
    // Fields follow in a fixed order: alignment, tab count and stops, then one wrap word shared by
    // three mask bits. Its value 6 is binary 110: character wrap off, word wrap and overflow on.
    auto file = Cat({U32({(0x7u << 17) | (1u << 20) | (1u << 11)}), U16({2}), U16({2}), U32({100, 200}), U16({6})});
    ByteCursor c(file);
    ParaFormat pf = ReadParaException(c);
    EXPECT_EQ(c.Remaining(), 0u);
    // The three wrap bits move down by two places, from 0xE0000 in the file to 0x38000 in memory.
    EXPECT_EQ(pf.dwMask, 0x38000u | 0x2000 | 0x40);
    EXPECT_EQ(pf.pfCharWrap, 0);
    EXPECT_EQ(pf.pfWordWrap, 1);
    EXPECT_EQ(pf.pfOverflow, 1);
    EXPECT_EQ(pf.pfTabCount, 2);
    RecordOutStream out;
    WriteParaException(out, pf);
    EXPECT_EQ(Bytes(out), Cat({U32({0x800u | 0x100000 | 0x20000 | 0x40000 | 0x80000}), U16({2}), U16({2}), U32({100, 200}), U16({6})}));

    // 40 announced stops: all consumed, 32 kept, the field behind them still read.
    std::vector<BYTE> many = Cat({U32({(1u << 20) | (1u << 21)}), U16({40})});
    // Each stop's value is its own index, so finding 31 in the last slot shows that the first 32
    // were kept.
    for (DWORD i = 0; i < 40; ++i) {
        auto t = U32({i});
        many.insert(many.end(), t.begin(), t.end());
    }
    auto dir = U16({1});
    many.insert(many.end(), dir.begin(), dir.end());
    ByteCursor m(many);
    ParaFormat big = ReadParaException(m);
    EXPECT_FALSE(m.Failed());
    EXPECT_EQ(big.pfTabCount, 32);
    EXPECT_EQ(big.tabs[31], 31u);
    // Would be read from a leftover tab stop if the eight surplus ones were not consumed.
    EXPECT_EQ(big.pfTextDirection, 1);
    // The interface form never carries more than 32 either.
    ParaFormat wide = big;
    wide.pfTabCount = 200;
    auto block = ParaFormatToInterface(wide);
    EXPECT_EQ(block.size(), 48u + 4 * 32);
}

TEST(TextMasterStyle, LevelIndicesAboveTypeFourAndDefaults)
{
    // Type 5 writes an index word before each level, which types up to four do without.
    CPPTTextStyleSheet centred;
    centred.SetDefaults(5);
    centred.levels.resize(3);
    RecordOutStream out;
    centred.Save(out);
    // The first eight bytes are the record header, so the comparison starts at the level count.
    auto bytes = Bytes(out);
    // count 3, then index 0, para exception (mask 0x80F... for flags and alignment), char exception.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 8, bytes.begin() + 12), Cat({U16({3}), U16({0})}));
    auto rec = MakeRecord(bytes);
    ASSERT_TRUE(rec);
    CPPTTextStyleSheet back;
    back.Load(*rec);
    EXPECT_EQ(back.type, 5u);
    ASSERT_EQ(back.levels.size(), 3u);
    // Checking the last level shows that the index words before it were read in step.
    EXPECT_EQ(back.levels[2].pf.pfTextAlignment, 1);

    CPPTTextStyleSheet body;
    body.SetDefaults(1);
    ASSERT_EQ(body.levels.size(), 5u);
    RecordOutStream b;
    body.Save(b);
    auto bb = Bytes(b);
    auto r2 = MakeRecord(bb);
    CPPTTextStyleSheet body2;
    body2.Load(*r2);
    ASSERT_EQ(body2.levels.size(), 5u);
    EXPECT_EQ(body2.levels[1].pf.pfIndent, 288);
    EXPECT_EQ(body2.levels[3].cf.cfSize, 20);
    CPPTTextStyleSheet none;
    none.SetDefaults(3);
    EXPECT_TRUE(none.levels.empty());

    // A record announcing more levels than it holds gives the levels it has.
    auto shortRec = Atom(kRecTextMasterStyleAtom, Cat({U16({4}), U32({0}), U32({0x20000}), U16({10}), U32({0x20000})}), 1).Bytes();
    // The instance 1 is the style's type, so no index words are expected. Four levels are
    // announced; the first is complete, and the second ends right after a paragraph mask that
    // calls for a wrap word. The incomplete level is dropped.
    auto r3 = MakeRecord(shortRec);
    CPPTTextStyleSheet cut;
    cut.Load(*r3);
    EXPECT_EQ(cut.levels.size(), 1u);
}

TEST(TextMasterStyle, HostExchangeKeepsEveryLevel)
{
    CPPTTextStyleSheet notes;
    notes.SetDefaults(2);
    // Tab stops on one level give its block another length than the rest, which tests the variable
    // part of the exchange.
    notes.levels[0].pf.pfTabCount = 2;
    notes.levels[0].pf.tabs[0] = 100;
    notes.levels[0].pf.tabs[1] = 300;
    KeptStyle host;
    notes.HandOver(&host);
    ASSERT_EQ(host.pf.size(), 5u);
    // The type is given here, and the levels then come from the host.
    CPPTTextStyleSheet back(2);
    back.FillFromHost(&host);
    ASSERT_EQ(back.levels.size(), 5u);
    // Compares whole levels, masks and tab stops included, so a field lost in either direction
    // shows up.
    EXPECT_EQ(back.levels, notes.levels);
}
