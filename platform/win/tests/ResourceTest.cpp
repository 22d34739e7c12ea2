#include "platform/win/Resource.h"

#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/internal/Bundle.h"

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
        {u"TEXT", MAKEINTRESOURCEW(400), 2 * 11},
        {u"xml", MAKEINTRESOURCEW(401), 2 * 71},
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
    EXPECT_EQ(FindResourceW(m_mod, MAKEINTRESOURCEW(1), RT_HTML), nullptr);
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
    std::vector<BYTE> bundle; // the compiled bundle
};

// Compiles the scripts as one module's (in.qvrc, in2.qvrc, ...) into a bundle.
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
    cmd += " --bundle " + (dir / "out.dll").string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = p ? ::pclose(p) : -1;
    bool wrote = std::filesystem::exists(dir / "out.dll");
    std::vector<BYTE> bundle;
    if (wrote) {
        std::ifstream in(dir / "out.dll", std::ios::binary);
        bundle.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);
    if (rc != 0 && wrote)
        out += " [output left behind]";
    return {rc == 0 ? 0 : 1, out, bundle};
}
CompileResult compile(const std::string& script) { return compile(std::vector<std::string>{script}); }

// A compiled bundle, read back as the loader reads it.
struct Compiled {
    explicit Compiled(const CompileResult& r) : bytes(r.bundle) { ok = set.Read(bytes); }
    const qvwin::detail::ResourceEntry* find(LPCWSTR type, LPCWSTR name) const
    {
        bool typeSeen = false;
        return set.Find(type, name, typeSeen);
    }
    std::vector<BYTE> bytes;
    qvwin::detail::ResourceSet set;
    bool ok = false;
};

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
        {"STRING 1 \"\xff\"\n", "in.qvrc: not UTF-8 text (byte 10)"},
        {"MENU 5\n POPUP \"x\"\n END\nEND\n", "in.qvrc:2: a popup needs at least one item"},
        {"VERSIONINFO 1\n FILEVERSION 1 2 3 4\nEND\n", "VERSIONINFO without PRODUCTVERSION"},
        {"VERSIONINFO 1\n FILEVERSION 1 2 3\nEND\n", "version part"},
        {"VERSIONINFO 1\n FILETYPE EXE\nEND\n", "expected APP or DLL, found EXE"},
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
    // Strings 200 and 201 lie in one block (13): one resource holds both.
    CompileResult two = compile(std::vector<std::string>{"STRING 200 \"first\"\n", "STRING 201 \"second\"\n"});
    ASSERT_EQ(two.status, 0) << two.errors;
    Compiled c(two);
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.set.Entries().size(), 1u);
    EXPECT_EQ(c.set.Entries()[0].typeId, 6);
    EXPECT_EQ(c.set.Entries()[0].nameId, 13);

    CompileResult clash = compile(std::vector<std::string>{"STRING 7 \"a\"\n", "\nSTRING 7 \"b\"\n"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.errors.find("in2.qvrc:2: string 7 is defined twice"), std::string::npos) << clash.errors;
    CompileResult menus = compile(std::vector<std::string>{"MENU 5\n POPUP \"x\"\n  ITEM 1 \"a\"\n END\nEND\n",
                                                           "MENU 5\n POPUP \"y\"\n  ITEM 1 \"b\"\n END\nEND\n"});
    EXPECT_EQ(menus.status, 1);
    EXPECT_NE(menus.errors.find("defined twice"), std::string::npos) << menus.errors;
}

