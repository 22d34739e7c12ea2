/*
 * Checks that macro modules survive being written and read back by two routes: a flat CArchive
 * over a CMemFile, and a compound file with one stream per module. The round-trip tests fill a
 * TestMacroDoc, write it, rewind the file and load it into another document, then compare names,
 * texts and descriptions. Others feed hand-written or damaged records and check how much is still
 * read. The last part covers macro addresses, which depend on the global collection that the
 * manager hands out, and the rule for macro names. A storing archive buffers its output, so it
 * must be destroyed before its memory file is read.
 */
#include "MacroTestSupport.h"

#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace macrotest;

namespace {

// Reads the whole file from the start and leaves the position at its end, so a caller that goes on
// to load from the same file has to seek back first.
std::vector<BYTE> Bytes(CMemFile& f)
{
    ULONGLONG n = f.GetLength();
    std::vector<BYTE> out(static_cast<size_t>(n));
    f.SeekToBegin();
    f.Read(out.data(), UINT(n));
    return out;
}

// Google Test builds a new fixture object for each test and calls SetUp before the body, so
// EnsureEnvironment has to bear being called repeatedly in one process.
class Storage : public ::testing::Test {
protected:
    void SetUp() override { EnsureEnvironment(); }
};

TEST_F(Storage, EmptyCollectionArchiveBytes)
{
    // Writing an empty collection works without a document; the collection that reads it back
    // below is given one.
    CMFMacroModuleCollection empty(nullptr);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        empty.Write(ar);
    }
    // Two UINTs in little-endian order: the marker 0xEFC0D680, stored as 80 D6 C0 EF, then a
    // module count of 0.
    std::vector<BYTE> expected = {0x80, 0xD6, 0xC0, 0xEF, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(file), expected);
    file.SeekToBegin();
    TestMacroDoc doc;
    {
        CArchive ar(&file, CArchive::load);
        CMFMacroModuleCollection read(&doc);
        read.Read(ar, QVMACROMODULE_DOCUMENT);
        EXPECT_EQ(read.GetModuleCount(), 0); // no default module on this path
    }
}

TEST_F(Storage, ArchiveRoundTripAndCaseInsensitiveKeys)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* m = doc.GetMacroModules()->GetModule(0);
    EXPECT_EQ(Str(m->GetModuleName()), u"MacroModule1");
    int errorFound = 0, errorPos = -1;
    CString errorText;
    ASSERT_TRUE(m->ImportFromText(u"Sub Foo()\r\nEnd Sub\r\nSub FOO()\r\n x = 1\r\nEnd Sub\r\n", 1, 0, 1, errorFound,
                                  errorText, errorPos));
    EXPECT_EQ(m->GetMacroCount(), 1); // one key; the later one wins
    int start = 0, length = 0;
    ASSERT_TRUE(m->GetMacroPosition(u"foo", start, length));
    // "Sub Foo()" and its line break take 9 + 2 characters and "End Sub" with its break 7 + 2, so
    // the second header starts at 20.
    EXPECT_EQ(start, 20);
    m->SetMacroDescription(u"Foo", u"does foo", 1);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.WriteMacros(ar);
    }
    file.SeekToBegin();
    TestMacroDoc back;
    {
        CArchive ar(&file, CArchive::load);
        back.ReadMacros(ar, QVMACROMODULE_DOCUMENT);
    }
    ASSERT_EQ(back.GetMacroModules()->GetModuleCount(), 1);
    CMFMacroModule* r = back.GetMacroModules()->GetModule(0);
    EXPECT_EQ(r->GetText(), m->GetText());
    CString description;
    DWORD flags = 0;
    // The description was set under "Foo" and is asked for as "FOO", so the lookup has to ignore
    // case after a reload as well.
    ASSERT_TRUE(r->GetDescription(u"FOO", description, flags));
    EXPECT_EQ(Str(description), u"does foo");
    EXPECT_EQ(flags, 1u);
}

// The second record begins with version 2 and reading ends there: the third has version 1 again
// but is not reached. The records as written here carry no length by which a reader could step
// over one it does not know. In a compound file each module has its own stream, so there a single
// foreign one can be left out.
TEST_F(Storage, ForeignModuleVersionEndsTheArchiveRecord)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The document marker, the collection marker and the number of module records that follow.
        ar << UINT(0xE4D04B20) << UINT(0xEFC0D680) << UINT(3);
        ar << UINT(1) << UINT(1) << CString(u"First") << UINT(0) << CString(u"' one");
        ar << UINT(2) << UINT(1) << CString(u"Second") << UINT(0) << CString(u"' two");
        ar << UINT(1) << UINT(1) << CString(u"Third") << UINT(0) << CString(u"' three");
    }
    file.SeekToBegin();
    TestMacroDoc doc;
    CArchive ar(&file, CArchive::load);
    doc.ReadMacros(ar, QVMACROMODULE_DOCUMENT);
    ASSERT_EQ(doc.GetMacroModules()->GetModuleCount(), 1);
    EXPECT_EQ(Str(doc.GetMacroModules()->GetModule(0)->GetModuleName()), u"First");
}

