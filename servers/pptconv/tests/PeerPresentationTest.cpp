// Presentations exchanged with LibreOffice: a deck LibreOffice writes as .ppt reaches the host
// with its slides, texts, shapes, picture and notes; a deck we write opens in LibreOffice with
// our slides and texts, and python3-olefile finds its streams.
#include "servers/pptconv/filter/QVPPTExport.h"
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/tests/PresentationFile.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// Flat ODF, a whole deck in one XML file, so no zip step is needed. The tests check values set
// here. Page one carries a bar wipe and a footer through dp1, a title with a second run styled by
// T1, a three-level list, a filled box, a group of two shapes, one inline picture, a table and
// notes. Page two is hidden through dp2. Changing a text or style here means changing the
// expectations below.
constexpr const char* kDeck = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366ff"/></style:style>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties presentation:display-footer="true" presentation:transition-speed="slow" smil:type="barWipe" smil:subtype="leftToRight"/></style:style>
<style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-size="28pt" fo:color="#ff0000" fo:font-weight="bold" style:font-name="Liberation Serif"/></style:style>
</office:automatic-styles>
<office:body><office:presentation>
<presentation:footer-decl presentation:name="ftr1">Company footer</presentation:footer-decl>
<draw:page draw:name="one" draw:style-name="dp1" presentation:use-footer-name="ftr1">
<draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Alpha <text:span text:style-name="T1">title</text:span></text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="20cm" svg:height="8cm"><draw:text-box><text:list><text:list-item><text:p>First point</text:p><text:list><text:list-item><text:p>Second level</text:p><text:list><text:list-item><text:p>Third level</text:p></text:list-item></text:list></text:list-item></text:list></text:list-item></text:list></draw:text-box></draw:frame>
<draw:rect draw:style-name="gr1" svg:x="1cm" svg:y="14cm" svg:width="4cm" svg:height="2cm"><text:p>Boxed</text:p></draw:rect>
<draw:g><draw:rect draw:style-name="gr1" svg:x="8cm" svg:y="14cm" svg:width="2cm" svg:height="2cm"/><draw:ellipse draw:style-name="gr1" svg:x="11cm" svg:y="14cm" svg:width="2cm" svg:height="2cm"/></draw:g>
<draw:frame svg:x="16cm" svg:y="14cm" svg:width="3cm" svg:height="3cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEklEQVR4nGP4z8DAAMEMDAwMAB/wA/2xJTUKAAAAAElFTkSuQmCC</office:binary-data></draw:image></draw:frame>
<draw:frame svg:x="2cm" svg:y="17cm" svg:width="8cm" svg:height="2cm"><table:table><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell><text:p>Cell A</text:p></table:table-cell><table:table-cell><text:p>Cell B</text:p></table:table-cell></table:table-row></table:table></draw:frame>
<presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Remember the picture</text:p></draw:text-box></draw:frame></presentation:notes>
</draw:page>
<draw:page draw:name="two" draw:style-name="dp2">
<draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Beta hidden</text:p></draw:text-box></draw:frame>
</draw:page>
</office:presentation></office:body></office:document>
)XML";

// Returns what the command prints on standard output. The exit status is dropped, so callers judge
// by the text and add 2>&1 where error messages should show up in a failure report. A pipe that
// can't be opened gives an empty string, the same as a silent command.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    // Reads until fread returns 0, at end of output or on an error; a short last block is appended
    // with its real length n.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Widens byte by byte without decoding UTF-8, so the paths passed in must be plain ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Gives each test its own scratch directory and an initialised COM, plus helpers that run