TEST(ResourceCompiler, BundlesBackToBackGiveTheFirstResourceOfAnId)
{
    // Two bundles of one module (as the linker joins two sections) that both hold string block 1
    // and a menu of one id each: the first bundle's block is found, and a type present without
    // the name asked for is told apart from a type missing.
    CompileResult first = compile("STRING 1 \"first\"\nMENU 5\n POPUP \"x\"\n  ITEM 1 \"a\"\n END\nEND\n");
    CompileResult second = compile("STRING 2 \"second\"\nMENU 6\n POPUP \"y\"\n  ITEM 1 \"b\"\n END\nEND\n");
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(second.status, 0) << second.errors;
    CompileResult both = first;
    both.bundle.insert(both.bundle.end(), 16, BYTE(0));
    both.bundle.insert(both.bundle.end(), second.bundle.begin(), second.bundle.end());
    Compiled c(both);
    ASSERT_TRUE(c.ok);
    Compiled one(first);
    ASSERT_TRUE(one.ok);
    const qvwin::detail::ResourceEntry* block = c.find(RT_STRING, MAKEINTRESOURCEW(1));
    const qvwin::detail::ResourceEntry* own = one.find(RT_STRING, MAKEINTRESOURCEW(1));
    ASSERT_TRUE(block && own);
    ASSERT_EQ(block->size, own->size);
    EXPECT_EQ(std::memcmp(block->data, own->data, own->size), 0);
    EXPECT_LT(block->data, c.bytes.data() + first.bundle.size());
    struct Case {
        LPCWSTR type;
        LPCWSTR name;
        bool found;
        bool typeSeen;
    } cases[] = {
        {RT_MENU, MAKEINTRESOURCEW(5), true, true},   {RT_MENU, MAKEINTRESOURCEW(6), true, true},
        {RT_MENU, u"#6", true, true},                 {RT_MENU, MAKEINTRESOURCEW(7), false, true},
        {RT_DIALOG, MAKEINTRESOURCEW(5), false, false}, {MAKEINTRESOURCEW(0), MAKEINTRESOURCEW(5), false, false},
    };
    for (const Case& k : cases) {
        bool typeSeen = false;
        EXPECT_EQ(c.set.Find(k.type, k.name, typeSeen) != nullptr, k.found) << (ULONG_PTR)k.name;
        EXPECT_EQ(typeSeen, k.typeSeen) << (ULONG_PTR)k.name;
    }
}

TEST(ResourceCompiler, TextAndXmlBecomeUtf16AfterAByteOrderMark)
{
    auto dir = std::filesystem::temp_directory_path() / ("qvrc-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plain.txt", std::ios::binary) << "a\xc3\xa9\r\nb";
    std::ofstream(dir / "bom.xml", std::ios::binary) << "\xef\xbb\xbf<r/>";
    std::ofstream(dir / "bad.txt", std::ios::binary) << "caf\xe9";
    const std::string at = dir.string() + "/";
    CompileResult ok = compile("DATA TEXT 1 \"" + at + "plain.txt\"\nDATA XML 2 \"" + at + "bom.xml\"\n"
                               "DATA Other 3 \"" + at + "plain.txt\"\n");
    CompileResult bad = compile("\nDATA text 1 \"" + at + "bad.txt\"\n");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(ok.status, 0) << ok.errors;
    Compiled c(ok);
    ASSERT_TRUE(c.ok);
    struct Case {
        LPCWSTR type;
        WORD id;
        std::u16string text;
    } cases[] = {
        {u"TEXT", 1, u"\ufeffa\u00e9\r\nb"},
        {u"xml", 2, u"\ufeff<r/>"}, // the UTF-8 mark is not kept as a second one
    };
    for (const Case& k : cases) {
        const auto* e = c.find(k.type, MAKEINTRESOURCEW(k.id));
        ASSERT_TRUE(e) << k.id;
        ASSERT_EQ(e->size, 2 * k.text.size()) << k.id;
        std::u16string got;
        for (DWORD i = 0; i < e->size; i += 2)
            got += char16_t(e->data[i] | (e->data[i + 1] << 8));
        EXPECT_EQ(got, k.text) << k.id;
    }
    // Other custom types keep their bytes.
    const auto* other = c.find(u"OTHER", MAKEINTRESOURCEW(3));
    ASSERT_TRUE(other);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(other->data), other->size), "a\xc3\xa9\r\nb");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.errors.find("in.qvrc:2: not UTF-8 text (byte 3)"), std::string::npos) << bad.errors;
}

