// The framework's records of the native stream (current and older forms, hand-built streams)
// and new cell names.
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<BYTE> Bytes(CMemFile& file)
{
    std::vector<BYTE> out(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), UINT(out.size()));
    return out;
}

// One command: u16 code, u16 length, payload (little-endian).
void Put(std::vector<BYTE>& out, WORD code, const std::vector<BYTE>& payload)
{
    out.push_back(BYTE(code));
    out.push_back(BYTE(code >> 8));
    out.push_back(BYTE(payload.size()));
    out.push_back(BYTE(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<BYTE> I32(int v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

std::vector<BYTE> Wide(const char16_t* s, bool terminator = true)
{
    std::vector<BYTE> out;
    for (; *s; ++s) {
        out.push_back(BYTE(*s));
        out.push_back(BYTE(*s >> 8));
    }
    if (terminator) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

void FillCell(CQVCell& cell)
{
    cell.m_strName = u"Amount";
    cell.m_bBrowse = 1;
    cell.m_nFieldType = 1;
    cell.m_strDataSourceName = u"Clients";
    cell.m_strDataSourceType = u"dBASE";
    cell.m_strDataSourceItem = u"Größe";
    cell.m_strLookupName = u"Look";
    cell.m_strLookupType = u"T";
    cell.m_strLookupItem1 = u"I1";
    cell.m_strLookupItem2 = u"I2";
    cell.m_strLookupValues = u"a;b;c";
}

void ExpectSameCell(const CQVCell& a, const CQVCell& b)
{
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_bBrowse, b.m_bBrowse);
    EXPECT_EQ(a.m_nFieldType, b.m_nFieldType);
    EXPECT_EQ(a.m_strDataSourceName, b.m_strDataSourceName);
    EXPECT_EQ(a.m_strDataSourceType, b.m_strDataSourceType);
    EXPECT_EQ(a.m_strDataSourceItem, b.m_strDataSourceItem);
    EXPECT_EQ(a.m_strLookupName, b.m_strLookupName);
    EXPECT_EQ(a.m_strLookupType, b.m_strLookupType);
    EXPECT_EQ(a.m_strLookupItem1, b.m_strLookupItem1);
    EXPECT_EQ(a.m_strLookupItem2, b.m_strLookupItem2);
    EXPECT_EQ(a.m_strLookupValues, b.m_strLookupValues);
}

class Exchange : public ::testing::TestWithParam<int> {};

TEST_P(Exchange, CellAndRectangleRecordsRoundTrip)
{
    const int version = GetParam();
    CQVCell cell;
    FillCell(cell);
    CQVOleRectItem rect;
    rect.m_ptPos = CPoint(-10, 20);
    rect.m_sizeActive = CSize(300, 200);
    rect.m_sizeActiveBase = CSize(30, 20);
    rect.m_size = CSize(-5, 7);
    rect.m_sizeBase = CSize(1, 2);
    rect.m_dwHandle = 0x80000001u;

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQVRWExchange rw(version);
        rw.Begin(ar);
        rw.WriteQVCell(&cell);
        rw.WriteOleRectItem(&rect);
        rw.WriteQVDoc(nullptr);
        rw.End();
    }
    const std::vector<BYTE> bytes = Bytes(file);
    // The older form carries ANSI texts, the current form UTF-16.
    const WORD nameCode = WORD(bytes[0] | bytes[1] << 8);
    EXPECT_EQ(nameCode, version == 1 ? QVCMD_CELL_NAME_A : QVCMD_CELL_NAME);

    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CQVRWExchange rw(version);
    rw.Begin(ar);
    CQVCell read;
    rw.SetCurQVCell(&read);
    rw.Read(); // stops at the cell's end
    ExpectSameCell(read, cell);
    EXPECT_EQ(rw.GetCurQVCell(), nullptr);
    CQVOleRectItem readRect;
    rw.SetCurOleRectItem(&readRect);
    rw.Read();
    EXPECT_EQ(readRect.m_ptPos, rect.m_ptPos);
    EXPECT_EQ(readRect.m_sizeActive, rect.m_sizeActive);
    EXPECT_EQ(readRect.m_sizeActiveBase, rect.m_sizeActiveBase);
    EXPECT_EQ(readRect.m_size, rect.m_size);
    EXPECT_EQ(readRect.m_sizeBase, rect.m_sizeBase);
    EXPECT_EQ(readRect.m_dwHandle, rect.m_dwHandle);
    rw.SetCurOleRectItem(nullptr);
    rw.Read(); // the document block, empty without a document
    WORD code = 0, length = 0;
    void* data = nullptr;
    EXPECT_FALSE(rw.ReadCommand(code, data, length));
    rw.End();
}

INSTANTIATE_TEST_SUITE_P(CurrentAndOlder, Exchange, ::testing::Values(0, 1));

TEST(ExchangeReader, HandBuiltStreamWithUnterminatedAndShortPayloads)
{
    std::vector<BYTE> s;
    Put(s, QVCMD_CELL_NAME_A, {'F', 'i', 'e', 'l', 'd'}); // no terminator: taken up to its length
    Put(s, QVCMD_DS_NAME, Wide(u"Src", false));
    Put(s, QVCMD_DS_TYPE_A, {'x', 0, 'y'}); // stops at the zero
    Put(s, QVCMD_CELL_BROWSE, {1, 0});       // too short for an i32: 0
    Put(s, QVCMD_CELL_FIELDTYPE, I32(7));
    Put(s, 0x7777, {1, 2, 3});              // unknown to everyone: skipped
    Put(s, QVCMD_CELL_END, {});
    Put(s, QVCMD_DS_ITEM, Wide(u"after")); // after the end: not read into this cell

    CMemFile file(s.data(), UINT(s.size()));
    CArchive ar(&file, CArchive::load);
    CQVRWExchange rw;
    rw.Begin(ar);
    CQVCell cell;
    cell.m_bBrowse = 5;
    rw.SetCurQVCell(&cell);
    rw.Read();
    EXPECT_EQ(cell.m_strName, CString(u"Field"));
    EXPECT_EQ(cell.m_strDataSourceName, CString(u"Src"));
    EXPECT_EQ(cell.m_strDataSourceType, CString(u"x"));
    EXPECT_EQ(cell.m_bBrowse, 0);
    EXPECT_EQ(cell.m_nFieldType, 7);
    EXPECT_TRUE(cell.m_strDataSourceItem.IsEmpty());
    rw.End();
}

TEST(ExchangeReader, ACommandCutShortIsAnErrorNotACrash)
{
    std::vector<BYTE> s;
    Put(s, QVCMD_CELL_NAME, Wide(u"Name"));
    s.insert(s.end(), {BYTE(QVCMD_DS_NAME), BYTE(QVCMD_DS_NAME >> 8), 40, 0, 'a', 0}); // 40 promised, 2 there
    CMemFile file(s.data(), UINT(s.size()));
    CArchive ar(&file, CArchive::load);
    CQVRWExchange rw;
    rw.Begin(ar);
    CQVCell cell;
    rw.SetCurQVCell(&cell);
    bool failed = false;
    try {
        rw.Read();
    } catch (CException* e) {
        failed = true;
        e->Delete();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(cell.m_strName, CString(u"Name"));
}

// A document whose cells are named by a set.
class CNamedCellsDoc : public CQVDoc {
public:
    std::set<std::u16string> names;
    CQVCell any;
    CQVCell* GetQVCell(LPCWSTR name) override { return names.count(name) ? &any : nullptr; }
};

TEST(NewCellName, DigitsGoOnFromTheBaseAndAOneCharacterPrefixKeepsThem)
{
    struct Case {
        std::vector<std::u16string> inUse;
        const char16_t* base;
        const char16_t* expected;
    };
    const Case cases[] = {
        {{u"Field3", u"Field4"}, u"Field3", u"Field5"},
        {{u"Amount"}, u"Amount", u"Amount1"},
        {{u"A7"}, u"A7", u"A77"},
        {{}, u"Free", u"Free"},
        {{u"Field", u"Field1"}, u"Field", u"Field2"},
    };
    for (const Case& c : cases) {
        CNamedCellsDoc* doc = new CNamedCellsDoc;
        doc->names.insert(c.inUse.begin(), c.inUse.end());
        EXPECT_EQ(doc->GetNewCellName(c.base), CString(c.expected)) << std::string(c.base, c.base + 1);
        doc->OnCloseDocument();
    }
}

} // namespace
