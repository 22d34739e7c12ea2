// The print of a scatter chart compared with the workbook's values: the chart's markers, read
// from the PDF's drawing, stand at the X values of its table's column (they stood at the points'
// numbers when the table's totals row held a value the workbook could not work out).
#include "apps/qvcalc/application/tests/DisplaySupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

// Reads the first page's X axis labels (pdftotext's boxes) and the markers (small figures filled
// in a colour, from pdftocairo's drawing) and writes the markers' X values, in order.
const char* const kMarkerValues =
    "import sys, re, subprocess\n"
    "pdf, out = sys.argv[1], sys.argv[2]\n"
    "svg = subprocess.run(['/usr/bin/pdftocairo', '-svg', '-f', '1', '-l', '1', pdf, '-'], capture_output=True, text=True).stdout\n"
    "words = subprocess.run(['/usr/bin/pdftotext', '-bbox', '-f', '1', '-l', '1', pdf, '-'], capture_output=True, text=True).stdout\n"
    "# The X axis: the row of words that are numbers with the most members.\n"
    "rows = {}\n"
    "for m in re.finditer(r'<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>', words):\n"
    "    x0, y0, x1, y1, t = float(m[1]), float(m[2]), float(m[3]), float(m[4]), m[5]\n"
    "    try:\n"
    "        v = float(t)\n"
    "    except ValueError:\n"
    "        continue\n"
    "    rows.setdefault(round(y0), []).append(((x0 + x1) / 2, v))\n"
    "axis = max(rows.values(), key=len)\n"
    "axis.sort()\n"
    "(xa, va), (xb, vb) = axis[0], axis[-1]\n"
    "def value(x):\n"
    "    return va + (x - xa) * (vb - va) / (xb - xa)\n"
    "# The markers: small closed figures filled in a colour (neither white, black nor grey).\n"
    "found = []\n"
    "for m in re.finditer(r'<path style=\"([^\"]*)\" d=\"([^\"]*)\"', svg):\n"
    "    style, d = m[1], m[2]\n"
    "    f = re.search(r'fill:rgb\\(([\\d.]+)%,([\\d.]+)%,([\\d.]+)%\\)', style)\n"
    "    if not f or 'transform' in style:\n"
    "        continue\n"
    "    r, g, b = (float(c) for c in f.groups())\n"
    "    if max(r, g, b) - min(r, g, b) < 10:\n"
    "        continue\n"
    "    for sub in re.split(r'(?=M )', d):\n"
    "        nums = [float(n) for n in re.findall(r'-?[\\d.]+', sub)]\n"
    "        if len(nums) < 8:\n"
    "            continue\n"
    "        xs, ys = nums[0::2], nums[1::2]\n"
    "        if max(xs) - min(xs) < 12 and max(ys) - min(ys) < 12:\n"
    "            found.append((max(xs) + min(xs)) / 2)\n"
    "with open(out, 'w') as o:\n"
    "    o.write(' '.join('%.2f' % value(x) for x in sorted(set(round(c, 1) for c in found))))\n";

TEST(ScatterPrint, ATablesScatterPrintsItsPointsAtTheirXValues)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvcalc";
    if (!fs::exists(program))
        GTEST_SKIP() << program << " is not built";
    for (const char* tool : {"/usr/bin/pdftocairo", "/usr/bin/pdftotext"})
        if (!HaveProgram(tool))
            GTEST_SKIP() << tool << " is not installed (Debian's poppler-utils)";
    if (!HavePythonModules("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 has no openpyxl module (python3-openpyxl)";
    const fs::path dir = fs::temp_directory_path() / ("qvcalc-scatter-print-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path book = dir / "angles.xlsx";
    ASSERT_TRUE(RunPython(qvcalctest::kTableScatterWorkbook, {book.string()}));
    const Profile profile(dir / "profile");
    const ProgramRun run = RunProgram(program, {"/p", book.string()}, dir, profile, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path values = dir / "markers.txt";
    ASSERT_TRUE(RunPython(kMarkerValues, {(dir / "angles.xlsx.pdf").string(), values.string()}));
    std::istringstream in(ReadAll(values));
    std::vector<double> xs;
    for (double x; in >> x;)
        xs.push_back(x);
    ASSERT_EQ(xs.size(), std::size(qvcalctest::kTableX)) << ReadAll(values);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], qvcalctest::kTableX[i], 1.0) << i;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
