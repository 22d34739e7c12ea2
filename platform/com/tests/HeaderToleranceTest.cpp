// Header counts that disagree with the chains they describe, as other writers leave them: the
// chains decide, the counts only bound them (python3-olefile, LibreOffice and Gnumeric read
// such files).
#include "platform/com/ObjBase.h"
#include "platform/com/Storage/LittleEndian.h"
#include "platform/com/tests/StorageTestSupport.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

using namespace qvcom::storage;

namespace {

const DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// A version 3 file holding "big" (5000 bytes, regular sectors) and, when asked, "small" (100
// bytes, in the mini stream).
std::vector<BYTE> File(bool small)
{
    ILockBytes* lb = nullptr;
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    auto put = [&](const char16_t* name, size_t size) {
        IStream* s = nullptr;
        EXPECT_EQ(root->CreateStream(name, kCreate, 0, 0, &s), S_OK);
        std::vector<BYTE> bytes(size, 0x5A);
        s->Write(bytes.data(), ULONG(size), nullptr);
        s->Release();
    };
    put(u"big", 5000);
    if (small)
        put(u"small", 100);
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    HGLOBAL h = nullptr;
    GetHGlobalFromILockBytes(lb, &h);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
    std::vector<BYTE> bytes(p, p + GlobalSize(h));
    GlobalUnlock(h);
    lb->Release();
    return bytes;
}

// Opens the bytes and reads a stream whole; the HRESULT of the first step that failed.
HRESULT ReadStream(const std::vector<BYTE>& bytes, const char16_t* name, size_t expected)
{
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    ILockBytes* lb = nullptr;
    CreateILockBytesOnHGlobal(g, TRUE, &lb);
    IStorage* root = nullptr;
    HRESULT hr = StgOpenStorageOnILockBytes(lb, nullptr, kRead, nullptr, 0, &root);
    if (SUCCEEDED(hr)) {
        IStream* s = nullptr;
        hr = root->OpenStream(name, nullptr, kRead, 0, &s);
        if (SUCCEEDED(hr)) {
            std::vector<BYTE> got(expected + 16);
            ULONG n = 0;
            hr = s->Read(got.data(), ULONG(got.size()), &n);
            if (SUCCEEDED(hr) && (n != expected || got[0] != 0x5A || got[n - 1] != 0x5A))
                hr = E_FAIL;
            s->Release();
        }
        root->Release();
    }
    lb->Release();
    return hr;
}

struct Case {
    const char* what;
    bool small;
    std::function<void(std::vector<BYTE>&)> apply;
};

TEST(HeaderTolerance, CountsOnlyBoundTheChains)
{
    const Case cases[] = {
        {"one mini FAT sector counted, none chained", false,
         [](std::vector<BYTE>& b) {
             Write32(b.data() + 60, 0xFFFFFFFE);
             Write32(b.data() + 64, 1);
         }},
        {"more mini FAT sectors counted than chained", true, [](std::vector<BYTE>& b) { Write32(b.data() + 64, 5); }},
        {"a mini FAT count past the file's sectors", true,
         [](std::vector<BYTE>& b) { Write32(b.data() + 64, 0x7FFFFFFF); }},
        {"more FAT sectors counted than listed", true, [](std::vector<BYTE>& b) { Write32(b.data() + 44, 3); }},
        {"a DIFAT sector counted but none chained", true,
         [](std::vector<BYTE>& b) {
             Write32(b.data() + 68, 0xFFFFFFFE);
             Write32(b.data() + 72, 1);
             Write32(b.data() + 44, 2);
         }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = File(c.small);
        ASSERT_EQ(Read32(bytes.data() + 44), 1u) << "the sample has one FAT sector";
        c.apply(bytes);
        EXPECT_EQ(ReadStream(bytes, u"big", 5000), S_OK) << c.what;
        if (c.small) {
            EXPECT_EQ(ReadStream(bytes, u"small", 100), S_OK) << c.what;
        }
    }
}

TEST(HeaderTolerance, OlefileReadsWhatWeRead)
{
    if (!qvtest::HavePython("olefile"))
        GTEST_SKIP() << "python3-olefile not installed";
    // The peer's reading of the most common case: a mini FAT counted but never chained.
    std::vector<BYTE> bytes = File(false);
    Write32(bytes.data() + 60, 0xFFFFFFFE);
    Write32(bytes.data() + 64, 1);
    qvtest::TempDir dir;
    {
        std::ofstream out(dir.FileUtf8("counted.doc"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<std::string> theirs = qvtest::ListWithOlefile(dir.FileUtf8("counted.doc"));
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ReadStream(bytes, u"big", 5000), S_OK);
}

TEST(HeaderTolerance, ChainsThatBreakStillFail)
{
    // A FAT list that names no sector at all, and a stream whose mini sectors have no table.
    std::vector<BYTE> noFat = File(false);
    Write32(noFat.data() + 76, 0xFFFFFFFF);
    EXPECT_EQ(ReadStream(noFat, u"big", 5000), STG_E_DOCFILECORRUPT);
    std::vector<BYTE> noMiniFat = File(true);
    Write32(noMiniFat.data() + 60, 0xFFFFFFFE);
    EXPECT_EQ(ReadStream(noMiniFat, u"big", 5000), S_OK);
    EXPECT_NE(ReadStream(noMiniFat, u"small", 100), S_OK);
}

} // namespace