// LibreOffice and our import and export on files in that directory.
class PeerPresentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        std::random_device rd;
        // Process id and random number together keep test runs going on at the same time out of
        // each other's directories.
        dir = std::filesystem::temp_directory_path() /
              ("pptconv_peer_show_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, so
        // cleanup can't break the teardown before CoUninitialize balances SetUp's CoInitialize.
        std::filesystem::remove_all(dir, ec);
        CoUninitialize();
    }
    // LibreOffice's conversion of a file in dir; the converted file's path, empty on failure.
    std::string Convert(const std::string& name, const std::string& to, std::string& log)
    {
        // The command changes into dir first, so name is relative and the output lands beside it.
        // A profile inside dir keeps the run apart from a user's own LibreOffice and is removed
        // with the directory. timeout ends a conversion that hangs for 180 seconds.
        log = Shell("cd " + dir.string() + " && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                    (dir / "profile").string() + " --headless --convert-to " + to + " " + name + " 2>&1");
        // The target extension replaces the old one: "deck.fodp" with "ppt" gives dir/deck.ppt.
        // That file's existence is the only sign of success, so a target left by an earlier call
        // would count too; the tests use a new target name for each conversion.
        auto out = dir / std::filesystem::path(name).replace_extension(to);
        return std::filesystem::exists(out) ? out.string() : std::string();
    }
    // Loads a .ppt into host through the importer. A failed ASSERT here leaves only this helper,
    // not the calling test, so the caller goes on with whatever host holds and needs its own
    // checks before indexing slides.
    void ImportFile(const std::string& path, TestPresentation& host)
    {
        IStorage* stg = nullptr;
        ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
        auto* imp = new CQVPPTImport();
        imp->put_Application(static_cast<IQVPPTImpExDocument*>(&host));
        EXPECT_EQ(imp->ParseStorage(stg), S_OK) << imp->LastDiagnostics().Describe();
        imp->Release();
        // The storage was opened for exclusive sharing, so it has to be let go before the same
        // file is opened again, as the round-trip test does.
        stg->Release();
    }
    // Writes host to path as a .ppt. The host and the file name must both be set before
    // ComposeFile does the writing.
    void ExportFile(TestPresentation& host, const std::string& path)
    {
        IQVPPTExport* exp = nullptr;
        ASSERT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
        exp->put_Application(static_cast<IQVPPTImpExDocument*>(&host));
        BSTR name = SysAllocString(Wide(path).c_str());
        exp->put_FileName(name);
        // By COM convention an input BSTR stays the caller's, so it is freed here once the call
        // has returned.
        SysFreeString(name);
        EXPECT_EQ(exp->ComposeFile(), S_OK);
        exp->Release();
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(PeerPresentation, LibreOfficeDeckReachesTheHost)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LibreOffice reads it.
    std::ofstream(dir / "deck.fodp") << kDeck;
    std::string log;
    std::string ppt = Convert("deck.fodp", "ppt", log);
    ASSERT_FALSE(ppt.empty()) << log;
    TestPresentation host;
    ImportFile(ppt, host);
    // ASSERT rather than EXPECT, because slides[0] and slides[1] are used from here on.
    ASSERT_EQ(host.slides.size(), 2u) << host.Dump();
    EXPECT_GE(host.masters.size(), 1u);
    std::string first = host.slides[0]->Dump(), second = host.slides[1]->Dump();
    // The nested list arrives as one text whose paragraphs are parted by "\r", whatever their
    // level. Each table cell's text is looked for by itself.
    for (const char* text : {"Alpha title", "First point\rSecond level\rThird level", "Boxed", "Cell A", "Cell B"})
        EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
    EXPECT_NE(second.find("Beta hidden"), std::string::npos) << second;
    // The hidden slide's flag word, the group with its two shapes, the picture in the pool.
    // The hidden slide: bit 0x4 of the transition's flag word.
    ASSERT_TRUE(host.slides[0]->transition && host.slides[1]->transition);
    // Page one sets no visibility, so its bit stays clear; page two's dp2 says hidden, so its bit
    // is set. Checking both shows that the flag follows the slide.
    EXPECT_EQ((*host.slides[0]->transition)[10] & 0x4, 0);
    EXPECT_EQ((*host.slides[1]->transition)[10] & 0x4, 0x4);
    EXPECT_NE(first.find("  group"), std::string::npos) << first;
    EXPECT_EQ(host.images->images.size(), 1u);
    ASSERT_TRUE(host.slides[0]->notes) << first;
    EXPECT_NE(host.slides[0]->notes->Dump().find("Remember the picture"), std::string::npos) << host.slides[0]->notes->Dump();
    // The wipe and its footer.
    EXPECT_NE((*host.slides[0]->transition)[9], 0) << first;
    // The footer's words are looked for in the host's log of calls, not in the slide's dump; one
    // matching line is enough.
    bool footer = false;
    for (const auto& line : host.log)
        footer = footer || line.find("Company footer") != std::string::npos;
    EXPECT_TRUE(footer) << host.Dump();
    // The title's second run: 28 pt, red as a plain RGB colour; the master's title placeholder.
    EXPECT_NE(first.find("6-12 m3801 f0 s28 cfe0000ff"), std::string::npos) << first;
    // The earlier EXPECT_GE lets the test run on without a master, so this stops it before
    // masters[0] is read.
    ASSERT_FALSE(host.masters.empty());
    EXPECT_NE(host.masters[0]->Dump().find("placeholder=0/1/0"), std::string::npos) << host.masters[0]->Dump();
}

TEST_F(PeerPresentation, OurDeckOpensInLibreOffice)
{
    if (!std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or poppler not installed";
    TestPresentation host;
    // The master comes first because each slide is added with the master's id.
    TestSlide* m = host.Add(1);
    m->layout = 1;
    const char16_t* titles[] = {u"Quarterly figures", u"Next steps", u"Questions"};
    for (const char16_t* title : titles) {
        TestSlide* s = host.Add(0, m->id);
        s->layout = 1;
        TestDrawing* d = AddShape(s->layer->root, 1, {36, 40, 684, 120});
        auto* t = new TestText;
        t->text = title;
        t->type = 4;
        // Texts are filed under the id of their shape, so the shape must be added before its text.
        // The second shape below gets no text.
        s->layer->texts[d->id] = t;
        AddShape(s->layer->root, 3, {100, 200, 300, 300});
    }
    std::string ppt = (dir / "ours.ppt").string();
    ExportFile(host, ppt);
    ASSERT_TRUE(std::filesystem::exists(ppt));

    // olefile is optional: without it only this check is left out, not the whole test. "ok" is
    // printed only if the import succeeded.
    if (std::filesystem::exists("/usr/bin/python3") &&
        Shell("/usr/bin/python3 -c 'import olefile' 2>&1 && echo ok").find("ok") != std::string::npos) {
        // listdir gives each stream as a list of path parts; they are joined with "/" and sorted,
        // so the result doesn't depend on the order in the file.
        std::string out = Shell("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                "print(sorted('/'.join(e) for e in o.listdir()))\" " + ppt + " 2>&1");
        // The brackets make this the complete list: a deck without pictures must have no
        // "Pictures" stream.
        EXPECT_NE(out.find("['Current User', 'PowerPoint Document']"), std::string::npos) << out;
    }

    std::string log;
    std::string pdf = Convert("ours.ppt", "pdf", log);
    ASSERT_FALSE(pdf.empty()) << log;
    std::string info = Shell("/usr/bin/pdfinfo " + pdf + " 2>&1");
    size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // "Pages:" is six characters long and stoi skips the blanks after it, so "Pages:   3" yields
    // 3, one page for each title.
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 3) << info;
    std::string text = Shell("/usr/bin/pdftotext -layout " + pdf + " - 2>&1");
    // Each search starts where the last title was found, so the titles must appear in slide order.
    // After a miss the position stays put and the remaining titles are still checked.
    size_t at = 0;
    for (const char* title : {"Quarterly figures", "Next steps", "Questions"}) {
        size_t found = text.find(title, at);
        EXPECT_NE(found, std::string::npos) << title << "\n" << text;
        if (found != std::string::npos)
            at = found;
    }
}

TEST_F(PeerPresentation, LibreOfficeDeckSurvivesOurImportAndExport)
{
    if (!std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or poppler not installed";
    std::ofstream(dir / "deck.fodp") << kDeck;
    std::string log;
    std::string ppt = Convert("deck.fodp", "ppt", log);
    ASSERT_FALSE(ppt.empty()) << log;
    TestPresentation host;
    ImportFile(ppt, host);
    std::string again = (dir / "again.ppt").string();
    ExportFile(host, again);
    TestPresentation back;
    ImportFile(again, back);
    // Equal counts are required before the loop uses one index for both presentations.
    ASSERT_EQ(back.slides.size(), host.slides.size());
    for (size_t i = 0; i < host.slides.size(); ++i)
        EXPECT_EQ(DumpLayer(*back.slides[i]->layer, 0), DumpLayer(*host.slides[i]->layer, 0)) << "slide " << i;

    // The picture went into the "Pictures" stream and came back as one picture.
    IStorage* stg = nullptr;
    ASSERT_EQ(StgOpenStorage(Wide(again).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    EXPECT_TRUE(HasStream(stg, u"Pictures"));
    stg->Release();
    EXPECT_EQ(back.images->images.size(), 1u);
    if (std::filesystem::exists("/usr/bin/python3") &&
        Shell("/usr/bin/python3 -c 'import olefile' 2>&1 && echo ok").find("ok") != std::string::npos) {
        std::string out = Shell("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                "print(sorted('/'.join(e) for e in o.listdir()))\" " + again + " 2>&1");
        // "Pictures" sorts between the other two, as "i" comes before "o".
        EXPECT_NE(out.find("['Current User', 'Pictures', 'PowerPoint Document']"), std::string::npos) << out;
    }

    // LibreOffice shows the same words for our file as for its own, but for the master's field
    // placeholders: the text interface hands out no field position, so the fields' "*" stays
    // text and the footer field no longer shows the footer's words.
    std::string pdf = Convert("again.ppt", "pdf", log);
    ASSERT_FALSE(pdf.empty()) << log;
    std::string ours = Shell("/usr/bin/pdftotext " + pdf + " - 2>&1");
    // deck.ppt is still in dir from the first conversion. Its PDF is deck.pdf, so it doesn't
    // collide with again.pdf.
    std::string original = Convert("deck.ppt", "pdf", log);
    ASSERT_FALSE(original.empty()) << log;
    std::string theirs = Shell("/usr/bin/pdftotext " + original + " - 2>&1");
    // A multiset ignores the order and line breaks of the extracted text but still counts repeats,
    // so a word lost or doubled on one side shows up. The placeholder and footer words are dropped
    // from both sides alike.
    auto words = [](const std::string& text) {
        std::multiset<std::string> out;
        std::istringstream in(text);
        for (std::string w; in >> w;)
            if (w != "*" && w != "Company" && w != "footer")
                out.insert(w);
        return out;
    };
    EXPECT_EQ(words(ours), words(theirs)) << ours << "\n----\n" << theirs;
    // Two empty texts would compare equal above, so some of the deck's words are also required by
    // name.
    for (const char* w : {"Alpha", "title", "First", "point", "Second", "level", "Third", "Boxed"})
        EXPECT_TRUE(words(ours).count(w)) << w << "\n" << ours;
}
