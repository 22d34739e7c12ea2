// The framework's records of the native stream (current and older forms, hand-built streams)
// and new cell names.
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "libs/qvcore/app/ModuleState.h"
#include "support/qvcells/CellManager.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Returns the whole content whatever the position was, and leaves the position at the end, so a
// caller that goes on to read the file must seek back to the beginning first. An empty file gives
// an empty vector without a read.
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
    // Both header numbers go low byte first: code 0x1234 with a payload of three bytes starts 34
    // 12 03 00. The length field has 16 bits, so a payload must stay under 65536 bytes for its
    // length to match what follows.
    out.push_back(BYTE(code));
    out.push_back(BYTE(code >> 8));
    out.push_back(BYTE(payload.size()));
    out.push_back(BYTE(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Lowest byte first, so I32(7) is 7, 0, 0, 0. Negative values come out in two's complement.
std::vector<BYTE> I32(int v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// Each UTF-16 unit becomes two bytes, low byte first. The length counts the terminator when there
// is one: u"Src" gives 8 bytes with it and 6 without it.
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

// The nine texts all differ, so a reader or writer that swaps two of them fails the comparison.
// One holds letters outside ASCII, which have to survive the ANSI form as well as the UTF-16 one.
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

// Uses EXPECT throughout rather than ASSERT, so one run reports every field that differs and not
// just the first. A field added to the cell's record needs a line here and a value in FillCell, or
// its loss goes unnoticed.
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

// The parameter is the version number handed to the exchange object. Writer and reader in a test
// must be given the same one.
class Exchange : public ::testing::TestWithParam<int> {};

TEST_P(Exchange, CellAndRectangleRecordsRoundTrip)
{
    const int version = GetParam();
    CQVCell cell;
    FillCell(cell);
    CQVOleRectItem rect;
    // A negative coordinate, a negative extent and a handle with its top bit set show that the
    // full 32 bits come back, with their sign where there is one.
    rect.m_ptPos = CPoint(-10, 20);
    rect.m_sizeActive = CSize(300, 200);
    rect.m_sizeActiveBase = CSize(30, 20);
    rect.m_size = CSize(-5, 7);
    rect.m_sizeBase = CSize(1, 2);
    rect.m_dwHandle = 0x80000001u;

    CMemFile file;
    {
        // The storing archive buffers what it is given. Its block ends before the file is looked
        // at, so that its destructor has flushed everything into the file by then.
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
    // The reader fills whichever object is set as current, and one Read takes one block. Each
    // record therefore needs its own object set before its own Read, in the order the records were
    // written. The cell is unset by the reader at its end, as the null check below shows.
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
    // Unset by hand, so that the document block that comes next cannot write into readRect.
    rw.SetCurOleRectItem(nullptr);
    rw.Read(); // the document block, empty without a document
    WORD code = 0, length = 0;
    void* data = nullptr;
    // With the three blocks taken there must be no command left, which shows that the reads
    // consumed exactly what the writes produced.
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
    // Starts at a value other than 0, so that the 0 expected below proves the short payload was
    // stored as 0 and not just passed over.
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
    // The framework throws its exceptions by pointer, so the handler has to release the object
    // with Delete.
    bool failed = false;
    try {
        rw.Read();
    } catch (CException* e) {
        failed = true;
        e->Delete();
    }
    EXPECT_TRUE(failed);
    // Commands are applied as they are read: the complete one before the cut has already reached
    // the cell when the error is thrown.
    EXPECT_EQ(cell.m_strName, CString(u"Name"));
}

// A document whose cells are named by a set.
class CNamedCellsDoc : public CQVDoc {
public:
    std::set<std::u16string> names;
    // One cell stands for every name in the set. The name search only needs to know whether a cell
    // came back, so this cell's own name plays no part.
    CQVCell any;
    // Naming a new cell asks this lookup whether a candidate is taken, which lets a test fix the
    // names in use without making cells. The comparison here is exact, with regard to case.
    CQVCell* GetQVCell(LPCWSTR name) override { return names.count(name) ? &any : nullptr; }
};

TEST(NewCellName, DigitsGoOnFromTheBaseAndAOneCharacterPrefixKeepsThem)
{
    struct Case {
        std::vector<std::u16string> inUse;
        const char16_t* base;
        const char16_t* expected;
    };
    // Field3 splits into Field and 3; 4 is taken too, so 5 is given. Amount has no digits and gets
    // 1. A7 has just one character before its digit, so the 7 stays in the prefix and the result
    // is A77, not A8. A base that is not in use, such as Free, comes back unchanged.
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
        // Closing also deletes the document, since its automatic deletion is left on. That is why
        // it is made with new and must not be touched after this call.
        doc->OnCloseDocument();
    }
}

TEST(NewCellName, TheDocumentsCellsCountWhateverTheirCase)
{
    // The cells among the document's items hold their names, compared without regard to case.
    CQVDoc* doc = new CQVDoc;
    for (const char16_t* name : {u"field_1_1", u"FIELD_1_2", u"Field_1_4"}) {
        auto* cell = new CQVCell;
        cell->m_strName = name;
        doc->AddItem(cell);
    }
    // Counting from 1, Field_1_2 is taken by FIELD_1_2, so 3 is the first free number; 4 is never
    // reached. The result keeps the letter case of the base asked for, not that of the cells
    // found.
    EXPECT_EQ(doc->GetNewCellName(u"Field_1_1"), CString(u"Field_1_3"));
    EXPECT_EQ(doc->GetNewCellName(u"field_1_4"), CString(u"field_1_5"));
    EXPECT_EQ(doc->GetNewCellName(u"Other"), CString(u"Other"));
    doc->OnCloseDocument();
}

namespace {

// A cell joining doc under a name the document gives it from base.
CQVCell* NewNamedCell(CQVDoc* doc, const char16_t* base)
{
    // The cell is named before it joins, and it joins before the next name is asked for, so each
    // call sees the cells of all earlier calls.
    auto* cell = new CQVCell;
    cell->m_strName = doc->GetNewCellName(base);
    doc->AddItem(cell);
    return cell;
}

} // namespace

TEST(NewCellName, NamesStayUniqueAfterDeletesAndRenames)
{
    CQVDoc* doc = new CQVDoc;
    std::vector<CQVCell*> cells;
    // The cell at index i gets field_1_ followed by i + 1, so the deletes below free field_1_4,
    // field_1_18 and field_1_40.
    for (int i = 0; i < 40; ++i)
        cells.push_back(NewNamedCell(doc, u"field_1_1"));
    // Cells go, one is renamed to a name further on and one to a name of another case.
    for (int i : {3, 17, 39})
        delete cells[size_t(i)];
    // These two were field_1_6 and field_1_7. Their new names lie beyond the 40 given so far,
    // where later numbering will run into them.
    cells[5]->SetName(u"field_1_45");
    cells[6]->SetName(u"FIELD_1_46");
    // Twenty more names carry the numbering past 45 and 46, which the renamed cells hold, one of
    // them in capitals. They also leave the freed field_1_4 alone, as the check after the loop
    // finds it still available.
    for (int i = 0; i < 20; ++i)
        NewNamedCell(doc, u"field_1_1");
    // A name freed by a delete is given again when asked for by itself.
    EXPECT_EQ(doc->GetNewCellName(u"field_1_4"), CString(u"field_1_4"));

    std::set<std::u16string> seen;
    int count = 0;
    POSITION pos = doc->GetStartPosition();
    while (pos)
        if (auto* cell = dynamic_cast<CQVCell*>(doc->GetNextItem(pos))) {
            ++count;
            std::u16string folded(cell->GetName().GetString());
            // Folding A to Z is enough because the names here hold only ASCII letters. Without it
            // field_1_46 and FIELD_1_46 would count as two different names.
            for (char16_t& c : folded)
                c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
            EXPECT_TRUE(seen.insert(folded).second) << "twice: " << std::string(folded.begin(), folded.end());
        }
    // 40 made, 3 deleted, 20 added: deleting a cell also takes it out of the document's items.
    EXPECT_EQ(count, 57);
    doc->OnCloseDocument();
}

TEST(NewCellName, CellsAreFoundByTheirCurrentName)
{
    CQVDoc* doc = new CQVDoc;
    CQVCell* a = NewNamedCell(doc, u"Amount");
    CQVCell* b = NewNamedCell(doc, u"Amount");
    EXPECT_EQ(b->GetName(), CString(u"Amount1"));
    EXPECT_EQ(doc->FindCellNamed(u"AMOUNT"), a);
    a->SetName(u"Total");
    EXPECT_EQ(doc->FindCellNamed(u"amount"), nullptr);
    EXPECT_EQ(doc->FindCellNamed(u"total"), a);
    // The cell passed in is left out of the search: Total belongs to a, so it is taken for b but
    // not for a, which may keep its own name in another letter case.
    EXPECT_TRUE(doc->IsCellNameUsedByOther(b, u"TOTAL"));
    EXPECT_FALSE(doc->IsCellNameUsedByOther(a, u"TOTAL"));
    // A name written without telling the document is still found, and the old one not.
    b->m_strName = u"Price";
    // The lookup has to go by the name a cell holds now, since the direct write above gave the
    // document no notice of the change.
    EXPECT_EQ(doc->FindCellNamed(u"Amount1"), nullptr);
    EXPECT_EQ(doc->FindCellNamed(u"price"), b);
    // Of two cells of one name the first of the document's items is found; a deleted one is not.
    b->SetName(u"Total");
    // SetName let b take a name that a already holds, so uniqueness is not enforced there. A
    // caller that needs it has to ask IsCellNameUsedByOther first.
    EXPECT_EQ(doc->FindCellNamed(u"Total"), a);
    delete a;
    EXPECT_EQ(doc->FindCellNamed(u"Total"), b);
    delete b;
    EXPECT_EQ(doc->FindCellNamed(u"Total"), nullptr);
    EXPECT_EQ(doc->GetNewCellName(u"Total"), CString(u"Total"));
    doc->OnCloseDocument();
}

// New items take handles no item of the document holds: after the last one's, after one set on
// an earlier item, and the largest again once its item is gone.
TEST(Items, NewHandlesAreNeverOnesInUse)
{
    CQVDoc* doc = new CQVDoc;
    std::vector<CQVOleRectItem*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(new CQVOleRectItem(doc, nullptr));
    std::set<DWORD> handles;
    for (CQVOleRectItem* item : items)
        EXPECT_TRUE(handles.insert(item->m_dwHandle).second) << item->m_dwHandle;
    items[1]->m_dwHandle = 40;
    // Writing the member does not tell the document, so the handle is reported to it separately.
    doc->NoteItemHandle(40);
    // Asking for a handle uses it up even though no item takes it: 41 goes here, and the next item
    // gets 42.
    EXPECT_EQ(doc->GetNewItemHandle(), 41u);
    items.push_back(new CQVOleRectItem(doc, nullptr));
    EXPECT_EQ(items.back()->m_dwHandle, 42u);
    items.back()->Delete(TRUE);
    items.pop_back();
    items[1]->Delete(TRUE);
    // With the items holding 42 and 40 gone, numbering falls back to one past the largest handle
    // of the first five. The 41 that was given out but never held does not keep it up.
    EXPECT_EQ(doc->GetNewItemHandle(), *std::max_element(handles.begin(), handles.end()) + 1);
    doc->OnCloseDocument();
}

TEST(Items, AnItemExactlyOnTopOfAnotherMovesByTenRightAndTenUpAsOftenAsNeeded)
{
    CQVDoc* doc = new CQVDoc;
    CQVOleRectItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = new CQVOleRectItem;
        // The three items lie at (100, 200), (110, 190) and (120, 180), each exactly one step from
        // the one before. An item placed on the first therefore meets the second and then the
        // third, and comes to rest at (130, 170).
        items[i]->SetRect(CRect(CPoint(100 + 10 * i, 200 - 10 * i), CSize(50, 40)));
        doc->AddItem(items[i]);
    }
    auto* added = new CQVOleRectItem;
    added->SetRect(CRect(CPoint(100, 200), CSize(50, 40)));
    doc->AddItem(added);
    // The item is already among the document's items when it is adjusted, so it must not count
    // itself as being in the way.
    doc->AdjustItemPosition(added);
    EXPECT_EQ(added->m_ptPos, CPoint(130, 170));
    // Another size at the same place is not in the way.
    auto* other = new CQVOleRectItem;
    other->SetRect(CRect(CPoint(100, 200), CSize(51, 40)));
    doc->AddItem(other);
    doc->AdjustItemPosition(other);
    EXPECT_EQ(other->m_ptPos, CPoint(100, 200));
    delete doc;
}

// A document that answers a transport request: it appends the request's length and says
// whether it understood (requests that start with "Q").
class CAnsweringDoc : public CQVDoc {
public:
    std::vector<BYTE> request;
    int OnTransportFile(CFile& file) override
    {
        // Reads from the current position without seeking, so the caller has to hand the file over
        // rewound. The reply is then written at the end, which leaves the request in front of it.
        request.assign(size_t(file.GetLength()), 0);
        if (!request.empty())
            file.Read(request.data(), UINT(request.size()));
        const BYTE reply[2] = {'O', 'K'};
        file.SeekToEnd();
        file.Write(reply, 2);
        return !request.empty() && request[0] == 'Q';
    }
};

TEST(Transport, ARequestReachesTheRunningDocumentByItsNameAndTheFlagComesBack)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qvcore-transport-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const CString windowsFolder(qvwin::FromLinuxPath(folder.string()).c_str());
    const CString targetPath = windowsFolder + u"\\B.qvw";
    { std::ofstream(folder / "B.qvw") << "b"; }

    auto* target = new CAnsweringDoc;
    // With automatic deletion off, the test owns both documents and deletes them itself at the
    // end.
    target->m_bAutoDelete = FALSE;
    // Enters the document in the running object table under its full path, which is how the other
    // document finds it.
    ASSERT_TRUE(target->Register(nullptr, targetPath));
    auto* source = new CQVDoc;
    source->m_bAutoDelete = FALSE;
    // The folder of this path is what a bare name such as B.qvw is resolved against.
    source->m_strLastPath = windowsFolder + u"\\A.qvw";

    for (const char16_t* name : {u"B.qvw", static_cast<const char16_t*>(targetPath.GetString())}) {
        CMemFile file;
        const BYTE q[3] = {'Q', 1, 2};
        file.Write(q, 3);
        EXPECT_EQ(source->DoTransportFile(name, file), 1); // relative to A's folder, then absolute
        EXPECT_EQ(target->request, (std::vector<BYTE>{'Q', 1, 2}));
        // The answer replaced the request: the request, the reply and the i32 flag.
        EXPECT_EQ(Bytes(file), (std::vector<BYTE>{'Q', 1, 2, 'O', 'K', 1, 0, 0, 0}));
    }
    {
        CMemFile file;
        const BYTE r[1] = {'R'};
        file.Write(r, 1);
        EXPECT_EQ(source->DoTransportFile(u"B.qvw", file), 0); // not understood
    }
    {
        CMemFile file;
        EXPECT_EQ(source->DoTransportFile(u"Missing.qvw", file), 0); // nothing runs under that name
        EXPECT_EQ(source->DoTransportFile(nullptr, file), 0);
    }
    // The module state outlives this test, so the names it collected are cleared for the tests
    // that follow.
    QVGetModuleState()->m_mapTransportFileNames.RemoveAll(FALSE);
    // The document has to leave the running object table before it is deleted, or the table would
    // go on offering it.
    target->Revoke();
    delete target;
    delete source;
    std::filesystem::remove_all(folder);
}

// An application with two save formats; a document whose saves write the file (or fail).
class CMailApp : public CQVApp {
public:
    CMailApp() { m_pszAppName = u"QvCoreMailTest"; }
    BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int) override
    {
        // The order matters: the mail test picks formats by their index here, 0 for .qvw, 1 for
        // .txt and 2 for .qvt.
        arr.RemoveAll();
        arr.Add(CQVDocFmtItm(u".qvw", u"Document (*.qvw)"));
        arr.Add(CQVDocFmtItm(u".txt", u"Text (*.txt)", 1, 1));
        arr.Add(CQVDocFmtItm(u".qvt", u"Template (*.qvt)", 1, 0x80));
        return TRUE;
    }
};

