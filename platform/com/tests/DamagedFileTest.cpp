// Damaged compound files give STG_E_* errors, never a crash, a hang or an allocation sized by a
// field of the file.
#include "platform/com/ObjBase.h"
#include "platform/com/StreamBytes.h"
#include "platform/com/Storage/LittleEndian.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace qvcom::storage;

namespace {

const DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// A small version 3 file: "big" (5000 bytes, regular sectors), "small" (100 bytes, mini
// stream), storage "sub" holding "inner" (10 bytes).
std::vector<BYTE> SampleFile()
{
    ILockBytes* lb = nullptr;
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* root = nullptr;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(lb, kCreate, 0, &root), S_OK);
    auto put = [](IStorage* stg, const char16_t* name, size_t size) {
        IStream* s = nullptr;
        EXPECT_EQ(stg->CreateStream(name, kCreate, 0, 0, &s), S_OK);
        std::vector<BYTE> bytes(size, 0x5A);
        s->Write(bytes.data(), ULONG(size), nullptr);
        s->Release();
    };
    put(root, u"big", 5000);
    put(root, u"small", 100);
    IStorage* sub = nullptr;
    EXPECT_EQ(root->CreateStorage(u"sub", kCreate, 0, 0, &sub), S_OK);
    put(sub, u"inner", 10);
    sub->Release();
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

// Access to the sample's structures by name.
struct Image {
    std::vector<BYTE> bytes;
    BYTE* Sector(DWORD s) { return bytes.data() + (size_t(s) + 1) * 512; }
    DWORD FatSector() { return Read32(bytes.data() + 76); }
    void SetFat(DWORD index, DWORD value) { Write32(Sector(FatSector()) + 4 * index, value); }
    DWORD Fat(DWORD index) { return Read32(Sector(FatSector()) + 4 * index); }
    BYTE* Entry(const std::u16string& name)
    {
        // Our writer keeps the directory in consecutive sectors.
        BYTE* dir = Sector(Read32(bytes.data() + 48));
        for (int i = 0; i < 8; ++i) {
            BYTE* e = dir + 128 * i;
            std::u16string n;
            for (int k = 0; k + 1 < Read16(e + 64) / 2; ++k)
                n.push_back(char16_t(Read16(e + 2 * k)));
            if (n == name)
                return e;
        }
        ADD_FAILURE() << "no entry";
        return dir;
    }
    DWORD Id(const std::u16string& name) { return DWORD((Entry(name) - Sector(Read32(bytes.data() + 48))) / 128); }
};

struct Damage {
    const char* what;
    std::function<void(Image&)> apply;
    HRESULT open;              // of the file
    const char16_t* stream = nullptr; // then of this top-level stream
    HRESULT streamResult = S_OK;
};

HRESULT OpenBytes(const std::vector<BYTE>& bytes, IStorage** root, ILockBytes** lb)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    CreateILockBytesOnHGlobal(h, TRUE, lb);
    return StgOpenStorageOnILockBytes(*lb, nullptr, kRead, nullptr, 0, root);
}

