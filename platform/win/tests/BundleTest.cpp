// Resource libraries: bundles loaded by name as data, and code modules read as data files.
#include "platform/win/Module.h"

#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Resource.h"
#include "platform/win/WinError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qvwintest::TempDir;

// Copies a resource's bytes out of the module; a missing resource gives an empty vector and leaves
// `terminated` untouched. The flag is read from the two bytes just past the counted size, which
// relies on the bundle rule that data are followed by two zero bytes. The type comes before the
// name here, the reverse of FindResourceW.
std::vector<BYTE> Bytes(HMODULE module, LPCWSTR type, LPCWSTR name, bool* terminated = nullptr)
{
    HRSRC r = FindResourceW(module, name, type);
    if (!r)
        return {};
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
    const DWORD size = SizeofResource(module, r);
    if (terminated)
        *terminated = p[size] == 0 && p[size + 1] == 0;
    return std::vector<BYTE>(p, p + size);
}

TEST(Bundle, OneScriptGivesTheSameBytesInAModuleAndInALibrary)
{
    HMODULE code = LoadLibraryW(u"qvwinresmod");
    HMODULE data = LoadLibraryW(u"QvWinResBundle.dll");
    ASSERT_TRUE(code);
    ASSERT_TRUE(data);
    EXPECT_NE(code, data);
    const std::pair<LPCWSTR, LPCWSTR> resources[] = {
        {RT_STRING, MAKEINTRESOURCEW(1)}, {RT_STRING, MAKEINTRESOURCEW(2)},   {RT_MENU, MAKEINTRESOURCEW(100)},
        {RT_DIALOG, MAKEINTRESOURCEW(200)}, {RT_BITMAP, MAKEINTRESOURCEW(300)}, {RT_ACCELERATOR, u"MAINACCEL"},
        {u"RIBBON", u"MAIN_RIBBON"},      {u"TEXT", MAKEINTRESOURCEW(400)},  {u"XML", MAKEINTRESOURCEW(401)},
    };
    for (const auto& [type, name] : resources) {
        // An integer id is a number stored in the pointer, so it must be printed as one;
        // converting it as text would read from an address such as 100.
        SCOPED_TRACE(IS_INTRESOURCE(name) ? std::to_string((ULONG_PTR)name) : qvwin::ToUtf8(name));
        // Both flags start false, so only a resource that was really found and checked can turn
        // them true.
        bool codeEnds = false, dataEnds = false;
        std::vector<BYTE> a = Bytes(code, type, name, &codeEnds), b = Bytes(data, type, name, &dataEnds);
        // Without this check a resource missing from both modules would pass, since two empty
        // vectors are equal.
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, b);
        EXPECT_TRUE(codeEnds);
        EXPECT_TRUE(dataEnds);
    }
    // Here the name comes first: id 401 of type "XML". The first UTF-16 unit must be the byte
    // order mark, so the text was stored as little-endian bytes FF FE and not converted on the
    // way.
    HRSRC xml = FindResourceW(data, MAKEINTRESOURCEW(401), u"XML");
    EXPECT_EQ(static_cast<const WCHAR*>(LockResource(LoadResource(data, xml)))[0], 0xFEFF);
    FreeLibrary(code);
    FreeLibrary(data);
}

TEST(Bundle, ALibraryLoadedByNameHasResourcesAndNoEntryPoints)
{
    HMODULE h = LoadLibraryW(u"QvWinResBundle.dll");
    ASSERT_TRUE(h);
    // Case and a missing extension do not matter; one handle, counted per load.
    EXPECT_EQ(LoadLibraryW(u"qvwinresbundle"), h);
    EXPECT_EQ(GetModuleHandleW(u"QVWINRESBUNDLE.DLL"), h);

    WCHAR buf[64];
    // The result counts the units copied without the terminator, 5 for "First".
    EXPECT_EQ(LoadStringW(h, 1, buf, 64), 5);
    EXPECT_EQ(std::u16string(buf), u"First");
    SetLastError(0);
    // A bundle holds data only, so a look-up of an entry point must fail with an error rather than
    // hand out an address. The error is cleared first so that the code checked below comes from
    // this call.
    EXPECT_EQ(GetProcAddress(h, "QvWinResModuleMarker"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    WCHAR file[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(h, file, MAX_PATH), 0u);
    EXPECT_EQ(qvwin::ToLinuxPath(file), std::string(QV_BIN_DIR) + "/QvWinResBundle.dll");

    // Two loads gave two references, and GetModuleHandleW adds none. The first release therefore
    // leaves the library mapped, the second unmaps it, and the third must fail because the handle
    // no longer names a module.
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleW(u"QvWinResBundle.dll"), h); // one reference left
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleW(u"QvWinResBundle.dll"), nullptr);
    EXPECT_FALSE(FreeLibrary(h));
}

