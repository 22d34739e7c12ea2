/*
 * Writes compound files through the storage functions, reads them back and compares them with what
 * went in, and, where python3-olefile is installed, compares some of them with that reader's
 * listing. Expected bytes are not kept: Pattern makes them again from a size and a seed, which
 * lets FillSample and CheckSample agree on one fixed tree. Some tests work on files in a temporary
 * folder, others on lock bytes in global memory, which stay with the test after the root storage
 * is released and can be opened again. Tests that arm a file failure, set a save hook or change
 * TMPDIR must undo it before they end, since that state lies outside their own objects.
 */
#include "StorageTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/com/ReplacingDocfile.h"
#include "platform/com/Storage/FileLockBytes.h"
#include "platform/com/Storage/LittleEndian.h"
#include "platform/com/Storage/StorageTree.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

using namespace qvtest;

namespace {

// With STGM_CREATE an existing file or element of the same name is replaced, so helpers using this
// mode can write a name twice. Exclusive sharing is what the storage interfaces ask for when a
// child element is opened.
const DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const DWORD kOpenRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
const DWORD kOpenWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Two different classes, one for the root and one for the nested storage, so that a mix-up of the
// two would be noticed.
constexpr CLSID kClsidA = qvcom::ParseGuidLiteral("00020820-0000-0000-c000-000000000046");
constexpr CLSID kClsidB = qvcom::ParseGuidLiteral("64818d10-4f9b-11cf-86ea-00aa00b929e8");

// Gives the same bytes for the same size and seed. The state is a 32-bit linear congruential
// generator that relies on unsigned wrap-around; bits 16 to 23 are taken because the low bits of
// such a generator repeat after short periods.
std::vector<BYTE> Pattern(size_t size, unsigned seed)
{
    std::vector<BYTE> v(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245 + 12345;
        b = BYTE(x >> 16);
    }
    return v;
}

// Creates or replaces a stream and writes it in one call. It returns void so that ASSERT can be
// used, but a failed ASSERT leaves just this helper and the calling test runs on. Nothing is
// committed here.
void PutStream(IStorage* stg, const std::u16string& name, const std::vector<BYTE>& bytes)
{
    IStream* s = nullptr;
    ASSERT_EQ(stg->CreateStream(name.c_str(), kCreate, 0, 0, &s), S_OK);
    ULONG put = 0;
    ASSERT_EQ(s->Write(bytes.data(), ULONG(bytes.size()), &put), S_OK);
    EXPECT_EQ(put, bytes.size());
    s->Release();
}

// Reads a whole stream. An empty vector can mean an empty stream or a failed open, so a test for a
// missing stream must pass result, which receives the open's code on failure and otherwise the
// read's.
std::vector<BYTE> GetStream(IStorage* stg, const std::u16string& name, HRESULT* result = nullptr)
{
    IStream* s = nullptr;
    HRESULT hr = stg->OpenStream(name.c_str(), nullptr, kOpenRead, 0, &s);
    if (result)
        *result = hr;
    if (FAILED(hr))
        return {};
    STATSTG st;
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> bytes(size_t(st.cbSize.QuadPart));
    ULONG got = 0;
    hr = s->Read(bytes.data(), ULONG(bytes.size()), &got);
    if (result)
        *result = hr;
    // Cut to the number of bytes delivered, so that a short read shows up as a different length
    // and not as trailing zeros.
    bytes.resize(got);
    s->Release();
    return bytes;
}

// A stream name: a letter and a number.
std::u16string Numbered(char letter, size_t n)
{
    std::string name(1, letter);
    name += std::to_string(n);
    return Wide(name);
}

// Streams across the mini-stream cutoff and sector boundaries, a nested storage with a class.
const size_t kSizes[] = {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 100000};

// Builds the tree that CheckSample expects, and leaves the commit to the caller.
void FillSample(IStorage* root)
{
    // The index is the seed: s63 is Pattern(63, 2) and s4097 is Pattern(4097, 9). Tests that read
    // a single sample stream repeat these numbers, so inserting a size into kSizes changes what
    // they must expect.
    for (size_t i = 0; i < std::size(kSizes); ++i)
        PutStream(root, Numbered('s', kSizes[i]), Pattern(kSizes[i], unsigned(i)));
    IStorage* sub = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(sub->SetClass(kClsidB), S_OK);
    // Property set streams have names that start with a control character, which must therefore be
    // accepted. At 300 bytes this one stays below the 4096-byte cutoff of the mini stream, while
    // the 5000-byte leaf lies above it.
    PutStream(sub, u"\x05SummaryInformation", Pattern(300, 99));
    IStorage* deeper = nullptr;
    ASSERT_EQ(sub->CreateStorage(u"Deeper", kCreate, 0, 0, &deeper), S_OK);
    PutStream(deeper, u"leaf", Pattern(5000, 7));
    deeper->Release();
    sub->Release();
    ASSERT_EQ(root->SetClass(kClsidA), S_OK);
}

// Opens everything for reading, so it works on a storage that is still being written as well as on
// a file opened read-only.
void CheckSample(IStorage* root)
{
    for (size_t i = 0; i < std::size(kSizes); ++i)
        EXPECT_EQ(GetStream(root, Numbered('s', kSizes[i])), Pattern(kSizes[i], unsigned(i))) << kSizes[i];
    IStorage* sub = nullptr;
    ASSERT_EQ(root->OpenStorage(u"SUB", nullptr, kOpenRead, nullptr, 0, &sub), S_OK); // names ignore case
    STATSTG st;
    ASSERT_EQ(sub->Stat(&st, STATFLAG_DEFAULT), S_OK);
    // The storage was asked for as SUB, and Stat must still give the spelling it was created with.
    EXPECT_EQ(std::u16string(st.pwcsName), u"Sub");
    // STATFLAG_DEFAULT returns an allocated name that the caller frees; the Stat of the root below
    // uses STATFLAG_NONAME and has nothing to free.
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(st.clsid, kClsidB);
    EXPECT_EQ(GetStream(sub, u"\x05SummaryInformation"), Pattern(300, 99));
    IStorage* deeper = nullptr;
    ASSERT_EQ(sub->OpenStorage(u"Deeper", nullptr, kOpenRead, nullptr, 0, &deeper), S_OK);
    EXPECT_EQ(GetStream(deeper, u"leaf"), Pattern(5000, 7));
    deeper->Release();
    sub->Release();
    ASSERT_EQ(root->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.clsid, kClsidA);
}

// Asks for a file version through its sector size: 4096 bytes for version 4, and 512 for any other
// value passed.
HRESULT CreateVersioned(const std::u16string& path, WORD version, DWORD mode, IStorage** out)
{
    STGOPTIONS opts{};
    opts.usVersion = version == 4 ? 2 : 1;
    opts.ulSectorSize = version == 4 ? 4096 : 512;
    return StgCreateStorageEx(path.c_str(), mode, STGFMT_DOCFILE, 0, &opts, nullptr, IID_IStorage,
                              reinterpret_cast<void**>(out));
}

// mode is added to kCreate. STGM_DIRECT is 0, so a direct case is kCreate unchanged.
struct ModeCase {
    WORD version;
    DWORD mode;
};

class StorageRoundTrip : public ::testing::TestWithParam<ModeCase> {};

// Checks one tree at three stages: in the storage that wrote it, after reopening the file, and in
// olefile. The listing taken from the writer is the reference for the other two.
TEST_P(StorageRoundTrip, WritesReadsAndOpensInOlefile)
{
    TempDir dir;
    auto path = dir.File("sample.stg");
    IStorage* root = nullptr;
    ASSERT_EQ(CreateVersioned(path, GetParam().version, kCreate | GetParam().mode, &root), S_OK);
    FillSample(root);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    CheckSample(root);
    std::vector<std::string> ours = ListStorage(root);
    root->Release();

    auto bytes = ReadFileBytes(dir.FileUtf8("sample.stg"));
    // Reading the header is safe from here on only because a compound file has at least its
    // 512-byte header; a shorter vector ends the test.
    ASSERT_GE(bytes.size(), 512u);
    // The major version is the 16-bit field at offset 26 of the header.
    EXPECT_EQ(qvcom::storage::Read16(bytes.data() + 26), GetParam().version);
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);

    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    CheckSample(root);
    EXPECT_EQ(ListStorage(root), ours);
    root->Release();

