// Capitals and small capitals: the text keeps the case it was typed in, the format shows it in
// capitals, and a save writes the property back. The text was stored in capitals, so a file
// opened and saved lost its lower-case letters.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxExporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

struct Typed {
    const char* name;
    int at;            // position in "Mixed case words"
    const char* text;  // typed there
    bool overwrite;    // typed over the letters instead of inserted
};

// After the full-size capital, inside the reduced letters, at the word's end, and over letters.
constexpr Typed kTyped[] = {
    {"lower case after a capital", 1, "ab", false},
    {"a capital among lower case", 3, "Q", false},
    {"both cases after the last letter", 5, "zY", false},
    {"a capital over a lower-case letter", 2, "K", true},
    {"lower case over a capital", 0, "n", true},
};

} // namespace

// Letters typed into small capitals take the format of their own case: lower case the reduced
// size (drawn as small capitals), capitals the run's size. They took their neighbour's: lower
// case after a capital showed as full capitals and a capital among lower case at the reduced
// size, and a save wrote what it showed.
TEST_F(Import, LettersTypedIntoSmallCapitalsTakeTheFormatOfTheirCase)
{
    const std::string body = std::string("<w:p><w:r><w:rPr><w:smallCaps/><w:sz w:val=\"24\"/></w:rPr>"
                                         "<w:t xml:space=\"preserve\">") +
                             kWords + "</w:t></w:r></w:p>";
    const INT full = docx::HalfPointsToMm10(kHalfPoints);
    const INT small = docx::HalfPointsToMm10(GFontStyle::SmallCapsHalfPoints(kHalfPoints));
    auto expectCases = [&](CWDocument* doc, const std::string& words) {
        CTextBody* b = doc->GetMainBody();
        ASSERT_EQ(b->GetText().substr(0, words.size()), U16(words));
        for (size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "letter " << i << " '" << words[i] << "'");
            const GFontStyle& f = b->GetFontStyleAt(int(i));
            EXPECT_EQ(f.GetEffect(GFontStyle::SmallCaps), 1);
            EXPECT_EQ(f.GetEffect(GFontStyle::SmallCapsLower), Lower(words[i]) ? 1 : 0);
            EXPECT_EQ(f.m_nSize, Lower(words[i]) ? small : full);
        }
    };
    for (const Typed& t : kTyped) {
        SCOPED_TRACE(t.name);
        Doc doc = OpenParts(PackageParts{body, {}, {}});
        ASSERT_TRUE(doc);
        CTextBody* b = doc->GetMainBody();
        std::string words = kWords;
        if (t.overwrite) {
            for (int k = 0; t.text[k]; ++k)
                b->OverwriteChar(t.at + k, char16_t(t.text[k]));
            words.replace(size_t(t.at), std::strlen(t.text), t.text);
        } else {
            b->SetCaret(t.at);
            b->InsertText(t.at, U16(t.text), nullptr, TRUE);
            words.insert(size_t(t.at), t.text);
        }
        expectCases(doc.get(), words);

        // The file keeps one size for all of the word, and reads back as it was typed.
        const std::filesystem::path saved = dir / "typed.docx";
        DocxExporter exporter(doc.get(), saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = ReadPart(saved, u"/word/document.xml");
        const std::regex size("<w:sz w:val=\"([0-9]+)\"/>");
        for (std::sregex_iterator i(xml.begin(), xml.end(), size), end; i != end; ++i)
            EXPECT_EQ((*i)[1], "24") << xml;
        Doc again = Open(saved);
        ASSERT_TRUE(again);
        expectCases(again.get(), words);
    }
}

// A size given to small capitals is the size of the capitals: the lower-case letters stand
// reduced from it (they took it whole and showed as large as the capitals).
TEST_F(Import, ASizeGivenToSmallCapitalsReducesTheLowerCaseLettersFromIt)
{
    Doc doc = OpenParts(PackageParts{std::string("<w:p><w:r><w:rPr><w:smallCaps/><w:sz w:val=\"24\"/></w:rPr>"
                                                 "<w:t xml:space=\"preserve\">") +
                                         kWords + "</w:t></w:r></w:p>",
                                     {},
                                     {}});
    ASSERT_TRUE(doc);
    CTextBody* b = doc->GetMainBody();
    const int n = int(std::strlen(kWords));
    const INT full = docx::HalfPointsToMm10(32);
    const INT small = docx::HalfPointsToMm10(GFontStyle::SmallCapsHalfPoints(32));
    for (const bool throughFormat : {false, true}) {
        SCOPED_TRACE(throughFormat ? "ApplyFontStyle" : "SetFontSize");
        if (throughFormat) {
            GFontStyle size;
            size.SetSize(full);
            b->ApplyFontStyle(0, n, size);
        } else {
            b->SetFontSize(0, n, full);
        }
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(b->GetFontStyleAt(i).m_nSize, Lower(kWords[i]) ? small : full);
        }
        // The other way first: the next pass sets the size again from another.
        b->SetFontSize(0, n, docx::HalfPointsToMm10(20));
    }
}
