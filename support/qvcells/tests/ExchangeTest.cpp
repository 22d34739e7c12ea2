/*
 * Saves sheets to memory files and loads them into other books, once as a stream of commands and
 * once as the older format's records, then compares bytes, values and formats. For the stream,
 * Write and Read drive a SheetExchange in a fixed order: the cell manager is set, Begin attaches
 * the archive, the commands pass, End closes the exchange. Damaged and shortened input must raise
 * an archive exception. The last test watches how the list nodes' allocator grows and reuses its
 * chunks.
 */
#include "support/qvcells/tests/TestSupport.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Exchange.h"
#include "support/qvcells/QVW15.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::Book;
using qvtest::U16;
using qvtest::U8;

namespace {

// A program's exchange: cell blocks around the engine's cell commands (codes of its own),
// everything else passed on.
class SheetExchange : public CCRWExchange {
public:
    enum : WORD { BEGIN_CELL = 259, END_CELL = 260, END = 257, FOREIGN = 999 };
    using CCRWExchange::CCRWExchange;
    // Where cells are created while reading; it must be set before Read, and writing does not use
    // it.
    CCPlainSheet* sheet = nullptr;
    int foreign = 0;
    // Writes the cells of the first 8 columns and rows, column by column; a cell beyond H8 would
    // be left out. The fixed order lets two outputs be compared byte for byte.
    void WriteSheet(CCPlainSheet* s)
    {
        for (BYTE c = 0; c < 8; ++c)
            for (WORD r = 0; r < 8; ++r)
                if (CCCell* cell = s->GetCellAt(c, r)) {
                    // Column, then the row with its low byte first: B3 goes out as 1, 2, 0, and
                    // OnCommand puts the row together again from the last two bytes.
                    BYTE pos[3] = {c, BYTE(r), BYTE(r >> 8)};
                    WriteCountedCommand(BEGIN_CELL, pos, 3);
                    WriteCell(cell);
                    WriteCountedCommand(END_CELL, nullptr, 0);
                }
        WriteManager(s);
        WriteCountedCommand(FOREIGN, "xyz", 3);
        // OnCommand has no case for this code, so reading hands it to the base class, which must
        // let it pass for the stream to reach END.
        WriteCountedCommand(0x0077, "unknown to all", 14);
        WriteCountedCommand(END, nullptr, 0);
    }
    void OnCommand(WORD code, void* data, WORD length) override
    {
        const BYTE* p = static_cast<const BYTE*>(data);
        switch (code) {
        case BEGIN_CELL:
            // The engine's cell commands that follow apply to this current cell, until END_CELL
            // clears it.
            SetCurCell(sheet->GetOrCreateCell(p[0], WORD(p[1] | (p[2] << 8))));
            return;
        case END_CELL:
            SetCurCell(nullptr);
            return;
        case FOREIGN:
            ++foreign;
            return;
        case END:
            Stop();
            return;
        default:
            CCRWExchange::OnCommand(code, data, length);
        }
    }
};

std::vector<BYTE> Write(CCPlainSheet* s, int version)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        SheetExchange x(version);
        x.SetCellManager(s);
        x.Begin(ar);
        x.WriteSheet(s);
        x.End();
        // CArchive buffers its output, so the file has its full length only after this.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// version must be the one the bytes were written with. CMemFile works on the caller's buffer
// directly, so bytes must outlive the file.
void Read(std::vector<BYTE>& bytes, CCPlainSheet* s, int version, int* foreign = nullptr)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    SheetExchange x(version);
    x.sheet = s;
    x.SetCellManager(s);
    x.Begin(ar);
    x.Read();
    x.End();
    if (foreign)
        *foreign = x.foreign;
}

// Covers a number, non-ASCII text, an error, a logical, a date, a formula and a cell that refers
// to itself. The book needs its sheet Data before this runs, as A3 refers to it.
void Fill(Book& b)
{
    b.Set(u"A1", u"1.25");
    b.Set(u"A2", u"gr\u00FC\u00DFe \u4E2D");
    b.Set(u"A3", u"=SUM(A1..A2)*2+Data!B2");
    b.Set(u"B1", u"#N/A");
    b.Set(u"B2", u"TRUE");
    b.Set(u"B3", u"12/31/1999");
    b.Set(u"C1", u"=C1+1");
    b.Calc();
    CCNumberFormat custom;
    custom.setCustomFormat(u"0.0 \"units\"");
    CCCellFormat f;
    f.SetNumberFormat(custom);
    f.SetLock(FALSE);
    f.SetHideZero(TRUE);
    b.sheet->GetCellAt(0, 0)->SetFormat(*b.sheet->ctx(), f);
    b.sheet->Protect(u"pw");
}

} // namespace

