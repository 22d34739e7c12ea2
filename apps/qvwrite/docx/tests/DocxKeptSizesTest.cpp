// A save keeps the sizes a file gave where the document did not change them: a run's
// complex-script size (a size of its own, or none) and a table row's height in twips. A save
// wrote the run's one size as both, and row heights moved by the rounding to 0.1 mm.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxExporter.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

std::string ReadPart(const std::filesystem::path& file, const std::u16string& name)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
    if (!part || !part->stream())
        return {};
    auto bytes = part->stream()->content();
    return std::string(bytes.begin(), bytes.end());
}

struct RunSize {
    const char* text;
    const char* sz;   // "" when the run has none
    const char* szCs; // "" when the run has none
    // Right to left: the run is complex-script text throughout and goes out at that size for
    // both (a save writes no right-to-left runs, and its spaces would take the other).
    bool rtl = false;
};

// Latin and Hebrew runs with sizes for both kinds of script, one of them, or the same.
constexpr RunSize kRuns[] = {
    {"Latin larger complex", "20", "28"},
    {"Latin only", "24", ""},
    {"complex only", "", "30"},
    {"the same twice", "22", "22"},
    {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "20", "32", true}, // Hebrew
};

struct RowHeight {
    const char* twips;
    const char* rule; // "" for none (at least)
};

// Heights that do not survive the way through 0.1 mm (333 twips came back as 334).
constexpr RowHeight kRows[] = {{"333", ""}, {"378", "exact"}, {"3465", "atLeast"}, {"80", "exact"}, {"602", ""}};

std::string Body()
{
    std::string p = "<w:p>";
    for (const RunSize& r : kRuns) {
        const bool rtl = r.rtl;
        p += "<w:r><w:rPr>";
        if (*r.sz)
            p += std::string("<w:sz w:val=\"") + r.sz + "\"/>";
        if (*r.szCs)
            p += std::string("<w:szCs w:val=\"") + r.szCs + "\"/>";
        if (rtl)
            p += "<w:rtl/>";
        p += std::string("</w:rPr><w:t xml:space=\"preserve\">") + r.text + " </w:t></w:r>";
    }
    p += "</w:p><w:tbl><w:tblPr><w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
         "</w:tblGrid>";
    for (const RowHeight& r : kRows)
        p += std::string("<w:tr><w:trPr><w:trHeight w:val=\"") + r.twips + "\"" +
             (*r.rule ? std::string(" w:hRule=\"") + r.rule + "\"" : std::string()) +
             "/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>row</w:t></w:r>"
             "</w:p></w:tc></w:tr>";
    return p + "</w:tbl><w:p/>";
}

// The sz and szCs of the run holding text ("" for none, "?" when no run holds it).
std::pair<std::string, std::string> SizesOfRun(const std::string& xml, const std::string& text)
{
    const size_t at = xml.find(text);
    if (at == std::string::npos)
        return {"?", "?"};
    const size_t start = std::max(xml.rfind("<w:r>", at) == std::string::npos ? 0 : xml.rfind("<w:r>", at),
                                  xml.rfind("<w:r ", at) == std::string::npos ? 0 : xml.rfind("<w:r ", at));
    const std::string run = xml.substr(start, at - start);
    auto value = [&](const std::string& name) {
        std::smatch m;
        return std::regex_search(run, m, std::regex("<w:" + name + " w:val=\"([0-9]+)\"")) ? m[1].str() : std::string();
    };
    return {value("sz"), value("szCs")};
}

// The sizes the run holding text shows: its own, else the default paragraph style's, else the
// document defaults', else Word's 10 points.
std::pair<std::string, std::string> EffectiveSizes(const std::filesystem::path& file, const std::string& text)
{
    const std::pair<std::string, std::string> own = SizesOfRun(ReadPart(file, u"/word/document.xml"), text);
    std::string sz = own.first, szCs = own.second;
    if (sz == "?")
        return {sz, szCs};
    const std::string styles = ReadPart(file, u"/word/styles.xml");
    auto fill = [&](const std::string& scope) {
        auto value = [&](const std::string& name) {
            std::smatch m;
            return std::regex_search(scope, m, std::regex("<w:" + name + " w:val=\"([0-9]+)\"")) ? m[1].str()
                                                                                                 : std::string();
        };
        if (sz.empty())
            sz = value("sz");
        if (szCs.empty())
            szCs = value("szCs");
    };
    std::smatch m;
    if (std::regex_search(styles, m, std::regex("<w:style w:type=\"paragraph\"[^>]*w:default=\"1\"[^>]*>(.*?)</w:style>")))
        fill(m[1].str());
    if (std::regex_search(styles, m, std::regex("<w:rPrDefault>(.*?)</w:rPrDefault>")))
        fill(m[1].str());
    if (sz.empty())
        sz = "20";
    if (szCs.empty())
        szCs = "20";
    return {sz, szCs};
}

