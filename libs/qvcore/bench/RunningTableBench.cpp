// Stepping the records of generated files (10 000 and 100 000 rows) through the running database
// table, value by value and record by record, and record by record from a copy of the table whose
// columns keep the suite's number formats; afterwards the sqlite3 program reads the same rows
// of each file and its time is printed beside.
#include "libs/qvcore/database/QVDBManager.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/CellValue.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Builds one SQLite file per row count with the sqlite3 program, times CQVDBManager reading it
// back, then times sqlite3 on the same rows. main makes the files before any benchmark runs,
// because the benchmarks only open what is already there, and removes each one after its
// comparison. Every step finds its file through BenchFile, so the row count is the key they share.
// The two table names select the case: T has plain columns, F holds the same rows plus a stored
// number format for each column.
constexpr int kSizes[] = {10000, 100000};

// An empty QV_BENCH_DIR counts as unset and falls back to the system's temporary folder.
std::string BenchFile(int records)
{
    const char* dir = std::getenv("QV_BENCH_DIR");
    return std::string(dir && *dir ? dir : std::filesystem::temp_directory_path().c_str()) + "/qv_running_bench_" +
           std::to_string(records) + ".db";
}

// A number format as the suite stores it for a column, as an SQL blob literal.
std::string FormatBlob(const CCNumberFormat& f)
{
    CMemFile file(1024);
    {
        // The archive buffers its writes, so it is closed, and its scope ended, before the file is
        // rewound and read back.
        CArchive ar(&file, CArchive::store, 4096);
        f.Write(ar);
        ar.Close();
    }
    std::string out = "X'";
    file.SeekToBegin();
    BYTE b = 0;
    while (file.Read(&b, 1) == 1) {
        static const char digits[] = "0123456789ABCDEF";
        // The high half of the byte goes first, as SQL blob literals expect: 0x2C becomes "2C".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "'";
}

bool MakeFile(int records)
{
    CCNumberFormat price;
    price.setCustomFormat(u"#,##0.00");
    // A file left from an earlier run would make CREATE TABLE fail.
    std::filesystem::remove(BenchFile(records));
    // The shell gets the SQL in double quotes, so the SQL may use single quotes freely but no
    // double quotes. The recursion starts at 1 and stops at the row count, giving exactly that
    // many rows; row 98 is 'name98', 147.0, 'city1'.
    const std::string cmd = "/usr/bin/sqlite3 '" + BenchFile(records) +
                            "' \"CREATE TABLE T(Name TEXT, Amount REAL, City TEXT); WITH RECURSIVE n(i) AS "
                            "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(records) +
                            ") INSERT INTO T SELECT 'name' || i, i * 1.5, 'city' || (i % 97) FROM n; "
                            "CREATE TABLE F AS SELECT * FROM T; "
                            "CREATE TABLE qv_fieldinfo(tbl TEXT, col TEXT, internal_type INTEGER, value_list TEXT, "
                            "internal_format BLOB); INSERT INTO qv_fieldinfo VALUES ('F', 'Name', 0, NULL, " +
                            FormatBlob(getBuiltInNumberFormat(0)) + "), ('F', 'Amount', 0, NULL, " +
                            FormatBlob(price) + "), ('F', 'City', 0, NULL, " + FormatBlob(getBuiltInNumberFormat(0)) +
                            ");\"";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "/usr/bin/sqlite3 could not make the file of %d rows\n", records);
        return false;
    }
    return true;
}

CCRemoteRef Ref(int records, std::u16string_view table = u"T")
{
    const std::string p = BenchFile(records);
    return CCRemoteRef(std::u16string(p.begin(), p.end()), std::u16string(table));
}

void StepRecords(benchmark::State& state, std::u16string_view table)
{
    const int records = int(state.range(0));
    CQVDBManager manager;
    CCRemoteRef ref = Ref(records, table);
    for (auto _ : state) {
        // Opening the table and ending the session both lie inside the timed loop, so each round
        // pays for them as well as for the stepping.
        WORD h = manager.DoRemoteOpenRef(&ref);
        CPtrArray values;
        int n = 0;
        while (manager.DoRemoteGetNextRecord(&ref, h, values)) {
            ++n;
            FreeValueArray(values);
        }
        // Catches a read that stopped early, which would otherwise pass for a fast one.
        if (n != records)
            state.SkipWithError("wrong record count");
        manager.EndDBSession(); // reopened each round
    }
}
void BM_StepRecords(benchmark::State& state) { StepRecords(state, u"T"); }
// The round count is fixed at three, and the library reports the mean per round. The sizes are
// picked by index, so a size added to kSizes needs its own Arg here and in the other
// registrations.
BENCHMARK(BM_StepRecords)->Arg(kSizes[0])->Arg(kSizes[1])->Iterations(3)->Unit(benchmark::kMillisecond);

// The same rows with a stored format on every column.
void BM_StepRecordsWithColumnFormats(benchmark::State& state) { StepRecords(state, u"F"); }
BENCHMARK(BM_StepRecordsWithColumnFormats)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_StepValues(benchmark::State& state)
{
    const int records = int(state.range(0));
    CQVDBManager manager;
    CCRemoteRef ref = Ref(records);
    for (auto _ : state) {
        WORD h = manager.DoRemoteOpenRef(&ref);
        CCCellValue v;
        int n = 0;
        while (manager.OnRemoteNextValue(&ref, h, v))
            ++n;
        // T has three columns, so 10000 rows must yield 30000 values.
        if (n != 3 * records)
            state.SkipWithError("wrong value count");
        manager.EndDBSession();
    }
}
BENCHMARK(BM_StepValues)->Arg(kSizes[0])->Arg(kSizes[1])->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::filesystem::exists("/usr/bin/sqlite3")) {
        std::printf("/usr/bin/sqlite3 is not installed: nothing to compare\n");
        return 0;
    }
    for (int records : kSizes)
        if (!MakeFile(records))
            return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int failed = 0;
    for (int records : kSizes) {
        // The peer's best of three, as the benchmarks above take three rounds.
        double best = 0;
        for (int round = 0; round < 3; ++round) {
            const auto start = std::chrono::steady_clock::now();
            // This time also covers starting the shell and sqlite3 and writing the rows as text,
            // though the output is discarded.
            const std::string cmd = "/usr/bin/sqlite3 '" + BenchFile(records) + "' 'SELECT * FROM T' > /dev/null";
            if (std::system(cmd.c_str()) != 0)
                failed = 1;
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The first round is taken unconditionally, since no measured time would beat the
            // initial 0.
            best = round == 0 || ms < best ? ms : best;
        }
        std::printf("/usr/bin/sqlite3, the same %d rows: %.1f ms%s\n", records, best, failed ? " (failed)" : "");
        std::filesystem::remove(BenchFile(records));
    }
    return failed;
}