    // Comes last, because a skip ends the test and the checks that need no Python should have run
    // by then.
    if (!HavePython("olefile"))
        GTEST_SKIP() << "python3-olefile missing";
    EXPECT_EQ(ListWithOlefile(dir.FileUtf8("sample.stg")), ours);
}

INSTANTIATE_TEST_SUITE_P(Modes, StorageRoundTrip,
                         ::testing::Values(ModeCase{3, STGM_DIRECT}, ModeCase{3, STGM_TRANSACTED},
                                           ModeCase{4, STGM_DIRECT}, ModeCase{4, STGM_TRANSACTED}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // gtest wants unique names made of letters, digits and underscores;
                             // version 3 in direct mode becomes V3Direct.
                             return std::string("V") + std::to_string(info.param.version) +
                                    (info.param.mode & STGM_TRANSACTED ? "Transacted" : "Direct");
                         });

TEST(Storage, LargeFileUsesDifatAndOpensInOlefile)
{
    // 9 MB in 512-byte sectors needs more than the header's 109 FAT sectors.
    TempDir dir;
    auto path = dir.File("big.stg");
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    // 9 MB are 18432 sectors of 512 bytes. A FAT sector holds 128 entries, so 144 FAT sectors are
    // needed, and the 35 beyond the header's 109 have to be listed in DIFAT sectors.
    PutStream(root, u"Big", Pattern(9 << 20, 5));
    // Sizes run from 0 to 299 * 37 = 11063 bytes, which puts streams on both sides of the
    // 4096-byte cutoff and fills a directory of several sectors.
    for (int i = 0; i < 300; ++i)
        PutStream(root, Numbered('n', size_t(i)), Pattern(size_t(i * 37), unsigned(i)));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    auto ours = ListStorage(root);
    root->Release();
    auto bytes = ReadFileBytes(dir.FileUtf8("big.stg"));
    // Offset 72 of the header counts the DIFAT sectors. Without this check the test could pass on
    // a file that never needed one.
    EXPECT_GT(qvcom::storage::Read32(bytes.data() + 72), 0u) << "DIFAT sector count";
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(GetStream(root, u"Big"), Pattern(9 << 20, 5));
    EXPECT_EQ(ListStorage(root), ours);
    root->Release();
    if (!HavePython("olefile"))
        GTEST_SKIP() << "python3-olefile missing";
    EXPECT_EQ(ListWithOlefile(dir.FileUtf8("big.stg")), ours);
}

