// The HTML export's settings record and the design file: defaults, copies, comparison, the
// stored bytes (line-end translation, name order), damaged files and failed saves.
#include "apps/qvshow/ui/HtmlExportSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using HtmlExportUI::CDesignStore;

// A record that frees itself.
struct Settings : HtmlExportSettings {
    Settings() : HtmlExportSettings{} {}
    ~Settings() { FreeSettings(*this); }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
};

void SetText(BSTR& field, const char16_t* text)
{
    SysFreeString(field);
    field = SysAllocString(text);
}

void Defaults(Settings& s)
{
    const COLORREF colours[5] = {0xFFFFFF, 0, 0x6699FF, 0x0033CC, 0x006699};
    DefaultSettings(s, u"C:\\Program\\HTMLTemplate\\enu\\", colours);
}

std::vector<BYTE> Signature() { return std::vector<BYTE>(CDesignStore::kSignature, CDesignStore::kSignature + 26); }

TEST(HtmlSettings, DefaultsAndCopies)
{
    Settings s;
    Defaults(s);
    EXPECT_EQ(s.Flags, 0x80u);
    EXPECT_EQ(std::u16string(s.TemplateFolder), u"C:\\Program\\HTMLTemplate\\enu\\Board\\");
    EXPECT_EQ(std::u16string(s.FileExtension), u"html");
    EXPECT_EQ(s.ImageFormat, 1u);
    EXPECT_EQ(s.ImageWidth, 800u);
    EXPECT_EQ(s.ImageHeight, 600u);
    EXPECT_EQ(s.AdvanceSeconds, 5u);
    EXPECT_EQ(s.Colors[2], 0x6699FFu);
    Settings copy;
    CopySettings(copy, s);
    EXPECT_NE(copy.TemplateFolder, s.TemplateFolder) << "the copy owns its strings";
    EXPECT_TRUE(SettingsEqual(copy, s));
}

TEST(HtmlSettings, EqualityTable)
{
    const struct {
        const char* change;
        std::function<void(Settings&)> apply;
        bool equal;
    } cases[] = {
        {"output path", [](Settings& s) { SetText(s.OutputPath, u"/x/out.html"); }, true},
        {"template root", [](Settings& s) { SetText(s.TemplateRoot, u"/elsewhere/"); }, true},
        {"document", [](Settings& s) { SetText(s.DocumentPath, u"/talk.pptx"); }, true},
        {"template folder case", [](Settings& s) { SetText(s.TemplateFolder, u"c:\\PROGRAM\\htmltemplate\\ENU\\board\\"); }, true},
        {"picture folder case", [](Settings& s) { SetText(s.ImageFolder, u"PICS"); }, true},
        {"extension case", [](Settings& s) { SetText(s.FileExtension, u"HTML"); }, false},
        {"title text", [](Settings& s) { SetText(s.TitleText, u"x"); }, false},
        {"empty against text", [](Settings& s) { SetText(s.TitleLines[3], u"line"); }, false},
        {"flags", [](Settings& s) { s.Flags |= 1; }, false},
        {"colour", [](Settings& s) { s.Colors[4] = 1; }, false},
        {"variant", [](Settings& s) { s.TypeVariant = 2; }, false},
    };
    for (const auto& c : cases) {
        Settings a, b;
        Defaults(a);
        Defaults(b);
        SetText(a.ImageFolder, u"pics");
        SetText(b.ImageFolder, u"pics");
        c.apply(b);
        EXPECT_EQ(SettingsEqual(a, b), c.equal) << c.change;
    }
}

