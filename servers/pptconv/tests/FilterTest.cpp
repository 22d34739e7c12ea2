// The import and export classes over storages and files, and the written file proved with
// python3-olefile and LibreOffice.
#include "servers/pptconv/filter/QVPPTExport.h"
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/record/PptReader.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// The presentation document's callback: answers the page setup and nothing else.
class FakeDocument final : public IQVPPTImpExDocument {
public:
    // Both accepted ids get the same pointer, and a refusal clears the out pointer, so a caller
    // that ignores the HRESULT finds null and not an old value.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IQVPPTImpExDocument) {
            *ppv = static_cast<IQVPPTImpExDocument*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Counts without ever deleting: the tests keep this object on the stack, so its lifetime ends
    // with the scope and not with the last Release. It must outlive the filter object it is given
    // to.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // Counted in calls together with SetPageSetup.
    // ParseFileImportsNothingFromMissingOrForeignFiles reads that counter to prove that an import
    // left the document untouched.
    STDMETHODIMP CreateSlide(LONG, LONG, LONG, LONG, IQVPPTImpExSlide**) override { ++calls; return E_FAIL; }
    STDMETHODIMP GetSlideCount(LONG* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetSlide(LONG, LONG*, LONG*, LONG*, LONG*, IQVPPTImpExSlide**) override { return E_INVALIDARG; }
    STDMETHODIMP SetPageSetup(LONG, LONG, LONG) override { ++calls; return S_OK; }
    // The width and height are the same 5760 and 4320 that open the document atoms built by hand
    // further down.
    STDMETHODIMP GetPageSetup(LONG* t, LONG* cx, LONG* cy) override
    {
        *t = 0;
        *cx = 5760;
        *cy = 4320;
        return S_OK;
    }
    STDMETHODIMP CreateNotesSlide(LONG, LONG, IQVPPTImpExSlide**) override { return E_FAIL; }
    STDMETHODIMP GetNotesSlide(LONG, LONG*, IQVPPTImpExSlide**) override { return E_FAIL; }
    STDMETHODIMP GetFonts(IQVPPTFonts**) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextStyle(IQVPPTTextStyle**) override { return E_NOTIMPL; }
    STDMETHODIMP SetDefaultCharFormat(PptCharFormat*) override { return S_OK; }
    STDMETHODIMP SetDefaultParaFormat(PptParaFormat*) override { return S_OK; }
    STDMETHODIMP GetDefaultCharFormat(PptCharFormat**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDefaultParaFormat(PptParaFormat**) override { return E_NOTIMPL; }
    STDMETHODIMP GetHeadersFooters(HeadersFootersInfo*) override { return S_FALSE; }
    STDMETHODIMP SetHeadersFooters(HeadersFootersInfo*) override { return S_FALSE; }
    STDMETHODIMP SetSlideShowDocInfo(SlideShowDocInfo*) override { return S_OK; }
    STDMETHODIMP GetSlideShowDocInfo(SlideShowDocInfo*) override { return S_OK; }
    STDMETHODIMP AddNamedShow(BSTR, LONG, LONG*) override { return S_OK; }
    STDMETHODIMP GetNamedShow(LONG, BSTR*, LONG*, LONG**) override { return E_FAIL; }
    STDMETHODIMP GetNamedShowCount(LONG* n) override { *n = 0; return S_OK; }
    ULONG refs = 1;
    int calls = 0;
};

// An object that answers only IUnknown.
class Plain final : public IUnknown {
public:
    // Hands itself out without touching a count, which is consistent here because AddRef and
    // Release return constants and the object lives on the stack.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

class Filter : public ::testing::Test {
protected:
    // Runs before each test. The process id and a random number go into the directory name so that
    // parallel or repeated runs do not share files.
    void SetUp() override
    {
        CoInitialize(nullptr);
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("pptconv_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    // gtest calls this also after a failed ASSERT, so files are removed either way. The error_code
    // overload keeps a failed removal from throwing out of the fixture, and CoUninitialize pairs
    // with the CoInitialize in SetUp.
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CoUninitialize();
    }
    // Widens char by char with no decoding, so it is right for ASCII text such as the paths built
    // here. A UTF-8 path with other characters would come out wrong.
    static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    // The caller owns the returned storage and releases it. EXPECT is used because gtest's ASSERT
    // macros return without a value and so do not compile in a function that returns one.
    IStorage* NewStorage()
    {
        IStorage* stg = nullptr;
        EXPECT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg), S_OK);
        return stg;
    }
    // An empty vector still creates the stream, with length zero. A failed ASSERT leaves this
    // helper and not the calling test, so the test goes on and fails later on the absent stream.
    static void PutStream(IStorage* stg, const char16_t* name, const std::vector<BYTE>& bytes)
    {
        IStream* s = nullptr;
        ASSERT_EQ(stg->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &s), S_OK);
        ULONG n = 0;
        if (!bytes.empty())
            s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
        s->Release();
    }
    // A missing stream and an empty one both give an empty vector, so a test that checks for
    // empty() accepts either. The size comes from Stat, and STATFLAG_NONAME spares the caller a
    // name string to free.
    static std::vector<BYTE> GetStream(IStorage* stg, const char16_t* name)
    {
        IStream* s = nullptr;
        if (FAILED(stg->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &s)))
            return {};
        STATSTG st{};
        s->Stat(&st, STATFLAG_NONAME);
        std::vector<BYTE> out(static_cast<size_t>(st.cbSize.QuadPart));
        ULONG n = 0;
        if (!out.empty())
            s->Read(out.data(), static_cast<ULONG>(out.size()), &n);
        s->Release();
        return out;
    }
    // An empty presentation written by the export class into a file; its path.
    std::string ExportFile()
    {
        // The export is released before this function returns, while doc on the stack is still
        // alive. Moving the Release past the end of doc's scope would leave the export with a
        // dangling document.
        IQVPPTExport* exp = nullptr;
        EXPECT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
        FakeDocument doc;
        exp->put_Application(&doc);
        std::string path = (dir / "empty.ppt").string();
        // The string is freed before ComposeFile runs, so the later calls cannot lean on the
        // caller's copy of the name.
        BSTR name = SysAllocString(Wide(path).c_str());
        exp->put_FileName(name);
        SysFreeString(name);
        EXPECT_EQ(exp->ComposeFile(), S_OK);
        exp->Release();
        return path;
    }
    std::filesystem::path dir;
};

