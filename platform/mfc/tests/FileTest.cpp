/*
 * Runs the file, archive and find classes against real files in a temporary directory and against
 * memory blocks, checking results by return value, by thrown exception and by raw bytes on disk.
 * Each test is independent and builds its own fixtures. Writers mostly live in an inner block, so
 * their destructors close the file before it is read back. A helper turns thrown file exceptions
 * into plain integers that can be compared with an expected cause.
 */
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/FileFind.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfc/StdioFile.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable
        // array. The returned pointer refers to this local, and the assignment to the string
        // member copies it before it goes.
        char tmpl[] = "/tmp/qvmfcXXXXXX";
        m_path = mkdtemp(tmpl);
    }
    // Deletes the directory with its contents. Tests declare the TempDir first, so files declared
    // later are destroyed, and closed, before this runs.
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // The same path as Native() gives, converted to UTF-16 for the classes under test; Native()
    // serves the standard streams.
    CString File(const char* name) const { return CString(std::u16string_view(qvwin::FromUtf8(m_path + "/" + name))); }
    std::string Native(const char* name) const { return m_path + "/" + name; }
    CString Dir() const { return CString(std::u16string_view(qvwin::FromUtf8(m_path))); }

private:
    std::string m_path;
};

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps carriage returns, byte order marks and null bytes as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs f and returns the cause of the CFileException it throws, or -1 when it throws nothing.
// Other exception types pass through to the caller.
int FileCause(const std::function<void()>& f)
{
    try {
        f();
    } catch (CFileException* e) {
        // The cause is copied first because Delete() ends the life of the exception object.
        int c = e->m_cause;
        e->Delete();
        return c;
    }
    return -1;
}

} // namespace

TEST(CFile, WriteReadSeekAndStatus)
{
    TempDir dir;
    CString name = dir.File("data.bin");
    {
        CFile f(name, CFile::modeCreate | CFile::modeWrite);
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetLength(), 11u);
        EXPECT_EQ(f.GetFileName(), u"data.bin");
        EXPECT_EQ(f.GetFileTitle(), u"data");
    }
    CFile f;
    CFileException e;
    ASSERT_TRUE(f.Open(name, CFile::modeRead | CFile::shareDenyWrite, &e));
    // Zero filling matters: the five bytes read below are followed by a null, so the buffer
    // compares as a C string.
    char buf[16] = {};
    EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
    // Of 11 bytes, 5 remain from offset 6, so a request for 16 comes back short. The next read
    // returns 0; the end of the file is not an exception.
    EXPECT_EQ(f.Read(buf, 16), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, 16), 0u);
    CFileStatus st;
    EXPECT_TRUE(f.GetStatus(st));
    EXPECT_EQ(st.m_size, 11u);
    f.Close();
    EXPECT_TRUE(CFile::GetStatus(name, st));
    EXPECT_EQ(st.m_size, 11u);
    EXPECT_NE(st.m_mtime.GetTime(), 0);

    CFile::Rename(name, dir.File("moved.bin"));
    EXPECT_FALSE(CFile::GetStatus(name, st));
    CFile::Remove(dir.File("moved.bin"));
    // The file is already gone, so this second removal has to throw.
    EXPECT_EQ(FileCause([&] { CFile::Remove(dir.File("moved.bin")); }), CFileException::fileNotFound);
}

TEST(CFile, OpenFailuresNameTheCauseAndFile)
{
    TempDir dir;
    CFile f;
    CFileException e;
    CString missing = dir.File("missing.txt");
    // Open() reports failure through its result and the exception passed in, while the constructor
    // used further down throws.
    EXPECT_FALSE(f.Open(missing, CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, missing);
    TCHAR msg[256];
    EXPECT_TRUE(e.GetErrorMessage(msg, 256));
    EXPECT_NE(CString(msg).Find(u"missing.txt"), -1);
    EXPECT_EQ(FileCause([&] { CFile g(missing, CFile::modeRead); }), CFileException::fileNotFound);
}

TEST(CMemFile, GrowsSeeksAndAttaches)
{
    CMemFile m(16);
    m.Write("abc", 3);
    // Seeking past the 3 bytes written is allowed. The one byte stored at offset 10 then makes the
    // length 11, with a gap at offsets 3 to 9.
    m.Seek(10, CFile::begin);
    m.Write("z", 1);
    EXPECT_EQ(m.GetLength(), 11u);
    m.SeekToBegin();
    char buf[11];
    EXPECT_EQ(m.Read(buf, 11), 11u);
    EXPECT_EQ(buf[5], 0); // the gap reads as zeros
    EXPECT_EQ(FileCause([&] { m.Seek(-1, CFile::begin); }), CFileException::badSeek);
    // The read left the position beyond the new end, so shortening the file must pull it back to
    // 2.
    m.SetLength(2);
    EXPECT_EQ(m.GetPosition(), 2u);

    BYTE fixed[4] = {1, 2, 3, 4};
    CMemFile over(fixed, 4);
    EXPECT_EQ(over.GetLength(), 4u);
    over.SeekToEnd();
    try {
        over.Write("x", 1); // a fixed buffer cannot grow
        FAIL();
    } catch (CMemoryException* e) {
        e->Delete();
    }
    // Getting the caller's own pointer back shows that attaching did not copy the array.
    EXPECT_EQ(over.Detach(), fixed);
}

TEST(CSharedFile, DetachGivesAGlobalBlock)
{
    CSharedFile sf(GMEM_MOVEABLE, 4096);
    {
        // The inner block destroys the archive, which flushes its buffer into the shared file
        // before the length is taken.
        CArchive ar(&sf, CArchive::store, 4096);
        ar.WriteString(u"plain text");
        // WriteString stores no terminator, so one is added: 10 characters and the null make 11
        // units of 2 bytes, 22 in all.
        ar << char16_t(0);
    }
    EXPECT_EQ(sf.GetLength(), 22u);
    HGLOBAL h = sf.Detach();
    ASSERT_NE(h, nullptr);
    // GlobalSize may report more than was asked for, so only a lower bound is tested.
    EXPECT_GE(GlobalSize(h), 22u);
    const char16_t* text = static_cast<const char16_t*>(GlobalLock(h));
    EXPECT_EQ(std::u16string(text), u"plain text");
    GlobalUnlock(h);

    CSharedFile reader;
    reader.SetHandle(h);
    CArchive ar(&reader, CArchive::load);
    CString line;
    EXPECT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line.Left(10), u"plain text");
}

