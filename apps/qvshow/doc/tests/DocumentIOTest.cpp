/*
 * Checks how CPDoc opens and saves real files, in a temporary folder made for each case. A message
 * box hook stands in for the user: it records each text in g_messages and answers IDOK, so a case
 * can tell which messages came up and how often. SetUp empties that list, and cases that need an
 * exact count or the message of one step clear it again just before that step. The save cases also
 * compare the bytes on disk, because a save that fails or is cancelled has to leave the old file
 * as it was.
 */
#include "apps/qvshow/doc/PDoc.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/mfc/Exceptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

std::vector<std::u16string> g_messages;

// A null text is recorded as an empty string, since constructing a string from a null pointer is
// undefined.
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

// Widens each byte to one code unit, which fits only ASCII names and paths.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class DocumentFiles : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        g_messages.clear();
        qvmfc::SetMessageBoxHook(RecordMessage);
        // The name of the running test sets its folder apart from those of the other cases in this
        // fixture.
        dir = std::filesystem::temp_directory_path() /
              ("qvshowdoc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        // Rights come back before the removal because a case may have taken them away, as the
        // read-only one does. The folder goes first, since listing its entries needs rights on the
        // folder itself.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        for (auto& entry : std::filesystem::directory_iterator(dir))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
        // m_config is filled only by WithoutTheFilter, so other cases leave the environment alone.
        // A variable that was absent before is unset again, because an empty value is not the same
        // as none.
        if (!m_config.empty()) {
            m_oldConfig ? ::setenv("QV_CONFIG_DIR", m_oldConfig->c_str(), 1) : ::unsetenv("QV_CONFIG_DIR");
            std::filesystem::remove_all(m_config);
        }
        ShowTest::TearDown();
    }
    std::filesystem::path File(const std::string& name, const std::string& bytes)
    {
        std::filesystem::path p = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a caller opens it.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Other tests register the presentation filter in the registry they share; these cases need
    // a registry without it, so they get one of their own (the folder is not counted as a file).
    void WithoutTheFilter()
    {
        const std::filesystem::path config = dir.parent_path() / (dir.filename().string() + "-config");
        // A folder left by an earlier run would bring its old registry along.
        std::filesystem::remove_all(config);
        // Copied into a string before setenv replaces the value, as the pointer from getenv may
        // not survive that call.
        if (const char* old = std::getenv("QV_CONFIG_DIR"))
            m_oldConfig = old;
        ::setenv("QV_CONFIG_DIR", config.c_str(), 1);
        m_config = config;
    }
    static std::string Read(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir;
    std::filesystem::path m_config;
    std::optional<std::string> m_oldConfig;
};

} // namespace

TEST_F(DocumentFiles, FormatTypesByExtension)
{
    struct Case {
        const char16_t* path;
        int type;
    };
    // Upper and lower case count alike, and only the last part of the path matters: in
    // "dir.ppt/file" the dot belongs to the folder, so the type is 0.
    for (Case c : {Case{u"a/talk.ppt", 1}, Case{u"show.PPS", 2}, Case{u"talk.PPTX", 3}, Case{u"x.ppsx", 4},
                   Case{u"t.potx", 5}, Case{u"m.pptm", 6}, Case{u"notes.txt", 0}, Case{u"noext", 0},
                   Case{u"dir.ppt/file", 0}})
        EXPECT_EQ(CPDoc::GetFormatType(c.path), c.type) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
}

TEST_F(DocumentFiles, AnEmptyPptOpensAsNew)
{
    std::filesystem::path p = File("new.ppt", "");
    Doc doc(new CPDoc);
    ASSERT_TRUE(doc->OnOpenDocument(U16(p.string()).c_str()));
    // The empty file gives the same content as a new document: one master and one slide.
    EXPECT_EQ(doc->Masters()->GetCount(), 1);
    EXPECT_EQ(doc->Slides()->GetCount(), 1);
    EXPECT_FALSE(doc->IsModified());
    // Opening writes nothing into the file: it stays empty until the user saves.
    EXPECT_EQ(Read(p), "");
}