TEST(Bundle, RelativeNamesResolveInTheProgramsFolderNotTheCurrentOne)
{
    TempDir cwd;
    // A library of the same name in the current folder is not the one loaded.
    std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/QvWinResBundle.dll", cwd.linux() + "/Other.dll");
    char old[4096];
    // The old folder has to be known before the change, since the whole test process shares one
    // current folder.
    ASSERT_TRUE(::getcwd(old, sizeof old));
    ASSERT_EQ(::chdir(cwd.linux().c_str()), 0);
    HMODULE dotted = LoadLibraryW(u".\\QvWinResBundle.dll");
    HMODULE slashed = LoadLibraryW(u"./QvWinResBundle.dll");
    HMODULE other = LoadLibraryW(u".\\Other.dll");
    // The error is saved at once because the next load would overwrite it.
    const DWORD otherError = GetLastError();
    HMODULE bare = LoadLibraryW(u"Other.dll");
    // The folder is restored before any result is checked: a failing ASSERT leaves the test at
    // once, and later tests would then run in a temporary folder that is gone.
    ASSERT_EQ(::chdir(old), 0);
    ASSERT_TRUE(dotted);
    EXPECT_EQ(slashed, dotted);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(bare, nullptr);
    // Both spellings gave the same handle but each load counted, so two releases are needed.
    FreeLibrary(dotted);
    FreeLibrary(slashed);
}

// ---- damaged bundles, built from a description ----

void Put16(std::vector<BYTE>& b, size_t at, unsigned v)
{
    // The low byte goes first, as the bundle layout is little-endian whatever the host.
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}
void Put32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
DWORD Get32(const std::vector<BYTE>& b, size_t at)
{
    // The top byte is widened to DWORD before the shift, since shifting a promoted int by 24 would
    // reach its sign bit for values from 0x80 up.
    return DWORD(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (DWORD(b[at + 3]) << 24));
}

// A sound bundle of two resources: RCDATA 7 ("payload") and type "NAMED", name "X" ("xy").
std::vector<BYTE> SoundBundle()
{
    // Room for the 32-byte header and two directory entries of 16 bytes, so the first name record
    // lands at offset 64. The entries are filled in later, once the offsets of names and data are
    // known.
    std::vector<BYTE> b(32 + 2 * 16);
    std::memcpy(b.data(), "QVBUNDLE", 8);
    Put16(b, 8, 1);
    Put16(b, 10, 32);
    Put32(b, 16, 2);
    Put32(b, 20, 32);
    // Appends a name record, a 16-bit length and then the units, and answers a reference: the
    // record's offset with the top bit set, which tells it from an integer id. The high length
    // byte is fixed at zero, so names must stay under 256 units.
    auto name = [&](const std::u16string& text) {
        const DWORD at = DWORD(b.size());
        b.push_back(BYTE(text.size()));
        b.push_back(0);
        for (char16_t c : text) {
            b.push_back(BYTE(c));
            b.push_back(BYTE(c >> 8));
        }
        return 0x80000000u | at;
    };
    // Appends a resource at the next multiple of 8 and then its two zero bytes, which the size in
    // the directory does not count.
    auto data = [&](const std::string& text) {
        while (b.size() % 8)
            b.push_back(0);
        const DWORD at = DWORD(b.size());
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        b.push_back(0);
        return at;
    };
    // The order of these calls fixes the layout: "NAMED" at 64 takes 2 + 10 bytes, "X" at 76 takes
    // 4, and "Test.dll" at 80 ends at 98. The first data are then aligned to 104 and end at 113
    // with their zero bytes, and the second start at 120.
    const DWORD typeRef = name(u"NAMED"), nameRef = name(u"X"), moduleRef = name(u"Test.dll");
    const DWORD first = data("payload"), second = data("xy");
    Put32(b, 24, moduleRef);
    const DWORD entries[2][4] = {{10, 7, first, 7}, {typeRef, nameRef, second, 2}};
    for (int i = 0; i < 2; ++i)
        for (int f = 0; f < 4; ++f)
            Put32(b, 32 + 16 * i + 4 * f, entries[i][f]);
    // The total must be a multiple of 16, so 124 bytes grow to 128. It can be written only after
    // this padding.
    while (b.size() % 16)
        b.push_back(0);
    Put32(b, 12, DWORD(b.size()));
    return b;
}

