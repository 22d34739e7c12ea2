#include "platform/gdi/PdfJoin.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qv::gdi::JoinCairoPdfs;
using qv::gdi::JoinedPage;

std::string run(const std::string& cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0)
        out.append(buf.data(), n);
    return out;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                              data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PDF as cairo writes it, one page a name, each page showing its name and a filled square.
std::vector<unsigned char> cairoPdf(const std::vector<std::string>& pages)
{
    std::vector<unsigned char> bytes;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(append, &bytes, 300, 200);
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, "Joined (pages)");
    for (const std::string& name : pages) {
        cairo_t* cr = cairo_create(s);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 14);
        cairo_move_to(cr, 20, 40);
        cairo_show_text(cr, name.c_str());
        cairo_rectangle(cr, 20, 60, 30, 30);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_show_page(s);
    }
    cairo_surface_destroy(s);
    return bytes;
}

// A PDF of the given objects (bodies of objects 1, 2, ...) with a correct cross-reference table.
std::vector<unsigned char> builtPdf(const std::vector<std::string>& bodies, const std::string& trailer)
{
    std::string pdf = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t o : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
        pdf += entry;
    }
    pdf += "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return {pdf.begin(), pdf.end()};
}

bool join(const std::vector<std::vector<unsigned char>>& parts, const std::vector<JoinedPage>& order, std::string& out,
          std::string& why)
{
    std::vector<std::span<const unsigned char>> spans(parts.begin(), parts.end());
    return JoinCairoPdfs(spans, order, [&](const char* data, size_t n) {
        out.append(data, n);
        return true;
    }, why);
}

bool havePoppler() { return std::filesystem::exists("/usr/bin/pdftotext") && std::filesystem::exists("/usr/bin/pdfinfo"); }

TEST(PdfJoin, PagesOfCairosPartsComeInTheOrderGiven)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    const std::vector<std::vector<unsigned char>> parts = {cairoPdf({"first", "fourth"}), cairoPdf({"second", "fifth"}),
                                                           cairoPdf({"third"})};
    std::string joined, why;
    ASSERT_TRUE(join(parts, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, joined, why)) << why;
    const auto path = std::filesystem::temp_directory_path() /
                      ("qv_pdfjoin_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".pdf");
    std::ofstream(path, std::ios::binary) << joined;
    const std::string info = run("/usr/bin/pdfinfo '" + path.string() + "' 2>&1");
    EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Joined (pages)"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    EXPECT_EQ(run("/usr/bin/pdftotext -layout '" + path.string() + "' - | tr -s ' \\n\\f' ' '"),
              "first second third fourth fifth ");
    if (std::filesystem::exists("/usr/bin/qpdf")) {
        const std::string check = run("/usr/bin/qpdf --check '" + path.string() + "' 2>&1");
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    }
    std::filesystem::remove(path);
}

TEST(PdfJoin, RefusesWhatItCannotJoinWhole)
{
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 10 10 ] /Contents 4 0 R >>";
    const std::string content = "<< /Length 3 >>\nstream\n0 g\nendstream";
    const std::string tree = "<< /Type /Pages\n /Kids [ 3 0 R ]\n /Count 1\n>>";
    const std::string trailer = "<< /Size 5 /Root 1 0 R >>";
    const auto good = builtPdf({"<< /Type /Catalog /Pages 2 0 R >>", tree, page, content}, trailer);
    std::string out, why;
    ASSERT_TRUE(join({good, good}, {{1, 0}, {0, 0}}, out, why)) << why;
    struct Case {
        const char* what;
        std::vector<unsigned char> part;
        std::vector<JoinedPage> order;
    };
    const std::vector<JoinedPage> both = {{0, 0}, {1, 0}};
    std::vector<unsigned char> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<unsigned char> shifted = good;
    shifted.insert(shifted.begin() + 9, {'%', '\n'}); // every object two bytes past its table entry
    const std::vector<Case> cases = {
        {"not a PDF", {'h', 'e', 'l', 'l', 'o'}, both},
        {"cut short", cut, both},
        {"objects not where the table says", shifted, both},
        {"a catalogue with an outline",
         builtPdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 2 0 R >>", tree, page, content}, trailer), both},
        {"a tree of trees",
         builtPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
                   "<< /Type /Pages /Kids [ 4 0 R ] /Count 1 /Parent 2 0 R >>", page},
                  trailer),
         both},
        {"a count that is not the pages'",
         builtPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ 3 0 R ] /Count 2 >>", page, content},
                  trailer),
         both},
        {"a reference to a missing object",
         builtPdf({"<< /Type /Catalog /Pages 2 0 R >>", tree,
                   "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>", content},
                  trailer),
         both},
        {"a page listed twice", good, {{0, 0}, {0, 0}}},
        {"a page left out", good, {{1, 0}}},
        {"a page past the part's", good, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        out.clear();
        why.clear();
        EXPECT_FALSE(join({good, c.part}, c.order, out, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A file that fails to take the bytes fails the join.
    std::vector<std::span<const unsigned char>> spans = {good, good};
    EXPECT_FALSE(JoinCairoPdfs(spans, both, [](const char*, size_t) { return false; }, why));
}

} // namespace