TEST(CStdioFile, AnsiTextLines)
{
    TempDir dir;
    CString name = dir.File("a.txt");
    {
        CStdioFile f(name, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString(u"caf\u00e9 \u20ac\n");
        f.WriteString(u"second\n");
        f.WriteString(u"last");
    }
    // The accented letter and the euro sign become single Windows-1252 bytes, and each \n is
    // written as \r\n.
    EXPECT_EQ(ReadAll(dir.Native("a.txt")), "caf\xE9 \x80\r\nsecond\r\nlast");
    CStdioFile f(name, CFile::modeRead | CFile::typeText);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, u"caf\u00e9 \u20ac");
    TCHAR buf[64];
    // The buffer overload keeps the line break, reduced to a single \n; the CString overload drops
    // it.
    ASSERT_NE(f.ReadString(buf, 64), nullptr);
    EXPECT_EQ(std::u16string(buf), u"second\n");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, u"last");
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_EQ(f.ReadString(buf, 64), nullptr);
}

TEST(CStdioFile, UnicodeTextHasAByteOrderMark)
{
    TempDir dir;
    CString name = dir.File("u.txt");
    {
        CStdioFile f(name, CFile::modeCreate | CFile::modeWrite | CFile::typeUnicode);
        f.WriteString(u"\u4e00\n");
    }
    // The length 8 is given because the text contains null bytes: two for the mark, then three
    // little-endian UTF-16 units.
    EXPECT_EQ(ReadAll(dir.Native("u.txt")), std::string("\xFF\xFE\x00\x4E\r\x00\n\x00", 8));
    CStdioFile f(name, CFile::modeRead | CFile::typeUnicode);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, u"\u4e00");
    EXPECT_FALSE(f.ReadString(line));
}

TEST(CFileFind, LastFileIsStillValid)
{
    TempDir dir;
    for (const char* n : {"one.txt", "two.txt", "skip.dat"})
        std::ofstream(dir.Native(n)) << "x";
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(dir.Dir() + u"\\*.txt"));
    // A set, since the order in which files are found is not fixed.
    std::set<std::u16string> names;
    BOOL more = TRUE;
    while (more) {
        // FindFile() only starts the search; the getters need this call first. It returns FALSE
        // while delivering the last match, so the body must still use the entry.
        more = finder.FindNextFile();
        names.insert(finder.GetFileName().Str());
        EXPECT_EQ(finder.GetFilePath(), dir.Dir() + u"\\" + finder.GetFileName());
        EXPECT_FALSE(finder.IsDirectory());
        EXPECT_EQ(finder.GetLength(), 1u);
    }
    EXPECT_EQ(names, (std::set<std::u16string>{u"one.txt", u"two.txt"}));
    EXPECT_FALSE(finder.FindFile(dir.Dir() + u"\\*.none"));
}

TEST(CFile, ArchiveOverADiskFile)
{
    TempDir dir;
    CString name = dir.File("doc.bin");
    {
        CFile f(name, CFile::modeCreate | CFile::modeWrite);
        // The 1000 records of 16 bytes far exceed the 128-byte buffer, so it has to be emptied
        // many times.
        CArchive ar(&f, CArchive::store, 128);
        EXPECT_EQ(ar.m_strFileName, f.GetFilePath());
        for (int i = 0; i < 1000; ++i)
            ar << i << CString(u"line");
        // The archive closes before its file, since it may still hold data to write.
        ar.Close();
        f.Close();
    }
    CFile f(name, CFile::modeRead);
    {
        CArchive ar(&f, CArchive::load, 128);
        for (int i = 0; i < 10; ++i) {
            int v = 0;
            CString s;
            ar >> v >> s;
            EXPECT_EQ(v, i);
            EXPECT_EQ(s, u"line");
        }
        ar.Flush(); // gives the read-ahead back: the file continues after the tenth record
        // An int takes 4 bytes; the string takes 12, of which its four UTF-16 characters are 8.
        // Ten records end at 160, inside the second 128-byte stretch.
        EXPECT_EQ(f.GetPosition(), 10u * (4 + 12));
        ar.Close();
    }
    CArchive ar(&f, CArchive::load);
    int v = 0;
    ar >> v;
    EXPECT_EQ(v, 10);
    try {
        // The loop has no exit of its own: it ends when the data runs out and the archive throws.
        CStringA big;
        for (;;)
            ar >> big;
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e->m_strFileName, f.GetFilePath());
        e->Delete();
    }
}