TEST(DesignStore, StoredBytesAndOrder)
{
    CDesignStore store;
    EXPECT_EQ(store.Serialize(), Signature()) << "an empty store is its signature";
    ASSERT_TRUE(store.Parse(Signature()));
    EXPECT_EQ(store.GetCount(), 0);

    Settings s;
    Defaults(s);
    SetText(s.TitleLines[1], u"Second line");
    SetText(s.OutputPath, u"/out/index.html");
    s.Flags = 0x2A5;
    store.Add(u"Blues", s); // five characters: a length of 10, a line feed
    s.ImageWidth = 1024;
    store.Add(u"a", s);
    EXPECT_EQ(store.GetName(0), u"Blues");
    EXPECT_EQ(store.GetName(1), u"a");
    const std::vector<BYTE> bytes = store.Serialize();
    ASSERT_GT(bytes.size(), 31u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 26, bytes.begin() + 31), (std::vector<BYTE>{0x0D, 0x0A, 0, 0, 0}))
        << "written in name order, the length's line feed stored as CR LF";

    CDesignStore back;
    bool damaged = true;
    ASSERT_TRUE(back.Parse(bytes, &damaged));
    EXPECT_FALSE(damaged);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetName(0), u"Blues");
    EXPECT_EQ(back.GetName(1), u"a");
    const HtmlExportSettings* a = back.Find(u"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ImageWidth, 1024u);
    EXPECT_EQ(a->Flags, 0x2A5u);
    EXPECT_EQ(std::u16string(a->TitleLines[1]), u"Second line");
    EXPECT_EQ(std::u16string(a->OutputPath), u"/out/index.html");
    EXPECT_EQ(a->TemplateRoot, nullptr) << "the root is not stored";
    EXPECT_TRUE(SettingsEqual(*a, s));
    EXPECT_EQ(back.Find(u"missing"), nullptr);

    // Adding an existing name replaces its settings in place; removing drops it.
    s.ImageHeight = 1;
    back.Add(u"Blues", s);
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetName(0), u"Blues");
    EXPECT_EQ(back.Find(u"Blues")->ImageHeight, 1u);
    back.Remove(u"Blues");
    back.Remove(u"Blues");
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetName(0), u"a");
}

TEST(DesignStore, NamesAreWrittenInOrderAndListedAsAdded)
{
    Settings s;
    Defaults(s);
    CDesignStore store;
    store.Add(u"b", s);
    store.Add(u"a", s);
    EXPECT_EQ(store.GetName(0), u"b");
    CDesignStore back;
    ASSERT_TRUE(back.Parse(store.Serialize()));
    EXPECT_EQ(back.GetName(0), u"a");
    EXPECT_EQ(back.GetName(1), u"b");
}

TEST(DesignStore, DamagedFilesKeepTheDesignsBeforeTheDamage)
{
    Settings s;
    Defaults(s);
    CDesignStore store;
    store.Add(u"first", s);
    store.Add(u"second", s);
    const std::vector<BYTE> whole = store.Serialize();
    // Cut inside the second design: the first stays.
    CDesignStore cut;
    bool damaged = false;
    ASSERT_TRUE(cut.Parse(std::span<const BYTE>(whole).first(whole.size() - 7), &damaged));
    EXPECT_TRUE(damaged);
    ASSERT_EQ(cut.GetCount(), 1);
    EXPECT_EQ(cut.GetName(0), u"first");
    // A name length far past the end is refused before anything is read.
    std::vector<BYTE> huge = Signature();
    for (BYTE b : {0xF0, 0xFF, 0xFF, 0x7F})
        huge.push_back(b);
    ASSERT_TRUE(cut.Parse(huge, &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(cut.GetCount(), 0);
    // Not the signature: an empty store and a failed load.
    std::vector<BYTE> other = whole;
    other[3] = 'x';
    EXPECT_FALSE(cut.Parse(other));
    EXPECT_EQ(cut.GetCount(), 0);
    EXPECT_FALSE(cut.Parse(std::span<const BYTE>(whole).first(25)));
}

TEST(DesignStore, SavesReplaceTheFileOnlyWhenComplete)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvshow-design-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::u16string path = (dir / "qvdesign.dat").u16string();
    Settings s;
    Defaults(s);
    CDesignStore store;
    store.Add(u"kept", s);
    ASSERT_TRUE(store.Save(path));
    const auto before = std::filesystem::file_size(dir / "qvdesign.dat");
    store.Add(u"lost", s);
    CDesignStore::FailNextWriteForTesting();
    EXPECT_FALSE(store.Save(path));
    EXPECT_EQ(std::filesystem::file_size(dir / "qvdesign.dat"), before) << "the previous file is untouched";
    EXPECT_FALSE(std::filesystem::exists(dir / "qvdesign.dat.new"));
    CDesignStore back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_FALSE(back.Load((dir / "missing.dat").u16string()));
    EXPECT_FALSE(store.Save((dir / "no" / "such" / "qvdesign.dat").u16string()));
    std::filesystem::remove_all(dir);
}

} // namespace
