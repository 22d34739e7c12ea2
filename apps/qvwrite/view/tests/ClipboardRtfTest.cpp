// The clipboard's rich text is the copied range saved as the document's rich-text type: through
// the conversion filter of that format when one is installed (in its clipboard form, without
// page set-up), else through the program's own writer.
// The copy's data source writes it, the native file and HTML from its own copy, when asked.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/filters/FilterDriver.h"
#include "apps/qvwrite/filters/TokenExport.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/ClipboardDocument.h"
#include "apps/qvwrite/view/WOleDataSource.h"

#include "platform/com/StgApi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

class ClipboardRtf : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        // The process id keeps test programs running side by side apart; the removal that follows
        // clears what an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("qv_cliprtf_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "filters");
        WCHAR program[1024] = {};
        const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
        double_ = std::filesystem::path(qvwin::ToLinuxPath(std::u16string(program, n))).parent_path() /
                  "libw4w_filter_double.so";
        ASSERT_TRUE(std::filesystem::exists(double_)) << double_;
        w4w::SetFilterFolder(qvwin::FromLinuxPath((dir / "filters").string()));
        // Zero lets the filter succeed; tests set -1 to make it fail.
        setenv("QV_W4W_RESULTS", "0", 1);
        setenv("QV_W4W_LOG", (dir / "calls.log").c_str(), 1);
        doc = new CWDocument;
        doc->recordUndo = 0;
        doc->GetMainBody()->InsertText(0, u"Hello world", nullptr, FALSE);
    }
    void TearDown() override
    {
        // Null when SetUp stopped at the check for the library, before the document was made.
        if (doc)
            doc->OnCloseDocument();
        // The filter folder and the variables belong to the whole process and would otherwise
        // carry over into later tests.
        w4w::SetFilterFolder(u"");
        unsetenv("QV_W4W_RESULTS");
        unsetenv("QV_W4W_LOG");
        std::error_code ec;
        // With the error code passed in, a failed removal does not throw out of TearDown.
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }
    std::string Log() const
    {
        // A missing file reads as an empty string, so an empty log means that the filter was never
        // called.
        std::ifstream in(dir / "calls.log");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string CopiedRtf() const
    {
        // The marker tells an output that was never written from one that was emptied: a failed
        // conversion must give "".
        std::string rtf = "<untouched>";
        // Positions 0 to 5 cover "Hello" only, so "world" in the result would mean that more than
        // the range was saved.
        SaveRangeForClipboard(*doc->GetMainBody(), 0, 5, nullptr, &rtf);
        return rtf;
    }

    std::filesystem::path dir, double_;
    CWDocument* doc = nullptr;
};

} // namespace

TEST_F(ClipboardRtf, TheInstalledFilterWritesItWithoutPageSetUp)
{
    // A filter counts as installed once a library of this name is in the folder.
    std::filesystem::copy_file(double_, dir / "filters" / "W019T32W.so");
    // The double hands back the token file it was given: what the filter was asked to convert.
    const std::string tokens = CopiedRtf();
    EXPECT_NE(Log().find("w4wt"), std::string::npos) << Log();
    // The literal is split because D is a hex digit: written in one piece, the escape \x1D would
    // swallow the first letter of "DID".
    EXPECT_NE(tokens.find("\x1B\x1D" "DID"), std::string::npos);
    EXPECT_NE(tokens.find("Hello"), std::string::npos);
    EXPECT_EQ(tokens.find("world"), std::string::npos) << "only the copied range";
    for (const char* name : {"POR", "PGW", "RSM", "SPN"})
        EXPECT_EQ(tokens.find(std::string("\x1B\x1D") + name), std::string::npos) << name;
    // The flag is static, so left set it would also affect the next ordinary save through a
    // filter.
    EXPECT_FALSE(TW4WWriter::s_clipboard) << "the clipboard form ends with the copy";
}

TEST_F(ClipboardRtf, WithoutAFilterTheProgramWritesItAndAFailureGivesNone)
{
    const std::string rtf = CopiedRtf();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "begins with" test.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("Hello"), std::string::npos);
    EXPECT_EQ(rtf.find("world"), std::string::npos);
    EXPECT_TRUE(Log().empty());

    // A filter that fails leaves no rich text to offer.
    std::filesystem::copy_file(double_, dir / "filters" / "W019T32W.so");
    setenv("QV_W4W_RESULTS", "-1", 1);
    // An installed filter that fails is not replaced by the program's own writer, which is used
    // only when there is no filter.
    EXPECT_EQ(CopiedRtf(), "");
}