// Reads the directory of a version 3 file we wrote and checks each storage's red-black tree:
// names in the format's order, no red node with a red child, equal black counts.
TEST(Storage, DirectoryIsAValidRedBlackTree)
{
    // The counts lie mostly around powers of two, where a balanced tree is just full or has to
    // start a new level.
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40}) {
        IStorage* root = nullptr;
        ILockBytes* lb = nullptr;
        ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
        ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
        // The letters repeat 1 to 5 times and change with i, so the order of creation is not the
        // sorted order: a0 is followed by hh1. The number at the end keeps the names distinct.
        for (int i = 0; i < count; ++i)
            PutStream(root, Wide(std::string(size_t(1 + i % 5), char('a' + (i * 7) % 26)) + std::to_string(i)), {1});
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        // The root goes before the memory is looked at, and lb keeps that memory alive. The
        // HGLOBAL obtained next still belongs to lb, so it is unlocked at the end but not freed.
        root->Release();
        HGLOBAL h = nullptr;
        ASSERT_EQ(GetHGlobalFromILockBytes(lb, &h), S_OK);
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
        using qvcom::storage::Read16;
        using qvcom::storage::Read32;
        // Offset 48 of the header holds the number of the first directory sector.
        DWORD dirSector = Read32(p + 48);
        // Our writer puts the directory in consecutive sectors.
        const BYTE* dir = p + (size_t(dirSector) + 1) * 512;
        auto name = [&](DWORD id) {
            const BYTE* e = dir + id * 128;
            std::u16string n;
            // The field at offset 64 is the name's length in bytes with its closing zero. For hh1
            // it is 8, that is 4 units, and the loop takes 3.
            for (int k = 0; k + 1 < Read16(e + 64) / 2; ++k)
                n.push_back(char16_t(Read16(e + 2 * k)));
            return n;
        };
        int seen = 0;
        // Walks a subtree and returns its black height. lo and hi are the nearest ancestors' names
        // that must sort before and after everything in it, null where there is no bound. It is a
        // std::function because the lambda calls itself.
        std::function<int(DWORD, const std::u16string*, const std::u16string*, bool)> check =
            [&](DWORD id, const std::u16string* lo, const std::u16string* hi, bool parentRed) -> int {
            // No child: counts as one black leaf, so that a missing side and an empty one weigh
            // the same in the comparison of heights.
            if (id == 0xFFFFFFFF)
                return 1;
            ++seen;
            const BYTE* e = dir + id * 128;
            // The colour byte at offset 67 is 0 for red and 1 for black.
            bool red = e[67] == 0;
            EXPECT_FALSE(red && parentRed);
            std::u16string n = name(id);
            if (lo) {
                EXPECT_LT(qvcom::storage::CompareNames(*lo, n), 0);
            }
            if (hi) {
                EXPECT_LT(qvcom::storage::CompareNames(n, *hi), 0);
            }
            // The left sibling is at offset 68 and the right one at 72. This entry's name becomes
            // the upper bound on the left and the lower bound on the right.
            int l = check(Read32(e + 68), lo, &n, red);
            int r = check(Read32(e + 72), &n, hi, red);
            EXPECT_EQ(l, r) << "black height, " << count << " children";
            return l + (red ? 0 : 1);
        };
        // The first directory entry is the root storage, and its child field at offset 76 names
        // the top of the tree. The root itself is not counted, so seen must equal the number of
        // streams; an entry lost or reached twice would change it.
        check(Read32(dir + 76), nullptr, nullptr, false);
        EXPECT_EQ(seen, count);
        GlobalUnlock(h);
        lb->Release();
    }
}