class CSavingDoc : public CQVDoc {
public:
    bool fail = false;
    std::vector<int> formats;
    // Records the format even when the save is to fail. A successful save leaves a real file for
    // the mail hook to find and clears the modified flag, so the mail command has something to
    // restore.
    int InternalDoSaveByType(CString path, int formatIndex, int copy) override
    {
        formats.push_back(formatIndex);
        EXPECT_EQ(copy, 1);
        if (fail)
            return 0;
        std::ofstream(qvwin::ToLinuxPath(path.GetString())) << "saved";
        SetModifiedFlag(FALSE); // as a save does
        return 1;
    }
};

TEST(Mail, TheDocumentIsMailedAsACopyAndKeepsItsNamePathAndModifiedFlag)
{
    TempConfigDir config;
    CMailApp app;
    auto& hooks = qvcore::seams::Get();
    // The hooks are shared by the whole program, and the ones set below capture locals of this
    // test by reference. They must be put back before the test returns.
    const auto savedChoose = hooks.chooseFormat;
    const auto savedSend = hooks.sendMail;
    hooks.chooseFormat = [](const std::vector<CString>& names, BOOL& asBody) {
        EXPECT_EQ(names.size(), 3u);
        asBody = TRUE;
        return 1;
    };
    std::vector<std::string> sent;
    bool existed = false;
    hooks.sendMail = [&](const CString& path, const CString& name, BOOL asBody) {
        sent.push_back(std::string(name.GetString(), name.GetString() + name.GetLength()) + (asBody ? " body" : " file"));
        // Looked up while the mail is being sent, because the copy need not exist any longer once
        // the command has returned.
        existed = std::filesystem::exists(qvwin::ToLinuxPath(path.GetString()));
        return TRUE;
    };

    auto* doc = new CSavingDoc;
    doc->m_bAutoDelete = FALSE;
    doc->SetPathName(u"C:\\docs\\Report.qvw", FALSE);
    doc->SetModifiedFlag(TRUE);
    const CString title = doc->GetTitle();
    doc->OnQVFileSendMail();
    // The mailed name joins the document's own name to the extension of the chosen format:
    // Report.qvw in format 1 goes out as Report.txt.
    EXPECT_EQ(sent, std::vector<std::string>{"Report.txt body"});
    EXPECT_TRUE(existed);
    EXPECT_EQ(doc->formats, std::vector<int>{1});
    EXPECT_EQ(doc->GetPathName(), CString(u"C:\\docs\\Report.qvw"));
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(doc->IsModified());

    // E-mail As sends the text format as the body and the template as an attachment.
    sent.clear();
    // The offset from 45135 is the index in the save formats, so these two commands mean .txt and
    // .qvt.
    doc->OnFileEmailAs(45135 + 1);
    doc->OnFileEmailAs(45135 + 2);
    EXPECT_EQ(sent, (std::vector<std::string>{"Report.txt body", "Report.qvt file"}));

    // A failed save mails nothing.
    sent.clear();
    doc->fail = true;
    doc->SetModifiedFlag(FALSE);
    doc->OnQVFileSendMail();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(doc->IsModified());
    delete doc;
    hooks.chooseFormat = savedChoose;
    hooks.sendMail = savedSend;
}

