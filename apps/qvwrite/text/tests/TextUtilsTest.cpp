/*
 * Checks the text helpers one by one: line ends, link recognition, wildcards, comma lists, font
 * coverage, running object names, file deletion and a clipboard query. The string tests need only
 * their literals, while the others depend on the machine's fonts, temporary directory, running
 * object table or clipboard. Those that register, create or publish something take it away again
 * before they end.
 */
#include "apps/qvwrite/text/TextUtils.h"
#include "platform/com/ComImpl.h"
#include "platform/com/Moniker.h"
#include "platform/com/OleIdl.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(TextUtils, LineEnds)
{
    // Converted in place, so the text must be a writable array. The pair \r\n shrinks to one \r
    // and the trailing \x1A is dropped, taking nine characters to the returned seven.
    char16_t text[] = u"a\r\nb\nc\rd\x1A";
    EXPECT_EQ(NormalizeLineEndsW(text), 7);
    EXPECT_EQ(std::u16string(text), u"a\rb\rc\rd");
    // Two newlines in a row stay two line ends; only \r\n is merged.
    char narrow[] = "x\n\n";
    EXPECT_EQ(NormalizeLineEnds(narrow), 3);
    EXPECT_STREQ(narrow, "x\r\r");
}

TEST(TextUtils, Hyperlinks)
{
    struct Case {
        const char16_t* in;
        int ok;
        const char16_t* address;
    };
    // A www host gets a scheme and lower case, an address with @ needs a dot in its host, and a
    // drive path counts as a link once its slashes are turned.
    const Case cases[] = {
        {u"www.Example.org", 1, u"http://www.example.org"},
        {u"www3.example.org", 1, u"http://www3.example.org"},
        {u"me@host.org", 1, u"mailto:me@host.org"},
        {u"https://a.b/c", 1, u"https://a.b/c"},
        {u"C:\\dir\\file", 1, u"c:/dir/file"},
        {u"plain words", 0, u""},
        {u"me@host", 0, u""},
    };
    for (const Case& c : cases) {
        // A new output string for each case, so a refused text is seen to leave it empty.
        std::u16string in = c.in, out;
        EXPECT_EQ(MakeHyperlinkAddress(260, out, in), c.ok);
        EXPECT_EQ(out, c.address);
    }
    EXPECT_TRUE(IsHyperlinkText(u"WWW.x.org"));
    EXPECT_TRUE(IsHyperlinkText(u"ftp://files"));
    EXPECT_FALSE(IsHyperlinkText(u"hello"));
    EXPECT_TRUE(WildcardMatch(u"a*b*c", u"aXXbYc"));
    EXPECT_FALSE(WildcardMatch(u"a[0-9]", u"ax"));
    EXPECT_FALSE(WildcardMatch(u"a[0-9", u"a1")) << "an unclosed set matches nothing";
}

TEST(TextUtils, CommaList)
{
    std::vector<std::u16string> items;
    // Two commas in a row give an empty item, so item positions keep their meaning.
    SplitCommaList(u"a,,b", items);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"a", u"", u"b"}));
}

TEST(TextUtils, FontCoverage)
{
    // Requires this font on the machine that runs the test.
    EXPECT_TRUE(IsFontInstalled(u"DejaVu Sans"));
    EXPECT_FALSE(IsFontInstalled(u"dejavu sans")) << "exact name";
    EXPECT_FALSE(IsFontInstalled(u"No Such Face"));
    EXPECT_TRUE(FontCoversText(u"DejaVu Sans", u"Abc \u0436"));
    // One character the font lacks, here an ideograph, is enough to fail the whole text.
    EXPECT_FALSE(FontCoversText(u"DejaVu Sans", u"A\u65E5"));
    // A caller that needs the font to be present has to ask IsFontInstalled as well.
    EXPECT_TRUE(FontCoversText(u"No Such Face", u"\u65E5")) << "not installed counts as covering";
    EXPECT_FALSE(FontHasNoCodePages(u"DejaVu Sans"));
}

namespace {

// The least object that can be registered as running; it has no behaviour beyond reference
// counting.
class RunningThing final : public qvcom::ComImpl<IUnknown> {};

} // namespace

TEST(TextUtils, RunningObjectNames)
{
    EXPECT_FALSE(IsNameInRunningObjectTable(nullptr));
    EXPECT_FALSE(IsNameInRunningObjectTable(u""));
    const char16_t* name = u"C:\\qvwrite\\Clipboard 7";
    EXPECT_FALSE(IsNameInRunningObjectTable(name)); // neither running nor a file: cannot be parsed

    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateFileMoniker(name, &moniker), S_OK);
    auto* thing = new RunningThing;
    DWORD cookie = 0;
    // With flags 0 the table does not keep the object alive, so the test's own reference has to
    // last until after Revoke. The cookie is the only handle for revoking.
    ASSERT_EQ(table->Register(0, thing, moniker, &cookie), S_OK);
    EXPECT_TRUE(IsNameInRunningObjectTable(name));
    // Another name of the same form must not match while the first one is registered.
    EXPECT_FALSE(IsNameInRunningObjectTable(u"C:\\qvwrite\\Clipboard 8"));
    EXPECT_EQ(table->Revoke(cookie), S_OK);
    EXPECT_FALSE(IsNameInRunningObjectTable(name));
    moniker->Release();
    thing->Release();
    table->Release();
}

TEST(TextUtils, DeleteMatchingFilesTakesOnlyMatchingFiles)
{
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qvwmatch-" + std::to_string(::getpid()));
    // A directory whose name fits the pattern, there to show that only files are deleted.
    fs::create_directories(dir / "sub.tmp");
    // Each stream is a temporary that closes at once, so the files are complete before the
    // deletion. The name c.tmpx shows that the pattern must cover the whole name.
    for (const char* name : {"a.tmp", "b.tmp", "keep.txt", "c.tmpx"})
        std::ofstream(dir / name) << "x";
    DeleteMatchingFiles(u"*.tmp", dir.u16string());
    EXPECT_FALSE(fs::exists(dir / "a.tmp"));
    EXPECT_FALSE(fs::exists(dir / "b.tmp"));
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
    EXPECT_TRUE(fs::exists(dir / "c.tmpx"));
    EXPECT_TRUE(fs::is_directory(dir / "sub.tmp"));
    // A path past the limit deletes nothing.
    DeleteMatchingFiles(std::u16string(300, u'k') + u"*", dir.u16string());
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
    fs::remove_all(dir);
}

TEST(TextUtils, DrawingShapesOnTheClipboardOnlyAsAStream)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // Starts from an empty clipboard, so that content left by another program cannot decide the
    // first check.
    OleSetClipboard(nullptr);
    EXPECT_FALSE(IsDrawingShapeOnClipboard());
    const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(u"Office Drawing Shape Format"));

    // Not deleted here: once published, the source belongs to the clipboard, as its memory block
    // belongs to the source.
    auto* global = new COleDataSource;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
    global->CacheGlobalData(format, memory);
    global->SetClipboard();
    EXPECT_FALSE(IsDrawingShapeOnClipboard());

    auto* stream = new COleDataSource;
    // Offers the same format as a stream only. No bytes are ever supplied, so the answer has to
    // come from the offered medium.
    FORMATETC asStream{format, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    stream->DelayRenderFileData(format, &asStream);
    stream->SetClipboard();
    EXPECT_TRUE(IsDrawingShapeOnClipboard());

    // Releases the published source while OLE is still initialized.
    OleSetClipboard(nullptr);
    OleUninitialize();
}