TEST(Bundle, DamagedLibrariesFailBeforeAHandleIsGiven)
{
    // The first directory entry starts here: type at +0, name at +4, data offset at +8 and size at
    // +12. The second entry's type, a name reference, is at +16.
    const size_t dir = 32;
    // Each case spoils one thing in a sound bundle. Some values are chosen to wrap in 32 bits:
    // 0x10000000 entries of 16 bytes come to 0, and a directory at 0xFFFFFFF0 plus its 32 bytes
    // comes to 16, so a bounds check done in 32 bits would let them through. The mask 0xFFFF
    // strips the name flag from a reference, which works because the name offsets here are small.
    struct Case {
        const char* what;
        std::function<void(std::vector<BYTE>&)> damage;
    } cases[] = {
        {"nothing", [](std::vector<BYTE>&) {}},
        {"truncated", [](std::vector<BYTE>& b) { b.resize(b.size() - 16); }},
        {"only a header", [](std::vector<BYTE>& b) { b.resize(20); }},
        {"bad magic", [](std::vector<BYTE>& b) { b[1] = 'X'; }},
        {"version 2", [](std::vector<BYTE>& b) { Put16(b, 8, 2); }},
        {"total past the end", [](std::vector<BYTE>& b) { Put32(b, 12, DWORD(b.size() + 16)); }},
        {"count past the end", [](std::vector<BYTE>& b) { Put32(b, 16, 0x10000000); }},
        {"directory past the end", [](std::vector<BYTE>& b) { Put32(b, 20, 0xFFFFFFF0); }},
        {"data past the end", [](std::vector<BYTE>& b) { Put32(b, dir + 8, DWORD(b.size())); }},
        {"size past the end", [](std::vector<BYTE>& b) { Put32(b, dir + 12, 0xFFFFFFFF); }},
        {"misaligned data", [](std::vector<BYTE>& b) { Put32(b, dir + 8, Get32(b, dir + 8) + 2); }},
        {"data without its zero bytes", [](std::vector<BYTE>& b) { b[Get32(b, dir + 8) + 7] = '!'; }},
        {"id 0", [](std::vector<BYTE>& b) { Put32(b, dir, 0); }},
        {"id above 65535", [](std::vector<BYTE>& b) { Put32(b, dir + 4, 0x10000); }},
        {"name past the end", [](std::vector<BYTE>& b) { Put32(b, dir + 16, 0x80000000u | DWORD(b.size() - 1)); }},
        {"empty name", [](std::vector<BYTE>& b) { Put16(b, Get32(b, dir + 16) & 0xFFFF, 0); }},
        {"name longer than the bundle", [](std::vector<BYTE>& b) { Put16(b, Get32(b, dir + 16) & 0xFFFF, 0xFFFF); }},
        {"zero inside a name", [](std::vector<BYTE>& b) { Put16(b, (Get32(b, dir + 16) & 0xFFFF) + 4, 0); }},
        {"module name past the end", [](std::vector<BYTE>& b) { Put32(b, 24, 0x80000000u | 0x7FFFFFF0u); }},
        {"an ELF file", [](std::vector<BYTE>& b) { std::memcpy(b.data(), "\x7f" "ELF\x02\x01\x01", 7); }},
    };
    TempDir dirs;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> b = SoundBundle();
        c.damage(b);
        // Each case gets a file name of its own, so no result can come from a library that an
        // earlier case left mapped.
        const std::string name = "Damaged" + std::to_string(n++) + ".dll";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the load reads it.
        std::ofstream(dirs.linux() + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        SetLastError(0);
        HMODULE h = LoadLibraryW(dirs.win(name).c_str());
        // The undamaged bundle is the control: it must load and give its data, which shows that
        // the other cases fail because of their damage. It also finds "NAMED" and "X" by
        // lower-case names.
        if (std::string(c.what) == "nothing") {
            ASSERT_TRUE(h);
            EXPECT_EQ(Bytes(h, RT_RCDATA, MAKEINTRESOURCEW(7)), std::vector<BYTE>({'p', 'a', 'y', 'l', 'o', 'a', 'd'}));
            EXPECT_EQ(Bytes(h, u"named", u"x"), std::vector<BYTE>({'x', 'y'}));
            FreeLibrary(h);
            continue;
        }
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
        // A failed load must leave nothing registered under that name either.
        EXPECT_EQ(GetModuleHandleW(dirs.win(name).c_str()), nullptr);
    }
}

// ---- no code runs ----

