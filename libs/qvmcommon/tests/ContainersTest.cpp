/*
 * Checks the object arrays, maps, string, variant, safe array and file helpers through their
 * visible results. Ownership is measured by counting live objects: constructors and destructors of
 * one small class change a shared counter, which a test that reads it first sets to 0. The file
 * tests write small files to the temporary folder, run the helper on them and remove them again.
 */
#include "libs/qvmcommon/common/MapDWORDToDWordArray.h"
#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/common/QVMapString2Array.h"
#include "libs/qvmcommon/common/Str.h"
#include "libs/qvmcommon/util/AutoDeleteManager.h"
#include "libs/qvmcommon/util/AutomationHelpers.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

namespace {

// Number of live counted objects, shared by the tests here. Objects on the stack count as well, so
// the expected values include them.
int g_alive = 0;

class Counted : public CQVObject {
    DECLARE_DYNCREATE(Counted)
public:
    Counted() { ++g_alive; }
    ~Counted() override { --g_alive; }
    // The cast is unchecked, so the source must be of the same class. The value copied here is how
    // the array test recognises a deep copy.
    void CopyClass(const CQVObject& source) override { value = static_cast<const Counted&>(source).value; }
    int value = 0;
};
IMPLEMENT_DYNCREATE(Counted, CQVObject)

TEST(QVArray, OwningDeletesAndCopyIsDeep)
{
    g_alive = 0;
    {
        CQVArray owning(TRUE);
        owning.Add(new Counted);
        owning.Add(new Counted);
        EXPECT_EQ(g_alive, 2);
    }
    EXPECT_EQ(g_alive, 0);
    Counted kept;
    {
        // The array does not own by default, so its end must leave the stack object alive.
        CQVArray borrowing;
        borrowing.Add(&kept);
    }
    EXPECT_EQ(g_alive, 1);
    CQVArray source(TRUE);
    auto* c = new Counted;
    c->value = 7;
    source.Add(c);
    // A null entry keeps its place when copied, so the copy has two entries and its second one is
    // null.
    source.Add(nullptr);
    CQVArray target(FALSE);
    target.Add(new Counted); // deleted by Copy even though target does not own
    target.Copy(source);
    // Three remain: the stack object, the source's object and its copy. The object that the target
    // held before is gone, otherwise this would be 4.
    EXPECT_EQ(g_alive, 3); // kept, the source's, the copy
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_NE(target.GetAt(0), c);
    EXPECT_EQ(static_cast<Counted*>(target.GetAt(0))->value, 7);
    EXPECT_EQ(target.GetAt(1), nullptr);
    // The target was made without ownership, so its copies have to be deleted by hand.
    target.DeleteAll();
    INT_PTR index = -1;
    EXPECT_TRUE(source.Find(c, index));
    EXPECT_EQ(index, 0);
    // The third argument is where the search starts; starting at the size leaves nothing to look
    // at.
    EXPECT_FALSE(source.Find(c, index, source.GetSize()));
    bool thrown = false;
    try {
        // The array has two entries, so index 5 is out of range and throws. The exception arrives
        // as a pointer and is freed with Delete.
        source.GetAt(5);
    } catch (CInvalidArgException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST(QVMapString2Array, KeyGoesWithItsLastObject)
{
    CQVMapString2Array map;
    // Both objects live on the stack, so the map may hold their pointers but must not delete them.
    Counted a, b;
    map.AddAssoc(u"K", &a);
    map.AddAssoc(u"K", &b);
    EXPECT_EQ(map.GetAllAssoc(u"K")->GetSize(), 2);
    EXPECT_TRUE(map.RemoveAssoc(u"K", &a));
    EXPECT_TRUE(map.RemoveAssoc(u"K", &b));
    // Removing the last object takes the key away as well: the lookup gives null, not an empty
    // array, and a further removal returns FALSE.
    EXPECT_EQ(map.GetAllAssoc(u"K"), nullptr);
    EXPECT_FALSE(map.RemoveAssoc(u"K", &b));
}

TEST(MapDWORDToDWordArray, TuplesOfTwo)
{
    // Two values make one tuple, so the calls below pass values in pairs.
    CMapDWORDToDWordArray map(2);
    map.SetAt(7, DWORD(1), DWORD(2));
    // A second SetAt on the same key appends a tuple and does not replace the first. Key 7 then
    // holds (1, 2) at index 0 and (3, 4) at index 1.
    map.SetAt(7, DWORD(3), DWORD(4));
    EXPECT_EQ(map.GetNumberOfAssociate(7), 2);
    EXPECT_EQ(map.GetAllAssociates(), 2);
    DWORD x = 0, y = 0;
    EXPECT_TRUE(map.Lookup(7, 1, &x, &y));
    EXPECT_EQ(x, 3u);
    EXPECT_EQ(y, 4u);
    EXPECT_FALSE(map.Lookup(7, 2, &x, &y));
    int index = -1;
    EXPECT_TRUE(map.FindAssocToKey(7, index, DWORD(3), DWORD(4)));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(map.RemoveAssocToKey(7, DWORD(1), DWORD(2)));
    EXPECT_EQ(map.GetNumberOfAssociate(7), 1);

    CMapDWORDToDWordArray other(2);
    other.SetAt(9, DWORD(5), DWORD(6));
    // One tuple is left under key 7 and the other map has one under key 9, so the move joins them
    // to two and empties this map.
    EXPECT_TRUE(map.MoveKey(7, 9, other));
    EXPECT_EQ(map.GetAllAssociates(), 0);
    EXPECT_EQ(other.GetNumberOfAssociate(9), 2);
    EXPECT_EQ(other.GetAllAssociates(), 2);

    CQVMapDWORDToArrayOfDWORD single;
    single.SetAt(1, 42);
    void* walk = single.GetStartPosition();
    ASSERT_NE(walk, nullptr);
    DWORD key = 0, value = 0;
    // FALSE here means that no tuple follows, not that none was read. A loop must use the key and
    // value before it tests the result.
    EXPECT_FALSE(single.GetNextAssoc(walk, key, value)); // the last tuple, its values valid
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(value, 42u);
    CMapDWORDToDWordArray::EndWalk(walk);
}

TEST(Str, GetLineSplitsAtTheLineFeed)
{
    // The length counts the line feed, so it is the distance to the next line: "a", LF, "b" gives
    // the line "a" and length 2. A carriage return stays in the line. Text without a line feed is
    // one whole line, and empty text gives FALSE.
    struct Case {
        const char16_t* text;
        const char16_t* line;
        int length;
        BOOL result;
    } cases[] = {
        {u"a\nb", u"a", 2, TRUE}, {u"\nb", u"", 1, TRUE}, {u"ab", u"ab", 2, TRUE}, {u"x\r\ny", u"x\r", 3, TRUE},
        {u"", u"", -1, FALSE},
    };
    for (const auto& c : cases) {
        CString line;
        int length = -1;
        EXPECT_EQ(CStr::GetLine(c.text, line, length), c.result);
        if (c.result) {
            EXPECT_EQ(line, CString(c.line));
            EXPECT_EQ(length, c.length);
        }
    }
    EXPECT_EQ(CStr::ToUpper(u"Auto_Run"), CString(u"AUTO_RUN"));
}

TEST(AutomationHelpers, VariantReferences)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = 5;
    VARIANT* ref = Variant2VariantRef(v);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->vt, VT_I4 | VT_BYREF);
    EXPECT_EQ(*ref->plVal, 5);
    // The returned VARIANT is allocated for the caller and freed with plain delete.
    delete ref;
    // These types have no reference form here, so the result is null and there is nothing to
    // delete.
    for (VARTYPE vt : {VARTYPE(VT_EMPTY), VARTYPE(VT_NULL), VARTYPE(VT_DECIMAL), VARTYPE(VT_I1), VARTYPE(VT_UI2)}) {
        VARIANT other{};
        other.vt = vt;
        EXPECT_EQ(Variant2VariantRef(other), nullptr) << vt;
    }
    for (VARTYPE vt : {VARTYPE(VT_ERROR), VARTYPE(VT_DATE)}) {
        VARIANT ok{};
        ok.vt = vt;
        VARIANT* r = Variant2VariantRef(ok);
        EXPECT_NE(r, nullptr);
        delete r;
    }
    BSTR b = SysAllocString(u"text");
    CString s;
    MoveBstrToString(&b, s);
    // The BSTR is null after the move, so the caller has nothing left to free.
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(s, CString(u"text"));
}

TEST(AutoDeleteManager, OwnsOnceAndFindsInterfacesByIdentity)
{
    CMFAutoDeleteManager manager;
    g_alive = 0;
    auto* c = new Counted;
    manager.AddObject(c);
    // Adding the same object twice must still lead to one deletion, both in the forced delete
    // below and when the manager is destroyed.
    manager.AddObject(c);
    Counted stranger;
    // The stranger was not added, so the manager has to leave it alone. Two stay alive: the
    // stranger and the added object.
    manager.ForseDelete(&stranger);
    EXPECT_EQ(g_alive, 2);
    manager.ForseDelete(c);
    EXPECT_EQ(g_alive, 1);
}

} // namespace