TEST(Storage, NameOrderIsLengthThenUpperCase)
{
    using qvcom::storage::CompareNames;
    // Z sorts after A, yet the shorter name comes first because length is compared before letters.
    EXPECT_LT(CompareNames(u"Z", u"AA"), 0);
    EXPECT_EQ(CompareNames(u"abc", u"ABC"), 0);
    EXPECT_LT(CompareNames(u"abc", u"ABD"), 0);
    // Case is folded outside ASCII as well.
    EXPECT_EQ(CompareNames(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);
}

TEST(Storage, TransactedRevertAndUncommittedRelease)
{
    TempDir dir;
    auto path = dir.File("t.stg");
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
    PutStream(root, u"keep", {1, 2, 3});
    ASSERT_EQ(root->Commit(STGC_OVERWRITE), S_OK);
    PutStream(root, u"drop", {4});
    // Opened before the revert on purpose: Revert must cut off streams already handed out, and
    // reading this one then gives STG_E_REVERTED, although the stream keep itself is still there.
    IStream* open = nullptr;
    ASSERT_EQ(root->OpenStream(u"keep", nullptr, kOpenWrite, 0, &open), S_OK);
    ASSERT_EQ(root->Revert(), S_OK);
    ULONG n = 0;
    BYTE b;
    EXPECT_EQ(open->Read(&b, 1, &n), STG_E_REVERTED);
    // A reverted stream still has to be released.
    open->Release();
    HRESULT hr;
    GetStream(root, u"drop", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);
    // keep was committed before the revert, so it survives with its bytes and can be opened anew.
    EXPECT_EQ(GetStream(root, u"keep"), (std::vector<BYTE>{1, 2, 3}));
    PutStream(root, u"lost", {9});
    root->Release(); // no commit: nothing of it reaches the file

    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    GetStream(root, u"lost", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);
    EXPECT_EQ(GetStream(root, u"keep"), (std::vector<BYTE>{1, 2, 3}));
    root->Release();
}

// Creating over an existing file replaces it only when the new contents are saved.
TEST(Storage, CreateOverExistingFileWaitsForTheSave)
{
    TempDir dir;
    auto path = dir.File("c.stg");
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    PutStream(root, u"first", {1});
    root->Release();
    // These bytes exist without any Commit call, since a direct storage saves when it is released.
    auto original = ReadFileBytes(dir.FileUtf8("c.stg"));

    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
    PutStream(root, u"second", {2});
    // Neither the create call nor the uncommitted stream has touched the file, in spite of
    // STGM_CREATE.
    EXPECT_EQ(ReadFileBytes(dir.FileUtf8("c.stg")), original);
    root->Release(); // never committed
    EXPECT_EQ(ReadFileBytes(dir.FileUtf8("c.stg")), original);

    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK); // direct: saved on release
    PutStream(root, u"third", {3});
    root->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    HRESULT hr;
    GetStream(root, u"first", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);
    EXPECT_EQ(GetStream(root, u"third"), std::vector<BYTE>{3});
    root->Release();
}