TEST(CommandStream, WritesReadsAndWritesTheSameBytes)
{
    for (int version : {0, 1}) {
        Book b;
        b.Add(u"Data");
        Fill(b);
        std::vector<BYTE> first = Write(b.sheet, version);
        Book c;
        c.Add(u"Data");
        int foreign = 0;
        Read(first, c.sheet, version, &foreign);
        EXPECT_EQ(foreign, 1);
        // Writing the reloaded sheet again reveals what reading lost without naming it. This holds
        // for version 1, the older form, too: the character that became ? in the first bytes stays
        // ? in the second.
        EXPECT_EQ(Write(c.sheet, version), first) << "version " << version;
        cells::CTX& ctx = *c.sheet->ctx();
        EXPECT_EQ(U8(c.sheet->GetCellAt(0, 2)->GetFormulaString(ctx)), "=SUM(A1..A2)*2+Data!B2");
        EXPECT_EQ(U8(c.sheet->Shown(u"A1")), "1.3 units");
        // The two lock answers differ. Fill gave A1 a format with the lock off, yet after loading
        // the format says locked and the cell says not; whether a cell is locked is a question for
        // the cell, not for its format.
        EXPECT_TRUE(c.sheet->GetCellAt(0, 0)->GetFormat().IsLock());
        EXPECT_FALSE(c.sheet->GetCellAt(0, 0)->IsLocked());
        EXPECT_TRUE(c.sheet->GetCellAt(2, 0)->IsFormulaCirc());
        EXPECT_TRUE(c.sheet->ValueAt(u"B2")->IsLogical());
        EXPECT_EQ(c.sheet->ValueAt(u"B3")->GetSubKind(), NSK_DATE);
        EXPECT_TRUE(c.sheet->IsProtected());
        EXPECT_TRUE(c.sheet->UnProtect(u"pw"));
        // The older form keeps texts in the ANSI code page.
        std::string text = U8(c.sheet->Shown(u"A2"));
        // The literals are split after \x9F because a hex escape runs on over following hex
        // digits, and e is one.
        EXPECT_EQ(text, version == 0 ? "gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD" : "gr\xC3\xBC\xC3\x9F" "e ?");
    }
}

TEST(CommandStream, FramingIsCodeLengthPayload)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CCRWBase x;
        x.Begin(ar);
        x.WriteCommand(0x1234, "ab", 2);
        x.WriteCommand(7, nullptr, 0);
        x.End();
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x34, 0x12, 2, 0, 'a', 'b', 7, 0, 0, 0}));
    // A command cut short is an error, not a read past the end.
    for (size_t n : {1u, 3u, 5u}) {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + long(n));
        CMemFile in(cut.data(), UINT(cut.size()));
        CArchive ar(&in, CArchive::load);
        CCRWBase x;
        x.Begin(ar);
        bool threw = false;
        try {
            x.Read();
        } catch (CArchiveException* e) {
            threw = true;
            e->Delete();
        }
        EXPECT_TRUE(threw) << n;
    }
}