TEST_F(Storage, DamagedDocumentRecordLeavesTheDefaultModule)
{
    // The same two markers in little-endian order, then a count of 0x7FFFFFFF with only two bytes
    // behind it, so the first module record already runs out of data. No exception may leave
    // ReadMacros, and the document has to end up with a collection that holds no module.
    BYTE junk[] = {0x20, 0x4B, 0xD0, 0xE4, 0x80, 0xD6, 0xC0, 0xEF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00};
    CMemFile file;
    file.Write(junk, sizeof junk);
    file.SeekToBegin();
    TestMacroDoc doc;
    CArchive ar(&file, CArchive::load);
    doc.ReadMacros(ar, QVMACROMODULE_DOCUMENT);
    ASSERT_NE(doc.GetMacroModules(), nullptr);
    EXPECT_EQ(doc.GetMacroModules()->GetModuleCount(), 0);
}

TEST_F(Storage, CompoundFileOneStreamPerModule)
{
    // The process id in the name keeps test processes that run at the same time from using the
    // same file.
    auto path = std::filesystem::temp_directory_path() / ("qvmacro-" + std::to_string(::getpid()) + ".qzd");
    std::u16string wpath = qvwin::FromUtf8(path.string());
    std::string moduleRecord; // the archive record of the first module, in hex
    {
        TestMacroDoc doc;
        doc.OnNewDocument();
        CMFMacroModuleCollection* c = doc.GetMacroModules();
        c->GetModule(0)->CreateNewMacro(u"Hello", u"", u"MsgBox \"hi\"", 0);
        CMFMacroModule* second = c->CreateNewModule(QVMACRO_JSCRIPT, u"Tools", QVMACROMODULE_DOCUMENT);
        ASSERT_NE(second, nullptr);
        c->InternalAddModule(second);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            c->GetModule(0)->Write(ar);
        }
        for (BYTE b : Bytes(file)) {
            char hex[3];
            // Two lower-case digits per byte, the form that Python's hex() prints, plus the
            // terminating zero: 0x0A becomes "0a".
            std::snprintf(hex, sizeof hex, "%02x", b);
            moduleRecord += hex;
        }
        IStorage* stg = nullptr;
        ASSERT_EQ(StgCreateDocfile(wpath.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
        EXPECT_EQ(doc.SaveToStorage(stg), 1);
        // The file is open for exclusive use, so this reference has to go before the Python reader
        // and StgOpenStorage open it again.
        stg->Release();
    }
    // The peer sees one stream per module in the sub-storage, holding the module's record.
    if (std::filesystem::exists("/usr/bin/python3")) {
        std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                          "print(sorted('/'.join(e) for e in o.listdir())); "
                          "print(o.openstream('MacroModuleCollection/MacroModule1').read().hex())\" " +
                          path.string() + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p))
            out += buf;
        if (p)
            ::pclose(p);
        // If the olefile package is not installed, Python's import error contains this text, 2>&1
        // brings it into the output, and the comparison is skipped. If popen fails, the output is
        // empty and the comparison fails.
        if (out.find("No module named") == std::string::npos) {
            EXPECT_EQ(out, "['MacroModuleCollection/MacroModule1', 'MacroModuleCollection/Tools']\n" + moduleRecord + "\n");
        }
    }
    {
        IStorage* stg = nullptr;
        ASSERT_EQ(StgOpenStorage(wpath.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
        // A module stream of another version is skipped, the others are read.
        IStorage* sub = nullptr;
        ASSERT_EQ(stg->OpenStorage(u"MacroModuleCollection", nullptr, 0x10012, nullptr, 0, &sub), S_OK);
        IStream* stream = nullptr;
        ASSERT_EQ(sub->CreateStream(u"Future", 0x1012, 0, 0, &stream), S_OK);
        // Version 2 in little-endian order, with nothing behind it.
        BYTE v2[] = {2, 0, 0, 0};
        stream->Write(v2, 4, nullptr);
        stream->Release();
        // A transacted storage drops uncommitted changes when it is released, so Commit has to
        // come first.
        sub->Commit(0);
        sub->Release();
        TestMacroDoc doc;
        EXPECT_EQ(doc.LoadFromStorage(stg, QVMACROMODULE_DOCUMENT), 1);
        CMFMacroModuleCollection* c = doc.GetMacroModules();
        // The two saved modules; "Future" adds nothing, and the load still reports success.
        ASSERT_EQ(c->GetModuleCount(), 2);
        CMFMacroModule* tools = c->FindModule(u"Tools");
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->GetScriptLanguage(), QVMACRO_JSCRIPT);
        EXPECT_TRUE(c->FindModule(u"MacroModule1")->IsOwnMacro(u"hello"));
        stg->Release();
    }
    std::filesystem::remove(path);
}