std::string RunChild(const std::string& program, const std::string& cwd, const std::string& args)
{
    // The two paths are quoted here but `args` is passed to the shell as it is, so the caller
    // quotes names with a backslash. Standard error is merged into the output, and any message the
    // child prints there shows up in the comparison.
    std::string cmd = "cd '" + cwd + "' && '" + program + "' load " + args + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        // Bytes are appended by count until fread gives 0. When the child cannot be started the
        // result stays empty.
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(Bundle, ASharedObjectNamedLikeALibraryNeverRuns)
{
    // A program in a folder of its own, a shared object named QVEnu.dll beside it and another
    // in the current folder. Loading it by name must not run its constructor.
    TempDir root;
    const std::string program = root.linux() + "/prog", current = root.linux() + "/cwd";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(current);
    const std::string marker = root.linux() + "/marker";
    // The child program is copied together with the platform library, so that the folder it runs
    // from is this one and not the build folder.
    for (const char* f : {"qvwin_test_child", "libplatform_win.so"})
        std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/" + f, program + "/" + f);
    std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/libqvwinresmod.so", program + "/QVEnu.dll");
    std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/libqvwinresmod.so", current + "/QVEnu.dll");
    std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/libqvwinresmod.so", current + "/Current.dll");
    ::setenv("QVWIN_MARKER_FILE", marker.c_str(), 1);
    // The child inherits the marker variable set just before, so a constructor that ran there
    // would leave the file behind.
    const std::string out = RunChild(program + "/qvwin_test_child", current, "QVEnu.dll qvenu '.\\QVEnu.dll' Current.dll './Current.dll'");
    ::unsetenv("QVWIN_MARKER_FILE");
    // 193 is ERROR_BAD_EXE_FORMAT: the three spellings of QVEnu.dll find the file beside the
    // program and refuse it as no bundle. 126 is ERROR_MOD_NOT_FOUND: Current.dll lies only in the
    // current folder, which is not searched.
    EXPECT_EQ(out, "QVEnu.dll failed 193\nqvenu failed 193\n.\\QVEnu.dll failed 193\nCurrent.dll failed 126\n"
                   "./Current.dll failed 126\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Bundle, ACodeModuleReadAsADataFileRunsNoCode)
{
    TempDir dir;
    const std::string marker = dir.linux() + "/marker";
    ::setenv("QVWIN_MARKER_FILE", marker.c_str(), 1);
    // The name ends in ".dll", yet the file read is libqvwinresmod.so, as the module file name
    // below shows.
    HMODULE data = LoadLibraryExW(u"qvwinresmod.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(data);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(GetModuleHandleW(u"qvwinresmod"), nullptr); // not loaded as code
    // The marker function does exist in the code module, but a data-file handle gives no entry
    // points.
    EXPECT_EQ(GetProcAddress(data, "QvWinResModuleMarker"), nullptr);
    WCHAR buf[64];
    EXPECT_EQ(LoadStringW(data, 1, buf, 64), 5);
    EXPECT_EQ(std::u16string(buf), u"First");
    bool terminated = false;
    EXPECT_EQ(Bytes(data, u"RIBBON", u"MAIN_RIBBON", &terminated).size(), 15u);
    EXPECT_TRUE(terminated);
    WCHAR file[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(data, file, MAX_PATH), 0u);
    EXPECT_EQ(qvwin::ToLinuxPath(file), std::string(QV_BIN_DIR) + "/libqvwinresmod.so");

    // Once the module is loaded, a data-file load gives the module itself.
    HMODULE code = LoadLibraryW(u"qvwinresmod");
    ASSERT_TRUE(code);
    // This load does run the constructor, which shows that the marker works and that its absence
    // after the data-file load meant something.
    EXPECT_TRUE(std::filesystem::exists(marker));
    HMODULE again = LoadLibraryExW(u"qvwinresmod", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(again, code);
    ::unsetenv("QVWIN_MARKER_FILE");
    // Three loads need three releases: `again` and `code` are one handle with two references,
    // while `data` is a separate mapping.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(code));
    EXPECT_TRUE(FreeLibrary(data));

    // A module without resources reads as an empty set; a file that is no module fails.
    HMODULE plain = LoadLibraryExW(u"qvwintestmod", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The load itself must succeed, because a module without a resource section is still valid;
    // only the look-up comes back empty.
    ASSERT_TRUE(plain);
    EXPECT_EQ(FindResourceW(plain, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    FreeLibrary(plain);
    std::ofstream(dir.linux() + "/libnotelf.so") << "not an ELF file";
    EXPECT_EQ(LoadLibraryExW(dir.win("libnotelf.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

} // namespace
