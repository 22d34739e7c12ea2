#include "platform/win/File.h"

#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Thread.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qvwintest::TempDir;

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

HANDLE Open(const std::u16string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0)
{
    return CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

} // namespace

TEST(File, WriteSeekReadRoundTrip)
{
    TempDir dir;
    std::u16string name = dir.win("data.bin");
    HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);

    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(std::string(buf, done), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr)); // end of file: TRUE with 0 bytes
    EXPECT_EQ(done, 0u);

    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    LARGE_INTEGER pos;
    LARGE_INTEGER move;
    move.QuadPart = -2;
    ASSERT_TRUE(SetFilePointerEx(h, move, &pos, FILE_CURRENT));
    EXPECT_EQ(pos.QuadPart, 4);
    move.QuadPart = -10;
    EXPECT_FALSE(SetFilePointerEx(h, move, &pos, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

    // Past the end, then cut there: the file grows; cut at 5: it shrinks.
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(h, 20, &high, FILE_BEGIN), 20u);
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 20);
    SetFilePointer(h, 5, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(h));
    ASSERT_TRUE(FlushFileBuffers(h));
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadText(dir.linux() + "/data.bin"), "hello");
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(File, CreationDispositions)
{
    TempDir dir;
    std::u16string name = dir.win("f.txt");
    std::string path = dir.linux() + "/f.txt";
    struct Step {
        DWORD disposition;
        const char* before; // null: no file
        bool succeeds;
        DWORD error; // GetLastError afterwards
        const char* after; // null: no file
    } steps[] = {
        {OPEN_EXISTING, nullptr, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, nullptr, false, ERROR_FILE_NOT_FOUND, nullptr},
        {CREATE_NEW, nullptr, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, nullptr, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, nullptr, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, "old", false, ERROR_FILE_EXISTS, "old"},
        {OPEN_ALWAYS, "old", true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_EXISTING, "old", true, ERROR_SUCCESS, "old"},
        {CREATE_ALWAYS, "old", true, ERROR_ALREADY_EXISTS, ""},
        {TRUNCATE_EXISTING, "old", true, ERROR_SUCCESS, ""},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        ::unlink(path.c_str());
        if (s.before)
            WriteText(path, s.before);
        SetLastError(12345);
        HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, s.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, s.succeeds);
        EXPECT_EQ(GetLastError(), s.error);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        EXPECT_EQ(Exists(path), s.after != nullptr);
        if (s.after) {
            EXPECT_EQ(ReadText(path), s.after);
        }
    }
    // A missing folder is a path error, not a file error.
    EXPECT_EQ(Open(dir.win("nofolder\\f.txt"), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Folders open only with backup semantics and never for writing.
    EXPECT_EQ(Open(dir.win(), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE folder = Open(dir.win(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    CloseHandle(folder);
}

TEST(File, ShareModesBetweenHandles)
{
    TempDir dir;
    std::u16string name = dir.win("s.txt");
    WriteText(dir.linux() + "/s.txt", "keep");
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false}, // second does not share write
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        HANDLE first = Open(name, c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(name, c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second != INVALID_HANDLE_VALUE) {
            CloseHandle(second);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        CloseHandle(first);
    }
    // A refused CREATE_ALWAYS must not have truncated the file.
    HANDLE reader = Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadText(dir.linux() + "/s.txt"), "keep");
    // Delete and move need FILE_SHARE_DELETE from every open handle.
    EXPECT_FALSE(DeleteFileW(name.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(name.c_str(), dir.win("t.txt").c_str()));
    CloseHandle(reader);
    HANDLE sharing = Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    EXPECT_TRUE(DeleteFileW(name.c_str()));
    CloseHandle(sharing);
}

TEST(File, DeleteOnCloseAndAccessChecks)
{
    TempDir dir;
    std::u16string name = dir.win("temp.dat");
    HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists(dir.linux() + "/temp.dat"));
    CloseHandle(h);
    EXPECT_FALSE(Exists(dir.linux() + "/temp.dat"));

    WriteText(dir.linux() + "/r.txt", "r");
    HANDLE ro = Open(dir.win("r.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    DWORD done;
    EXPECT_FALSE(WriteFile(ro, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(ro);
    EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777770), &done, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(File, FileTimesRoundTrip)
{
    TempDir dir;
    HANDLE h = Open(dir.win("t.txt"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME when = {0x12345600u, 0x01D00000u}; // in 2014
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
    EXPECT_EQ(written.dwHighDateTime, when.dwHighDateTime);
    EXPECT_EQ(written.dwLowDateTime, when.dwLowDateTime);
    EXPECT_NE(created.dwHighDateTime, 0u);
    CloseHandle(h);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(dir.win("t.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(data.nFileSizeLow, 0u);
}

TEST(File, FindWithWildcards)
{
    TempDir dir;
    for (const char* n : {"a.txt", "B.TXT", "c.doc", "noext", "ab.txt"})
        WriteText(dir.linux() + "/" + n, n);
    ::mkdir((dir.linux() + "/sub").c_str(), 0777);
    auto find = [&](const char16_t* pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((dir.win() + u"\\" + pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(qvwin::ToUtf8(data.cFileName));
        while (FindNextFileW(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(find(u"*.txt"), (V{"a.txt", "ab.txt", "B.TXT"}));
    EXPECT_EQ(find(u"?.txt"), (V{"a.txt", "B.TXT"}));
    EXPECT_EQ(find(u"*.*"), (V{".", "..", "a.txt", "ab.txt", "B.TXT", "c.doc", "noext", "sub"}));
    EXPECT_EQ(find(u"C.DOC"), (V{"c.doc"}));
    EXPECT_EQ(find(u"s*"), (V{"sub"}));
    EXPECT_TRUE(find(u"*.xls").empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((dir.win() + u"\\sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileW((dir.win() + u"\\c.doc").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    FindClose(h);
    EXPECT_EQ(FindFirstFileW((dir.win() + u"\\missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(File, Attributes)
{
    TempDir dir;
    WriteText(dir.linux() + "/f", "x");
    WriteText(dir.linux() + "/.hidden", "x");
    std::u16string f = dir.win("f");
    EXPECT_EQ(GetFileAttributesW(f.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(dir.win().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(GetFileAttributesW(dir.win(".hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(dir.win("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributesW(f.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Read-only binds everyone, as on Windows: no writing, no deleting.
    EXPECT_EQ(Open(f, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(f.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(GetFileAttributesW(f.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFileW(f.c_str()));
    EXPECT_TRUE(PathFileExistsW(dir.win().c_str()));
    EXPECT_TRUE(PathIsDirectoryW(dir.win().c_str()));
    EXPECT_FALSE(PathFileExistsW(f.c_str()));
}

// A file put in another's place keeps the replaced one's permissions (a save through a private
// temporary file made the user's document private); a move to a new name keeps its own.
TEST(File, AFileThatReplacesAnotherTakesItsPermissions)
{
    TempDir dir;
    const struct {
        mode_t temporary, target;
        bool targetExists;
        mode_t after;
    } cases[] = {
        {0600, 0644, true, 0644},
        {0600, 0664, true, 0664},
        {0644, 0600, true, 0600},
        {0600, 0, false, 0600},
    };
    for (const auto& c : cases) {
        const std::string from = dir.linux() + "/temp", to = dir.linux() + "/doc.txt";
        WriteText(from, "new");
        ::chmod(from.c_str(), c.temporary);
        ::unlink(to.c_str());
        if (c.targetExists) {
            WriteText(to, "old");
            ::chmod(to.c_str(), c.target);
        }
        ASSERT_TRUE(MoveFileExW(dir.win("temp").c_str(), dir.win("doc.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
        struct stat st {};
        ASSERT_EQ(::stat(to.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.temporary << " over " << c.target;
        EXPECT_EQ(ReadText(to), "new");
    }
}

// The fault hook fails the nth write, flush or rename as a full disk (or a folder that cannot be
// written) would, and touches nothing: the file keeps its bytes, the rename's source stays.
TEST(File, TheNthWriteFlushOrRenameFailsOnRequest)
{
    TempDir dir;
    const std::string a = dir.linux() + "/a.txt";
    WriteText(a, "kept");
    HANDLE h = CreateFileW(dir.win("b.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FileFailNthStepForTesting(2);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "one", 3, &written, nullptr));
    EXPECT_FALSE(WriteFile(h, "two", 3, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(FileStepsForTesting(), 3);
    CloseHandle(h);
    EXPECT_EQ(ReadText(dir.linux() + "/b.txt"), "one");
    FileFailNthStepForTesting(1);
    EXPECT_FALSE(MoveFileExW(dir.win("b.txt").c_str(), dir.win("a.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadText(a), "kept");
    EXPECT_TRUE(Exists(dir.linux() + "/b.txt"));
    FileFailNthStepForTesting(0);
    EXPECT_TRUE(MoveFileExW(dir.win("b.txt").c_str(), dir.win("a.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(a), "one");
}

TEST(File, CopyMoveAndDelete)
{
    TempDir dir;
    std::string a = dir.linux() + "/a.txt", b = dir.linux() + "/b.txt";
    std::u16string wa = dir.win("a.txt"), wb = dir.win("b.txt"), wc = dir.win("c.txt");
    WriteText(a, "first");

    ASSERT_TRUE(CopyFileW(wa.c_str(), wb.c_str(), TRUE));
    EXPECT_EQ(ReadText(b), "first");
    WriteText(a, "second");
    EXPECT_FALSE(CopyFileW(wa.c_str(), wb.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadText(b), "first");
    ASSERT_TRUE(CopyFileW(wa.c_str(), wb.c_str(), FALSE));
    EXPECT_EQ(ReadText(b), "second");
    EXPECT_FALSE(CopyFileW(dir.win("none").c_str(), wc.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Moves: without replace an existing target stays; with it, it is replaced.
    WriteText(b, "target");
    EXPECT_FALSE(MoveFileW(wa.c_str(), wb.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileExW(wa.c_str(), wb.c_str(), 0));
    EXPECT_EQ(ReadText(b), "target");
    ASSERT_TRUE(MoveFileExW(wa.c_str(), wb.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(b), "second");
    EXPECT_FALSE(Exists(a));
    ASSERT_TRUE(MoveFileW(wb.c_str(), wc.c_str()));
    EXPECT_EQ(ReadText(dir.linux() + "/c.txt"), "second");
    EXPECT_FALSE(MoveFileW(wb.c_str(), wa.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(DeleteFileW(wc.c_str()));
    EXPECT_FALSE(DeleteFileW(wc.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // No copy helpers are left behind.
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((dir.win() + u"\\*qvcopy*").c_str(), &data);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
}

TEST(File, Folders)
{
    TempDir dir;
    std::u16string sub = dir.win("sub");
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(dir.win("x\\y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    WriteText(dir.linux() + "/sub/f", "x");
    EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(DeleteFileW(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW((sub + u"\\f").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(sub.c_str()));
}

TEST(File, TempFileNamesAreNeverHandedOutTwice)
{
    TempDir dir;
    std::u16string folder = dir.win();
    constexpr int kThreads = 8, kEach = 50;
    std::mutex lock;
    std::set<std::u16string> names;
    int failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                WCHAR name[MAX_PATH];
                UINT n = GetTempFileNameW(folder.c_str(), u"QVS", 0, name);
                std::lock_guard<std::mutex> g(lock);
                if (n == 0 || !names.insert(name).second)
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kEach));
    for (const std::u16string& n : names) {
        EXPECT_EQ(n.compare(0, folder.size() + 4, folder + u"\\QVS"), 0);
        EXPECT_TRUE(qvwin::ExtensionEquals(PathFindExtensionW(n.c_str()), u".tmp"));
        EXPECT_TRUE(Exists(qvwin::ToLinuxPath(n))); // created, empty
    }
    // A given number only forms the name.
    WCHAR name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameW(u"C:\\t", u"QVADABA", 999, name), 999u);
    EXPECT_EQ(std::u16string(name), u"C:\\t\\QVA3E7.tmp");
    EXPECT_EQ(GetTempFileNameW(dir.win("missing").c_str(), u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// A temporary file is private in a folder that others may write to, and made as any new file
// in the user's own folder (a document saved through it and renamed into place stays readable).
TEST(File, ATempFileTakesItsFoldersProtection)
{
    const mode_t mask = ::umask(022);
    TempDir dir;
    const struct {
        const char* folder;
        mode_t folderMode, fileMode;
    } cases[] = {{"own", 0755, 0644}, {"shared", 01777, 0600}, {"group", 0775, 0600}};
    for (const auto& c : cases) {
        const std::string folder = dir.linux() + "/" + c.folder;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        WCHAR name[MAX_PATH];
        ASSERT_NE(GetTempFileNameW(dir.win(c.folder).c_str(), u"QVT", 0, name), 0u) << c.folder;
        struct stat st {};
        ASSERT_EQ(::stat(qvwin::ToLinuxPath(name).c_str(), &st), 0) << c.folder;
        EXPECT_EQ(st.st_mode & 07777, c.fileMode) << c.folder;
    }
    ::umask(mask);
}

TEST(File, TempPathCurrentFolderAndFullNames)
{
    TempDir dir;
    WCHAR buf[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buf[n - 1], u'\\');
    EXPECT_EQ(GetTempPathW(1, buf), n + 1); // too small: the size needed

    WCHAR saved[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.win().c_str()));
    EXPECT_EQ(std::u16string(buf, GetCurrentDirectoryW(MAX_PATH, buf)), dir.win());
    LPWSTR part = nullptr;
    WCHAR full[MAX_PATH];
    DWORD len = GetFullPathNameW(u"a\\..\\b.txt", MAX_PATH, full, &part);
    EXPECT_EQ(std::u16string(full, len), dir.win() + u"\\b.txt");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::u16string(part), u"b.txt");
    EXPECT_EQ(GetFullPathNameW(u"x", 2, full, nullptr), static_cast<DWORD>(dir.win().size() + 3));
    EXPECT_FALSE(SetCurrentDirectoryW(dir.win("missing").c_str()));
    ASSERT_TRUE(SetCurrentDirectoryW(saved));

    WriteText(dir.linux() + "/Long Name.txt", "x");
    std::u16string longName = dir.win("Long Name.txt");
    EXPECT_EQ(GetShortPathNameW(longName.c_str(), full, MAX_PATH), longName.size());
    EXPECT_EQ(std::u16string(full), longName);
    EXPECT_EQ(GetLongPathNameW(dir.win("none").c_str(), full, MAX_PATH), 0u);
}

TEST(File, WideCrtFileFunctions)
{
    TempDir dir;
    std::u16string name = dir.win("crt.bin");
    FILE* f = nullptr;
    ASSERT_EQ(_wfopen_s(&f, name.c_str(), u"wb"), 0);
    std::fwrite("abc", 1, 3, f);
    std::fclose(f);
    EXPECT_EQ(ReadText(dir.linux() + "/crt.bin"), "abc");
    EXPECT_EQ(_wfopen_s(&f, dir.win("none").c_str(), u"rb"), ENOENT);
    EXPECT_EQ(f, nullptr);
    struct _stat64i32 st;
    ASSERT_EQ(_wstat64i32(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_TRUE(st.st_mode & _S_IFREG);
    EXPECT_EQ(_wstat64i32(dir.win("none").c_str(), &st), -1);
    EXPECT_EQ(_wremove(name.c_str()), 0);
    EXPECT_FALSE(Exists(dir.linux() + "/crt.bin"));
}