// A sub-storage without streams gives the document a module named "MacroModule1", while an archive
// with a count of 0 leaves the collection empty.
TEST_F(Storage, EmptySubStorageGivesTheDefaultModule)
{
    IStorage* stg = nullptr;
    // With a null name StgCreateDocfile makes a temporary file of its own, and
    // STGM_DELETEONRELEASE removes it with the last reference.
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                               &stg),
              S_OK);
    IStorage* sub = nullptr;
    ASSERT_EQ(stg->CreateStorage(u"MacroModuleCollection", 0x11012, 0, 0, &sub), S_OK);
    sub->Commit(0);
    sub->Release();
    TestMacroDoc doc;
    doc.LoadFromStorage(stg, QVMACROMODULE_DOCUMENT);
    ASSERT_EQ(doc.GetMacroModules()->GetModuleCount(), 1);
    EXPECT_EQ(Str(doc.GetMacroModules()->GetModule(0)->GetModuleName()), u"MacroModule1");
    stg->Release();
}

TEST_F(Storage, ModulesMoveCopyAndDeleteAndARewriteReplacesTheSubStorage)
{
    TestMacroDoc a(u"A"), b(u"B");
    a.OnNewDocument();
    b.OnNewDocument();
    CMFMacroModuleCollection* ca = a.GetMacroModules();
    CMFMacroModuleCollection* cb = b.GetMacroModules();
    CMFMacroModule* tools = ca->CreateNewModule(QVMACRO_JSCRIPT, u"Tools", QVMACROMODULE_DOCUMENT);
    ASSERT_NE(tools, nullptr);
    ca->InternalAddModule(tools);
    // The name is taken once the first module has been added, and asking for another script
    // language does not change that.
    EXPECT_EQ(ca->CreateNewModule(QVMACRO_VBSCRIPT, u"Tools", QVMACROMODULE_DOCUMENT), nullptr);
    ca->GetModule(0)->SetModuleName(u"Main");
    ca->GetModule(0)->CreateNewMacro(u"Hello", u"greets", u"", 1);

    // A copy has the language, name, text and descriptions, with an engine of its own.
    ASSERT_EQ(cb->CopyModule(ca, u"Main"), 1);
    EXPECT_EQ(cb->CopyModule(ca, u"Missing"), 0);
    EXPECT_EQ(cb->GetModuleCount(), 2);
    CMFMacroModule* copy = cb->GetModule(1);
    EXPECT_NE(copy, ca->GetModule(0));
    EXPECT_TRUE(copy->IsOwnMacro(u"HELLO"));
    // Comes from the 1 passed last to CreateNewMacro, so the flags travel with the copy too.
    EXPECT_TRUE(copy->IsQuickMacro(u"Hello"));
    EXPECT_EQ(copy->GetText(), ca->GetModule(0)->GetText());
    EXPECT_NE(copy->GetScriptEngine(), ca->GetModule(0)->GetScriptEngine());

    // A moved module belongs to its new collection.
    ASSERT_EQ(cb->MoveModule(ca, u"Tools"), 1);
    // Moving hands over the same object: the pointer "tools" stays valid and only its parent
    // changes. A second move finds nothing under that name in the source and returns 0.
    EXPECT_EQ(tools->GetParentCollection(), cb);
    EXPECT_TRUE(cb->IsOwnModule(tools));
    EXPECT_FALSE(ca->IsOwnModule(tools));
    EXPECT_EQ(ca->FindModule(u"Tools"), nullptr);
    EXPECT_EQ(cb->MoveModule(ca, u"Tools"), 0);
    EXPECT_EQ(ca->DeleteModule(u"Missing"), 0);

    // Flags: global wins over shared.
    a.SetMultiAppGlobalFlag(TRUE);
    EXPECT_EQ(a.GetDocType(), QVMACROMODULE_TYPE(4));
    a.SetGlobalFlag(TRUE);
    EXPECT_EQ(a.GetDocType(), QVMACROMODULE_TYPE(2));
    a.SetGlobalFlag(FALSE);
    a.SetMultiAppGlobalFlag(FALSE);

    // Writing again replaces the sub-storage: the stream of a deleted module goes with it.
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                               &stg),
              S_OK);
    // At this point b has three modules: "MacroModule1", "Main" and "Tools". After the delete, the
    // second save has to leave two streams, or the reload would bring "Tools" back.
    EXPECT_EQ(b.SaveToStorage(stg), 1);
    ASSERT_EQ(cb->DeleteModule(u"Tools"), 1);
    EXPECT_EQ(b.SaveToStorage(stg), 1);
    TestMacroDoc reread(u"Reread");
    EXPECT_EQ(reread.LoadFromStorage(stg, QVMACROMODULE_DOCUMENT), 1);
    EXPECT_EQ(reread.GetMacroModules()->GetModuleCount(), cb->GetModuleCount());
    EXPECT_EQ(reread.GetMacroModules()->FindModule(u"Tools"), nullptr);
    stg->Release();
}