namespace {

// The format's bytes from the data object; nullopt when it refuses to give them.
std::optional<std::string> GlobalBytes(IDataObject& data, UINT format)
{
    FORMATETC fe{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // A refused request hands over no medium, so there is nothing to release on this path.
    if (data.GetData(&fe, &medium) != S_OK)
        return std::nullopt;
    std::string bytes;
    if (const auto* p = static_cast<const char*>(::GlobalLock(medium.hGlobal))) {
        // GlobalSize may report more than was asked for at allocation, so the bytes can have a
        // tail after the data; the tests look for a beginning and for words, not for a length.
        bytes.assign(p, ::GlobalSize(medium.hGlobal));
        ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    return bytes;
}

// The data source is reference counted, so the smart pointer gives up its reference instead of
// deleting the object.
struct SourceDeleter {
    void operator()(CWOleDataSource* source) const { source->InternalRelease(); }
};

} // namespace

TEST_F(ClipboardRtf, TheDataSourceRendersItsOwnCopyOnRequestOnceEach)
{
    CTextBody* body = doc->GetMainBody();
    body->SetSelection(0, 5);
    std::unique_ptr<CWOleDataSource, SourceDeleter> source(new CWOleDataSource(*body));
    source->DelayRichFormats();
    EXPECT_EQ(source->RenderCountForTesting(), 0) << "nothing is written at the copy";
    // The document copied from changes after the copy: the copy does not.
    body->DeleteRange(0, 5, FALSE);
    // The document now reads "Changed world". A source that went back to it on request would
    // deliver "Changed" in place of "Hello".
    body->InsertText(0, u"Changed", nullptr, FALSE);

    IDataObject* data = source->GetDataObject();
    // Registering a name again returns the number it already has, so these match the formats the
    // source offers.
    const UINT rtfFormat = ::RegisterClipboardFormatW(u"Rich Text Format");
    const UINT nativeFormat = ::RegisterClipboardFormatW(u"Orvanta Write 2004");
    const std::optional<std::string> rtf = GlobalBytes(*data, rtfFormat);
    ASSERT_TRUE(rtf);
    EXPECT_EQ(rtf->rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf->find("Hello"), std::string::npos);
    EXPECT_EQ(rtf->find("Changed"), std::string::npos);
    EXPECT_EQ(GlobalBytes(*data, rtfFormat), rtf);
    EXPECT_EQ(source->RenderCountForTesting(), 1) << "served from the first rendering";

    // The native file as global memory loads back; into a storage it is the same file.
    const std::optional<std::string> native = GlobalBytes(*data, nativeFormat);
    ASSERT_TRUE(native);
    // Loading the bytes back checks that they form a complete document, not merely that some were
    // delivered.
    ClipboardDocumentPtr back = LoadNativeData(*native);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetMainBody()->GetTextRange(0, 5), u"Hello");
    ILockBytes* lockBytes = nullptr;
    IStorage* storage = nullptr;
    // With no memory passed in, the lock bytes allocate their own block and, because of TRUE, free
    // it with the last release.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
              S_OK);
    FORMATETC fe{CLIPFORMAT(nativeFormat), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    // For GetDataHere the caller supplies the storage and keeps it, so the test releases it itself
    // further down.
    medium.pstg = storage;
    EXPECT_EQ(data->GetDataHere(&fe, &medium), S_OK);
    STATSTG stat{};
    ASSERT_EQ(lockBytes->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_GT(stat.cbSize.QuadPart, 512u) << "the document's streams were written into it";
    // One rendering for the rich text and one for the native file: the storage was filled from the
    // native data already rendered for global memory.
    EXPECT_EQ(source->RenderCountForTesting(), 2);
    storage->Release();
    lockBytes->Release();
    data->Release();
}

TEST_F(ClipboardRtf, RichTextThatCannotBeWrittenIsRefusedNotEmpty)
{
    std::filesystem::copy_file(double_, dir / "filters" / "W019T32W.so");
    setenv("QV_W4W_RESULTS", "-1", 1);
    CTextBody* body = doc->GetMainBody();
    body->SetSelection(0, 5);
    std::unique_ptr<CWOleDataSource, SourceDeleter> source(new CWOleDataSource(*body));
    // The rich text is still promised here, as nothing is converted yet; the filter's failure
    // shows only when the data is requested.
    source->DelayRichFormats();
    IDataObject* data = source->GetDataObject();
    // Tests for the absence of a value: an empty string would count as delivered and fail here.
    EXPECT_FALSE(GlobalBytes(*data, ::RegisterClipboardFormatW(u"Rich Text Format")));
    // The native file is written all the same, as native.
    const std::optional<std::string> native = GlobalBytes(*data, ::RegisterClipboardFormatW(u"Orvanta Write 2004"));
    ASSERT_TRUE(native);
    EXPECT_TRUE(LoadNativeData(*native));
    data->Release();
}
