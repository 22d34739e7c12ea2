// The document's open and save of foreign formats through the conversion filters, against the
// stand-in filter library installed in a filter folder of the test's own.
#include "apps/qvwrite/document/FilterRoutes.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/filters/FilterDriver.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> g_shown;

int RecordShown(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return IDNO;
}

// "#id", with a place for the name in the messages that take one.
BOOL NamedIdStrings(HINSTANCE, UINT id, std::u16string& out)
{
    const std::string digits = "#" + std::to_string(id) + (id == 14606 || id == 15108 ? " %s" : "");
    out = std::u16string(digits.begin(), digits.end());
    return TRUE;
}

std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FilterRoute : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        qvmfc::SetStringLoader(NamedIdStrings);
        dir = std::filesystem::temp_directory_path() /
              ("qv_w4wroute_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "filters");
        std::filesystem::create_directories(dir / "docs");
        WCHAR program[1024] = {};
        const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
        stand = std::filesystem::path(qvwin::ToLinuxPath(std::u16string(program, n))).parent_path() /
                "libw4w_filter_double.so";
        ASSERT_TRUE(std::filesystem::exists(stand)) << stand;
        for (const char* name : {"auto32w", "W033F32W", "W033T32W", "W049F32W", "W049T32W"})
            Install(name);
        w4w::SetFilterFolder(qvwin::FromLinuxPath((dir / "filters").string()));
        setenv("QV_W4W_AUTOREC", "33,0", 1);
        setenv("QV_W4W_RESULTS", "0", 1);
        setenv("QV_W4W_LOG", (dir / "calls.log").c_str(), 1);
        qvmfc::SetMessageBoxHook(RecordShown);
        g_shown.clear();
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        w4w::SetFilterFolder(u"");
        for (const char* name : {"QV_W4W_AUTOREC", "QV_W4W_RESULTS", "QV_W4W_LOG"})
            unsetenv(name);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }
    void Install(const std::string& name)
    {
        std::filesystem::copy_file(stand, dir / "filters" / (name + ".so"), std::filesystem::copy_options::overwrite_existing);
    }
    void Uninstall(const std::string& name) { std::filesystem::remove(dir / "filters" / (name + ".so")); }
    std::u16string Path(const char* name) const { return qvwin::FromLinuxPath((dir / "docs" / name).string()); }
    static Doc New()
    {
        Doc doc(new CWDocument);
        doc->OnNewDocument();
        return doc;
    }
    static std::u16string Text(CWDocument& doc)
    {
        CTextBody* body = doc.GetMainBody();
        // Without the end marks the body keeps after its text.
        std::u16string all = body->GetTextRange(0, body->GetTextLength());
        while (!all.empty() && (all.back() == u'\r' || all.back() == u'\f' || all.back() < u' '))
            all.pop_back();
        return all;
    }
    // The files of the documents' folder, by name.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir / "docs"))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool Shown(const std::u16string& part) const
    {
        for (const std::u16string& s : g_shown)
            if (s.find(part) != std::u16string::npos)
                return true;
        return false;
    }
    std::filesystem::path dir, stand;
};

TEST_F(FilterRoute, TypesFromExtensions)
{
    struct Case {
        const char16_t* path;
        INT type;
    } cases[] = {
        {u"a.DocX ", 350}, {u"a.docm", 350}, {u"letter.sam", 33}, {u"old.WRI", 43}, {u"x.doc", 49},
        {u"page.shtml", 108}, {u"a.LEX", 205},  {u"a.asc", 206},     {u"a.xyz", 213},  {u"noext", 213},
        {u"dir.qzw\\file", 213}, {u"a.qzw", 200}, {u"a.xtx", 202},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wroute::TypeFromExtension(c.path), c.type) << qvwin::ToUtf8(c.path);
    for (INT type : {33, 43, 44, 48, 49, 111, 210, 211, 212, 349, 508})
        EXPECT_TRUE(wroute::IsFilterType(type)) << type;
    for (INT type : {1, 2, 19, 69, 108, 1080, 200, 201, 202, 203, 204, 205, 206, 213, 350, 20000, 20003, 20004})
        EXPECT_FALSE(wroute::IsFilterType(type)) << type;
}

TEST_F(FilterRoute, AForeignFileSavesAndOpensThroughTheFilters)
{
    Doc doc = New();
    doc->GetMainBody()->InsertText(0, u"Dear Sir\rYours", nullptr, FALSE);
    doc->typeCode = 33;
    const std::u16string target = Path("letter.sam");
    std::ofstream(dir / "docs" / "letter.sam") << "previous";
    ASSERT_TRUE(doc->OnSaveDocument(target.c_str()));
    EXPECT_TRUE(g_shown.empty());
    EXPECT_NE(Slurp(dir / "docs" / "letter.sam"), "previous");
    // Only the target is left: the temporary file was renamed over it.
    EXPECT_EQ(Files(), std::vector<std::string>{"letter.sam"});
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->typeKnown, 1);

    Doc back(new CWDocument);
    ASSERT_TRUE(back->OnOpenDocument(target.c_str()));
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(back->typeCode, 33);
    EXPECT_EQ(Text(*back), u"Dear Sir\rYours");
    EXPECT_FALSE(back->IsModified());
    EXPECT_EQ(std::u16string(back->GetPathName().GetString()), target);
    EXPECT_NE(back->m_lpRootStg, nullptr);

    // Word files: the missing Word filter is said once, then the conversion filters read it.
    std::filesystem::copy_file(dir / "docs" / "letter.sam", dir / "docs" / "letter.doc");
    setenv("QV_W4W_AUTOREC", "49,0", 1);
    Doc word(new CWDocument);
    ASSERT_TRUE(word->OnOpenDocument(Path("letter.doc").c_str()));
    EXPECT_EQ(g_shown, std::vector<std::u16string>{u"#14973"});
    EXPECT_EQ(word->typeCode, 49);
    EXPECT_EQ(Text(*word), u"Dear Sir\rYours");
}