// Returns what the command wrote to standard output, and callers append 2>&1 when they want error
// text too. The exit status is dropped and a failed popen gives an empty string, so callers judge
// by the text.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    // fread returns 0 at the end of the pipe, which ends the loop. A short last block is appended
    // by its true length n.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    ::pclose(p);
    return out;
}

} // namespace

// Pins the error codes for null arguments and for an application object that lacks the document
// interface, first on the import and then on the export.
TEST_F(Filter, ArgumentsAndApplicationChecks)
{
    IQVPPTImport* imp = nullptr;
    ASSERT_EQ(CQVPPTImport::Create(nullptr, IID_IQVPPTImport, reinterpret_cast<void**>(&imp)), S_OK);
    EXPECT_EQ(imp->ParseStorage(nullptr), E_POINTER);
    Plain plain;
    // Plain answers nothing but IUnknown, so the import cannot get the document callback from it
    // and says so with S_FALSE, a success code that SUCCEEDED would not tell from S_OK.
    EXPECT_EQ(imp->put_Application(&plain), S_FALSE);
    IUnknown* app = nullptr;
    // The out pointer is a good one; the error tells that no application is held after the refusal
    // above.
    EXPECT_EQ(imp->get_Application(&app), E_POINTER);
    BSTR name = nullptr;
    // A name that was never set is a success with a null BSTR, which by COM convention stands for
    // the empty string.
    EXPECT_EQ(imp->get_FileName(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(imp->get_FileName(nullptr), E_POINTER);
    imp->Release();

    IQVPPTExport* exp = nullptr;
    ASSERT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
    // The same mistake has a different code on each side: E_INVALIDARG from the export, E_POINTER
    // from the import's ParseStorage.
    EXPECT_EQ(exp->SaveToStorage(nullptr), E_INVALIDARG);
    // The result is not checked here, since the export's refusal is expected from SaveToStorage,
    // where it has to surface as E_NOINTERFACE.
    exp->put_Application(&plain);
    IStorage* stg = NewStorage();
    EXPECT_EQ(exp->SaveToStorage(stg), E_NOINTERFACE);
    // A refused save must not leave document bytes behind in the caller's storage.
    EXPECT_TRUE(GetStream(stg, u"PowerPoint Document").empty());
    stg->Release();
    exp->Release();
}

TEST_F(Filter, EmptyExportWritesThreeStreamsThatReadBack)
{
    IStorage* stg = NewStorage();
    IQVPPTExport* exp = nullptr;
    ASSERT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
    FakeDocument doc;
    exp->put_Application(&doc);
    ASSERT_EQ(exp->SaveToStorage(stg), S_OK);
    // The storage belongs to the test, so it stays readable after the export is gone.
    exp->Release();

    auto document = GetStream(stg, u"PowerPoint Document");
    auto user = GetStream(stg, u"Current User");
    // An 8-byte record header and six 32-bit words: 8 + 24 = 32.
    ASSERT_EQ(user.size(), 32u);
    auto words = ParseCurrentUser(user);
    ASSERT_TRUE(words);
    EXPECT_EQ((*words)[0], 0x14u);
    EXPECT_EQ((*words)[1], 0xE391C05Fu);
    // The third word is the offset of the newest user edit. That edit is the last record of the
    // document stream and takes 36 bytes, an 8-byte header and a 28-byte body, hence the size less
    // 36.
    EXPECT_EQ((*words)[2], document.size() - 36);
    STATSTG st{};
    stg->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(st.clsid, CLSID_PowerPointShow);

    // Read back through the import: user edits, persist directory, document container.
    auto* imp = new CQVPPTImport();
    EXPECT_EQ(imp->put_Application(&doc), S_OK);
    EXPECT_EQ(imp->ParseStorage(stg), S_OK);
    // ASSERT and not EXPECT, as for DocumentOffset below, which is dereferenced after its check:
    // going on with an empty optional would be undefined behaviour.
    ASSERT_TRUE(imp->NewestEdit());
    EXPECT_EQ(imp->Persist().BlockCount(), 1u);
    ASSERT_TRUE(imp->DocumentOffset());
    // The export puts the document container first in the stream, so the persist directory has to
    // lead back to byte 0.
    EXPECT_EQ(*imp->DocumentOffset(), 0u);
    imp->Release();
    stg->Release();
}

// Builds small document streams by hand, each with one defect, and runs them through ParseStorage.
// The offsets are computed from the sizes of the parts, so a change to one part moves the others
// along with it.
TEST_F(Filter, DamagedAndForeignStoragesAreRefusedWithTheirError)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char16_t*, std::vector<BYTE>>> streams;
        HRESULT expected;
        // Kept apart from the HRESULT because the two do not go together: the damaged tail reports
        // corruption and still finds its document container.
        bool findsDocument;
        // Words of the error object's description: where the file is damaged.
        const char16_t* says = nullptr;
    };
    // The atom's body is 32 + 4 + 4 = 40 bytes, which makes the atom 48 and the container 56. With
    // the 16-byte persist record and the 36-byte edit, the whole good stream is 108 bytes.
    auto goodDoc = Box(1000, {Atom(1001, Cat({U32({5760, 4320, 4320, 5760, 1, 2, 0, 0}), U16({1, 0}), {0, 0, 0, 1}}))}).Bytes();
    // The body is 4 bytes where a document atom needs 40, while the container around it is well
    // formed.
    auto shortAtomDoc = Box(1000, {Atom(1001, U32({1}))}).Bytes();
    // The first word packs a run of entries: the count in the upper 12 bits, the first object id
    // in the lower 20. Here it is one entry for id 1, and the next word places that object at byte
    // 0.
    auto persist = Atom(0x1772, U32({1u << 20 | 1, 0})).Bytes();
    // prev is the offset of the edit before this one, with 0 ending the chain, and pd is the
    // offset of the persist directory. The record is 36 bytes long.
    auto edit = [&](DWORD prev, DWORD pd) {
        return Atom(0x0FF5, Cat({U32({0x100}), U16({0}), {0, 3}, U32({prev, pd, 1, 1}), U16({1, 0})})).Bytes();
    };
    auto stream = Cat({goodDoc, persist, edit(0, static_cast<DWORD>(goodDoc.size()))});
    // The third word, at, is where the newest edit should lie in the document stream; the cases
    // vary it to point to the right place or outside the stream.
    auto user = [&](DWORD at) { return Atom(0x0FF6, U32({0x14, 0xE391C05F, at, 0x03F40000, 3, 8})).Bytes(); };
    // 56 + 16 = 72, the start of the edit in the good stream.
    DWORD editAt = static_cast<DWORD>(goodDoc.size() + persist.size());
    // A header that claims 77 bytes with none behind it, placed right after the 108 good bytes.
    // That is the byte 108 which the expected description names.
    auto damaged = Cat({stream, WithLength(Atom(1, {}), 77).Bytes()});
    // The document container's last child claims more bytes than the container holds (a fuzzed
    // file LibreOffice opens): the children before it are the document.
    auto cutDoc = Box(1000, {Atom(1001, Cat({U32({5760, 4320, 4320, 5760, 1, 2, 0, 0}), U16({1, 0}), {0, 0, 0, 1}})),
                             WithLength(Atom(0, {}), 65536)})
                      .Bytes();
    auto cut = Cat({cutDoc, persist, edit(0, static_cast<DWORD>(cutDoc.size()))});
    const auto cutEditAt = static_cast<DWORD>(cutDoc.size() + persist.size());
    // The previous-edit offset is the edit's own, 72, so a reader that follows the chain without
    // remembering where it has been would never finish.
    auto loop = Cat({goodDoc, persist, edit(editAt, static_cast<DWORD>(goodDoc.size()))});
    DWORD shortEditAt = static_cast<DWORD>(shortAtomDoc.size() + persist.size());
    auto shortAtom = Cat({shortAtomDoc, persist, edit(0, static_cast<DWORD>(shortAtomDoc.size()))});
    // Saved in place: an older edit, zeros to the next 4 KiB, then the newer edit's records.
    std::vector<BYTE> padded = Cat({Atom(4085, U32({7})).Bytes(), std::vector<BYTE>(4096 - 12, 0)});
    // The 12-byte atom and 4084 zeros make 4096, so the document container starts there and the
    // persist entry below has to name that offset and not 0.
    const auto padAt = static_cast<DWORD>(padded.size());
    auto padPersist = Atom(0x1772, U32({1u << 20 | 1, padAt})).Bytes();
    padded = Cat({padded, goodDoc, padPersist, edit(0, padAt + static_cast<DWORD>(goodDoc.size()))});
    // The edit is the last record, so it starts 36 bytes before the end: 4096 + 56 + 16 = 4168.
    const auto paddedEditAt = static_cast<DWORD>(padded.size() - 36);
    // The newest edit places only a later object and points back at itself: the document is
    // where the older edit, never reached, put it.
    auto newer = Atom(0x1772, U32({1u << 20 | 2, 0})).Bytes();
    // The newer persist record takes bytes 108 to 123 and the edit follows at 124, which is also
    // the previous-edit offset it carries.
    const auto brokenEditAt = static_cast<DWORD>(stream.size() + newer.size());
    auto broken = Cat({stream, newer, edit(brokenEditAt, static_cast<DWORD>(stream.size()))});

    // The first case holds a sound document stream as well, which shows that the presence of
    // Text_Content is enough for the refusal. The case with an edit outside the stream uses 1 <<
    // 30, the 1073741824 in its description.
    const Case cases[] = {
        {"PowerPoint 95 (Text_Content)", {{u"Text_Content", {1}}, {u"PowerPoint Document", stream}}, static_cast<HRESULT>(0x8007000B), false},
        {"PowerPoint 95 (Header)", {{u"Header", {1}}}, static_cast<HRESULT>(0x8007000B), false},
        {"no document stream", {{u"Current User", user(editAt)}}, STG_E_FILENOTFOUND, false},
        {"good", {{u"PowerPoint Document", stream}, {u"Current User", user(editAt)}}, S_OK, true},
        // Read streams whose structure leads to no document: still a success, but not S_OK, and
        // the error object says which part could not be read.
        {"no current user", {{u"PowerPoint Document", stream}}, S_FALSE, false,
         u"its slide list could not be read: its Current User stream, which says where the newest edit lies, holds no current user record"},
        {"current edit outside", {{u"PowerPoint Document", stream}, {u"Current User", user(1u << 30)}}, S_FALSE, false,
         u"its slide list could not be read: the newest edit the Current User stream names, at byte 1073741824 of the PowerPoint Document stream, is not there"},
        {"no document container where the edit places it", {{u"PowerPoint Document", Cat({Atom(1001, U32({1})).Bytes(), persist, edit(0, static_cast<DWORD>(Atom(1001, U32({1})).Bytes().size()))})}, {u"Current User", user(static_cast<DWORD>(Atom(1001, U32({1})).Bytes().size() + persist.size()))}}, S_FALSE, false,
         u"its slide list could not be read: the document container its newest edit names is not in the PowerPoint Document stream"},
        {"looping edits still find the document", {{u"PowerPoint Document", loop}, {u"Current User", user(editAt)}}, S_OK, true},
        {"edits broken behind the newest still find the document", {{u"PowerPoint Document", broken}, {u"Current User", user(brokenEditAt)}}, S_OK, true},
        {"records after zero padding", {{u"PowerPoint Document", padded}, {u"Current User", user(paddedEditAt)}}, S_OK, true},
        {"damaged tail", {{u"PowerPoint Document", damaged}, {u"Current User", user(editAt)}}, STG_E_DOCFILECORRUPT, true,
         u"a record of its PowerPoint Document stream, at byte 108, runs past the stream's end"},
        {"a child running past its container", {{u"PowerPoint Document", cut}, {u"Current User", user(cutEditAt)}}, S_OK, true},
        {"document atom shorter than 40 bytes", {{u"PowerPoint Document", shortAtom}, {u"Current User", user(shortEditAt)}}, STG_E_DOCFILECORRUPT, true,
         u"its slide list could not be read: the document container, at byte 0 of the PowerPoint Document stream, does not start with a document atom"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh storage and import, so no stream or parse state carries over from
        // the case before.
        IStorage* stg = NewStorage();
        for (auto& [name, bytes] : c.streams)
            PutStream(stg, name, bytes);
        auto* imp = new CQVPPTImport();
        // Error information is kept per thread. Clearing it first stops the description of an
        // earlier case from being read as this one's.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(imp->ParseStorage(stg), c.expected) << c.name;
        EXPECT_EQ(imp->DocumentOffset().has_value(), c.findsDocument) << c.name;
        IErrorInfo* info = nullptr;
        BSTR text = nullptr;
        // GetErrorInfo gives S_FALSE when nothing was set, and on success it passes the reference
        // to the caller, who releases it below.
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&text);
        const std::u16string said = text ? text : u"";
        SysFreeString(text);
        if (info)
            info->Release();
        // Cases without expected words are not compared, so a description that turns up there does
        // not fail the test.
        if (c.says) {
            EXPECT_EQ(said, c.says) << c.name;
        }
        imp->Release();
        stg->Release();
    }
}