TEST(OlderFormat, RecordsRoundTripAndBadDataIsRefused)
{
    Book b;
    b.Set(u"C5", u"=A1*2");
    b.Set(u"A1", u"3.5");
    b.Set(u"B2", u"caf\u00E9");
    b.Calc();
    CCQVW15Convert conv(b.sheet);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (BYTE c = 0; c < 3; ++c)
            for (WORD r = 0; r < 5; ++r)
                if (CCCell* cell = b.sheet->GetCellAt(c, r)) {
                    CCQVW15_Cell old;
                    conv.ConvertTo15(old, *cell);
                    old.Write(ar);
                }
        CCQVW15_Coords xy;
        xy.col = 3;
        xy.row = 9;
        xy.WriteCoords(ar);
        // The list nodes live on the stack, so just their refs are deleted below; FreeRefList is
        // used for the list that ReadRefList builds.
        SCQVW15_RefList second{new CCRegionRef(0, 0, 2, 4), nullptr};
        SCQVW15_RefList first{new CCNameRef(u"Total"), &second};
        CCQVW15Exchange::WriteRefList(ar, &first);
        delete first.ref;
        delete second.ref;
        // A null string differs from a present one: ReadString16 returns false for this and true
        // for abc.
        CCQVW15Exchange::WriteString16(ar, nullptr);
        CCQVW15Exchange::WriteString16(ar, "abc");
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));

    Book c;
    {
        CMemFile in(bytes.data(), UINT(bytes.size()));
        CArchive ar(&in, CArchive::load);
        for (int i = 0; i < 3; ++i) {
            CCQVW15_Cell old;
            old.Read(ar);
            CCRef* pos = nullptr;
            // Old records count columns and rows from 1, the sheet from 0: C5 is stored as 3, 5
            // and becomes cell 2, 4.
            CCPlainCell* cell = c.sheet->GetOrCreateCell(BYTE(old.col - 1), WORD(old.row - 1));
            CCQVW15Convert(c.sheet).ConvertTo95(*cell, &pos, old);
            ASSERT_NE(pos, nullptr);
            EXPECT_EQ(pos->GetType(), RK_CELL);
            delete pos;
        }
        CCQVW15_Coords xy;
        xy.ReadCoords(ar);
        EXPECT_EQ(xy.col, 3);
        EXPECT_EQ(xy.row, 9);
        SCQVW15_RefList* list = CCQVW15Exchange::ReadRefList(ar);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ref->GetType(), RK_NAME);
        ASSERT_NE(list->next, nullptr);
        EXPECT_EQ(U8(list->next->ref->PrintText(nullptr)), "A1..C5");
        CCQVW15Exchange::FreeRefList(list);
        std::string s;
        EXPECT_FALSE(CCQVW15Exchange::ReadString16(ar, s));
        EXPECT_TRUE(CCQVW15Exchange::ReadString16(ar, s));
        EXPECT_EQ(s, "abc");
    }
    c.Calc();
    EXPECT_EQ(c.Num(u"C5"), 7);
    EXPECT_EQ(U8(c.sheet->Shown(u"B2")), "caf\xC3\xA9");
    // Damaged: an impossible position, kind, count or a short record.
    std::vector<std::vector<BYTE>> bad = {
        {0, 0, 0, 0, 1, 0, 0, 0, 0},           // column 0
        {1, 0, 0, 0, 1, 0, 0, 0, 9},           // kind 9
        {1, 0, 0, 0, 1, 0, 0, 0, 2, 10, 0, 'a'}, // text shorter than its length
        {1, 0, 0, 0, 1, 0, 0, 0, 1, 0},        // error kind 0
    };
    for (auto& d : bad) {
        CMemFile in(d.data(), UINT(d.size()));
        CArchive ar(&in, CArchive::load);
        CCQVW15_Cell old;
        bool threw = false;
        try {
            old.Read(ar);
        } catch (CArchiveException* e) {
            threw = true;
            e->Delete();
        }
        EXPECT_TRUE(threw);
        // The first record holds column 0, yet col is 1 after the throw, so a refused position is
        // not left in the record.
        EXPECT_EQ(old.col, 1);
    }
    // A count of 0x7FFFFFFF, low byte first, with no items after it: it must end in an exception,
    // not in a list.
    std::vector<BYTE> count = {0xFF, 0xFF, 0xFF, 0x7F};
    CMemFile in(count.data(), UINT(count.size()));
    CArchive ar(&in, CArchive::load);
    // The archive exception is a pointer that needs Delete, so it is caught inside and swapped for
    // an int that EXPECT_THROW can match.
    EXPECT_THROW(
        {
            try {
                CCQVW15Exchange::ReadRefList(ar);
            } catch (CArchiveException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(OlderFormat, NumberFormatRecordKeepsTheBits)
{
    CCNumberFormat f;
    f.SetDefault(NFT_DATE, &cells::invariant_LCTX);
    f.setMonthType(1);
    f.setDelimiter(u'-');
    CCQVW15_NumberFormat rec;
    CCQVW15Convert::ConvertTo15(f, rec);
    EXPECT_EQ(rec.bytes[0], NFT_DATE);
    EXPECT_EQ(rec.bytes[3], 0);
    EXPECT_EQ(rec.bytes[4], u'-');
    for (int i = 8; i < 20; ++i)
        EXPECT_EQ(rec.bytes[i], 0);
    CCNumberFormat back;
    CCQVW15Convert::ConvertTo95(rec, back);
    // The month type has no byte check above; this comparison after the way back covers it.
    EXPECT_TRUE(back.IsEqual(f));
}

TEST(BlockAllocator, ChunksOfAThousandBlocks)
{
    std::vector<CCRefList*> nodes;
    int before = CCRefList::ChunkCountForTesting();
    // Use up whatever is free, then count chunks from a clean start.
    for (int i = 0; i < 1000; ++i)
        nodes.push_back(new CCRefList);
    int start = CCRefList::ChunkCountForTesting();
    EXPECT_GE(start, before);
    std::vector<CCRefList*> more;
    int firstGrowth = -1;
    // With up to 1000 blocks still free, 2001 allocations need at least 1001 more. That takes two
    // new chunks of 1000, and the first growth comes at index 1000 at the latest.
    for (int i = 0; i < 2001; ++i) {
        more.push_back(new CCRefList);
        if (firstGrowth < 0 && CCRefList::ChunkCountForTesting() > start)
            firstGrowth = i;
    }
    EXPECT_GE(CCRefList::ChunkCountForTesting(), start + 2);
    EXPECT_LT(firstGrowth, 1001);
    for (CCRefList* n : more)
        delete n;
    for (CCRefList* n : nodes)
        delete n;
    // 3001 nodes have just been freed, so the 2000 allocated next need no further chunk.
    int chunks = CCRefList::ChunkCountForTesting();
    std::vector<CCRefList*> again;
    for (int i = 0; i < 2000; ++i)
        again.push_back(new CCRefList);
    EXPECT_EQ(CCRefList::ChunkCountForTesting(), chunks); // freed blocks are used again
    for (CCRefList* n : again)
        delete n;
    CCRefList* list = nullptr;
    list = RefListAddLastItem(list, new CCRCRef(1, 2));
    list = RefListAddLastItem(list, new CCNameRef(u"x"));
    EXPECT_EQ(RefListCount(list), 2);
    RefListFree(list);
    SCItemList* item = new SCItemList;
    EXPECT_GE(SCItemList::ChunkCountForTesting(), 1);
    delete item;
}
