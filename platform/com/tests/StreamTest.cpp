// Memory streams and lock-bytes on HGLOBALs, and streams over files.
#include "StorageTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qvtest;

namespace {

// A null handle makes the stream allocate its own block, and TRUE ties that block's life to the
// stream. `h` is therefore only borrowed and mustn't be used or freed after the last release.
TEST(HGlobalStream, GrowsItsBlockAndSharesItWithClones)
{
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ASSERT_EQ(s->Write("hello world", 11, nullptr), S_OK);
    HGLOBAL h = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(s, &h), S_OK);
    EXPECT_EQ(GlobalSize(h), 11u);
    IStream* c = nullptr;
    ASSERT_EQ(s->Clone(&c), S_OK);
    // A clone has its own position, which starts where the original stood, here at 11 after the
    // write. Without the rewind the read would find nothing.
    LARGE_INTEGER zero{};
    c->Seek(zero, STREAM_SEEK_SET, nullptr);
    char buf[16] = {};
    ULONG got = 0;
    // Asking for 16 bytes and getting 11 still counts as S_OK here, unlike the short read in the
    // file test below. The zeroed buffer terminates the string.
    ASSERT_EQ(c->Read(buf, sizeof buf, &got), S_OK);
    EXPECT_EQ(got, 11u);
    EXPECT_STREQ(buf, "hello world");
    ULARGE_INTEGER size;
    size.QuadPart = 5;
    // Shrinks through the clone and checks through the original, which proves that both use one
    // block.
    ASSERT_EQ(c->SetSize(size), S_OK);
    STATSTG st;
    s->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(st.cbSize.QuadPart, 5u);
    c->Release();
    s->Release();
    // Not one of ours.
    IStorage* stg = nullptr;
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    ASSERT_EQ(stg->CreateStream(u"x", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    // The docfile's bytes lie in global memory, yet a stream inside it has no block of its own to
    // hand out.
    EXPECT_EQ(GetHGlobalFromStream(s, &h), E_INVALIDARG);
    s->Release();
    stg->Release();
    lb->Release();
}

TEST(HGlobalStream, KeepsACallersBlockWhenAsked)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    IStream* s = nullptr;
    // FALSE leaves ownership with the caller, so the block must outlive the stream and be freed by
    // hand at the end.
    ASSERT_EQ(CreateStreamOnHGlobal(h, FALSE, &s), S_OK);
    char buf[4];
    ULONG got = 0;
    ASSERT_EQ(s->Read(buf, 4, &got), S_OK);
    EXPECT_EQ(std::memcmp(buf, "abcd", 4), 0);
    s->Release();
    EXPECT_EQ(GlobalSize(h), 4u); // still alive
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(FileStream, CreatesReadsAndRefusesMissingFiles)
{
    TempDir dir;
    auto path = dir.File("data.bin");
    IStream* s = nullptr;
    // Without the create flag a missing file is an error, and the Win32 code comes back wrapped as
    // an HRESULT.
    EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READ, 0, FALSE, nullptr, &s),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE | STGM_CREATE, 0, TRUE, nullptr, &s), S_OK);
    ASSERT_EQ(s->Write("0123456789", 10, nullptr), S_OK);
    s->Release();
    ASSERT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_READ, &s), S_OK);
    LARGE_INTEGER at;
    // Four back from the end of ten bytes is position 6, leaving "6789".
    at.QuadPart = -4;
    ULARGE_INTEGER pos;
    ASSERT_EQ(s->Seek(at, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    char buf[8] = {};
    ULONG got = 0;
    // Eight bytes are asked for and four remain, so the read succeeds partially with S_FALSE.
    EXPECT_EQ(s->Read(buf, 8, &got), S_FALSE);
    EXPECT_EQ(got, 4u);
    EXPECT_STREQ(buf, "6789");
    // The stream was opened with STGM_READ, so the write is refused and the size below stays 10.
    EXPECT_EQ(s->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
    // Stat reports the leaf name without its folder, in memory the caller must free.
    EXPECT_EQ(std::u16string(st.pwcsName), u"data.bin");
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(st.cbSize.QuadPart, 10u);
    s->Release();
}

} // namespace