TEST(Storage, NestedTransactedStorageCommitsIntoParent)
{
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    IStorage* sub = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Obj", kCreate | STGM_TRANSACTED, 0, 0, &sub), S_OK);
    PutStream(sub, u"a", {1});
    // Commits a into the parent's tree. The lock bytes get it later, through the root's own
    // commit.
    ASSERT_EQ(sub->Commit(STGC_DEFAULT), S_OK);
    PutStream(sub, u"b", {2});
    // Goes back to the last commit and not to the creation: b is dropped and a stays.
    ASSERT_EQ(sub->Revert(), S_OK);
    sub->Release();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // lb is still held by the test, so the bytes remain and can be opened a second time.
    root->Release();
    ASSERT_EQ(StgOpenStorageOnILockBytes(lb, nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    ASSERT_EQ(root->OpenStorage(u"Obj", nullptr, kOpenRead, nullptr, 0, &sub), S_OK);
    EXPECT_EQ(GetStream(sub, u"a"), std::vector<BYTE>{1});
    HRESULT hr;
    GetStream(sub, u"b", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);
    sub->Release();
    root->Release();
    lb->Release();
}

// Changes the sample tree step by step, and later steps count on earlier ones: s1 is renamed and
// destroyed, Sub is moved away, and the enumeration near the end expects exactly what is left.
TEST(Storage, ElementOperations)
{
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    FillSample(root);

    // Create without STGM_CREATE over an existing element, bad names.
    IStream* s = nullptr;
    EXPECT_EQ(root->CreateStream(u"s1", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(root->CreateStream(u"a/b", kCreate, 0, 0, &s), STG_E_INVALIDNAME);
    // 34 characters, where a compound file allows 31.
    EXPECT_EQ(root->CreateStream(u"0123456789012345678901234567890123", kCreate, 0, 0, &s), STG_E_INVALIDNAME);
    // The name exists, but as a storage, and a storage is not found when a stream is asked for.
    EXPECT_EQ(root->OpenStream(u"Sub", nullptr, kOpenRead, 0, &s), STG_E_FILENOTFOUND);

    EXPECT_EQ(root->RenameElement(u"s1", u"renamed"), S_OK);
    EXPECT_EQ(GetStream(root, u"renamed"), Pattern(1, 1));
    // s63 is taken. The rename is refused and does not overwrite it.
    EXPECT_EQ(root->RenameElement(u"renamed", u"s63"), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->DestroyElement(u"renamed"), S_OK);
    EXPECT_EQ(root->DestroyElement(u"renamed"), STG_E_FILENOTFOUND);

    FILETIME t{0x12345678, 0x01D00000};
    // A null time leaves that one as it is; here it is the access time.
    EXPECT_EQ(root->SetElementTimes(u"Sub", &t, nullptr, &t), S_OK);
    // Sets bits 0 and 2 and clears bits 1 and 3, as the mask covers four bits. The value is
    // checked after the file has been reopened.
    EXPECT_EQ(root->SetStateBits(0x5, 0xF), S_OK);

    // Copy and move into a second storage.
    IStorage* other = nullptr;
    ILockBytes* lb2 = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb2), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb2, kCreate, 0, &other), S_OK);
    IID exclude = IID_IStorage;
    // Excluding IID_IStorage copies the streams and leaves the nested storages out, so Sub is
    // missing from the copy and can be moved there afterwards.
    ASSERT_EQ(root->CopyTo(1, &exclude, nullptr, other), S_OK);
    IStorage* sub = nullptr;
    EXPECT_EQ(other->OpenStorage(u"Sub", nullptr, kOpenRead, nullptr, 0, &sub), STG_E_FILENOTFOUND);
    EXPECT_EQ(GetStream(other, u"s4097"), Pattern(4097, 9));
    ASSERT_EQ(root->MoveElementTo(u"Sub", other, u"Moved", STGMOVE_MOVE), S_OK);
    EXPECT_EQ(root->OpenStorage(u"Sub", nullptr, kOpenRead, nullptr, 0, &sub), STG_E_FILENOTFOUND);
    ASSERT_EQ(other->OpenStorage(u"Moved", nullptr, kOpenRead, nullptr, 0, &sub), S_OK);
    STATSTG st;
    sub->Stat(&st, STATFLAG_NONAME);
    // The class travels with a moved storage, here under a new name.
    EXPECT_EQ(st.clsid, kClsidB);
    sub->Release();
    // Copy into a storage of its own tree terminates.
    ASSERT_EQ(other->CreateStorage(u"Inner", kCreate, 0, 0, &sub), S_OK);
    EXPECT_EQ(other->CopyTo(0, nullptr, nullptr, sub), S_OK);
    sub->Release();
    other->Release();
    lb2->Release();

    // Enumeration sees every remaining element once.
    IEnumSTATSTG* e = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &e), S_OK);
    STATSTG items[64];
    ULONG got = 0;
    // Next returns S_FALSE when it delivers fewer items than asked for, and got then says how many
    // are valid.
    EXPECT_EQ(e->Next(64, items, &got), S_FALSE);
    // The sample has 11 streams and Sub; s1 and Sub are gone, which leaves 10.
    EXPECT_EQ(got, std::size(kSizes) - 1);
    // Each item's name was allocated separately, so each is freed on its own.
    for (ULONG i = 0; i < got; ++i)
        CoTaskMemFree(items[i].pwcsName);
    e->Release();

    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    ASSERT_EQ(StgOpenStorageOnILockBytes(lb, nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    root->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(st.grfStateBits, 0x5u);
    EXPECT_EQ(GetStream(root, u"s100000"), Pattern(100000, 10));
    root->Release();
    lb->Release();
}

// Tries the three ways to change something under a read-only root: creating a stream, opening one
// for writing, and writing through a stream opened for reading.
TEST(Storage, ReadOnlyStorageRefusesChanges)
{
    TempDir dir;
    auto path = dir.File("r.stg");
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    PutStream(root, u"x", {1});
    root->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    IStream* s = nullptr;
    EXPECT_EQ(root->CreateStream(u"y", kCreate, 0, 0, &s), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->OpenStream(u"x", nullptr, kOpenWrite, 0, &s), STG_E_ACCESSDENIED);
    ASSERT_EQ(root->OpenStream(u"x", nullptr, kOpenRead, 0, &s), S_OK);
    BYTE b = 0;
    EXPECT_EQ(s->Write(&b, 1, nullptr), STG_E_ACCESSDENIED);
    s->Release();
    root->Release();
}

TEST(Storage, OpenErrors)
{
    TempDir dir;
    IStorage* root = nullptr;
    EXPECT_EQ(StgOpenStorage(dir.File("missing").c_str(), nullptr, kOpenRead, nullptr, 0, &root), STG_E_FILENOTFOUND);
    EXPECT_EQ(StgIsStorageFile(dir.File("missing").c_str()), STG_E_FILENOTFOUND);
    std::FILE* f = std::fopen(dir.FileUtf8("plain.txt").c_str(), "w");
    std::fputs("just some text, not a compound file at all; longer than nothing", f);
    std::fclose(f);
    EXPECT_EQ(StgIsStorageFile(dir.File("plain.txt").c_str()), S_FALSE);
    // For a file that exists but is no compound file the answer is STG_E_FILEALREADYEXISTS, not an
    // error about its format.
    EXPECT_EQ(StgOpenStorage(dir.File("plain.txt").c_str(), nullptr, kOpenRead, nullptr, 0, &root),
              STG_E_FILEALREADYEXISTS);
    // Without STGM_CREATE an existing file is not replaced, whatever it holds.
    EXPECT_EQ(StgCreateDocfile(dir.File("plain.txt").c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root),
              STG_E_FILEALREADYEXISTS);
}

// A scratch storage (no name given) keeps its bytes in a file under TMPDIR that has no name there
// from the start: however the process ends, nothing is left behind, and it reads back what was
// written, direct or transacted.
TEST(Storage, ScratchDocfileHasNoNameToLeaveBehind)
{
    // The process id gives each running test process a folder of its own, and anything an earlier
    // process with the same id left there is removed first. Otherwise the checks for an empty
    // folder could fail on foreign files.
    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() / ("qv-scratch-" + std::to_string(::getpid()));
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const char* before = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    for (DWORD mode : {kCreate | STGM_DELETEONRELEASE, kCreate | STGM_DELETEONRELEASE | STGM_TRANSACTED}) {
        IStorage* root = nullptr;
        ASSERT_EQ(StgCreateDocfile(nullptr, mode, 0, &root), S_OK);
        PutStream(root, u"x", Pattern(10000, 1));
        EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        // Looked at while the storage is still open and has been committed, when a scratch file
        // with a name would be visible.
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "mode " << mode;
        EXPECT_EQ(GetStream(root, u"x"), Pattern(10000, 1)) << "mode " << mode;
        root->Release();
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "mode " << mode;
    }
    // A variable that was not set is removed again and not set to an empty text; before tells the
    // two cases apart.
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp);
}