// A cell manager whose data source has five records and logs what is fetched.
class CFiveRecords : public CCCellManager {
public:
    std::vector<std::string> log;
    BOOL OnRemoteGetRecord(const CCRef*, WORD, DWORD record, CPtrArray&) override
    {
        log.push_back("record " + std::to_string(record));
        return TRUE;
    }
    BOOL OnRemoteGetNextRecord(const CCRef*, WORD, CPtrArray&) override
    {
        log.push_back("next");
        return TRUE;
    }
    BOOL OnRemoteCloseRef(const CCRef*, WORD) override { return TRUE; }
};

TEST(MailMerge, RecordNumbersAreClampedToTheSourceAndNextStopsAtTheLast)
{
    CFiveRecords manager;
    // The manager lives on this test's stack, so the previous pointer has to be restored before
    // the test ends.
    CCCellManager* previous = QVGetModuleState()->m_pCellManager;
    QVGetModuleState()->m_pCellManager = &manager;
    auto* doc = new CQVDoc;
    EXPECT_FALSE(doc->ActiveDataSourceDoRecord(2)); // no source open
    // A source counts as open once this is not 0. The count below is the upper limit that record
    // numbers are clamped to.
    doc->m_wActiveDataSource = 1;
    doc->m_nActiveDataSourceCount = 5;
    EXPECT_TRUE(doc->ActiveDataSourceDoRecord(0));
    // Positions count from 1, so a request for record 0 becomes record 1 and one for 99 becomes 5.
    // Position 0 is left to mean that no source is open.
    EXPECT_EQ(doc->GetActiveDataSourcePosition(), 1u);
    EXPECT_TRUE(doc->ActiveDataSourceDoRecord(99));
    EXPECT_EQ(doc->GetActiveDataSourcePosition(), 5u);
    EXPECT_TRUE(doc->IsLastRecord());
    EXPECT_TRUE(doc->ActiveDataSourceDoNext()); // still fetched, position kept
    EXPECT_EQ(doc->GetActiveDataSourcePosition(), 5u);
    EXPECT_TRUE(doc->ActiveDataSourceDoRecord(3));
    // The log holds the clamped numbers, so clamping happens before the source is asked. The first
    // call, made with no source open, left no entry.
    EXPECT_EQ(manager.log, (std::vector<std::string>{"record 1", "record 5", "next", "record 3"}));
    doc->CloseActiveDataSource();
    EXPECT_EQ(doc->GetActiveDataSourcePosition(), 0u);
    delete doc;
    QVGetModuleState()->m_pCellManager = previous;
}

} // namespace