TEST_F(FilterRoute, AMissingOrFailingFilterLosesNothing)
{
    struct Case {
        const char* uninstall;
        const char* results;
        const char16_t* shown;
    } cases[] = {
        {"W033T32W", "0", u"W033T32W.DLL"},
        {"", "9", u"#14612"},
        {"", "1,1", u"#14614"},
    };
    for (const Case& c : cases) {
        Install("W033T32W");
        if (*c.uninstall)
            Uninstall(c.uninstall);
        setenv("QV_W4W_RESULTS", c.results, 1);
        std::ofstream(dir / "docs" / "letter.sam", std::ios::trunc) << "previous";
        g_shown.clear();
        Doc doc = New();
        doc->GetMainBody()->InsertText(0, u"keep me", nullptr, FALSE);
        doc->SetModifiedFlag(TRUE);
        doc->typeCode = 33;
        EXPECT_FALSE(doc->OnSaveDocument(Path("letter.sam").c_str())) << c.results;
        EXPECT_TRUE(Shown(c.shown)) << c.results;
        EXPECT_EQ(Slurp(dir / "docs" / "letter.sam"), "previous") << c.results;
        EXPECT_EQ(Files(), std::vector<std::string>{"letter.sam"}) << c.results;
        EXPECT_EQ(Text(*doc), u"keep me") << c.results;
        EXPECT_TRUE(doc->IsModified()) << c.results;
        EXPECT_TRUE(doc->GetPathName().IsEmpty()) << c.results;
    }

    // Opening without the import filter: its name is said, the open fails, the file stays.
    Uninstall("W033F32W");
    setenv("QV_W4W_RESULTS", "0", 1);
    g_shown.clear();
    Doc doc(new CWDocument);
    EXPECT_FALSE(doc->OnOpenDocument(Path("letter.sam").c_str()));
    EXPECT_TRUE(Shown(u"#14606 W033F32W.DLL"));
    EXPECT_EQ(Slurp(dir / "docs" / "letter.sam"), "previous");
}

// A save as a type whose export filter is not installed (Word 97-2003 among them, which the
// save list offers) is refused before anything is written, with one message that says the type
// cannot be saved, which filter is missing and that the document was not saved; the message
// named only a library. Installed, the same filter writes the file.
TEST_F(FilterRoute, ASaveWithoutItsFilterSaysSoAndWritesNothing)
{
    struct Case {
        INT type;
        const char* library;
        const char* file;
    } cases[] = {
        {349, "W049T32W", "letter.doc"},
        {49, "W049T32W", "letter.doc"},
        {210, "W005T32W", "old.doc"},
        {33, "W033T32W", "letter.sam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Uninstall(c.library);
        std::filesystem::remove(dir / "calls.log");
        std::ofstream(dir / "docs" / c.file, std::ios::trunc) << "previous";
        g_shown.clear();
        Doc doc = New();
        doc->GetMainBody()->InsertText(0, u"keep me", nullptr, FALSE);
        doc->SetModifiedFlag(TRUE);
        doc->typeCode = c.type;
        const std::u16string target = Path(c.file);
        EXPECT_FALSE(doc->OnSaveDocument(target.c_str()));
        ASSERT_EQ(g_shown.size(), 1u);
        const std::string said = qvwin::ToUtf8(g_shown[0]);
        EXPECT_NE(said.find("cannot be saved"), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(c.library) + ".DLL"), std::string::npos) << said;
        EXPECT_NE(said.find("not saved"), std::string::npos) << said;
        EXPECT_EQ(Slurp(dir / "docs" / c.file), "previous");
        EXPECT_EQ(Files(), std::vector<std::string>{c.file});
        EXPECT_FALSE(std::filesystem::exists(dir / "calls.log")) << "a filter ran";
        EXPECT_EQ(Text(*doc), u"keep me");
        EXPECT_TRUE(doc->IsModified());

        Install(c.library);
        g_shown.clear();
        EXPECT_TRUE(doc->OnSaveDocument(target.c_str()));
        EXPECT_TRUE(g_shown.empty());
        EXPECT_NE(Slurp(dir / "docs" / c.file), "previous");
        std::filesystem::remove(dir / "docs" / c.file);
    }
}

TEST_F(FilterRoute, UnknownAndNativeFiles)
{
    // Neither the recognition nor the extension knows it.
    std::ofstream(dir / "docs" / "notes.xyz") << "what is this";
    setenv("QV_W4W_AUTOREC", "-1,0", 1);
    Doc unknown(new CWDocument);
    EXPECT_FALSE(unknown->OnOpenDocument(Path("notes.xyz").c_str()));
    EXPECT_EQ(g_shown, std::vector<std::u16string>{u"#15108 notes.xyz"});

    // A native file named .doc carries the document's class: the recognition is not asked.
    Doc doc = New();
    doc->GetMainBody()->InsertText(0, u"native", nullptr, FALSE);
    ASSERT_TRUE(doc->OnSaveDocument(Path("native.doc").c_str()));
    std::filesystem::remove(dir / "calls.log");
    g_shown.clear();
    Doc back(new CWDocument);
    ASSERT_TRUE(back->OnOpenDocument(Path("native.doc").c_str()));
    EXPECT_TRUE(g_shown.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "calls.log"));
    EXPECT_EQ(Text(*back), u"native");
    EXPECT_EQ(back->typeCode, CWDocument::NativeType);
}

} // namespace
