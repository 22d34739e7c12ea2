// What the spreadsheet's benchmarks share: the run's scratch folder, the process's memory
// figures, timing an outside program, and the cells of the million-cell grids (with the same
// cells as Python for the peers' scripts).
#pragma once

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace calcbench {

// The run's scratch folder under $TMPDIR (or /tmp), named after the program and the process,
// made on first use.
inline const std::filesystem::path& Folder()
{
    static const std::filesystem::path dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::error_code ec;
        std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
        if (program.empty())
            program = "bench_qvcalc";
        auto d = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / (program + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(d, ec);
        return d;
    }();
    return dir;
}

inline std::string Path(const char* name)
{
    return (Folder() / name).string();
}

// Left when the run ends; errors are of no interest then.
inline void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

// A field of /proc/self/status in bytes (VmHWM peak, VmRSS now); 0 when unknown.
inline double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::string(field).size() + 1) * 1024.0;
    return 0;
}

// Wall time of a shell command in seconds; -1 when it failed (a figure of a failed run would
// be a wrong one).
inline double Seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1;
}

// A workbook whose format tables are current; sheets > 0 sets how many a new one gets.
inline CSWorkbook* NewBook(int sheets = 0)
{
    if (sheets > 0)
        CSAppSettings::Get().worksheetCount = sheets;
    auto* wb = new CSWorkbook;
    wb->MakeFormatTablesCurrent();
    return wb;
}

// The grid's cells: every tenth cell a formula (the cell to its left, or B of its row in the
// first column, times two), a text every fourth column, numbers elsewhere.
inline void FillGrid(CSDoc& s, int columns, int rows)
{
    cells::CTX& ctx = *s.ctx();
    s.BeginSession();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CSCell* cell = s.GetOrCreateCell(WORD(r), BYTE(c));
            const int n = r * columns + c;
            if (n % 10 == 9) {
                const std::string row = std::to_string(r + 1);
                const std::u16string ref = c ? std::u16string(1, char16_t(u'A' + c - 1)) : u"B";
                cell->SetText(ctx, (u"=" + ref + std::u16string(row.begin(), row.end()) + u"*2").c_str());
            } else if (c % 4 == 3) {
                CCCellValue v;
                v.SetText(u"text " + std::u16string(1, char16_t(u'a' + n % 26)));
                cell->SetValue(ctx, v);
            } else {
                CCCellValue v;
                v.Set(n + 0.25);
                cell->SetValue(ctx, v);
            }
        }
    s.EndSession();
}

// FillGrid's cells in Python: value(r, c, cols) gives a number, a text or a formula text.
constexpr const char* kPythonGridValue = R"py(
def value(r, c, cols):
    n = r * cols + c
    if n % 10 == 9:
        return '=%s%d*2' % (chr(64 + c) if c else 'B', r + 1)
    if c % 4 == 3:
        return 'text ' + chr(97 + n % 26)
    return n + 0.25
)py";

} // namespace calcbench