TEST(ResourceCompiler, EveryResourceEndsWithTwoZeroBytesOutsideItsSize)
{
    CompileResult r = compile("STRING 1 \"x\"\nMENU 2\n POPUP \"p\"\n  ITEM 3 \"i\"\n END\nEND\n"
                              "ACCELERATORS 4\n \"A\" 3 VIRTKEY CONTROL\nEND\nTOOLBAR 5 16 15\n BUTTON 3\nEND\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    Compiled c(r);
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.set.Entries().size(), 4u);
    for (const auto& e : c.set.Entries()) {
        EXPECT_EQ(e.data[e.size], 0) << e.typeId;
        EXPECT_EQ(e.data[e.size + 1], 0) << e.typeId;
        EXPECT_EQ((e.data - c.bytes.data()) % 8, 0) << e.typeId;
    }
    EXPECT_EQ(c.bytes.size() % 16, 0u);
}

// The styles of a compiled dialog template's controls, in order.
std::vector<DWORD> controlStyles(const BYTE* p, DWORD size)
{
    auto u16 = [&](size_t at) { return at + 2 <= size ? DWORD(p[at] | p[at + 1] << 8) : 0; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // A name field: an ordinal (0xFFFF, then the number) or a string to its terminator.
    auto skipName = [&](size_t at) {
        if (u16(at) == 0xFFFF)
            return at + 4;
        while (at + 2 <= size && u16(at))
            at += 2;
        return at + 2;
    };
    const DWORD count = u16(16);
    size_t at = skipName(skipName(skipName(26))); // menu, class, caption; no font
    std::vector<DWORD> styles;
    for (DWORD i = 0; i < count && at < size; ++i) {
        at = (at + 3) & ~size_t(3);
        styles.push_back(u32(at + 8));
        at = skipName(skipName(at + 24)) + 2; // class, text, no creation data
    }
    return styles;
}

TEST(ResourceCompiler, ControlsAreVisibleChildrenUnlessTheirStyleSaysNotVisible)
{
    // Dialogs keep the style they are given; a control's adds to WS_CHILD | WS_VISIBLE.
    CompileResult r = compile("DIALOG 1 0 0 100 50 STYLE WS_POPUP | WS_CAPTION\n"
                              " CONTROL 10 STATIC \"a\" 0 0 10 10\n"
                              " CONTROL 11 EDIT \"\" 0 0 10 10 STYLE WS_TABSTOP | ES_AUTOHSCROLL\n"
                              " CONTROL 12 BUTTON \"c\" 0 0 10 10 STYLE WS_TABSTOP | NOT WS_VISIBLE\n"
                              " CONTROL 13 BUTTON \"d\" 0 0 10 10 STYLE NOT WS_VISIBLE | WS_VISIBLE | BS_AUTOCHECKBOX\n"
                              " CONTROL 14 COMBOBOX \"\" 0 0 10 10 STYLE NOT WS_VISIBLE | NOT WS_CHILD | 3\n"
                              "END\n"
                              "DIALOG 2 0 0 10 10 STYLE WS_POPUP | NOT WS_POPUP | WS_CHILD\nEND\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    Compiled c(r);
    ASSERT_TRUE(c.ok);
    const auto* one = c.find(RT_DIALOG, MAKEINTRESOURCEW(1));
    const auto* two = c.find(RT_DIALOG, MAKEINTRESOURCEW(2));
    ASSERT_TRUE(one && two);
    auto style = [](const qvwin::detail::ResourceEntry* e) {
        return DWORD(e->data[12] | e->data[13] << 8 | e->data[14] << 16 | DWORD(e->data[15]) << 24);
    };
    EXPECT_EQ(style(one), 0x80C00000u);
    EXPECT_EQ(style(two), 0x40000000u);
    const std::vector<DWORD> want{0x50000000u, 0x50010080u, 0x40010000u, 0x50000003u, 0x40000003u}; // always a child
    EXPECT_EQ(controlStyles(one->data, one->size), want);
}

} // namespace