TEST(DamagedFile, GivesStorageErrors)
{
    const Damage cases[] = {
        {"intact", [](Image&) {}, S_OK, u"big", S_OK},
        {"huge FAT count", [](Image& m) { Write32(m.bytes.data() + 44, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT},
        {"huge DIFAT count", [](Image& m) { Write32(m.bytes.data() + 72, 0xFFFFFFF0); }, STG_E_DOCFILECORRUPT},
        {"DIFAT sector out of range",
         [](Image& m) {
             Write32(m.bytes.data() + 44, 110);
             Write32(m.bytes.data() + 72, 1);
             Write32(m.bytes.data() + 68, 0x00FFFFFF);
         },
         STG_E_DOCFILECORRUPT},
        {"FAT sector out of range", [](Image& m) { Write32(m.bytes.data() + 76, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT},
        {"bad signature", [](Image& m) { m.bytes[0] = 0; }, STG_E_FILEALREADYEXISTS},
        {"bad sector shift", [](Image& m) { Write16(m.bytes.data() + 30, 10); }, STG_E_INVALIDHEADER},
        {"cut after header", [](Image& m) { m.bytes.resize(600); }, STG_E_DOCFILECORRUPT},
        {"cut inside the header", [](Image& m) { m.bytes.resize(100); }, STG_E_FILEALREADYEXISTS},
        {"directory start out of range", [](Image& m) { Write32(m.bytes.data() + 48, 0x00FFFFFF); },
         STG_E_DOCFILECORRUPT},
        {"sibling links to itself", [](Image& m) { Write32(m.Entry(u"big") + 68, m.Id(u"big")); },
         STG_E_DOCFILECORRUPT},
        {"child links to the root", [](Image& m) { Write32(m.Entry(u"sub") + 76, 0); }, STG_E_DOCFILECORRUPT},
        {"child id out of range", [](Image& m) { Write32(m.Entry(u"sub") + 76, 100000); }, STG_E_DOCFILECORRUPT},
        {"storage is its own child", [](Image& m) { Write32(m.Entry(u"sub") + 76, m.Id(u"sub")); },
         STG_E_DOCFILECORRUPT},
        {"stream chain loops",
         [](Image& m) {
             DWORD start = Read32(m.Entry(u"big") + 116);
             m.SetFat(start + 2, start);
         },
         S_OK, u"big", STG_E_DOCFILECORRUPT},
        {"stream chain leaves the file",
         [](Image& m) {
             DWORD start = Read32(m.Entry(u"big") + 116);
             m.SetFat(start + 1, 5000);
         },
         S_OK, u"big", STG_E_DOCFILECORRUPT},
        {"stream chain ends early",
         [](Image& m) {
             DWORD start = Read32(m.Entry(u"big") + 116);
             m.SetFat(start + 1, 0xFFFFFFFE);
         },
         S_OK, u"big", STG_E_DOCFILECORRUPT},
        {"stream start out of range", [](Image& m) { Write32(m.Entry(u"big") + 116, 0x00FFFFFF); }, S_OK, u"big",
         STG_E_DOCFILECORRUPT},
        {"stream size beyond the file", [](Image& m) { Write32(m.Entry(u"big") + 120, 0x7FFFFFFF); }, S_OK, u"big",
         STG_E_DOCFILECORRUPT},
        {"mini stream start out of range", [](Image& m) { Write32(m.Entry(u"small") + 116, 5000); }, S_OK,
         u"small", STG_E_DOCFILECORRUPT},
        {"two streams share sectors",
         [](Image& m) { Write32(m.Entry(u"small") + 116, Read32(m.Entry(u"big") + 116)); }, S_OK, u"small", S_OK},
    };
    const std::vector<BYTE> sample = SampleFile();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        Image m{sample};
        d.apply(m);
        IStorage* root = nullptr;
        ILockBytes* lb = nullptr;
        EXPECT_EQ(OpenBytes(m.bytes, &root, &lb), d.open);
        if (root && d.stream) {
            IStream* s = nullptr;
            HRESULT hr = root->OpenStream(d.stream, nullptr, kRead, 0, &s);
            if (SUCCEEDED(hr)) {
                std::vector<BYTE> buf(8192);
                ULONG got = 0;
                hr = s->Read(buf.data(), ULONG(buf.size()), &got);
                s->Release();
            }
            EXPECT_EQ(hr, d.streamResult);
        }
        if (root)
            root->Release();
        lb->Release();
    }
}

// A stream whose chain breaks off reads the bytes before the break, says the rest is damaged and
// gives nothing past it; Stat keeps the stored size (one that breaks at its first sector does
// not open: GivesStorageErrors).
TEST(DamagedFile, AChainThatBreaksOffReadsUpToTheBreak)
{
    const std::vector<BYTE> sample = SampleFile();
    const struct {
        const char* what;
        DWORD at;   // the sector of the chain (from its start) whose next link is damaged
        DWORD next; // the damaged link
    } cases[] = {
        {"runs off the file", 1, 5000},
        {"ends early", 1, 0xFFFFFFFE},
        {"loops", 2, 0},
        {"free sector", 0, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image m{sample};
        const DWORD start = Read32(m.Entry(u"big") + 116);
        m.SetFat(start + c.at, c.next == 0 ? start : c.next);
        IStorage* root = nullptr;
        ILockBytes* lb = nullptr;
        ASSERT_EQ(OpenBytes(m.bytes, &root, &lb), S_OK);
        IStream* s = nullptr;
        ASSERT_EQ(root->OpenStream(u"big", nullptr, kRead, 0, &s), S_OK);
        STATSTG st{};
        EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(st.cbSize.QuadPart, 5000u);
        std::vector<BYTE> buf(5000);
        ULONG got = 0;
        EXPECT_EQ(s->Read(buf.data(), ULONG(buf.size()), &got), STG_E_DOCFILECORRUPT);
        EXPECT_EQ(got, (c.at + 1) * 512);
        EXPECT_EQ(buf[got - 1], 0x5A);
        EXPECT_EQ(s->Read(buf.data(), 10, &got), STG_E_DOCFILECORRUPT);
        EXPECT_EQ(got, 0u);
        s->Release();
        root->Release();
        lb->Release();
    }
}

// A chain that breaks off in the file's last sector, which the file cuts short, ends where the
// file does: what is missing of that sector is no part of the stream.
TEST(DamagedFile, AChainThatBreaksOffAtTheFilesEndEndsThere)
{
    Image m{SampleFile()};
    const DWORD start = Read32(m.Entry(u"big") + 116);
    const DWORD last = DWORD(m.bytes.size() / 512 - 1); // the sector a 100-byte tail begins
    m.bytes.resize(m.bytes.size() + 100, 0x77);
    m.SetFat(start + 1, last);
    m.SetFat(last, 0xFFFFFFFE);
    IStorage* root = nullptr;
    ILockBytes* lb = nullptr;
    ASSERT_EQ(OpenBytes(m.bytes, &root, &lb), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(root->OpenStream(u"big", nullptr, kRead, 0, &s), S_OK);
    std::vector<BYTE> buf(5000);
    ULONG got = 0;
    EXPECT_EQ(s->Read(buf.data(), ULONG(buf.size()), &got), STG_E_DOCFILECORRUPT);
    EXPECT_EQ(got, 2 * 512 + 100u);
    EXPECT_EQ(buf[got - 1], 0x77);
    s->Release();
    root->Release();
    lb->Release();
}

// The same sectors claimed by two streams: the second one to be opened is refused.
TEST(DamagedFile, CrossLinkedStreamsRefuseTheSecond)
{
    Image m{SampleFile()};
    DWORD start = Read32(m.Entry(u"big") + 116);
    Write32(m.Entry(u"inner") + 116, 0);
    Write32(m.Entry(u"inner") + 120, 5000); // a regular stream now, over big's sectors
    (void)start;
    IStorage* root = nullptr;
    ILockBytes* lb = nullptr;
    ASSERT_EQ(OpenBytes(m.bytes, &root, &lb), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(root->OpenStream(u"big", nullptr, kRead, 0, &s), S_OK);
    s->Release();
    IStorage* sub = nullptr;
    ASSERT_EQ(root->OpenStorage(u"sub", nullptr, kRead, nullptr, 0, &sub), S_OK);
    EXPECT_EQ(sub->OpenStream(u"inner", nullptr, kRead, 0, &s), STG_E_DOCFILECORRUPT);
    sub->Release();
    root->Release();
    lb->Release();
}

// A stream read whole by the size its entry states: an entry that claims 1.5 GB of a file of a
// few kilobytes gives the bytes the file holds, in a buffer of their size, and the chain's
// failure; an honest entry gives its bytes, and a read of part of a stream that part.
TEST(DamagedFile, AStreamReadByItsStatedSizeTakesOnlyWhatArrives)
{
    const std::vector<BYTE> sample = SampleFile();
    const ULONGLONG claimed = 0x60000000;
    const struct {
        const char* what;
        ULONGLONG stated; // the entry's size, 0 to leave it
        ULONGLONG want;   // what is asked for, 0 for the stated size
        HRESULT result;
        size_t bytes;
    } cases[] = {
        {"claims 1.5 GB", claimed, 0, STG_E_DOCFILECORRUPT, 10 * 512},
        {"honest", 0, 0, S_OK, 5000},
        {"part of it", 0, 1234, S_OK, 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image m{sample};
        if (c.stated)
            Write32(m.Entry(u"big") + 120, DWORD(c.stated));
        IStorage* root = nullptr;
        ILockBytes* lb = nullptr;
        ASSERT_EQ(OpenBytes(m.bytes, &root, &lb), S_OK);
        IStream* s = nullptr;
        ASSERT_EQ(root->OpenStream(u"big", nullptr, kRead, 0, &s), S_OK);
        STATSTG st{};
        ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
        std::vector<BYTE> out;
        EXPECT_EQ(qvcom::ReadStreamBytes(s, c.want ? c.want : st.cbSize.QuadPart, out), c.result);
        EXPECT_EQ(out.size(), c.bytes);
        EXPECT_LT(out.capacity(), size_t(4) << 20);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[std::min<size_t>(out.size(), 5000) - 1], 0x5A);
        s->Release();
        root->Release();
        lb->Release();
    }
}

} // namespace