#include "libs/qvmcommon/util/FileBase.h"
#include "libs/qvmcommon/util/QVOleSafeArray.h"
#include "platform/win/Utf.h"

#include <filesystem>
#include <fstream>

namespace {

std::u16string TempFile(const char* name, const std::string& bytes)
{
    auto path = std::filesystem::temp_directory_path() / (std::string("qvmacro-") + name);
    // Binary mode keeps the bytes exactly as given, zeros included. The stream is a temporary,
    // closed at the end of the statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return qvwin::FromUtf8(path.string());
}

TEST(QVOleSafeArray, LoadsFilesWithAndWithoutTerminator)
{
    struct Case {
        std::string bytes;
        int terminator;
        int result;
        DWORD elements;
    } cases[] = {{"abc", 1, 1, 4}, {std::string("ab\0", 3), 1, 1, 3}, {"", 1, 1, 1}, {"", 0, 0, 0}, {"xyz", 0, 1, 3}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own file. It has already moved on when a failure prints
        // it, so 1 names the first case.
        std::u16string path = TempFile(("load" + std::to_string(n++)).c_str(), c.bytes);
        CQVOleSafeArray sa;
        EXPECT_EQ(sa.LoadFromFile(path.c_str(), c.terminator), c.result) << n;
        if (c.result) {
            EXPECT_EQ(sa.GetOneDimSize(), c.elements) << n;
            // Starts as a nonzero value so that a failed read cannot pass for the terminator.
            BYTE last = 0xFF;
            LONG i = LONG(c.elements) - 1;
            sa.GetElement(&i, &last);
            if (c.terminator) {
                EXPECT_EQ(last, 0) << n;
            }
        }
        std::filesystem::remove(qvwin::ToUtf8(path));
    }
    CQVOleSafeArray missing;
    EXPECT_EQ(missing.LoadFromFile(u"/no/such/folder/file.bin", 1), 0);
}

TEST(QVOleSafeArray, SaveReportsAFileThatCannotBeWritten)
{
    CQVOleSafeArray sa;
    const BYTE bytes[] = {1, 2, 3};
    sa.CreateOneDim(VT_UI1, 3, bytes);
    EXPECT_TRUE(sa.IsCreated());
    // The target exists already and is empty, so a size of 3 afterwards shows that saving replaced
    // its content.
    std::u16string path = TempFile("save.bin", "");
    EXPECT_EQ(sa.SaveToFile(path.c_str()), 1);
    EXPECT_EQ(std::filesystem::file_size(qvwin::ToUtf8(path)), 3u);
    EXPECT_EQ(sa.SaveToFile(u"/no/such/folder/out.bin"), 0);
    std::filesystem::remove(qvwin::ToUtf8(path));
}

TEST(QVFileBase, PathsAndNonThrowingFailures)
{
    // An empty folder adds no separator, and a folder that ends in a backslash gets no second one.
    EXPECT_EQ(CQVFileBase::AppendWildcard(u"", u"x.bi"), CString(u"x.bi"));
    EXPECT_EQ(CQVFileBase::AppendWildcard(u"C:\\", u"x.bi"), CString(u"C:\\x.bi"));
    EXPECT_EQ(CQVFileBase::AppendWildcard(u"C:\\dir", u"x.bi"), CString(u"C:\\dir\\x.bi"));
    CQVFileBase file(FALSE);
    DWORD pos = 7;
    // Seeking a file that is not open returns FALSE instead of throwing, because the object was
    // made with FALSE. The position output is reset from 7 to 0.
    EXPECT_FALSE(file.Seek(0, nullptr, FILE_BEGIN, &pos));
    EXPECT_EQ(pos, 0u);
    bool thrown = false;
    CQVFileBase throwing(TRUE);
    try {
        throwing.Open(u"/no/such/folder/f", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    } catch (CStringException* e) {
        thrown = e->GetErrorCode() != 0;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    CString temp;
    ASSERT_TRUE(CQVFileBase::GetWritableTempDir(temp));
    // The probe leaves an existing file alone.
    std::u16string keep = TempFile("xxxxtest.999", "keep");
    EXPECT_FALSE(CQVFileBase::IsReadOnlyFileSystem(temp));
    EXPECT_EQ(std::filesystem::file_size(qvwin::ToUtf8(keep)), 4u);
    std::filesystem::remove(qvwin::ToUtf8(keep));
}

} // namespace