TEST_F(DocumentFiles, FailedOpensNameTheFile)
{
    struct Case {
        std::string name, bytes;
        bool damaged; // said to be damaged (a compound file's signature, tables that do not read)
    };
    const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The content decides the wording, not the extension: "broken.ppt" lacks the signature and is
    // not called damaged, while "cut tables.ppt" has it, followed by 600 bytes of 0xFF where
    // readable tables should be.
    for (const Case& c : {Case{"notes.txt", "just text", false}, Case{"broken.ppt", "not a compound file", false},
                          Case{"cut tables.ppt", signature + std::string(600, '\xFF'), true}}) {
        g_messages.clear();
        std::filesystem::path p = File(c.name, c.bytes);
        Doc doc(new CPDoc);
        EXPECT_FALSE(doc->OnOpenDocument(U16(p.string()).c_str())) << c.name;
        ASSERT_FALSE(g_messages.empty()) << c.name;
        EXPECT_NE(g_messages.back().find(U16(c.name)), std::u16string::npos) << c.name;
        EXPECT_EQ(g_messages.back().find(u"is damaged") != std::u16string::npos, c.damaged) << c.name;
    }
    // A package without its reader in the build.
    g_messages.clear();
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(U16(File("talk.PPTX", "PK").string()).c_str()));
    EXPECT_EQ(g_messages.size(), 1u);
}

TEST_F(DocumentFiles, ACompoundFileWithoutTheFilterFailsTheOpen)
{
    WithoutTheFilter();
    // A compound file of no streams.
    std::filesystem::path p = File("made.ppt", "");
    IStorage* stg = nullptr;
    // STGM_CREATE replaces the empty file that File() made to get a path. The storage is opened
    // for exclusive use, so it has to be committed and released before the document can open the
    // same file.
    ASSERT_EQ(StgCreateDocfile(U16(p.string()).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg),
              S_OK);
    stg->Commit(0);
    stg->Release();
    g_messages.clear();
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(U16(p.string()).c_str()));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find(u"made.ppt"), std::u16string::npos);
}

TEST_F(DocumentFiles, ASaveThatCannotWriteLeavesTheFileAlone)
{
    WithoutTheFilter();
    std::filesystem::path p = File("keep.ppt", "precious bytes");
    Doc doc = NewDoc();
    EXPECT_FALSE(doc->OnSaveDocument(U16(p.string()).c_str()));
    EXPECT_EQ(Read(p), "precious bytes");
    // Counts what is in the folder to show that the failed save left nothing beside the original.
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u); // no temporary left behind
}

TEST_F(DocumentFiles, SummaryCounts)
{
    Doc doc = NewDoc();
    doc->NewSlideCommand();
    CPSlide* first = doc->Slides()->GetFirst().get();
    CPSlideObject* box = first->NewObject(202, nullptr);
    ASSERT_TRUE(box && box->GetText());
    // The carriage return parts the paragraphs: "one two" and "three" make two paragraphs and
    // three words.
    box->GetText()->StoreText(u"one two\rthree");
    first->GetOrCreateNotesSlide(0, false);
    // Bit 0x0004 is what the summary counts as hidden. It is set on the second slide only, hence
    // one hidden slide out of two.
    doc->Slides()->GetLast()->Animation().flags = 0x0004;
    CPDoc::SummaryCounts c = doc->CountSummary();
    EXPECT_EQ(c.slides, 2u);
    EXPECT_EQ(c.notes, 1u);
    EXPECT_EQ(c.paragraphs, 2u);
    EXPECT_EQ(c.words, 3u);
    EXPECT_EQ(c.hidden, 1u);
}

TEST_F(DocumentFiles, SavingAReadOnlyFileAsksForAnotherName)
{
    std::filesystem::path p = File("locked.ppt", "old");
    std::filesystem::permissions(p, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                        std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    Doc doc = NewDoc();
    // DoFileSave works on the document's own path, so the path is set first; FALSE keeps it out of
    // the list of recent files.
    doc->SetPathName(U16(p.string()).c_str(), FALSE);
    g_messages.clear();
    // The name prompt is cancelled headless: nothing is saved.
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_FALSE(g_messages.empty());
    // Either form of the message passes, the numbered one or the plain text.
    EXPECT_TRUE(g_messages[0] == u"#19162" || g_messages[0] == u"This file is read-only.");
    EXPECT_EQ(Read(p), "old");
}

// The document remembers that it has asked. A second autosave while it is still modified stays
// silent, and one that finds it unmodified forgets the answer, so the next change asks again: the
// message count goes 1, 1, 2.
TEST_F(DocumentFiles, AutosaveOfAnUnnamedDocumentAsksOnce)
{
    Doc doc = NewDoc();
    doc->SetModifiedFlag(TRUE);
    g_messages.clear();
    // The recording hook answers IDOK, which is not Yes: nothing is saved.
    EXPECT_EQ(doc->OnAutoSave(), 1);
    EXPECT_EQ(g_messages.size(), 1u);
    doc->OnAutoSave();
    EXPECT_EQ(g_messages.size(), 1u); // not asked again
    doc->SetModifiedFlag(FALSE);
    doc->OnAutoSave(); // found unmodified: the guard is cleared
    doc->SetModifiedFlag(TRUE);
    doc->OnAutoSave();
    EXPECT_EQ(g_messages.size(), 2u);
}
