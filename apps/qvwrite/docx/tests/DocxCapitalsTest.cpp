// Capitals and small capitals: the text keeps the case it was typed in, the format shows it in
// capitals, and a save writes the property back. The text was stored in capitals, so a file
// opened and saved lost its lower-case letters.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxExporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

using namespace docxtest;

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    pclose(p);
    return out;
}

std::string ReadPart(const std::filesystem::path& file, const std::u16string& name)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
    if (!part || !part->stream())
        return {};
    auto bytes = part->stream()->content();
    return std::string(bytes.begin(), bytes.end());
}

enum class Shown { Plain, All, Small };

struct Case {
    const char* name;
    const char* rPr;
    Shown shown;
};

constexpr Case kCases[] = {
    {"small capitals", "<w:smallCaps/>", Shown::Small},
    {"capitals", "<w:caps/>", Shown::All},
    {"capitals win over small capitals", "<w:caps/><w:smallCaps/>", Shown::All},
    {"small capitals turned off", "<w:smallCaps w:val=\"0\"/>", Shown::Plain},
    {"capitals turned off", "<w:caps w:val=\"false\"/>", Shown::Plain},
};

constexpr char kWords[] = "Mixed case words";
constexpr std::int32_t kHalfPoints = 24;

std::string Paragraphs()
{
    std::string body;
    for (const Case& c : kCases)
        body += std::string("<w:p><w:r><w:rPr>") + c.rPr + "<w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">" +
                kWords + "</w:t></w:r></w:p>";
    return body;
}

bool Lower(char c) { return c >= 'a' && c <= 'z'; }

// Each paragraph holds the words as typed, each letter with its case's format.
void ExpectFormats(CWDocument* doc)
{
    CTextBody* body = doc->GetMainBody();
    const std::u16string text = body->GetText();
    const std::u16string words = U16(kWords);
    const INT full = docx::HalfPointsToMm10(kHalfPoints);
    const INT small = docx::HalfPointsToMm10(GFontStyle::SmallCapsHalfPoints(kHalfPoints));
    for (size_t k = 0; k < std::size(kCases); ++k) {
        SCOPED_TRACE(kCases[k].name);
        const size_t at = k * (words.size() + 1);
        ASSERT_EQ(text.substr(at, words.size() + 1), words + u"\r");
        for (size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(i);
            const GFontStyle& f = body->GetFontStyleAt(int(at + i));
            const Shown shown = kCases[k].shown;
            EXPECT_EQ(f.GetEffect(GFontStyle::AllCaps), shown == Shown::All ? 1 : 0);
            EXPECT_EQ(f.GetEffect(GFontStyle::SmallCaps), shown == Shown::Small ? 1 : 0);
            const bool reduced = shown == Shown::Small && Lower(kWords[i]);
            EXPECT_EQ(f.GetEffect(GFontStyle::SmallCapsLower), reduced ? 1 : 0);
            EXPECT_EQ(f.m_nSize, reduced ? small : full);
        }
    }
}

} // namespace

TEST_F(Import, CapitalsKeepTheTextAsTypedThroughASave)
{
    Doc doc = OpenParts(PackageParts{Paragraphs(), {}, {}});
    ASSERT_TRUE(doc);
    ExpectFormats(doc.get());

    // The print shows the capitals.
    if (std::filesystem::exists("/usr/bin/pdftotext")) {
        const std::filesystem::path pdf = dir / "capitals.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string printed = Shell("/usr/bin/pdftotext -layout '" + pdf.string() + "' -");
        EXPECT_NE(printed.find("MIXED CASE WORDS"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Mixed case words"), std::string::npos) << printed;
    }

    const std::filesystem::path saved = dir / "capitals.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    // The file says small capitals and capitals, at the size the text was given.
    const std::string xml = ReadPart(saved, u"/word/document.xml");
    EXPECT_NE(xml.find("<w:smallCaps/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:caps/>"), std::string::npos);
    EXPECT_EQ(xml.find("w:val=\"19\""), std::string::npos) << "a reduced size was written";
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    ExpectFormats(again.get());

    // LibreOffice reads the same words and shows them as small capitals and capitals, all at
    // twelve points.
    if (!std::filesystem::exists("/usr/bin/soffice")) {
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice): the peer check is skipped";
    }
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                           "-env:UserInstallation=file://" + (dir / "profile").string() +
                           " --convert-to fodt --outdir . capitals.docx >/dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream in(dir / "capitals.fodt");
    const std::string fodt((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(fodt.empty());
    size_t paragraphs = 0;
    for (size_t at = 0; (at = fodt.find(kWords, at)) != std::string::npos; at += sizeof kWords)
        ++paragraphs;
    EXPECT_EQ(paragraphs, std::size(kCases));
    EXPECT_NE(fodt.find("fo:font-variant=\"small-caps\""), std::string::npos);
    EXPECT_NE(fodt.find("fo:text-transform=\"uppercase\""), std::string::npos);
    const std::regex size("fo:font-size=\"([0-9.]+)pt\"");
    bool reduced = false;
    for (std::sregex_iterator i(fodt.begin(), fodt.end(), size), end; i != end; ++i)
        reduced = reduced || (*i)[1] == "9.5";
    EXPECT_FALSE(reduced) << "LibreOffice reads a reduced size";
}