// Every failing write, sync or rename of a save leaves the previous file as it was.
TEST(Storage, FailedSaveLeavesOldFile)
{
    TempDir dir;
    auto path = dir.File("f.stg");
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
    PutStream(root, u"old", Pattern(3 << 20, 1));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    auto before = ReadFileBytes(dir.FileUtf8("f.stg"));
    PutStream(root, u"new", Pattern(2 << 20, 2));
    int failures = 0;
    // Each round makes a later file operation of the save fail. Once n is greater than the number
    // of operations a save needs, nothing fails, the commit succeeds and the loop ends; 100 is
    // just an upper limit.
    for (int n = 1; n < 100; ++n) {
        qvcom::storage::FailNthFileOperationForTesting(n);
        HRESULT hr = root->Commit(STGC_DEFAULT);
        // Switched off at once, so that the file operations of the checks and of the next round
        // start undisturbed.
        qvcom::storage::FailNthFileOperationForTesting(0);
        if (SUCCEEDED(hr))
            break;
        ++failures;
        EXPECT_EQ(ReadFileBytes(dir.FileUtf8("f.stg")), before) << n;
        size_t files = 0;
        // The folder should hold f.stg and nothing else. The entry is not needed, and the cast to
        // void keeps the compiler from warning about it.
        for (auto& entry : std::filesystem::directory_iterator(dir.path))
            (void)entry, ++files;
        EXPECT_EQ(files, 1u) << "temporary file left behind at " << n;
    }
    // Fails if the injection did not take hold, in which case the first commit would succeed and
    // the loop would have proved nothing.
    EXPECT_GE(failures, 3);
    root->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    // The stream was put once, before the loop, so a failed commit must keep the pending changes
    // for the commit that finally succeeds.
    EXPECT_EQ(GetStream(root, u"new"), Pattern(2 << 20, 2));
    EXPECT_EQ(GetStream(root, u"old"), Pattern(3 << 20, 1));
    root->Release();
}