std::vector<std::string> RowHeights(const std::string& xml)
{
    std::vector<std::string> out;
    const std::regex height("<w:trHeight w:val=\"([0-9]+)\"");
    for (std::sregex_iterator i(xml.begin(), xml.end(), height), end; i != end; ++i)
        out.push_back((*i)[1]);
    return out;
}

// What the file shows: each run's sizes (those the original gave, but changed's changedTo for
// both, and a right-to-left run's complex-script size for both unless it is the original) and
// the rows' heights.
void ExpectKept(const std::filesystem::path& file, const RunSize* changed = nullptr, const char* changedTo = nullptr,
                bool original = false)
{
    for (const RunSize& r : kRuns) {
        SCOPED_TRACE(r.text);
        const auto [sz, szCs] = EffectiveSizes(file, r.text);
        if (&r == changed) {
            EXPECT_EQ(sz, changedTo);
            EXPECT_EQ(szCs, changedTo);
        } else if (r.rtl && !original) {
            EXPECT_EQ(sz, r.szCs);
            EXPECT_EQ(szCs, r.szCs);
        } else {
            EXPECT_EQ(sz, *r.sz ? r.sz : "20");
            EXPECT_EQ(szCs, *r.szCs ? r.szCs : "20");
        }
    }
    std::vector<std::string> heights;
    for (const RowHeight& r : kRows)
        heights.push_back(r.twips);
    EXPECT_EQ(RowHeights(ReadPart(file, u"/word/document.xml")), heights);
}

bool Convert(const std::filesystem::path& dir, const std::string& file, const std::string& to)
{
    return std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                        "-env:UserInstallation=file://" + (dir / "profile").string() + " --convert-to " + to +
                        " --outdir out '" + file + "' >/dev/null 2>&1")
                           .c_str()) == 0;
}

} // namespace

TEST_F(Import, ASaveKeepsTheFilesComplexScriptSizesAndRowHeights)
{
    const std::filesystem::path original = WritePackage(dir / "sizes.docx", PackageParts{Body(), {}, {}});
    ExpectKept(original, nullptr, nullptr, true);
    Doc doc = Open(original);
    ASSERT_TRUE(doc);
    const std::filesystem::path saved = dir / "saved.docx";
    {
        DocxExporter exporter(doc.get(), saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    ExpectKept(saved);
    // Again from our own save.
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    const std::filesystem::path twice = dir / "twice.docx";
    {
        DocxExporter exporter(again.get(), twice.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    ExpectKept(twice);

    // A size the user gives is the size of both kinds of script.
    CTextBody* body = doc->GetMainBody();
    const std::u16string text = body->GetText();
    const std::u16string first = U16(kRuns[0].text);
    const int at = int(text.find(first));
    ASSERT_GE(at, 0);
    body->SetFontSize(at, at + int(first.size()), docx::HalfPointsToMm10(36));
    const std::filesystem::path resized = dir / "resized.docx";
    {
        DocxExporter exporter(doc.get(), resized.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    ExpectKept(resized, &kRuns[0], "36");

    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice): the peer checks are skipped";
    // LibreOffice reads our save as we wrote it: what it writes of it shows the same sizes and
    // heights.
    ASSERT_TRUE(Convert(dir, "saved.docx", "docx:\"MS Word 2007 XML\""));
    ExpectKept(dir / "out" / "saved.docx");

    // A file LibreOffice writes keeps its sizes and heights through our open and save.
    ASSERT_TRUE(Convert(dir, "sizes.docx", "docx:\"MS Word 2007 XML\""));
    const std::filesystem::path peer = dir / "out" / "sizes.docx";
    Doc fromPeer = Open(peer);
    ASSERT_TRUE(fromPeer);
    const std::filesystem::path peerSaved = dir / "peer-saved.docx";
    DocxExporter exporter(fromPeer.get(), peerSaved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(RowHeights(ReadPart(peerSaved, u"/word/document.xml")), RowHeights(ReadPart(peer, u"/word/document.xml")));
    for (const RunSize& r : kRuns) {
        SCOPED_TRACE(r.text);
        const auto ours = EffectiveSizes(peerSaved, r.text);
        const auto theirs = EffectiveSizes(peer, r.text);
        EXPECT_EQ(ours.second, theirs.second);
        EXPECT_EQ(ours.first, r.rtl ? theirs.second : theirs.first);
    }
}
