/*
 * Checks two helpers of the import path: a password prompt answered from a script, and a memory
 * stream that enlarges its buffer in multiples of a fixed step. The stream test covers the
 * rounding rule alone, then real writes, then a growth that is made to fail.
 */
#include "apps/qvcalc/datadlg/ImportPasswordDialog.h"
#include "apps/qvcalc/datadlg/MemoryOutputStream.h"

#include "platform/mfc/Exceptions.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ImportPassword, ReturnsWhatWasTypedAndNothingFromBefore)
{
    std::u16string out = u"stale";
    HeadlessScriptSetForTesting({{u"#30300", IDOK, {{IDC_CC_PASSWORD, u"s3cret"}}},
                                 {u"#30300", IDOK, {}},
                                 {u"#30300", IDCANCEL, {{IDC_CC_PASSWORD, u"typed"}}}});
    EXPECT_TRUE(CSImportPasswordDialog::Request(nullptr, out));
    EXPECT_EQ(out, u"s3cret");
    // The next request starts empty: OK with nothing typed gives an empty password.
    EXPECT_TRUE(CSImportPasswordDialog::Request(nullptr, out));
    EXPECT_EQ(out, u"");
    // Cancel must clear the caller's string too: neither this old value nor the scripted "typed"
    // may come back.
    out = u"kept?";
    EXPECT_FALSE(CSImportPasswordDialog::Request(nullptr, out));
    EXPECT_EQ(out, u"");
    HeadlessScriptSetForTesting({});
}

TEST(MemoryOutputStream, GrowsInWholeSteps)
{
    const struct {
        size_t missing, growth;
    } steps[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {8192, 8192}, {8193, 12288}};
    for (const auto& s : steps)
        EXPECT_EQ(qvmemostream::GrowthFor(s.missing, 4096), s.growth) << s.missing;

    qvmemeshostream stream;
    stream.Allocate(100);
    std::vector<BYTE> bytes(300, 7);
    stream.Write(bytes.data(), bytes.size());
    // 300 bytes into a capacity of 100 leaves 200 missing, which rounds up to one step of 4096.
    EXPECT_EQ(stream.Capacity(), 100u + 4096u);
    EXPECT_EQ(stream.Size(), 300u);

    qvmemeshostream full;
    full.Allocate(0);
    std::vector<BYTE> big(8193, 1);
    full.Write(big.data(), 8192);
    EXPECT_EQ(full.Capacity(), 8192u);
    full.WriteU32(0x04030201);
    EXPECT_EQ(full.Capacity(), 8192u + 4096u);
    // The value is stored low byte first, so 0x04030201 ends with 4 at offset 8195.
    EXPECT_EQ(full.Data()[8192], 1);
    EXPECT_EQ(full.Data()[8195], 4);

    // A growth that fails writes nothing and raises the memory exception.
    qvmemostream::FailGrowthForTesting(1);
    // Size is 8196 and capacity 12288, so 8193 more bytes can't fit and the write has to grow.
    const size_t before = full.Size();
    bool thrown = false;
    try {
        full.Write(big.data(), big.size());
    } catch (CMemoryException* e) {
        thrown = true;
        e->Delete();
    }
    qvmemostream::FailGrowthForTesting(0);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(full.Size(), before);
}