TEST_F(Filter, BufferThatCannotBeHadShowsTheMessageAndFails)
{
    IStorage* stg = NewStorage();
    PutStream(stg, u"PowerPoint Document", Box(1000, {}).Bytes());
    // The returned lines are dropped on purpose: taking them empties the log, so a message from an
    // earlier test cannot count for this one.
    HeadlessLogTakeForTesting();
    CPPTReader reader(stg);
    reader.FailAllocationForTesting();
    EXPECT_EQ(reader.Read(), STG_E_INSUFFICIENTMEMORY);
    auto log = HeadlessLogTakeForTesting();
    bool shown = false;
    // Looks for the words inside a line, so other text the log puts around the message does no
    // harm.
    for (const auto& line : log)
        shown |= line.find(u"Insufficient memory! Please close some programs, and try again!") != std::u16string::npos;
    EXPECT_TRUE(shown);
    stg->Release();
}

// A directory entry whose stream size says far more than the file holds: the buffer holds what
// the stream gives, not what the entry claims.
TEST_F(Filter, StreamSizeClaimedPastTheFileTakesOnlyWhatIsThere)
{
    const std::string path = (dir / "claims.ppt").string();
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg), S_OK);
    std::vector<BYTE> document = Box(1000, {}).Bytes();
    document.resize(5000); // past the small-stream cutoff: the stream's own sectors
    PutStream(stg, u"PowerPoint Document", document);
    // The file is opened again as plain bytes below, so the storage has to be committed and
    // released before that.
    stg->Commit(0);
    stg->Release();
    // The entry's name (UTF-16) starts the 128-byte entry; its 64-bit size is at 120.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::u16string name = u"PowerPoint Document";
    // The name as it lies in memory, two bytes per character: 19 characters give a 38-byte key.
    // This matches the file's little-endian UTF-16 on a little-endian machine.
    const std::string key(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    const size_t entry = bytes.find(key);
    ASSERT_NE(entry, std::string::npos);
    // Directory entries start on multiples of 128 in the file, so this confirms that the match is
    // an entry and not the same bytes elsewhere.
    ASSERT_EQ(entry % 128, 0u);
    const std::uint64_t claimed = 0x40000000; // 1 GiB, under the stream limit
    std::memcpy(&bytes[entry + 120], &claimed, sizeof claimed);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before StgOpenStorage reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    CPPTReader reader(stg);
    (void)reader.Read();
    // Read's own result is left open; what counts is that the document is no larger than the whole
    // file.
    EXPECT_LE(reader.Document().size(), bytes.size());
    // Even the allocation stays under 4 MiB, far from the 1 GiB claimed, so the reader may not
    // reserve memory by the entry's size.
    EXPECT_LT(reader.BufferBytesForTesting(), size_t(4) << 20);
    stg->Release();
}