namespace {
// ListFolderWhileSaving takes no arguments, so the test hands it the folder and gets the names
// back through these two variables.
std::filesystem::path g_savedFolder;
std::vector<std::string> g_namesWhileSaving;
// Runs in the middle of a save and adds to the list without clearing it, so the test has to clear
// the list between two saves.
void ListFolderWhileSaving()
{
    for (const auto& entry : std::filesystem::directory_iterator(g_savedFolder))
        g_namesWhileSaving.push_back(entry.path().filename().string());
}
} // namespace

// A save's new bytes have no name beside the file until they replace it, so that a save killed
// midway leaves nothing behind: a new file's first save, and a later one over it.
TEST(Storage, ASaveBeingWrittenHasNoNameBesideTheFile)
{
    TempDir dir;
    g_savedFolder = dir.path;
    qvcom::storage::SetSaveWrittenHookForTesting(&ListFolderWhileSaving);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(dir.File("f.stg").c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
    // Nothing has been saved under the name before, so the folder must look empty while the new
    // file is being written.
    EXPECT_EQ(g_namesWhileSaving, std::vector<std::string>{});
    g_namesWhileSaving.clear();
    PutStream(root, u"x", Pattern(1 << 20, 1));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // One entry means that the hook ran once and saw the old file alone, with no temporary name
    // beside it.
    EXPECT_EQ(g_namesWhileSaving, std::vector<std::string>{"f.stg"});
    // Removed before the storage is released, so that neither the release nor a later test calls
    // back into this one.
    qvcom::storage::SetSaveWrittenHookForTesting(nullptr);
    root->Release();
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path))
        (void)entry, ++files;
    EXPECT_EQ(files, 1u);
    ASSERT_EQ(StgOpenStorage(dir.File("f.stg").c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(GetStream(root, u"x"), Pattern(1 << 20, 1));
    root->Release();
}

// A storage made to replace a file touches nothing until it is put in the file's place: released
// without that, committed or not, it leaves neither a new file nor a changed old one; put in place
// after its last commit, the file holds the new tree and nothing else is left beside it.
TEST(Storage, AReplacingStorageTouchesNothingUntilItTakesTheFilesPlace)
{
    TempDir dir;
    IStorage* root = nullptr;
    ASSERT_EQ(qvcom::StgCreateReplacingDocfile(dir.File("new.stg").c_str(), &root), S_OK);
    PutStream(root, u"x", Pattern(1000, 1));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    // Committed and released, but never put in place: the name new.stg has not come into being.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));

    {
        // The inner block closes the stream, which flushes the old bytes to disk before the
        // replacing storage is made.
        std::ofstream old(dir.FileUtf8("old.stg"));
        old << "old bytes";
    }
    const std::string oldBytes = "old bytes";
    ASSERT_EQ(qvcom::StgCreateReplacingDocfile(dir.File("old.stg").c_str(), &root), S_OK);
    PutStream(root, u"x", Pattern(1000, 2));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    PutStream(root, u"y", Pattern(10, 2));
    // Changes not committed are not put in place.
    EXPECT_EQ(qvcom::StgReplaceWithDocfile(root), STG_E_REVERTED);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // The second commit leaves the old file alone too; it is StgReplaceWithDocfile that swaps the
    // contents.
    EXPECT_EQ(ReadFileBytes(dir.FileUtf8("old.stg")), std::vector<BYTE>(oldBytes.begin(), oldBytes.end()));
    ASSERT_EQ(qvcom::StgReplaceWithDocfile(root), S_OK);
    root->Release();
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path))
        (void)entry, ++files;
    EXPECT_EQ(files, 1u);
    ASSERT_EQ(StgOpenStorage(dir.File("old.stg").c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(GetStream(root, u"x"), Pattern(1000, 2));
    EXPECT_EQ(GetStream(root, u"y"), Pattern(10, 2));
    root->Release();
}

TEST(Storage, ClassAndFormatRecords)
{
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    ASSERT_EQ(WriteClassStg(root, kClsidA), S_OK);
    OLECHAR type[] = u"Microsoft Excel Chart";
    ASSERT_EQ(WriteFmtUserTypeStg(root, 3, type), S_OK);
    CLSID clsid{};
    EXPECT_EQ(ReadClassStg(root, &clsid), S_OK);
    EXPECT_EQ(clsid, kClsidA);
    CLIPFORMAT cf = 0;
    LPOLESTR read = nullptr;
    ASSERT_EQ(ReadFmtUserTypeStg(root, &cf, &read), S_OK);
    EXPECT_EQ(cf, 3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read), type);
    CoTaskMemFree(read);

    IStream* s = nullptr;
    ASSERT_EQ(root->CreateStream(u"cls", kCreate, 0, 0, &s), S_OK);
    ASSERT_EQ(WriteClassStm(s, kClsidB), S_OK);
    LARGE_INTEGER zero{};
    // WriteClassStm leaves the position behind the 16 bytes it wrote, so the stream is rewound
    // before reading.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ReadClassStm(s, &clsid), S_OK);
    EXPECT_EQ(clsid, kClsidB);
    // The first read used up the 16 bytes. At the end of the stream a missing class is a read
    // fault and not an empty class.
    EXPECT_EQ(ReadClassStm(s, &clsid), STG_E_READFAULT);
    s->Release();
    root->Release();
    lb->Release();
}

