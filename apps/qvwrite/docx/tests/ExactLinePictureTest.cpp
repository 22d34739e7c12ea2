// A picture in a line of exact height, printed by `qvwrite /p`: the part of it that the print
// shows, read from the page's clip rectangles and the picture's placement (the PDF in
// /usr/bin/qpdf's uncompressed form), not from its pixels.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

const std::string kProgram = std::string(QV_BIN_DIR) + "/qvwrite";

bool Have(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Of a picture drawn on the page: its height and the height of the band the clips in force leave
// of it, in points.
struct Shown {
    double height = 0;
    double visible = 0;
};

// The pictures of uncompressed page content: each `Do` after a `cm` of the picture's size, with
// the rectangles `re W n` (and `W*`) in force there intersected. The pictures are upright and the
// clips are given in one space, as the print writes them.
std::vector<Shown> PicturesOf(const std::string& content)
{
    struct Band {
        double top = -1e9, bottom = 1e9;
    };
    std::vector<Band> stack(1);
    std::vector<double> numbers;
    std::vector<Shown> out;
    double lastTop = 0, lastBottom = 0, pictureHeight = 0;
    bool pendingRect = false;
    std::istringstream in(content);
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end && *end == 0 && !word.empty()) {
            numbers.push_back(v);
            continue;
        }
        if (word == "q") {
            stack.push_back(stack.back());
        } else if (word == "Q") {
            if (stack.size() > 1)
                stack.pop_back();
        } else if (word == "re" && numbers.size() >= 4) {
            const double y = numbers[numbers.size() - 3], h = numbers.back();
            lastTop = std::min(y, y + h);
            lastBottom = std::max(y, y + h);
            pendingRect = true;
        } else if ((word == "W" || word == "W*") && pendingRect) {
            stack.back().top = std::max(stack.back().top, lastTop);
            stack.back().bottom = std::min(stack.back().bottom, lastBottom);
        } else if (word == "cm" && numbers.size() >= 6) {
            const double d = numbers[numbers.size() - 3], f = numbers.back();
            pictureHeight = std::fabs(d);
            lastTop = std::min(f, f + d);
            lastBottom = std::max(f, f + d);
        } else if (word == "Do" && pictureHeight > 0) {
            const double top = std::max(stack.back().top, lastTop), bottom = std::min(stack.back().bottom, lastBottom);
            out.push_back({pictureHeight, std::max(0.0, bottom - top)});
            pictureHeight = 0;
        }
        if (word != "W" && word != "W*" && word != "n")
            pendingRect = pendingRect && word == "re";
        numbers.clear();
    }
    return out;
}

class ExactLinePicture : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!Have("/usr/bin/python3 -c 'import docx'") || !std::filesystem::exists("/usr/bin/qpdf") ||
            !std::filesystem::exists(kProgram))
            GTEST_SKIP() << "python3-docx, /usr/bin/qpdf or qvwrite is missing";
    }

    // A paragraph of three lines above, then one holding a picture an inch square whose
    // paragraph spacing is `rule` (python-docx's WD_LINE_SPACING) at 12 points; printed, and its
    // pictures read back.
    std::vector<Shown> PrintWithRule(const std::string& name, const std::string& rule)
    {
        std::ofstream(dir / "make.py")
            << "import sys, struct, zlib, docx\n"
               "from docx.shared import Pt, Inches\n"
               "from docx.enum.text import WD_LINE_SPACING\n"
               "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
               "raw = b''.join(b'\\x00' + b'\\xff\\x00\\x00' * 8 for _ in range(8))\n"
               "open(sys.argv[2], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 8, 8, 8, 2, 0, 0, 0))"
               " + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))\n"
               "d = docx.Document()\n"
               "for i in range(3):\n"
               "    d.add_paragraph('A line above the picture')\n"
               "p = d.add_paragraph('Before ')\n"
               "p.paragraph_format.line_spacing_rule = WD_LINE_SPACING."
            << rule
            << "\n"
               "p.paragraph_format.line_spacing = Pt(12)\n"
               "p.add_run().add_picture(sys.argv[2], width=Inches(1), height=Inches(1))\n"
               "p.add_run(' after')\n"
               "d.save(sys.argv[1])\n";
        const std::string docx = (dir / (name + ".docx")).string();
        EXPECT_TRUE(Have("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + docx + "' '" +
                         (dir / "red.png").string() + "'"));
        const std::filesystem::path home = dir / ("fresh-" + name);
        for (const char* sub : {"config", "data", "run"})
            std::filesystem::create_directories(home / sub);
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (home / "config").string() +
                                "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                                (home / "data").string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() + "' ";
        const int ended = std::system((env + "'" + kProgram + "' /p " + name + ".docx >/dev/null 2>&1").c_str());
        EXPECT_EQ(WIFEXITED(ended) ? WEXITSTATUS(ended) : -1, 0);
        const std::filesystem::path plain = dir / (name + ".qdf");
        EXPECT_TRUE(Have("/usr/bin/qpdf --qdf --object-streams=disable '" + (dir / (name + ".docx.pdf")).string() + "' '" +
                         plain.string() + "'"));
        std::ifstream in(plain, std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first page's content stream only (/usr/bin/qpdf's QDF form names it); the others hold
        // fonts and pixels.
        const size_t page = all.find("%% Contents for page 1");
        const size_t from = page == std::string::npos ? page : all.find("stream\n", page);
        const size_t to = from == std::string::npos ? from : all.find("endstream", from);
        EXPECT_NE(to, std::string::npos);
        return to == std::string::npos ? std::vector<Shown>{} : PicturesOf(all.substr(from + 7, to - from - 7));
    }
};

} // namespace

// The line's exact 12 points are all the picture has: it is cut to its line (it was drawn whole,
// an inch over the lines above); a line of at least 12 points grows to hold it whole.
TEST_F(ExactLinePicture, APictureInALineOfExactHeightIsCutToItsLine)
{
    struct Case {
        const char* rule;
        double low, high;
    } cases[] = {{"EXACTLY", 11, 13}, {"AT_LEAST", 71, 73}};
    for (const Case& c : cases) {
        const std::vector<Shown> shown = PrintWithRule(c.rule, c.rule);
        ASSERT_EQ(shown.size(), 1u) << c.rule;
        EXPECT_NEAR(shown[0].height, 72, 1) << c.rule;
        EXPECT_GE(shown[0].visible, c.low) << c.rule;
        EXPECT_LE(shown[0].visible, c.high) << c.rule;
    }
}