// Unlike ParseStorage, which reports an error for a storage with Text_Content, ParseFile answers
// S_OK for all three paths. That nothing was imported shows in the untouched document and the
// absent newest edit.
TEST_F(Filter, ParseFileImportsNothingFromMissingOrForeignFiles)
{
    std::string text = (dir / "plain.ppt").string();
    std::ofstream(text) << "not a compound file";
    std::string old = (dir / "old.ppt").string();
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(Wide(old).c_str(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg), S_OK);
    PutStream(stg, u"Text_Content", {1, 2, 3});
    PutStream(stg, u"PowerPoint Document", Box(1000, {}).Bytes());
    stg->Commit(0);
    stg->Release();
    for (const std::string& path : {text, old, (dir / "missing.ppt").string()}) {
        auto* imp = new CQVPPTImport();
        FakeDocument doc;
        imp->put_Application(&doc);
        BSTR name = SysAllocString(Wide(path).c_str());
        imp->put_FileName(name);
        SysFreeString(name);
        EXPECT_EQ(imp->ParseFile(), S_OK) << path;
        // Neither CreateSlide nor SetPageSetup was reached.
        EXPECT_EQ(doc.calls, 0);
        EXPECT_FALSE(imp->NewestEdit());
        imp->Release();
    }
}

TEST_F(Filter, ComposeFileWithoutANameWritesATemporaryFile)
{
    IQVPPTExport* exp = nullptr;
    ASSERT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
    FakeDocument doc;
    exp->put_Application(&doc);
    EXPECT_EQ(exp->ComposeFile(), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(exp->get_FileName(&name), S_OK);
    // The temporary file's path is not reported back: the name property stays as unset as it was.
    EXPECT_EQ(name, nullptr);
    exp->Release();
}

TEST_F(Filter, ComposeFileWritesAFileThatOlefileReads)
{
    std::string path = ExportFile();
    ASSERT_TRUE(std::filesystem::exists(path));
    // Tries the import itself, because an installed python3 need not have the olefile module.
    // Without it the test is skipped and not failed.
    if (!std::filesystem::exists("/usr/bin/python3") ||
        Shell("/usr/bin/python3 -c 'import olefile' 2>&1 && echo ok").find("ok") == std::string::npos)
        GTEST_SKIP() << "python3-olefile not installed";
    // Offset 16 in the Current User stream is the 8-byte header and two words, so the script reads
    // the third word and repeats the size-less-36 check with an independent reader.
    std::string script = "import olefile,struct,sys\n"
                         "o=olefile.OleFileIO(sys.argv[1])\n"
                         "print(sorted('/'.join(e) for e in o.listdir()))\n"
                         "d=o.openstream('PowerPoint Document').read()\n"
                         "u=o.openstream('Current User').read()\n"
                         "print(len(u), struct.unpack_from('<I',u,16)[0]==len(d)-36, o.root.clsid)\n";
    std::ofstream(dir / "check.py") << script;
    // Error output is merged in so that a Python traceback appears in the failure message.
    std::string out = Shell("/usr/bin/python3 " + (dir / "check.py").string() + " " + path + " 2>&1");
    EXPECT_NE(out.find("['Current User', 'PowerPoint Document']"), std::string::npos) << out;
    EXPECT_NE(out.find("32 True 64818D10-4F9B-11CF-86EA-00AA00B929E8"), std::string::npos) << out;
}

TEST_F(Filter, ReadsAPresentationWrittenByLibreOffice)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    // A flat presentation with two empty pages, small enough to be written inline.
    std::ofstream(dir / "deck.fodp")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body><office:presentation>"
           "<draw:page draw:name=\"p1\"/><draw:page draw:name=\"p2\"/></office:presentation></office:body></office:document>";
    // A profile of its own inside the test directory keeps the run apart from the user's settings
    // and from an instance already open, and TearDown removes it.
    std::string profile = "file://" + (dir / "lo-profile").string();
    // The converter writes into the working directory, hence the cd. The timeout ends a hung
    // conversion after 180 seconds, and the missing file then fails the check below with the
    // output shown.
    std::string out = Shell("cd " + dir.string() + " && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=" + profile +
                            " --headless --convert-to ppt deck.fodp 2>&1");
    std::string ppt = (dir / "deck.ppt").string();
    ASSERT_TRUE(std::filesystem::exists(ppt)) << out;
    IStorage* stg = nullptr;
    ASSERT_EQ(StgOpenStorage(Wide(ppt).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    auto* imp = new CQVPPTImport();
    EXPECT_EQ(imp->ParseStorage(stg), S_OK) << imp->LastDiagnostics().Describe();
    ASSERT_TRUE(imp->NewestEdit());
    EXPECT_TRUE(imp->DocumentOffset());
    // At least one, since how LibreOffice divides its persist directory is its own choice; the
    // exact count is checked on the file from our own export.
    EXPECT_GE(imp->Persist().BlockCount(), 1u);
    imp->Release();
    stg->Release();
}
