#include "platform/win/Resource.h"

#include "platform/win/LastError.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mod = LoadLibraryW(u"qvwinresmod");
        ASSERT_TRUE(m_mod);
    }
    void TearDown() override { FreeLibrary(m_mod); }
    HMODULE m_mod = nullptr;
};

TEST_F(ResourceTest, LoadsStringsByIdFromAModuleLoadedByName)
{
    WCHAR buf[64];
    EXPECT_EQ(LoadStringW(m_mod, 1, buf, 64), 5);
    EXPECT_EQ(std::u16string(buf), u"First");
    EXPECT_EQ(LoadStringW(m_mod, 17, buf, 64), 15);
    EXPECT_EQ(std::u16string(buf), u"Seventeen \u00e9\tTab");
    EXPECT_EQ(LoadStringW(m_mod, 17, buf, 5), 4); // truncated, terminated
    EXPECT_EQ(std::u16string(buf), u"Seve");
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(m_mod, 1, (LPWSTR)&direct, 0), 5);
    EXPECT_EQ(std::u16string(direct, 5), u"First");
    // Missing and empty strings give 0 and an empty buffer.
    for (UINT id : {2u, 18u, 999u}) {
        buf[0] = u'x';
        EXPECT_EQ(LoadStringW(m_mod, id, buf, 64), 0) << id;
        EXPECT_EQ(buf[0], 0) << id;
    }
    // The main program has no resources of that id.
    EXPECT_EQ(LoadStringW(nullptr, 1, buf, 64), 0);
}

TEST_F(ResourceTest, FindsResourcesByIdAndName)
{
    struct Case {
        LPCWSTR type;
        LPCWSTR name;
        DWORD size;
    } cases[] = {
        {RT_MENU, MAKEINTRESOURCEW(100), 108},
        {RT_DIALOG, MAKEINTRESOURCEW(200), 164},
        {RT_BITMAP, MAKEINTRESOURCEW(300), 76},
        {RT_ACCELERATOR, u"mainaccel", 16},
        {RT_MENU, u"#100", 108},
        {u"Ribbon", u"MAIN_RIBBON", 15},
    };
    for (const Case& c : cases) {
        HRSRC r = FindResourceW(m_mod, c.name, c.type);
        ASSERT_TRUE(r);
        EXPECT_EQ(SizeofResource(m_mod, r), c.size);
        EXPECT_TRUE(LockResource(LoadResource(m_mod, r)));
    }
    HRSRC ribbon = FindResourceW(m_mod, u"MAIN_RIBBON", u"RIBBON");
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(m_mod, ribbon)), "ribbon xml here", 15), 0);
}

TEST_F(ResourceTest, MissingResourcesFailCleanly)
{
    EXPECT_EQ(FindResourceW(m_mod, MAKEINTRESOURCEW(101), RT_MENU), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceW(m_mod, MAKEINTRESOURCEW(1), RT_VERSION), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(FindResourceW(m_mod, nullptr, RT_MENU), nullptr);
    EXPECT_EQ(LoadResource(m_mod, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(m_mod, nullptr), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

// The resource compiler, run directly on small scripts.
struct CompileResult {
    int status;
    std::string errors;
    std::string output; // the generated source
};

// Compiles the scripts as one module's (in.qvrc, in2.qvrc, ...).
CompileResult compile(const std::vector<std::string>& scripts)
{
    auto dir = std::filesystem::temp_directory_path() / ("qvrc-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/tools/qvrc.py";
    for (size_t i = 0; i < scripts.size(); ++i) {
        const auto path = dir / (i == 0 ? std::string("in.qvrc") : "in" + std::to_string(i + 1) + ".qvrc");
        std::ofstream(path) << scripts[i];
        cmd.append(" ").append(path.string());
    }
    cmd += " -o " + (dir / "out.cpp").string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = p ? ::pclose(p) : -1;
    bool wrote = std::filesystem::exists(dir / "out.cpp");
    std::string generated;
    if (wrote) {
        std::ifstream in(dir / "out.cpp");
        generated.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);
    if (rc != 0 && wrote)
        out += " [output left behind]";
    return {rc == 0 ? 0 : 1, out, generated};
}
CompileResult compile(const std::string& script) { return compile(std::vector<std::string>{script}); }

TEST(ResourceCompiler, RejectsDamagedScriptsWithLineAndCause)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"STRING 1 \"ok\"\nSTRING 2 \"open", "in.qvrc:2: unterminated string"},
        {"STRING 1 \"a\"\nSTRING 1 \"b\"\n", "in.qvrc:2: string 1 is defined twice"},
        {"MENU 5\n POPUP \"x\"\n  ITEM 1 \"y\"\n", "expected POPUP, ITEM, SEPARATOR or END, found the end"},
        {"\n\nFROB 1\n", "in.qvrc:3: unknown statement FROB"},
        {"STRING 70000 \"x\"\n", "in.qvrc:1: string id 70000 is out of range 0..65535"},
        {"BITMAP 1 \"missing.bmp\"\n", "in.qvrc:1: cannot read missing.bmp"},
        {"DIALOG 1 0 0 10 10\n BUTTON 1\nEND\n", "in.qvrc:2: expected CONTROL or END, found BUTTON"},
        {"STRING 1 \"bad \\q escape\"\n", "in.qvrc:1: unknown escape \\q"},
    };
    for (const Case& c : cases) {
        CompileResult r = compile(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find("output left behind"), std::string::npos) << c.script;
        EXPECT_EQ(r.errors.find("Traceback"), std::string::npos) << r.errors;
    }
    EXPECT_EQ(compile("# nothing but a comment\n").status, 0);
}

TEST(ResourceCompiler, ScriptsOfOneModuleShareStringBlocksAndClashAsOne)
{
    // Strings 200 and 201 lie in one block (13): one table entry holds both.
    CompileResult two = compile(std::vector<std::string>{"STRING 200 \"first\"\n", "STRING 201 \"second\"\n"});
    ASSERT_EQ(two.status, 0) << two.errors;
    EXPECT_NE(two.output.find("{6, nullptr, 13, nullptr"), std::string::npos) << two.output;
    EXPECT_EQ(two.output.find("{6, nullptr, 13, nullptr"), two.output.rfind("{6, nullptr, 13, nullptr"));

    CompileResult clash = compile(std::vector<std::string>{"STRING 7 \"a\"\n", "\nSTRING 7 \"b\"\n"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.errors.find("in2.qvrc:2: string 7 is defined twice"), std::string::npos) << clash.errors;
    CompileResult menus = compile(std::vector<std::string>{"MENU 5\n POPUP \"x\"\n END\nEND\n", "MENU 5\n POPUP \"y\"\n END\nEND\n"});
    EXPECT_EQ(menus.status, 1);
    EXPECT_NE(menus.errors.find("defined twice"), std::string::npos) << menus.errors;
}

} // namespace