// Writes one address in an ordinary document and one in the global document to the same archive,
// then reads both back; only the second still has a target.
TEST_F(Storage, AddressesOnlyStoreGlobalMacros)
{
    TestMacroDoc global(u"Global");
    global.SetGlobalFlag(TRUE);
    global.OnNewDocument();
    CMFMacroModule* gm = global.GetMacroModules()->GetModule(0);
    gm->CreateNewMacro(u"Tidy", u"", u"", 0);
    // The global flag was set before OnNewDocument, and the manager now hands out this document's
    // collection.
    ASSERT_EQ(CMFMacroMgr::GetTheMFMacroMgr()->GetGlobalModuleCollection(), global.GetMacroModules());
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* dm = doc.GetMacroModules()->GetModule(0);
    dm->CreateNewMacro(u"Tidy", u"", u"", 0);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CMFMacroAddress(dm, u"Tidy").Write(ar);
        CMFMacroAddress(gm, u"tidy").Write(ar);
    }
    // The document address takes 4 bytes and stores no names. The global one takes 4 bytes and two
    // strings with 4 bytes ahead of each: "MacroModule1" is 12 UTF-16 units or 24 bytes, "tidy" is
    // 4 units or 8 bytes. That makes 48 in all.
    EXPECT_EQ(file.GetLength(), 4u + 4u + (4u + 24u) + (4u + 8u));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // Starts with a target, so the checks below show that reading an empty address clears the old
    // one.
    CMFMacroAddress first(gm, u"x");
    EXPECT_EQ(first.Read(ar), 0);
    EXPECT_FALSE(first.IsInit());
    CMFMacroAddress second;
    EXPECT_EQ(second.Read(ar), 1);
    EXPECT_EQ(second.GetModule(), gm);
    EXPECT_TRUE(second == CMFMacroAddress(gm, u"TIDY"));
    EXPECT_TRUE(second.IsValidGlobalMacroAddress());

    // Kind-2 names: the same macro name in two collections.
    CObArray list;
    // CObArray keeps bare pointers, so these locals have to stay alive until AddressToUniqueName
    // has run.
    CMFMacroAddress a(gm, u"Tidy"), b(dm, u"Tidy"), c(dm, u"Other");
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    CStringArray names;
    CMFMacroAddress::AddressToUniqueName(list, names);
    // "Tidy" occurs in two collections and gets a prefix for each of them; "Other" occurs once and
    // stays bare.
    EXPECT_EQ(Str(names.GetAt(1)), Str(QvLoadString(1567)) + u".Tidy");
    EXPECT_EQ(Str(names.GetAt(2)), u"Other");
    EXPECT_NE(Str(names.GetAt(0)).find(u".Tidy"), std::u16string::npos);
    EXPECT_EQ(names.GetAt(0).Find(u"MacroModule1"), -1);
}

// The cases accept a letter or underscore at the start, accented letters included, and refuse a
// leading digit or an empty name. A space, dot, hyphen or brace is refused inside a name, while a
// tab passes.
TEST(MacroAddress, NameRule)
{
    struct Case {
        const char16_t* name;
        int valid;
    } cases[] = {{u"Foo", 1}, {u"_x1", 1}, {u"\u00E9t\u00E9", 1}, {u"1abc", 0}, {u"a b", 0},
                 {u"a.b", 0}, {u"", 0},    {u"a\tb", 1},          {u"x-y", 0}, {u"q{", 0}};
    // A failure prints the length of the name, for example 3 for "Foo".
    for (const auto& c : cases)
        EXPECT_EQ(CMFMacroAddress::IsValidName(c.name), c.valid) << Str(CString(c.name)).size();
}

} // namespace
