// A sheet of the spreadsheet as a user sees it: the main frame with its ribbon and a workbook
// of numbers, text and formulas filling a 1920x1080 X display (Xvfb), repainted whole and shown.
#include "apps/qvcalc/application/SApp.h"
#include "libs/qvcore/bench/AppDisplayBench.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"

#include <fstream>
#include <string>

namespace {

// Rows past the screen's height so the sheet window is full.
std::string WriteSheet()
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qvc-display-bench-" + std::to_string(getpid()) + ".csv"))
                                 .string();
    std::ofstream out(path);
    out << "Item,Region,Units,Price,Total,Share,Notes\n";
    for (int r = 2; r <= 80; ++r)
        out << "Item " << r << ",Region " << r % 7 << ',' << r * 13 % 101 << ',' << (r % 17) + 0.25 << ",=C" << r
            << "*D" << r << ",=E" << r << "/SUM(E$2:E$80),note on row " << r << '\n';
    return path;
}

void QvcalcSheetRepaintShown(benchmark::State& state)
{
    const std::string path = WriteSheet();
    const std::u16string arg(path.begin(), path.end());
    qvbench::FullWindowRepaintShown<CSApp>(state, "qvc-display", {arg}, [](CSApp& app) {
        POSITION pos = app.GetFirstDocTemplatePosition();
        while (pos) {
            CDocTemplate* t = app.GetNextDocTemplate(pos);
            for (POSITION d = t->GetFirstDocPosition(); d;)
                if (CDocument* doc = t->GetNextDoc(d); doc && doc->GetPathName().Right(4) == u".csv")
                    return true;
        }
        return false;
    });
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(QvcalcSheetRepaintShown)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return qvbench::DisplayBenchMain(argc, argv); }
