// The bounded memory file: growth stops short of the maximum with a memory exception (the
// unbounded default refuses exactly 0xFFFFFFFF bytes), an archive written into it reads back,
// and a null path is refused.
#include "apps/qvcalc/frame/MemFile.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Grows memory files up to and past their bound, then carries an archive through one and checks
// its path. The helper turns the memory exception of a refused growth into true, so that a table
// of bounds and lengths can drive the check.
bool Throws(CSMemFile& file, ULONGLONG length)
{
    try {
        file.SetLength(length);
    } catch (CMemoryException* e) {
        // The framework's exceptions are caught by pointer and must be deleted by whoever handles
        // them.
        e->Delete();
        return true;
    }
    return false;
}

} // namespace

TEST(CSMemFile, GrowthStopsShortOfTheMaximum)
{
    struct Case {
        // The bound itself is already refused: with a maximum of 10, a length of 9 passes and 10
        // throws.
        DWORD maximum;
        ULONGLONG length;
        bool throws;
    } cases[] = {{10, 9, false}, {10, 10, true}, {10, 11, true}, {CSMemFile::kNoBound, 4096, false},
                 {CSMemFile::kNoBound, 0xFFFFFFFFull, true}};
    for (const Case& c : cases) {
        CSMemFile file;
        file.SetMaximumLength(c.maximum);
        EXPECT_EQ(Throws(file, c.length), c.throws) << c.maximum << " " << c.length;
        EXPECT_EQ(file.GetLength(), c.throws ? 0u : c.length) << "a refused growth leaves the file";
    }
}

TEST(CSMemFile, CarriesAnArchiveAndRefusesANullPath)
{
    // The object made through the runtime class belongs to the caller, hence the unique_ptr over
    // the base type.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CSMemFile)->CreateObject());
    auto* file = dynamic_cast<CSMemFile*>(made.get());
    ASSERT_NE(file, nullptr);
    {
        // The inner scope matters: the archive's destructor flushes its buffer into the file,
        // which must happen before the rewind.
        CArchive out(file, CArchive::store, 4096);
        out << int(42) << CString(u"cells");
    }
    file->SeekToBegin();
    int number = 0;
    CString text;
    {
        CArchive in(file, CArchive::load, 4096);
        in >> number >> text;
    }
    EXPECT_EQ(number, 42);
    EXPECT_EQ(text, CString(u"cells"));
    file->SetFilePath(u"book.qzs");
    EXPECT_EQ(file->GetFilePath(), CString(u"book.qzs"));
    EXPECT_THROW(
        {
            try {
                file->SetFilePath(nullptr);
            } catch (CInvalidArgException* e) {
                // Deletes the exception and throws an int in its place, so that EXPECT_THROW has a
                // type to match and nothing leaks.
                e->Delete();
                throw 1;
            }
        },
        int);
}