// A record as some writers make it: ANSI user type, a registered format by name, a ProgID and
// an empty Unicode part.
TEST(Storage, ReadsAnsiOnlyFormatRecord)
{
    std::vector<BYTE> rec = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x0A, 0x00, 0x00};
    // Appends a number low byte first, whatever the byte order of the machine.
    auto u32 = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            rec.push_back(BYTE(v >> (8 * i)));
    };
    // The length written counts the closing zero: MSWordDoc has 9 letters and is stored as 10
    // followed by 10 bytes.
    auto ansi = [&](const std::string& s) {
        u32(DWORD(s.size() + 1));
        rec.insert(rec.end(), s.begin(), s.end());
        rec.push_back(0);
    };
    u32(0xFFFFFFFF);
    rec.resize(rec.size() + 16, 0); // class id
    ansi("Microsoft Word-Dokument");
    ansi("MSWordDoc");
    ansi("Word.Document.8");
    u32(0x71B239F4);
    u32(0);
    u32(0);
    u32(0);
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the C of CompObj would become part of the character code.
    PutStream(root, u"\x01" u"CompObj", rec);
    // Starts at 99 so that the 0 expected below must have been written by the call.
    CLIPFORMAT cf = 99;
    LPOLESTR type = nullptr;
    ASSERT_EQ(ReadFmtUserTypeStg(root, &cf, &type), S_OK);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::u16string(type), u"Microsoft Word-Dokument");
    EXPECT_EQ(cf, 0); // registered formats are not known here
    CoTaskMemFree(type);
    // A record cut short is damage.
    rec.resize(30);
    PutStream(root, u"\x01" u"CompObj", rec);
    EXPECT_EQ(ReadFmtUserTypeStg(root, &cf, &type), STG_E_DOCFILECORRUPT);
    root->Release();
    lb->Release();
}

TEST(Storage, StreamSeekSetSizeAndClone)
{
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(root->CreateStream(u"x", kCreate, 0, 0, &s), S_OK);
    LARGE_INTEGER at;
    at.QuadPart = 10;
    ULARGE_INTEGER pos;
    // Seeking past the end is allowed and does not yet change the size; the write that follows
    // does.
    ASSERT_EQ(s->Seek(at, STREAM_SEEK_SET, &pos), S_OK);
    BYTE b = 7;
    ASSERT_EQ(s->Write(&b, 1, nullptr), S_OK); // writing past the end fills with zeros
    STATSTG st;
    s->Stat(&st, STATFLAG_NONAME);
    // Ten filled bytes and the one written at position 10.
    EXPECT_EQ(st.cbSize.QuadPart, 11u);
    at.QuadPart = -20;
    // The position is 11, so going back 20 would give -9. That is refused.
    EXPECT_EQ(s->Seek(at, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    ULARGE_INTEGER size;
    size.QuadPart = 5000;
    // Growing from 11 to 5000 bytes crosses the 4096-byte cutoff, where a stream no longer belongs
    // in the mini stream. The byte at position 10 must survive this.
    ASSERT_EQ(s->SetSize(size), S_OK);
    IStream* c = nullptr;
    // A clone shares the bytes but has a position of its own, so it seeks to 10 by itself and
    // finds the 7 written through s.
    ASSERT_EQ(s->Clone(&c), S_OK);
    at.QuadPart = 10;
    c->Seek(at, STREAM_SEEK_SET, nullptr);
    BYTE r = 0;
    ULONG n = 0;
    ASSERT_EQ(c->Read(&r, 1, &n), S_OK);
    EXPECT_EQ(r, 7);
    c->Release();
    s->Release();
    root->Release();
    lb->Release();
}

} // namespace
